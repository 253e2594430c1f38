// Lays out the picture before it is drawn: scales, axes, panels, time steps, the legend's rows.
#include "sim/picture/layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "sim/picture/style.h"

namespace sim {

namespace picture {

Pixel PixelOf(const SortiePanel& panel, Vec p) { return Pixel{panel.X(p.y), panel.Y(panel.vDown ? p.x : p.z)}; }

namespace {

// Metres per pixel and tick steps: 1, 2, 2.5 and 5 times a power of ten,
// written out so every platform picks the same numbers.
const double kScales[] = {0.001, 0.002, 0.0025, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5,
                          1.0,   2.0,   2.5,    5.0,   10.0, 20.0, 25.0,  50.0, 100.0, 200.0, 250.0,
                          500.0, 1000.0, 2000.0, 2500.0, 5000.0, 10000.0, 20000.0, 25000.0, 50000.0};
const double kTicks[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,    0.2,    0.5,    1.0,
                         2.0,   5.0,   10.0,  20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0,
                         5000.0, 10000.0, 20000.0, 50000.0, 100000.0, 200000.0, 500000.0, 1000000.0};

// Metres from low to high.
struct Range {
    double low, high;
};

// The room an axis has: at most mostPixels long, its ticks at least leastTick pixels apart.
struct AxisRoom {
    double mostPixels;
    double leastTick;
};
// A top view's: along and across at one scale, across at least leastAcross pixels tall.
struct TopViewRoom {
    AxisRoom along;
    AxisRoom across;
    double leastAcross;
};

constexpr TopViewRoom kTopRoom = {{1000.0, 70.0}, {400.0, 28.0}, 140.0};
constexpr AxisRoom kSideUpRoom = {320.0, 36.0};
constexpr AxisRoom kRidgeAlongRoom = {440.0, 60.0};
constexpr TopViewRoom kStickTopRoom = {{480.0, 60.0}, {200.0, 24.0}, 80.0};
constexpr AxisRoom kInsetUpRoom = {260.0, 30.0};

// Space between the parts of the picture, in pixels.
constexpr double kLegendGap = 40.0;      // from the main views to the legend
constexpr double kInsetRowGap = 16.0;    // from the main views and legend down to the insets' headers
constexpr double kInsetGap = 140.0;      // from one inset to the next
constexpr double kRightMargin = 40.0;    // beyond an inset
constexpr double kAboutMargin = 20.0;    // beyond a line about the picture
constexpr double kBottomMargin = 40.0;   // below the last footer

const char* const kAbout[] = {
    "Every mark is a value from the recorded native calls: a result the game returned, a value it wrote through a "
    "pointer, or an argument the plug-in passed.",
    "Behind them, faintly, the world the script set."};

struct Axis {
    double low, high, metresPerPixel, tick;
};

Range Sanitized(Range range) {
    if (!std::isfinite(range.low) || !std::isfinite(range.high)) range = {0.0, 1.0};
    if (!(range.high > range.low)) range = {range.low - 0.5, range.high + 0.5};
    return range;
}

// The axis at one scale: ticks at least leastTick pixels apart, ends on ticks.
Axis AxisAt(Range range, double scale, double leastTick) {
    double tick = kTicks[std::size(kTicks) - 1];
    for (double t : kTicks) {
        if (t >= leastTick * scale) {
            tick = t;
            break;
        }
    }
    double a = std::floor(range.low / tick) * tick;
    double b = std::ceil(range.high / tick) * tick;
    if (b <= a) b = a + tick;
    return Axis{a, b, scale, tick};
}

bool Fits(const Axis& axis, double mostPixels) {
    return (axis.high - axis.low) / axis.metresPerPixel <= mostPixels + 1e-9;
}

// The finest scale at which the axis fits.
Axis ChooseAxis(Range range, AxisRoom room) {
    range = Sanitized(range);
    Axis axis{range.low, range.high, kScales[0], kTicks[0]};
    for (double scale : kScales) {
        axis = AxisAt(range, scale, room.leastTick);
        if (Fits(axis, room.mostPixels)) break;
    }
    return axis;
}

// A top view's two axes, at one scale so that headings and distances read
// true: the finest at which both fit, the across axis centred on its points.
std::pair<Axis, Axis> ChooseEqualAxes(Range along, Range across, TopViewRoom room) {
    along = Sanitized(along);
    across = Sanitized(across);
    std::pair<Axis, Axis> axes;
    for (double scale : kScales) {
        double centre = (across.low + across.high) / 2.0;
        double half = std::max((across.high - across.low) / 2.0, room.leastAcross * scale / 2.0);
        axes = {AxisAt(along, scale, room.along.leastTick),
                AxisAt(Range{centre - half, centre + half}, scale, room.across.leastTick)};
        if (Fits(axes.first, room.along.mostPixels) && Fits(axes.second, room.across.mostPixels)) break;
    }
    return axes;
}

// Beyond this many metres from the origin a point widens no panel: farther
// than any scale shows in the room a panel has, its ticks would be more than
// memory holds. It is still drawn where it points, cut off by the frame.
constexpr double kFarthest = 1.0e8;

struct Box {
    double hLow = std::numeric_limits<double>::infinity();
    double hHigh = -std::numeric_limits<double>::infinity();
    double vLow = std::numeric_limits<double>::infinity();
    double vHigh = -std::numeric_limits<double>::infinity();
    bool Empty() const { return !(hHigh >= hLow); }
    Range Along() const { return {hLow, hHigh}; }
    Range Across() const { return {vLow, vHigh}; }
    void Add(double h, double v) {
        if (!(std::fabs(h) <= kFarthest) || !(std::fabs(v) <= kFarthest)) return;  // and NaN
        hLow = std::min(hLow, h);
        hHigh = std::max(hHigh, h);
        vLow = std::min(vLow, v);
        vHigh = std::max(vHigh, v);
    }
    void Pad(double h, double v) {
        hLow -= h;
        hHigh += h;
        vLow -= v;
        vHigh += v;
    }
};

// The figure's points seen from above (v = x) or from the side (v = z).
void AddPoint(Box& box, bool topView, Vec p) { box.Add(p.y, topView ? p.x : p.z); }

void AddStick(Box& box, bool topView, const SortieStick& stick) {
    for (const SortieSalvo& salvo : stick.salvos) {
        for (const SortieShot& shot : salvo.shots) {
            AddPoint(box, topView, shot.from);
            AddPoint(box, topView, shot.to);
        }
        if (salvo.left) AddPoint(box, topView, *salvo.left);
        if (salvo.right) AddPoint(box, topView, *salvo.right);
    }
    if (stick.probed || stick.waterAsked) {
        if (topView) box.Add(stick.probeY, stick.probeX);
        if (!topView && stick.ground) box.Add(stick.probeY, *stick.ground);
        if (!topView && stick.water) box.Add(stick.probeY, *stick.water);
    }
}

// From the side, the ground under the track and any water over it.
void AddGroundUnderTrack(Box& box, const SortieFigure& figure) {
    for (const SortieTrackPoint& p : figure.track) {
        if (!Finite(p.position)) continue;
        double z = figure.terrain->Height(p.position.x, p.position.y);
        box.Add(p.position.y, z);
        if (figure.terrain->waterLevel && z < *figure.terrain->waterLevel)
            box.Add(p.position.y, *figure.terrain->waterLevel);
    }
}

Box FigureBox(const SortieFigure& figure, bool topView) {
    Box box;
    for (const SortieTrackPoint& p : figure.track) AddPoint(box, topView, p.position);
    for (const SortieHatch& h : figure.hatches) AddPoint(box, topView, h.position);
    for (const SortieStick& stick : figure.sticks) AddStick(box, topView, stick);
    for (const SortieProbe& probe : figure.probes) {
        AddPoint(box, topView, probe.from);
        AddPoint(box, topView, probe.to);
        if (probe.blocked) AddPoint(box, topView, probe.hit);
    }
    for (const SortiePlacement& p : figure.placements) {
        if (p.point) AddPoint(box, topView, *p.point);
    }
    for (const SortieCameraFix& fix : figure.cameraFixes) AddPoint(box, topView, fix.position);
    if (!topView && figure.terrain) AddGroundUnderTrack(box, figure);
    return box;
}

Box RidgeBox(const SortieFigure& figure) {
    Box box;
    for (const SortieProbe& probe : figure.probes) {
        if (!probe.blocked) continue;
        AddPoint(box, false, probe.from);
        AddPoint(box, false, probe.to);
        AddPoint(box, false, probe.hit);
    }
    for (const SortiePlacement& p : figure.placements) {
        if (p.kind == CameraPlacement::Reattached && p.point) AddPoint(box, false, *p.point);
    }
    return box;
}

const SortieStick* FirstStick(const SortieFigure& figure) {
    for (const SortieStick& stick : figure.sticks) {
        if (!stick.salvos.empty()) return &stick;
    }
    return nullptr;
}

SortiePanel MakePanel(double left, double top, Axis h, Axis v, bool vDown) {
    SortiePanel panel;
    panel.left = left;
    panel.top = top;
    panel.hLow = h.low;
    panel.hHigh = h.high;
    panel.hMetresPerPixel = h.metresPerPixel;
    panel.hTick = h.tick;
    panel.vLow = v.low;
    panel.vHigh = v.high;
    panel.vMetresPerPixel = v.metresPerPixel;
    panel.vTick = v.tick;
    panel.vDown = vDown;
    panel.width = (h.high - h.low) / h.metresPerPixel;
    panel.height = (v.high - v.low) / v.metresPerPixel;
    return panel;
}

double Bottom(const SortiePanel& panel) { return panel.top + panel.height; }
double Right(const SortiePanel& panel) { return panel.left + panel.width; }
// The next panel down, below this one's footer and the next one's header.
double Below(const SortiePanel& panel) { return Bottom(panel) + kPanelFooter.Height() + kPanelHeader.Height(); }

// The top view above the side view, along one axis.
void LayOutMainViews(SortieLayout& layout, const SortieFigure& figure) {
    Box top = FigureBox(figure, true);
    Box side = FigureBox(figure, false);
    if (!side.Empty()) side.Pad(0.0, (side.vHigh - side.vLow) * 0.04);  // a level flight off the frame
    auto [along, across] = ChooseEqualAxes(side.Along(), top.Across(), kTopRoom);
    layout.top = MakePanel(Heading::kLeft, Heading::kBottom + kPanelHeader.Height(), along, across, true);
    layout.side = MakePanel(Heading::kLeft, Below(layout.top), along, ChooseAxis(side.Across(), kSideUpRoom), false);
}

// The insets in a row below the main views and the legend, from the left;
// the picture's right and bottom edges so far are pushed out to hold them.
void LayOutInsets(SortieLayout& layout, const SortieFigure& figure, double& right, double& bottom) {
    const double rowTop = std::max(Bottom(layout.side) + kPanelFooter.Height(), layout.legend.Bottom()) +
                          kPanelHeader.Height() + kInsetRowGap;
    double next = Heading::kLeft;
    bottom = rowTop;
    Box ridge = RidgeBox(figure);
    if (!ridge.Empty()) {
        ridge.Pad(5.0, 1.0);
        layout.ridge = MakePanel(next, rowTop, ChooseAxis(ridge.Along(), kRidgeAlongRoom),
                                 ChooseAxis(ridge.Across(), kInsetUpRoom), false);
        next = Right(*layout.ridge) + kInsetGap;
        right = std::max(right, Right(*layout.ridge) + kRightMargin);
        bottom = std::max(bottom, Bottom(*layout.ridge));
    }
    if (const SortieStick* stick = FirstStick(figure)) {
        Box stickTop, stickSide;
        AddStick(stickTop, true, *stick);
        AddStick(stickSide, false, *stick);
        stickTop.Pad(4.0, 0.3);
        stickSide.Pad(4.0, 4.0);
        const Range along{std::min(stickTop.hLow, stickSide.hLow), std::max(stickTop.hHigh, stickSide.hHigh)};
        auto [stickAlong, stickAcross] = ChooseEqualAxes(along, stickTop.Across(), kStickTopRoom);
        layout.stickTop = MakePanel(next, rowTop, stickAlong, stickAcross, true);
        layout.stickSide = MakePanel(next, Below(*layout.stickTop), stickAlong,
                                     ChooseAxis(stickSide.Across(), kInsetUpRoom), false);
        right = std::max(right, Right(*layout.stickSide) + kRightMargin);
        bottom = std::max(bottom, Bottom(*layout.stickSide));
    }
}

struct Counts {
    size_t salvos = 0, shots = 0, blocked = 0, reattached = 0;
};

Counts Count(const SortieFigure& figure) {
    Counts c;
    for (const SortieStick& stick : figure.sticks) {
        c.salvos += stick.salvos.size();
        for (const SortieSalvo& salvo : stick.salvos) c.shots += salvo.shots.size();
    }
    for (const SortieProbe& probe : figure.probes) c.blocked += probe.blocked ? 1 : 0;
    for (const SortiePlacement& p : figure.placements) c.reattached += p.kind == CameraPlacement::Reattached ? 1 : 0;
    return c;
}

// The legend's rows, top down: a key and a text that may name a count
// ({salvos}, {shots}, {blocked}, {reattached}); the last only with a world behind.
struct LegendEntry {
    std::vector<KeyMark> key;
    const char* text;
    bool worldOnly;
};
using K = KeyShape;
const LegendEntry kLegendEntries[] = {
    {{{K::Line, 2, 26, 0, "track"}, {K::Circle, 14, 0, 1.3, "trackpt"}}, "aircraft track (GET_ENTITY_COORDS)", false},
    {{{K::Line, 2, 26, 0, "track"}, {K::Upright, 14, 0, 6, "time"}},
     "time mark: the game clock, where the aircraft then was", false},
    {{{K::Circle, 14, 0, 4.5, "event-bay"}}, "bay opened / closed (OPEN_ / CLOSE_BOMB_BAY_DOORS)", false},
    {{{K::Circle, 14, 0, 4.5, "event-view"}},
     "view switched (CREATE_CAM ... ATTACH_CAM_..., RENDER_SCRIPT_CAMS off)", false},
    {{{K::Circle, 14, 0, 4.5, "event-bomb"}},
     "bomb type changed, as the help named it (..._DISPLAY_HELP \"STRING\")", false},
    {{{K::Square, 9, 0, 2.5, "hatch-left"}, {K::Square, 19, 0, 2.5, "hatch-right"}},
     "left / right hatch (GET_WORLD_POSITION_OF_ENTITY_BONE)", false},
    {{{K::Line, 4, 26, 0, "shot-a"}, {K::TriangleUp, 6, 0, 4, "release-a"}}, "release point A and its shot, left bomb",
     false},
    {{{K::Line, 4, 26, 0, "shot-b"}, {K::TriangleDown, 6, 0, 4, "release-b"}},
     "release point B and its shot, right bomb", false},
    {{{K::Circle, 14, 0, 3.5, "aim"}}, "aim point T: {salvos} salvos, {shots} shots (SHOOT_SINGLE_BULLET_...)", false},
    {{{K::Diamond, 14, 0, 5, "sample-ground"}, {K::Line, 2, 9, 0, "ground"}},
     "ground height written (GET_GROUND_Z_FOR_3D_COORD)", false},
    {{{K::Swatch, 2, 26, 5, "sea"}, {K::Line, 2, 26, 0, "water"}}, "water surface written (GET_WATER_HEIGHT_NO_WAVES)",
     false},
    {{{K::Line, 2, 26, 0, "probe-clear"}}, "clear line-of-sight probe (..._LOS_PROBE)", false},
    {{{K::Line, 2, 16, 0, "probe-blocked"}, {K::Line, 16, 28, 0, "probe-beyond"}, {K::Cross, 16, 0, 3.5, "hit"}},
     "blocked probe and its hit point (GET_SHAPE_TEST_RESULT): {blocked}", false},
    {{{K::Line, 2, 26, 0, "terrain"}}, "terrain through neighbouring hit points", false},
    {{{K::Circle, 9, 0, 2.5, "cam-chase"}, {K::Circle, 19, 0, 2.5, "cam-reattached"}},
     "camera position, chase / re-attached (GET_CAM_COORD)", false},
    {{{K::Square, 14, 0, 4, "place-chase"}}, "chase view started (first GET_CAM_COORD after it)", false},
    {{{K::TriangleDown, 14, 0, 6, "place-bay"}}, "bay view started (aircraft + attach offset)", false},
    {{{K::Diamond, 14, 0, 5, "place-reattached"}}, "re-attachment point: {reattached} (GET_OFFSET_FROM_ENTITY_...)",
     false},
    {{{K::Swatch, 2, 10, 6, "world-land"}, {K::Swatch, 10, 18, 6, "world-hill"}, {K::Swatch, 18, 26, 6, "world-water"}},
     "behind: the world the script set: ground, hills, coast, water", true},
};

std::string WithCounts(std::string text, const Counts& counts) {
    const std::pair<const char*, size_t> values[] = {
        {"{salvos}", counts.salvos}, {"{shots}", counts.shots}, {"{blocked}", counts.blocked},
        {"{reattached}", counts.reattached}};
    for (const auto& [name, value] : values) {
        size_t at = text.find(name);
        if (at != std::string::npos) text.replace(at, std::string(name).size(), std::to_string(value));
    }
    return text;
}

std::vector<LegendRow> LegendRows(const SortieFigure& figure) {
    const Counts counts = Count(figure);
    std::vector<LegendRow> rows;
    for (const LegendEntry& entry : kLegendEntries) {
        if (entry.worldOnly && !figure.terrain) continue;
        rows.push_back(LegendRow{entry.key, WithCounts(entry.text, counts)});
    }
    return rows;
}

// Steps of the game clock between time marks, in ms.
const uint64_t kTimeSteps[] = {100,   200,   500,    1000,   2000,   5000,    10000,   15000,
                               30000, 60000, 120000, 300000, 600000, 1800000, 3600000, 36000000};
constexpr double kTimeMarksApart = 90.0;  // pixels along the track

// The step that sets the marks some 90 pixels apart along the track as the
// panel shows it; 0 when the track does not move through the panel.
uint64_t ChooseTimeStep(const SortiePanel& panel, const std::vector<SortieTrackPoint>& track) {
    double pixels = 0.0;
    uint64_t ms = 0;
    for (size_t i = 1; i < track.size(); ++i) {
        if (!SameRun(track, i - 1, i)) continue;
        Pixel a = PixelOf(panel, track[i - 1].position), b = PixelOf(panel, track[i].position);
        if (!panel.Contains(a.x, a.y) || !panel.Contains(b.x, b.y) || track[i].clockMs < track[i - 1].clockMs)
            continue;
        pixels += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        ms += track[i].clockMs - track[i - 1].clockMs;
    }
    if (ms == 0 || !(pixels >= 1.0)) return 0;
    const double perMs = pixels / static_cast<double>(ms);
    for (uint64_t step : kTimeSteps) {
        if (static_cast<double>(step) * perMs >= kTimeMarksApart) return step;
    }
    return kTimeSteps[std::size(kTimeSteps) - 1];
}

// What each panel shows, in drawing order: the main views, outlining the
// regions the insets zoom on, then the insets.
std::vector<PanelPlan> PlanPanels(const SortieLayout& layout) {
    const bool stick = layout.stickTop && layout.stickSide;
    std::vector<PanelPlan> plans;
    plans.push_back({PanelId::Top, "Top view, seen from above (north to the right)", {}, "", false, 0, {}});
    plans.push_back({PanelId::Side, "Side view, seen from the east", {}, "", false, 0, {}});
    if (layout.ridge) plans[1].outlines.push_back({PanelId::Ridge, "inset 1"});
    if (stick) {
        plans[0].outlines.push_back({PanelId::StickTop, "inset 2"});
        plans[1].outlines.push_back({PanelId::StickSide, "inset 2"});
    }
    if (layout.ridge)
        plans.push_back(
            {PanelId::Ridge, "Inset 1: the ridge and the chase camera", PanelId::Side, "side view", false, 0, {}});
    if (stick) {
        plans.push_back({PanelId::StickTop, "Inset 2: the stick, top view (salvos numbered)", PanelId::Top,
                         "top view", true, 0, {}});
        plans.push_back({PanelId::StickSide, "Inset 2: the stick, side view", PanelId::Side, "side view", true, 0, {}});
    }
    return plans;
}

}  // namespace

}  // namespace picture

using namespace picture;

const SortiePanel& SortieLayout::Panel(PanelId id) const {
    switch (id) {
        case PanelId::Side: return side;
        case PanelId::Ridge: return *ridge;
        case PanelId::StickTop: return *stickTop;
        case PanelId::StickSide: return *stickSide;
        case PanelId::Top: break;
    }
    return top;
}

SortieLayout LayOutSortieFigure(const SortieFigure& figure) {
    SortieLayout layout;
    LayOutMainViews(layout, figure);
    layout.legend.left = Right(layout.side) + kLegendGap;
    layout.legend.top = layout.top.top;
    layout.legend.rows = LegendRows(figure);
    double right = layout.legend.left + Legend::kWidth, bottom = 0.0;
    LayOutInsets(layout, figure, right, bottom);
    for (const char* line : kAbout)
        right = std::max(right, Heading::kLeft + TextWidth(line, TextClass::Subheading) + kAboutMargin);
    layout.heading.about.assign(std::begin(kAbout), std::begin(kAbout) + (figure.terrain ? 2 : 1));
    layout.width = std::ceil(right);
    layout.height = std::ceil(bottom + kPanelFooter.Height() + kBottomMargin);
    layout.plans = PlanPanels(layout);
    for (PanelPlan& plan : layout.plans) plan.timeStep = ChooseTimeStep(layout.Panel(plan.panel), figure.track);
    return layout;
}

}  // namespace sim
