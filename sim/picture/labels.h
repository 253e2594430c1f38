// Where the labels go, the layout's last step. The drawing puts its elements
// into a scene in order, with the marks that labels would rather not cover
// and lines that labels would rather not cover and, for each panel, the
// labels it wants with their candidate places; then PlaceLabels gives each
// label the first place that covers no text before it, and if it can, no
// mark, and hands the writer plain elements.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "sim/picture/style.h"
#include "sim/picture/svg_writer.h"

namespace sim {

namespace picture {

// A label wanted, near its anchor: the top left corners of its boxes to try,
// in order. One set off from its anchor gets a leader line to it, unless it
// is a note about the whole panel.
struct WantedLabel {
    Pixel anchor;
    std::string text;
    std::vector<Pixel> places;
    bool leader = true;
};

// Places for a label around a mark of this radius: close by first, the
// preferred side before the other, then farther out in rows. In a row the
// place centred over the mark comes first, or the one to its right.
enum class Side { Above, Below };
enum class RowStart { Centred, Right };
std::vector<Pixel> PlacesAround(Pixel mark, double radius, const std::string& text, Side first,
                                RowStart start = RowStart::Centred);

class Scene {
public:
    void Line(Pixel a, Pixel b, const char* cls) { items.emplace_back(SvgLine{a, b, cls}); }
    void Circle(Pixel c, double r, const char* cls) { items.emplace_back(SvgCircle{c, r, cls}); }
    void Rect(double x, double y, double w, double h, const char* cls) {
        items.emplace_back(SvgRect{{x, y}, w, h, cls});
    }
    void Polygon(std::vector<Pixel> points, const char* cls) {
        items.emplace_back(SvgPoints{std::move(points), true, cls});
    }
    void Polyline(std::vector<Pixel> points, const char* cls) {
        items.emplace_back(SvgPoints{std::move(points), false, cls});
    }
    void Text(double x, double y, const std::string& text, TextClass cls, Anchor anchor = Anchor::Start,
              double rotate = 0.0) {
        items.emplace_back(SvgText{{x, y}, text, ClassName(cls), anchor, rotate});
    }
    void Add(SvgElement element) { items.emplace_back(std::move(element)); }

    // A mark that labels would rather not cover: round, or a line.
    void KeepClear(Pixel c, double r) {
        items.emplace_back(KeptClear{SortieTextBox{c.x - r, c.y - r, c.x + r, c.y + r}});
    }
    void KeepClearOfLine(Pixel a, Pixel b) { items.emplace_back(KeptClearLine{a, b}); }
    // Labels to place here, each inside the bounds; one that finds no free place is left out.
    void WantLabels(const SortieTextBox& bounds, std::vector<WantedLabel> labels) {
        items.emplace_back(LabelGroup{bounds, std::move(labels)});
    }

    std::vector<SvgElement> PlaceLabels() const;

private:
    struct KeptClear {
        SortieTextBox box;
    };
    struct KeptClearLine {
        Pixel from, to;
    };
    struct LabelGroup {
        SortieTextBox bounds;
        std::vector<WantedLabel> labels;
    };
    std::vector<std::variant<SvgElement, KeptClear, KeptClearLine, LabelGroup>> items;
};

}  // namespace picture

}  // namespace sim
