// Bombing mode switched on and off from the cockpit: the calls to the game in
// the order they happen, the log lines written between them, and the help box.
//
// Index of this file (each a [SECTION] below):
//   The fixture: a press, and the processed tick that saw it as the game did
//   Steps the tests share: a closing with nothing locked, the help lines
//   Opening and closing
//   The help lines of the first opening, kept
//   Doors the game shut under the camera
//   The aircraft's gun: none, a hash without a weapon, a lock outliving a closing
//   Doors the game opened, and a closing in another aircraft
#include <set>
#include <tuple>

#include "tests/sim_fixture.h"

namespace {

//-----------------------------------------------------------------------------
// [SECTION] The fixture: a press, and the processed tick that saw it as the game did
//-----------------------------------------------------------------------------

class Toggle : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        WriteConfig(kDefaultControls);
        gun = HashText(sim::world.pedVehicleWeapon);
    }

    // Presses a control and returns what the processed tick that saw it did:
    // its calls as the trace prints them with "log: " lines between them. The
    // log is flushed at every line, so its length when a call reaches the game
    // tells which lines came before that call.
    std::vector<std::string> PressAndTrace(int32_t control) {
        struct Step {
            uint64_t tick;
            size_t call;  // index into the call record, or kLine
            std::string line;
        };
        constexpr size_t kLine = static_cast<size_t>(-1);
        std::vector<Step> steps;
        size_t logged = LogLines().size();
        uint64_t tick = 0;
        auto catchUp = [&] {
            std::vector<std::string> lines = LogLines();
            for (; logged < lines.size(); ++logged) {
                steps.push_back({tick, kLine, "log: " + lines[logged]});
            }
        };
        sim::world.answerNative = [&](const sim::CallRecord& call, uint64_t*) {
            catchUp();  // lines since the previous call: still that call's tick
            if (std::string(call.Name()) == "PLAYER_PED_ID") ++tick;
            steps.push_back({tick, sim::world.calls.size() - 1, ""});
            return false;
        };
        Press(control);
        sim::world.answerNative = nullptr;
        catchUp();

        // Only a processed tick asks whether the vehicle exists.
        uint64_t processed = 0;
        for (const Step& step : steps) {
            if (step.call != kLine &&
                std::string(sim::world.calls[step.call].Name()) == "DOES_ENTITY_EXIST") {
                processed = step.tick;
            }
        }
        std::vector<std::string> trace;
        for (const Step& step : steps) {
            if (step.tick != processed) continue;
            trace.push_back(step.call == kLine ? step.line
                                               : Described(sim::world.calls[step.call]));
        }
        return trace;
    }

    // What every processed tick in an aircraft does before the toggle acts,
    // followed by the toggle's own steps and, if given, the camera's stop.
    static std::vector<std::string> TickWithToggle(Vehicle vehicle,
                                                   const std::vector<std::string>& toggle,
                                                   const std::vector<std::string>& stop = {}) {
        const std::string v = std::to_string(vehicle);
        std::vector<std::string> trace = {
            "PLAYER_PED_ID() -> 1",
            "GET_VEHICLE_PED_IS_IN(1, false) -> " + v,
            "DOES_ENTITY_EXIST(" + v + ") -> true",
            "GET_ENTITY_BONE_INDEX_BY_NAME(" + v + ", \"door_hatch_l\") -> 41",
            "IS_CONTROL_JUST_PRESSED(0, 47) -> false",
            "IS_CONTROL_PRESSED(0, 47) -> true",
        };
        trace.insert(trace.end(), toggle.begin(), toggle.end());
        trace.insert(trace.end(), stop.begin(), stop.end());
        return trace;
    }

    // A closing that finds the gun locked at opening and unlocks it first.
    std::vector<std::string> ClosingThatUnlocks(Vehicle vehicle) const {
        const std::string v = std::to_string(vehicle);
        return {"ARE_BOMB_BAY_DOORS_OPEN(" + v + ") -> true",
                "IS_VEHICLE_WEAPON_DISABLED(" + gun + ", " + v + ", 1) -> true",
                "DISABLE_VEHICLE_WEAPON(false, " + gun + ", " + v + ", 1)",
                "log: close bay doors",
                "CLOSE_BOMB_BAY_DOORS(" + v + ")",
                "log: stop camera when toggle bombing"};
    }

    static std::vector<std::string> CameraStop(Cam cam) {
        const std::string c = std::to_string(cam);
        return {"log: stopping bomber camera",
                "RENDER_SCRIPT_CAMS(false, true, 500, false, false, 0)",
                "SET_CAM_ACTIVE(" + c + ", false)", "DETACH_CAM(" + c + ")",
                "DESTROY_CAM(" + c + ", true)"};
    }

    std::string gun;  // the aircraft's own gun, as the trace prints it
};

//-----------------------------------------------------------------------------
// [SECTION] Steps the tests share: a closing with nothing locked, the help lines
//-----------------------------------------------------------------------------

// A closing with nothing recorded at opening: the game wrote hash 0 (or no
// opening of ours happened), so nothing is found locked and nothing unlocked.
const std::vector<std::string> kClosingWithNoWeaponRecorded = {
    "ARE_BOMB_BAY_DOORS_OPEN(7) -> true",
    "IS_VEHICLE_WEAPON_DISABLED(0x00000000, 7, 1) -> false",
    "log: close bay doors",
    "CLOSE_BOMB_BAY_DOORS(7)",
    "log: stop camera when toggle bombing",
};

const std::vector<std::string> kHelpLines = {
    "~INPUT_VEH_HEADLIGHT~ change bomb model~n~",
    "~INPUT_VEH_CIN_CAM~ chnage camera mode~n~",
    "~INPUT_VEH_LOOK_BEHIND~ return to game camera~n~",
    "~INPUT_DETONATE~ toggle bombing mode~n~",
};

//-----------------------------------------------------------------------------
// [SECTION] Opening and closing
//-----------------------------------------------------------------------------

TEST_F(Toggle, OpeningShowsHelpStartsTheCameraOpensTheBayAndLocksTheGunAndClosingUndoesIt) {
    const std::string model = HashText(EnterBomber().model);
    LoadAndStart();

    std::vector<std::string> opening = PressAndTrace(kToggleBombing);

    const Cam cam = plugin.bomberCam;
    const std::string c = std::to_string(cam);
    const std::string addLine = "ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME(\"";
    EXPECT_EQ(opening, TickWithToggle(7, {
        "ARE_BOMB_BAY_DOORS_OPEN(7) -> false",
        "log: control 74 is INPUT_VEH_HEADLIGHT",
        "log: control 80 is INPUT_VEH_CIN_CAM",
        "log: control 79 is INPUT_VEH_LOOK_BEHIND",
        "log: control 47 is INPUT_DETONATE",
        "BEGIN_TEXT_COMMAND_DISPLAY_HELP(\"jamyfafi\")",
        addLine + kHelpLines[0] + "\")",
        addLine + kHelpLines[1] + "\")",
        addLine + kHelpLines[2] + "\")",
        addLine + kHelpLines[3] + "\")",
        "END_TEXT_COMMAND_DISPLAY_HELP(0, false, false, 5000)",
        "log: start camera",
        "CREATE_CAM(\"DEFAULT_SCRIPTED_FLY_CAMERA\", true) -> " + c,
        "GET_ENTITY_MODEL(7) -> " + model,
        "GET_MODEL_DIMENSIONS(" + model + ", &out=(-7, -8, -2), &out=(7, 10, 3))",
        "ATTACH_CAM_TO_VEHICLE_BONE(" + c +
            ", 7, -1, true, -15, 0, 0, 0, -50, -3, true)",
        "RENDER_SCRIPT_CAMS(true, true, 500, false, false, 0)",
        "log: open bay doors",
        "OPEN_BOMB_BAY_DOORS(7)",
        "GET_CURRENT_PED_VEHICLE_WEAPON(1, &out=" + gun + ") -> true",
        "DISABLE_VEHICLE_WEAPON(true, " + gun + ", 7, 1)",
    }));
    ASSERT_EQ(sim::world.helpBoxes.size(), 1u);
    const sim::HelpBox& box = sim::world.helpBoxes[0];
    EXPECT_EQ(box.label, "jamyfafi");
    EXPECT_EQ(box.components, kHelpLines);
    EXPECT_EQ(box.shape, 0);
    EXPECT_FALSE(box.loop);
    EXPECT_FALSE(box.beep);
    EXPECT_EQ(box.durationMs, 5000);
    EXPECT_TRUE(sim::world.vehicles[7].doorsOpen);

    std::vector<std::string> closing = PressAndTrace(kToggleBombing);

    EXPECT_EQ(closing, TickWithToggle(7, ClosingThatUnlocks(7), CameraStop(cam)));
    EXPECT_FALSE(sim::world.vehicles[7].doorsOpen);
    EXPECT_TRUE(sim::world.disabledWeapons.empty());
    EXPECT_EQ(plugin.bomberCam, 0);
    EXPECT_FALSE(sim::world.renderingScriptCams);
    EXPECT_EQ(sim::world.helpBoxes.size(), 1u);  // closing shows no help

    EXPECT_EQ(LogLines(), (std::vector<std::string>{
        "control toggle bombing 47",
        "control change camera 80",
        "control change bomb model 74",
        "control return to game camera 79",
        "control 74 is INPUT_VEH_HEADLIGHT",
        "control 80 is INPUT_VEH_CIN_CAM",
        "control 79 is INPUT_VEH_LOOK_BEHIND",
        "control 47 is INPUT_DETONATE",
        "start camera",
        "open bay doors",
        "close bay doors",
        "stop camera when toggle bombing",
        "stopping bomber camera",
    }));
}

//-----------------------------------------------------------------------------
// [SECTION] The help lines of the first opening, kept
//-----------------------------------------------------------------------------

TEST_F(Toggle, ReopeningShowsTheFirstHelpLinesAgain) {
    EnterBomber();
    LoadAndStart();
    Press(kToggleBombing);
    Press(kToggleBombing);
    // Whatever the controls would give now, the box keeps the first opening's lines.
    plugin.controlChangeBombModel = 22;
    std::vector<std::string> lines = LogLines();

    Press(kToggleBombing);

    lines.insert(lines.end(), {"start camera", "open bay doors"});
    EXPECT_EQ(LogLines(), lines);
    ASSERT_EQ(sim::world.helpBoxes.size(), 2u);
    const sim::HelpBox& first = sim::world.helpBoxes[0];
    const sim::HelpBox& again = sim::world.helpBoxes[1];
    EXPECT_EQ(again.label, first.label);
    EXPECT_EQ(again.components, kHelpLines);
    EXPECT_EQ(again.shape, first.shape);
    EXPECT_EQ(again.loop, first.loop);
    EXPECT_EQ(again.beep, first.beep);
    EXPECT_EQ(again.durationMs, first.durationMs);
    EXPECT_TRUE(sim::world.vehicles[7].doorsOpen);
}

TEST_F(Toggle, ASecondStartKeepsTheHelpLinesOfTheFirstOpening) {
    EnterBomber();
    LoadAndStart();
    Press(kToggleBombing);
    Press(kToggleBombing);
    // The game reloads its scripts with other controls in the file: the
    // toggle and the camera switch trade places, and so do the other two.
    sim::StopScript();
    WriteConfig("80 47 79 74");
    sim::StartScript();
    std::vector<std::string> lines = LogLines();

    Press(kChangeCamera);  // the new toggle

    EXPECT_TRUE(sim::world.vehicles[kBomber].doorsOpen) << "the new toggle opens the bay";
    lines.insert(lines.end(), {"start camera", "open bay doors"});
    EXPECT_EQ(LogLines(), lines) << "no control is described again";
    ASSERT_EQ(sim::world.helpBoxes.size(), 2u);
    EXPECT_EQ(sim::world.helpBoxes[1].components, kHelpLines);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end() - 2),
              (std::vector<std::string>{"control toggle bombing 80", "control change camera 47",
                                        "control change bomb model 79",
                                        "control return to game camera 74"}));
}

//-----------------------------------------------------------------------------
// [SECTION] Doors the game shut under the camera
//-----------------------------------------------------------------------------

TEST_F(Toggle, DoorsClosedByTheGameUnderTheCameraOpenAgainInFull) {
    const std::string model = HashText(EnterBomber().model);
    LoadAndStart();
    Press(kToggleBombing);
    const Cam old = plugin.bomberCam;
    ASSERT_NE(old, 0);
    // The game shuts the doors; the bomber camera stays up.
    sim::world.vehicles[kBomber].doorsOpen = false;

    std::vector<std::string> opening = PressAndTrace(kToggleBombing);

    const Cam cam = plugin.bomberCam;
    EXPECT_NE(cam, old);
    const std::string c = std::to_string(cam);
    const std::string addLine = "ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME(\"";
    std::vector<std::string> toggle = {
        "ARE_BOMB_BAY_DOORS_OPEN(7) -> false",
        "BEGIN_TEXT_COMMAND_DISPLAY_HELP(\"jamyfafi\")",
        addLine + kHelpLines[0] + "\")",
        addLine + kHelpLines[1] + "\")",
        addLine + kHelpLines[2] + "\")",
        addLine + kHelpLines[3] + "\")",
        "END_TEXT_COMMAND_DISPLAY_HELP(0, false, false, 5000)",
        "log: start camera",
    };
    const std::vector<std::string> stop = CameraStop(old);
    toggle.insert(toggle.end(), stop.begin(), stop.end());
    toggle.insert(toggle.end(), {
        "CREATE_CAM(\"DEFAULT_SCRIPTED_FLY_CAMERA\", true) -> " + c,
        "GET_ENTITY_MODEL(7) -> " + model,
        "GET_MODEL_DIMENSIONS(" + model + ", &out=(-7, -8, -2), &out=(7, 10, 3))",
        "ATTACH_CAM_TO_VEHICLE_BONE(" + c +
            ", 7, -1, true, -15, 0, 0, 0, -50, -3, true)",
        "RENDER_SCRIPT_CAMS(true, true, 500, false, false, 0)",
        "log: open bay doors",
        "OPEN_BOMB_BAY_DOORS(7)",
        "GET_CURRENT_PED_VEHICLE_WEAPON(1, &out=" + gun + ") -> true",
        "DISABLE_VEHICLE_WEAPON(true, " + gun + ", 7, 1)",
    });
    EXPECT_EQ(opening, TickWithToggle(7, toggle));
    EXPECT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
    EXPECT_FALSE(sim::world.cams.at(old).exists);
    EXPECT_TRUE(sim::world.cams.count(cam) != 0 && sim::world.cams.at(cam).exists) << "a new camera";
    EXPECT_TRUE(sim::world.renderingScriptCams);
    EXPECT_EQ(sim::world.helpBoxes.size(), 2u);
}

//-----------------------------------------------------------------------------
// [SECTION] The aircraft's gun: none, a hash without a weapon, a lock outliving a closing
//-----------------------------------------------------------------------------

TEST_F(Toggle, PilotWithoutAVehicleWeaponLocksNothing) {
    sim::world.pedHasVehicleWeapon = false;
    EnterBomber();
    LoadAndStart();

    std::vector<std::string> opening = PressAndTrace(kToggleBombing);

    const Cam cam = plugin.bomberCam;
    EXPECT_NE(cam, 0);
    ASSERT_GE(opening.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(opening.end() - 2, opening.end()),
              (std::vector<std::string>{"OPEN_BOMB_BAY_DOORS(7)",
                                        "GET_CURRENT_PED_VEHICLE_WEAPON(1, &out=0x00000000) -> false"}));
    EXPECT_TRUE(sim::world.vehicles[7].doorsOpen);

    std::vector<std::string> closing = PressAndTrace(kToggleBombing);

    // The game wrote no weapon, so the closing asks about hash 0 and finds it unlocked.
    EXPECT_EQ(closing, TickWithToggle(7, kClosingWithNoWeaponRecorded, CameraStop(cam)));
    EXPECT_TRUE(CallsNamed("DISABLE_VEHICLE_WEAPON").empty());
    EXPECT_FALSE(sim::world.vehicles[7].doorsOpen);
}

TEST_F(Toggle, TheHashTheGameWritesIsKeptAlsoWhenItReportsNoWeapon) {
    EnterBomber();
    LoadAndStart();
    // A game that writes a hash through the pointer and still answers "no weapon".
    sim::world.answerNative = [](const sim::CallRecord& call, uint64_t* result) {
        if (std::string(call.Name()) != "GET_CURRENT_PED_VEHICLE_WEAPON") return false;
        *reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(call.args[1])) = 0x0BADF00Du;
        result[0] = 0;
        return true;
    };

    Press(kToggleBombing);
    Press(kToggleBombing);

    std::vector<const sim::CallRecord*> asked = CallsNamed("IS_VEHICLE_WEAPON_DISABLED");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->Unsigned(0), 0x0BADF00Du) << "the closing asks about what the game wrote";
    EXPECT_TRUE(CallsNamed("DISABLE_VEHICLE_WEAPON").empty());
}

TEST_F(Toggle, TheLockedHashOutlivesAClosing) {
    EnterBomber();
    LoadAndStart();
    Press(kToggleBombing);  // opens and locks the gun
    Press(kToggleBombing);  // closes and unlocks it
    ASSERT_TRUE(sim::world.disabledWeapons.empty());

    // The game opens the doors by itself and reports the same gun locked.
    sim::world.vehicles[kBomber].doorsOpen = true;
    sim::world.disabledWeapons.insert({sim::world.pedVehicleWeapon, kBomber, 1});

    std::vector<std::string> closing = PressAndTrace(kToggleBombing);

    // No camera to stop: the plug-in's own closing took it down.
    EXPECT_EQ(closing, TickWithToggle(kBomber, ClosingThatUnlocks(kBomber)));
    EXPECT_TRUE(sim::world.disabledWeapons.empty());
}

//-----------------------------------------------------------------------------
// [SECTION] Doors the game opened, and a closing in another aircraft
//-----------------------------------------------------------------------------

TEST_F(Toggle, DoorsOpenedByTheGameCloseOnTheNextToggle) {
    EnterBomber().doorsOpen = true;
    LoadAndStart();

    std::vector<std::string> closing = PressAndTrace(kToggleBombing);

    // No camera to stop, no weapon recorded to unlock, no help box.
    EXPECT_EQ(closing, TickWithToggle(7, kClosingWithNoWeaponRecorded));
    EXPECT_FALSE(sim::world.vehicles[7].doorsOpen);
    EXPECT_TRUE(sim::world.helpBoxes.empty());
}

TEST_F(Toggle, ClosingInAnotherAircraftUnlocksTheWeaponRecordedAtOpening) {
    EnterBomber(7);
    LoadAndStart();
    Press(kToggleBombing);  // open in aircraft 7, locking its gun
    const uint32_t locked = sim::world.pedVehicleWeapon;
    LeaveAircraft();
    AdvanceMs(250);  // out of the aircraft: the camera goes
    ASSERT_EQ(plugin.bomberCam, 0);

    // Into a second bomber whose doors are open and whose own gun differs;
    // the game reports the recorded weapon locked there too.
    EnterBomber(8, {500.0f, -300.0f, 250.0f}).doorsOpen = true;
    sim::world.pedVehicleWeapon = 0x0BADF00Du;
    sim::world.disabledWeapons.insert({locked, 8, 1});

    std::vector<std::string> closing = PressAndTrace(kToggleBombing);

    EXPECT_EQ(closing, TickWithToggle(8, ClosingThatUnlocks(8)));
    // The first aircraft is left as it was: doors open, gun locked.
    EXPECT_EQ(sim::world.disabledWeapons,
              (std::set<std::tuple<uint32_t, int32_t, int32_t>>{{locked, 7, 1}}));
    EXPECT_TRUE(sim::world.vehicles[7].doorsOpen);
    EXPECT_FALSE(sim::world.vehicles[8].doorsOpen);
}

}  // namespace
