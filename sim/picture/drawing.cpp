// Draws the picture's heading, panels and legend into a scene, as the layout placed them.
#include "sim/picture/drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "sim/picture/backdrop.h"
#include "sim/picture/labels.h"
#include "sim/picture/markers.h"
#include "sim/picture/marks.h"
#include "sim/picture/style.h"

namespace sim {

namespace picture {

namespace {

void DrawHeader(Scene& scene, const Panel& panel, const PanelPlan& plan) {
    scene.Text(panel.left, panel.top - kStyle.header.TitleAbove(), plan.title, TextClass::Title);
    scene.Text(panel.left, panel.top - kStyle.header.ScaleAbove(), plan.scaleLine, TextClass::Scale);
    if (!plan.notes.empty()) scene.Text(panel.left, panel.top - kStyle.header.NotesAbove(), plan.notes, TextClass::Scale);
}

// The grid, the ticks and their labels, the frame, the axes' titles.
void DrawAxes(Scene& scene, const View& view) {
    const Panel& panel = view.panel;
    const double right = panel.left + panel.width, bottom = panel.top + panel.height;
    int hDecimals = DecimalsFor(panel.hTick), vDecimals = DecimalsFor(panel.vTick);
    const double hFirst = panel.hLow + panel.hBefore, hLast = panel.hHigh - panel.hAfter;
    long long hCount = std::llround((hLast - hFirst) / panel.hTick);
    for (long long i = 0; i <= hCount; ++i) {
        double h = hFirst + static_cast<double>(i) * panel.hTick;
        double x = panel.X(h);
        scene.Line({x, panel.top}, {x, bottom}, MarkClass::Grid);
        scene.Line({x, bottom}, {x, bottom + kStyle.footer.tickLength}, MarkClass::Frame);
        scene.Text(x, bottom + kStyle.footer.tickLabelDrop, FormatFixed(h, hDecimals), TextClass::Tick, Anchor::Middle);
    }
    long long vCount = std::llround((panel.vHigh - panel.vLow) / panel.vTick);
    for (long long i = 0; i <= vCount; ++i) {
        double v = panel.vLow + static_cast<double>(i) * panel.vTick;
        double y = panel.Y(v);
        scene.Line({panel.left, y}, {right, y}, MarkClass::Grid);
        scene.Line({panel.left - kStyle.footer.tickLength, y}, {panel.left, y}, MarkClass::Frame);
        scene.Text(panel.left - kStyle.side.tickLabelGap, y + kStyle.side.tickLabelDrop, FormatFixed(v, vDecimals),
                   TextClass::Tick, Anchor::End);
    }
    scene.Rect(panel.left, panel.top, panel.width, panel.height, MarkClass::Frame);
    scene.Text(panel.left + panel.width / 2.0, bottom + kStyle.footer.AxisTitleBelow(), AlongTitle(panel.axes),
               TextClass::Axis, Anchor::Middle);
    scene.Text(panel.left - kStyle.side.axisTitleLeft, panel.top + panel.height / 2.0, UpTitle(panel.axes),
               TextClass::Axis, Anchor::Middle, -90.0);
}

// Outlines an inset's region in a main view; its name goes above the outline
// while there is room inside the panel, else just inside it.
void MarkRegion(Scene& scene, const View& view, const InsetOutline& outline, std::vector<WantedLabel>& labels) {
    const Panel& main = view.panel;
    const PanelAxes& axes = main.axes;
    const std::string& name = outline.name;
    const Span along = axes.alongX ? outline.x : outline.y;
    const Span up = axes.topView ? (axes.alongX ? outline.y : outline.x) : outline.z;
    const double top = std::min(main.Y(up.low), main.Y(up.high)), bottom = std::max(main.Y(up.low), main.Y(up.high));
    double x = std::max(main.X(along.low), main.left), y = std::max(top, main.top);
    double w = std::min(main.X(along.high), main.left + main.width) - x, h = std::min(bottom, main.top + main.height) - y;
    const double drawnW = std::max(w, 2.0), drawnH = std::max(h, 2.0);  // a region too small still shows
    scene.Rect(x, y, drawnW, drawnH, MarkClass::Inset);
    // No label is cut by the outline, its own name included.
    const Pixel corners[] = {{x, y}, {x + drawnW, y}, {x + drawnW, y + drawnH}, {x, y + drawnH}};
    for (size_t i = 0; i < 4; ++i) scene.KeepClearOfLine(corners[i], corners[(i + 1) % 4]);
    const double width = TextWidth(name, TextClass::Label), height = LineHeight(TextClass::Label);
    const double middle = x + w / 2.0 - width / 2.0;
    std::vector<Pixel> places{{middle, y - 4.0 - height}, {x + w + 4.0, y + 3.0}, {x - 4.0 - width, y + 3.0},
                              {middle, y + h + 4.0}, {x + 4.0, y + 3.0}};
    // A small region among many marks: farther out, with a leader.
    const std::vector<Pixel> around = PlacesAround({x + w / 2.0, y + h / 2.0}, std::max(w, h) / 2.0 + 8.0, name,
                                                   Side::Above, RowStart::Right);
    places.insert(places.end(), around.begin(), around.end());
    labels.push_back({{x + w / 2.0, y}, name, places});
}

// A panel: the world behind, its header and axes, the marks from the calls
// (both clipped to the frame), the insets' outlines; then the labels, the
// outlines' names first.
void DrawPanel(Scene& scene, const Layout& layout, const PanelPlan& plan, int clipId,
               const Figure& all) {
    // An inset of sticks shows only their stretch of the flight: another pass
    // through the same box would read as theirs.
    const std::optional<Figure> within = plan.only ? std::optional<Figure>(Within(all, *plan.only)) : std::nullopt;
    const Figure& figure = within ? *within : all;
    const Panel& panel = layout.At(plan.panel);
    const View view(panel);
    scene.Add(SvgClipPath{clipId, {panel.left, panel.top}, panel.width, panel.height});
    const bool overTime = panel.axes.overTime;
    if (figure.terrain && !overTime) {
        scene.Add(SvgClipStart{clipId});
        DrawWorld(scene, view, *figure.terrain, figure);
        scene.Add(SvgClipEnd{});
    }
    DrawHeader(scene, panel, plan);
    DrawAxes(scene, view);
    scene.Add(SvgClipStart{clipId});
    std::vector<WantedLabel> labels;
    std::vector<WantedLabel> content = overTime ? DrawProfile(scene, view, figure) : DrawContent(scene, view, figure, plan);
    scene.Add(SvgClipEnd{});
    for (const InsetOutline& outline : plan.outlines)
        MarkRegion(scene, view, outline, labels);
    labels.insert(labels.end(), content.begin(), content.end());
    scene.WantLabels(view.Bounds(), std::move(labels));
}

// A key's mark as the panels draw its class, on the row's level line: a line
// or a swatch from x to x2, a stroke across the line, a marker at x.
void DrawKey(Scene& scene, const KeyMark& mark, double left, double y) {
    const Pixel at{left + mark.x, y};
    const double size = SizeOf(mark.cls);
    switch (ShapeOf(mark.cls)) {
        case Shape::Line: scene.Line(at, {left + mark.x2, y}, mark.cls); break;
        case Shape::Stroke: scene.Line({at.x, y - size}, {at.x, y + size}, mark.cls); break;
        case Shape::Area: scene.Rect(at.x, y - size, mark.x2 - mark.x, 2.0 * size, mark.cls); break;
        case Shape::Panel: break;
        default: DrawMarker(scene, at, mark.cls); break;
    }
}

void DrawLegend(Scene& scene, const Legend& legend) {
    scene.Text(legend.left, legend.top - kStyle.legend.titleAbove, Legend::kTitle, TextClass::Title);
    double y = legend.top + kStyle.legend.firstLine;
    for (const LegendRow& row : legend.rows) {
        for (const KeyMark& mark : row.key) DrawKey(scene, mark, legend.left, y);
        scene.Text(legend.left + kStyle.legend.textLeft, y + kStyle.legend.textDrop, row.text, TextClass::Legend);
        y += kStyle.legend.pitch;
    }
}

}  // namespace

Scene DrawSortie(const Figure& figure, const Layout& layout) {
    Scene scene;
    scene.Text(kStyle.heading.left, kStyle.heading.nameBaseline, "Skyhatch sortie", TextClass::Heading);
    for (size_t i = 0; i < layout.heading.about.size(); ++i) {
        const double baseline = kStyle.heading.aboutBaseline + static_cast<double>(i) * kStyle.heading.aboutPitch;
        scene.Text(kStyle.heading.left, baseline, layout.heading.about[i], TextClass::Subheading);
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
    return scene;
}

}  // namespace picture

}  // namespace sim
