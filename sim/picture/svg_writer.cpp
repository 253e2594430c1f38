// Writes the picture's elements as SVG text.
#include "sim/picture/svg_writer.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace picture {

// Turns placed elements into SVG text: WriteSvg writes the document's frame and hands each element
// in turn to an ElementWriter, which appends it to the same string. Coordinates go through
// SvgNumber to FormatFixed, which builds its digits from a rounded integer, so they don't depend
// on a locale. Elements keep their given order, and in SVG the later ones are painted over the
// earlier.
std::string FormatFixed(double value, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Done before the scaling: 1e12 at four decimals is 1e16, which a long long holds, while
    // llround of a NaN or an infinity gives no usable result.
    if (!std::isfinite(value) || std::fabs(value) > 1e12) value = 0.0;
    long long n = std::llround(value * static_cast<double>(scale));
    // Taken from the rounded number, so -0.001 at two decimals gives 0.00 and not -0.00.
    bool negative = n < 0;
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(n)
                                            : static_cast<unsigned long long>(n);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / static_cast<unsigned long long>(scale));
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % static_cast<unsigned long long>(scale));
        // Puts back the zeros lost from the front of the remainder: 3.05 is 305, whose remainder 5
        // becomes 05.
        text += "." + std::string(static_cast<size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
}

int DecimalsFor(double step) {
    int decimals = 0;
    double scaled = step;
    // 0.025 goes to 0.25, 2.5 and 25, which gives three decimals; the tolerance takes up the error
    // that multiplying by ten leaves.
    while (decimals < 4 && std::fabs(scaled - std::round(scaled)) > 1e-9) {
        scaled *= 10.0;
        ++decimals;
    }
    return decimals;
}

namespace {

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            // The cast keeps the bytes of UTF-8 characters, which a signed char would make
            // negative and so turn into question marks. Tabs and line breaks do become question
            // marks.
            default: out += static_cast<unsigned char>(c) < 0x20 ? '?' : c; break;  // XML refuses them
        }
    }
    return out;
}

const char* AnchorName(Anchor anchor) {
    switch (anchor) {
        case Anchor::Middle: return "middle";
        case Anchor::End: return "end";
        case Anchor::Start: break;
    }
    return "start";
}

// Each element as one line of the document.
struct ElementWriter {
    // The string belongs to WriteSvg. std::visit picks the operator by the element's type, so a
    // new type in SvgElement needs one here to compile.
    std::string& out;

    void Open(const char* element, const char* cls) { out += "<" + std::string(element) + " class=\"" + cls + "\""; }
    void Number(const char* name, double value) { out += " " + std::string(name) + "=\"" + SvgNumber(value) + "\""; }

    void operator()(const SvgLine& line) {
        Open("line", line.cls);
        Number("x1", line.from.x);
        Number("y1", line.from.y);
        Number("x2", line.to.x);
        Number("y2", line.to.y);
        out += "/>\n";
    }
    void operator()(const SvgCircle& circle) {
        Open("circle", circle.cls);
        Number("cx", circle.centre.x);
        Number("cy", circle.centre.y);
        Number("r", circle.radius);
        out += "/>\n";
    }
    void operator()(const SvgRect& rect) {
        Open("rect", rect.cls);
        Number("x", rect.corner.x);
        Number("y", rect.corner.y);
        Number("width", std::max(rect.width, 0.0));
        Number("height", std::max(rect.height, 0.0));
        out += "/>\n";
    }
    void operator()(const SvgPoints& shape) {
        Open(shape.closed ? "polygon" : "polyline", shape.cls);
        out += " points=\"";
        for (size_t i = 0; i < shape.points.size(); ++i) {
            if (i > 0) out += " ";
            out += SvgNumber(shape.points[i].x) + "," + SvgNumber(shape.points[i].y);
        }
        out += "\"/>\n";
    }
    void operator()(const SvgText& text) {
        Open("text", text.cls);
        Number("x", text.at.x);
        Number("y", text.at.y);
        out += " text-anchor=\"" + std::string(AnchorName(text.anchor)) + "\"";
        if (text.rotate != 0.0) {
            out += " transform=\"rotate(" + SvgNumber(text.rotate) + " " + SvgNumber(text.at.x) + " " +
                   SvgNumber(text.at.y) + ")\"";
        }
        out += ">" + Escape(text.text) + "</text>\n";
    }
    void operator()(const SvgClipPath& clip) {
        out += "<clipPath id=\"clip" + std::to_string(clip.id) + "\"><rect";
        Number("x", clip.corner.x);
        Number("y", clip.corner.y);
        Number("width", clip.width);
        Number("height", clip.height);
        out += "/></clipPath>\n";
    }
    // Opens a group that only a later SvgClipEnd closes, so the two must come in pairs, and the id
    // must be that of an SvgClipPath.
    void operator()(const SvgClipStart& start) {
        out += "<g clip-path=\"url(#clip" + std::to_string(start.id) + ")\">\n";
    }
    void operator()(const SvgClipEnd&) { out += "</g>\n"; }
};

}  // namespace

std::string WriteSvg(const SvgDocument& document) {
    std::string out;
    const std::string w = SvgNumber(document.width), h = SvgNumber(document.height);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    out += "<title>" + Escape(document.title) + "</title>\n";
    // Unlike the title, the CSS goes in unescaped, so it must hold no ampersand or less-than sign.
    out += "<style>\n" + document.styleSheet + "</style>\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#fff\"/>\n";
    ElementWriter writer{out};
    for (const SvgElement& element : document.elements) std::visit(writer, element);
    out += "</svg>\n";
    return out;
}

std::string SvgNumber(double value) { return FormatFixed(value, 2); }

}  // namespace picture

}  // namespace sim
