// The style table the picture's CSS and its text measurements are both made from.
#include "sim/picture/style.h"

#include <iterator>

namespace sim {

namespace picture {

namespace {

// The sans-serif face the picture asks for, as the measurements take it: a
// character as wide as the widest of its kind (in ems), and a bold one wider.
struct Face {
    const char* css;
    double ascent;   // of the font size, above the baseline
    double descent;  // below it
    double space, capital, digit, other;
    double bold;
};
constexpr Face kFace = {"font-family:'DejaVu Sans',Arial,sans-serif;fill:#222", 0.8, 0.22, 0.32, 0.72, 0.64, 0.6, 1.12};

struct TextStyle {
    TextClass cls;
    const char* name;
    double size;      // pixels
    bool bold;
    const char* css;  // the rest of the class's CSS
};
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
constexpr bool InClassOrder() {
    for (size_t i = 0; i < std::size(kTextStyles); ++i) {
        if (static_cast<size_t>(kTextStyles[i].cls) != i) return false;
    }
    return true;
}
static_assert(InClassOrder(), "one text style per class, in the order of TextClass");

// The marks', in the order the style sheet lists them.
struct MarkStyle {
    const char* name;
    const char* css;
};
constexpr MarkStyle kMarkStyles[] = {
    {"frame", "fill:none;stroke:#444;stroke-width:1"},
    {"grid", "stroke:#000;stroke-opacity:0.09;stroke-width:1"},
    {"inset", "fill:none;stroke:#555;stroke-width:1;stroke-dasharray:4 3"},
    {"leader", "stroke:#777;stroke-width:0.6"},
    {"world-land", "fill:#f6f1e6"},
    {"world-ground", "fill:none;stroke:#d9c9a6;stroke-width:1"},
    {"world-hill", "fill:#ede3cc;stroke:#ddd0b4;stroke-width:0.8"},
    {"world-water", "fill:#e8f2fa"},
    {"world-coast", "stroke:#9dbdd5;stroke-width:1;stroke-dasharray:6 3"},
    {"world-path", "fill:none;stroke:#b9a67e;stroke-width:1.6;stroke-linejoin:round"},
    {"track", "fill:none;stroke:#222;stroke-width:1.2"},
    {"trackpt", "fill:#222"},
    {"time", "stroke:#222;stroke-width:1.6"},
    {"event-bay", "fill:none;stroke:#D55E00;stroke-width:1.8"},
    {"event-view", "fill:none;stroke:#0072B2;stroke-width:1.8"},
    {"event-bomb", "fill:none;stroke:#882255;stroke-width:1.8"},
    {"probe-clear", "stroke:#009E73;stroke-width:0.8;stroke-opacity:0.6"},
    {"probe-blocked", "stroke:#CC79A7;stroke-width:2"},
    {"probe-beyond", "stroke:#CC79A7;stroke-width:1;stroke-dasharray:3 3"},
    {"hit", "stroke:#000;stroke-width:1.4"},
    {"terrain", "fill:none;stroke:#8B5A2B;stroke-width:2.5"},
    {"cam-chase", "fill:none;stroke:#555;stroke-width:0.8"},
    {"cam-reattached", "fill:none;stroke:#CC79A7;stroke-width:1.2"},
    {"cam-bay", "fill:none;stroke:#0072B2;stroke-width:1.2"},
    {"place-chase", "fill:#009E73;stroke:#000;stroke-width:0.8"},
    {"place-bay", "fill:#56B4E9;stroke:#000;stroke-width:0.8"},
    {"place-reattached", "fill:#CC79A7;stroke:#000;stroke-width:0.8"},
    {"hatch-left", "fill:#E69F00;stroke:#000;stroke-width:0.5"},
    {"hatch-right", "fill:#F0E442;stroke:#000;stroke-width:0.5"},
    {"hatch-unknown", "fill:#999;stroke:#000;stroke-width:0.5"},
    {"shot-a", "stroke:#D55E00;stroke-width:0.9"},
    {"shot-b", "stroke:#0072B2;stroke-width:0.9"},
    {"shot-other", "stroke:#777;stroke-width:0.9"},
    {"release-a", "fill:#D55E00;stroke:#000;stroke-width:0.4"},
    {"release-b", "fill:#0072B2;stroke:#000;stroke-width:0.4"},
    {"release-other", "fill:#777;stroke:#000;stroke-width:0.4"},
    {"aim", "fill:#fff;stroke:#000;stroke-width:1.5"},
    {"sea", "fill:#56B4E9;fill-opacity:0.3"},
    {"water", "stroke:#0072B2;stroke-width:2"},
    {"ground", "stroke:#8B5A2B;stroke-width:2"},
    {"sample-ground", "fill:#8B5A2B;stroke:#000;stroke-width:0.6"},
    {"sample-water", "fill:#0072B2;stroke:#000;stroke-width:0.6"},
};

const TextStyle& StyleOf(TextClass cls) { return kTextStyles[static_cast<size_t>(cls)]; }

const TextStyle& StyleNamed(const std::string& name) {
    for (const TextStyle& style : kTextStyles) {
        if (name == style.name) return style;
    }
    return StyleOf(TextClass::Label);
}

double Width(const std::string& text, const TextStyle& style) {
    double ems = 0.0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // a character, not a byte
        ems += c == ' '                ? kFace.space
               : (c >= 'A' && c <= 'Z') ? kFace.capital
               : (c >= '0' && c <= '9') ? kFace.digit
                                        : kFace.other;
    }
    return ems * style.size * (style.bold ? kFace.bold : 1.0);
}

SortieTextBox Extent(Pixel at, double width, const TextStyle& style, Anchor anchor, double rotate) {
    const double start = anchor == Anchor::Middle ? -width / 2.0 : anchor == Anchor::End ? -width : 0.0;
    const double up = style.size * kFace.ascent, down = style.size * kFace.descent;
    if (rotate == 0.0) return SortieTextBox{at.x + start, at.y - up, at.x + start + width, at.y + down};
    // Turned a quarter anticlockwise: the text runs up the page, its top to the left.
    return SortieTextBox{at.x - up, at.y - start - width, at.x + down, at.y - start};
}

}  // namespace

const char* ClassName(TextClass cls) { return StyleOf(cls).name; }
double Ascent(TextClass cls) { return StyleOf(cls).size * kFace.ascent; }
double LineHeight(TextClass cls) { return StyleOf(cls).size * (kFace.ascent + kFace.descent); }
double TextWidth(const std::string& text, TextClass cls) { return Width(text, StyleOf(cls)); }

SortieTextBox TextBox(const SvgText& text) {
    const TextStyle& style = StyleNamed(text.cls);
    return Extent(text.at, Width(text.text, style), style, text.anchor, text.rotate);
}

std::string StyleSheet() {
    std::string css = "text{" + std::string(kFace.css) + "}\n";
    for (const TextStyle& style : kTextStyles) {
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
