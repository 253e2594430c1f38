// The sortie picture: a short flight through the real plug-in, then the
// figure's points and the SVG's aim markers checked against the call trace.
#include "sim/sortie_svg.h"

#include <cmath>
#include <map>

#include "host/entry.h"
#include "sim/sortie.h"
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

void ExpectSame(sim::Vec actual, sim::Vec expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

sim::Vec Args(const sim::CallRecord& call, size_t first) {
    return sim::Vec{call.Float(first), call.Float(first + 1), call.Float(first + 2)};
}

bool Inside(const sim::SortiePanel& panel, double x, double y) {
    return x >= panel.left && x <= panel.left + panel.width && y >= panel.top && y <= panel.top + panel.height;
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
            ExpectSame(shot.from, Args(call, 0), "release point of shot " + std::to_string(next));
            ExpectSame(shot.to, Args(call, 3), "aim point of shot " + std::to_string(next));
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
        ExpectSame(figure.track[i].position, ResultVec(call), "track point " + std::to_string(i));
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
        ExpectSame(probe.from, Args(call, 0), what + " from");
        ExpectSame(probe.to, Args(call, 3), what + " to");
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
        ExpectSame(reattached[i], Args(*offsets[i], 1), "re-attachment " + std::to_string(i));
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
            EXPECT_TRUE(Inside(view.panel, x, y)) << view.name << " view leaves out shot " << call->sequence;
            std::string marker =
                "<circle class=\"aim\" cx=\"" + sim::SvgNumber(x) + "\" cy=\"" + sim::SvgNumber(y) + "\"";
            EXPECT_NE(svg.find(marker), std::string::npos) << view.name << " view: no " << marker;
        }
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
