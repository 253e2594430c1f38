// The shipped demo sortie flown on the Linux build: what ./dev demo shows must
// keep showing what the plug-in does.
#include <algorithm>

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

}  // namespace
