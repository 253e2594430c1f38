// The style table the picture's CSS and its text measurements are both made from.
#include "sim/picture/style.h"

#include <iterator>

namespace sim {

namespace picture {

namespace {

// The sans-serif face the picture asks for, as the measurements take it: a
// character as wide as the widest of its kind (in ems), and a bold one wider.
// The wide kind is m, w, M and W, and every character outside ASCII (the
// arrows, the times sign), which are wider than the other letters by far.
struct Face {
    // Goes into the rule for all text; a class with its own fill overrides this one, since a class
    // selector outranks an element's.
    const char* css;
    double ascent;   // of the font size, above the baseline
    double descent;  // below it
    double space, capital, digit, other, wide;
    double bold;
};
// Values go by position, so their order must follow the fields: ascent 0.8, descent 0.22, space
// 0.32, capital 0.72, digit 0.64, other 0.6, wide 1, bold 1.12. Another font family needs its own
// figures, as nothing here reads a font.
constexpr Face kFace = {"font-family:'DejaVu Sans',Arial,sans-serif;fill:#222", 0.8, 0.22, 0.32, 0.72, 0.64, 0.6, 1.0, 1.12};

struct TextStyle {
    TextClass cls;
    const char* name;
    // StyleSheet writes the font size and weight from size and bold, and Width measures with the
    // same two, so neither belongs in css, where it would change the drawn text but not its box.
    double size;      // pixels
    bool bold;
    const char* css;  // the rest of the class's CSS
};
// StyleOf indexes by class, so a row's place matters. The label's white outline, 3 px wide and so
// reaching 1.5 px beyond the letters, is not counted in the measured box.
constexpr TextStyle kTextStyles[] = {
    {TextClass::Heading, "heading", 18.0, true, ""},
    {TextClass::Subheading, "subheading", 12.0, false, "fill:#444"},
    {TextClass::Title, "title", 14.0, true, ""},
    {TextClass::Scale, "scale", 11.0, false, "fill:#444"},
    {TextClass::Tick, "tick", 10.0, false, "fill:#333"},
    {TextClass::Axis, "axis", 11.0, false, ""},
    {TextClass::Label, "label", 10.0, false, "paint-order:stroke;stroke:#fff;stroke-width:3px;stroke-linejoin:round"},
    {TextClass::Legend, "legend", 11.0, false, ""},
};
// Evaluated at compile time by the static_assert below, so a row out of place stops the build
// instead of giving a class another's style.
constexpr bool InClassOrder() {
    for (size_t i = 0; i < std::size(kTextStyles); ++i) {
        if (static_cast<size_t>(kTextStyles[i].cls) != i) return false;
    }
    return true;
}
static_assert(InClassOrder(), "one text style per class, in the order of TextClass");
// The order check alone would pass a table whose last rows are missing. Legend stands for the last
// class here, so a class added after it must take its place in this line.
static_assert(std::size(kTextStyles) == static_cast<size_t>(TextClass::Legend) + 1, "every text class styled");

// The marks', in the order of MarkClass: how each is drawn and its CSS.
struct MarkStyle {
    MarkClass cls;
    const char* name;
    Shape shape;
    // What it measures depends on the shape; Panel and Line rows have 0. The outline comes on top:
    // an event-bay ring of radius 4.5 with a 1.8 stroke reaches 5.4 px from its centre.
    double size;  // pixels
    const char* css;
};
using S = Shape;
constexpr MarkStyle kMarkStyles[] = {
    {MarkClass::Frame, "frame", S::Panel, 0.0, "fill:none;stroke:#444;stroke-width:1"},
    {MarkClass::Grid, "grid", S::Panel, 0.0, "stroke:#000;stroke-opacity:0.09;stroke-width:1"},
    {MarkClass::Inset, "inset", S::Panel, 0.0, "fill:none;stroke:#555;stroke-width:1;stroke-dasharray:4 3"},
    {MarkClass::Leader, "leader", S::Panel, 0.0, "stroke:#777;stroke-width:0.6"},
    {MarkClass::WorldLand, "world-land", S::Area, 6.0, "fill:#f6f1e6"},
    {MarkClass::WorldGround, "world-ground", S::Line, 0.0, "fill:none;stroke:#d9c9a6;stroke-width:1"},
    {MarkClass::WorldHill, "world-hill", S::Area, 6.0, "fill:#ede3cc;stroke:#ddd0b4;stroke-width:0.8"},
    {MarkClass::WorldWater, "world-water", S::Area, 6.0, "fill:#e8f2fa"},
    {MarkClass::WorldCoast, "world-coast", S::Line, 0.0, "stroke:#9dbdd5;stroke-width:1;stroke-dasharray:6 3"},
    {MarkClass::WorldPath, "world-path", S::Line, 0.0, "fill:none;stroke:#b9a67e;stroke-width:1.6;stroke-linejoin:round"},
    {MarkClass::Track, "track", S::Line, 0.0, "fill:none;stroke:#222;stroke-width:1.2"},
    {MarkClass::TrackPoint, "trackpt", S::Circle, 1.3, "fill:#222"},
    {MarkClass::Time, "time", S::Stroke, 6.0, "stroke:#222;stroke-width:1.6"},
    {MarkClass::EventBay, "event-bay", S::Circle, 4.5, "fill:none;stroke:#D55E00;stroke-width:1.8"},
    {MarkClass::EventView, "event-view", S::Circle, 4.5, "fill:none;stroke:#0072B2;stroke-width:1.8"},
    {MarkClass::EventBomb, "event-bomb", S::Circle, 4.5, "fill:none;stroke:#882255;stroke-width:1.8"},
    {MarkClass::EventOnPath, "event-on-path", S::Circle, 1.6, "fill:#8a7a55"},
    {MarkClass::EventNearest, "event-nearest", S::Circle, 7.0, "fill:none;stroke:#555;stroke-width:1;stroke-dasharray:2 2"},
    {MarkClass::ProbeClear, "probe-clear", S::Line, 0.0, "stroke:#009E73;stroke-width:0.8;stroke-opacity:0.6"},
    {MarkClass::ProbeBlocked, "probe-blocked", S::Line, 0.0, "stroke:#CC79A7;stroke-width:2"},
    {MarkClass::ProbeBeyond, "probe-beyond", S::Line, 0.0, "stroke:#CC79A7;stroke-width:1;stroke-dasharray:3 3"},
    {MarkClass::Hit, "hit", S::Cross, 3.5, "stroke:#000;stroke-width:1.4"},
    {MarkClass::Terrain, "terrain", S::Line, 0.0, "fill:none;stroke:#8B5A2B;stroke-width:2.5"},
    {MarkClass::CamChase, "cam-chase", S::Circle, 2.5, "fill:none;stroke:#555;stroke-width:0.8"},
    {MarkClass::CamReattached, "cam-reattached", S::Circle, 2.5, "fill:none;stroke:#CC79A7;stroke-width:1.2"},
    {MarkClass::CamBay, "cam-bay", S::Circle, 2.5, "fill:none;stroke:#0072B2;stroke-width:1.2"},
    {MarkClass::PlaceChase, "place-chase", S::Square, 4.0, "fill:#009E73;stroke:#000;stroke-width:0.8"},
    {MarkClass::PlaceBay, "place-bay", S::TriangleDown, 6.0, "fill:#56B4E9;stroke:#000;stroke-width:0.8"},
    {MarkClass::PlaceReattached, "place-reattached", S::Diamond, 5.0, "fill:#CC79A7;stroke:#000;stroke-width:0.8"},
    {MarkClass::HatchLeft, "hatch-left", S::Square, 2.5, "fill:#E69F00;stroke:#000;stroke-width:0.5"},
    {MarkClass::HatchRight, "hatch-right", S::Square, 2.5, "fill:#F0E442;stroke:#000;stroke-width:0.5"},
    {MarkClass::HatchUnknown, "hatch-unknown", S::Square, 2.5, "fill:#999;stroke:#000;stroke-width:0.5"},
    {MarkClass::ShotA, "shot-a", S::Line, 0.0, "stroke:#D55E00;stroke-width:0.9"},
    {MarkClass::ShotB, "shot-b", S::Line, 0.0, "stroke:#0072B2;stroke-width:0.9"},
    {MarkClass::ShotOther, "shot-other", S::Line, 0.0, "stroke:#777;stroke-width:0.9"},
    {MarkClass::ReleaseA, "release-a", S::TriangleUp, 4.0, "fill:#D55E00;stroke:#000;stroke-width:0.4"},
    {MarkClass::ReleaseB, "release-b", S::TriangleDown, 4.0, "fill:#0072B2;stroke:#000;stroke-width:0.4"},
    {MarkClass::ReleaseOther, "release-other", S::TriangleUp, 4.0, "fill:#777;stroke:#000;stroke-width:0.4"},
    {MarkClass::Aim, "aim", S::Circle, 3.5, "fill:#fff;stroke:#000;stroke-width:1.5"},
    {MarkClass::Sea, "sea", S::Area, 5.0, "fill:#56B4E9;fill-opacity:0.3"},
    {MarkClass::Water, "water", S::Line, 0.0, "stroke:#0072B2;stroke-width:2"},
    {MarkClass::Ground, "ground", S::Line, 0.0, "stroke:#8B5A2B;stroke-width:2"},
    {MarkClass::SampleGround, "sample-ground", S::Diamond, 5.0, "fill:#8B5A2B;stroke:#000;stroke-width:0.6"},
    {MarkClass::SampleWater, "sample-water", S::Diamond, 4.0, "fill:#0072B2;stroke:#000;stroke-width:0.6"},
    {MarkClass::WorldEvent, "world-event", S::TriangleUp, 6.0, "fill:#F0E442;stroke:#000;stroke-width:0.8"},
};
constexpr bool InMarkOrder() {
    for (size_t i = 0; i < std::size(kMarkStyles); ++i) {
        if (static_cast<size_t>(kMarkStyles[i].cls) != i) return false;
    }
    return true;
}
static_assert(InMarkOrder(), "one mark style per class, in the order of MarkClass");
// WorldEvent must stay the last of MarkClass or be replaced here; otherwise the lookups by class
// could run past the table.
static_assert(std::size(kMarkStyles) == static_cast<size_t>(MarkClass::WorldEvent) + 1, "every mark class styled");

const TextStyle& StyleOf(TextClass cls) { return kTextStyles[static_cast<size_t>(cls)]; }

// SvgText holds its class as a string, so the row is searched for by name, comparing content and
// not pointers. An unknown name gets the label's style.
const TextStyle& StyleNamed(const std::string& name) {
    for (const TextStyle& style : kTextStyles) {
        if (name == style.name) return style;
    }
    return StyleOf(TextClass::Label);
}

double Width(const std::string& text, const TextStyle& style) {
    double ems = 0.0;
    for (char c : text) {
        // Skips the trailing bytes of a UTF-8 character, so an arrow of three bytes counts once,
        // by its lead byte, as one wide character.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // a character, not a byte
        const bool wide = c == 'm' || c == 'w' || c == 'M' || c == 'W' || (static_cast<unsigned char>(c) & 0x80) != 0;
        // Wide comes first because M and W would otherwise pass as capitals.
        ems += wide                     ? kFace.wide
               : c == ' '               ? kFace.space
               : (c >= 'A' && c <= 'Z') ? kFace.capital
               : (c >= '0' && c <= '9') ? kFace.digit
                                        : kFace.other;
    }
    return ems * style.size * (style.bold ? kFace.bold : 1.0);
}

// Works from the anchor point, y growing down the page. Turned, a distance along the text becomes
// one up the page: an 11 px text 40 wide, anchored in the middle at (100, 200), has up 8.8 and
// down 2.42 and spans 91.2 to 102.42 across and 180 to 220 down.
TextBox Extent(Pixel at, double width, const TextStyle& style, Anchor anchor, double rotate) {
    // Where the text begins relative to its point: for a width of 30, 0 at start, -15 in the
    // middle, -30 at the end.
    const double start = anchor == Anchor::Middle ? -width / 2.0 : anchor == Anchor::End ? -width : 0.0;
    const double up = style.size * kFace.ascent, down = style.size * kFace.descent;
    // Any other angle is taken as -90.
    if (rotate == 0.0) return TextBox{at.x + start, at.y - up, at.x + start + width, at.y + down};
    // Turned a quarter anticlockwise: the text runs up the page, its top to the left.
    return TextBox{at.x - up, at.y - start - width, at.x + down, at.y - start};
}

}  // namespace

// The pointer is to a string literal, so the elements can keep it without owning it.
const char* ClassName(TextClass cls) { return StyleOf(cls).name; }
const char* ClassName(MarkClass cls) { return kMarkStyles[static_cast<size_t>(cls)].name; }
Shape ShapeOf(MarkClass cls) { return kMarkStyles[static_cast<size_t>(cls)].shape; }
double SizeOf(MarkClass cls) { return kMarkStyles[static_cast<size_t>(cls)].size; }
double Ascent(TextClass cls) { return StyleOf(cls).size * kFace.ascent; }
double LineHeight(TextClass cls) { return StyleOf(cls).size * (kFace.ascent + kFace.descent); }
double TextWidth(const std::string& text, TextClass cls) { return Width(text, StyleOf(cls)); }

// Finds the style by the name the element carries and measures with the same Width as TextWidth,
// so both agree for one class.
TextBox MeasureText(const SvgText& text) {
    const TextStyle& style = StyleNamed(text.cls);
    return Extent(text.at, Width(text.text, style), style, text.anchor, text.rotate);
}

std::string StyleSheet() {
    std::string css = "text{" + std::string(kFace.css) + "}\n";
    for (const TextStyle& style : kTextStyles) {
        // DecimalsFor keeps whole sizes short, 18px and not 18.00px, while a size of 10.5 would
        // keep its decimal.
        css += "." + std::string(style.name) + "{font-size:" + FormatFixed(style.size, DecimalsFor(style.size)) + "px";
        if (style.bold) css += ";font-weight:bold";
        if (*style.css != '\0') css += ";" + std::string(style.css);
        css += "}\n";
    }
    for (const MarkStyle& style : kMarkStyles) css += "." + std::string(style.name) + "{" + style.css + "}\n";
    return css;
}

}  // namespace picture

}  // namespace sim
