// The SVG writer: elements written out as SVG text, in the order they are
// given, and the numbers as the picture prints them. It knows nothing of
// sorties, of layout or of measuring text: what it gets is already placed.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace sim {

namespace picture {

// Coordinates in the SVG text: fixed two decimals, rounded half away from zero.
std::string SvgNumber(double value);

// A point of the picture, in pixels from its top left corner.
struct Pixel {
    double x, y;
};

enum class Anchor { Start, Middle, End };

struct SvgLine {
    Pixel from, to;
    const char* cls;
};
struct SvgCircle {
    Pixel centre;
    double radius;
    const char* cls;
};
// A negative width or height is written as 0.
struct SvgRect {
    Pixel corner;  // top left
    double width, height;
    const char* cls;
};
struct SvgPoints {
    std::vector<Pixel> points;
    bool closed;  // a polygon, else a polyline
    const char* cls;
};
// At a point on its baseline, turned by rotate degrees about it (0 or -90).
struct SvgText {
    Pixel at;
    std::string text;
    const char* cls;
    Anchor anchor;
    double rotate;
};
// A clip path of one rectangle, and a group of elements it clips.
struct SvgClipPath {
    int id;
    Pixel corner;
    double width, height;
};
struct SvgClipStart {
    int id;
};
struct SvgClipEnd {};

using SvgElement = std::variant<SvgLine, SvgCircle, SvgRect, SvgPoints, SvgText, SvgClipPath, SvgClipStart, SvgClipEnd>;

// A standalone document: UTF-8, a white page, the style sheet, the elements.
struct SvgDocument {
    double width = 0.0, height = 0.0;
    std::string title;
    std::string styleSheet;
    std::vector<SvgElement> elements;
};

std::string WriteSvg(const SvgDocument& document);

// A number with fixed decimals, rounded half away from zero; anything not
// finite, or beyond a million million, as 0.
std::string FormatFixed(double value, int decimals);
// Decimals enough (up to four) to print multiples of this step exactly.
int DecimalsFor(double step);

}  // namespace picture

}  // namespace sim
