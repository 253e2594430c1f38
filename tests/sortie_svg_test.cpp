// The sortie picture: a short flight through the real plug-in, then the
// figure's points and the SVG's aim markers checked against the call trace.
#include "sim/picture/sortie_svg.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <cstring>

#include "host/entry.h"
#include "sim/language/sortie.h"
#include "tests/sim_fixture.h"

namespace {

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

std::filesystem::path Source(const char* file) { return std::filesystem::path(SKYHATCH_SOURCE_DIR) / file; }

// Every text in an SVG as the picture's own estimate boxes it.
struct DrawnText {
    std::string text;
    sim::SortieTextBox box;
};

std::string Unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), plain);
    }
    return text;
}

// An attribute of the element that begins at the given place.
std::string Attribute(const std::string& svg, size_t element, const std::string& name) {
    size_t close = svg.find('>', element);
    size_t at = svg.find(" " + name + "=\"", element);
    if (at == std::string::npos || at > close) return "";
    at += name.size() + 3;
    return svg.substr(at, svg.find('"', at) - at);
}

std::vector<DrawnText> DrawnTexts(const std::string& svg) {
    std::vector<DrawnText> texts;
    for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        size_t from = svg.find('>', at) + 1;
        std::string text = Unescaped(svg.substr(from, svg.find("</text>", from) - from));
        std::string transform = Attribute(svg, at, "transform");  // rotate(ANGLE X Y)
        double rotate = transform.empty() ? 0.0 : std::stod(transform.substr(7));
        texts.push_back({text, sim::SortieTextExtent(std::stod(Attribute(svg, at, "x")), std::stod(Attribute(svg, at, "y")),
                                                     text, Attribute(svg, at, "class"),
                                                     Attribute(svg, at, "text-anchor"), rotate)});
    }
    return texts;
}

// A time mark's label: seconds, perhaps with tenths.
bool IsTime(const std::string& text) {
    size_t digits = text.find_first_not_of("0123456789.");
    return digits != std::string::npos && digits > 0 && text.substr(digits) == " s";
}

void ExpectSame(sim::Vec actual, sim::Vec expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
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
    const sim::SortieFigure figure = sim::ExtractSortieFigure(sim::world.calls);

    // Every shot, salvo by salvo: A and B from the start arguments, T from the end.
    auto shootCalls = CallsNamed(kShoot);
    ASSERT_EQ(shootCalls.size(), 20u);
    ASSERT_EQ(figure.sticks.size(), 1u);
    const sim::SortieStick& stick = figure.sticks[0];
    ASSERT_EQ(stick.salvos.size(), 10u);
    size_t next = 0;
    for (const sim::SortieSalvo& salvo : stick.salvos) {
        ASSERT_EQ(salvo.shots.size(), 2u);
        for (const sim::SortieShot& shot : salvo.shots) {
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
        const sim::SortieProbe& probe = figure.probes[i];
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
    for (const sim::SortiePlacement& p : figure.placements) {
        if (p.kind == sim::CameraPlacement::Reattached) {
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
    const std::string svg = sim::RenderSortieSvg(figure);
    EXPECT_EQ(svg, sim::RenderSortieSvg(sim::world.calls));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 "), std::string::npos);
    const sim::SortieLayout layout = sim::LayOutSortieFigure(figure);
    ASSERT_TRUE(layout.stickTop && layout.stickSide && layout.ridge);
    struct View {
        const char* name;
        const sim::SortiePanel& panel;
        bool top;
    } views[] = {{"top", layout.top, true},
                 {"side", layout.side, false},
                 {"stick top", *layout.stickTop, true},
                 {"stick side", *layout.stickSide, false}};
    for (const View& view : views) {
        for (const sim::CallRecord* call : shootCalls) {
            double x = view.panel.X(call->Float(4));
            double y = view.panel.Y(view.top ? call->Float(3) : call->Float(5));
            EXPECT_TRUE(view.panel.Contains(x, y)) << view.name << " view leaves out shot " << call->sequence;
            std::string marker =
                "<circle class=\"aim\" cx=\"" + sim::SvgNumber(x) + "\" cy=\"" + sim::SvgNumber(y) + "\"";
            EXPECT_NE(svg.find(marker), std::string::npos) << view.name << " view: no " << marker;
        }
    }
}

// What a player sees change, in the order of its calls, each at the
// aircraft's recorded position nearest in time.
TEST_F(SortieSvg, EventsComeFromTheirCallsAtTheRecordedTrack) {
    Fly();
    const sim::SortieFigure figure = sim::ExtractSortieFigure(sim::world);
    using K = sim::SortieEventKind;
    struct Expected {
        K kind;
        const char* call;
    } expected[] = {{K::ChaseView, "ATTACH_CAM_TO_VEHICLE_BONE"},
                    {K::BayOpened, "OPEN_BOMB_BAY_DOORS"},
                    {K::BayClosed, "CLOSE_BOMB_BAY_DOORS"},
                    {K::GameCamera, "RENDER_SCRIPT_CAMS"}};
    ASSERT_EQ(figure.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const sim::SortieEvent& event = figure.events[i];
        EXPECT_EQ(event.kind, expected[i].kind) << i;
        bool fromItsCall = false;
        for (const sim::CallRecord* call : CallsNamed(expected[i].call)) fromItsCall |= call->sequence == event.sequence;
        EXPECT_TRUE(fromItsCall) << i << ": not a " << expected[i].call;
        ASSERT_TRUE(event.position.has_value()) << i;
        bool onTrack = false;
        for (const sim::SortieTrackPoint& p : figure.track) {
            onTrack |= p.position.x == event.position->x && p.position.y == event.position->y &&
                       p.position.z == event.position->z;
        }
        EXPECT_TRUE(onTrack) << i;
    }
    ASSERT_TRUE(figure.terrain.has_value());
    EXPECT_EQ(figure.terrain->groundBase, 20.0f);
    ASSERT_EQ(figure.terrain->hills.size(), 1u);
}

// No text lies over another, every one inside the picture, as their boxes
// are estimated from font size and characters; in the demo and the turn no
// time or event label had to be left out for want of room.
struct Crowd {
    const char* name;
    const char* file;    // under the source tree, or
    const char* script;  // the script itself
    bool everyLabel;
};
const Crowd kCrowds[] = {
    {"demo", "sim/sorties/demo.sortie", nullptr, true},
    {"turn", "sim/sorties/turn.sortie", nullptr, true},
    {"crowded", nullptr, kCrowdedSortie, false},
};

void PrintTo(const Crowd& row, std::ostream* os) { *os << row.name; }

class SortieSvgLabels : public SimTest, public ::testing::WithParamInterface<Crowd> {};

TEST_P(SortieSvgLabels, NoTwoTextsOverlap) {
    const Crowd& row = GetParam();
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(row.file ? ReadFile(Source(row.file)) : std::string(row.script), error)) << error;
    const std::string svg = sim::RenderSortieSvg(sim::world);
    const sim::SortieLayout layout = sim::LayOutSortieFigure(sim::ExtractSortieFigure(sim::world));
    const std::vector<DrawnText> texts = DrawnTexts(svg);
    ASSERT_GT(texts.size(), 50u);
    for (size_t i = 0; i < texts.size(); ++i) {
        const sim::SortieTextBox& a = texts[i].box;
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

INSTANTIATE_TEST_SUITE_P(Sorties, SortieSvgLabels, ::testing::ValuesIn(kCrowds),
                         [](const ::testing::TestParamInfo<Crowd>& sortie) { return std::string(sortie.param.name); });

// The top views have one scale on both axes, so a turn of 45 degrees to the
// left is drawn at 45 degrees: north-west is up and to the right.
TEST_F(SortieSvg, TheTurnIsDrawnTrueToItsHeading) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(ReadFile(Source("sim/sorties/turn.sortie")), error)) << error;
    const sim::SortieFigure figure = sim::ExtractSortieFigure(sim::world);
    const sim::SortieLayout layout = sim::LayOutSortieFigure(figure);
    ASSERT_TRUE(layout.stickTop.has_value());
    for (const sim::SortiePanel* panel : {&layout.top, &*layout.stickTop}) {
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
        const std::string svg = sim::RenderSortieSvg(game);
        EXPECT_LT(svg.size(), 1000000u) << row.what;
        EXPECT_EQ(svg.compare(svg.size() - 7, 7, "</svg>\n"), 0) << row.what;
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
    for (const Row& row : rows) EXPECT_EQ(sim::SvgNumber(row.value), row.text) << row.value;
}

TEST_F(SortieSvg, AnEmptyTraceStillGivesADocument) {
    const std::string svg = sim::RenderSortieSvg(std::vector<sim::CallRecord>{});
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("No positions were recorded."), std::string::npos);
    EXPECT_EQ(svg.compare(svg.size() - 7, 7, "</svg>\n"), 0);
}

}  // namespace
