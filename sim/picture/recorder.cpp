// Takes the calls into the figure one at a time, and merges the marks of a
// long flight that would draw on the same pixels.
//
// Index of this file:
//   what a panel may show, at the scales the layout gives
//   the track's points left out where the line carries on
//   marks merged on the same pixels
//   the time marks and the terrain line kept
//   the recorder
#include "sim/picture/recorder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <utility>

#include "sim/picture/layout.h"
#include "sim/picture/style.h"

namespace sim {

namespace picture {

namespace {

// Marks within half a pixel of each other draw on the same pixels; a track
// point left out lies within a tenth of one of the line kept.
constexpr double kSamePixel = 0.5;
constexpr double kOffLine = 0.1;
// Marks drawn over each other darken the pixels they share, the probes'
// lines at 0.6 opacity most: three of a kind on the same pixels are as dark
// as any more, to within a few hundredths, so as many stay.
constexpr unsigned kDrawnOver = 3;
// A corner stays, where the line turns by more than about a degree, so that
// the track is as long as it was; a step shorter than this many pixels has
// no direction to speak of.
constexpr double kLeastStraight = 0.9998;  // the cosine of the turn
constexpr double kShortestStep = 0.001;
// Wider than any panel: at this an inset keeps one mark of a kind.
constexpr double kWidestCoarseness = 1048576.0;
// At most this many places along the track where a time mark may go are
// kept, whatever step the panels' time marks come at.
constexpr uint64_t kMostTimeMarks = 1024;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// ---- what a panel may show, at the scales the layout gives

bool Usable(Vec p) {
    return Finite(p) && std::fabs(p.x) <= kFarthest && std::fabs(p.y) <= kFarthest && std::fabs(p.z) <= kFarthest;
}

double Coordinate(Vec p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The box of the marks kept, world axes x, y and z.
struct Extent {
    Span axes[3] = {{kInfinity, -kInfinity}, {kInfinity, -kInfinity}, {kInfinity, -kInfinity}};

    void Add(Vec p) {
        if (!Usable(p)) return;
        for (int axis = 0; axis < 3; ++axis) {
            axes[axis].low = std::min(axes[axis].low, Coordinate(p, axis));
            axes[axis].high = std::max(axes[axis].high, Coordinate(p, axis));
        }
    }
    bool Empty() const { return !(axes[0].high >= axes[0].low); }
};

Extent FigureExtent(const Figure& figure) {
    Extent extent;
    for (const TrackPoint& p : figure.track) extent.Add(p.position);
    for (const Hatch& h : figure.hatches) extent.Add(h.position);
    for (const Stick& stick : figure.sticks) {
        for (const Salvo& salvo : stick.salvos) {
            for (const Shot& shot : salvo.shots) {
                extent.Add(shot.from);
                extent.Add(shot.to);
            }
        }
    }
    for (const Probe& probe : figure.probes) {
        extent.Add(probe.from);
        extent.Add(probe.to);
        if (probe.blocked) extent.Add(probe.hit);
    }
    for (const Placement& p : figure.placements) {
        if (p.point) extent.Add(*p.point);
    }
    for (const CameraFix& fix : figure.cameraFixes) extent.Add(fix.position);
    return extent;
}

// A panel that may show a mark: two world axes (0 x, 1 y, 2 z), each at the
// finest scale the panel may yet take, what it shows along them, and
// whether it is an inset.
struct Sight {
    int along, up;
    double alongScale, upScale;
    Span alongShown{-kInfinity, kInfinity}, upShown{-kInfinity, kInfinity};
    bool inset = false;

    double In(const Coarseness& coarseness) const { return inset ? coarseness.inset : coarseness.main; }

    bool Shows(Vec p) const {
        const double a = Coordinate(p, along), u = Coordinate(p, up);
        return a >= alongShown.low && a <= alongShown.high && u >= upShown.low && u <= upShown.high;
    }
    // Where it draws p, in pixels from where it draws the origin.
    Vec From(Vec origin, Vec p) const {
        return Vec{static_cast<float>((Coordinate(p, along) - Coordinate(origin, along)) / alongScale),
                   static_cast<float>((Coordinate(p, up) - Coordinate(origin, up)) / upScale), 0.0f};
    }
    // The cell of its pixels, coarseness times half a pixel square, that p lies in.
    std::pair<int64_t, int64_t> Cell(Vec p, double coarseness) const {
        const double side = kSamePixel * coarseness;
        return {static_cast<int64_t>(std::floor(Coordinate(p, along) / alongScale / side)),
                static_cast<int64_t>(std::floor(Coordinate(p, up) / upScale / side))};
    }
};

// The main views show everything, at the scale the layout gives the box of
// the marks so far, along x or along y, whichever it turns out to be: a
// larger box never gets a finer scale.
void AddMainSights(const Extent& extent, std::vector<Sight>& sights) {
    double h = kInfinity, z = kInfinity;
    for (int along : {0, 1}) {
        const MainAxes axes = ChooseMainAxes(extent.axes[along], extent.axes[1 - along], extent.axes[2]);
        h = std::min(h, axes.along.metresPerPixel);
        z = axes.up.metresPerPixel;
    }
    sights.push_back({0, 1, h, h});
    sights.push_back({0, 2, h, z});
    sights.push_back({1, 2, h, z});
}

// What an inset shows along two world axes, at their scales, and as far
// outside it as marks are still drawn.
Sight InsetSight(int along, int up, const Axis& h, const Axis& v) {
    const double outside = kStyle.marks.drawnOutside;  // as far as the drawing draws marks
    const double hNear = outside * h.metresPerPixel, vNear = outside * v.metresPerPixel;
    return {along, up, h.metresPerPixel, v.metresPerPixel, {h.low - hNear, h.high + hNear},
            {v.low - vNear, v.high + vNear}, true};
}

Sight SightOf(const Panel& panel) {
    const int along = panel.axes.alongX ? 0 : 1;
    return InsetSight(along, panel.axes.topView ? 1 - along : 2,
                      {panel.hLow, panel.hHigh, panel.hMetresPerPixel, panel.hTick},
                      {panel.vLow, panel.vHigh, panel.vMetresPerPixel, panel.vTick});
}

// A stick's insets follow from the stick alone, as the layout makes them.
void AddStickSights(const Figure& figure, std::vector<Sight>& sights) {
    for (size_t i = 0; i < figure.sticks.size(); ++i) {
        if (figure.sticks[i].salvos.empty()) continue;
        const StickInset inset = LayOutStickInset(figure.sticks[i], i);
        sights.push_back(SightOf(inset.top));
        sights.push_back(SightOf(inset.side));
    }
}

// The ridge's inset, a side view along x or y around the blocked probes and
// the re-attachments so far, at the scale the layout gives them and showing
// what it shows; what it grows to take in later was merged as the main views
// show it.
void AddRidgeSights(const Figure& figure, std::vector<Sight>& sights) {
    Extent ridge;
    for (const Probe& probe : figure.probes) {
        if (!probe.blocked) continue;
        ridge.Add(probe.from);
        ridge.Add(probe.to);
        ridge.Add(probe.hit);
    }
    for (const Placement& p : figure.placements) {
        if (p.kind == CameraPlacement::Reattached && p.point) ridge.Add(*p.point);
    }
    if (ridge.Empty()) return;
    for (int along : {0, 1}) {
        const RidgeAxes axes = ChooseRidgeAxes(ridge.axes[along], ridge.axes[2]);
        sights.push_back(InsetSight(along, 2, axes.along, axes.up));
    }
}

std::vector<Sight> SightsOf(const Figure& figure) {
    std::vector<Sight> sights;
    AddMainSights(FigureExtent(figure), sights);
    AddStickSights(figure, sights);
    AddRidgeSights(figure, sights);
    return sights;
}

// ---- the track's points left out where the line carries on

// Whether the line turns at b, from a to c, as a panel draws them.
bool Turns(Vec ab, Vec ac) {
    const double ux = ab.x, uy = ab.y, vx = static_cast<double>(ac.x) - ab.x, vy = static_cast<double>(ac.y) - ab.y;
    const double u = std::sqrt(ux * ux + uy * uy), v = std::sqrt(vx * vx + vy * vy);
    return u > kShortestStep && v > kShortestStep && (ux * vx + uy * vy) / (u * v) < kLeastStraight;
}

// Whether c carries on from a through b in every panel that may show any of
// them, as the player's path is followed (CarriesOn): within a tenth of a
// pixel of the line, a point kept at least every half a pixel, and no corner at b.
bool CarriesOnInSight(const std::vector<Sight>& sights, Vec a, Vec b, Vec c, const Coarseness& coarseness) {
    for (const Sight& sight : sights) {
        if (!sight.Shows(a) && !sight.Shows(b) && !sight.Shows(c)) continue;
        const Vec ab = sight.From(a, b), ac = sight.From(a, c);
        const double at = sight.In(coarseness);
        if (Turns(ab, ac) || !CarriesOn(Vec{}, ab, ac, kOffLine * at, kSamePixel * at)) return false;
    }
    return true;
}

// The track points to keep: a point is left out where the next carries on
// the line through it, unless it is pinned or recent.
std::vector<bool> ThinnedTrack(const std::vector<TrackPoint>& track, const std::vector<bool>& pinned,
                               size_t recentFrom, const std::vector<Sight>& sights,
                               const Coarseness& coarseness) {
    std::vector<size_t> kept;
    for (size_t i = 0; i < track.size(); ++i) {
        const size_t n = kept.size();
        if (n >= 2) {
            const size_t a = kept[n - 2], b = kept[n - 1];
            if (b < recentFrom && !pinned[b] && SameRun(track, a, b) && SameRun(track, b, i) &&
                CarriesOnInSight(sights, track[a].position, track[b].position, track[i].position, coarseness)) {
                kept[n - 1] = i;
                continue;
            }
        }
        kept.push_back(i);
    }
    std::vector<bool> keep(track.size(), false);
    for (size_t i : kept) keep[i] = true;
    return keep;
}

// ---- marks merged on the same pixels

// A mark as the panels draw it: up to three points, and a kind (marks of
// different kinds are drawn differently, and never merge). A fixed one stays.
struct MarkShape {
    int kind = 0;
    Vec points[3];
    size_t count = 0;
    bool fixed = false;
};

MarkShape ProbeShape(const Probe& probe) {
    return {probe.blocked ? 1 : 0, {probe.from, probe.to, probe.hit}, probe.blocked ? 3u : 2u, false};
}
MarkShape FixShape(const CameraFix& fix) {
    return {static_cast<int>(fix.placement), {fix.position}, 1, false};
}
// A view's start is an event: only the re-attachments merge.
MarkShape PlacementShape(const Placement& placement) {
    const bool merges = placement.kind == CameraPlacement::Reattached && placement.point;
    return {static_cast<int>(placement.kind), {merges ? *placement.point : Vec{}}, merges ? 1u : 0u, !merges};
}

// A panel, a kind, and the cells of a mark's points in it.
using CellKey = std::array<int64_t, 8>;

// The sieve asks for each key once or twice and never walks them in order:
// hashed, not sorted. Each word is mixed in by a multiply and a shift.
struct CellKeyHash {
    size_t operator()(const CellKey& key) const {
        uint64_t hash = 0x9E3779B97F4A7C15ull;
        for (int64_t word : key) {
            hash = (hash ^ static_cast<uint64_t>(word)) * 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 31;
        }
        return static_cast<size_t>(hash);
    }
};

// The marks to keep: the first kDrawnOver of those that draw in the same
// cells in every panel that may show them, the fixed ones and the recent ones.
template <typename Mark, typename ShapeOf>
std::vector<bool> Sieved(const std::vector<Mark>& marks, size_t recentFrom, const std::vector<Sight>& sights,
                         const Coarseness& coarseness, ShapeOf shapeOf) {
    std::unordered_map<CellKey, unsigned, CellKeyHash> seen;
    seen.reserve(marks.size() * 2);
    std::vector<bool> keep(marks.size(), false);
    std::vector<CellKey> keys;
    for (size_t i = 0; i < marks.size(); ++i) {
        const MarkShape shape = shapeOf(marks[i]);
        bool usable = true;
        for (size_t k = 0; k < shape.count; ++k) usable = usable && Usable(shape.points[k]);
        keys.clear();
        for (size_t s = 0; s < sights.size() && usable; ++s) {
            CellKey key{static_cast<int64_t>(s), shape.kind, 0, 0, 0, 0, 0, 0};
            bool shown = false;
            for (size_t k = 0; k < shape.count; ++k) {
                shown = shown || sights[s].Shows(shape.points[k]);
                std::tie(key[2 + 2 * k], key[3 + 2 * k]) = sights[s].Cell(shape.points[k], sights[s].In(coarseness));
            }
            if (shown) keys.push_back(key);
        }
        bool fresh = shape.fixed || i >= recentFrom || keys.empty();
        for (const CellKey& key : keys) {
            auto it = seen.find(key);
            fresh = fresh || it == seen.end() || it->second < kDrawnOver;
        }
        if (!fresh) continue;
        keep[i] = true;
        for (const CellKey& key : keys) seen[key] += 1;
    }
    return keep;
}

size_t Count(const std::vector<bool>& keep) { return static_cast<size_t>(std::count(keep.begin(), keep.end(), true)); }

// Merges at the coarseness reached, then twice as coarse each round, until
// no more than the target are left or no merge can be coarser: the main
// views first, up to four times the insets', then the insets and the main
// views in turn.
template <typename KeepAt>
std::vector<bool> Merge(Coarseness& coarseness, size_t target, KeepAt keepAt) {
    std::vector<bool> keep = keepAt(coarseness);
    while (Count(keep) > target && coarseness.inset < kWidestCoarseness) {
        double& next = coarseness.main < 4.0 * coarseness.inset ? coarseness.main : coarseness.inset;
        next *= 2.0;
        keep = keepAt(coarseness);
    }
    return keep;
}

// Too many even so, as a flight of nothing but separate runs or places past
// any scale would be: every other one of the older marks goes, until few enough.
void Decimate(std::vector<bool>& keep, size_t recentFrom, size_t target) {
    while (Count(keep) > target) {
        bool drop = false;
        size_t dropped = 0;
        for (size_t i = 0; i < recentFrom; ++i) {
            if (!keep[i]) continue;
            if (drop) keep[i] = false;
            dropped += drop ? 1 : 0;
            drop = !drop;
        }
        if (dropped == 0) return;
    }
}

template <typename T>
void Compact(std::vector<T>& items, const std::vector<bool>& keep) {
    size_t to = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!keep[i]) continue;
        if (to != i) items[to] = std::move(items[i]);
        ++to;
    }
    items.resize(to);
}

// ---- the time marks and the terrain line kept

// The steps at whose multiples a time mark may go whatever larger step the
// layout takes: each divides every step of the layout's above it. The first
// of them that gives at most kMostTimeMarks multiples along the track.
uint64_t TimeGrain(const std::vector<TrackPoint>& track) {
    const uint64_t span = track.back().clockMs > track.front().clockMs ? track.back().clockMs - track.front().clockMs : 0;
    for (size_t i = 0; i < std::size(kTimeSteps); ++i) {
        bool divides = true;
        for (size_t j = i + 1; j < std::size(kTimeSteps); ++j) divides = divides && kTimeSteps[j] % kTimeSteps[i] == 0;
        if (divides && span / kTimeSteps[i] <= kMostTimeMarks) return kTimeSteps[i];
    }
    return kTimeSteps[std::size(kTimeSteps) - 1];
}

// The terrain line through the blocked probes' hits keeps its runs, along x
// and along y as a side view sorts them: a run's first and last hit stay,
// and as many between as keep the hits kept no farther apart than the line
// joins. So many stay at most as the terrain spans, whatever the flight's length.
void KeepTerrainRuns(const std::vector<Probe>& probes, std::vector<bool>& keep) {
    std::vector<size_t> hits;
    for (size_t i = 0; i < probes.size(); ++i) {
        if (probes[i].blocked && Finite(probes[i].hit)) hits.push_back(i);
    }
    for (int axis : {0, 1}) {
        auto along = [&](size_t i) { return Coordinate(probes[hits[i]].hit, axis); };
        std::vector<size_t> order(hits.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return along(a) < along(b); });
        double last = 0.0;
        for (size_t k = 0; k < order.size(); ++k) {
            const bool first = k == 0 || along(order[k]) - along(order[k - 1]) > kTerrainJoin;
            const bool final = k + 1 == order.size() || along(order[k + 1]) - along(order[k]) > kTerrainJoin;
            std::vector<bool>::reference kept = keep[hits[order[k]]];
            if (first || final || along(order[k + 1]) - last > kTerrainJoin) kept = true;
            if (kept) last = along(order[k]);
        }
    }
}

// Which marks of a kind stay once merged down to three quarters of their room.
template <typename Mark, typename ShapeOf>
std::vector<bool> MergedMarks(const Figure& figure, const std::vector<Mark>& marks, size_t most,
                              Coarseness& coarseness, ShapeOf shapeOf) {
    const std::vector<Sight> sights = SightsOf(figure);
    const size_t recentFrom = marks.size() - FigureRecorder::kRecentMarks, target = most / 4 * 3;
    std::vector<bool> keep = Merge(coarseness, target, [&](const Coarseness& at) {
        return Sieved(marks, recentFrom, sights, at, shapeOf);
    });
    Decimate(keep, recentFrom, target);
    return keep;
}

}  // namespace

// ---- the recorder

void FigureRecorder::Take(const CallRecord& call) {
    const Figure& figure = reader.SoFar();
    const size_t points = figure.track.size();
    reader.Read(call);
    if (figure.track.size() > points) NoteTrackPoint();
    // An event is drawn at a recorded position of its frame, if it has one:
    // the last one before it, or the next.
    if (!figure.events.empty() && figure.events.back().sequence == call.sequence) {
        if (!notes.empty()) notes.back().pinned = true;
        pinNextPoint = true;
    }
    MakeRoom(false);
}

// A kind is merged once it outgrows its room; when the figure is drawn, once
// more if it was merged before and has grown past what a merge leaves.
void FigureRecorder::MakeRoom(bool drawing) {
    const Figure& figure = reader.SoFar();
    auto outgrown = [drawing](size_t size, size_t room, bool& before) {
        if (size <= (drawing && before ? room / 4 * 3 : room)) return false;
        before = true;
        return true;
    };
    if (outgrown(figure.track.size(), kMostTrackPoints, merged[0])) ThinTrack();
    if (outgrown(figure.probes.size(), kMostProbes, merged[1])) ThinProbes();
    if (outgrown(figure.cameraFixes.size(), kMostCameraFixes, merged[2])) ThinCameraFixes();
    if (outgrown(figure.placements.size(), kMostPlacements, merged[3])) ThinPlacements();
}

Figure FigureRecorder::Finished() const {
    FigureRecorder drawn = *this;
    drawn.MakeRoom(true);
    return drawn.reader.Finished();
}

// A run begins where the entity asked for changes or a position is not
// finite: its first and last points stay, and so do both sides of a clock
// that went back.
void FigureRecorder::NoteTrackPoint() {
    const std::vector<TrackPoint>& track = reader.SoFar().track;
    const size_t n = track.size();
    TrackNote note{n >= 2 ? track[n - 2].clockMs : 0, pinNextPoint};
    pinNextPoint = false;
    if (n == 1 || !SameRun(track, n - 2, n - 1) || track[n - 1].clockMs < track[n - 2].clockMs) {
        note.pinned = true;
        if (!notes.empty()) notes.back().pinned = true;
    }
    notes.push_back(note);
}

// A time mark goes on the first point at or after a multiple of its step.
void FigureRecorder::ThinTrack() {
    std::vector<TrackPoint>& track = reader.SoFar().track;
    const std::vector<Sight> sights = SightsOf(reader.SoFar());
    const uint64_t grain = TimeGrain(track);
    std::vector<bool> pinned(track.size());
    for (size_t i = 0; i < track.size(); ++i)
        pinned[i] = notes[i].pinned || track[i].clockMs / grain * grain > notes[i].previousClockMs;
    const size_t recentFrom = track.size() - kRecentMarks, target = kMostTrackPoints / 4 * 3;
    std::vector<bool> keep = Merge(trackCoarseness, target, [&](const Coarseness& coarseness) {
        return ThinnedTrack(track, pinned, recentFrom, sights, coarseness);
    });
    Decimate(keep, recentFrom, target);
    Compact(track, keep);
    Compact(notes, keep);
}

// The legend counts the blocked probes merged.
void FigureRecorder::ThinProbes() {
    Figure& figure = reader.SoFar();
    std::vector<bool> keep = MergedMarks(figure, figure.probes, kMostProbes, probeCoarseness, ProbeShape);
    KeepTerrainRuns(figure.probes, keep);
    for (size_t i = 0; i < keep.size(); ++i) figure.merged.blockedProbes += !keep[i] && figure.probes[i].blocked ? 1 : 0;
    Compact(figure.probes, keep);
}

void FigureRecorder::ThinCameraFixes() {
    Figure& figure = reader.SoFar();
    Compact(figure.cameraFixes, MergedMarks(figure, figure.cameraFixes, kMostCameraFixes, fixCoarseness, FixShape));
}

// And the re-attachments merged.
void FigureRecorder::ThinPlacements() {
    Figure& figure = reader.SoFar();
    const std::vector<bool> keep =
        MergedMarks(figure, figure.placements, kMostPlacements, placementCoarseness, PlacementShape);
    for (size_t i = 0; i < keep.size(); ++i) {
        if (!keep[i] && figure.placements[i].kind == CameraPlacement::Reattached) figure.merged.reattachments += 1;
    }
    Compact(figure.placements, keep);
}

Figure ExtractFigure(const std::vector<CallRecord>& calls) {
    FigureRecorder recorder;
    for (const CallRecord& call : calls) recorder.Take(call);
    return recorder.Finished();
}

Figure ExtractFigure(const World& game) {
    FigureRecorder recorder;
    for (const CallRecord& call : game.calls) recorder.Take(call);
    return ExtractFigure(recorder, game);
}

Figure ExtractFigure(const FigureRecorder& recorder, const World& game) {
    Figure figure = recorder.Finished();
    TakeFromWorld(figure, game);
    return figure;
}

void TakeFromWorld(Figure& figure, const World& game) {
    figure.terrain = game.terrain;
    figure.path = game.playerPath.points;
    figure.worldEvents = game.worldEvents;
    PlaceEvents(figure);
    for (const auto& [handle, vehicle] : game.vehicles) figure.about.aircraft.emplace_back(handle, vehicle.model);
    figure.about.flownMs = game.flownMs;
    figure.about.fromWorld = true;
}

}  // namespace picture

}  // namespace sim
