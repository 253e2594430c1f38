// The legend: what each kind of mark means and the call it comes from, as
// rows of a key and a text, and the box they fill; the layout places the box
// clear of every panel.
#pragma once

#include <string>
#include <vector>

#include "sim/picture/figure.h"
#include "sim/picture/style.h"

namespace sim {

namespace picture {

// A legend row's key: small marks drawn at x (pixels right of the legend's
// left edge) on the row's line; a line or swatch runs on to x2, and size is a
// radius, a half side or a swatch's half height.
enum class KeyShape { Line, Upright, Circle, Square, Diamond, TriangleUp, TriangleDown, Cross, Swatch };
struct KeyMark {
    KeyShape shape;
    double x;
    double x2;
    double size;
    const char* cls;
};
struct LegendRow {
    std::vector<KeyMark> key;
    std::string text;
};

// The legend: a title above rows, one row's pitch apart; each row's key on its
// line, its text to the right.
struct Legend {
    double left = 0.0, top = 0.0;  // top: where the title ends and the rows begin
    std::vector<LegendRow> rows;

    static constexpr const char* kTitle = "Legend (source call in brackets)";
    static constexpr double kTitleAbove = 10.0;  // the title's baseline
    static constexpr double kFirstLine = 10.0;   // the first row's line, below the top
    static constexpr double kPitch = 21.0;
    static constexpr double kTextLeft = 34.0;
    static constexpr double kTextDrop = 4.0;  // the text's baseline, below its row's line
    double Bottom() const { return top + kFirstLine + static_cast<double>(rows.size()) * kPitch; }
    // All it covers, title and rows, as their texts are measured.
    SortieTextBox Box() const;
};

// The rows a figure needs: counts from it, and the world behind only when there is one.
std::vector<LegendRow> LegendRows(const SortieFigure& figure);

}  // namespace picture

}  // namespace sim
