// The tick controller: the 200 ms throttle, the eligibility checks and the
// priority in which the controls are tested, seen as the game sees it.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/sim_fixture.h"

namespace {

using Calls = std::vector<std::string>;

std::string Just(int32_t control) { return "IS_CONTROL_JUST_PRESSED " + std::to_string(control); }
std::string Held(int32_t control) { return "IS_CONTROL_PRESSED " + std::to_string(control); }

Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The recorded calls by name; control queries also carry the control asked for
// (and the pad, should it ever not be 0), since their order is the point.
Calls Trace() {
    Calls names;
    for (const sim::CallRecord& call : sim::world.calls) {
        std::string name = call.Name();
        if (name == "IS_CONTROL_JUST_PRESSED" || name == "IS_CONTROL_PRESSED") {
            // Appended piece by piece: GCC 12 in C++20 takes " " + to_string(...)
            // for an overlapping copy and stops the build (a false -Wrestrict).
            if (call.Int(0) != 0) name.append(" pad ").append(std::to_string(call.Int(0)));
            name.append(" ").append(std::to_string(call.Int(1)));
        }
        names.push_back(name);
    }
    return names;
}

size_t Count(const Calls& calls, const std::string& name) {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
}

// Makes the n-th call of a native (counting from 1) answer `value` instead of the world.
void AnswerNth(const std::string& native, int nth, uint64_t value) {
    auto seen = std::make_shared<int>(0);
    sim::world.answerNative = [native, nth, value, seen](const sim::CallRecord& call, uint64_t* result) {
        if (native != call.Name() || ++*seen != nth) return false;
        result[0] = value;
        return true;
    };
}

// The tick's own parts, as the game sees them.
const Calls kPedAndVehicle = {"PLAYER_PED_ID", "GET_VEHICLE_PED_IS_IN"};
const Calls kEligible = kPedAndVehicle + Calls{"DOES_ENTITY_EXIST", "GET_ENTITY_BONE_INDEX_BY_NAME"};
const Calls kDoors = {"ARE_BOMB_BAY_DOORS_OPEN"};
const Calls kNoToggle = {Just(47), Held(47)};
const Calls kNoFire = {Just(22), Held(22), Just(69), Held(69), Just(70), Held(70)};
const Calls kNoCameraChange = {Just(80), Held(80)};
const Calls kNoBombChange = {Just(74), Held(74)};
const Calls kNoReturn = {Just(79), Held(79)};
const Calls kStopCamera = {"RENDER_SCRIPT_CAMS", "SET_CAM_ACTIVE", "DETACH_CAM", "DESTROY_CAM"};

const std::vector<std::string> kFirstHelpLines = {
    "control 74 is INPUT_VEH_HEADLIGHT", "control 80 is INPUT_VEH_CIN_CAM",
    "control 79 is INPUT_VEH_LOOK_BEHIND", "control 47 is INPUT_DETONATE"};

class TickController : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        FreshGame();
    }

    // A just-loaded plug-in, started with 47 80 74 79, at clock 1000.
    void FreshGame() {
        sim::ResetWorld();
        ResetPlugin();
        std::filesystem::remove(scratch / "Skyhatch.log");
        OpenLog();
        Configure(47, 80, 74, 79);
        sim::world.clockMs = 1000;
        // Far behind and level with the aircraft: the chase view, when it runs,
        // finds its line of sight clear and has nothing to log or move.
        sim::world.camCoordOverride = sim::Vec{100.0f, -800.0f, 300.0f};
    }

    static void Configure(ControlId toggle, ControlId camera, ControlId bomb, ControlId back) {
        plugin.controlToggleBombing = toggle;
        plugin.controlChangeCamera = camera;
        plugin.controlChangeBombModel = bomb;
        plugin.controlReturnToGameCamera = back;
    }

    // Frames until the plug-in has run its next processed tick to its end
    // (a release waits inside the tick; the loop's own wait is the 0 ms one).
    void NextProcessedTick() {
        uint64_t before = plugin.lastTickMs;
        do {
            sim::AdvanceFrame();
        } while (plugin.lastTickMs == before || sim::world.waits.back().milliseconds != 0);
    }

    // The calls of the current frame, that is of its one tick.
    static Calls CallsThisFrame() {
        Calls names;
        for (const sim::CallRecord& call : sim::world.calls) {
            if (call.frame == sim::world.frame) names.push_back(call.Name());
        }
        return names;
    }
};

// One processed tick per row, called straight from the game's side.
TEST_F(TickController, PriorityTable) {
    enum Camera { NoCamera, ChaseCamera };
    struct Row {
        const char* shows;
        std::function<void()> setup;  // after the bomber is entered, before the tick
        Camera camera;
        Calls tickCalls;              // the tick's own calls, up to its action
        const char* actionStartsWith;  // the action's first native, or nullptr for none
        std::vector<std::string> log;
        size_t sticks;  // each one twenty bombs and its release sound
        bool chaseViewAfter;
    };
    auto doors = [] { sim::world.vehicles[kBomber].doorsOpen = true; };
    auto hold = [](std::initializer_list<int32_t> controls) {
        for (int32_t c : controls) sim::world.held.insert(c);
    };
    auto press = [](int32_t c) {
        sim::world.held.insert(c);
        sim::world.justPressed.insert(c);
    };
    const Row rows[] = {
        {"priority 1, no vehicle: the camera is stopped", [] { sim::world.playerVehicle = 0; }, ChaseCamera,
         kPedAndVehicle, "RENDER_SCRIPT_CAMS", {"stopping bomber camera"}, 0, false},
        {"priority 1, the vehicle no longer exists: the camera is stopped",
         [] { sim::world.vehicles[kBomber].exists = false; }, ChaseCamera,
         kPedAndVehicle + Calls{"DOES_ENTITY_EXIST"}, "RENDER_SCRIPT_CAMS", {"stopping bomber camera"}, 0,
         false},
        {"priority 1, no left hatch bone: the camera is stopped",
         [] { sim::world.vehicles[kBomber].boneIndices.erase("door_hatch_l"); }, ChaseCamera, kEligible,
         "RENDER_SCRIPT_CAMS", {"stopping bomber camera"}, 0, false},
        {"an entity answer of 2 still means the vehicle exists",
         [] { AnswerNth("DOES_ENTITY_EXIST", 1, 2); }, NoCamera, kEligible + kNoToggle + kDoors, nullptr,
         {}, 0, false},
        {"a left hatch bone at index 0 is a bone",
         [] { sim::world.vehicles[kBomber].boneIndices["door_hatch_l"] = 0; }, NoCamera,
         kEligible + kNoToggle + kDoors, nullptr, {}, 0, false},
        {"a left hatch bone at index -2 is a bone: only -1 means none",
         [] { sim::world.vehicles[kBomber].boneIndices["door_hatch_l"] = -2; }, NoCamera,
         kEligible + kNoToggle + kDoors, nullptr, {}, 0, false},
        {"priority 2, toggle just pressed, doors closed: bombing mode opens, no chase view after",
         [&] { press(47); }, NoCamera, kEligible + Calls{Just(47)}, "ARE_BOMB_BAY_DOORS_OPEN",
         kFirstHelpLines + Calls{"start camera", "open bay doors"}, 0, false},
        {"priority 2, toggle held, doors open: bombing mode closes", [&] { doors(); hold({47}); },
         ChaseCamera,
         kEligible + Calls{Just(47), Held(47)}, "ARE_BOMB_BAY_DOORS_OPEN",
         {"close bay doors", "stop camera when toggle bombing", "stopping bomber camera"}, 0, false},
        {"a just-pressed answer of 2 is no press: the held test follows",
         [] { AnswerNth("IS_CONTROL_JUST_PRESSED", 1, 2); }, NoCamera, kEligible + kNoToggle + kDoors,
         nullptr, {}, 0, false},
        {"priority 3, doors closed: 22, 69, 70 and the other controls are not even asked",
         [&] { hold({22, 69, 70, 80, 74, 79}); }, ChaseCamera, kEligible + kNoToggle + kDoors, nullptr,
         {}, 0, false},
        {"priority 3, a doors answer of 2 is not open",
         [&] { doors(); hold({69}); AnswerNth(kDoors[0], 1, 2); }, ChaseCamera,
         kEligible + kNoToggle + kDoors, nullptr, {}, 0, false},
        {"priority 4, 22 just pressed: the doors are asked again, then a stick and its sound",
         [&] { doors(); press(22); }, ChaseCamera, kEligible + kNoToggle + kDoors + Calls{Just(22)} + kDoors,
         "GET_ENTITY_BONE_INDEX_BY_NAME", {"drop bombs on target"}, 1, true},
        {"priority 4, 69 held", [&] { doors(); hold({69}); }, ChaseCamera,
         kEligible + kNoToggle + kDoors + Calls{Just(22), Held(22), Just(69), Held(69)} + kDoors,
         "GET_ENTITY_BONE_INDEX_BY_NAME", {"drop bombs on target"}, 1, true},
        {"priority 4, 70 held", [&] { doors(); hold({70}); }, ChaseCamera,
         kEligible + kNoToggle + kDoors + kNoFire + kDoors, "GET_ENTITY_BONE_INDEX_BY_NAME",
         {"drop bombs on target"}, 1, true},
        {"priority 4, doors shut between the two queries: no line, no stick, no sound, chase view still runs",
         [&] { doors(); hold({69}); AnswerNth(kDoors[0], 2, 0); }, ChaseCamera,
         kEligible + kNoToggle + kDoors + Calls{Just(22), Held(22), Just(69), Held(69)} + kDoors, nullptr,
         {}, 0, true},
        {"a toggle control equal to 69 toggles instead of firing",
         [&] { Configure(69, 80, 74, 79); doors(); hold({69}); }, ChaseCamera,
         kEligible + Calls{Just(69), Held(69)}, "ARE_BOMB_BAY_DOORS_OPEN",
         {"close bay doors", "stop camera when toggle bombing", "stopping bomber camera"}, 0, false},
        {"priority 5, change camera held: the view flips to chase and a camera starts",
         [&] { doors(); hold({80}); plugin.bayView = true; }, NoCamera,
         kEligible + kNoToggle + kDoors + kNoFire + Calls{Just(80), Held(80)}, "CREATE_CAM", {}, 0, true},
        {"a change-camera control equal to 69 fires instead",
         [&] { Configure(47, 69, 74, 79); doors(); hold({69}); }, ChaseCamera,
         kEligible + kNoToggle + kDoors + Calls{Just(22), Held(22), Just(69), Held(69)} + kDoors,
         "GET_ENTITY_BONE_INDEX_BY_NAME", {"drop bombs on target"}, 1, true},
        {"priority 6, change bomb model just pressed: the next type is announced",
         [&] { doors(); press(74); }, ChaseCamera,
         kEligible + kNoToggle + kDoors + kNoFire + kNoCameraChange + Calls{Just(74)},
         "BEGIN_TEXT_COMMAND_DISPLAY_HELP", {}, 0, true},
        {"priority 7, return to game camera held: the camera is stopped", [&] { doors(); hold({79}); },
         ChaseCamera,
         kEligible + kNoToggle + kDoors + kNoFire + kNoCameraChange + kNoBombChange +
             Calls{Just(79), Held(79)},
         "RENDER_SCRIPT_CAMS", {"stopping bomber camera"}, 0, false},
        {"priority 8, nothing pressed, doors open: only the chase view", doors, ChaseCamera,
         kEligible + kNoToggle + kDoors + kNoFire + kNoCameraChange + kNoBombChange + kNoReturn, nullptr,
         {}, 0, true},
    };

    // Calls the tick makes itself; no action makes any of them.
    const Calls tickOnly = {"PLAYER_PED_ID", "GET_VEHICLE_PED_IS_IN", "DOES_ENTITY_EXIST"};

    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        FreshGame();
        EnterBomber();
        if (row.camera == ChaseCamera) StartBomberCamera(kBomber);
        row.setup();
        ClearCalls();
        size_t linesBefore = LogLines().size();
        Cam camBefore = plugin.bomberCam;
        plugin.lastTickMs = 0;

        Tick();

        Calls trace = Trace();
        ASSERT_GE(trace.size(), row.tickCalls.size());
        auto actionStart = trace.begin() + static_cast<long>(row.tickCalls.size());
        EXPECT_EQ(Calls(trace.begin(), actionStart), row.tickCalls);
        Calls rest(actionStart, trace.end());
        if (row.actionStartsWith != nullptr) {
            ASSERT_FALSE(rest.empty());
            EXPECT_EQ(rest.front(), row.actionStartsWith);
        }
        for (const std::string& name : tickOnly) EXPECT_EQ(Count(rest, name), 0u) << name;
        for (const std::string& call : rest) {
            EXPECT_EQ(call.rfind("IS_CONTROL_", 0), std::string::npos) << "a press test after the action";
        }
        bool toggles = row.actionStartsWith != nullptr && rest.front() == kDoors[0];
        EXPECT_EQ(Count(rest, kDoors[0]), toggles ? 1u : 0u) << "doors asked after the action";
        EXPECT_EQ(Count(rest, "GET_CAM_COORD") != 0, row.chaseViewAfter) << "chase view";
        if (row.actionStartsWith == nullptr) {
            EXPECT_EQ(plugin.bomberCam, camBefore);
        }

        std::vector<std::string> lines = LogLines();
        EXPECT_EQ(Calls(lines.begin() + static_cast<long>(linesBefore), lines.end()), row.log);
        EXPECT_EQ(sim::world.sounds.size(), row.sticks);
        EXPECT_EQ(Count(rest, "SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW"), row.sticks * 20);
        EXPECT_TRUE(sim::world.errors.empty());
    }
}

// Called straight from the game's side with a clock that moves on by 5 ms at
// every reading, so the stored time tells the two readings apart.
TEST_F(TickController, ThrottleBoundary) {
    struct Row {
        const char* shows;
        uint64_t lastTickMs;
        uint64_t clockMs;
        bool processed;
        uint64_t lastTickAfter;
        bool releases = false;  // in bombing mode with 69 held: the tick waits in a stick
    } rows[] = {
        {"200 ms after the last processed tick is too soon", 1000, 1200, false, 1000},
        {"201 ms after it is processed, and the second reading is kept", 1000, 1201, true, 1206},
        {"right after load, a reading of 200 is too soon", 0, 200, false, 0},
        {"right after load, the first reading above 200 is processed", 0, 201, true, 206},
        {"a clock behind the stored reading is too soon", 1000, 900, false, 1000},
        {"a tick that releases a stick keeps the reading from before the release", 1000, 1201, true, 1206,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        FreshGame();
        EnterBomber().doorsOpen = row.releases;
        if (row.releases) sim::world.held.insert(69);
        sim::world.onClockRead = [](sim::World& w) { w.clockMs += 5; };
        plugin.lastTickMs = row.lastTickMs;
        sim::world.clockMs = row.clockMs;

        Tick();

        EXPECT_EQ(plugin.lastTickMs, row.lastTickAfter);
        EXPECT_EQ(sim::world.clockReads, row.processed ? 2u : 1u);
        EXPECT_EQ(sim::world.sounds.size(), row.releases ? 1u : 0u);
        Calls trace = Trace();
        if (row.processed) {
            ASSERT_GE(trace.size(), 4u);
            EXPECT_EQ(Calls(trace.begin(), trace.begin() + 4), kEligible);
        } else {
            EXPECT_EQ(trace, kPedAndVehicle);
        }
    }
}

TEST_F(TickController, TheFirstTickAfterLoadComesAtTheFirstReadingAbove200) {
    EnterBomber();
    LoadAndStart(200);  // start-up's own tick reads 200
    EXPECT_EQ(CallNames(), kPedAndVehicle);
    EXPECT_EQ(plugin.lastTickMs, 0u);

    ClearCalls();
    sim::world.frameMs = 1;
    sim::AdvanceFrame();  // advance 1 ms
    EXPECT_EQ(plugin.lastTickMs, 201u);
    Calls names = CallNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(Calls(names.begin(), names.begin() + 4), kEligible);
}

TEST_F(TickController, AHeldToggleSwitchesBombingModeAtEveryProcessedTick) {
    WriteConfig("47 80 74 79");
    EnterBomber();
    LoadAndStart();
    sim::PressControl(47);  // hold 47
    for (bool open : {true, false, true, false}) {
        NextProcessedTick();
        EXPECT_EQ(sim::world.vehicles[kBomber].doorsOpen, open);
        EXPECT_EQ(plugin.bomberCam != 0, open);
    }
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "open bay doors"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "close bay doors"), 2);
}

TEST_F(TickController, AHeldFireControlReleasesStickAfterStick) {
    WriteConfig("47 80 74 79");
    EnterBomber();
    LoadAndStart();
    Press(47);
    ASSERT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
    sim::PressControl(69);  // hold 69
    for (size_t stick = 1; stick <= 3; ++stick) {
        NextProcessedTick();
        EXPECT_EQ(CallsNamed("SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW").size(), stick * 20);
        EXPECT_EQ(sim::world.sounds.size(), stick);
    }
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "drop bombs on target"), 3);
}

TEST_F(TickController, ATapBetweenTwoProcessedTicksIsNotSeen) {
    WriteConfig("47 80 74 79");
    EnterBomber();
    LoadAndStart();
    NextProcessedTick();
    sim::AdvanceFrame();
    sim::TapControl(47);  // down and up again, 48 ms after a processed tick
    NextProcessedTick();
    NextProcessedTick();
    EXPECT_FALSE(sim::world.vehicles[kBomber].doorsOpen);
    EXPECT_TRUE(CallsNamed("OPEN_BOMB_BAY_DOORS").empty());
}

TEST_F(TickController, LeavingTheAircraftInBombingModeStopsOnlyTheCamera) {
    WriteConfig("47 80 74 79");
    EnterBomber();
    LoadAndStart();
    Press(47);  // bombing mode on
    ASSERT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
    ASSERT_EQ(sim::world.disabledWeapons.size(), 1u);

    LeaveAircraft();
    NextProcessedTick();
    EXPECT_EQ(plugin.bomberCam, 0);
    EXPECT_EQ(LogLines().back(), "stopping bomber camera");
    EXPECT_EQ(CallsThisFrame(), kPedAndVehicle + kStopCamera);
    EXPECT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
    EXPECT_EQ(sim::world.disabledWeapons.size(), 1u) << "the weapon stays locked";
    NextProcessedTick();
    EXPECT_EQ(LogLines().back(), "stopping bomber camera") << "stopped once, not at every tick";

    // Back in with the doors still open: bombing mode without a camera until
    // the change-camera control starts one, in the flipped view.
    sim::world.playerVehicle = kBomber;
    Press(69);
    EXPECT_EQ(LogLines().back(), "drop bombs on target");
    EXPECT_EQ(plugin.bomberCam, 0);
    Press(80);
    EXPECT_NE(plugin.bomberCam, 0);
    EXPECT_TRUE(plugin.bayView);
}

}  // namespace
