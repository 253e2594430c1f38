// Draws a panel's content: every mark from the calls, with the labels it wants.
//
// Index of this file:
//   marks from the calls: samples, terrain, probes, track
//   times
//   events, cameras, hatches, salvos and hits
//   a panel's content in drawing order
//   the height over time
#include "sim/picture/marks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "sim/picture/labels.h"
#include "sim/picture/markers.h"

namespace sim {

namespace picture {

namespace {

MarkClass PlacementClass(CameraPlacement kind, bool fix) {
    switch (kind) {
        case CameraPlacement::Bay: return fix ? MarkClass::CamBay : MarkClass::PlaceBay;
        case CameraPlacement::Reattached: return fix ? MarkClass::CamReattached : MarkClass::PlaceReattached;
        case CameraPlacement::Chase: break;
    }
    return fix ? MarkClass::CamChase : MarkClass::PlaceChase;
}

// ---- marks from the calls: samples, terrain, probes, track

Vec SamplePoint(const Stick& stick) { return Vec{stick.probeX, stick.probeY, 0.0f}; }

// The stretch along the view from the sample point to the aim points, either way.
std::pair<double, double> StickSpan(const View& view, const Stick& stick) {
    double low = view.Along(SamplePoint(stick)), high = low;
    for (const Salvo& salvo : stick.salvos) {
        for (const Shot& shot : salvo.shots) {
            const double along = view.Along(shot.to);
            if (!std::isfinite(along)) continue;
            low = std::min(low, along);
            high = std::max(high, along);
        }
    }
    return {low, high};
}

// A height a release sampled: a line over the stretch of its stick, with a
// mark at the sample.
void DrawHeight(Scene& scene, const View& view, std::pair<double, double> span, double sample, double height,
                MarkClass line, MarkClass mark) {
    Pixel a = view.ToPixel(span.first, height), b = view.ToPixel(span.second, height);
    if (!view.Near(a, b)) return;
    scene.Line(a, b, line);
    scene.KeepClearOfLine(a, b);
    DrawMarker(scene, view.ToPixel(sample, height), mark);
    scene.KeepClear(view.ToPixel(sample, height), SizeOf(mark));
}

// The height named at the sample, when the sample is in sight: either
// height's label around the larger of the two samples' marks.
void WantHeightLabel(const View& view, double sample, double height, const char* name,
                     std::vector<WantedLabel>& labels) {
    Pixel a = view.ToPixel(sample, height);
    if (!view.Inside(a)) return;
    std::string text = std::string(name) + " " + SvgNumber(height) + " m";
    const double radius = std::max(SizeOf(MarkClass::SampleGround), SizeOf(MarkClass::SampleWater));
    labels.push_back({a, text, PlacesAround(a, radius, text, Side::Above, RowStart::Right)});
}

// Sea and ground as a release sampled them, over the stretch of its stick:
// from above just the sample point, from the side the heights, named at the
// sample when the sample is in sight.
void DrawSample(Scene& scene, const View& view, const Stick& stick, bool named, std::vector<WantedLabel>& labels) {
    const double sample = view.Along(SamplePoint(stick));
    if (view.topView) {
        Pixel s = view.ToPixel(SamplePoint(stick));
        if (view.Near(s)) DrawMarker(scene, s, MarkClass::SampleGround);
        scene.KeepClear(s, SizeOf(MarkClass::SampleGround));
        return;
    }
    const std::pair<double, double> span = StickSpan(view, stick);
    if (stick.water && stick.ground && *stick.ground < *stick.water) {
        Pixel a = view.ToPixel(span.first, *stick.water);
        Pixel b = view.ToPixel(span.second, *stick.ground);
        if (view.Near(a, b)) scene.Rect(a.x, a.y, b.x - a.x, b.y - a.y, MarkClass::Sea);
    }
    if (stick.ground) DrawHeight(scene, view, span, sample, *stick.ground, MarkClass::Ground, MarkClass::SampleGround);
    if (stick.water) DrawHeight(scene, view, span, sample, *stick.water, MarkClass::Water, MarkClass::SampleWater);
    if (!named) return;
    if (stick.water) WantHeightLabel(view, sample, *stick.water, "water", labels);
    if (stick.ground) WantHeightLabel(view, sample, *stick.ground, "ground", labels);
}

// Where probes were blocked, as far as the game said finitely.
std::vector<Vec> BlockedPoints(const Figure& figure) {
    std::vector<Vec> hits;
    for (const Probe& probe : figure.probes) {
        if (probe.blocked && Finite(probe.hit)) hits.push_back(probe.hit);
    }
    return hits;
}

// The terrain where probes were blocked, seen from the side: the hit points
// joined where they lie close along the view (kTerrainJoin).
void DrawTerrain(Scene& scene, const View& view, const std::vector<Vec>& hits) {
    if (view.topView || hits.empty()) return;
    std::vector<Vec> sorted = hits;
    std::stable_sort(sorted.begin(), sorted.end(), [&](Vec a, Vec b) { return view.Along(a) < view.Along(b); });
    std::vector<Pixel> run{view.ToPixel(sorted[0])};
    for (size_t i = 1; i <= sorted.size(); ++i) {
        if (i == sorted.size() || view.Along(sorted[i]) - view.Along(sorted[i - 1]) > kTerrainJoin) {
            if (run.size() > 1) scene.Polyline(run, MarkClass::Terrain);
            run.clear();
        }
        if (i < sorted.size()) run.push_back(view.ToPixel(sorted[i]));
    }
}

// Probe lines: clear ones under the blocked ones.
void DrawProbes(Scene& scene, const View& view, const Figure& figure) {
    for (const Probe& probe : figure.probes) {
        if (probe.blocked) continue;
        Pixel a = view.ToPixel(probe.from), b = view.ToPixel(probe.to);
        if (view.Near(a, b)) scene.Line(a, b, MarkClass::ProbeClear);
    }
    for (const Probe& probe : figure.probes) {
        if (!probe.blocked) continue;
        Pixel a = view.ToPixel(probe.from), h = view.ToPixel(probe.hit), b = view.ToPixel(probe.to);
        if (view.Near(h, b)) scene.Line(h, b, MarkClass::ProbeBeyond);
        if (view.Near(a, h)) scene.Line(a, h, MarkClass::ProbeBlocked);
    }
}

// The aircraft's track, one line per entity asked for.
void DrawTrack(Scene& scene, const View& view, const Figure& figure) {
    std::vector<Pixel> run;
    for (size_t i = 0; i <= figure.track.size(); ++i) {
        bool breakHere = i == figure.track.size() || (i > 0 && figure.track[i].entity != figure.track[i - 1].entity);
        if (breakHere) {
            if (run.size() > 1) scene.Polyline(run, MarkClass::Track);
            for (size_t j = 1; j < run.size(); ++j) {
                if (view.Near(run[j - 1], run[j])) scene.KeepClearOfLine(run[j - 1], run[j]);
            }
            run.clear();
        }
        if (i < figure.track.size() && Finite(figure.track[i].position))
            run.push_back(view.ToPixel(figure.track[i].position));
    }
    for (const TrackPoint& point : figure.track) {
        Pixel p = view.ToPixel(point.position);
        if (!view.Near(p)) continue;
        DrawMarker(scene, p, MarkClass::TrackPoint);
        scene.KeepClear(p, kStyle.marks.trackPointClear);
    }
}

// ---- times

// A mark across the track at the first recorded position at or after each
// multiple of the step, if it came within half a step of it.
void DrawTimes(Scene& scene, const View& view, const std::vector<TrackPoint>& track, uint64_t step,
               std::vector<WantedLabel>& labels) {
    if (step == 0) return;
    std::optional<Pixel> last;
    for (size_t i = 0; i < track.size(); ++i) {
        if (!Finite(track[i].position)) continue;
        const bool first = i == 0 || !SameRun(track, i - 1, i);
        const uint64_t clock = track[i].clockMs;
        const uint64_t mark = clock / step * step;
        if (clock - mark >= step / 2) continue;
        if (first ? mark != clock : !(mark > track[i - 1].clockMs)) continue;
        Pixel p = view.ToPixel(track[i].position);
        if (!view.Inside(p)) continue;
        if (last && std::fabs(last->x - p.x) < 12.0 && std::fabs(last->y - p.y) < 12.0) continue;
        last = p;
        // Across the track: square to the line through the neighbouring points.
        Pixel a = first ? p : view.ToPixel(track[i - 1].position);
        Pixel b = i + 1 < track.size() && SameRun(track, i, i + 1) ? view.ToPixel(track[i + 1].position) : p;
        double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
        Pixel across = length > 0.01 ? Pixel{-dy / length, dx / length} : Pixel{0.0, 1.0};
        const double half = SizeOf(MarkClass::Time);
        scene.Line({p.x - half * across.x, p.y - half * across.y}, {p.x + half * across.x, p.y + half * across.y},
                   MarkClass::Time);
        scene.KeepClear(p, half);
        std::string text = Seconds(mark, step);
        labels.push_back({p, text, PlacesAround(p, half, text, Side::Below)});
    }
}

// ---- events, cameras, hatches, salvos and hits

MarkClass EventClass(EventKind kind) {
    switch (kind) {
        case EventKind::BayOpened:
        case EventKind::BayClosed: return MarkClass::EventBay;
        case EventKind::BombType: return MarkClass::EventBomb;
        default: return MarkClass::EventView;
    }
}

// The ring of the nth event of a place, from 0, each around the one before.
double RingRadius(EventKind kind, size_t nth) {
    return SizeOf(EventClass(kind)) + kStyle.marks.ringStep * static_cast<double>(nth);
}

std::string EventName(const Event& event) {
    switch (event.kind) {
        case EventKind::BayOpened: return "bay opened";
        case EventKind::BayClosed: return "bay closed";
        case EventKind::ChaseView: return "chase view";
        case EventKind::BayView: return "bay view";
        case EventKind::GameCamera: return "game camera";
        case EventKind::BombType: return "bomb type: " + event.text;
    }
    return "";
}

// Events of one frame share a place: one ring each, one label for them all.
// Where an event goes is the panel's: its place from above or from the side,
// or its clock and height over time.
template <typename Place>
void DrawEvents(Scene& scene, const View& view, const std::vector<Event>& events, Place place,
                std::vector<WantedLabel>& labels) {
    for (size_t i = 0; i < events.size();) {
        size_t end = i + 1;
        while (end < events.size() && events[end].frame == events[i].frame && events[end].place == events[i].place &&
               events[i].position &&
               events[end].position && SameVec(*events[end].position, *events[i].position))
            ++end;
        if (events[i].position && Finite(*events[i].position) && view.Inside(place(events[i]))) {
            Pixel p = place(events[i]);
            std::string text;
            for (size_t j = i; j < end; ++j) {
                scene.Circle(p, RingRadius(events[j].kind, j - i), EventClass(events[j].kind));
                text += (j > i ? ", " : "") + EventName(events[j]);
            }
            double radius = RingRadius(events[end - 1].kind, end - i - 1);
            // How it was placed, the same for every event of one frame.
            if (events[i].place == EventPlace::OnPath) DrawMarker(scene, p, MarkClass::EventOnPath);
            if (events[i].place == EventPlace::Nearest) {
                radius += kStyle.marks.ringStep;
                scene.Circle(p, radius, MarkClass::EventNearest);
            }
            scene.KeepClear(p, radius);
            labels.push_back({p, text, PlacesAround(p, radius, text, Side::Above)});
        }
        i = end;
    }
}

// What the world did that is no call, each where the vehicle then was.
std::string WorldEventName(const WorldEvent& event) {
    switch (event.kind) {
        case WorldEventKind::DoorsShut: return "doors shut by the game";
        case WorldEventKind::LeftAircraft: return "player left aircraft " + std::to_string(event.vehicle);
        case WorldEventKind::BelowGround: return "below the ground (noted)";
        case WorldEventKind::BelowWater: return "below the water (noted)";
        case WorldEventKind::PastRange: return "past the position range (noted)";
    }
    return "";
}

template <typename Place>
void DrawWorldEvents(Scene& scene, const View& view, const std::vector<WorldEvent>& events, Place place,
                     std::vector<WantedLabel>& labels) {
    for (const WorldEvent& event : events) {
        if (!Finite(event.position)) continue;
        const Pixel p = place(event);
        if (!view.Inside(p)) continue;
        DrawMarker(scene, p, MarkClass::WorldEvent);
        scene.KeepClear(p, SizeOf(MarkClass::WorldEvent));
        const std::string text = WorldEventName(event);
        labels.push_back({p, text, PlacesAround(p, SizeOf(MarkClass::WorldEvent), text, Side::Above)});
    }
}

// Camera positions the game reported, then the placements.
void DrawCameras(Scene& scene, const View& view, const Figure& figure) {
    for (const CameraFix& fix : figure.cameraFixes) {
        Pixel p = view.ToPixel(fix.position);
        if (view.Near(p)) DrawMarker(scene, p, PlacementClass(fix.placement, true));
    }
    for (const Placement& placement : figure.placements) {
        if (!placement.point) continue;
        Pixel p = view.ToPixel(*placement.point);
        if (!view.Near(p)) continue;
        DrawMarker(scene, p, PlacementClass(placement.kind, false));
    }
}

void DrawHatches(Scene& scene, const View& view, const Figure& figure) {
    for (const Hatch& hatch : figure.hatches) {
        Pixel p = view.ToPixel(hatch.position);
        if (!view.Near(p)) continue;
        const MarkClass cls = hatch.side == HatchSide::Left    ? MarkClass::HatchLeft
                              : hatch.side == HatchSide::Right ? MarkClass::HatchRight
                                                               : MarkClass::HatchUnknown;
        DrawMarker(scene, p, cls);
        scene.KeepClear(p, SizeOf(cls));
    }
}

// One salvo: each shot's line, its release point, and the aim points, these
// numbered (from 1) when asked.
void DrawSalvo(Scene& scene, const View& view, const Salvo& salvo, size_t number, bool numberSalvos,
               std::vector<WantedLabel>& labels) {
    for (size_t i = 0; i < salvo.shots.size(); ++i) {
        Pixel a = view.ToPixel(salvo.shots[i].from), b = view.ToPixel(salvo.shots[i].to);
        const MarkClass shot = i == 0 ? MarkClass::ShotA : i == 1 ? MarkClass::ShotB : MarkClass::ShotOther;
        if (!view.Near(a, b)) continue;
        scene.Line(a, b, shot);
        scene.KeepClearOfLine(a, b);
    }
    for (size_t i = 0; i < salvo.shots.size(); ++i) {
        Pixel a = view.ToPixel(salvo.shots[i].from);
        if (!view.Near(a)) continue;
        const MarkClass release = i == 0 ? MarkClass::ReleaseA : i == 1 ? MarkClass::ReleaseB : MarkClass::ReleaseOther;
        DrawMarker(scene, a, release);
        scene.KeepClear(a, SizeOf(release));
    }
    std::vector<Vec> aims;
    for (const Shot& shot : salvo.shots) {
        bool seen = false;
        for (Vec t : aims) seen = seen || SameVec(t, shot.to);
        if (!seen) aims.push_back(shot.to);
    }
    for (Vec t : aims) {
        Pixel p = view.ToPixel(t);
        if (!view.Near(p)) continue;
        DrawMarker(scene, p, MarkClass::Aim);
        scene.KeepClear(p, SizeOf(MarkClass::Aim));
        if (numberSalvos && view.Inside(p)) {
            std::string text = std::to_string(number);
            labels.push_back(
                {p, text, PlacesAround(p, SizeOf(MarkClass::Aim), text, view.topView ? Side::Above : Side::Below)});
        }
    }
}

// What a stick dropped and when, "cluster bombs, 29.9 s"; sticks back to
// back, which a held fire key lays one after another, say it once for all of
// them: "regular bombs, 4.1 s to 9.8 s, 5 sticks back to back".
std::string RunLabel(const StickRun& run) {
    if (run.last == run.first) return run.bombs + ", " + run.from;
    return run.bombs + ", " + run.from + " to " + run.to + ", " + std::to_string(run.last - run.first + 1) +
           " sticks back to back";
}

// The label of the run of sticks that begins at the first given, by the
// run's last aim point when that is in sight; none for a stick within a run.
void WantStickLabel(const View& view, const std::vector<Stick>& sticks, size_t first,
                    std::vector<WantedLabel>& labels) {
    if (first > 0 && BackToBack(sticks[first - 1], sticks[first])) return;
    const StickRun run = RunFrom(sticks, first);
    const Stick& stick = sticks[run.last];
    if (stick.salvos.empty() || stick.salvos.back().shots.empty()) return;
    const Pixel p = view.ToPixel(stick.salvos.back().shots[0].to);
    if (!view.Inside(p)) return;
    const std::string text = RunLabel(run);
    labels.push_back({p, text, PlacesAround(p, SizeOf(MarkClass::Aim), text, Side::Below, RowStart::Right)});
}

// Blocked points go last, on top; the side views name the lowest one.
void DrawHits(Scene& scene, const View& view, const std::vector<Vec>& hits, std::vector<WantedLabel>& labels) {
    const Vec* lowest = nullptr;
    for (const Vec& hit : hits) {
        if (lowest == nullptr || hit.z < lowest->z) lowest = &hit;
        Pixel p = view.ToPixel(hit);
        if (!view.Near(p)) continue;
        DrawMarker(scene, p, MarkClass::Hit);
        scene.KeepClear(p, SizeOf(MarkClass::Hit));
    }
    if (!view.topView && lowest != nullptr && view.Inside(view.ToPixel(*lowest))) {
        Pixel p = view.ToPixel(*lowest);
        std::string text = "ridge: probes blocked here";
        labels.push_back({p, text, PlacesAround(p, SizeOf(MarkClass::Hit), text, Side::Below, RowStart::Right)});
    }
}

}  // namespace

// ---- a panel's content in drawing order

std::vector<WantedLabel> DrawContent(Scene& scene, const View& view, const Figure& figure,
                                     const PanelPlan& plan) {
    std::vector<WantedLabel> labels, events, times, salvos, sticks;
    // Sticks back to back that sampled the same heights name them once, as
    // their one inset does.
    for (size_t i = 0; i < figure.sticks.size(); ++i) {
        const Stick& stick = figure.sticks[i];
        const bool same = i > 0 && BackToBack(figure.sticks[i - 1], stick) &&
                          figure.sticks[i - 1].ground == stick.ground && figure.sticks[i - 1].water == stick.water;
        if (stick.probed || stick.waterAsked) DrawSample(scene, view, stick, !same, labels);
    }
    const std::vector<Vec> hits = BlockedPoints(figure);
    DrawTerrain(scene, view, hits);
    DrawProbes(scene, view, figure);
    DrawTrack(scene, view, figure);
    DrawTimes(scene, view, figure.track, plan.timeStep, times);
    DrawCameras(scene, view, figure);
    DrawHatches(scene, view, figure);
    for (size_t i = 0; i < figure.sticks.size(); ++i) {
        const Stick& stick = figure.sticks[i];
        const bool numbered = plan.numberedStick == i;
        for (size_t s = 0; s < stick.salvos.size(); ++s) DrawSalvo(scene, view, stick.salvos[s], s + 1, numbered, salvos);
        WantStickLabel(view, figure.sticks, i, sticks);
    }
    DrawEvents(scene, view, figure.events, [&](const Event& e) { return view.ToPixel(*e.position); }, events);
    DrawWorldEvents(scene, view, figure.worldEvents, [&](const WorldEvent& e) { return view.ToPixel(e.position); },
                    events);
    DrawHits(scene, view, hits, labels);
    for (auto* group : {&sticks, &salvos, &events, &times})
        labels.insert(labels.end(), group->begin(), group->end());
    return labels;
}

// ---- the height over time

namespace {

double Seconds(uint64_t ms) { return static_cast<double>(ms) / 1000.0; }

// Where the game's path had the aircraft at a clock: between the two points
// of a run around it, else at the point nearest it in time.
Vec PathAt(const std::vector<PathPoint>& path, uint64_t ms) {
    auto it = std::lower_bound(path.begin(), path.end(), ms,
                               [](const PathPoint& p, uint64_t v) { return p.clockMs < v; });
    if (it == path.end()) return path.back().position;
    if (it == path.begin() || it->clockMs == ms) return it->position;
    const PathPoint& a = *(it - 1);
    if (a.run != it->run) return ms - a.clockMs < it->clockMs - ms ? a.position : it->position;
    const double f = static_cast<double>(ms - a.clockMs) / static_cast<double>(it->clockMs - a.clockMs);
    return Vec{static_cast<float>(a.position.x + (it->position.x - a.position.x) * f),
               static_cast<float>(a.position.y + (it->position.y - a.position.y) * f),
               static_cast<float>(a.position.z + (it->position.z - a.position.z) * f)};
}

// The ground under the aircraft at every column, and the water over it.
void DrawGroundOverTime(Scene& scene, const View& view, const Terrain& terrain, const std::vector<PathPoint>& path) {
    const Panel& panel = view.panel;
    const double below = panel.top + panel.height + 2.0;
    const long long columns = std::min(4000ll, static_cast<long long>(std::ceil(panel.width)));
    std::vector<Pixel> land, sea;
    std::vector<double> heights;
    for (long long i = 0; i <= columns; ++i) {
        const double t = std::min(panel.hLow + static_cast<double>(i) * panel.hMetresPerPixel, panel.hHigh);
        const Vec p = PathAt(path, static_cast<uint64_t>(std::llround(std::max(t, 0.0) * 1000.0)));
        const double z = terrain.Height(p.x, p.y);
        heights.push_back(z);
        land.push_back({panel.X(t), std::min(panel.Y(z), below)});
    }
    std::vector<Pixel> surface = land;
    land.push_back({land.back().x, below});
    land.push_back({land.front().x, below});
    scene.Polygon(land, MarkClass::WorldLand);
    if (terrain.waterLevel) {
        const double water = *terrain.waterLevel;
        bool any = false;
        sea.push_back({surface.front().x, panel.Y(water)});
        for (size_t i = 0; i < surface.size(); ++i) {
            any = any || heights[i] < water;
            sea.push_back({surface[i].x, std::min(panel.Y(std::min(heights[i], water)), below)});
        }
        sea.push_back({surface.back().x, panel.Y(water)});
        if (any) scene.Polygon(sea, MarkClass::WorldWater);
    }
    scene.Polyline(surface, MarkClass::WorldGround);
}

}  // namespace

std::vector<WantedLabel> DrawProfile(Scene& scene, const View& view, const Figure& figure) {
    std::vector<WantedLabel> labels, events;
    const std::vector<PathPoint>& path = figure.path;
    if (path.empty()) return labels;
    if (figure.terrain) DrawGroundOverTime(scene, view, *figure.terrain, path);
    std::vector<Pixel> run;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (i > 0 && path[i].run != path[i - 1].run)) {
            if (run.size() > 1) scene.Polyline(run, MarkClass::Track);
            for (size_t j = 1; j < run.size(); ++j) scene.KeepClearOfLine(run[j - 1], run[j]);
            run.clear();
        }
        if (i < path.size() && Finite(path[i].position))
            run.push_back(view.ToPixel(Seconds(path[i].clockMs), path[i].position.z));
    }
    for (const Stick& stick : figure.sticks) {
        for (const Salvo& salvo : stick.salvos) {
            if (salvo.shots.empty() || !Finite(salvo.shots[0].from)) continue;
            const Pixel p = view.ToPixel(Seconds(salvo.shots[0].clockMs), salvo.shots[0].from.z);
            DrawMarker(scene, p, MarkClass::Aim);
            scene.KeepClear(p, SizeOf(MarkClass::Aim));
        }
    }
    // A run's label by its first salvo, where its time begins: the label
    // reads on to the right, over the run's later salvos, as the time does.
    for (size_t next = 0; next < figure.sticks.size();) {
        const StickRun sticks = RunFrom(figure.sticks, next);
        next = sticks.last + 1;
        const Stick& stick = figure.sticks[sticks.first];
        if (stick.salvos.empty() || stick.salvos[0].shots.empty()) continue;
        const Shot& first = stick.salvos[0].shots[0];
        const Pixel p = view.ToPixel(Seconds(first.clockMs), first.from.z);
        if (!Finite(first.from) || !view.Inside(p)) continue;
        const std::string text = RunLabel(sticks);
        labels.push_back({p, text, PlacesAround(p, SizeOf(MarkClass::Aim), text, Side::Below, RowStart::Right)});
    }
    // Each event where the figure placed it, at its own clock; those of one
    // frame ring each other under one label, as in the main views.
    DrawEvents(scene, view, figure.events,
               [&](const Event& e) { return view.ToPixel(Seconds(e.clockMs), e.position->z); }, events);
    DrawWorldEvents(scene, view, figure.worldEvents,
                    [&](const WorldEvent& e) { return view.ToPixel(Seconds(e.clockMs), e.position.z); }, events);
    labels.insert(labels.end(), events.begin(), events.end());
    return labels;
}

}  // namespace picture

}  // namespace sim
