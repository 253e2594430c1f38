// The pictures as a reader of the SVG finds them, for the picture's tests:
// each text with the box the picture's own style measures it in, the marks
// labels keep clear of, the polylines and polygons of a class with the frame
// that clips them, and the panels with their titles, scale lines, axes,
// ticks, time marks and labels. Read from the SVG text alone, as a player's
// viewer would, never from the layout that made it.
//
// Index of this file:
//   texts: TextExtent, DrawnText, DrawnTexts, Attribute, Number
//   boxes: Union, Within
//   shapes: Point, Shape, ClipAt, Shapes
//   marks labels keep clear of: Line, Marks, KeptClearMarks, Distance, Crosses, LeadersCross
//   panels: PicturePanel, Panels, PanelTitled, IsTime
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/picture/style.h"
#include "sim/picture/svg_writer.h"

// ---- texts

// A text's box as the picture's style measures it, from what the SVG says of it.
inline sim::picture::TextBox TextExtent(double x, double y, const std::string& text, const std::string& cls,
                              const std::string& anchor, double rotate) {
    using sim::picture::Anchor;
    const Anchor side = anchor == "middle" ? Anchor::Middle : anchor == "end" ? Anchor::End : Anchor::Start;
    return sim::picture::MeasureText(sim::picture::SvgText{{x, y}, text, cls.c_str(), side, rotate});
}

// Every text in an SVG as the picture's own estimate boxes it.
struct DrawnText {
    std::string text;
    sim::picture::TextBox box;
    std::string cls;
};

inline std::string Unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), plain);
    }
    return text;
}

// An attribute of the element that begins at the given place.
inline std::string Attribute(const std::string& svg, size_t element, const std::string& name) {
    size_t close = svg.find('>', element);
    size_t at = svg.find(" " + name + "=\"", element);
    if (at == std::string::npos || at > close) return "";
    at += name.size() + 3;
    return svg.substr(at, svg.find('"', at) - at);
}

inline std::vector<DrawnText> DrawnTexts(const std::string& svg) {
    std::vector<DrawnText> texts;
    for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        size_t from = svg.find('>', at) + 1;
        std::string text = Unescaped(svg.substr(from, svg.find("</text>", from) - from));
        std::string transform = Attribute(svg, at, "transform");  // rotate(ANGLE X Y)
        double rotate = transform.empty() ? 0.0 : std::stod(transform.substr(7));
        texts.push_back({text, TextExtent(std::stod(Attribute(svg, at, "x")), std::stod(Attribute(svg, at, "y")),
                                                     text, Attribute(svg, at, "class"),
                                                     Attribute(svg, at, "text-anchor"), rotate),
                         Attribute(svg, at, "class")});
    }
    return texts;
}

inline double Number(const std::string& svg, size_t element, const char* name) {
    return std::stod(Attribute(svg, element, name));
}

// ---- boxes

inline sim::picture::TextBox Union(const sim::picture::TextBox& a, const sim::picture::TextBox& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

inline bool Within(const sim::picture::TextBox& frame, double x, double y) {
    return x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom;
}

// ---- shapes

// A point of the picture, in pixels.
struct Point {
    double x, y;
};

// A polyline or polygon as drawn: its points, and the frame it is clipped to.
struct Shape {
    std::vector<Point> points;
    sim::picture::TextBox clip{-1e300, -1e300, 1e300, 1e300};
};

// The frame that clips what is drawn at a place: the rectangle of the clip
// path its group names, if it is in one.
inline sim::picture::TextBox ClipAt(const std::string& svg, size_t at) {
    const size_t group = svg.rfind("<g clip-path=\"url(#", at), end = svg.rfind("</g>", at);
    if (group == std::string::npos || (end != std::string::npos && end > group)) return Shape{}.clip;
    const size_t from = group + 19;
    const std::string id = svg.substr(from, svg.find(')', from) - from);
    const size_t rect = svg.find("<rect", svg.find("<clipPath id=\"" + id + "\">"));
    const double x = Number(svg, rect, "x"), y = Number(svg, rect, "y");
    return {x, y, x + Number(svg, rect, "width"), y + Number(svg, rect, "height")};
}

// Every polyline (or polygon) of a class, in the order drawn.
inline std::vector<Shape> Shapes(const std::string& svg, const std::string& element, const std::string& cls) {
    std::vector<Shape> shapes;
    const std::string start = "<" + element + " class=\"" + cls + "\"";
    for (size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        shapes.push_back({{}, ClipAt(svg, at)});
        std::istringstream points(Attribute(svg, at, "points"));
        double x = 0.0, y = 0.0;
        char comma = ',';
        while (points >> x >> comma >> y) shapes.back().points.push_back({x, y});
    }
    return shapes;
}

// ---- marks labels keep clear of

// The marks labels keep clear of, each as far as it is drawn: the track's
// points and its line, the time marks, the event rings and the world's
// events, the aim points, release points, hatches and blocked points, the
// shots' lines, the sampled heights and their lines; and the lines no label
// is cut by: the panels' frames and the insets' outlines. The labels'
// leaders, drawn under the labels, are kept apart.
struct Line {
    Point a, b;
    sim::picture::TextBox clip;  // the frame it is drawn in
};
struct Marks {
    std::vector<sim::picture::TextBox> boxes;
    std::vector<Line> lines;
    std::vector<Line> leaders;
};

inline Marks KeptClearMarks(const std::string& svg) {
    // What is kept clear, by element and class (a class ending in '-' is a
    // prefix): a marker's box, a line drawn from end to end, a frame's four sides.
    enum class Kept { Box, Line, Sides };
    struct KeptClass {
        const char* element;
        const char* cls;
        Kept kept;
    };
    static const KeptClass kKept[] = {
        {"circle", "trackpt", Kept::Box},      {"circle", "aim", Kept::Box},
        {"circle", "event-", Kept::Box},       {"line", "time", Kept::Box},
        {"line", "hit", Kept::Box},            {"polygon", "sample-", Kept::Box},
        {"polygon", "release-", Kept::Box},    {"polygon", "world-event", Kept::Box},
        {"rect", "hatch-", Kept::Box},         {"line", "shot-", Kept::Line},
        {"line", "ground", Kept::Line},        {"line", "water", Kept::Line},
        {"line", "leader", Kept::Line},        {"rect", "frame", Kept::Sides},
        {"rect", "inset", Kept::Sides},
    };
    auto named = [](const std::string& cls, const char* wanted) {
        const std::string want = wanted;
        return want.back() == '-' ? cls.rfind(want, 0) == 0 : cls == want;
    };
    Marks marks;
    for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const size_t nameEnd = svg.find_first_of(" >", at);
        const std::string element = svg.substr(at + 1, nameEnd - at - 1), cls = Attribute(svg, at, "class");
        const KeptClass* kept = nullptr;
        for (const KeptClass& row : kKept) {
            if (element == row.element && named(cls, row.cls)) kept = &row;
        }
        if (kept == nullptr) continue;
        std::vector<Point> points;
        if (element == "circle") {
            const double x = Number(svg, at, "cx"), y = Number(svg, at, "cy"), r = Number(svg, at, "r");
            points = {{x - r, y - r}, {x + r, y + r}};
        } else if (element == "line") {
            points = {{Number(svg, at, "x1"), Number(svg, at, "y1")}, {Number(svg, at, "x2"), Number(svg, at, "y2")}};
        } else if (element == "rect") {
            const double x = Number(svg, at, "x"), y = Number(svg, at, "y");
            const double w = Number(svg, at, "width"), h = Number(svg, at, "height");
            points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        } else {
            std::istringstream list(Attribute(svg, at, "points"));
            double x = 0.0, y = 0.0;
            char comma = ',';
            while (list >> x >> comma >> y) points.push_back({x, y});
        }
        if (points.empty()) continue;
        const sim::picture::TextBox clip = ClipAt(svg, at);
        if (kept->kept == Kept::Box) {
            sim::picture::TextBox box{1e300, 1e300, -1e300, -1e300};
            for (const Point& p : points) box = Union(box, {p.x, p.y, p.x, p.y});
            marks.boxes.push_back(box);
        } else if (kept->kept == Kept::Line) {
            (cls == "leader" ? marks.leaders : marks.lines).push_back({points[0], points[1], clip});
        } else {
            for (size_t i = 0; i < 4; ++i) marks.lines.push_back({points[i], points[(i + 1) % 4], clip});
        }
    }
    for (const Shape& track : Shapes(svg, "polyline", "track")) {
        for (size_t i = 1; i < track.points.size(); ++i) marks.lines.push_back({track.points[i - 1], track.points[i], track.clip});
    }
    return marks;
}

// How far a point lies from a line between two others.
inline double Distance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    const double t = length > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Whether a line passes through a box where it is drawn: a point of it,
// taken every tenth of a pixel, inside both the box and its frame.
inline bool Crosses(const sim::picture::TextBox& box, const Line& line) {
    if (!box.Overlaps(line.clip)) return false;
    const Point a = line.a, b = line.b;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const int steps = static_cast<int>(std::min(length * 10.0, 100000.0)) + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps, x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
        if (x > box.left && x < box.right && y > box.top && y < box.bottom && Within(line.clip, x, y)) return true;
    }
    return false;
}

// Whether two leaders cross, not merely meet at an end or fan out from one
// mark (starting less than 3 px apart, as the picture takes them).
inline bool LeadersCross(const Line& p, const Line& q) {
    if (std::hypot(p.a.x - q.a.x, p.a.y - q.a.y) < 3.0) return false;
    auto side = [](Point a, Point b, Point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    const double d1 = side(q.a, q.b, p.a), d2 = side(q.a, q.b, p.b), d3 = side(p.a, p.b, q.a), d4 = side(p.a, p.b, q.b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// ---- panels

// The picture's panels as a reader finds them: a title begins one, and its
// scale lines, axis titles (along the foot, then up the side), the tick
// labels under it and its frame follow, and all of them make its extent;
// the time marks and labels are those drawn inside the frame.
struct PicturePanel {
    std::string title;
    sim::picture::TextBox extent{};  // the frame and every text around it
    std::vector<std::string> scaleLines;
    std::vector<std::string> axisTitles;
    std::vector<std::string> alongTicks;
    sim::picture::TextBox frame{};
    bool framed = false;
    std::vector<sim::picture::TextBox> timeMarks;  // in the order drawn
    std::vector<std::string> labels;            // in the order placed
};

inline std::vector<PicturePanel> Panels(const std::string& svg) {
    std::vector<PicturePanel> panels;
    std::vector<sim::picture::TextBox> times;
    std::vector<DrawnText> labels;
    for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const std::string cls = Attribute(svg, at, "class");
        if (svg.compare(at, 6, "<text ") == 0) {
            size_t from = svg.find('>', at) + 1;
            std::string text = Unescaped(svg.substr(from, svg.find("</text>", from) - from));
            if (cls == "title") {
                panels.emplace_back();
                panels.back().title = text;
            }
            if (cls == "label") {
                labels.push_back({text, TextExtent(Number(svg, at, "x"), Number(svg, at, "y"), text, cls,
                                                              Attribute(svg, at, "text-anchor"), 0.0), cls});
            }
            if (panels.empty() || (panels.back().framed && cls != "axis")) continue;
            const sim::picture::TextBox box = DrawnTexts(svg.substr(at, svg.find("</text>", at) + 7 - at))[0].box;
            panels.back().extent = cls == "title" ? box : Union(panels.back().extent, box);
            if (cls == "scale") panels.back().scaleLines.push_back(text);
            if (cls == "axis") panels.back().axisTitles.push_back(text);
            if (cls == "tick" && Attribute(svg, at, "text-anchor") == "middle") panels.back().alongTicks.push_back(text);
        } else if (svg.compare(at, 6, "<rect ") == 0 && cls == "frame" && !panels.empty()) {
            double x = Number(svg, at, "x"), y = Number(svg, at, "y");
            panels.back().frame = {x, y, x + Number(svg, at, "width"), y + Number(svg, at, "height")};
            panels.back().extent = Union(panels.back().extent, panels.back().frame);
            panels.back().framed = true;
        } else if (svg.compare(at, 6, "<line ") == 0 && cls == "time") {
            double x1 = Number(svg, at, "x1"), y1 = Number(svg, at, "y1");
            double x2 = Number(svg, at, "x2"), y2 = Number(svg, at, "y2");
            times.push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
        }
    }
    std::erase_if(panels, [](const PicturePanel& panel) { return !panel.framed; });
    for (PicturePanel& panel : panels) {
        for (const sim::picture::TextBox& mark : times) {
            if (Within(panel.frame, (mark.left + mark.right) / 2.0, (mark.top + mark.bottom) / 2.0))
                panel.timeMarks.push_back(mark);
        }
        for (const DrawnText& label : labels) {
            if (Within(panel.frame, (label.box.left + label.box.right) / 2.0, (label.box.top + label.box.bottom) / 2.0))
                panel.labels.push_back(label.text);
        }
    }
    return panels;
}

inline const PicturePanel* PanelTitled(const std::vector<PicturePanel>& panels, const std::string& start) {
    for (const PicturePanel& panel : panels) {
        if (panel.title.rfind(start, 0) == 0) return &panel;
    }
    return nullptr;
}

// A time mark's label: seconds, perhaps with tenths.
inline bool IsTime(const std::string& text) {
    size_t digits = text.find_first_not_of("0123456789.");
    return digits != std::string::npos && digits > 0 && text.substr(digits) == " s";
}
