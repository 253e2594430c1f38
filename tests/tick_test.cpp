// The tick controller: the 200 ms throttle, the eligibility checks and the
// priority in which the controls are tested, seen as the game sees it.
//
// Index of this file (each a [SECTION] below):
//   What the game saw: the calls by name, and an answer changed
//   The tick's own calls, and the priority rows' pilot
//   The fixture: a fresh game at clock 1000
//   The priorities: what a tick asks, in order, and the one thing it does
//   The 200 ms throttle
//   Held and tapped controls over processed ticks
//   Leaving the aircraft in bombing mode
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/sim_fixture.h"

namespace {

//-----------------------------------------------------------------------------
// [SECTION] What the game saw: the calls by name, and an answer changed
//-----------------------------------------------------------------------------

using Calls = std::vector<std::string>;

// The text must match what Trace() builds, because expected and recorded calls are compared as
// plain strings: for control 69, Held gives "IS_CONTROL_PRESSED 69".
std::string Just(int32_t control) { return "IS_CONTROL_JUST_PRESSED " + std::to_string(control); }
std::string Held(int32_t control) { return "IS_CONTROL_PRESSED " + std::to_string(control); }

// The left list is taken by value and appended to, so the shared constants stay unchanged and a +
// b + c keeps the order of the calls. The constants below are built with it at start-up, each from
// ones defined above it, so their order in the file matters.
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
            // A query of control 69 on pad 0 becomes "IS_CONTROL_PRESSED 69". On pad 2 it would be
            // "IS_CONTROL_PRESSED pad 2 69", which equals no expected entry, so a wrong pad fails
            // the comparison.
            name.append(" ").append(std::to_string(call.Int(1)));
        }
        names.push_back(name);
    }
    return names;
}

size_t Count(const Calls& calls, const std::string& name) {
    // std::count returns a signed number; the cast lets callers compare it with unsigned values
    // such as 0u without mixing signs.
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
}

// Makes the n-th call of a native (counting from 1) answer `value` instead of the world.
void AnswerNth(const std::string& native, int nth, uint64_t value) {
    // The counter sits behind a shared pointer because the lambda cannot change its own captures,
    // and because every copy of it has to go on from the same count.
    auto seen = std::make_shared<int>(0);
    sim::world.answerNative = [native, nth, value, seen](const sim::CallRecord& call, uint64_t* result) {
        // The name is compared first, so only calls of this native are counted. With nth 2, the
        // first call returns false and the world answers it, the second gets `value`, and later
        // ones go to the world again.
        if (native != call.Name() || ++*seen != nth) return false;
        result[0] = value;
        return true;
    };
}

//-----------------------------------------------------------------------------
// [SECTION] The tick's own calls, and the priority rows' pilot
//-----------------------------------------------------------------------------

// The tick's own parts, as the game sees them.
const Calls kPedAndVehicle = {"PLAYER_PED_ID", "GET_VEHICLE_PED_IS_IN"};
// These four calls are the whole eligibility check. The throttle tests compare exactly the first
// four calls of a trace with this list, so a change in its length has to be carried over there.
const Calls kEligible = kPedAndVehicle + Calls{"DOES_ENTITY_EXIST", "GET_ENTITY_BONE_INDEX_BY_NAME"};
const Calls kDoors = {"ARE_BOMB_BAY_DOORS_OPEN"};
const Calls kNoToggle = {Just(kToggleBombing), Held(kToggleBombing)};
// Each control is asked for a fresh press first and for being held only when that fails. The list
// also fits a tick that finds 70 held, since that answer comes from the last query here.
const Calls kNoFire = {Just(kJump), Held(kJump), Just(kVehAttack), Held(kVehAttack),
                       Just(kVehAttack2), Held(kVehAttack2)};
// The fire queries of a tick that finds 69 held: 22 first, then 69.
const Calls kFireHeldAt69 = {Just(kJump), Held(kJump), Just(kVehAttack), Held(kVehAttack)};
// This and the next two lists follow the order in which the tick tests these controls, after the
// fire controls. The rows chain them in that order, so a swapped test in the tick breaks the
// comparison.
const Calls kNoCameraChange = {Just(kChangeCamera), Held(kChangeCamera)};
const Calls kNoBombChange = {Just(kChangeBombModel), Held(kChangeBombModel)};
const Calls kNoReturn = {Just(kReturnToGameCamera), Held(kReturnToGameCamera)};
// Stopping the camera makes these four calls in this order: the view goes back to the game before
// the camera is switched off, detached and destroyed.
const Calls kStopCamera = {"RENDER_SCRIPT_CAMS", "SET_CAM_ACTIVE", "DETACH_CAM", "DESTROY_CAM"};

// The player's ped in the priority table's game: a handle that neither the
// vehicle, a camera nor any flag or count the tick passes shares, so a bomb
// owned by anything else shows.
constexpr int32_t kPilot = 0x2E05;

// Opening bombing mode for the first time logs these lines ahead of "start camera". A row that
// opens it needs them because its plug-in has just been reset.
const std::vector<std::string> kFirstHelpLines = {
    "control 74 is INPUT_VEH_HEADLIGHT", "control 80 is INPUT_VEH_CIN_CAM",
    "control 79 is INPUT_VEH_LOOK_BEHIND", "control 47 is INPUT_DETONATE"};

//-----------------------------------------------------------------------------
// [SECTION] The fixture: a fresh game at clock 1000
//-----------------------------------------------------------------------------

class TickController : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        FreshGame();
    }

    // A just-loaded plug-in, started with the default controls, at clock 1000.
    void FreshGame() {
        // The table tests call this once for every row, so both the world and the plug-in are
        // reset. The clock and camera position are set after the resets, as they are part of the
        // starting state.
        sim::ResetWorld();
        ResetPlugin();
        std::filesystem::remove(scratch / "Skyhatch.log");
        OpenLog();
        // The controls are written straight into the plug-in because no config is read on this
        // path. The tests that go through LoadAndStart() and need controls write a config file
        // instead.
        plugin.controlToggleBombing = kToggleBombing;
        plugin.controlChangeCamera = kChangeCamera;
        plugin.controlChangeBombModel = kChangeBombModel;
        plugin.controlReturnToGameCamera = kReturnToGameCamera;
        sim::world.clockMs = 1000;
        // Far behind and level with the aircraft: the chase view, when it runs,
        // finds its line of sight clear and has nothing to log or move.
        sim::world.camCoordOverride = sim::Vec{100.0f, -800.0f, 300.0f};
    }

    // Frames until the plug-in has run its next processed tick to its end
    // (a release waits inside the tick; the loop's own wait is the 0 ms one).
    void NextProcessedTick() {
        // The stored time changes only when a tick passes the throttle, but it is stored before a
        // stick is released, so a change alone could end the loop in mid-release. The waits are
        // looked at only once the time has changed. The script has to be running, otherwise no
        // tick ever comes.
        uint64_t before = plugin.lastTickMs;
        do {
            sim::AdvanceFrame();
        } while (plugin.lastTickMs == before || sim::world.waits.back().milliseconds != 0);
    }

    // The calls of the current frame, that is of its one tick.
    static Calls CallsThisFrame() {
        // The record keeps the calls of earlier frames too, so they are filtered by frame number.
        // Control queries carry no control number here, unlike in Trace().
        Calls names;
        for (const sim::CallRecord& call : sim::world.calls) {
            if (call.frame == sim::world.frame) names.push_back(call.Name());
        }
        return names;
    }
};

//-----------------------------------------------------------------------------
// [SECTION] The priorities: what a tick asks, in order, and the one thing it does
//-----------------------------------------------------------------------------

// One processed tick per row, called straight from the game's side.
TEST_F(TickController, ATickAsksInPriorityOrderAndActsOnlyOnTheFirstThatHolds) {
    enum Camera { NoCamera, ChaseCamera };
    // What the tick goes on to do after its own calls; by default nothing.
    struct Action {
        const char* startsWith = nullptr;  // the action's first native
        std::vector<std::string> log = {};
        size_t sticks = 0;  // each one twenty bombs and its release sound
        bool chaseViewAfter = false;
    };
    const Action kCameraStops = {.startsWith = "RENDER_SCRIPT_CAMS", .log = {"stopping bomber camera"}};
    const Action kBombingModeCloses = {
        .startsWith = "ARE_BOMB_BAY_DOORS_OPEN",
        .log = {"close bay doors", "stop camera when toggle bombing", "stopping bomber camera"}};
    const Action kStick = {.startsWith = "GET_ENTITY_BONE_INDEX_BY_NAME",
                           .log = {"drop bombs on target"},
                           .sticks = 1,
                           .chaseViewAfter = true};
    const Action kOnlyChaseView = {.chaseViewAfter = true};
    struct Row {
        const char* shows;
        std::function<void()> setup;  // after the bomber is entered, before the tick
        Camera camera;
        Calls tickCalls;  // the tick's own calls, up to its action
        Action then = {};
    };
    // What the game answers this very tick: Tick is called straight, with no
    // frame between to bring a control down.
    auto doors = [] { sim::world.vehicles[kBomber].doorsOpen = true; };
    auto hold = [](std::initializer_list<int32_t> controls) {
        for (int32_t c : controls) sim::world.held.insert(c);
    };
    auto press = [](int32_t c) {
        sim::world.held.insert(c);
        sim::world.justPressed.insert(c);
    };
    const Row rows[] = {
        {.shows = "priority 1, no vehicle: the camera is stopped",
         .setup = [this] { LeaveAircraft(); },
         .camera = ChaseCamera,
         .tickCalls = kPedAndVehicle,
         .then = kCameraStops},
        {.shows = "priority 1, the vehicle no longer exists: the camera is stopped",
         .setup = [] { sim::world.vehicles[kBomber].exists = false; },
         .camera = ChaseCamera,
         .tickCalls = kPedAndVehicle + Calls{"DOES_ENTITY_EXIST"},
         .then = kCameraStops},
        {.shows = "priority 1, no left hatch bone: the camera is stopped",
         .setup = [] { sim::world.vehicles[kBomber].boneIndices.erase("door_hatch_l"); },
         .camera = ChaseCamera,
         .tickCalls = kEligible,
         .then = kCameraStops},
        {.shows = "an entity answer of 2 still means the vehicle exists",
         .setup = [] { AnswerNth("DOES_ENTITY_EXIST", 1, 2); },
         .camera = NoCamera,
         .tickCalls = kEligible + kNoToggle + kDoors},
        {.shows = "a left hatch bone at index 0 is a bone",
         .setup = [] { sim::world.vehicles[kBomber].boneIndices["door_hatch_l"] = 0; },
         .camera = NoCamera,
         .tickCalls = kEligible + kNoToggle + kDoors},
        {.shows = "a left hatch bone at index -2 is a bone: only -1 means none",
         .setup = [] { sim::world.vehicles[kBomber].boneIndices["door_hatch_l"] = -2; },
         .camera = NoCamera,
         .tickCalls = kEligible + kNoToggle + kDoors},
        {.shows = "priority 2, toggle just pressed, doors closed: bombing mode opens, no chase view after",
         .setup = [&] { press(kToggleBombing); },
         .camera = NoCamera,
         .tickCalls = kEligible + Calls{Just(kToggleBombing)},
         .then = {.startsWith = "ARE_BOMB_BAY_DOORS_OPEN",
                  .log = kFirstHelpLines + Calls{"start camera", "open bay doors"}}},
        {.shows = "priority 2, toggle held, doors open: bombing mode closes",
         .setup = [&] { doors(); hold({kToggleBombing}); },
         .camera = ChaseCamera,
         .tickCalls = kEligible + Calls{Just(kToggleBombing), Held(kToggleBombing)},
         .then = kBombingModeCloses},
        {.shows = "a just-pressed answer of 2 is no press: the held test follows",
         .setup = [] { AnswerNth("IS_CONTROL_JUST_PRESSED", 1, 2); },
         .camera = NoCamera,
         .tickCalls = kEligible + kNoToggle + kDoors},
        {.shows = "priority 3, doors closed: 22, 69, 70 and the other controls are not even asked",
         .setup = [&] {
             hold({kJump, kVehAttack, kVehAttack2, kChangeCamera, kChangeBombModel, kReturnToGameCamera});
         },
         .camera = ChaseCamera,
         .tickCalls = kEligible + kNoToggle + kDoors},
        {.shows = "priority 3, a doors answer of 2 is not open",
         .setup = [&] { doors(); hold({kVehAttack}); AnswerNth(kDoors[0], 1, 2); },
         .camera = ChaseCamera,
         .tickCalls = kEligible + kNoToggle + kDoors},
        {.shows = "priority 4, 22 just pressed: the doors are asked again, then a stick and its sound",
         .setup = [&] { doors(); press(kJump); },
         .camera = ChaseCamera,
         .tickCalls = kEligible + kNoToggle + kDoors + Calls{Just(kJump)} + kDoors,
         .then = kStick},
        {.shows = "priority 4, 69 held",
         .setup = [&] { doors(); hold({kVehAttack}); },
         .camera = ChaseCamera,
         .tickCalls = kEligible + kNoToggle + kDoors + kFireHeldAt69 + kDoors,
         .then = kStick},
        {.shows = "priority 4, 70 held",
         .setup = [&] { doors(); hold({kVehAttack2}); },
         .camera = ChaseCamera,
         .tickCalls = kEligible + kNoToggle + kDoors + kNoFire + kDoors,
         .then = kStick},
        {.shows = "priority 4, doors shut between the two queries: no line, no stick, no sound, "
                  "chase view still runs",
         .setup = [&] { doors(); hold({kVehAttack}); AnswerNth(kDoors[0], 2, 0); },
         .camera = ChaseCamera,
         .tickCalls = kEligible + kNoToggle + kDoors + kFireHeldAt69 + kDoors,
         .then = kOnlyChaseView},
        {.shows = "a toggle control equal to 69 toggles instead of firing",
         .setup = [&] { plugin.controlToggleBombing = kVehAttack; doors(); hold({kVehAttack}); },
         .camera = ChaseCamera,
         .tickCalls = kEligible + Calls{Just(kVehAttack), Held(kVehAttack)},
         .then = kBombingModeCloses},
        {.shows = "priority 5, change camera held: the view flips to chase and a camera starts",
         .setup = [&] { doors(); hold({kChangeCamera}); plugin.bayView = true; },
         .camera = NoCamera,
         .tickCalls = kEligible + kNoToggle + kDoors + kNoFire +
                      Calls{Just(kChangeCamera), Held(kChangeCamera)},
         .then = {.startsWith = "CREATE_CAM", .chaseViewAfter = true}},
        {.shows = "a change-camera control equal to 69 fires instead",
         .setup = [&] { plugin.controlChangeCamera = kVehAttack; doors(); hold({kVehAttack}); },
         .camera = ChaseCamera,
         .tickCalls = kEligible + kNoToggle + kDoors + kFireHeldAt69 + kDoors,
         .then = kStick},
        {.shows = "priority 6, change bomb model just pressed: the next type is announced",
         .setup = [&] { doors(); press(kChangeBombModel); },
         .camera = ChaseCamera,
         .tickCalls = kEligible + kNoToggle + kDoors + kNoFire + kNoCameraChange +
                      Calls{Just(kChangeBombModel)},
         .then = {.startsWith = "BEGIN_TEXT_COMMAND_DISPLAY_HELP", .chaseViewAfter = true}},
        {.shows = "priority 7, return to game camera held: the camera is stopped",
         .setup = [&] { doors(); hold({kReturnToGameCamera}); },
         .camera = ChaseCamera,
         .tickCalls = kEligible + kNoToggle + kDoors + kNoFire + kNoCameraChange + kNoBombChange +
                      Calls{Just(kReturnToGameCamera), Held(kReturnToGameCamera)},
         .then = kCameraStops},
        {.shows = "priority 8, nothing pressed, doors open: only the chase view",
         .setup = doors,
         .camera = ChaseCamera,
         .tickCalls = kEligible + kNoToggle + kDoors + kNoFire + kNoCameraChange + kNoBombChange + kNoReturn,
         .then = kOnlyChaseView},
    };

    // Calls the tick makes itself; no action makes any of them.
    const Calls tickOnly = {"PLAYER_PED_ID", "GET_VEHICLE_PED_IS_IN", "DOES_ENTITY_EXIST"};

    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        FreshGame();
        sim::world.playerPed = kPilot;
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
        if (row.then.startsWith != nullptr) {
            ASSERT_FALSE(rest.empty());
            EXPECT_EQ(rest.front(), row.then.startsWith);
        }
        for (const std::string& name : tickOnly) EXPECT_EQ(Count(rest, name), 0u) << name;
        for (const std::string& call : rest) {
            EXPECT_EQ(call.rfind("IS_CONTROL_", 0), std::string::npos) << "a press test after the action";
        }
        bool toggles = row.then.startsWith != nullptr && rest.front() == kDoors[0];
        EXPECT_EQ(Count(rest, kDoors[0]), toggles ? 1u : 0u) << "doors asked after the action";
        EXPECT_EQ(Count(rest, "GET_CAM_COORD") != 0, row.then.chaseViewAfter) << "chase view";
        if (row.then.startsWith == nullptr) {
            EXPECT_EQ(plugin.bomberCam, camBefore);
        }

        std::vector<std::string> lines = LogLines();
        EXPECT_EQ(Calls(lines.begin() + static_cast<long>(linesBefore), lines.end()), row.then.log);
        EXPECT_EQ(sim::world.sounds.size(), row.then.sticks);
        EXPECT_EQ(Count(rest, kShoot), row.then.sticks * 20);
        for (const sim::CallRecord* shot : CallsNamed(kShoot)) {
            EXPECT_EQ(shot->Int(9), kPilot) << "each bomb is the player's";
        }
        EXPECT_TRUE(sim::world.errors.empty());
    }
}

//-----------------------------------------------------------------------------
// [SECTION] The 200 ms throttle
//-----------------------------------------------------------------------------

// Called straight from the game's side with a clock that moves on by 5 ms at
// every reading, so the stored time tells the two readings apart.
TEST_F(TickController, ATickIsProcessedOnlyPast200MsAndKeepsItsSecondClockReading) {
    struct Row {
        const char* shows;
        uint64_t lastTickMs;
        uint64_t clockMs;
        bool processed;
        uint64_t lastTickAfter;
        bool releases = false;  // in bombing mode with 69 held: the tick waits in a stick
    } rows[] = {
        {.shows = "200 ms after the last processed tick is too soon",
         .lastTickMs = 1000, .clockMs = 1200, .processed = false, .lastTickAfter = 1000},
        {.shows = "201 ms after it is processed, and the second reading is kept",
         .lastTickMs = 1000, .clockMs = 1201, .processed = true, .lastTickAfter = 1206},
        {.shows = "right after load, a reading of 200 is too soon",
         .lastTickMs = 0, .clockMs = 200, .processed = false, .lastTickAfter = 0},
        {.shows = "right after load, the first reading above 200 is processed",
         .lastTickMs = 0, .clockMs = 201, .processed = true, .lastTickAfter = 206},
        {.shows = "a clock behind the stored reading is too soon",
         .lastTickMs = 1000, .clockMs = 900, .processed = false, .lastTickAfter = 1000},
        {.shows = "a tick that releases a stick keeps the reading from before the release",
         .lastTickMs = 1000, .clockMs = 1201, .processed = true, .lastTickAfter = 1206, .releases = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        FreshGame();
        EnterBomber().doorsOpen = row.releases;
        if (row.releases) sim::world.held.insert(kVehAttack);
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
    // A step of 1 ms makes the next reading exactly 201, the smallest that passes. Both readings
    // of that tick give 201 here, as no hook moves the clock between them.
    sim::world.frameMs = 1;
    sim::AdvanceFrame();  // advance 1 ms
    EXPECT_EQ(plugin.lastTickMs, 201u);
    Calls names = CallNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(Calls(names.begin(), names.begin() + 4), kEligible);
}

//-----------------------------------------------------------------------------
// [SECTION] Held and tapped controls over processed ticks
//-----------------------------------------------------------------------------

TEST_F(TickController, AHeldToggleSwitchesBombingModeAtEveryProcessedTick) {
    WriteConfig(kDefaultControls);
    EnterBomber();
    LoadAndStart();
    Hold(kToggleBombing);
    // Being held is enough to toggle, so the mode flips each time the throttle lets a tick
    // through. Four ticks give open, closed, open, closed: two log lines of each kind.
    for (bool open : {true, false, true, false}) {
        NextProcessedTick();
        EXPECT_EQ(sim::world.vehicles[kBomber].doorsOpen, open);
        EXPECT_EQ(plugin.bomberCam != 0, open);
    }
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "open bay doors"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "close bay doors"), 2);
}

// 2^32 ms is 49.7 days of uptime, where a 32-bit millisecond count wraps
// round; the clock the plug-in reads does not, and neither may its throttle.
TEST_F(TickController, AHeldToggleActsOncePerProcessedTickAcrossTwoToThe32Ms) {
    constexpr uint64_t kWrap = uint64_t{1} << 32;
    WriteConfig(kDefaultControls);
    EnterBomber();
    LoadAndStart(kWrap - 520);  // start-up's own tick is processed
    Hold(kToggleBombing);
    AdvanceMs(1100);  // 16 ms frames: the first more than 200 ms on is every 13th

    // Clock readings as milliseconds from 2^32.
    std::vector<int64_t> processed, toggled;
    auto fromWrap = [&](const sim::CallRecord& call) { return static_cast<int64_t>(call.clockMs - kWrap); };
    for (const sim::CallRecord* call : CallsNamed("DOES_ENTITY_EXIST")) processed.push_back(fromWrap(*call));
    for (const sim::CallRecord& call : sim::world.calls) {
        std::string name = call.Name();
        if (name == "OPEN_BOMB_BAY_DOORS" || name == "CLOSE_BOMB_BAY_DOORS") toggled.push_back(fromWrap(call));
    }
    EXPECT_EQ(processed, (std::vector<int64_t>{-520, -312, -104, 104, 312, 520}));
    EXPECT_EQ(toggled, (std::vector<int64_t>{-312, -104, 104, 312, 520}));
    EXPECT_EQ(CallsNamed("OPEN_BOMB_BAY_DOORS").size(), 3u) << "open, close, open, close, open";
    EXPECT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
}

TEST_F(TickController, AHeldFireControlReleasesStickAfterStick) {
    WriteConfig(kDefaultControls);
    EnterBomber();
    LoadAndStart();
    Press(kToggleBombing);
    ASSERT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
    Hold(kVehAttack);
    for (size_t stick = 1; stick <= 3; ++stick) {
        NextProcessedTick();
        // The calls are not cleared between sticks, so the totals grow to 20, 40 and 60.
        EXPECT_EQ(CallsNamed(kShoot).size(), stick * 20);
        EXPECT_EQ(sim::world.sounds.size(), stick);
    }
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "drop bombs on target"), 3);
}

TEST_F(TickController, ATapBetweenTwoProcessedTicksIsNotSeen) {
    WriteConfig(kDefaultControls);
    EnterBomber();
    LoadAndStart();
    // Starting right after a processed tick leaves nearly the whole throttle period for the tap.
    // The ticks in between are skipped before they ask about controls.
    NextProcessedTick();
    sim::AdvanceFrame();
    sim::TapControl(kToggleBombing);  // down and up again, 48 ms after a processed tick
    NextProcessedTick();
    // A second processed tick shows that the tap is not merely noticed late.
    NextProcessedTick();
    EXPECT_FALSE(sim::world.vehicles[kBomber].doorsOpen);
    EXPECT_TRUE(CallsNamed("OPEN_BOMB_BAY_DOORS").empty());
}

//-----------------------------------------------------------------------------
// [SECTION] Leaving the aircraft in bombing mode
//-----------------------------------------------------------------------------

TEST_F(TickController, LeavingTheAircraftInBombingModeStopsOnlyTheCamera) {
    WriteConfig(kDefaultControls);
    EnterBomber();
    LoadAndStart();
    Press(kToggleBombing);  // bombing mode on
    ASSERT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
    ASSERT_EQ(sim::world.disabledWeapons.size(), 1u);

    LeaveAircraft();
    NextProcessedTick();
    EXPECT_EQ(plugin.bomberCam, 0);
    EXPECT_EQ(LogLines().back(), "stopping bomber camera");
    // Six calls in all: the two queries that find no vehicle and the four that stop the camera.
    // Neither the doors nor the weapon is touched, which is why both keep their state below.
    EXPECT_EQ(CallsThisFrame(), kPedAndVehicle + kStopCamera);
    EXPECT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
    EXPECT_EQ(sim::world.disabledWeapons.size(), 1u) << "the weapon stays locked";
    NextProcessedTick();
    EXPECT_EQ(LogLines().back(), "stopping bomber camera") << "stopped once, not at every tick";

    // Back in with the doors still open: bombing mode without a camera until
    // the change-camera control starts one, in the flipped view.
    EnterAircraft(kBomber);
    // Firing depends on the doors and not on a camera, so a stick drops without toggling first,
    // and the chase view after it starts no camera of its own.
    Press(kVehAttack);
    EXPECT_EQ(LogLines().back(), "drop bombs on target");
    EXPECT_EQ(plugin.bomberCam, 0);
    // The flip goes from chase to bay here, the opposite way to the table's priority 5 row, which
    // sets the bay view beforehand.
    Press(kChangeCamera);
    EXPECT_NE(plugin.bomberCam, 0);
    EXPECT_TRUE(plugin.bayView);
}

}  // namespace
