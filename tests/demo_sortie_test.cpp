// The shipped demo sortie flown on the Linux build, and the sortie language's
// refusals: what ./dev demo shows must keep showing what the plug-in does.
#include <algorithm>

#include "sim/sortie.h"
#include "tests/sim_fixture.h"

namespace {

class DemoSortie : public SimTest {};

TEST_F(DemoSortie, ShowsTheExampleRunTheRidgeBothViewsAndAStickIntoTheSea) {
    const std::filesystem::path source = SKYHATCH_SOURCE_DIR;
    WriteConfig(ReadFile(source / "release/Skyhatch.ini"));

    std::string error;
    ASSERT_TRUE(FlySortie(ReadFile(source / "sim/sorties/demo.sortie"), error)) << error;

    // The log, its chase-view lines aside, holds the example run in order.
    const std::vector<std::string> example = {
        "control toggle bombing 47", "control change camera 80", "control change bomb model 74",
        "control return to game camera 79", "control 74 is INPUT_VEH_HEADLIGHT",
        "control 80 is INPUT_VEH_CIN_CAM", "control 79 is INPUT_VEH_LOOK_BEHIND",
        "control 47 is INPUT_DETONATE", "start camera", "open bay doors", "drop bombs on target",
        "close bay doors", "stop camera when toggle bombing", "stopping bomber camera"};
    size_t next = 0;
    for (const std::string& line : LogLines()) {
        if (line.rfind("matrix rotated", 0) == 0) continue;
        if (next < example.size() && line == example[next]) ++next;
    }
    EXPECT_EQ(next, example.size()) << "missing from the log: " << example[std::min(next, example.size() - 1)];

    // The ridge blocked the chase camera and it was moved in front of it.
    EXPECT_FALSE(CallsNamed("GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS").empty());
    // Both views were flown: one bay-view attachment among the chase ones.
    int bayViews = 0;
    for (const sim::CallRecord* attach : CallsNamed("ATTACH_CAM_TO_VEHICLE_BONE")) {
        bayViews += attach->Float(4) == -125.0f;
    }
    EXPECT_EQ(bayViews, 1);
    // The cycle announced the next type before the first release.
    ASSERT_FALSE(sim::world.helpBoxes.empty());
    EXPECT_EQ(sim::world.helpBoxes.back().components, std::vector<std::string>{"Cluster"});
    // One stick over the sea: every bomb aims at the water surface.
    EXPECT_EQ(CallsNamed("GET_WATER_HEIGHT_NO_WAVES").size(), 1u);
    std::vector<const sim::CallRecord*> shots = CallsNamed(kShoot);
    ASSERT_EQ(shots.size(), 20u);
    for (const sim::CallRecord* shot : shots) EXPECT_EQ(shot->Float(5), 0.0f);
    EXPECT_EQ(sim::world.sounds.size(), 1u);
    EXPECT_EQ(sim::host.unregisterCalls, 1);
}

TEST_F(DemoSortie, AMalformedLineIsRefusedWithItsNumberBeforeAnythingRuns) {
    struct Row {
        const char* shows;
        const char* script;
        const char* error;
    } rows[] = {
        {"an unknown action", "load\nfly away\n", "line 2: expected 'fly heading {n} speed {n}'"},
        {"a word never used", "load\n\n  jump 47\n", "line 3: unknown action 'jump'"},
        {"a duration without its unit", "load\nadvance 250\n", "line 2: '250' is not a duration such as 250ms"},
        {"a control that is not a number", "press G\n", "line 1: 'G' is not a whole number"},
        {"a word too many", "load\nstart now\n", "line 2: expected 'start'"},
        {"a number with trailing letters", "set ground 42.0m\n", "line 1: '42.0m' is not a number"},
    };
    for (const Row& row : rows) {
        std::vector<sim::SortieStep> steps;
        std::string error;
        EXPECT_FALSE(sim::ParseSortie(row.script, steps, error)) << row.shows;
        EXPECT_EQ(error, row.error) << row.shows;
        EXPECT_TRUE(steps.empty()) << row.shows;
    }
    EXPECT_EQ(sim::host.registerCalls, 0);

    std::vector<sim::SortieStep> steps;
    std::string error;
    EXPECT_TRUE(sim::ParseSortie("# a comment\nload   # and another\n\nadvance 16ms\n", steps, error));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].line, 4);
}

}  // namespace
