// The control name table: every control number gives the game's own name,
// and numbers without an entry give the fallback that shows ERROR in blue.
#include <algorithm>
#include <climits>

#include "tests/sim_fixture.h"

namespace {

// The game's control list, ten controls to a string, in control order.
const char* const kNamesByTens[] = {
    // 0 to 9
    "INPUT_NEXT_CAMERA, INPUT_LOOK_LR, INPUT_LOOK_UD, INPUT_LOOK_UP_ONLY, "
    "INPUT_LOOK_DOWN_ONLY, INPUT_LOOK_LEFT_ONLY, INPUT_LOOK_RIGHT_ONLY, "
    "INPUT_CINEMATIC_SLOWMO, INPUT_SCRIPTED_FLY_UD, INPUT_SCRIPTED_FLY_LR",
    // 10 to 19
    "INPUT_SCRIPTED_FLY_ZUP, INPUT_SCRIPTED_FLY_ZDOWN, INPUT_WEAPON_WHEEL_UD, "
    "INPUT_WEAPON_WHEEL_LR, INPUT_WEAPON_WHEEL_NEXT, INPUT_WEAPON_WHEEL_PREV, "
    "INPUT_SELECT_NEXT_WEAPON, INPUT_SELECT_PREV_WEAPON, INPUT_SKIP_CUTSCENE, "
    "INPUT_CHARACTER_WHEEL",
    // 20 to 29
    "INPUT_MULTIPLAYER_INFO, INPUT_SPRINT, INPUT_JUMP, INPUT_ENTER, INPUT_ATTACK, "
    "INPUT_AIM, INPUT_LOOK_BEHIND, INPUT_PHONE, INPUT_SPECIAL_ABILITY, "
    "INPUT_SPECIAL_ABILITY_SECONDARY",
    // 30 to 39
    "INPUT_MOVE_LR, INPUT_MOVE_UD, INPUT_MOVE_UP_ONLY, INPUT_MOVE_DOWN_ONLY, "
    "INPUT_MOVE_LEFT_ONLY, INPUT_MOVE_RIGHT_ONLY, INPUT_DUCK, INPUT_SELECT_WEAPON, "
    "INPUT_PICKUP, INPUT_SNIPER_ZOOM",
    // 40 to 49
    "INPUT_SNIPER_ZOOM_IN_ONLY, INPUT_SNIPER_ZOOM_OUT_ONLY, "
    "INPUT_SNIPER_ZOOM_IN_SECONDARY, INPUT_SNIPER_ZOOM_OUT_SECONDARY, INPUT_COVER, "
    "INPUT_RELOAD, INPUT_TALK, INPUT_DETONATE, INPUT_HUD_SPECIAL, INPUT_ARREST",
    // 50 to 59
    "INPUT_ACCURATE_AIM, INPUT_CONTEXT, INPUT_CONTEXT_SECONDARY, INPUT_WEAPON_SPECIAL, "
    "INPUT_WEAPON_SPECIAL_TWO, INPUT_DIVE, INPUT_DROP_WEAPON, INPUT_DROP_AMMO, "
    "INPUT_THROW_GRENADE, INPUT_VEH_MOVE_LR",
    // 60 to 69
    "INPUT_VEH_MOVE_UD, INPUT_VEH_MOVE_UP_ONLY, INPUT_VEH_MOVE_DOWN_ONLY, "
    "INPUT_VEH_MOVE_LEFT_ONLY, INPUT_VEH_MOVE_RIGHT_ONLY, INPUT_VEH_SPECIAL, "
    "INPUT_VEH_GUN_LR, INPUT_VEH_GUN_UD, INPUT_VEH_AIM, INPUT_VEH_ATTACK",
    // 70 to 79
    "INPUT_VEH_ATTACK2, INPUT_VEH_ACCELERATE, INPUT_VEH_BRAKE, INPUT_VEH_DUCK, "
    "INPUT_VEH_HEADLIGHT, INPUT_VEH_EXIT, INPUT_VEH_HANDBRAKE, INPUT_VEH_HOTWIRE_LEFT, "
    "INPUT_VEH_HOTWIRE_RIGHT, INPUT_VEH_LOOK_BEHIND",
    // 80 to 89
    "INPUT_VEH_CIN_CAM, INPUT_VEH_NEXT_RADIO, INPUT_VEH_PREV_RADIO, "
    "INPUT_VEH_NEXT_RADIO_TRACK, INPUT_VEH_PREV_RADIO_TRACK, INPUT_VEH_RADIO_WHEEL, "
    "INPUT_VEH_HORN, INPUT_VEH_FLY_THROTTLE_UP, INPUT_VEH_FLY_THROTTLE_DOWN, "
    "INPUT_VEH_FLY_YAW_LEFT",
    // 90 to 99
    "INPUT_VEH_FLY_YAW_RIGHT, INPUT_VEH_PASSENGER_AIM, INPUT_VEH_PASSENGER_ATTACK, "
    "INPUT_VEH_SPECIAL_ABILITY_FRANKLIN, INPUT_VEH_STUNT_UD, INPUT_VEH_CINEMATIC_UD, "
    "INPUT_VEH_CINEMATIC_UP_ONLY, INPUT_VEH_CINEMATIC_DOWN_ONLY, INPUT_VEH_CINEMATIC_LR, "
    "INPUT_VEH_SELECT_NEXT_WEAPON",
    // 100 to 109
    "INPUT_VEH_SELECT_PREV_WEAPON, INPUT_VEH_ROOF, INPUT_VEH_JUMP, "
    "INPUT_VEH_GRAPPLING_HOOK, INPUT_VEH_SHUFFLE, INPUT_VEH_DROP_PROJECTILE, "
    "INPUT_VEH_MOUSE_CONTROL_OVERRIDE, INPUT_VEH_FLY_ROLL_LR, "
    "INPUT_VEH_FLY_ROLL_LEFT_ONLY, INPUT_VEH_FLY_ROLL_RIGHT_ONLY",
    // 110 to 119
    "INPUT_VEH_FLY_PITCH_UD, INPUT_VEH_FLY_PITCH_UP_ONLY, INPUT_VEH_FLY_PITCH_DOWN_ONLY, "
    "INPUT_VEH_FLY_UNDERCARRIAGE, INPUT_VEH_FLY_ATTACK, "
    "INPUT_VEH_FLY_SELECT_NEXT_WEAPON, INPUT_VEH_FLY_SELECT_PREV_WEAPON, "
    "INPUT_VEH_FLY_SELECT_TARGET_LEFT, INPUT_VEH_FLY_SELECT_TARGET_RIGHT, "
    "INPUT_VEH_FLY_VERTICAL_FLIGHT_MODE",
    // 120 to 129
    "INPUT_VEH_FLY_DUCK, INPUT_VEH_FLY_ATTACK_CAMERA, "
    "INPUT_VEH_FLY_MOUSE_CONTROL_OVERRIDE, INPUT_VEH_SUB_TURN_LR, "
    "INPUT_VEH_SUB_TURN_LEFT_ONLY, INPUT_VEH_SUB_TURN_RIGHT_ONLY, "
    "INPUT_VEH_SUB_PITCH_UD, INPUT_VEH_SUB_PITCH_UP_ONLY, INPUT_VEH_SUB_PITCH_DOWN_ONLY, "
    "INPUT_VEH_SUB_THROTTLE_UP",
    // 130 to 139
    "INPUT_VEH_SUB_THROTTLE_DOWN, INPUT_VEH_SUB_ASCEND, INPUT_VEH_SUB_DESCEND, "
    "INPUT_VEH_SUB_TURN_HARD_LEFT, INPUT_VEH_SUB_TURN_HARD_RIGHT, "
    "INPUT_VEH_SUB_MOUSE_CONTROL_OVERRIDE, INPUT_VEH_PUSHBIKE_PEDAL, "
    "INPUT_VEH_PUSHBIKE_SPRINT, INPUT_VEH_PUSHBIKE_FRONT_BRAKE, "
    "INPUT_VEH_PUSHBIKE_REAR_BRAKE",
    // 140 to 149
    "INPUT_MELEE_ATTACK_LIGHT, INPUT_MELEE_ATTACK_HEAVY, INPUT_MELEE_ATTACK_ALTERNATE, "
    "INPUT_MELEE_BLOCK, INPUT_PARACHUTE_DEPLOY, INPUT_PARACHUTE_DETACH, "
    "INPUT_PARACHUTE_TURN_LR, INPUT_PARACHUTE_TURN_LEFT_ONLY, "
    "INPUT_PARACHUTE_TURN_RIGHT_ONLY, INPUT_PARACHUTE_PITCH_UD",
    // 150 to 159
    "INPUT_PARACHUTE_PITCH_UP_ONLY, INPUT_PARACHUTE_PITCH_DOWN_ONLY, "
    "INPUT_PARACHUTE_BRAKE_LEFT, INPUT_PARACHUTE_BRAKE_RIGHT, INPUT_PARACHUTE_SMOKE, "
    "INPUT_PARACHUTE_PRECISION_LANDING, INPUT_MAP, INPUT_SELECT_WEAPON_UNARMED, "
    "INPUT_SELECT_WEAPON_MELEE, INPUT_SELECT_WEAPON_HANDGUN",
    // 160 to 169
    "INPUT_SELECT_WEAPON_SHOTGUN, INPUT_SELECT_WEAPON_SMG, "
    "INPUT_SELECT_WEAPON_AUTO_RIFLE, INPUT_SELECT_WEAPON_SNIPER, "
    "INPUT_SELECT_WEAPON_HEAVY, INPUT_SELECT_WEAPON_SPECIAL, "
    "INPUT_SELECT_CHARACTER_MICHAEL, INPUT_SELECT_CHARACTER_FRANKLIN, "
    "INPUT_SELECT_CHARACTER_TREVOR, INPUT_SELECT_CHARACTER_MULTIPLAYER",
    // 170 to 179
    "INPUT_SAVE_REPLAY_CLIP, INPUT_SPECIAL_ABILITY_PC, INPUT_CELLPHONE_UP, "
    "INPUT_CELLPHONE_DOWN, INPUT_CELLPHONE_LEFT, INPUT_CELLPHONE_RIGHT, "
    "INPUT_CELLPHONE_SELECT, INPUT_CELLPHONE_CANCEL, INPUT_CELLPHONE_OPTION, "
    "INPUT_CELLPHONE_EXTRA_OPTION",
    // 180 to 189
    "INPUT_CELLPHONE_SCROLL_FORWARD, INPUT_CELLPHONE_SCROLL_BACKWARD, "
    "INPUT_CELLPHONE_CAMERA_FOCUS_LOCK, INPUT_CELLPHONE_CAMERA_GRID, "
    "INPUT_CELLPHONE_CAMERA_SELFIE, INPUT_CELLPHONE_CAMERA_DOF, "
    "INPUT_CELLPHONE_CAMERA_EXPRESSION, INPUT_FRONTEND_DOWN, INPUT_FRONTEND_UP, "
    "INPUT_FRONTEND_LEFT",
    // 190 to 199
    "INPUT_FRONTEND_RIGHT, INPUT_FRONTEND_RDOWN, INPUT_FRONTEND_RUP, "
    "INPUT_FRONTEND_RLEFT, INPUT_FRONTEND_RRIGHT, INPUT_FRONTEND_AXIS_X, "
    "INPUT_FRONTEND_AXIS_Y, INPUT_FRONTEND_RIGHT_AXIS_X, INPUT_FRONTEND_RIGHT_AXIS_Y, "
    "INPUT_FRONTEND_PAUSE",
    // 200 to 209
    "INPUT_FRONTEND_PAUSE_ALTERNATE, INPUT_FRONTEND_ACCEPT, INPUT_FRONTEND_CANCEL, "
    "INPUT_FRONTEND_X, INPUT_FRONTEND_Y, INPUT_FRONTEND_LB, INPUT_FRONTEND_RB, "
    "INPUT_FRONTEND_LT, INPUT_FRONTEND_RT, INPUT_FRONTEND_LS",
    // 210 to 219
    "INPUT_FRONTEND_RS, INPUT_FRONTEND_LEADERBOARD, INPUT_FRONTEND_SOCIAL_CLUB, "
    "INPUT_FRONTEND_SOCIAL_CLUB_SECONDARY, INPUT_FRONTEND_DELETE, "
    "INPUT_FRONTEND_ENDSCREEN_ACCEPT, INPUT_FRONTEND_ENDSCREEN_EXPAND, "
    "INPUT_FRONTEND_SELECT, INPUT_SCRIPT_LEFT_AXIS_X, INPUT_SCRIPT_LEFT_AXIS_Y",
    // 220 to 229
    "INPUT_SCRIPT_RIGHT_AXIS_X, INPUT_SCRIPT_RIGHT_AXIS_Y, INPUT_SCRIPT_RUP, "
    "INPUT_SCRIPT_RDOWN, INPUT_SCRIPT_RLEFT, INPUT_SCRIPT_RRIGHT, INPUT_SCRIPT_LB, "
    "INPUT_SCRIPT_RB, INPUT_SCRIPT_LT, INPUT_SCRIPT_RT",
    // 230 to 239
    "INPUT_SCRIPT_LS, INPUT_SCRIPT_RS, INPUT_SCRIPT_PAD_UP, INPUT_SCRIPT_PAD_DOWN, "
    "INPUT_SCRIPT_PAD_LEFT, INPUT_SCRIPT_PAD_RIGHT, INPUT_SCRIPT_SELECT, "
    "INPUT_CURSOR_ACCEPT, INPUT_CURSOR_CANCEL, INPUT_CURSOR_X",
    // 240 to 249
    "INPUT_CURSOR_Y, INPUT_CURSOR_SCROLL_UP, INPUT_CURSOR_SCROLL_DOWN, "
    "INPUT_ENTER_CHEAT_CODE, INPUT_INTERACTION_MENU, INPUT_MP_TEXT_CHAT_ALL, "
    "INPUT_MP_TEXT_CHAT_TEAM, INPUT_MP_TEXT_CHAT_FRIENDS, INPUT_MP_TEXT_CHAT_CREW, "
    "INPUT_PUSH_TO_TALK",
    // 250 to 259
    "INPUT_CREATOR_LS, INPUT_CREATOR_RS, INPUT_CREATOR_LT, INPUT_CREATOR_RT, "
    "INPUT_CREATOR_MENU_TOGGLE, INPUT_CREATOR_ACCEPT, INPUT_CREATOR_DELETE, "
    "INPUT_ATTACK2, INPUT_RAPPEL_JUMP, INPUT_RAPPEL_LONG_JUMP",
    // 260 to 269
    "INPUT_RAPPEL_SMASH_WINDOW, INPUT_PREV_WEAPON, INPUT_NEXT_WEAPON, "
    "INPUT_MELEE_ATTACK1, INPUT_MELEE_ATTACK2, INPUT_WHISTLE, INPUT_MOVE_LEFT, "
    "INPUT_MOVE_RIGHT, INPUT_MOVE_UP, INPUT_MOVE_DOWN",
    // 270 to 279
    "INPUT_LOOK_LEFT, INPUT_LOOK_RIGHT, INPUT_LOOK_UP, INPUT_LOOK_DOWN, "
    "INPUT_SNIPER_ZOOM_IN, INPUT_SNIPER_ZOOM_OUT, INPUT_SNIPER_ZOOM_IN_ALTERNATE, "
    "INPUT_SNIPER_ZOOM_OUT_ALTERNATE, INPUT_VEH_MOVE_LEFT, INPUT_VEH_MOVE_RIGHT",
    // 280 to 289
    "INPUT_VEH_MOVE_UP, INPUT_VEH_MOVE_DOWN, INPUT_VEH_GUN_LEFT, INPUT_VEH_GUN_RIGHT, "
    "INPUT_VEH_GUN_UP, INPUT_VEH_GUN_DOWN, INPUT_VEH_LOOK_LEFT, INPUT_VEH_LOOK_RIGHT, "
    "INPUT_REPLAY_START_STOP_RECORDING, INPUT_REPLAY_START_STOP_RECORDING_SECONDARY",
    // 290 to 299
    "INPUT_SCALED_LOOK_LR, INPUT_SCALED_LOOK_UD, INPUT_SCALED_LOOK_UP_ONLY, "
    "INPUT_SCALED_LOOK_DOWN_ONLY, INPUT_SCALED_LOOK_LEFT_ONLY, "
    "INPUT_SCALED_LOOK_RIGHT_ONLY, INPUT_REPLAY_MARKER_DELETE, INPUT_REPLAY_CLIP_DELETE, "
    "INPUT_REPLAY_PAUSE, INPUT_REPLAY_REWIND",
    // 300 to 309
    "INPUT_REPLAY_FFWD, INPUT_REPLAY_NEWMARKER, INPUT_REPLAY_RECORD, "
    "INPUT_REPLAY_SCREENSHOT, INPUT_REPLAY_HIDEHUD, INPUT_REPLAY_STARTPOINT, "
    "INPUT_REPLAY_ENDPOINT, INPUT_REPLAY_ADVANCE, INPUT_REPLAY_BACK, INPUT_REPLAY_TOOLS",
    // 310 to 319
    "INPUT_REPLAY_RESTART, INPUT_REPLAY_SHOWHOTKEY, INPUT_REPLAY_CYCLEMARKERLEFT, "
    "INPUT_REPLAY_CYCLEMARKERRIGHT, INPUT_REPLAY_FOVINCREASE, INPUT_REPLAY_FOVDECREASE, "
    "INPUT_REPLAY_CAMERAUP, INPUT_REPLAY_CAMERADOWN, INPUT_REPLAY_SAVE, "
    "INPUT_REPLAY_TOGGLETIME",
    // 320 to 329
    "INPUT_REPLAY_TOGGLETIPS, INPUT_REPLAY_PREVIEW, INPUT_REPLAY_TOGGLE_TIMELINE, "
    "INPUT_REPLAY_TIMELINE_PICKUP_CLIP, INPUT_REPLAY_TIMELINE_DUPLICATE_CLIP, "
    "INPUT_REPLAY_TIMELINE_PLACE_CLIP, INPUT_REPLAY_CTRL, INPUT_REPLAY_TIMELINE_SAVE, "
    "INPUT_REPLAY_PREVIEW_AUDIO, INPUT_VEH_DRIVE_LOOK",
    // 330 to 337
    "INPUT_VEH_DRIVE_LOOK2, INPUT_VEH_FLY_ATTACK2, INPUT_RADIO_WHEEL_UD, "
    "INPUT_RADIO_WHEEL_LR, INPUT_VEH_SLOWMO_UD, INPUT_VEH_SLOWMO_UP_ONLY, "
    "INPUT_VEH_SLOWMO_DOWN_ONLY, INPUT_MAP_POI",
};

std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (const char* tens : kNamesByTens) {
        std::string all = tens;
        for (size_t start = 0;;) {
            size_t comma = all.find(", ", start);
            names.push_back(all.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 2;
        }
    }
    return names;
}

class ControlNames : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        OpenLog();
    }
};

TEST_F(ControlNames, EveryControlGivesItsListedName) {
    const std::vector<std::string> names = ListedNames();
    ASSERT_EQ(names.size(), 338u);

    for (int id = 0; id < kControlCount; ++id) {
        const std::string& name = names[static_cast<size_t>(id)];
        EXPECT_EQ(DescribeControl(id), name) << "control " << id;
        EXPECT_EQ(std::string(controlNameTable[id]), name + " = " + std::to_string(id));
    }

    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 338u);
    for (size_t id = 0; id < lines.size(); ++id) {
        EXPECT_EQ(lines[id], "control " + std::to_string(id) + " is " + names[id]);
    }

    // The list as written here: control 289 has the longest name, and the
    // shortest has 9 characters.
    auto byLength = [](const std::string& a, const std::string& b) { return a.size() < b.size(); };
    auto longest = std::max_element(names.begin(), names.end(), byLength);
    EXPECT_EQ(longest - names.begin(), 289);
    EXPECT_EQ(longest->size(), 43u);
    EXPECT_EQ(std::min_element(names.begin(), names.end(), byLength)->size(), 9u);
}

TEST_F(ControlNames, NameLogLineAndFormatBuffer) {
    struct Row {
        const char* shows;
        ControlId id;
        const char* name;
    } rows[] = {
        {"first entry", 0, "INPUT_NEXT_CAMERA"},
        {"the usual toggle control", 47, "INPUT_DETONATE"},
        {"the longest name comes out whole", 289, "INPUT_REPLAY_START_STOP_RECORDING_SECONDARY"},
        {"last entry", 337, "INPUT_MAP_POI"},
        {"one past the table", 338, "b~ERROR~w"},
        {"negative", -1, "b~ERROR~w"},
        {"largest 32-bit value", INT_MAX, "b~ERROR~w"},
        {"smallest 32-bit value", INT_MIN, "b~ERROR~w"},
    };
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
    const char* config;  // nullptr: no configuration file
    ControlId toggle;
    const char* helpLines[4];
    const char* controlLines[4];
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.shows; }

class HelpBoxNames : public SimTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpBoxNames, FirstOpeningShowsTheConfiguredControls) {
    const HelpCase& c = GetParam();
    SCOPED_TRACE(c.shows);
    if (c.config != nullptr) WriteConfig(c.config);
    EnterBomber();
    LoadAndStart();

    Press(c.toggle);  // opens bombing mode

    ASSERT_EQ(sim::world.helpBoxes.size(), 1u);
    EXPECT_EQ(sim::world.helpBoxes[0].components,
              std::vector<std::string>(std::begin(c.helpLines), std::end(c.helpLines)));
    std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 8),
              std::vector<std::string>(std::begin(c.controlLines), std::end(c.controlLines)));
}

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
                 "47 80 338 79",
                 47,
                 {"~b~ERROR~w~ change bomb model~n~", "~INPUT_VEH_CIN_CAM~ chnage camera mode~n~",
                  "~INPUT_VEH_LOOK_BEHIND~ return to game camera~n~",
                  "~INPUT_DETONATE~ toggle bombing mode~n~"},
                 {"control 338 is b~ERROR~w", "control 80 is INPUT_VEH_CIN_CAM",
                  "control 79 is INPUT_VEH_LOOK_BEHIND", "control 47 is INPUT_DETONATE"}},
        HelpCase{"a negative control does too",
                 "47 -1 74 79",
                 47,
                 {"~INPUT_VEH_HEADLIGHT~ change bomb model~n~", "~b~ERROR~w~ chnage camera mode~n~",
                  "~INPUT_VEH_LOOK_BEHIND~ return to game camera~n~",
                  "~INPUT_DETONATE~ toggle bombing mode~n~"},
                 {"control 74 is INPUT_VEH_HEADLIGHT", "control -1 is b~ERROR~w",
                  "control 79 is INPUT_VEH_LOOK_BEHIND", "control 47 is INPUT_DETONATE"}}));

}  // namespace
