// The canvas the drawing fills: the elements in drawing order, each mark by
// its class, with what labels would rather not cover (the marks, and lines
// such as the track) and, for each panel, the labels it wants with the
// places to try. Where the labels go is decided afterwards (labels.h), once
// every mark is known; the writer then gets plain elements.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sim/picture/style.h"
#include "sim/picture/svg_writer.h"

namespace sim {

namespace picture {

// A label wanted, near its anchor: the top left corners of its boxes to try,
// in order. One set off from its anchor gets a leader line to it.
struct WantedLabel {
    Pixel anchor;
    std::string text;
    std::vector<Pixel> places;
};

class Scene {
public:
    void Line(Pixel a, Pixel b, MarkClass cls) { items.emplace_back(SvgLine{a, b, ClassName(cls)}); }
    void Circle(Pixel c, double r, MarkClass cls) { items.emplace_back(SvgCircle{c, r, ClassName(cls)}); }
    void Rect(double x, double y, double w, double h, MarkClass cls) {
        items.emplace_back(SvgRect{{x, y}, w, h, ClassName(cls)});
    }
    void Polygon(std::vector<Pixel> points, MarkClass cls) {
        items.emplace_back(SvgPoints{std::move(points), true, ClassName(cls)});
    }
    void Polyline(std::vector<Pixel> points, MarkClass cls) {
        items.emplace_back(SvgPoints{std::move(points), false, ClassName(cls)});
    }
    void Text(double x, double y, const std::string& text, TextClass cls, Anchor anchor = Anchor::Start,
              double rotate = 0.0) {
        items.emplace_back(SvgText{{x, y}, text, ClassName(cls), anchor, rotate});
    }
    void Add(SvgElement element) { items.emplace_back(std::move(element)); }

    // A mark that labels would rather not cover: round, or a line.
    void KeepClear(Pixel c, double r) { items.emplace_back(KeptClear{TextBox{c.x - r, c.y - r, c.x + r, c.y + r}}); }
    void KeepClearOfLine(Pixel a, Pixel b) { items.emplace_back(KeptClearLine{a, b}); }
    // Labels to place here, each inside the bounds; one that finds no free place is left out.
    void WantLabels(const TextBox& bounds, std::vector<WantedLabel> labels) {
        items.emplace_back(LabelGroup{bounds, std::move(labels)});
    }

    struct KeptClear {
        TextBox box;
    };
    struct KeptClearLine {
        Pixel from, to;
    };
    struct LabelGroup {
        TextBox bounds;
        std::vector<WantedLabel> labels;
    };
    using Item = std::variant<SvgElement, KeptClear, KeptClearLine, LabelGroup>;
    // What was put in, in order.
    const std::vector<Item>& Items() const { return items; }

private:
    std::vector<Item> items;
};

}  // namespace picture

}  // namespace sim
