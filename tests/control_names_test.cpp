// The control name table: every control number gives the game's own name, as
// the control data of the current game lists it, and numbers without an entry
// give the fallback that shows ERROR in blue.
#include <algorithm>
#include <climits>

#include "tests/control_data.h"
#include "tests/sim_fixture.h"

namespace {

// Holds the control name table to the control data, and follows its names from DescribeControl
// into the log, the format buffer and the help box. The ControlNames tests call DescribeControl
// directly, so their fixture opens the log itself. The HelpBoxNames cases instead write a
// configuration, start the plug-in and press the toggle, then read the box and the log. Both
// groups count on one log line for each control described, in the order of the calls.
class ControlNames : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        OpenLog();
    }
};

TEST_F(ControlNames, EveryControlGivesTheNameTheDataLists) {
    const std::vector<ControlData> rows = ReadControlData();
    // The loop below uses the control number as an index into rows, so a shorter data file must
    // stop the test here.
    ASSERT_EQ(rows.size(), static_cast<size_t>(kControlCount));

    for (int id = 0; id < kControlCount; ++id) {
        const ControlData& row = rows[static_cast<size_t>(id)];
        // Position and number have to agree before anything else is compared; after one skipped
        // number, each later name would be held against the wrong entry.
        ASSERT_EQ(row.id, std::to_string(id)) << "the data skips or repeats a number";
        EXPECT_EQ(row.name.rfind("INPUT_", 0), 0u) << row.name;
        EXPECT_EQ(row.name.find(' '), std::string::npos) << row.name;
        // A table entry carries name and number, as in "INPUT_NEXT_CAMERA = 0", while
        // DescribeControl gives only the part before " = ".
        EXPECT_EQ(std::string(controlNameTable[id]), row.name + " = " + row.id);
        EXPECT_EQ(DescribeControl(id), row.name) << "control " << id;
    }

    std::vector<std::string> lines = LogLines();
    // One call a control was made above, so an equal count also shows that nothing else was
    // logged. It keeps rows[id] in range too.
    ASSERT_EQ(lines.size(), rows.size());
    for (size_t id = 0; id < lines.size(); ++id) {
        EXPECT_EQ(lines[id], "control " + rows[id].id + " is " + rows[id].name);
    }

    // The bounds on log and help line lengths rest on these: control 289 has
    // the longest name, and the shortest has 9 characters.
    auto byLength = [](const ControlData& a, const ControlData& b) { return a.name.size() < b.name.size(); };
    // max_element gives the first of equally long names, so a later control that ties with 289
    // passes unnoticed, but a longer one fails.
    auto longest = std::max_element(rows.begin(), rows.end(), byLength);
    EXPECT_EQ(longest->id, "289");
    EXPECT_EQ(longest->name.size(), 43u);
    EXPECT_EQ(std::min_element(rows.begin(), rows.end(), byLength)->name.size(), 9u);
}

TEST_F(ControlNames, DescribingAControlLogsItsNameAndLeavesTheLineInTheFormatBuffer) {
    struct Row {
        const char* shows;
        ControlId id;
        // The fallback lacks its outer tildes because the help line adds them around every name:
        // "b~ERROR~w" becomes "~b~ERROR~w~", which reads as a colour code, the word, and a second
        // code.
        const char* name;
    } rows[] = {
        {"first entry", 0, "INPUT_NEXT_CAMERA"},
        {"the usual toggle control", 47, "INPUT_DETONATE"},
        {"the longest name comes out whole", 289, "INPUT_REPLAY_START_STOP_RECORDING_SECONDARY"},
        {"the last number older game builds shared", 336, "INPUT_VEH_SLOWMO_DOWN_ONLY"},
        {"337 is today's hydraulics toggle", 337, "INPUT_VEH_HYDRAULICS_CONTROL_TOGGLE"},
        {"the map point of interest moved to 348", 348, "INPUT_MAP_POI"},
        {"the game's own bomb-bay control", 355, "INPUT_VEH_FLY_BOMB_BAY"},
        {"the last the FiveM list has", 360, "INPUT_HUDMARKER_SELECT"},
        {"the first of the four newer controls", 361, "INPUT_EAT_SNACK"},
        {"last entry", 364, "INPUT_VEH_SHIFT_GEAR_DOWN"},
        {"one past the table", 365, "b~ERROR~w"},
        {"negative", -1, "b~ERROR~w"},
        {"largest 32-bit value", INT_MAX, "b~ERROR~w"},
        {"smallest 32-bit value", INT_MIN, "b~ERROR~w"},
    };
    // The log is read whole after each row and keeps growing, so the expected count runs across
    // the rows: 1 after the first, 2 after the second.
    size_t lineCount = 0;
    for (const Row& row : rows) {
        const std::string line = "control " + std::to_string(row.id) + " is " + row.name;
        EXPECT_EQ(DescribeControl(row.id), row.name) << row.shows;
        // The caller formats its help line after the call, so the buffer must
        // hold the log line by then, not the name.
        ASSERT_NE(plugin.formatBuffer, nullptr);
        EXPECT_EQ(std::string(plugin.formatBuffer), line) << row.shows;
        std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), ++lineCount) << row.shows;
        EXPECT_EQ(lines.back(), line) << row.shows;
    }
}

// The help box as a player sees it for a given configuration file.
struct HelpCase {
    const char* shows;
    // The numbers stand in the order toggle, camera mode, bomb model, return to game camera. The
    // box lists bomb model, camera mode, return, toggle, so "47 80 365 79" shows 365, 80, 79, 47.
    const char* config;  // nullptr: no configuration file
    // Must match the first number in config, or be 0 without a file; otherwise the press doesn't
    // open bombing mode.
    ControlId toggle;
    const char* helpLines[4];
    // In the order of helpLines, one log line for each.
    const char* controlLines[4];
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HelpCase. Without it, a failing case is printed as raw bytes.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.shows; }

class HelpBoxNames : public SimTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpBoxNames, FirstOpeningShowsTheConfiguredControls) {
    const HelpCase& c = GetParam();
    SCOPED_TRACE(c.shows);
    // Has to come before LoadAndStart, so that the plug-in finds the file when it starts.
    if (c.config != nullptr) WriteConfig(c.config);
    EnterBomber();
    LoadAndStart();

    Press(c.toggle);  // opens bombing mode

    ASSERT_EQ(sim::world.helpBoxes.size(), 1u);
    EXPECT_EQ(sim::world.helpBoxes[0].components,
              std::vector<std::string>(std::begin(c.helpLines), std::end(c.helpLines)));
    std::vector<std::string> lines = LogLines();
    // Four lines come before the control lines, which are the fifth to the eighth. More may
    // follow, but fewer than eight would put the iterators below past the end.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 8),
              std::vector<std::string>(std::begin(c.controlLines), std::end(c.controlLines)));
}

// A number outside the table changes only its own line; the other three keep their names. Apart
// from the first case, the four numbers differ, so a mix-up between controls shows.
INSTANTIATE_TEST_SUITE_P(
    Configurations, HelpBoxNames,
    ::testing::Values(
        HelpCase{"no configuration file: all four controls are 0",
                 nullptr,
                 0,
                 {"~INPUT_NEXT_CAMERA~ change bomb model~n~",
                  "~INPUT_NEXT_CAMERA~ chnage camera mode~n~",
                  "~INPUT_NEXT_CAMERA~ return to game camera~n~",
                  "~INPUT_NEXT_CAMERA~ toggle bombing mode~n~"},
                 {"control 0 is INPUT_NEXT_CAMERA", "control 0 is INPUT_NEXT_CAMERA",
                  "control 0 is INPUT_NEXT_CAMERA", "control 0 is INPUT_NEXT_CAMERA"}},
        HelpCase{"a control past the table shows ERROR in blue",
                 "47 80 365 79",
                 47,
                 {"~b~ERROR~w~ change bomb model~n~", "~INPUT_VEH_CIN_CAM~ chnage camera mode~n~",
                  "~INPUT_VEH_LOOK_BEHIND~ return to game camera~n~",
                  "~INPUT_DETONATE~ toggle bombing mode~n~"},
                 {"control 365 is b~ERROR~w", "control 80 is INPUT_VEH_CIN_CAM",
                  "control 79 is INPUT_VEH_LOOK_BEHIND", "control 47 is INPUT_DETONATE"}},
        HelpCase{"today's numbers: the game's bomb-bay control as toggle, 337 and 348 as moved",
                 "355 337 348 360",
                 355,
                 {"~INPUT_MAP_POI~ change bomb model~n~",
                  "~INPUT_VEH_HYDRAULICS_CONTROL_TOGGLE~ chnage camera mode~n~",
                  "~INPUT_HUDMARKER_SELECT~ return to game camera~n~",
                  "~INPUT_VEH_FLY_BOMB_BAY~ toggle bombing mode~n~"},
                 {"control 348 is INPUT_MAP_POI", "control 337 is INPUT_VEH_HYDRAULICS_CONTROL_TOGGLE",
                  "control 360 is INPUT_HUDMARKER_SELECT", "control 355 is INPUT_VEH_FLY_BOMB_BAY"}},
        HelpCase{"a negative control does too",
                 "47 -1 74 79",
                 47,
                 {"~INPUT_VEH_HEADLIGHT~ change bomb model~n~", "~b~ERROR~w~ chnage camera mode~n~",
                  "~INPUT_VEH_LOOK_BEHIND~ return to game camera~n~",
                  "~INPUT_DETONATE~ toggle bombing mode~n~"},
                 {"control 74 is INPUT_VEH_HEADLIGHT", "control -1 is b~ERROR~w",
                  "control 79 is INPUT_VEH_LOOK_BEHIND", "control 47 is INPUT_DETONATE"}}));

}  // namespace
