// Draws the picture's heading, panels and legend into a scene, as the layout placed them.
#include "sim/picture/drawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/picture/marks.h"
#include "sim/picture/style.h"

namespace sim {

namespace picture {

namespace {

// Left of a panel: the tick marks' labels end this far from the frame, a
// little below the tick; the axis title stands upright farther out.
constexpr double kTickLabelGap = 7.0;
constexpr double kTickLabelDrop = 3.5;
constexpr double kAxisTitleLeft = 52.0;

// A ratio of two of the scales, in as few decimals as it needs.
std::string Ratio(double ratio) {
    std::string text = FormatFixed(ratio, 4);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string Metres(double value) { return FormatFixed(value, DecimalsFor(value)); }

// How the panel's metres map to its pixels, and, for a side view, how much
// it stretches height.
std::string ScaleLine(const SortiePanel& panel) {
    if (panel.vDown && panel.hMetresPerPixel == panel.vMetresPerPixel)
        return "1 px = " + Metres(panel.hMetresPerPixel) + " m on both axes: true to scale, so headings read true";
    std::string line = "1 px = " + Metres(panel.hMetresPerPixel) + " m along y, " + Metres(panel.vMetresPerPixel) +
                       " m in " + (panel.vDown ? "x" : "z");
    if (panel.vDown) return line + " (not equal)";
    if (panel.hMetresPerPixel == panel.vMetresPerPixel) return line + ": height true to scale";
    return line + ": height \u00D7" + Ratio(panel.hMetresPerPixel / panel.vMetresPerPixel);
}

// The header's notes: what an inset zooms on, and how often the time marks come.
std::string Notes(const SortieLayout& layout, const PanelPlan& plan) {
    const SortiePanel& panel = layout.Panel(plan.panel);
    std::string notes;
    if (plan.zoomedFrom)
        notes = "zoom \u00D7" + Ratio(layout.Panel(*plan.zoomedFrom).hMetresPerPixel / panel.hMetresPerPixel) +
                " on the " + plan.zoomedFromName;
    if (plan.timeStep != 0) {
        notes += notes.empty() ? "time marks" : "; time marks";
        notes += " every " + Seconds(plan.timeStep, plan.timeStep) + " of the game clock";
    }
    return notes;
}

void DrawHeader(Scene& scene, const SortiePanel& panel, const std::string& title, const std::string& notes) {
    scene.Text(panel.left, panel.top - kPanelHeader.TitleAbove(), title, TextClass::Title);
    scene.Text(panel.left, panel.top - kPanelHeader.ScaleAbove(), ScaleLine(panel), TextClass::Scale);
    if (!notes.empty()) scene.Text(panel.left, panel.top - kPanelHeader.NotesAbove(), notes, TextClass::Scale);
}

// The grid, the ticks and their labels, the frame, the axes' titles.
void DrawAxes(Scene& scene, const View& view) {
    const SortiePanel& panel = view.panel;
    const double right = panel.left + panel.width, bottom = panel.top + panel.height;
    int hDecimals = DecimalsFor(panel.hTick), vDecimals = DecimalsFor(panel.vTick);
    long long hCount = std::llround((panel.hHigh - panel.hLow) / panel.hTick);
    for (long long i = 0; i <= hCount; ++i) {
        double h = panel.hLow + static_cast<double>(i) * panel.hTick;
        double x = panel.X(h);
        scene.Line({x, panel.top}, {x, bottom}, "grid");
        scene.Line({x, bottom}, {x, bottom + kPanelFooter.tickLength}, "frame");
        scene.Text(x, bottom + kPanelFooter.tickLabelDrop, FormatFixed(h, hDecimals), TextClass::Tick, Anchor::Middle);
    }
    long long vCount = std::llround((panel.vHigh - panel.vLow) / panel.vTick);
    for (long long i = 0; i <= vCount; ++i) {
        double v = panel.vLow + static_cast<double>(i) * panel.vTick;
        double y = panel.Y(v);
        scene.Line({panel.left, y}, {right, y}, "grid");
        scene.Line({panel.left - kPanelFooter.tickLength, y}, {panel.left, y}, "frame");
        scene.Text(panel.left - kTickLabelGap, y + kTickLabelDrop, FormatFixed(v, vDecimals), TextClass::Tick,
                   Anchor::End);
    }
    scene.Rect(panel.left, panel.top, panel.width, panel.height, "frame");
    scene.Text(panel.left + panel.width / 2.0, bottom + kPanelFooter.AxisTitleBelow(), "y (m), north \u2192",
               TextClass::Axis, Anchor::Middle);
    scene.Text(panel.left - kAxisTitleLeft, panel.top + panel.height / 2.0,
               view.topView ? "x (m), east \u2193" : "z (m), height", TextClass::Axis, Anchor::Middle, -90.0);
}

// Outlines an inset's region in a main view; its name goes above the outline
// while there is room inside the panel, else just inside it.
void MarkRegion(Scene& scene, const View& view, const SortiePanel& inset, const std::string& name,
                std::vector<WantedLabel>& labels) {
    const SortiePanel& main = view.panel;
    Pixel a = view.ToPixel(inset.hLow, view.topView ? inset.vLow : inset.vHigh);
    Pixel b = view.ToPixel(inset.hHigh, view.topView ? inset.vHigh : inset.vLow);
    double x = std::max(a.x, main.left), y = std::max(a.y, main.top);
    double w = std::min(b.x, main.left + main.width) - x, h = std::min(b.y, main.top + main.height) - y;
    scene.Rect(x, y, std::max(w, 2.0), std::max(h, 2.0), "inset");
    const double width = TextWidth(name, TextClass::Label), height = LineHeight(TextClass::Label);
    const double middle = x + w / 2.0 - width / 2.0;
    labels.push_back({{x + w / 2.0, y}, name,
                      {{middle, y - 4.0 - height}, {x + w + 4.0, y + 3.0}, {x - 4.0 - width, y + 3.0},
                       {middle, y + h + 4.0}, {x + 4.0, y + 3.0}}});
}

// A panel: the world behind, its header and axes, the marks from the calls
// (both clipped to the frame), the insets' outlines; then the labels, the
// outlines' names first.
void DrawPanel(Scene& scene, const SortieLayout& layout, const PanelPlan& plan, int clipId,
               const SortieFigure& figure) {
    const SortiePanel& panel = layout.Panel(plan.panel);
    const View view(panel);
    scene.Add(SvgClipPath{clipId, {panel.left, panel.top}, panel.width, panel.height});
    if (figure.terrain) {
        scene.Add(SvgClipStart{clipId});
        DrawWorld(scene, view, *figure.terrain, figure.track);
        scene.Add(SvgClipEnd{});
    }
    DrawHeader(scene, panel, plan.title, Notes(layout, plan));
    DrawAxes(scene, view);
    scene.Add(SvgClipStart{clipId});
    std::vector<WantedLabel> labels;
    std::vector<WantedLabel> content = DrawContent(scene, view, figure, plan);
    scene.Add(SvgClipEnd{});
    for (const InsetOutline& outline : plan.outlines)
        MarkRegion(scene, view, layout.Panel(outline.inset), outline.name, labels);
    labels.insert(labels.end(), content.begin(), content.end());
    scene.WantLabels(view.Bounds(), std::move(labels));
}

void DrawKey(Scene& scene, const KeyMark& mark, double left, double y) {
    const Pixel at{left + mark.x, y};
    switch (mark.shape) {
        case KeyShape::Line: scene.Line(at, {left + mark.x2, y}, mark.cls); break;
        case KeyShape::Upright: scene.Line({at.x, y - mark.size}, {at.x, y + mark.size}, mark.cls); break;
        case KeyShape::Circle: scene.Circle(at, mark.size, mark.cls); break;
        case KeyShape::Square: Square(scene, at, mark.size, mark.cls); break;
        case KeyShape::Diamond: Diamond(scene, at, mark.size, mark.cls); break;
        case KeyShape::TriangleUp: Triangle(scene, at, mark.size, true, mark.cls); break;
        case KeyShape::TriangleDown: Triangle(scene, at, mark.size, false, mark.cls); break;
        case KeyShape::Cross: Cross(scene, at, mark.size, mark.cls); break;
        case KeyShape::Swatch:
            scene.Rect(at.x, y - mark.size, mark.x2 - mark.x, 2.0 * mark.size, mark.cls);
            break;
    }
}

void DrawLegend(Scene& scene, const Legend& legend) {
    scene.Text(legend.left, legend.top - Legend::kTitleAbove, "Legend (source call in brackets)", TextClass::Title);
    double y = legend.top + Legend::kFirstLine;
    for (const LegendRow& row : legend.rows) {
        for (const KeyMark& mark : row.key) DrawKey(scene, mark, legend.left, y);
        scene.Text(legend.left + Legend::kTextLeft, y + Legend::kTextDrop, row.text, TextClass::Legend);
        y += Legend::kPitch;
    }
}

}  // namespace

Scene DrawSortie(const SortieFigure& figure, const SortieLayout& layout) {
    Scene scene;
    scene.Text(Heading::kLeft, Heading::kNameBaseline, "Skyhatch sortie", TextClass::Heading);
    for (size_t i = 0; i < layout.heading.about.size(); ++i) {
        scene.Text(Heading::kLeft, Heading::kAboutBaseline + static_cast<double>(i) * Heading::kAboutPitch,
                   layout.heading.about[i], TextClass::Subheading);
    }
    // The main views, the legend beside them, then the insets below.
    int clipId = 1;
    for (const PanelPlan& plan : layout.plans) {
        if (!plan.zoomedFrom) DrawPanel(scene, layout, plan, clipId++, figure);
    }
    DrawLegend(scene, layout.legend);
    for (const PanelPlan& plan : layout.plans) {
        if (plan.zoomedFrom) DrawPanel(scene, layout, plan, clipId++, figure);
    }
    if (figure.track.empty() && figure.sticks.empty() && figure.probes.empty()) {
        scene.Text(layout.side.left + 10.0, layout.side.top + 20.0, "No positions were recorded.", TextClass::Axis);
    }
    return scene;
}

}  // namespace picture

}  // namespace sim
