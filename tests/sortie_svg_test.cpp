// The sortie picture: flights through the real plug-in, the figure's points
// and the SVG's marks checked against the call trace, the SVG read as a
// viewer finds it (tests/svg_reader.h), and the layout's edges on figures
// made by hand.
//
// Index of this file:
//   a flight over a ridge and out to sea: the figure and the events from their calls
//   the labels and panels of many flights, a row each
//   single flights and traces: the scales, the bomb types
//   the path the game keeps
//   long flights: a bounded figure that shows what every mark would
//   the layout's edges, on figures made by hand
#include "sim/picture/sortie_svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "host/entry.h"
#include "host/natives.h"
#include "sim/front/sortie_record.h"
#include "sim/language/sortie.h"
#include "tests/sim_fixture.h"
#include "tests/svg_reader.h"

namespace {

namespace picture = sim::picture;

// ---- a flight over a ridge and out to sea: the figure and the events from their calls

// Over a ridge that blocks the chase camera, then out to sea for one stick.
const char* const kSortie = R"(
set frame 16ms
set clock 60000ms
set ground 20
add hill 0 -300 radius 220 height 109.5
set sea beyond 0 depth 40
set water 0
load
start
advance 300ms
enter bomber 7 at 0 -600 130 heading 0 speed 60
advance 300ms
press 47
advance 11000ms
press 69
advance 800ms
press 47
advance 400ms
unload
)";

std::filesystem::path Source(const char* file) { return std::filesystem::path(SKYHATCH_SOURCE_DIR) / file; }

// The picture of a list of calls, as a front end's recorder would take them.
std::string RenderSortieSvg(const std::vector<sim::CallRecord>& calls) {
    return picture::RenderSortieSvg(picture::ExtractFigure(calls));
}

void ExpectSame(sim::Vec actual, sim::Vec expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

// Where two pictures first differ, and a little of each there; empty when alike.
std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const size_t from = at < 40 ? 0 : at - 40;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", from byte " +
           std::to_string(at) + ":\n  " + a.substr(from, 120) + "\n  " + b.substr(from, 120);
}

// The figure of every call, nothing merged, with the world behind.
picture::Figure EveryMark(const picture::FigureReader& reader) {
    picture::Figure figure = reader.Finished();
    picture::TakeFromWorld(figure, sim::world);
    return figure;
}

class SortieSvg : public SimTest {
protected:
    void Fly() {
        WriteConfig(kDefaultControls);
        std::string error;
        ASSERT_TRUE(FlySortie(kSortie, error)) << error;
    }
};

TEST_F(SortieSvg, FigureHoldsTheTracePointsAndTheSvgMarksEveryAim) {
    Fly();
    const picture::Figure figure = picture::ExtractFigure(sim::world.calls);

    // Every shot, salvo by salvo: A and B from the start arguments, T from the end.
    auto shootCalls = CallsNamed(kShoot);
    ASSERT_EQ(shootCalls.size(), 20u);
    ASSERT_EQ(figure.sticks.size(), 1u);
    const picture::Stick& stick = figure.sticks[0];
    ASSERT_EQ(stick.salvos.size(), 10u);
    size_t next = 0;
    for (const picture::Salvo& salvo : stick.salvos) {
        ASSERT_EQ(salvo.shots.size(), 2u);
        for (const picture::Shot& shot : salvo.shots) {
            const sim::CallRecord& call = *shootCalls[next++];
            EXPECT_EQ(shot.sequence, call.sequence);
            ExpectSame(shot.from, call.ArgVec(0), "release point of shot " + std::to_string(next));
            ExpectSame(shot.to, call.ArgVec(3), "aim point of shot " + std::to_string(next));
        }
    }

    // The ground and water the game wrote agree with what the plug-in went on
    // to pass: the ground as the water query's height, the water as T.z.
    auto water = CallsNamed("GET_WATER_HEIGHT_NO_WAVES");
    ASSERT_EQ(water.size(), 1u);
    ASSERT_TRUE(stick.ground.has_value());
    ASSERT_TRUE(stick.water.has_value());
    EXPECT_EQ(*stick.ground, water[0]->Float(2));
    for (const sim::CallRecord* call : shootCalls) EXPECT_EQ(*stick.water, call->Float(5));

    // The track is every GET_ENTITY_COORDS result.
    auto coords = CallsNamed("GET_ENTITY_COORDS");
    ASSERT_EQ(figure.track.size(), coords.size());
    for (size_t i = 0; i < coords.size(); ++i) {
        const sim::CallRecord& call = *coords[i];
        ExpectSame(figure.track[i].position, call.ResultVec(), "track point " + std::to_string(i));
    }

    // Probe lines: endpoints from the probe's arguments, blocked and hit from
    // the result fetched for that probe's handle.
    std::map<int32_t, const sim::CallRecord*> resultOf;
    for (const sim::CallRecord* call : CallsNamed("GET_SHAPE_TEST_RESULT")) resultOf.emplace(call->Int(0), call);
    auto probeCalls = CallsNamed("START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE");
    ASSERT_EQ(figure.probes.size(), probeCalls.size());
    size_t blocked = 0;
    for (size_t i = 0; i < probeCalls.size(); ++i) {
        const sim::CallRecord& call = *probeCalls[i];
        const picture::Probe& probe = figure.probes[i];
        std::string what = "probe " + std::to_string(i);
        ExpectSame(probe.from, call.ArgVec(0), what + " from");
        ExpectSame(probe.to, call.ArgVec(3), what + " to");
        const sim::CallRecord& result = *resultOf.at(call.ResultInt());
        ASSERT_EQ(result.outFloats.size(), 4u) << what;
        EXPECT_EQ(probe.blocked, result.outFloats[0] == 1.0f) << what;
        if (probe.blocked) {
            ++blocked;
            ExpectSame(probe.hit, {result.outFloats[1], result.outFloats[2], result.outFloats[3]}, what + " hit");
        }
    }
    EXPECT_GT(blocked, 0u) << "the ridge should block the chase camera";
    EXPECT_LT(blocked, probeCalls.size());

    // Re-attachments: the world points handed to GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS.
    auto offsets = CallsNamed("GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS");
    std::vector<sim::Vec> reattached;
    for (const picture::Placement& p : figure.placements) {
        if (p.kind == picture::CameraPlacement::Reattached) {
            ASSERT_TRUE(p.point.has_value());
            reattached.push_back(*p.point);
        }
    }
    ASSERT_FALSE(offsets.empty());
    ASSERT_EQ(reattached.size(), offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        ExpectSame(reattached[i], offsets[i]->ArgVec(1), "re-attachment " + std::to_string(i));
    }

    // The SVG: an aim marker at each T's place in every view that shows the stick.
    const std::string svg = picture::RenderSortieSvg(figure);
    EXPECT_EQ(svg, RenderSortieSvg(sim::world.calls));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 "), std::string::npos);
    const picture::Layout layout = picture::LayOutFigure(figure);
    ASSERT_TRUE(layout.sticks.size() == 1 && layout.ridge);
    struct View {
        const char* name;
        const picture::Panel& panel;
        bool top;
    } views[] = {{"top", layout.top, true},
                 {"side", layout.side, false},
                 {"stick top", layout.sticks[0].top, true},
                 {"stick side", layout.sticks[0].side, false}};
    for (const View& view : views) {
        for (const sim::CallRecord* call : shootCalls) {
            double x = view.panel.X(call->Float(4));
            double y = view.panel.Y(view.top ? call->Float(3) : call->Float(5));
            EXPECT_TRUE(view.panel.Contains(x, y)) << view.name << " view leaves out shot " << call->sequence;
            std::string marker =
                "<circle class=\"aim\" cx=\"" + picture::SvgNumber(x) + "\" cy=\"" + picture::SvgNumber(y) + "\"";
            EXPECT_NE(svg.find(marker), std::string::npos) << view.name << " view: no " << marker;
        }
    }
}

// What a player sees change, in the order of its calls, each at the
// aircraft's position recorded in its frame, or else on the game's path.
TEST_F(SortieSvg, EventsComeFromTheirCallsAtTheRecordedTrack) {
    Fly();
    const picture::Figure figure = picture::ExtractFigure(sim::world);
    using K = picture::EventKind;
    struct Expected {
        K kind;
        const char* call;
    } expected[] = {{K::ChaseView, "ATTACH_CAM_TO_VEHICLE_BONE"},
                    {K::BayOpened, "OPEN_BOMB_BAY_DOORS"},
                    {K::BayClosed, "CLOSE_BOMB_BAY_DOORS"},
                    {K::GameCamera, "RENDER_SCRIPT_CAMS"}};
    ASSERT_EQ(figure.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const picture::Event& event = figure.events[i];
        EXPECT_EQ(event.kind, expected[i].kind) << i;
        bool fromItsCall = false;
        for (const sim::CallRecord* call : CallsNamed(expected[i].call)) fromItsCall |= call->sequence == event.sequence;
        EXPECT_TRUE(fromItsCall) << i << ": not a " << expected[i].call;
        ASSERT_TRUE(event.position.has_value()) << i;
        bool onTrack = false;
        for (const picture::TrackPoint& p : figure.track) {
            onTrack |= p.frame == event.frame && p.position.x == event.position->x &&
                       p.position.y == event.position->y && p.position.z == event.position->z;
        }
        EXPECT_EQ(onTrack, event.place == picture::EventPlace::Recorded) << i;
        EXPECT_NE(event.place, picture::EventPlace::Nearest) << i;
    }
    ASSERT_TRUE(figure.terrain.has_value());
    EXPECT_EQ(figure.terrain->groundBase, 20.0f);
    ASSERT_EQ(figure.terrain->hills.size(), 1u);
}

// The centres of the circles of a class, as the SVG draws them.
std::vector<Point> Circles(const std::string& svg, const std::string& cls) {
    std::vector<Point> centres;
    const std::string start = "<circle class=\"" + cls + "\"";
    for (size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1))
        centres.push_back({Number(svg, at, "cx"), Number(svg, at, "cy")});
    return centres;
}

bool DrawnAt(const std::vector<Point>& centres, picture::Pixel p, double within) {
    return std::any_of(centres.begin(), centres.end(),
                       [&](const Point& c) { return std::hypot(c.x - p.x, c.y - p.y) <= within; });
}

// In the bay view the plug-in asks for no position, and the aircraft slows,
// stops and starts again: each event is drawn where the aircraft was at its
// clock, on the path, and marked as placed there.
const char* const kBayViewSortie = R"(
set frame 20ms
set clock 60000ms
set ground 20
load
start
advance 500ms
enter bomber 7 at 0 -1400 130 heading 0 speed 60
advance 400ms
press 47
advance 600ms
press 80
advance 3000ms
press 74
advance 2000ms
fly heading 0 speed 20
advance 3000ms
fly heading 0 speed 0
advance 2000ms
fly heading 0 speed 40
advance 1000ms
press 74
advance 1500ms
press 47
advance 600ms
unload
)";

TEST_F(SortieSvg, BayViewEventsSitOnThePathAtTheirClocks) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(kBayViewSortie, error)) << error;
    const std::string svg = picture::RenderSortieSvg(sim::world);
    const picture::Figure figure = picture::ExtractFigure(sim::world);
    const picture::Layout layout = picture::LayOutFigure(figure);
    // Where the script had the aircraft: 60 m/s from where it was entered,
    // then 20, standing and 40 from 2 s after the first bomb type changed
    // (and the frame that let its control go), 3 s and 5 s after that.
    const uint64_t entered = sim::world.playerPath.points.at(0).clockMs;
    const picture::Event* firstType = nullptr;
    for (const picture::Event& event : figure.events)
        if (firstType == nullptr && event.kind == picture::EventKind::BombType) firstType = &event;
    ASSERT_NE(firstType, nullptr);
    const double slowed = static_cast<double>(firstType->clockMs + 20 + 2000 - entered) / 1000.0;
    const double speeds[][2] = {{0.0, 60.0}, {slowed, 20.0}, {slowed + 3.0, 0.0}, {slowed + 5.0, 40.0}};
    auto northAt = [&](uint64_t clockMs) {
        const double t = static_cast<double>(clockMs - entered) / 1000.0;
        double y = -1400.0;
        for (size_t i = 0; i < std::size(speeds); ++i) {
            const double until = i + 1 < std::size(speeds) ? speeds[i + 1][0] : 1e9;
            y += speeds[i][1] * std::max(0.0, std::min(t, until) - speeds[i][0]);
        }
        return static_cast<float>(y);
    };
    std::set<uint64_t> framesWithPosition;
    for (const sim::CallRecord* call : CallsNamed("GET_ENTITY_COORDS")) framesWithPosition.insert(call->frame);
    const std::vector<Point> onPath = Circles(svg, "event-on-path");
    size_t placed = 0;
    ASSERT_GE(figure.events.size(), 6u);
    for (const picture::Event& event : figure.events) {
        const sim::Vec truth{0.0f, northAt(event.clockMs), 130.0f};
        const std::string cls = event.kind == picture::EventKind::BombType ? "event-bomb"
                                : event.kind == picture::EventKind::BayOpened || event.kind == picture::EventKind::BayClosed
                                    ? "event-bay"
                                    : "event-view";
        for (const picture::Panel* panel : {&layout.top, &layout.side}) {
            const picture::Pixel p = picture::PixelOf(*panel, truth);
            EXPECT_TRUE(DrawnAt(Circles(svg, cls), p, 0.5))
                << cls << " at " << event.clockMs << " ms not drawn at y " << truth.y;
            const bool own = framesWithPosition.count(event.frame) > 0;
            EXPECT_EQ(DrawnAt(onPath, p, 0.5), !own) << cls << " at " << event.clockMs << " ms";
            placed += own ? 0 : 1;
        }
    }
    EXPECT_GE(placed, 8u);
    EXPECT_NE(svg.find("event on the path: where the game had the aircraft; the plug-in asked for no position then"),
              std::string::npos);
}

// A flight whose bay opened in its last frames recorded no position: the
// picture still shows the path and the event on it, inside the views.
TEST_F(SortieSvg, AFlightWithNoRecordedPositionShowsThePathAndItsEvents) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(R"(
set frame 20ms
set ground 20
load
start
advance 200ms
enter bomber 7 at 300 -1400 130 heading 90 speed 60
advance 2000ms
press 47
advance 20ms
unload
)", error)) << error;
    ASSERT_TRUE(CallsNamed("GET_ENTITY_COORDS").empty());
    const std::string svg = picture::RenderSortieSvg(sim::world);
    const picture::Layout layout = picture::LayOutFigure(picture::ExtractFigure(sim::world));
    const std::vector<Shape> paths = Shapes(svg, "polyline", "world-path");
    size_t drawn = 0;
    for (const picture::Panel* panel : {&layout.top, &layout.side}) {
        for (const Point& ring : Circles(svg, "event-bay")) {
            if (!panel->Contains(ring.x, ring.y)) continue;
            drawn += 1;
            double nearest = 1e300;
            for (const Shape& path : paths) {
                for (size_t i = 1; i < path.points.size(); ++i)
                    nearest = std::min(nearest, Distance(ring, path.points[i - 1], path.points[i]));
            }
            EXPECT_LT(nearest, 0.5) << "the bay opened off the path";
        }
    }
    EXPECT_EQ(drawn, 2u) << "the bay opened, once in each main view";
    EXPECT_NE(svg.find(">chase view, bay opened<"), std::string::npos);
}

// A box patrol's third leg crosses the first one's stretch along y at the
// same height, 3 km across the track: the stick's insets show only its own
// seconds. No time mark, track point or stretch of the path of another leg
// is drawn in them.
TEST_F(SortieSvg, ABoxPatrolsInsetsHoldNoOtherLegsMarks) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(ReadFile(Source("tests/data/reviewed/patrol.sortie")), error)) << error;
    const std::string svg = picture::RenderSortieSvg(sim::world);
    picture::Figure figure = picture::ExtractFigure(sim::world);
    const picture::Layout layout = picture::LayOutFigure(figure);
    ASSERT_EQ(figure.sticks.size(), 1u);
    ASSERT_EQ(layout.sticks.size(), 1u);
    uint64_t first = ~uint64_t{0}, last = 0;
    for (const picture::Salvo& salvo : figure.sticks[0].salvos) {
        for (const picture::Shot& shot : salvo.shots) {
            first = std::min(first, shot.clockMs);
            last = std::max(last, shot.clockMs);
        }
    }
    const double from = static_cast<double>(first) / 1000.0 - 3.0, to = static_cast<double>(last) / 1000.0 + 3.0;
    auto ownLeg = [&](uint64_t clockMs) {
        const double t = static_cast<double>(clockMs) / 1000.0;
        return t >= from && t <= to;
    };
    const std::vector<PicturePanel> panels = Panels(svg);
    const std::vector<Point> trackPoints = Circles(svg, "trackpt");
    std::vector<Point> pathPoints;
    for (const Shape& path : Shapes(svg, "polyline", "world-path"))
        pathPoints.insert(pathPoints.end(), path.points.begin(), path.points.end());
    size_t otherLegsInBox = 0;
    for (const picture::Panel* inset : {&layout.sticks[0].top, &layout.sticks[0].side}) {
        const bool top = inset == &layout.sticks[0].top;
        const PicturePanel* drawn = PanelTitled(panels, "Inset 1: the stick at ");
        if (!top) drawn = PanelTitled(panels, drawn->title.substr(0, drawn->title.find("top view")) + "side view");
        ASSERT_NE(drawn, nullptr);
        for (const std::string& label : drawn->labels) {
            if (!IsTime(label)) continue;
            const double t = std::stod(label);
            EXPECT_TRUE(t >= from && t <= to) << drawn->title << ": time label " << label;
        }
        for (const picture::TrackPoint& point : figure.track) {
            const picture::Pixel p = picture::PixelOf(*inset, point.position);
            if (ownLeg(point.clockMs) || !inset->Contains(p.x, p.y)) continue;
            ++otherLegsInBox;
            EXPECT_FALSE(DrawnAt(trackPoints, p, 0.5)) << drawn->title << ": the track at " << point.clockMs << " ms";
        }
        for (const sim::PathPoint& point : sim::world.playerPath.points) {
            const picture::Pixel p = picture::PixelOf(*inset, point.position);
            if (ownLeg(point.clockMs) || !inset->Contains(p.x, p.y)) continue;
            ++otherLegsInBox;
            EXPECT_FALSE(DrawnAt(pathPoints, p, 0.5)) << drawn->title << ": the path at " << point.clockMs << " ms";
        }
    }
    EXPECT_GT(otherLegsInBox, 0u) << "another leg crosses the side inset's box";
}

// A held fire key fires five sticks back to back: they share one inset that
// holds every one of their aim points, outlined once in each main view, and
// the main side view names the ground they sampled once.
TEST_F(SortieSvg, FiveSticksBackToBackShareOneInset) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(R"(
set frame 20ms
set ground 20
load
start
advance 300ms
enter bomber 7 at 0 -1400 130 heading 0 speed 60
advance 300ms
press 47
advance 20000ms
hold 69 for 3000ms
advance 1000ms
press 47
advance 400ms
unload
)", error)) << error;
    const std::string svg = picture::RenderSortieSvg(sim::world);
    const picture::Figure figure = picture::ExtractFigure(sim::world);
    const picture::Layout layout = picture::LayOutFigure(figure);
    ASSERT_EQ(figure.sticks.size(), 5u);
    const std::vector<PicturePanel> panels = Panels(svg);
    std::vector<std::string> insets;
    for (const PicturePanel& panel : panels) {
        if (panel.title.rfind("Inset ", 0) == 0) insets.push_back(panel.title);
    }
    ASSERT_EQ(insets.size(), 2u) << "one inset: a top and a side view";
    const std::string sticks = "Inset 1: the 5 sticks back to back at " + picture::StickTime(figure.sticks[0]) +
                               " to " + picture::StickTime(figure.sticks[4]) + ", regular bombs, ";
    EXPECT_EQ(insets[0].rfind(sticks + "top view", 0), 0u) << insets[0];
    EXPECT_EQ(insets[1].rfind(sticks + "side view", 0), 0u) << insets[1];
    const std::vector<Point> aims = Circles(svg, "aim");
    ASSERT_EQ(layout.sticks.size(), 1u);
    for (const picture::Panel* inset : {&layout.sticks[0].top, &layout.sticks[0].side}) {
        for (const picture::Stick& stick : figure.sticks) {
            for (const picture::Salvo& salvo : stick.salvos) {
                const picture::Pixel p = picture::PixelOf(*inset, salvo.shots.at(0).to);
                EXPECT_TRUE(inset->Contains(p.x, p.y) && DrawnAt(aims, p, 0.5))
                    << "the aim of the stick at " << picture::StickTime(stick) << " in its inset";
            }
        }
    }
    for (const char* view : {"Top view", "Side view"}) {
        const PicturePanel* main = PanelTitled(panels, view);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(std::count(main->labels.begin(), main->labels.end(), "inset 1"), 1) << view;
        EXPECT_EQ(std::count(main->labels.begin(), main->labels.end(), "inset 2"), 0) << view;
        const size_t grounds = std::count_if(main->labels.begin(), main->labels.end(),
                                             [](const std::string& label) { return label.rfind("ground ", 0) == 0; });
        EXPECT_EQ(grounds, std::string(view) == "Side view" ? 1u : 0u) << view;
    }
    // One stick label for the run in each panel that shows it, not one a stick.
    const std::string label = "regular bombs, " + picture::StickTime(figure.sticks[0]) + " to " +
                              picture::StickTime(figure.sticks[4]) + ", 5 sticks back to back";
    for (const char* view : {"Top view", "Side view", "Height over time"}) {
        bool shown = false;
        for (const PicturePanel& panel : panels) {
            if (panel.title.rfind(view, 0) != 0) continue;
            shown = true;
            std::vector<std::string> named;
            std::copy_if(panel.labels.begin(), panel.labels.end(), std::back_inserter(named),
                         [](const std::string& text) { return text.rfind("regular bombs", 0) == 0; });
            EXPECT_EQ(named, std::vector<std::string>{label}) << panel.title;
        }
        EXPECT_TRUE(shown) << view;
    }
}

// Why each stick aimed where it did, in its side inset's title: the lead,
// the ground the game wrote under the left hatch, and the water, asked for
// only below 10 m.
// The first stick goes over a hill's foot, so its ground is the hill's; the
// second over the low land by the water.
TEST_F(SortieSvg, AStickOverAHillsFootNamesTheGroundUnderItsHatch) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(R"(
set frame 20ms
set ground 5
set water 0
add hill 0 -600 radius 220 height 60
load
start
advance 200ms
enter bomber 7 at 0 -1400 130 heading 0 speed 45
advance 200ms
press 47
advance 13000ms
press 69
advance 16000ms
press 69
advance 1000ms
unload
)", error)) << error;
    const std::vector<const sim::CallRecord*> grounds = CallsNamed("GET_GROUND_Z_FOR_3D_COORD");
    ASSERT_EQ(grounds.size(), 2u);
    const float hill = grounds[0]->outFloats.at(0), low = grounds[1]->outFloats.at(0);
    ASSERT_GT(hill, 10.0f);
    ASSERT_GT(60.0f, hill);
    ASSERT_LT(low, 10.0f);
    const std::string svg = picture::RenderSortieSvg(sim::world);
    const std::string overHill = "lead 40 m, ground under the hatch " + picture::FormatFixed(hill, 1) +
                                 " m, water not asked (ground above 10 m)";
    const std::vector<const sim::CallRecord*> waters = CallsNamed("GET_WATER_HEIGHT_NO_WAVES");
    ASSERT_EQ(waters.size(), 1u);
    const std::string surface = waters[0]->outFloats.empty()
                                    ? ": none there"
                                    : ": surface " + picture::FormatFixed(waters[0]->outFloats[0], 1) + " m";
    const std::string overLow = "lead 40 m, ground under the hatch " + picture::FormatFixed(low, 1) +
                                " m, water asked (ground below 10 m)" + surface;
    size_t hills = 0, lows = 0;
    for (const DrawnText& text : DrawnTexts(svg)) {
        if (text.cls != "title") continue;
        hills += text.text.find("side view: " + overHill) != std::string::npos;
        lows += text.text.find("side view: " + overLow) != std::string::npos;
    }
    EXPECT_EQ(hills, 1u) << overHill;
    EXPECT_EQ(lows, 1u) << overLow;
}

// ---- the labels and panels of many flights, a row each

// The flights of the table below that are not in the tree.
// Crowds the marks: a slow aircraft, the bay, the views and the bomb types
// switched tick after tick, a turn, sticks, over a ridge by the coast.
const char* const kCrowdedSortie = R"(
set frame 16ms
set clock 60000ms
set ground 20
add hill 0 -100 radius 80 height 100
set sea beyond 60 depth 40
set water 0
load
start
advance 300ms
enter bomber 7 at 0 -300 130 heading 0 speed 20
advance 300ms
press 47
press 74
press 80
press 74
press 80
hold 74 for 1000ms
hold 80 for 1000ms
press 69
press 74
fly heading 30 speed 20
press 80
press 69
advance 2000ms
press 47
press 47
press 69
press 47
press 47
advance 400ms
unload
)";

// Straight and level, the bay open all the way: a short flight and a long
// fast one, drawn at a fine scale and at a coarse one.
const char* const kShortStraightSortie = R"(
set frame 16ms
set clock 60000ms
load
start
advance 300ms
enter bomber 7 at 0 -300 300 heading 0 speed 60
advance 300ms
press 47
advance 8000ms
press 47
advance 400ms
unload
)";
const char* const kLongStraightSortie = R"(
set frame 16ms
set clock 60000ms
load
start
advance 300ms
enter bomber 7 at 0 -9000 300 heading 0 speed 300
advance 300ms
press 47
advance 60000ms
press 47
advance 400ms
unload
)";

// East along x, 2 km before the bay opens, over a hill, and one stick: the
// main views run along x, the track starts where the bay opened.
const char* const kEastWestSortie = R"(
set frame 16ms
set clock 60000ms
set ground 20
add hill -1000 0 radius 220 height 109.5
load
start
advance 500ms
enter bomber 7 at -3400 0 130 heading 270 speed 60
advance 35000ms
press 47
advance 30000ms
press 69
advance 1000ms
press 47
advance 600ms
leave
advance 400ms
unload
)";

// Up in steps and down again, then one stick from low down.
const char* const kClimbAndDiveSortie = R"(
set frame 16ms
set clock 60000ms
set ground 20
load
start
advance 500ms
enter bomber 7 at 0 -1400 130 heading 0 speed 60
advance 2000ms
press 47
advance 3000ms
climb to 150
advance 2000ms
climb to 170
advance 2000ms
climb to 190
advance 2000ms
climb to 160
advance 1000ms
climb to 130
advance 1000ms
climb to 100
advance 2000ms
press 69
advance 1000ms
press 47
advance 600ms
unload
)";

// A stick of regular bombs over land, the next type chosen, a stick of
// cluster bombs out at sea.
const char* const kTwoSticksSortie = R"(
set frame 16ms
set clock 60000ms
set ground 20
set sea beyond 0 depth 40
set water 0
load
start
advance 500ms
enter bomber 7 at 0 -1400 130 heading 0 speed 60
advance 400ms
press 47
advance 10000ms
press 69
advance 1000ms
press 74
advance 12000ms
press 69
advance 1000ms
press 47
advance 600ms
unload
)";

// A patrol of ten minutes: north, west, south and east, each leg 8 to 10 km,
// the bay opened only at the end for one stick. Long frames, so that it
// flies in a few thousand of them.
// A stick from a slow aircraft just entered: the whole flight spans some
// 80 m, so the main views are finer than a stick's inset would be.
const char* const kShortStickSortie = R"(
set ground 20
load
start
advance 200ms
enter bomber 7 at 0 -100 60 heading 0 speed 20
advance 200ms
press 47
advance 400ms
press 69
advance 2400ms
press 47
advance 400ms
unload
)";

const char* const kPatrolSortie = R"(
set frame 100ms
set clock 60000ms
set ground 20
load
start
advance 500ms
enter bomber 7 at 0 -9000 300 heading 0 speed 60
advance 160000ms
fly heading 90 speed 60
advance 160000ms
fly heading 180 speed 60
advance 160000ms
fly heading 270 speed 60
advance 140000ms
press 47
advance 10000ms
press 69
advance 1000ms
press 47
advance 600ms
unload
)";

// A held fire key: sticks back to back, their shots dense under the track.
const char* const kBackToBackSortie = R"(
set frame 16ms
set ground 20
load
start
advance 500ms
enter bomber 7 at 0 -1400 130 heading 0 speed 60
advance 400ms
press 47
advance 3000ms
hold 69 for 4000ms
advance 2000ms
press 47
advance 600ms
unload
)";

// No text lies over another, every one inside the picture, as their boxes
// are estimated from font size and characters; in the demo, the turn and the
// straight flights no time or event label had to be left out for want of room.
struct Crowd {
    const char* name;
    const char* file;    // under the source tree, or
    const char* script;  // the script itself
    bool everyLabel;
    bool straight;  // the track is straight in the top and the side view
    std::vector<std::string> events;  // the event labels of those views, in order
    char along;  // the world axis the main views run along
    std::vector<std::string> sticks;  // each stick's name: its time and bomb type
    sim::Vec entered;                 // where the aircraft was entered
};
const std::vector<std::string> kBayOnly = {"chase view, bay opened", "bay closed, game camera"};
const Crowd kCrowds[] = {
    {"demo", "sim/sorties/demo.sortie", nullptr, true, true,
     {"chase view, bay opened", "bomb type: Cluster", "bay view", "chase view", "bay closed, game camera"}, 'y',
     {"29.9 s, cluster bombs"}, {0.0f, -1400.0f, 130.0f}},
    {"turn", "sim/sorties/turn.sortie", nullptr, true, false, kBayOnly, 'y', {"18.0 s, regular bombs"},
     {0.0f, -800.0f, 150.0f}},
    {"crowded", nullptr, kCrowdedSortie, false, false, {}, 'y',
     {"3.5 s, gas bombs", "4.5 s, incendiary bombs", "7.1 s, incendiary bombs"}, {0.0f, -300.0f, 130.0f}},
    {"short_straight", nullptr, kShortStraightSortie, true, true, kBayOnly, 'y', {}, {0.0f, -300.0f, 300.0f}},
    {"long_straight", nullptr, kLongStraightSortie, true, true, kBayOnly, 'y', {}, {0.0f, -9000.0f, 300.0f}},
    {"east_west", nullptr, kEastWestSortie, true, true, kBayOnly, 'x', {"65.7 s, regular bombs"}, {-3400.0f, 0.0f, 130.0f}},
    {"climb_and_dive", nullptr, kClimbAndDiveSortie, true, false, kBayOnly, 'y', {"15.7 s, regular bombs"},
     {0.0f, -1400.0f, 130.0f}},
    {"two_sticks", nullptr, kTwoSticksSortie, true, true, {"chase view, bay opened", "bay closed, game camera"}, 'y',
     {"11.2 s, regular bombs", "24.3 s, cluster bombs"}, {0.0f, -1400.0f, 130.0f}},
    {"patrol", nullptr, kPatrolSortie, true, false, kBayOnly, 'x', {"630.8 s, regular bombs"}, {0.0f, -9000.0f, 300.0f}},
    {"short_stick", nullptr, kShortStickSortie, false, false, kBayOnly, 'y', {}, {0.0f, -100.0f, 60.0f}},
    {"box_patrol", "tests/data/reviewed/patrol.sortie", nullptr, true, false, {}, 'y', {"100.9 s, cluster bombs"},
     {1500.0f, -1500.0f, 300.0f}},
    {"ridge", "tests/data/reviewed/ridge.sortie", nullptr, true, true, kBayOnly, 'x', {"61.1 s, regular bombs"},
     {-3400.0f, 0.0f, 125.0f}},
    {"back_to_back", nullptr, kBackToBackSortie, true, true, kBayOnly, 'y', {}, {0.0f, -1400.0f, 130.0f}},
};

void PrintTo(const Crowd& row, std::ostream* os) { *os << row.name; }

class SortieSvgLabels : public SimTest, public ::testing::WithParamInterface<Crowd> {
protected:
    // The row's sortie flown, and its picture.
    std::string Picture() {
        const Crowd& row = GetParam();
        WriteConfig(kDefaultControls);
        std::string error;
        EXPECT_TRUE(FlySortie(row.file ? ReadFile(Source(row.file)) : std::string(row.script), error)) << error;
        return picture::RenderSortieSvg(sim::world);
    }
};

TEST_P(SortieSvgLabels, NoTwoTextsOverlap) {
    const Crowd& row = GetParam();
    const std::string svg = Picture();
    const picture::Layout layout = picture::LayOutFigure(picture::ExtractFigure(sim::world));
    const std::vector<DrawnText> texts = DrawnTexts(svg);
    ASSERT_GT(texts.size(), 50u);
    // Below the lowest text, the gap after a panel's footer and the bottom margin.
    double lowest = 0.0;
    for (const DrawnText& text : texts) lowest = std::max(lowest, text.box.bottom);
    EXPECT_GE(layout.height - lowest, picture::kStyle.footer.gap + 40.0);
    for (size_t i = 0; i < texts.size(); ++i) {
        const picture::TextBox& a = texts[i].box;
        EXPECT_TRUE(a.left >= 0.0 && a.top >= 0.0 && a.right <= layout.width && a.bottom <= layout.height)
            << "'" << texts[i].text << "' leaves the picture";
        for (size_t j = i + 1; j < texts.size(); ++j) {
            EXPECT_FALSE(a.Overlaps(texts[j].box)) << "'" << texts[i].text << "' overlaps '" << texts[j].text << "'";
        }
    }
    if (!row.everyLabel) return;
    // One label per time mark (the legend shows one mark more), and the
    // bay's closing named in the top and the side view.
    size_t marks = 0, timeLabels = 0, closings = 0;
    for (size_t at = svg.find("<line class=\"time\""); at != std::string::npos; at = svg.find("<line class=\"time\"", at + 1))
        ++marks;
    for (const DrawnText& text : texts) {
        timeLabels += IsTime(text.text);
        closings += text.text.find("bay closed") != std::string::npos;
    }
    EXPECT_EQ(timeLabels + 1, marks);
    EXPECT_GE(closings, 2u);
}

// A label goes where it hides none of the marks it names or sits beside, in
// every panel, the insets as much as the main views: the track's points and
// its line, the time marks, the event rings and the world's events, the aim
// points, release points, hatches and blocked points, the shots' lines, the
// sampled heights. No frame or inset outline cuts it, and no two leaders
// cross. So for every name: the insets', the sticks' bomb types.
TEST_P(SortieSvgLabels, LabelsKeepClearOfTheMarks) {
    const std::string svg = Picture();
    const Marks marks = KeptClearMarks(svg);
    ASSERT_GT(marks.boxes.size(), 50u);
    ASSERT_GT(marks.lines.size(), 10u);
    size_t labels = 0;
    for (const DrawnText& text : DrawnTexts(svg)) {
        if (text.cls != "label") continue;
        ++labels;
        for (const picture::TextBox& mark : marks.boxes) {
            EXPECT_FALSE(text.box.Overlaps(mark))
                << "'" << text.text << "' lies over a mark at " << mark.left << ", " << mark.top;
        }
        for (const Line& line : marks.lines) {
            EXPECT_FALSE(Crosses(text.box, line)) << "'" << text.text << "' lies over a line from " << line.a.x
                                                  << ", " << line.a.y << " to " << line.b.x << ", " << line.b.y;
        }
    }
    EXPECT_GE(labels, 4u);
    for (size_t i = 0; i < marks.leaders.size(); ++i) {
        for (size_t j = i + 1; j < marks.leaders.size(); ++j) {
            const Line &a = marks.leaders[i], &b = marks.leaders[j];
            EXPECT_FALSE(LeadersCross(a, b)) << "leaders from " << a.a.x << ", " << a.a.y << " and " << b.a.x << ", "
                                           << b.a.y << " cross";
        }
    }
}

// The main views run along the axis the flight spans most, and say so: an
// east-west flight is seen from the south, along x. The side view spreads
// the track as widely as the top view does along it, and at least as widely
// as the top view shows it across, but for the tenth more across that still
// keeps a near square (a box patrol) along y; each stick spreads in its inset.
TEST_P(SortieSvgLabels, TheSideViewRunsAlongTheFlight) {
    const Crowd& row = GetParam();
    const std::string svg = Picture();
    const std::vector<PicturePanel> panels = Panels(svg);
    const std::vector<Shape> tracks = Shapes(svg, "polyline", "track");
    // The track's extent in a panel, as drawn.
    auto extent = [&](const PicturePanel& panel) {
        picture::TextBox box{1e300, 1e300, -1e300, -1e300};
        for (const Shape& track : tracks) {
            for (const Point& p : track.points) {
                if (Within(panel.frame, p.x, p.y)) box = Union(box, {p.x, p.y, p.x, p.y});
            }
        }
        return box;
    };
    const PicturePanel *top = PanelTitled(panels, "Top view"), *side = PanelTitled(panels, "Side view");
    ASSERT_TRUE(top != nullptr && side != nullptr);
    EXPECT_EQ(top->axisTitles.at(0)[0], row.along) << "top view along " << top->axisTitles.at(0);
    EXPECT_EQ(side->axisTitles.at(0)[0], row.along) << "side view along " << side->axisTitles.at(0);
    EXPECT_NE(side->title.find(std::string("along ") + row.along), std::string::npos) << side->title;
    const picture::TextBox fromAbove = extent(*top), fromTheSide = extent(*side);
    const double wide = fromTheSide.right - fromTheSide.left;
    EXPECT_NEAR(wide, fromAbove.right - fromAbove.left, 1.0);
    EXPECT_GE(1.1 * wide, fromAbove.bottom - fromAbove.top) << "the side view squeezes the track";
    for (const PicturePanel& panel : panels) {
        if (panel.title.find(", side view") == std::string::npos) continue;
        double left = 1e300, right = -1e300;
        for (size_t at = svg.find("<circle class=\"aim\""); at != std::string::npos;
             at = svg.find("<circle class=\"aim\"", at + 1)) {
            const double x = Number(svg, at, "cx"), y = Number(svg, at, "cy");
            if (!Within(panel.frame, x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        EXPECT_GE(right - left, 40.0) << panel.title << ": its aim points are squeezed";
    }
}

// The legend and every panel, with the texts around it, stand clear of each other.
TEST_P(SortieSvgLabels, TheLegendAndThePanelsNeverOverlap) {
    const std::string svg = Picture();
    const std::vector<PicturePanel> panels = Panels(svg);
    picture::TextBox legend{1e300, 1e300, -1e300, -1e300};
    for (const DrawnText& text : DrawnTexts(svg)) {
        if (text.cls == "legend" || text.text == "Legend (source call in brackets)") legend = Union(legend, text.box);
    }
    ASSERT_LT(legend.left, legend.right);
    ASSERT_GE(panels.size(), 2u);
    for (size_t i = 0; i < panels.size(); ++i) {
        EXPECT_FALSE(legend.Overlaps(panels[i].extent)) << "the legend overlaps " << panels[i].title;
        for (size_t j = i + 1; j < panels.size(); ++j)
            EXPECT_FALSE(panels[i].extent.Overlaps(panels[j].extent)) << panels[i].title << " / " << panels[j].title;
    }
}

// Each stick has insets of its own, a top and a side view named for its
// time and bomb type, and its marks name them in the main views.
TEST_P(SortieSvgLabels, EachStickHasItsOwnInsetsNamedForItsTimeAndBombType) {
    const Crowd& row = GetParam();
    const std::vector<PicturePanel> panels = Panels(Picture());
    std::vector<std::string> insets;
    for (const PicturePanel& panel : panels) {
        if (panel.title.rfind("Inset ", 0) == 0 && panel.title.find(": the stick at ") != std::string::npos)
            insets.push_back(panel.title);
    }
    ASSERT_EQ(insets.size(), 2 * row.sticks.size());
    for (size_t i = 0; i < row.sticks.size(); ++i) {
        const std::string& name = row.sticks[i];
        const std::string time = name.substr(0, name.find(", ")), bombs = name.substr(name.find(", ") + 2);
        const std::string title = ": the stick at " + time + ", " + bombs + ", ";
        EXPECT_NE(insets[2 * i].find(title + "top view"), std::string::npos) << insets[2 * i];
        EXPECT_NE(insets[2 * i + 1].find(title + "side view"), std::string::npos) << insets[2 * i + 1];
        for (const char* view : {"Top view", "Side view"}) {
            const std::vector<std::string>& labels = PanelTitled(panels, view)->labels;
            EXPECT_NE(std::find(labels.begin(), labels.end(), bombs + ", " + time), labels.end())
                << view << ": no label '" << bombs << ", " << time << "'";
        }
    }
}

// Behind the marks, the path the game moved the aircraft along begins where
// it was entered, whether or not the bay was open there.
TEST_P(SortieSvgLabels, ThePathStartsWhereTheAircraftWasEntered) {
    const Crowd& row = GetParam();
    const std::string svg = Picture();
    const picture::Figure figure = picture::ExtractFigure(sim::world);
    const picture::Layout layout = picture::LayOutFigure(figure);
    const std::vector<Shape> paths = Shapes(svg, "polyline", "world-path");
    for (const picture::Panel* panel : {&layout.top, &layout.side}) {
        const picture::Pixel entered = picture::PixelOf(*panel, row.entered);
        const Point* start = nullptr;
        for (const Shape& path : paths) {
            const bool inPanel = std::fabs(path.clip.left - panel->left) < 0.006 && std::fabs(path.clip.top - panel->top) < 0.006;
            if (start == nullptr && inPanel) start = &path.points.at(0);
        }
        const char* view = panel == &layout.top ? "top" : "side";
        ASSERT_NE(start, nullptr) << view << " view: no path";
        EXPECT_NEAR(start->x, entered.x, 0.006) << view;
        EXPECT_NEAR(start->y, entered.y, 0.006) << view;
        // And it passes where the track begins, the bay opened, whether that
        // is soon after or, flying east, 2 km on.
        const picture::Pixel track = picture::PixelOf(*panel, figure.track.at(0).position);
        double nearest = 1e300;
        for (const Shape& path : paths) {
            for (size_t i = 1; i < path.points.size(); ++i)
                nearest = std::min(nearest, Distance({track.x, track.y}, path.points[i - 1], path.points[i]));
        }
        EXPECT_LT(nearest, 1.0) << view << " view: the path misses where the track begins";
    }
}

// Time marks stand about 90 px apart: the step of the flight's time between
// them (1, 2 or 5 times a power of ten, or 15 s) is the least that sets them
// at least 90 px apart, so they are less than two and a half times that
// apart. On a straight track none is left out: a mark at every multiple of
// the step from the first recorded position to the last.
TEST_P(SortieSvgLabels, TimeMarksStandAbout90PxApartAndAStraightTrackKeepsThemAll) {
    const Crowd& row = GetParam();
    if (!row.straight) return;
    const std::vector<PicturePanel> panels = Panels(Picture());
    const std::vector<const sim::CallRecord*> track = CallsNamed("GET_ENTITY_COORDS");
    ASSERT_FALSE(track.empty());
    for (const char* view : {"Top view", "Side view"}) {
        const PicturePanel* panel = PanelTitled(panels, view);
        ASSERT_NE(panel, nullptr) << view;
        uint64_t step = 0;
        for (const std::string& line : panel->scaleLines) {
            const std::string every = "time marks every ";
            size_t at = line.find(every);
            if (at != std::string::npos) step = std::llround(std::stod(line.substr(at + every.size())) * 1000.0);
        }
        ASSERT_GT(step, 0u) << view << ": no scale line names the time marks";

        std::vector<uint64_t> expected, labelled;
        for (uint64_t ms = (track.front()->flightMs + step - 1) / step * step; ms <= track.back()->flightMs; ms += step)
            expected.push_back(ms);
        for (const std::string& label : panel->labels) {
            if (IsTime(label)) labelled.push_back(std::llround(std::stod(label) * 1000.0));
        }
        ASSERT_GE(expected.size(), 2u) << view;
        EXPECT_EQ(labelled, expected) << view;
        ASSERT_EQ(panel->timeMarks.size(), expected.size()) << view;

        const picture::TextBox &first = panel->timeMarks.front(), &last = panel->timeMarks.back();
        const double dx = (last.left + last.right - first.left - first.right) / 2.0;
        const double dy = (last.top + last.bottom - first.top - first.bottom) / 2.0;
        const double apart = std::sqrt(dx * dx + dy * dy) / static_cast<double>(panel->timeMarks.size() - 1);
        EXPECT_GE(apart, 90.0) << view << ", every " << step << " ms";
        EXPECT_LT(apart, 225.0) << view << ", every " << step << " ms";
    }
}

// "1 px = 2.5 m along y, 1 m in z" speaks of the axes its panel's titles name.
// An inset magnifies what its main view shows at least 1.5 times (the
// ridge's may magnify only the heights, and then says so); a stick its main
// views show as finely has none.
TEST_P(SortieSvgLabels, EveryInsetMagnifiesAtLeastOneAndAHalfTimes) {
    size_t insets = 0;
    for (const PicturePanel& panel : Panels(Picture())) {
        if (panel.title.rfind("Inset ", 0) != 0) continue;
        insets += 1;
        bool named = false;
        for (const std::string& line : panel.scaleLines) {
            const std::string zoom = "zoom \u00D7";
            const size_t at = line.find(zoom);
            if (at == std::string::npos) continue;
            named = true;
            double by = std::stod(line.substr(at + zoom.size()));
            const std::string height = " along, \u00D7";
            const size_t up = line.find(height, at);
            if (up != std::string::npos) by = std::stod(line.substr(up + height.size()));
            EXPECT_GE(by, 1.5) << panel.title << ": " << line;
        }
        EXPECT_TRUE(named) << panel.title;
    }
    if (std::string(GetParam().name) == "short_stick") {
        EXPECT_EQ(insets, 0u);
    }
}

TEST_P(SortieSvgLabels, EachScaleLineNamesItsOwnAxes) {
    const std::vector<PicturePanel> panels = Panels(Picture());
    ASSERT_GE(panels.size(), 2u);
    for (const PicturePanel& panel : panels) {
        ASSERT_EQ(panel.axisTitles.size(), 2u) << panel.title;
        ASSERT_FALSE(panel.scaleLines.empty()) << panel.title;
        const std::string& line = panel.scaleLines[0];
        const char along = panel.axisTitles[0][0], across = panel.axisTitles[1][0];
        EXPECT_EQ(line.rfind("1 px = ", 0), 0u) << panel.title << ": " << line;
        if (line.find(" on both axes") != std::string::npos) {
            EXPECT_NE(across, 'z') << panel.title << ": " << line << ", but it is a side view";
            continue;
        }
        // The height over time runs along the flight's seconds.
        const char* unit = along == 't' ? " s along " : " m along ";
        EXPECT_NE(line.find(std::string(unit) + along + ", "), std::string::npos) << panel.title << ": " << line;
        EXPECT_NE(line.find(std::string(" m in ") + across), std::string::npos) << panel.title << ": " << line;
    }
}

// Each event is named where it happened, in the top view and the side view;
// events of one place share a label.
TEST_P(SortieSvgLabels, EventsCarryTheirNames) {
    const Crowd& row = GetParam();
    if (row.events.empty()) return;
    const std::vector<PicturePanel> panels = Panels(Picture());
    for (const char* view : {"Top view", "Side view"}) {
        const PicturePanel* panel = PanelTitled(panels, view);
        ASSERT_NE(panel, nullptr) << view;
        size_t next = 0;
        for (const std::string& label : panel->labels) next += next < row.events.size() && label == row.events[next];
        EXPECT_EQ(next, row.events.size()) << view << ": no label '" << row.events[std::min(next, row.events.size() - 1)]
                                           << "' after the ones before it";
    }
}

// Taken call by call as the game answers, with the calls not kept, a
// flight's picture is the one its kept calls give; and a flight this short
// keeps every mark its calls made.
TEST_P(SortieSvgLabels, TakenCallByCallItIsThePictureOfEveryCall) {
    picture::FigureRecorder recorder;
    picture::FigureReader reader;
    sim::world.onCall = [&](const sim::CallRecord& call) {
        recorder.Take(call);
        reader.Read(call);
    };
    const std::string svg = Picture();
    EXPECT_EQ(FirstDifference(picture::RenderSortieSvg(recorder, sim::world), svg), "") << "taken call by call";
    EXPECT_EQ(FirstDifference(picture::RenderSortieSvg(EveryMark(reader)), svg), "") << "every mark";
}

INSTANTIATE_TEST_SUITE_P(Sorties, SortieSvgLabels, ::testing::ValuesIn(kCrowds),
                         [](const ::testing::TestParamInfo<Crowd>& sortie) { return std::string(sortie.param.name); });

// ---- single flights and traces: the scales, the bomb types

// The top views have one scale on both axes, so a turn of 45 degrees to the
// left is drawn at 45 degrees: north-west is up and to the right.
TEST_F(SortieSvg, TheTurnIsDrawnTrueToItsHeading) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(ReadFile(Source("sim/sorties/turn.sortie")), error)) << error;
    const picture::Figure figure = picture::ExtractFigure(sim::world);
    const picture::Layout layout = picture::LayOutFigure(figure);
    ASSERT_EQ(layout.sticks.size(), 1u);
    for (const picture::Panel* panel : {&layout.top, &layout.sticks[0].top}) {
        EXPECT_EQ(panel->hMetresPerPixel, panel->vMetresPerPixel);
    }
    // After the turn: the track's last points, well past it.
    ASSERT_GT(figure.track.size(), 20u);
    const sim::Vec a = figure.track[figure.track.size() - 20].position, b = figure.track.back().position;
    ASSERT_GT(b.y - a.y, 50.0f);
    const double dx = layout.top.X(b.y) - layout.top.X(a.y), dy = layout.top.Y(b.x) - layout.top.Y(a.x);
    EXPECT_GT(dx, 0.0);
    EXPECT_NEAR(-dy / dx, 1.0, 0.01) << "drawn at the wrong angle: " << dx << ", " << dy;
}

// A track of 2000 m fills the top view's 1000 px at 2 m a pixel exactly:
// the axis is taken as it is, 0 to 2000 m in 1000 px, not widened to the
// next scale.
TEST_F(SortieSvg, AnAxisWhoseDataExactlyFitsIsTakenAsItIs) {
    sim::SimVehicle& bomber = EnterBomber(kBomber, {0.0f, 0.0f, 100.0f});
    GET_ENTITY_COORDS(kBomber, true);
    bomber.position.y = 2000.0f;
    GET_ENTITY_COORDS(kBomber, true);
    const std::vector<PicturePanel> panels = Panels(RenderSortieSvg(sim::world.calls));
    const PicturePanel* top = PanelTitled(panels, "Top view");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->frame.right - top->frame.left, 1000.0);
    ASSERT_FALSE(top->scaleLines.empty());
    EXPECT_EQ(top->scaleLines[0].rfind("1 px = 2 m ", 0), 0u) << top->scaleLines[0];
    ASSERT_FALSE(top->alongTicks.empty());
    EXPECT_EQ(top->alongTicks.front(), "0");
    EXPECT_EQ(top->alongTicks.back(), "2000");
}

// A trace is drawn whatever it holds: a track out to where no scale reaches
// still gives the whole picture, in a bounded time and size.
TEST_F(SortieSvg, ATrackBeyondEveryScaleStillGivesADocument) {
    struct Row {
        const char* what;
        float y;
    } rows[] = {{"more ticks than memory holds", 1.0e20f}, {"wider than a count holds", 3.0e38f}};
    for (const Row& row : rows) {
        sim::World game;
        game.terrain.groundBase = 20.0f;
        for (float y : {0.0f, 500.0f, row.y}) {
            sim::CallRecord call;
            call.native = sim::Index(sim::NativeId::GET_ENTITY_COORDS);
            call.args = {kBomber, 0};
            for (size_t slot = 0; slot < 3; ++slot) call.result[slot] = sim::FloatBits(slot == 1 ? y : 130.0f);
            game.calls.push_back(call);
        }
        const std::string svg = picture::RenderSortieSvg(game);
        EXPECT_LT(svg.size(), 1000000u) << row.what;
        EXPECT_EQ(svg.compare(svg.size() - 7, 7, "</svg>\n"), 0) << row.what;
    }
}

// The picture names the bomb types as the plug-in's catalogue has them:
// the same weapons in the same order, each by its label in lower case.
TEST_F(SortieSvg, ItsBombTypesAreThePluginsCatalogue) {
    const PluginState catalogue;
    ASSERT_EQ(std::size(picture::kBombTypes), catalogue.bombWeaponNames.size());
    ASSERT_EQ(catalogue.bombLabels.size(), catalogue.bombWeaponNames.size());
    for (size_t i = 0; i < catalogue.bombWeaponNames.size(); ++i) {
        std::string label = catalogue.bombLabels[i];
        for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(picture::kBombTypes[i].weapon, catalogue.bombWeaponNames[i]) << i;
        EXPECT_EQ(picture::kBombTypes[i].name, label) << i;
    }
}

// ---- the path the game keeps

// The game keeps the path it moved the player's vehicle along: where it was
// entered, a point where the line turned, climbed or dived or ran 200 m on,
// and where it is now; a run each time the player got in. However long the
// flight, it keeps at most kMostPathPoints and still begins where it began.
TEST_F(SortieSvg, ThePathKeepsItsCornersInBoundedRoom) {
    sim::SimVehicle& bomber = EnterBomber(kBomber, {0.0f, -1000.0f, 130.0f}, 0.0f, 60.0f);
    bomber.flying = true;
    auto fly = [](int frames) {
        for (int i = 0; i < frames; ++i) sim::RunGameFrame();
    };
    const std::vector<sim::PathPoint>& path = sim::world.playerPath.points;
    std::vector<sim::Vec> corners{bomber.position};
    fly(150);  // 144 m north
    corners.push_back(bomber.position);
    bomber.heading = 90.0f;  // a turn to the west
    fly(150);
    corners.push_back(bomber.position);
    bomber.position.z = 180.0f;  // up 50 m between two frames
    corners.push_back(bomber.position);
    fly(150);
    corners.push_back(bomber.position);
    ASSERT_EQ(path.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) ExpectSame(path[i].position, corners[i], "corner " + std::to_string(i));

    LeaveAircraft();
    fly(10);
    EnterAircraft(kBomber);
    const sim::Vec entered = bomber.position;
    fly(2000);  // 1.9 km west, in stretches of at most 200 m
    ASSERT_GT(path.size(), corners.size() + 9);
    ExpectSame(path[corners.size()].position, entered, "entered again");
    EXPECT_EQ(path[corners.size()].run, path[0].run + 1);
    for (size_t i = corners.size() + 1; i < path.size(); ++i) {
        const double dx = path[i].position.x - path[i - 1].position.x;
        EXPECT_LE(std::fabs(dx), 200.0) << i;
    }

    size_t most = 0;
    for (int i = 0; i < 100000; ++i) {  // a zig-zag of 300000 frames
        bomber.heading = i % 2 == 0 ? 80.0f : 100.0f;
        fly(3);
        most = std::max(most, path.size());
    }
    EXPECT_LE(most, sim::PlayerPath::kMostPathPoints);
    for (size_t i = corners.size() + 1; i < path.size(); ++i)
        EXPECT_LE(path[i].position.x, path[i - 1].position.x) << i << ": the path no longer runs west";
    ExpectSame(path.front().position, corners.front(), "where it began");
    ExpectSame(path.back().position, bomber.position, "where it is now");
}

// The path's edges: a U-turn is a corner, though the line back lies on the
// line out; with more runs than the path holds, the newest stay; and 900 km
// on, back and forth, it still begins where the aircraft was entered.
TEST_F(SortieSvg, ThePathKeepsAUTurnTheNewestRunsAndWhereItBegan) {
    const std::vector<sim::PathPoint>& path = sim::world.playerPath.points;
    auto fly = [](int frames) {
        for (int i = 0; i < frames; ++i) sim::RunGameFrame();
    };
    sim::SimVehicle* bomber = &EnterBomber(kBomber, {0.0f, -1000.0f, 130.0f}, 0.0f, 60.0f);
    bomber->flying = true;
    const sim::Vec entered = bomber->position;
    fly(150);
    const sim::Vec turned = bomber->position;
    bomber->heading = 180.0f;
    fly(100);
    ASSERT_EQ(path.size(), 3u);
    ExpectSame(path[0].position, entered, "entered");
    ExpectSame(path[1].position, turned, "the U-turn");
    ExpectSame(path[2].position, bomber->position, "now");

    sim::ResetWorld();
    bomber = &EnterBomber(kBomber, {0.0f, 0.0f, 130.0f}, 0.0f, 0.0f);
    const size_t runs = sim::PlayerPath::kMostPathPoints + 1000;
    for (size_t run = 0; run < runs; ++run) {
        EnterAircraft(kBomber);
        fly(1);
        LeaveAircraft();
        fly(1);
    }
    ASSERT_LE(path.size(), sim::PlayerPath::kMostPathPoints);
    ASSERT_GT(path.size(), sim::PlayerPath::kMostPathPoints / 2);
    EXPECT_EQ(path.back().run, runs);
    for (size_t i = 1; i < path.size(); ++i) EXPECT_LE(path[i].run, path[i - 1].run + 1) << i << ": a run left out";

    sim::ResetWorld();
    sim::world.frameMs = 1000;
    bomber = &EnterBomber(kBomber, {0.0f, -90000.0f, 130.0f}, 0.0f, 300.0f);
    bomber->flying = true;
    const sim::Vec start = bomber->position;
    for (int leg = 0; leg < 5; ++leg) {  // 180 km each
        bomber->heading = leg % 2 == 0 ? 0.0f : 180.0f;
        fly(600);
    }
    ASSERT_LE(path.size(), sim::PlayerPath::kMostPathPoints);
    ExpectSame(path.front().position, start, "where it was entered, 900 km back");
    ExpectSame(path.back().position, bomber->position, "where it is now");
    size_t turns = 0;
    for (size_t i = 1; i + 1 < path.size(); ++i) turns += std::fabs(path[i].position.y) == 90000.0f;
    EXPECT_EQ(turns, 4u);
}

// The height over time: the aircraft's height where the game had it at each
// second of the flight, over the ground, on an axis from the first frame to
// the last; the climb to 190 m and the dive to 100 m read in the order flown.
TEST_F(SortieSvg, TheHeightOverTimeShowsTheClimbAndTheDiveInTheirOrder) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(kClimbAndDiveSortie, error)) << error;
    const std::string svg = picture::RenderSortieSvg(sim::world);
    const picture::Layout layout = picture::LayOutFigure(picture::ExtractFigure(sim::world));
    ASSERT_TRUE(layout.profile.has_value());
    const picture::Panel& panel = *layout.profile;
    const std::vector<PicturePanel> panels = Panels(svg);
    const PicturePanel* drawn = nullptr;
    for (const PicturePanel& p : panels) {
        if (p.title.rfind("Height over time", 0) == 0) drawn = &p;
    }
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->axisTitles.size(), 2u);
    EXPECT_EQ(drawn->axisTitles[0], "t (s), since the flight began \u2192");
    ASSERT_FALSE(drawn->alongTicks.empty());
    EXPECT_EQ(drawn->alongTicks.front(), "0");
    EXPECT_GE(std::stod(drawn->alongTicks.back()), static_cast<double>(sim::world.flightMs) / 1000.0);
    EXPECT_LT(std::stod(drawn->alongTicks.back()) - panel.hTick, static_cast<double>(sim::world.flightMs) / 1000.0);

    auto inFrame = [&](const Shape& shape) {
        return std::fabs(shape.clip.left - drawn->frame.left) < 0.5 && std::fabs(shape.clip.top - drawn->frame.top) < 0.5;
    };
    auto seconds = [&](double x) { return panel.hLow + (x - panel.left) * panel.hMetresPerPixel; };
    auto metres = [&](double y) { return panel.vHigh - (y - panel.top) * panel.vMetresPerPixel; };
    std::vector<std::pair<double, double>> flown;  // seconds, metres
    for (const Shape& shape : Shapes(svg, "polyline", "track")) {
        if (!inFrame(shape)) continue;
        for (const Point& p : shape.points) flown.push_back({seconds(p.x), metres(p.y)});
    }
    ASSERT_GT(flown.size(), 6u);
    const double tolerance = panel.vMetresPerPixel;
    EXPECT_NEAR(flown.front().first, 0.5, 0.1) << "entered after half a second";
    EXPECT_NEAR(flown.front().second, 130.0, tolerance);
    double highest = 0.0, highestAt = 0.0, lowestAfter = 1e9, lowestAt = 0.0;
    for (const auto& [t, z] : flown) {
        EXPECT_GE(t, seconds(panel.left) - 0.01);
        if (t < 20.0 && z > highest) highest = z, highestAt = t;
    }
    for (const auto& [t, z] : flown) {
        if (t > highestAt && t < 20.0 && z < lowestAfter) lowestAfter = z, lowestAt = t;
    }
    EXPECT_NEAR(highest, 190.0, tolerance);
    EXPECT_NEAR(lowestAfter, 100.0, tolerance);
    EXPECT_GT(lowestAt, highestAt + 2.0);
    EXPECT_NEAR(flown.back().second, 100.0, tolerance);
    EXPECT_NEAR(flown.back().first, static_cast<double>(sim::world.flightMs) / 1000.0, 1.5);

    // The ground under it, the script's 20 m, all along.
    size_t ground = 0;
    for (const Shape& shape : Shapes(svg, "polyline", "world-ground")) {
        if (!inFrame(shape)) continue;
        for (const Point& p : shape.points) {
            ++ground;
            EXPECT_NEAR(metres(p.y), 20.0, tolerance);
        }
    }
    EXPECT_GT(ground, 0u);
}

// The bay opened a moment after the first frame and closed a moment before
// the last second's tick: 1 px is half a second there, so both rings lie
// within their radius of the axis's ends, and the frame still holds them whole.
TEST_F(SortieSvg, TheHeightOverTimeDrawsWholeTheMarksAtItsEnds) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(R"(
set frame 20ms
load
start
enter bomber 7 at 0 -1400 130 heading 0 speed 60
press 47
advance 198000ms
press 47
advance 500ms
unload
)", error)) << error;
    const std::string svg = picture::RenderSortieSvg(sim::world);
    const std::vector<PicturePanel> panels = Panels(svg);
    const PicturePanel* drawn = PanelTitled(panels, "Height over time");
    ASSERT_NE(drawn, nullptr);
    ASSERT_FALSE(drawn->alongTicks.empty());
    EXPECT_EQ(drawn->alongTicks.front(), "0");
    std::vector<double> rings;  // their centres
    const std::string ring = "<circle class=\"event-bay\"";
    for (size_t at = svg.find(ring); at != std::string::npos; at = svg.find(ring, at + 1)) {
        const picture::TextBox clip = ClipAt(svg, at);
        if (std::fabs(clip.left - drawn->frame.left) > 0.5 || std::fabs(clip.top - drawn->frame.top) > 0.5) continue;
        const double x = Number(svg, at, "cx"), r = Number(svg, at, "r");
        EXPECT_GE(x - r, drawn->frame.left) << "a ring cut by the frame's left";
        EXPECT_LE(x + r, drawn->frame.right) << "a ring cut by the frame's right";
        rings.push_back(x);
    }
    ASSERT_EQ(rings.size(), 2u) << "the bay opened and closed";
}

// What the world did that is no call, each drawn where the aircraft then
// was: the game shutting the doors the plug-in opened, a dive below the
// ground that stderr notes, the player leaving; in the side view at its
// place, in the height over time at its clock; a legend row for each.
const char* const kWorldEventsSortie = R"(
set frame 16ms
set ground 20
load
start
advance 500ms
enter bomber 7 at 0 -1400 130 heading 0 speed 60
advance 1000ms
press 47
advance 2000ms
set doors closed
advance 1000ms
climb to 10
advance 1000ms
leave
advance 500ms
unload
)";

TEST_F(SortieSvg, WhatTheWorldDidIsMarkedWhereAndWhenItHappened) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(kWorldEventsSortie, error)) << error;
    const std::string svg = picture::RenderSortieSvg(sim::world);
    const picture::Layout layout = picture::LayOutFigure(picture::ExtractFigure(sim::world));
    ASSERT_TRUE(layout.profile.has_value());
    const struct {
        sim::WorldEventKind kind;
        const char* label;
        double seconds;  // of the flight, as the script set it, to a few frames
        float z;
    } wanted[] = {{sim::WorldEventKind::DoorsShut, "doors shut by the game", 3.5, 130.0f},
                  {sim::WorldEventKind::BelowGround, "below the ground (noted)", 4.5, 10.0f},
                  {sim::WorldEventKind::LeftAircraft, "player left aircraft 7", 5.5, 10.0f}};
    const std::vector<Shape> triangles = Shapes(svg, "polygon", "world-event");
    const std::vector<DrawnText> texts = DrawnTexts(svg);
    const double r = picture::SizeOf(picture::MarkClass::WorldEvent);
    auto drawnAt = [&](picture::Pixel at) {
        for (const Shape& t : triangles) {
            if (!t.points.empty() && std::fabs(t.points[0].x - at.x) < 0.5 && std::fabs(t.points[0].y + r - at.y) < 0.5)
                return true;
        }
        return false;
    };
    ASSERT_EQ(sim::world.worldEvents.size(), std::size(wanted));
    for (size_t i = 0; i < std::size(wanted); ++i) {
        const sim::WorldEvent& event = sim::world.worldEvents[i];
        ASSERT_EQ(event.kind, wanted[i].kind) << wanted[i].label;
        EXPECT_NEAR(static_cast<double>(event.clockMs) / 1000.0, wanted[i].seconds, 0.2) << wanted[i].label;
        EXPECT_EQ(event.position.z, wanted[i].z) << wanted[i].label;
        EXPECT_TRUE(drawnAt(picture::PixelOf(layout.side, event.position))) << wanted[i].label << " in the side view";
        EXPECT_TRUE(drawnAt(picture::PixelOf(layout.top, event.position))) << wanted[i].label << " in the top view";
        const picture::Panel& profile = *layout.profile;
        EXPECT_TRUE(drawnAt({profile.X(static_cast<double>(event.clockMs) / 1000.0), profile.Y(wanted[i].z)}))
            << wanted[i].label << " in the height over time";
        size_t named = 0;
        for (const DrawnText& text : texts) named += text.text == wanted[i].label;
        EXPECT_GE(named, 3u) << wanted[i].label;
    }
    size_t rows = 0;
    for (const DrawnText& text : texts) {
        rows += text.cls == "legend" && (text.text.rfind("the game shut the bay doors", 0) == 0 ||
                                         text.text.rfind("the player left the aircraft", 0) == 0 ||
                                         text.text.rfind("noted on stderr", 0) == 0);
    }
    EXPECT_EQ(rows, 3u);
}

// ---- long flights: a bounded figure that shows what every mark would

// A patrol of 100 minutes at 130 m and 60 m/s, turning a quarter every ten
// minutes: 2.5 laps of a square, the bay open all the way, over two ridges
// that block the chase camera twice a lap, the bomb type and views switched, a
// stick on each of the first two legs. Half-second frames, so that it flies
// in 12000 of them, each a tick of the plug-in's.
std::string LongPatrol() {
    std::string script = R"(
set frame 500ms
set clock 60000ms
set ground 20
add hill 0 9000 radius 220 height 109.5
add hill 0 12000 radius 220 height 109.5
load
start
advance 500ms
enter bomber 7 at 0 0 130 heading 0 speed 60
advance 1000ms
press 47
advance 2000ms
press 74
press 80
advance 3000ms
press 80
)";
    for (int leg = 0; leg < 10; ++leg) {
        script += leg < 2 ? "advance 200000ms\npress 69\nadvance 400000ms\n" : "advance 600000ms\n";
        script += "fly heading " + std::to_string((leg + 1) * 90 % 360) + " speed 60\n";
    }
    return script + "press 47\nadvance 1000ms\nunload\n";
}

// The marks of a class a picture draws inside a frame, each as the numbers
// that place it: a circle's centre, a line's ends, a square's corner, a
// polygon's points.
std::vector<std::vector<double>> MarksInside(const std::string& svg, const picture::TextBox& frame,
                                             const std::string& element, const std::string& cls) {
    std::vector<std::vector<double>> marks;
    const std::string start = "<" + element + " class=\"" + cls + "\"";
    for (size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        std::vector<double> mark;
        if (element == "polygon") {
            std::istringstream points(Attribute(svg, at, "points"));
            double x = 0.0, y = 0.0;
            char comma = ',';
            while (points >> x >> comma >> y) mark.insert(mark.end(), {x, y});
        } else {
            const std::vector<const char*> names = element == "circle" ? std::vector<const char*>{"cx", "cy"}
                                                   : element == "rect" ? std::vector<const char*>{"x", "y"}
                                                                       : std::vector<const char*>{"x1", "y1", "x2", "y2"};
            for (const char* name : names) mark.push_back(Number(svg, at, name));
        }
        const double x = element == "line" ? (mark[0] + mark[2]) / 2 : mark[0];
        const double y = element == "line" ? (mark[1] + mark[3]) / 2 : mark[1];
        if (Within(frame, x, y)) marks.push_back(mark);
    }
    return marks;
}

// Whether a mark lies among others to within some pixels in every number:
// the others sorted by their first number.
bool Among(const std::vector<double>& mark, const std::vector<std::vector<double>>& sorted, double pixels) {
    auto from = std::lower_bound(sorted.begin(), sorted.end(), mark[0] - pixels,
                                 [](const std::vector<double>& other, double x) { return other[0] < x; });
    for (auto other = from; other != sorted.end() && (*other)[0] <= mark[0] + pixels; ++other) {
        bool near = true;
        for (size_t i = 0; i < mark.size(); ++i) near = near && std::fabs(mark[i] - (*other)[i]) <= pixels;
        if (near) return true;
    }
    return false;
}

// 1500 view switches, the bay open all the way: a camera start, an event and
// a placement each, on a square of 9 km legs at 300 m, 250 ms frames.
std::string ViewSwitches() {
    std::string script =
        "set frame 250ms\nset clock 60000ms\nload\nstart\nadvance 500ms\n"
        "enter bomber 7 at 0 -9000 300 heading 0 speed 60\nadvance 500ms\npress 47\n";
    for (int i = 0; i < 750; ++i) {
        script += "press 80\npress 80\n";
        if (i % 150 == 149) script += "fly heading " + std::to_string((i / 150 + 1) * 90 % 360) + " speed 60\n";
    }
    return script + "press 47\nadvance 1000ms\nunload\n";
}

// A line of 100 hills 100 m apart flown low and slow along it, 250 ms frames:
// the chase camera behind meets a hill nearly every tick, about 1500 times.
std::string HillLine(char along) {
    std::string script = "set frame 250ms\nset clock 60000ms\nset ground 20\n";
    for (int i = 0; i < 100; ++i) {
        const std::string at = std::to_string(-10000 + 100 * i);
        script += "add hill " + (along == 'x' ? at + " 0" : "0 " + at) + " radius 300 height 109.5\n";
    }
    script += along == 'x' ? "load\nstart\nadvance 500ms\nenter bomber 7 at -10300 0 130 heading 270 speed 25\n"
                           : "load\nstart\nadvance 500ms\nenter bomber 7 at 0 -10300 130 heading 0 speed 25\n";
    return script + "advance 500ms\npress 47\nadvance 400000ms\npress 47\nadvance 1000ms\nunload\n";
}
std::string HillLineAlongX() { return HillLine('x'); }
std::string HillLineAlongY() { return HillLine('y'); }

// 40 minutes north in zigzags of 20 degrees, a leg of 20 s each way, at 40 m/s
// and 130 m over 100 hills along the way, 250 ms frames, the bay open all
// the way and a stick at the end.
std::string Zigzags() {
    std::string script = "set frame 250ms\nset clock 60000ms\nset ground 20\n";
    for (int i = 0; i < 100; ++i) {
        script += "add hill " + std::to_string(i % 2 == 0 ? -150 : 150) + " " + std::to_string(-48000 + 960 * i) +
                  " radius 220 height 109.5\n";
    }
    script += "load\nstart\nadvance 500ms\nenter bomber 7 at 0 -48500 130 heading 10 speed 40\nadvance 500ms\npress 47\n";
    for (int leg = 0; leg < 120; ++leg) {
        script += "advance 20000ms\nfly heading " + std::string(leg % 2 == 0 ? "350" : "10") + " speed 40\n";
    }
    return script + "press 69\nadvance 1000ms\npress 47\nadvance 1000ms\nunload\n";
}

// The labels of time marks drawn inside a frame, in the order placed: the
// text, and where it stands.
struct TimeLabel {
    std::string text;
    double x, y;
};
std::vector<TimeLabel> TimeLabelsInside(const std::string& svg, const picture::TextBox& frame) {
    std::vector<TimeLabel> labels;
    for (const DrawnText& text : DrawnTexts(svg)) {
        const picture::TextBox& box = text.box;
        if (text.cls == "label" && IsTime(text.text) && Within(frame, (box.left + box.right) / 2, (box.top + box.bottom) / 2))
            labels.push_back({text.text, box.left, box.top});
    }
    return labels;
}

// A long flight, and how near its bounded picture draws each mark of the
// picture of every call: as near as today's recorder keeps them on it.
struct LongFlight {
    const char* name;
    std::string (*script)();
    size_t panels;  // the main views, the height over time, the ridge's inset and two for each stick
    size_t sticks;
    // The least of each kind of mark the calls made: track points, probes,
    // camera fixes, placements. Some kind past its bound is merged.
    size_t made[4];
    // Pixels, in the main views and in the insets, for every mark but the
    // camera's placements; and for those, in any panel: view starts are
    // thinned as any other mark once they outgrow their room.
    double main, inset, placements;
    bool smaller;  // its picture is less than half the picture of every call
};
void PrintTo(const LongFlight& row, std::ostream* os) { *os << row.name; }

using Recorder = picture::FigureRecorder;
const LongFlight kLongFlights[] = {
    {"patrol", LongPatrol, 8, 2, {2 * Recorder::kMostTrackPoints, 3 * Recorder::kMostProbes, 0, 0}, 1.8, 0.5, 0.0, true},
    {"view_switches", ViewSwitches, 3, 0, {0, 0, 0, 1500}, 0.0, 0.5, 177.9, false},
    {"hill_line_along_x", HillLineAlongX, 4, 0, {0, 0, 0, 1500}, 0.0, 0.5, 19.0, false},
    {"hill_line_along_y", HillLineAlongY, 4, 0, {0, 0, 0, 1500}, 0.0, 0.5, 19.0, false},
    {"zigzags", Zigzags, 6, 1, {2 * Recorder::kMostTrackPoints, 2 * Recorder::kMostProbes, 0, 0}, 1.7, 0.6, 0.0, true},
};

// What the legend counts: the salvos and shots, the blocked probes and the
// re-attachments, each from the calls the flight made.
std::vector<std::string> LegendCounts(const picture::Figure& every, const sim::FlightCounts& counts) {
    size_t salvos = 0, blocked = 0;
    for (const picture::Stick& stick : every.sticks) salvos += stick.salvos.size();
    for (const picture::Probe& probe : every.probes) blocked += probe.blocked ? 1 : 0;
    const uint64_t shots = counts.byNative[sim::Index(sim::NativeId::SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW)];
    const uint64_t reattached = counts.byNative[sim::Index(sim::NativeId::GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS)];
    return {"aim point T: " + std::to_string(salvos) + " salvos, " + std::to_string(shots) + " shots (SHOOT_SINGLE_BULLET_...)",
            "blocked probe and its hit point (GET_SHAPE_TEST_RESULT): " + std::to_string(blocked),
            "re-attachment point: " + std::to_string(reattached) + " (GET_OFFSET_FROM_ENTITY_...)"};
}

class LongFlights : public SimTest, public ::testing::WithParamInterface<LongFlight> {};

// However long the flight, a front end's record keeps no call, no wait
// and a bounded figure, and its picture stays small; yet it
// shows what the picture of every mark shows: the same panels at the same
// scales, every event, stick, salvo and time mark named where it was, the
// legend's counts, and each mark the calls made, drawn or one near it.
TEST_P(LongFlights, KeepABoundedFigureThatShowsWhatEveryMarkWould) {
    const LongFlight& row = GetParam();
    WriteConfig(kDefaultControls);
    sim::SortieRecord record;
    record.Begin(true);
    const Recorder& recorder = *record.Picture();
    picture::FigureReader reader;
    size_t most[4] = {0, 0, 0, 0};
    sim::world.onCall = [&, traced = sim::world.onCall](const sim::CallRecord& call) {
        traced(call);
        reader.Read(call);
        const picture::Figure& kept = recorder.Kept();
        const size_t now[4] = {kept.track.size(), kept.probes.size(), kept.cameraFixes.size(), kept.placements.size()};
        for (int i = 0; i < 4; ++i) most[i] = std::max(most[i], now[i]);
    };
    std::string error;
    ASSERT_TRUE(FlySortie(row.script(), error)) << error;
    ASSERT_TRUE(record.End());
    EXPECT_TRUE(sim::world.calls.empty());
    ASSERT_GT(sim::world.counts.waits, 1000u);
    EXPECT_TRUE(sim::world.waits.empty());
    EXPECT_LE(sim::world.playerPath.points.size(), sim::PlayerPath::kMostPathPoints);
    const picture::Figure every = EveryMark(reader);
    const size_t count[4] = {every.track.size(), every.probes.size(), every.cameraFixes.size(), every.placements.size()};
    const size_t bound[4] = {Recorder::kMostTrackPoints, Recorder::kMostProbes, Recorder::kMostCameraFixes,
                             Recorder::kMostPlacements};
    bool pastABound = false;
    for (int i = 0; i < 4; ++i) {
        ASSERT_GE(count[i], row.made[i]) << i;
        pastABound = pastABound || count[i] > bound[i];
        EXPECT_LE(most[i], bound[i]) << i;
    }
    ASSERT_TRUE(pastABound) << "nothing was merged";

    const picture::Figure kept = picture::ExtractFigure(recorder, sim::world);
    ASSERT_EQ(kept.events.size(), every.events.size());
    for (size_t i = 0; i < kept.events.size(); ++i) {
        ASSERT_TRUE(kept.events[i].position && every.events[i].position) << i;
        ExpectSame(*kept.events[i].position, *every.events[i].position, "event " + std::to_string(i));
    }
    EXPECT_EQ(kept.hatches.size(), every.hatches.size());
    ASSERT_EQ(kept.sticks.size(), row.sticks);
    for (size_t i = 0; i < kept.sticks.size(); ++i) EXPECT_EQ(kept.sticks[i].salvos.size(), every.sticks[i].salvos.size());

    const std::string svg = picture::RenderSortieSvg(kept), all = picture::RenderSortieSvg(every);
    EXPECT_LT(svg.size(), 3000000u);
    EXPECT_LE(svg.size(), all.size());
    if (row.smaller) {
        EXPECT_GT(all.size(), 2 * svg.size());
    }
    const std::vector<PicturePanel> panels = Panels(svg), allPanels = Panels(all);
    ASSERT_EQ(panels.size(), allPanels.size());
    ASSERT_EQ(panels.size(), row.panels) << "the main views, the height over time, the ridge's inset and two for each stick";
    for (size_t i = 0; i < panels.size(); ++i) {
        const PicturePanel &panel = panels[i], &wanted = allPanels[i];
        EXPECT_EQ(panel.title, wanted.title);
        EXPECT_EQ(panel.scaleLines, wanted.scaleLines) << panel.title;
        EXPECT_EQ(panel.alongTicks, wanted.alongTicks) << panel.title;
        EXPECT_EQ(panel.labels, wanted.labels) << panel.title;
        EXPECT_EQ(panel.timeMarks.size(), wanted.timeMarks.size()) << panel.title;
        // The terrain through the hits, drawn from the side: over the same
        // stretches, to within a pixel at either end.
        std::vector<Shape> terrain, allTerrain;
        for (const Shape& line : Shapes(svg, "polyline", "terrain"))
            if (Within(panel.frame, line.points[0].x, line.points[0].y)) terrain.push_back(line);
        for (const Shape& line : Shapes(all, "polyline", "terrain"))
            if (Within(panel.frame, line.points[0].x, line.points[0].y)) allTerrain.push_back(line);
        ASSERT_EQ(terrain.size(), allTerrain.size()) << panel.title;
        for (size_t t = 0; t < terrain.size(); ++t) {
            EXPECT_NEAR(terrain[t].points.front().x, allTerrain[t].points.front().x, 1.0) << panel.title;
            EXPECT_NEAR(terrain[t].points.back().x, allTerrain[t].points.back().x, 1.0) << panel.title;
        }
        // Each time mark's label stands where the every-call picture has it.
        const std::vector<TimeLabel> times = TimeLabelsInside(svg, panel.frame), allTimes = TimeLabelsInside(all, panel.frame);
        ASSERT_EQ(times.size(), allTimes.size()) << panel.title;
        for (size_t t = 0; t < times.size(); ++t) {
            EXPECT_EQ(times[t].text, allTimes[t].text) << panel.title;
            EXPECT_NEAR(times[t].x, allTimes[t].x, 0.006) << panel.title << ": " << times[t].text;
            EXPECT_NEAR(times[t].y, allTimes[t].y, 0.006) << panel.title << ": " << times[t].text;
        }
        // Each mark of every call is drawn, or one near it (in an inset, one
        // on the same pixels); and each one drawn is one of them.
        const std::pair<const char*, const char*> marks[] = {
            {"circle", "trackpt"},  {"line", "probe-clear"}, {"line", "probe-blocked"}, {"line", "probe-beyond"},
            {"line", "hit"},        {"circle", "cam-chase"}, {"circle", "cam-bay"},     {"circle", "cam-reattached"},
            {"circle", "aim"},      {"line", "time"},        {"circle", "event-view"},  {"circle", "event-bay"},
            {"rect", "place-chase"}, {"polygon", "place-bay"}, {"polygon", "place-reattached"}};
        for (const auto& [element, cls] : marks) {
            auto drawn = MarksInside(svg, panel.frame, element, cls), made = MarksInside(all, panel.frame, element, cls);
            const double near = std::string(cls).rfind("place-", 0) == 0 ? row.placements : i < 2 ? row.main : row.inset;
            std::sort(drawn.begin(), drawn.end());
            std::sort(made.begin(), made.end());
            for (const std::vector<double>& mark : made)
                EXPECT_TRUE(Among(mark, drawn, near + 0.006))
                    << panel.title << ": no " << cls << " at " << mark[0] << ", " << mark[1];
            for (const std::vector<double>& mark : drawn)
                EXPECT_TRUE(Among(mark, made, 0.006)) << panel.title << ": " << cls << " at " << mark[0] << ", " << mark[1];
        }
    }
    std::vector<std::string> legend, allLegend;
    for (const DrawnText& text : DrawnTexts(svg)) if (text.cls == "legend") legend.push_back(text.text);
    for (const DrawnText& text : DrawnTexts(all)) if (text.cls == "legend") allLegend.push_back(text.text);
    EXPECT_EQ(legend, allLegend);
    // Its counts are the flight's, merged marks included.
    for (const std::string& line : LegendCounts(every, sim::world.counts))
        EXPECT_NE(std::find(legend.begin(), legend.end(), line), legend.end()) << line;
}

INSTANTIATE_TEST_SUITE_P(Flights, LongFlights, ::testing::ValuesIn(kLongFlights),
                         [](const ::testing::TestParamInfo<LongFlight>& flight) { return std::string(flight.param.name); });

// The terrain line through the hits of blocked probes joins those that lie
// close along a side view. When many blocked probes are merged, it still runs
// over the same stretches from the same ends: a camera kept behind a ridge
// lap after lap, after a brush with a ridge 50 km off that makes the ridge's
// inset coarse.
TEST_F(SortieSvg, MergedBlockedProbesKeepTheTerrainLinesRuns) {
    picture::FigureRecorder recorder;
    picture::FigureReader reader;
    uint64_t sequence = 0;
    auto take = [&](sim::NativeId id, std::vector<uint64_t> args, int32_t result, std::vector<float> written) {
        sim::CallRecord call;
        call.sequence = sequence++;
        call.native = sim::Index(id);
        call.args = std::move(args);
        call.result[0] = static_cast<uint32_t>(result);
        call.outFloats = std::move(written);
        recorder.Take(call);
        reader.Read(call);
    };
    int32_t handle = 0x100;
    auto blocked = [&](sim::Vec hit) {
        const sim::Vec from{hit.x, hit.y - 20.0f, hit.z + 5.0f}, to{hit.x, hit.y + 20.0f, hit.z - 5.0f};
        take(sim::NativeId::START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE,
             {FloatBits(from.x), FloatBits(from.y), FloatBits(from.z), FloatBits(to.x), FloatBits(to.y), FloatBits(to.z), 0, 0, 0},
             handle, {});
        take(sim::NativeId::GET_SHAPE_TEST_RESULT, {static_cast<uint32_t>(handle), 0, 0, 0, 0}, 2, {1.0f, hit.x, hit.y, hit.z});
        ++handle;
    };
    for (int i = 0; i < 10; ++i) blocked({0.0f, 50000.0f + 2.0f * i, 110.0f});
    for (int lap = 0; lap < 40; ++lap) {
        for (int i = 0; i < 200; ++i) blocked({0.0f, 0.5f * i + 0.01f * lap, 100.0f + static_cast<float>(i % 20)});
    }
    const picture::Figure kept = recorder.Finished(), every = reader.Finished();
    ASSERT_LT(kept.probes.size(), every.probes.size() / 2);
    const std::string svg = picture::RenderSortieSvg(kept), all = picture::RenderSortieSvg(every);
    const std::vector<Shape> terrain = Shapes(svg, "polyline", "terrain"), allTerrain = Shapes(all, "polyline", "terrain");
    ASSERT_EQ(terrain.size(), allTerrain.size());
    ASSERT_GE(terrain.size(), 2u) << "the side view and the ridge's inset";
    for (size_t t = 0; t < terrain.size(); ++t) {
        EXPECT_NEAR(terrain[t].points.front().x, allTerrain[t].points.front().x, 0.006) << t;
        EXPECT_NEAR(terrain[t].points.back().x, allTerrain[t].points.back().x, 0.006) << t;
    }
    // And the legend counts every blocked probe.
    EXPECT_NE(svg.find("blocked probe and its hit point (GET_SHAPE_TEST_RESULT): 8010"), std::string::npos);
}

// ---- the layout's edges, on figures made by hand

// A track through the points, a second apart.
picture::Figure TrackThrough(const std::vector<sim::Vec>& points) {
    picture::Figure figure;
    for (size_t i = 0; i < points.size(); ++i)
        figure.track.push_back({i, kBomber, points[i], i, 60000 + 1000 * static_cast<uint64_t>(i)});
    return figure;
}

// A stick of ten salvos north from y, a release point each side of the
// track 30 m apart salvo by salvo, each salvo aimed 100 m ahead.
picture::Stick StickAt(float x, float y, uint64_t clockMs, float apart = 4.0f) {
    picture::Stick stick;
    stick.bombType = "regular";
    for (int i = 0; i < 10; ++i) {
        const float along = y + 30.0f * static_cast<float>(i);
        picture::Salvo salvo;
        for (float side : {-apart / 2.0f, apart / 2.0f})
            salvo.shots.push_back({0, clockMs + 50 * static_cast<uint64_t>(i), {x + side, along, 130.0f}, {x, along + 100.0f, 20.0f}, 0, 100.0f});
        stick.salvos.push_back(salvo);
    }
    return stick;
}

// The main views run along x only when the flight spans clearly more of x
// than of y, so that a flight near a diagonal keeps y; the flight as the
// track and the events show it; without either, along what the path the
// world kept spans.
TEST_F(SortieSvg, TheMainViewsRunAlongXOnlyWhenTheFlightSpansClearlyMoreOfIt) {
    struct Row {
        const char* shows;
        std::vector<sim::Vec> track;
        std::vector<sim::Vec> path;
        bool alongX;
        std::vector<sim::Vec> events = {};  // placed on the path, as in the bay view
    } rows[] = {
        {"near the diagonal, a little more of x: along y", {{0, 0, 130}, {1050, 1000, 130}}, {}, false},
        {"clearly more of x: along x", {{0, 0, 130}, {1200, 1000, 130}}, {}, true},
        {"clearly more of y: along y", {{0, 0, 130}, {1000, 1200, 130}}, {}, false},
        {"no track: along the path, east", {}, {{0, 0, 130}, {5000, 100, 130}}, true},
        {"the track decides, not the path", {{0, 0, 130}, {0, 1000, 130}}, {{0, 0, 130}, {5000, 100, 130}}, false},
        {"a short track, events on the path far east: along x", {{0, 0, 130}, {0, 300, 130}},
         {{0, 0, 130}, {0, 300, 130}, {3000, 300, 130}}, true, {{2000, 300, 130}, {3000, 300, 130}}},
    };
    for (const Row& row : rows) {
        picture::Figure figure = TrackThrough(row.track);
        for (const sim::Vec& p : row.path) figure.path.push_back({1, p, 0});
        for (const sim::Vec& p : row.events) {
            picture::Event event;
            event.kind = picture::EventKind::BayClosed;
            event.position = p;
            event.place = picture::EventPlace::OnPath;
            figure.events.push_back(event);
        }
        const picture::Layout layout = picture::LayOutFigure(figure);
        EXPECT_EQ(layout.top.axes.alongX, row.alongX) << row.shows;
        EXPECT_EQ(layout.side.axes.alongX, row.alongX) << row.shows;
    }
}

// The side view shows 4 per cent more than the heights span, above and
// below, and from the side the water over the ground under the aircraft,
// above it when it flies under water.
TEST_F(SortieSvg, TheSideViewPadsItsHeightsAndShowsTheWaterAbove) {
    picture::Figure climb = TrackThrough({{0, 0, 100}, {0, 2000, 200}});
    const picture::Panel side = picture::LayOutFigure(climb).side;
    EXPECT_LE(side.vLow, 96.0);
    EXPECT_GE(side.vHigh, 204.0);

    picture::Figure underWater = TrackThrough({{0, 0, -30}, {0, 2000, -25}});
    underWater.terrain = sim::Terrain{};
    underWater.terrain->groundBase = -40.0f;
    underWater.terrain->waterLevel = 0.0f;
    const picture::Panel wet = picture::LayOutFigure(underWater).side;
    EXPECT_LE(wet.vLow, -40.0) << "the ground under it";
    EXPECT_GE(wet.vHigh, 0.0) << "the water over it";
}

// The ridge's inset is as tall as its room allows, at the finest scale at
// which the blocked probes' heights, a metre more each way, fit.
TEST_F(SortieSvg, TheRidgesInsetFitsItsHeightsInItsOwnRoom) {
    picture::Figure figure = TrackThrough({{0, 0, 130}, {0, 2000, 130}});
    for (float y : {500.0f, 520.0f, 540.0f}) {
        picture::Probe probe;
        probe.from = {0, y, 130};
        probe.to = {0, y - 50, 125};
        probe.resultSeen = probe.blocked = true;
        probe.hit = {0, y - 30, y == 520.0f ? 110.0f : 115.0f};
        figure.probes.push_back(probe);
    }
    const picture::Layout layout = picture::LayOutFigure(figure);
    ASSERT_TRUE(layout.ridge.has_value());
    const picture::Panel& ridge = *layout.ridge;
    EXPECT_LE(ridge.vLow, 109.0);
    EXPECT_GE(ridge.vHigh, 131.0);
    EXPECT_LE(ridge.height, picture::kInsetUpRoom.mostPixels);
    EXPECT_GT(ridge.height, picture::kInsetUpRoom.mostPixels / 2.5) << "a finer scale would fit";
}

// Rows of insets run as far as the picture is wide, or 1500 px when it is
// narrower; an inset goes on the next row only when it would run past that.
TEST_F(SortieSvg, InsetRowsWrapAtThePicturesWidthOrAt1500Px) {
    struct Row {
        const char* shows;
        bool diagonal;  // the main views narrow: the picture less than 1500 px wide
        // What the sticks fire, as their insets' titles name it: a weapon the
        // catalogue does not know makes them wider, so that two run past
        // 1500 px but not past the wider picture's width.
        const char* bombType;
    } rows[] = {{"a flight north, its picture wider than 1500 px", false, "inert bomb dummies"},
                {"a flight to the north-west, its picture narrower", true, "regular"}};
    for (const Row& row : rows) {
        std::vector<sim::Vec> track;
        picture::Figure figure;
        for (int s = 0; s < 7; ++s) {
            const float y = 2000.0f * static_cast<float>(s), x = row.diagonal ? -y : 0.0f;
            track.push_back({x, y, 130});
            figure.sticks.push_back(StickAt(x, y + 4.0f, 70000 + 10000 * static_cast<uint64_t>(s)));
            figure.sticks.back().bombType = row.bombType;
        }
        figure.track = TrackThrough(track).track;
        for (const sim::Vec& p : track) figure.path.push_back({1, p, 0});  // its legend row the widest
        const std::string svg = picture::RenderSortieSvg(figure);
        const std::vector<PicturePanel> panels = Panels(svg);
        picture::TextBox legend{1e300, 1e300, -1e300, -1e300};
        for (const DrawnText& text : DrawnTexts(svg)) {
            if (text.cls == "legend" || text.text == "Legend (source call in brackets)") legend = Union(legend, text.box);
        }
        double right = legend.right;
        std::vector<picture::TextBox> columns;  // each stick's two insets
        for (const PicturePanel& panel : panels) {
            if (panel.title.rfind("Inset ", 0) != 0) {
                right = std::max(right, panel.extent.right);
            } else if (panel.title.find("top view") != std::string::npos) {
                columns.push_back(panel.extent);
            } else {
                columns.back() = Union(columns.back(), panel.extent);
            }
        }
        EXPECT_EQ(right < 1500.0, row.diagonal) << row.shows << ": " << right;
        const double width = std::max(right, 1500.0);
        ASSERT_EQ(columns.size(), 7u) << row.shows;
        size_t rowsOfInsets = 1;
        for (size_t i = 1; i < columns.size(); ++i) {
            const picture::TextBox &before = columns[i - 1], &column = columns[i];
            if (column.top > before.top + 1.0) {
                ++rowsOfInsets;
                EXPECT_GT(before.right + 40.0 + (column.right - column.left), width - 1.0)
                    << row.shows << ": inset " << i + 1 << " would have fitted in the row before";
            } else {
                EXPECT_LE(column.right, width + 1.0) << row.shows << ": inset " << i + 1 << " runs past the row";
            }
        }
        EXPECT_GE(rowsOfInsets, 2u) << row.shows;
    }
}

// A side view whose height has the scale of its length says it is true to
// scale, and the scales and ratios print as finely as four decimals.
TEST_F(SortieSvg, ScaleLinesSayHeightTrueToScaleAndPrintFourDecimals) {
    struct Row {
        const char* shows;
        std::vector<sim::Vec> track;
        const char* sideScale;
    } rows[] = {
        {"2 m a pixel both ways", {{0, 0, 100}, {0, 2000, 500}}, "1 px = 2 m along y, 2 m in z: height true to scale"},
        {"a flight of 2.25 m", {{0, 0, 100}, {0, 2.25f, 140}}, "1 px = 0.0025 m along y, 0.2 m in z: height \u00D70.0125"},
    };
    for (const Row& row : rows) {
        const std::vector<PicturePanel> panels = Panels(picture::RenderSortieSvg(TrackThrough(row.track)));
        const PicturePanel* side = PanelTitled(panels, "Side view");
        ASSERT_NE(side, nullptr) << row.shows;
        ASSERT_FALSE(side->scaleLines.empty()) << row.shows;
        EXPECT_EQ(side->scaleLines[0], row.sideScale) << row.shows;
    }
}

// The legend names the path behind only when there is one.
TEST_F(SortieSvg, NoPathRowInTheLegendWithoutAPath) {
    const std::string row = "the game moved it, from where it was entered";
    picture::Figure figure = TrackThrough({{0, 0, 130}, {0, 2000, 130}});
    EXPECT_EQ(picture::RenderSortieSvg(figure).find(row), std::string::npos);
    figure.path.push_back({1, {0, 0, 130}, 0});
    figure.path.push_back({1, {0, 2000, 130}, 0});
    EXPECT_NE(picture::RenderSortieSvg(figure).find(row), std::string::npos);
}

// Where a label stands: the box of a label with this text in a panel, and
// the nearest of some points to it.
size_t NearestTo(const picture::TextBox& box, const std::vector<picture::Pixel>& points) {
    size_t nearest = 0;
    double least = 1e300;
    for (size_t i = 0; i < points.size(); ++i) {
        const double dx = std::max({box.left - points[i].x, 0.0, points[i].x - box.right});
        const double dy = std::max({box.top - points[i].y, 0.0, points[i].y - box.bottom});
        if (std::hypot(dx, dy) < least) {
            least = std::hypot(dx, dy);
            nearest = i;
        }
    }
    return nearest;
}
std::vector<picture::TextBox> LabelsInside(const std::string& svg, const picture::TextBox& frame, const std::string& text) {
    std::vector<picture::TextBox> boxes;
    for (const DrawnText& drawn : DrawnTexts(svg)) {
        const picture::TextBox& b = drawn.box;
        if (drawn.text == text && Within(frame, (b.left + b.right) / 2, (b.top + b.bottom) / 2)) boxes.push_back(b);
    }
    return boxes;
}

// The ridge is named at its lowest hit, from the side; a stick by its last
// aim point.
TEST_F(SortieSvg, TheRidgeIsNamedAtItsLowestHitAndAStickAtItsLastAim) {
    picture::Figure figure = TrackThrough({{0, 0, 130}, {0, 3000, 130}});
    const float heights[] = {112.0f, 104.0f, 118.0f};
    for (int i = 0; i < 3; ++i) {
        picture::Probe probe;
        probe.from = {0, 400.0f + 200.0f * static_cast<float>(i), 130};
        probe.to = {0, probe.from.y - 50, 125};
        probe.resultSeen = probe.blocked = true;
        probe.hit = {0, probe.from.y - 30, heights[i]};
        figure.probes.push_back(probe);
    }
    figure.sticks.push_back(StickAt(0, 1500, 80000));
    const std::string svg = picture::RenderSortieSvg(figure);
    const picture::Layout layout = picture::LayOutFigure(figure);
    for (const picture::Panel* panel : {&layout.side, &*layout.ridge}) {
        std::vector<picture::Pixel> hits;
        for (const picture::Probe& probe : figure.probes) hits.push_back(picture::PixelOf(*panel, probe.hit));
        const picture::TextBox frame{panel->left, panel->top, panel->left + panel->width, panel->top + panel->height};
        const auto labels = LabelsInside(svg, frame, "ridge: probes blocked here");
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(NearestTo(labels[0], hits), 1u) << "not at the lowest hit";
    }
    for (const picture::Panel* panel : {&layout.top, &layout.side}) {
        std::vector<picture::Pixel> aims;
        for (const picture::Salvo& salvo : figure.sticks[0].salvos) aims.push_back(picture::PixelOf(*panel, salvo.shots[0].to));
        const picture::TextBox frame{panel->left, panel->top, panel->left + panel->width, panel->top + panel->height};
        const auto labels = LabelsInside(svg, frame, "regular bombs, 80.0 s");
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(NearestTo(labels[0], aims), aims.size() - 1) << "not at the last aim point";
    }
}

// Events of one frame at one place share a label; of different frames at
// one place, each keeps its own; over time as well, where they lie 32 ms apart.
TEST_F(SortieSvg, EventsOfDifferentFramesAtOnePlaceKeepTheirLabels) {
    picture::Figure figure = TrackThrough({{0, 0, 130}, {0, 2000, 130}});
    figure.path = {{1, {0, 0, 130}, 0}, {1, {0, 2000, 130}, 100000}};
    using K = picture::EventKind;
    const sim::Vec here{0, 1000, 130};
    figure.events = {{1, 10, 70000, K::BayOpened, "", here}, {2, 10, 70000, K::ChaseView, "", here},
                     {3, 12, 70032, K::BayView, "", here}};
    const std::vector<PicturePanel> panels = Panels(picture::RenderSortieSvg(figure));
    for (const char* view : {"Top view", "Side view", "Height over time"}) {
        const PicturePanel* panel = PanelTitled(panels, view);
        ASSERT_NE(panel, nullptr);
        std::vector<std::string> labels = panel->labels;
        std::erase_if(labels, IsTime);
        EXPECT_EQ(labels, (std::vector<std::string>{"bay opened, chase view", "bay view"})) << view;
    }
}

// The note that A and B coincide comes only in a view of the stick where
// every salvo's two release points draw on one place, and in its header,
// where it covers none of the marks it is about.
TEST_F(SortieSvg, ANoteThatAAndBCoincideOnlyWhenTheyDo) {
    struct Row {
        const char* shows;
        sim::Vec b;  // B's offset from A
        bool fromAbove, fromTheSide;  // the note, in the stick's top and side view
    } rows[] = {
        {"side by side across the track: one place from the side", {4, 0, 0}, false, true},
        {"one behind the other along the track: apart in both", {0, 4, 0}, false, false},
        {"one above the other: one place from above", {0, 0, -2}, true, false},
    };
    const std::string note = "A and B coincide in this view: they lie side by side across the track";
    for (const Row& row : rows) {
        picture::Figure figure = TrackThrough({{0, 0, 130}, {0, 2000, 130}});
        figure.sticks.push_back(StickAt(0, 1004, 80000, 0.0f));  // a stick with insets of its own
        for (picture::Salvo& salvo : figure.sticks[0].salvos) {
            sim::Vec& b = salvo.shots[1].from;
            b = {b.x + row.b.x, b.y + row.b.y, b.z + row.b.z};
        }
        const std::string svg = picture::RenderSortieSvg(figure);
        const std::vector<PicturePanel> panels = Panels(svg);
        ASSERT_EQ(panels.size(), 4u) << row.shows;
        auto noted = [&](const PicturePanel& panel) {
            return std::count_if(panel.scaleLines.begin(), panel.scaleLines.end(), [&](const std::string& line) {
                return line.size() >= note.size() && line.compare(line.size() - note.size(), note.size(), note) == 0;
            });
        };
        EXPECT_EQ(noted(panels[2]), row.fromAbove ? 1 : 0) << row.shows;
        EXPECT_EQ(noted(panels[3]), row.fromTheSide ? 1 : 0) << row.shows;
        EXPECT_EQ(svg.find("coincide") != std::string::npos, row.fromAbove || row.fromTheSide) << row.shows;
    }
}

TEST_F(SortieSvg, NumbersAreFixedTwoDecimals) {
    struct Row {
        double value;
        const char* text;
    } rows[] = {
        {0.0, "0.00"},         {-0.004, "0.00"},          {-0.5, "-0.50"},
        {2.5, "2.50"},         {-1400.126, "-1400.13"},   {99.999, "100.00"},
        {std::nan(""), "0.00"}, {1e300, "0.00"},
    };
    for (const Row& row : rows) EXPECT_EQ(picture::SvgNumber(row.value), row.text) << row.value;
}

// The bay opened on the last frame: no position was recorded, and the note
// that says so stands in the side view's header, off the path it speaks of.
TEST_F(SortieSvg, TheNoteOfNoPositionsCoversNoPanel) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(R"(
load
start
enter bomber 7 at 0 -1400 130 heading 0 speed 60
advance 4000ms
press 47
unload
)", error)) << error;
    const std::string svg = picture::RenderSortieSvg(sim::world);
    const std::string note = "No positions were recorded: behind, the path the game kept.";
    std::vector<picture::TextBox> notes;
    for (const DrawnText& text : DrawnTexts(svg)) {
        if (text.text == note) notes.push_back(text.box);
    }
    ASSERT_EQ(notes.size(), 1u);
    const std::vector<PicturePanel> panels = Panels(svg);
    const PicturePanel* side = PanelTitled(panels, "Side view");
    ASSERT_NE(side, nullptr);
    EXPECT_NE(std::find(side->scaleLines.begin(), side->scaleLines.end(), note), side->scaleLines.end());
    for (const PicturePanel& panel : panels) EXPECT_FALSE(notes[0].Overlaps(panel.frame)) << panel.title;
}

TEST_F(SortieSvg, AnEmptyTraceStillGivesADocument) {
    const std::string svg = RenderSortieSvg(std::vector<sim::CallRecord>{});
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("No positions were recorded."), std::string::npos);
    EXPECT_EQ(svg.compare(svg.size() - 7, 7, "</svg>\n"), 0);
}

}  // namespace
