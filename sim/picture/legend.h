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

// A legend row's key: a mark of a class on the row's line, drawn as the
// panels draw that class; x is pixels right of the legend's left edge, and a
// line or swatch runs on to x2.
struct KeyMark {
    MarkClass cls;
    double x;
    double x2 = 0.0;
};
struct LegendRow {
    std::vector<KeyMark> key;
    std::string text;
};

// The legend: a title above rows, one row's pitch apart; each row's key on its
// line, its text to the right (kStyle.legend).
struct Legend {
    double left = 0.0, top = 0.0;  // top: where the title ends and the rows begin
    std::vector<LegendRow> rows;

    static constexpr const char* kTitle = "Legend (source call in brackets)";
    double Bottom() const {
        return top + kStyle.legend.firstLine + static_cast<double>(rows.size()) * kStyle.legend.pitch;
    }
    // All it covers, title and rows, as their texts are measured.
    TextBox Box() const;
};

// The rows a figure needs: counts from it, and the world behind only when there is one.
std::vector<LegendRow> LegendRows(const Figure& figure);

}  // namespace picture

}  // namespace sim
