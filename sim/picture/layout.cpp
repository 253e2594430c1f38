// Lays out the picture before it is drawn: axes, scales, panels, time steps,
// the lines around each panel, and every panel and the legend clear of each other.
//
// Index of this file:
//   the names and titles a panel shows
//   the exported scales: the main views and the ridge's inset
//   the world box of what a panel shows
//   the main views and the insets, and their time steps
//   the lines around a panel, and what it covers
//   the insets placed in rows
//   the layout of a figure
#include "sim/picture/layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace sim {

namespace picture {

Pixel PixelOf(const Panel& panel, Vec p) { return Pixel{panel.X(panel.axes.Along(p)), panel.Y(panel.axes.Up(p))}; }

// ---- the names and titles a panel shows

std::string Seconds(uint64_t ms, uint64_t step) {
    std::string text = std::to_string(ms / 1000);
    if (step % 1000 != 0) text += "." + std::to_string(ms % 1000 / 100);
    return text + " s";
}

bool BackToBack(const Stick& before, const Stick& after) {
    std::vector<uint64_t> salvos;
    for (const Salvo& salvo : before.salvos) {
        if (!salvo.shots.empty()) salvos.push_back(salvo.shots[0].clockMs);
    }
    if (salvos.size() < 2 || after.salvos.empty() || after.salvos[0].shots.empty()) return false;
    uint64_t longest = 0, last = 0;
    for (size_t i = 1; i < salvos.size(); ++i)
        longest = std::max(longest, salvos[i] - std::min(salvos[i], salvos[i - 1]));
    for (const Shot& shot : before.salvos.back().shots) last = std::max(last, shot.clockMs);
    const uint64_t next = after.salvos[0].shots[0].clockMs;
    return longest > 0 && next >= last && next - last <= 2 * longest;
}

std::string StickTime(const Stick& stick) {
    if (stick.salvos.empty() || stick.salvos[0].shots.empty()) return "";
    return Seconds(stick.salvos[0].shots[0].clockMs, 100);
}

// Why a stick aimed where it did, from its calls: the salvos' lead, the
// ground under the left hatch and whether the water was asked for, which the
// plug-in does only for ground below 10 m.
std::string AimParts(const Stick& stick) {
    auto metres = [](double value, int decimals) { return FormatFixed(value, decimals) + " m"; };
    auto leadText = [&](double value) {
        return metres(value, value == std::floor(value) ? 0 : 1);
    };
    std::string text;
    bool any = false;
    double least = 0.0, most = 0.0;
    for (const Salvo& salvo : stick.salvos) {
        if (salvo.shots.empty()) continue;
        const double lead = salvo.shots[0].lead;
        least = any ? std::min(least, lead) : lead;
        most = any ? std::max(most, lead) : lead;
        any = true;
    }
    if (any) text = "lead " + (least == most ? leadText(least) : leadText(least) + " to " + leadText(most));
    if (!stick.probed) return text;
    if (!text.empty()) text += ", ";
    if (!stick.ground) return text + "no ground written under the hatch";
    const double ground = *stick.ground;
    text += "ground under the hatch " + metres(ground, 1);
    if (stick.waterAsked) {
        text += ", water asked (ground below 10 m)";
        text += stick.water ? ": surface " + metres(*stick.water, 1) : ": none there";
    } else if (ground >= 10.0) {
        text += ground > 10.0 ? ", water not asked (ground above 10 m)" : ", water not asked (ground at 10 m)";
    }
    return text;
}

// A stick's side inset says in its title why the stick aimed where it did:
// the label by its aim points would not fit the inset.
std::string WhyTitle(const Stick& stick) {
    const std::string parts = AimParts(stick);
    return parts.empty() ? "" : ": " + parts;
}

std::string StickBombs(const Stick& stick) {
    for (const BombType& type : kBombTypes) {
        if (stick.bombType == type.name) return stick.bombType + " bombs";
    }
    return stick.bombType;
}

StickRun RunFrom(const std::vector<Stick>& sticks, size_t first) {
    StickRun run{first, first, StickBombs(sticks[first]), StickTime(sticks[first]), StickTime(sticks[first])};
    while (run.last + 1 < sticks.size() && BackToBack(sticks[run.last], sticks[run.last + 1])) {
        ++run.last;
        const std::string more = StickBombs(sticks[run.last]);
        if (run.bombs.find(more) == std::string::npos) run.bombs += " and " + more;
    }
    run.to = StickTime(sticks[run.last]);
    return run;
}

std::string AlongTitle(const PanelAxes& axes) {
    if (axes.overTime) return "t (s), since the flight began \u2192";
    return axes.alongX ? "x (m), east \u2192" : "y (m), north \u2192"; }
std::string UpTitle(const PanelAxes& axes) {
    if (!axes.topView) return "z (m), height";
    return axes.alongX ? "y (m), north \u2191" : "x (m), east \u2193";
}

// ---- the exported scales: the main views and the ridge's inset

namespace {

// Metres a side view shows beyond what it must, so that a level flight keeps
// off the frame: of the heights' span in the main side view; along and up
// the ridge's inset, and across it in the outline that shows where it lies.
constexpr double kSidePad = 0.04;
struct RidgePad {
    double along = 5.0, up = 1.0;
};
constexpr RidgePad kRidgePad;

Span Padded(Span span, double by) { return {span.low - by, span.high + by}; }

}  // namespace

MainAxes ChooseMainAxes(Span along, Span across, Span up) {
    const auto [alongAxis, acrossAxis] = ChooseEqualAxes(along, across, kTopRoom);
    if (up.high >= up.low) up = Padded(up, (up.high - up.low) * kSidePad);
    return {alongAxis, acrossAxis, ChooseAxis(up, kSideUpRoom)};
}

RidgeAxes ChooseRidgeAxes(Span along, Span up) {
    return {ChooseAxis(Padded(along, kRidgePad.along), kRidgeAlongRoom),
            ChooseAxis(Padded(up, kRidgePad.up), kInsetUpRoom)};
}

namespace {

const char* const kAbout[] = {
    "Every mark is a value from the recorded native calls: a result the game returned, a value it wrote through a "
    "pointer, or an argument the plug-in passed.",
    "Behind them, faintly, the world the script set, and the aircraft's path as the game moved it."};

// What the picture is of: the files flown, each aircraft, the flight's
// length. No folder and no front end, which would tell the pictures of the
// two front ends apart.
std::string HeaderLine(const About& about) {
    std::vector<std::string> parts;
    if (!about.script.empty()) parts.push_back("script " + about.script + ", ini " + about.ini);
    if (about.fromWorld) {
        const char* digits = "0123456789ABCDEF";
        std::string aircraft;
        for (const auto& [handle, model] : about.aircraft) {
            std::string hex;
            for (int shift = 28; shift >= 0; shift -= 4) hex += digits[(model >> shift) & 0xFu];
            aircraft += (aircraft.empty() ? "" : ", ") + std::to_string(handle) + " (model 0x" + hex + ")";
        }
        parts.push_back(about.aircraft.empty() ? "no aircraft" : "aircraft " + aircraft);
        parts.push_back(Seconds(about.flownMs, 100) + " flown, every time counted from its first frame");
    }
    std::string line;
    for (const std::string& part : parts) line += (line.empty() ? "" : "; ") + part;
    if (!line.empty()) line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    return line;
}

// An inset that would not magnify what its main view shows by this much is
// not made: the main view shows it as well. A stick's must magnify along the
// track; the ridge's, whose probes lie within a few metres of height, may
// magnify the heights alone.
constexpr double kLeastZoom = 1.5;
bool Magnifies(const Panel& main, const Panel& inset, bool heightsAlone = false) {
    return main.hMetresPerPixel / inset.hMetresPerPixel >= kLeastZoom ||
           (heightsAlone && main.vMetresPerPixel / inset.vMetresPerPixel >= kLeastZoom);
}

// ---- the world box of what a panel shows

// Metres along and up a panel, as far as its points reach.
struct Box {
    double hLow = std::numeric_limits<double>::infinity();
    double hHigh = -std::numeric_limits<double>::infinity();
    double vLow = std::numeric_limits<double>::infinity();
    double vHigh = -std::numeric_limits<double>::infinity();
    bool Empty() const { return !(hHigh >= hLow); }
    Span Along() const { return {hLow, hHigh}; }
    Span Across() const { return {vLow, vHigh}; }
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

void AddPoint(Box& box, PanelAxes axes, Vec p) { box.Add(axes.Along(p), axes.Up(p)); }
constexpr PanelAxes kFromAboveAlongY = {true, false};

void AddStick(Box& box, PanelAxes axes, const Stick& stick) {
    for (const Salvo& salvo : stick.salvos) {
        for (const Shot& shot : salvo.shots) {
            AddPoint(box, axes, shot.from);
            AddPoint(box, axes, shot.to);
        }
        if (salvo.left) AddPoint(box, axes, *salvo.left);
        if (salvo.right) AddPoint(box, axes, *salvo.right);
    }
    if (!stick.probed && !stick.waterAsked) return;
    if (axes.topView) AddPoint(box, axes, Vec{stick.probeX, stick.probeY, 0.0f});
    if (!axes.topView && stick.ground) AddPoint(box, axes, Vec{stick.probeX, stick.probeY, *stick.ground});
    if (!axes.topView && stick.water) AddPoint(box, axes, Vec{stick.probeX, stick.probeY, *stick.water});
}

// Where the aircraft was: every recorded position, and the path the world kept.
std::vector<Vec> AircraftPositions(const Figure& figure) {
    std::vector<Vec> points;
    for (const TrackPoint& p : figure.track) points.push_back(p.position);
    for (const PathPoint& p : figure.path) points.push_back(p.position);
    return points;
}

// From the side, the ground under the aircraft and any water over it.
void AddGroundUnderTrack(Box& box, PanelAxes axes, const Figure& figure) {
    for (const Vec& p : AircraftPositions(figure)) {
        if (!Finite(p)) continue;
        const float z = figure.terrain->Height(p.x, p.y);
        AddPoint(box, axes, Vec{p.x, p.y, z});
        if (figure.terrain->waterLevel && z < *figure.terrain->waterLevel)
            AddPoint(box, axes, Vec{p.x, p.y, *figure.terrain->waterLevel});
    }
}

// The path, a little inside the frame: a leg of a patrol along its edge would
// hide under it.
void AddPath(Box& box, PanelAxes axes, const std::vector<PathPoint>& path) {
    Box fromAbove;
    for (const PathPoint& p : path) AddPoint(fromAbove, kFromAboveAlongY, p.position);
    if (fromAbove.Empty()) return;
    const double margin = std::max(fromAbove.hHigh - fromAbove.hLow, fromAbove.vHigh - fromAbove.vLow) * 0.01;
    for (const PathPoint& p : path) {
        box.Add(axes.Along(p.position) - margin, axes.Up(p.position) - (axes.topView ? margin : 0.0));
        box.Add(axes.Along(p.position) + margin, axes.Up(p.position) + (axes.topView ? margin : 0.0));
    }
}

Box FigureBox(const Figure& figure, PanelAxes axes) {
    Box box;
    for (const TrackPoint& p : figure.track) AddPoint(box, axes, p.position);
    AddPath(box, axes, figure.path);
    for (const Hatch& h : figure.hatches) AddPoint(box, axes, h.position);
    for (const Stick& stick : figure.sticks) AddStick(box, axes, stick);
    for (const Probe& probe : figure.probes) {
        AddPoint(box, axes, probe.from);
        AddPoint(box, axes, probe.to);
        if (probe.blocked) AddPoint(box, axes, probe.hit);
    }
    for (const Placement& p : figure.placements) {
        if (p.point) AddPoint(box, axes, *p.point);
    }
    for (const CameraFix& fix : figure.cameraFixes) AddPoint(box, axes, fix.position);
    if (!axes.topView && figure.terrain) AddGroundUnderTrack(box, axes, figure);
    return box;
}

Box RidgeBox(const Figure& figure, PanelAxes axes) {
    Box box;
    for (const Probe& probe : figure.probes) {
        if (!probe.blocked) continue;
        AddPoint(box, axes, probe.from);
        AddPoint(box, axes, probe.to);
        AddPoint(box, axes, probe.hit);
    }
    for (const Placement& p : figure.placements) {
        if (p.kind == CameraPlacement::Reattached && p.point) AddPoint(box, axes, *p.point);
    }
    return box;
}

// A panel runs along x when its points span clearly more of x than of y
// (seen from above along y, a box's across is x); about as much keeps y, so
// that a flight near a diagonal does not swing with the last digits.
bool AlongX(const Box& fromAbove) {
    return !fromAbove.Empty() && fromAbove.vHigh - fromAbove.vLow > 1.1 * (fromAbove.hHigh - fromAbove.hLow);
}
// At the top left of the page, to be moved where it goes.
Panel MakePanel(Axis h, Axis v, PanelAxes axes) {
    Panel panel;
    panel.hLow = h.low;
    panel.hHigh = h.high;
    panel.hMetresPerPixel = h.metresPerPixel;
    panel.hTick = h.tick;
    panel.vLow = v.low;
    panel.vHigh = v.high;
    panel.vMetresPerPixel = v.metresPerPixel;
    panel.vTick = v.tick;
    panel.axes = axes;
    panel.width = (h.high - h.low) / h.metresPerPixel;
    panel.height = (v.high - v.low) / v.metresPerPixel;
    return panel;
}

double Bottom(const Panel& panel) { return panel.top + panel.height; }
// The top of the next panel down, below this one's footer and the next one's header.
double Below(const Panel& panel) { return Bottom(panel) + kStyle.footer.Height() + kStyle.header.Height(); }

// ---- the main views and the insets, and their time steps

// The top view above the side view, along one axis: the one the track and
// the events span most, so that the flight runs across the page and the
// marks the calls made spread out along it (in the bay view, the events the
// figure placed on the game's path run on past the track); without either,
// the path the world kept.
void LayOutMainViews(Layout& layout, const Figure& figure) {
    Box positions;
    for (const TrackPoint& p : figure.track) AddPoint(positions, kFromAboveAlongY, p.position);
    for (const Event& event : figure.events) {
        if (event.position) AddPoint(positions, kFromAboveAlongY, *event.position);
    }
    if (positions.Empty()) {
        for (const PathPoint& p : figure.path) AddPoint(positions, kFromAboveAlongY, p.position);
    }
    const bool alongX = AlongX(positions);
    const Box top = FigureBox(figure, {true, alongX}), side = FigureBox(figure, {false, alongX});
    const MainAxes axes = ChooseMainAxes(side.Along(), top.Across(), side.Across());
    layout.top = MakePanel(axes.along, axes.across, {true, alongX});
    layout.top.left = kStyle.heading.left;
    layout.top.top = kStyle.heading.bottom + kStyle.header.Height();
    layout.side = MakePanel(axes.along, axes.up, {false, alongX});
    layout.side.left = kStyle.heading.left;
    layout.side.top = Below(layout.top);
}

// The world box a panel shows, on the axes it has.
void ShowIn(InsetOutline& outline, const Panel& panel) {
    const Span along{panel.hLow, panel.hHigh}, up{panel.vLow, panel.vHigh};
    (panel.axes.alongX ? outline.x : outline.y) = along;
    if (panel.axes.topView) (panel.axes.alongX ? outline.y : outline.x) = up;
    else outline.z = up;
}

// The ridge's inset, a side view along the axis its points span most.
std::optional<InsetOutline> LayOutRidge(Layout& layout, const Figure& figure) {
    Box fromAbove = RidgeBox(figure, kFromAboveAlongY);
    if (fromAbove.Empty()) return std::nullopt;
    const PanelAxes axes{false, AlongX(fromAbove)};
    const Box ridge = RidgeBox(figure, axes);
    const RidgeAxes ridgeAxes = ChooseRidgeAxes(ridge.Along(), ridge.Across());
    layout.ridge = MakePanel(ridgeAxes.along, ridgeAxes.up, axes);
    InsetOutline outline{{PanelId::Ridge, 0}, "", {}, {}, {}};
    Box across = RidgeBox(figure, {true, !axes.alongX});  // along the other axis, from above: across is this one
    across.Pad(kRidgePad.along, kRidgePad.along);
    (axes.alongX ? outline.y : outline.x) = across.Along();
    ShowIn(outline, *layout.ridge);
    return outline;
}

StickInset LayOutSticksInset(const Figure& figure, size_t first, size_t last);

// A stick's insets, or those of sticks back to back, placed in the layout
// and outlined in the main views.
InsetOutline LayOutStick(Layout& layout, const Figure& figure, size_t index, size_t last) {
    const StickInset inset = LayOutSticksInset(figure, index, last);
    InsetOutline outline{{PanelId::StickTop, layout.sticks.size()}, "", {}, {}, {}};
    ShowIn(outline, inset.top);
    ShowIn(outline, inset.side);
    layout.sticks.push_back(inset);
    return outline;
}

// The step that sets the marks some 90 pixels apart along the track as the
// panel shows it; 0 when the track does not move through the panel.
uint64_t ChooseTimeStep(const Panel& panel, const std::vector<TrackPoint>& track) {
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
        if (static_cast<double>(step) * perMs >= kStyle.marks.timeMarksApart) return step;
    }
    return kTimeSteps[std::size(kTimeSteps) - 1];
}

// ---- the lines around a panel, and what it covers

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
std::string ScaleLine(const Panel& panel) {
    const bool top = panel.axes.topView;
    if (top && panel.hMetresPerPixel == panel.vMetresPerPixel)
        return "1 px = " + Metres(panel.hMetresPerPixel) + " m on both axes: true to scale, so headings read true";
    std::string line = "1 px = " + Metres(panel.hMetresPerPixel) + " m along " + panel.axes.AlongName() + ", " +
                       Metres(panel.vMetresPerPixel) + " m in " + panel.axes.UpName();
    if (top) return line + " (not equal)";
    if (panel.axes.overTime)
        return "1 px = " + Metres(panel.hMetresPerPixel) + " s along t, " + Metres(panel.vMetresPerPixel) +
               " m in z, the side view's height scale";
    if (panel.hMetresPerPixel == panel.vMetresPerPixel) return line + ": height true to scale";
    return line + ": height \u00D7" + Ratio(panel.hMetresPerPixel / panel.vMetresPerPixel);
}

// The header's notes: what an inset zooms on, and how often the time marks come.
// Seen from above, the two release points of a salvo lie side by side across
// the track; a view that draws every salvo's two on one place says so.
bool ReleasePointsTogether(const Panel& panel, const Stick& stick) {
    bool apart = false, anyPair = false;
    for (const Salvo& salvo : stick.salvos) {
        if (salvo.shots.size() < 2) continue;
        const Pixel a = PixelOf(panel, salvo.shots[0].from), b = PixelOf(panel, salvo.shots[1].from);
        anyPair = true;
        apart = apart || std::fabs(a.x - b.x) >= 1.0 || std::fabs(a.y - b.y) >= 1.0;
    }
    return anyPair && !apart;
}

// The zoom, the time marks, and a note on the release points; in the
// header, where no note covers a mark of the panel.
std::string Notes(const Layout& layout, const PanelPlan& plan, const Figure& figure) {
    const Panel& panel = layout.At(plan.panel);
    std::string notes;
    if (plan.zoomedFrom) {
        const Panel& main = layout.At(*plan.zoomedFrom);
        const double along = main.hMetresPerPixel / panel.hMetresPerPixel;
        const double up = main.vMetresPerPixel / panel.vMetresPerPixel;
        notes = "zoom \u00D7" + Ratio(along);
        // An inset that magnifies only the heights says so.
        if (along < kLeastZoom) notes += " along, \u00D7" + Ratio(up) + " in height,";
        notes += " on the " + plan.zoomedFromName;
    }
    if (plan.timeStep != 0) {
        notes += notes.empty() ? "time marks" : "; time marks";
        notes += " every " + Seconds(plan.timeStep, plan.timeStep) + " of the flight";
    }
    if (plan.numberedStick && ReleasePointsTogether(panel, figure.sticks[*plan.numberedStick])) {
        notes += notes.empty() ? "" : "; ";
        notes += "A and B coincide in this view: they lie side by side across the track";
    }
    return notes;
}

TextBox Union(const TextBox& a, const TextBox& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// All a panel covers, as drawing.cpp writes it: the header's lines above,
// the tick labels and the axis title below, the upright axis title and the
// tick labels at the left.
TextBox Extent(const Panel& panel, const PanelPlan& plan) {
    const double right = panel.left + panel.width, bottom = panel.top + panel.height;
    TextBox box{panel.left, panel.top - kStyle.header.Height(), right, bottom};
    box.right = std::max({box.right, panel.left + TextWidth(plan.title, TextClass::Title),
                          panel.left + TextWidth(plan.scaleLine, TextClass::Scale),
                          panel.left + TextWidth(plan.notes, TextClass::Scale)});
    const std::string last = FormatFixed(panel.hHigh - panel.hAfter, DecimalsFor(panel.hTick));
    const std::string widestUp = FormatFixed(std::fabs(panel.vLow) > std::fabs(panel.vHigh) ? panel.vLow : panel.vHigh,
                                             DecimalsFor(panel.vTick));
    box.right = std::max({box.right, right + TextWidth(last, TextClass::Tick) / 2.0,
                          panel.left + panel.width / 2.0 + TextWidth(AlongTitle(panel.axes), TextClass::Axis) / 2.0});
    box.left = std::min(panel.left - kStyle.side.axisTitleLeft - Ascent(TextClass::Axis),
                        panel.left - kStyle.side.tickLabelGap - TextWidth(widestUp, TextClass::Tick));
    box.bottom = bottom + kStyle.footer.AxisTitleBelow() + LineHeight(TextClass::Axis);
    return box;
}

void Finish(Layout& layout, PanelPlan& plan, const Figure& figure) {
    // Over time, the seconds are the axis itself.
    plan.timeStep = layout.At(plan.panel).axes.overTime
                        ? 0
                        : ChooseTimeStep(layout.At(plan.panel), plan.only ? Within(figure, *plan.only).track : figure.track);
    plan.scaleLine = ScaleLine(layout.At(plan.panel));
    plan.notes = Notes(layout, plan, figure);
}

Panel& PanelOf(Layout& layout, const PanelRef& ref) {
    return const_cast<Panel&>(static_cast<const Layout&>(layout).At(ref));
}

// ---- the insets placed in rows

// Insets that stand together, one above the other, and their plans.
struct InsetColumn {
    std::vector<PanelPlan> plans;
};

TextBox ColumnExtent(const Layout& layout, const InsetColumn& column) {
    TextBox box = Extent(layout.At(column.plans[0].panel), column.plans[0]);
    for (const PanelPlan& plan : column.plans) box = Union(box, Extent(layout.At(plan.panel), plan));
    return box;
}

// Moves a column's panels so that its extent's top left corner lies at (x, y).
void MoveColumn(Layout& layout, const InsetColumn& column, double x, double y) {
    const TextBox from = ColumnExtent(layout, column);
    for (const PanelPlan& plan : column.plans) {
        Panel& panel = PanelOf(layout, plan.panel);
        panel.left += x - from.left;
        panel.top += y - from.top;
    }
}


// What the insets show and where their regions lie in the main views, in the
// order they are numbered: the ridge, then each stick, each only where it magnifies.
std::vector<InsetColumn> PlanInsets(Layout& layout, const Figure& figure, PanelPlan& top,
                                    PanelPlan& side) {
    std::vector<InsetColumn> columns;
    std::optional<InsetOutline> ridge = LayOutRidge(layout, figure);
    if (ridge && !Magnifies(layout.side, *layout.ridge, true)) {
        ridge.reset();
        layout.ridge.reset();
    }
    if (ridge) {
        const std::string name = "inset " + std::to_string(columns.size() + 1);
        ridge->name = name;
        side.outlines.push_back(*ridge);
        columns.push_back({{{ridge->inset, "Inset 1: the ridge and the chase camera", side.panel, "side view", {}, 0,
                             {}, "", "", {}}}});
    }
    for (size_t i = 0, last = 0; i < figure.sticks.size(); i = last + 1) {
        last = i;
        if (figure.sticks[i].salvos.empty()) continue;
        const StickRun run = RunFrom(figure.sticks, i);
        last = run.last;
        InsetOutline outline = LayOutStick(layout, figure, i, last);
        if (!Magnifies(layout.top, layout.sticks.back().top) || !Magnifies(layout.side, layout.sticks.back().side)) {
            layout.sticks.pop_back();
            continue;
        }
        const std::string number = std::to_string(columns.size() + 1);
        outline.name = "inset " + number;
        top.outlines.push_back(outline);
        side.outlines.push_back(outline);
        const std::string title =
            "Inset " + number +
            (last > i ? ": the " + std::to_string(last - i + 1) + " sticks back to back at " + run.from + " to " + run.to
                      : ": the stick at " + run.from) +
            ", " + run.bombs + ", ";
        const std::string numbered =
            last > i ? "top view (the first stick's salvos numbered)" : "top view (salvos numbered)";
        const PanelRef stickTop{PanelId::StickTop, outline.inset.stick}, stickSide{PanelId::StickSide, outline.inset.stick};
        const Stretch only = StretchOf(figure, i, last);
        columns.push_back({{{stickTop, title + numbered, top.panel, "top view", i, 0, {}, "", "", only},
                            {stickSide, title + "side view" + WhyTitle(figure.sticks[i]), side.panel, "side view", i, 0, {}, "", "", only}}});
    }
    return columns;
}

// The insets in rows below the main views and the legend, from the left,
// each clear of the one before; a row that would run past the legend (or
// the least width) goes on in the next row. Returns the bottom of the last row.
double PlaceInsets(Layout& layout, std::vector<InsetColumn>& columns, double rowTop, double rowWidth) {
    const double rowLeft = Extent(layout.top, layout.plans[0]).left;  // under the main views' texts
    double x = rowLeft, y = rowTop, rowBottom = rowTop;
    for (const InsetColumn& column : columns) {
        const TextBox extent = ColumnExtent(layout, column);
        const double width = extent.right - extent.left, height = extent.bottom - extent.top;
        if (x > rowLeft && x + width > rowWidth) {
            x = rowLeft;
            y = rowBottom + kStyle.page.insetRowGap;
        }
        MoveColumn(layout, column, x, y);
        x += width + kStyle.page.insetGap;
        rowBottom = std::max(rowBottom, y + height);
    }
    for (InsetColumn& column : columns) layout.plans.insert(layout.plans.end(), column.plans.begin(), column.plans.end());
    return rowBottom;
}

}  // namespace

// ---- the layout of a figure

Stretch StretchOf(const Figure& figure, size_t firstStick, size_t lastStick) {
    Stretch stretch;
    stretch.firstStick = firstStick;
    stretch.lastStick = lastStick;
    bool any = false;
    uint64_t firstShot = 0, lastShot = 0, firstCall = 0, lastCall = 0;
    for (size_t i = firstStick; i <= lastStick && i < figure.sticks.size(); ++i) {
        for (const Salvo& salvo : figure.sticks[i].salvos) {
            for (const Shot& shot : salvo.shots) {
                firstShot = any ? std::min(firstShot, shot.clockMs) : shot.clockMs;
                lastShot = any ? std::max(lastShot, shot.clockMs) : shot.clockMs;
                firstCall = any ? std::min(firstCall, shot.sequence) : shot.sequence;
                lastCall = any ? std::max(lastCall, shot.sequence) : shot.sequence;
                any = true;
            }
        }
    }
    stretch.fromMs = firstShot > kAroundStickMs ? firstShot - kAroundStickMs : 0;
    stretch.toMs = lastShot + kAroundStickMs;
    // A call that carries no clock (a hatch read, a probe, a camera's) is in
    // the stretch when no clocked call outside it came between it and the shots.
    uint64_t before = 0, after = std::numeric_limits<uint64_t>::max();
    auto bound = [&](uint64_t clockMs, uint64_t sequence) {
        if (clockMs < stretch.fromMs && sequence < firstCall) before = std::max(before, sequence + 1);
        if (clockMs > stretch.toMs && sequence > lastCall) after = std::min(after, sequence - 1);
    };
    for (const TrackPoint& point : figure.track) bound(point.clockMs, point.sequence);
    for (const Event& event : figure.events) bound(event.clockMs, event.sequence);
    for (const Stick& stick : figure.sticks) {
        for (const Salvo& salvo : stick.salvos) {
            for (const Shot& shot : salvo.shots) bound(shot.clockMs, shot.sequence);
        }
    }
    stretch.fromSequence = before;
    stretch.toSequence = after;
    return stretch;
}

Figure Within(const Figure& figure, const Stretch& stretch) {
    Figure within;
    for (const TrackPoint& point : figure.track) {
        if (stretch.HoldsClock(point.clockMs)) within.track.push_back(point);
    }
    // The path's points in the stretch, and the one on either side of them
    // in the same run, so that the line runs on to the inset's edges.
    for (size_t i = 0; i < figure.path.size(); ++i) {
        const bool held = stretch.HoldsClock(figure.path[i].clockMs);
        const bool next = i + 1 < figure.path.size() && figure.path[i + 1].run == figure.path[i].run &&
                          stretch.HoldsClock(figure.path[i + 1].clockMs);
        const bool last = i > 0 && figure.path[i - 1].run == figure.path[i].run &&
                          stretch.HoldsClock(figure.path[i - 1].clockMs);
        if (held || next || last) within.path.push_back(figure.path[i]);
    }
    for (const Hatch& hatch : figure.hatches) {
        if (stretch.HoldsCall(hatch.sequence)) within.hatches.push_back(hatch);
    }
    for (const Probe& probe : figure.probes) {
        if (stretch.HoldsCall(probe.sequence)) within.probes.push_back(probe);
    }
    for (const Placement& placement : figure.placements) {
        if (stretch.HoldsCall(placement.sequence)) within.placements.push_back(placement);
    }
    for (const CameraFix& fix : figure.cameraFixes) {
        if (stretch.HoldsCall(fix.sequence)) within.cameraFixes.push_back(fix);
    }
    for (const Event& event : figure.events) {
        if (stretch.HoldsClock(event.clockMs)) within.events.push_back(event);
    }
    within.sticks.resize(figure.sticks.size());
    for (size_t i = 0; i < figure.sticks.size(); ++i) {
        if (stretch.HoldsStick(i)) within.sticks[i] = figure.sticks[i];
    }
    within.terrain = figure.terrain;
    within.merged = figure.merged;
    within.about = figure.about;
    return within;
}

namespace {

StickInset LayOutSticks(const Stick* const* sticks, size_t count, size_t index) {
    Box fromAbove;
    for (size_t i = 0; i < count; ++i) AddStick(fromAbove, kFromAboveAlongY, *sticks[i]);
    const bool alongX = AlongX(fromAbove);
    Box stickTop, stickSide;
    for (size_t i = 0; i < count; ++i) {
        AddStick(stickTop, {true, alongX}, *sticks[i]);
        AddStick(stickSide, {false, alongX}, *sticks[i]);
    }
    stickTop.Pad(4.0, 0.3);
    stickSide.Pad(4.0, 4.0);
    const Span along{std::min(stickTop.hLow, stickSide.hLow), std::max(stickTop.hHigh, stickSide.hHigh)};
    auto [stickAlong, stickAcross] = ChooseEqualAxes(along, stickTop.Across(), kStickTopRoom);
    StickInset inset{index, MakePanel(stickAlong, stickAcross, {true, alongX}),
                     MakePanel(stickAlong, ChooseAxis(stickSide.Across(), kInsetUpRoom), {false, alongX})};
    inset.side.top = Below(inset.top);
    return inset;
}

StickInset LayOutSticksInset(const Figure& figure, size_t first, size_t last) {
    std::vector<const Stick*> sticks;
    for (size_t i = first; i <= last; ++i) sticks.push_back(&figure.sticks[i]);
    return LayOutSticks(sticks.data(), sticks.size(), first);
}

}  // namespace

StickInset LayOutStickInset(const Stick& stick, size_t index) {
    const Stick* const sticks[] = {&stick};
    return LayOutSticks(sticks, 1, index);
}

const Panel& Layout::At(const PanelRef& ref) const {
    switch (ref.id) {
        case PanelId::Side: return side;
        case PanelId::Ridge: return *ridge;
        case PanelId::StickTop: return sticks[ref.stick].top;
        case PanelId::StickSide: return sticks[ref.stick].side;
        case PanelId::Profile: return *profile;
        case PanelId::Top: break;
    }
    return top;
}

// The height-over-time panel, below the side view and at its height scale,
// over the seconds the game's path spans.
void LayOutProfile(Layout& layout, const Figure& figure) {
    if (figure.path.empty()) return;
    uint64_t lastMs = 0;
    for (const PathPoint& p : figure.path) lastMs = std::max(lastMs, p.clockMs);
    // No wider than the side view, so that the page keeps its width.
    const Panel& side = layout.side;
    const double lastSecond = std::max(static_cast<double>(lastMs) / 1000.0, 1.0);
    Axis time = ChooseAxis({0.0, lastSecond}, {std::min(side.width, kProfileRoom.mostPixels), kProfileRoom.leastTick});
    // A mark at the first frame would sit on the frame, cut in half by it:
    // the frame begins a little before 0, with no tick there, and 0 stands
    // under the side view's left edge. Past the last tick only when the last
    // second comes that close to it, which alone may widen the page.
    const double ends = kStyle.marks.timeEnds * time.metresPerPixel;
    const double before = ends, after = time.high - lastSecond < ends ? ends : 0.0;
    time.low -= before;
    time.high += after;
    Panel profile = MakePanel(time, {side.vLow, side.vHigh, side.vMetresPerPixel, side.vTick}, {false, false, true});
    profile.hBefore = before;
    profile.hAfter = after;
    profile.left = side.left - kStyle.marks.timeEnds;
    profile.top = Below(side);
    layout.profile = profile;
    layout.plans.push_back({{PanelId::Profile, 0}, "Height over time, since the flight began", {}, "", {}, 0, {}, "", "", {}});
}

Layout LayOutFigure(const Figure& figure) {
    Layout layout;
    LayOutMainViews(layout, figure);
    const bool alongX = layout.top.axes.alongX;
    PanelPlan top{{PanelId::Top, 0},
                  alongX ? "Top view, seen from above (east to the right)"
                         : "Top view, seen from above (north to the right)",
                  {}, "", {}, 0, {}, "", "", {}};
    PanelPlan side{{PanelId::Side, 0},
                   alongX ? "Side view along x (the axis the flight spans most), seen from the south"
                          : "Side view along y (the axis the flight spans most), seen from the east",
                   {}, "", {}, 0, {}, "", "", {}};
    std::vector<InsetColumn> columns = PlanInsets(layout, figure, top, side);
    layout.plans = {top, side};
    LayOutProfile(layout, figure);
    for (PanelPlan& plan : layout.plans) Finish(layout, plan, figure);
    for (InsetColumn& column : columns) {
        for (PanelPlan& plan : column.plans) Finish(layout, plan, figure);
    }
    // A flight that recorded no position says so in the side view's header:
    // inside the frame the words would lie over the path and the events on it.
    if (figure.track.empty() && figure.sticks.empty() && figure.probes.empty()) {
        std::string& notes = layout.plans[1].notes;
        if (!notes.empty()) notes += "; ";
        notes += figure.path.empty() ? "No positions were recorded."
                                     : "No positions were recorded: behind, the path the game kept.";
    }

    TextBox main = Union(Extent(layout.top, layout.plans[0]), Extent(layout.side, layout.plans[1]));
    if (layout.profile) main = Union(main, Extent(*layout.profile, layout.plans[2]));
    layout.legend.left = main.right + kStyle.page.legendGap;
    layout.legend.top = layout.top.top;
    layout.legend.rows = LegendRows(figure);
    const TextBox legend = layout.legend.Box();
    const double rowTop = std::max(main.bottom, legend.bottom) + kStyle.page.insetRowGap;
    double right = std::max(main.right, legend.right), bottom = main.bottom;
    bottom = std::max(bottom, PlaceInsets(layout, columns, rowTop, std::max(right, kStyle.page.leastRowWidth)));
    for (const PanelPlan& plan : layout.plans) right = std::max(right, Extent(layout.At(plan.panel), plan).right);
    right += kStyle.page.rightMargin;
    const std::string header = HeaderLine(figure.about);
    if (!header.empty()) layout.heading.about.push_back(header);
    layout.heading.about.insert(layout.heading.about.end(), std::begin(kAbout), std::begin(kAbout) + (figure.terrain ? 2 : 1));
    for (const std::string& line : layout.heading.about)
        right = std::max(right, kStyle.heading.left + TextWidth(line, TextClass::Subheading) + kStyle.page.aboutMargin);
    layout.width = std::ceil(right);
    layout.height = std::ceil(bottom + kStyle.footer.gap + kStyle.page.bottomMargin);
    return layout;
}

}  // namespace picture

}  // namespace sim
