// The picture's one style: every class the SVG names, with its CSS. The text
// classes also carry their font, and both their CSS and the measurements of
// their texts are made from it, so the box the layout keeps clear for a text
// is the box the style sheet draws it in.
#pragma once

#include <string>

#include "sim/picture/svg_writer.h"

namespace sim {

// A text's box in pixels, estimated from its class's font size and its
// character count; rotate is 0 or -90 (degrees), anchor start, middle or end.
struct SortieTextBox {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;

    bool Overlaps(const SortieTextBox& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

namespace picture {

enum class TextClass { Heading, Subheading, Title, Scale, Tick, Axis, Label, Legend };

const char* ClassName(TextClass cls);
// Above the baseline, and the whole line: ascent and descent.
double Ascent(TextClass cls);
double LineHeight(TextClass cls);
double TextWidth(const std::string& text, TextClass cls);
// The box of a text as written; a class the style does not know is measured as a label.
SortieTextBox TextBox(const SvgText& text);

// The CSS of every class, text classes first.
std::string StyleSheet();

}  // namespace picture

}  // namespace sim
