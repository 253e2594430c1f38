// The library's life: entry reasons, start-up and the endless loop.
#include "host/entry.h"
#include "host/natives.h"
#include "tests/sim_fixture.h"

namespace {

// Drives the library's entry point, DllMain, against a simulated host and game. One test calls it
// with a table of reasons and counts the registrations each causes. The other two attach, start
// the script and let it run, then check what unloading leaves behind or what the loop does frame
// by frame. Results are read from the shared sim::host and sim::world records, so attaching has to
// come before StartScript.
class Entry : public SimTest {};

TEST_F(Entry, OnlyProcessAttachRegistersAndOnlyProcessDetachUnregisters) {
    int module = 0;
    struct Row {
        uint32_t reason;
        int registers;
        int unregisters;
    } rows[] = {
        {kProcessAttach, 1, 0}, {2 /* thread attach */, 0, 0}, {3 /* thread detach */, 0, 0},
        {77 /* unknown */, 0, 0}, {kProcessDetach, 0, 1},
    };
    for (const Row& row : rows) {
        sim::ResetHost();
        EXPECT_EQ(DllMain(&module, row.reason, nullptr), 1) << "reason " << row.reason;
        EXPECT_EQ(sim::host.registerCalls, row.registers) << "reason " << row.reason;
        EXPECT_EQ(sim::host.unregisterCalls, row.unregisters) << "reason " << row.reason;
        if (row.registers) {
            EXPECT_EQ(sim::host.registeredModule, &module);
            EXPECT_EQ(sim::host.registeredScript, &ScriptMain);
        }
        if (row.unregisters) {
            EXPECT_EQ(sim::host.unregisteredModule, &module);
        }
    }
    EXPECT_TRUE(sim::world.calls.empty());
}

TEST_F(Entry, UnloadWhileRunningLeavesTheGameAsItIs) {
    int module = 0;
    WriteConfig(kDefaultControls);
    DllMain(&module, kProcessAttach, nullptr);
    EnterBomber();
    sim::world.clockMs = 1000;
    sim::StartScript();
    Press(kToggleBombing);
    // Doors open and a live camera are preconditions; without them the checks after the detach
    // would prove nothing.
    ASSERT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
    ASSERT_NE(plugin.bomberCam, 0);
    size_t callsBefore = sim::world.calls.size();

    DllMain(&module, kProcessDetach, nullptr);
    EXPECT_EQ(sim::host.unregisterCalls, 1);
    EXPECT_EQ(sim::host.unregisteredModule, &module);
    // An equal count means the detach called no native, so doors, disabled weapon and camera stay
    // as they were.
    EXPECT_EQ(sim::world.calls.size(), callsBefore);
    EXPECT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
    EXPECT_EQ(sim::world.disabledWeapons.size(), 1u);
    EXPECT_NE(plugin.bomberCam, 0);
}

TEST_F(Entry, StartUpLogsTheFourControlsThenLoopsTickAndWaitZero) {
    int module = 0;
    DllMain(&module, kProcessAttach, nullptr);
    sim::world.clockMs = 5000;
    sim::StartScript();  // runs up to the loop's first wait
    sim::AdvanceFrame();
    sim::AdvanceFrame();

    // This test writes no configuration, and each control is expected to read as 0.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "control toggle bombing 0", "control change camera 0",
                              "control change bomb model 0", "control return to game camera 0"}));
    // Three ticks (start-up's and two frames'), each followed by one wait of 0 ms.
    ASSERT_EQ(sim::world.waits.size(), 3u);
    for (const sim::WaitRecord& wait : sim::world.waits) EXPECT_EQ(wait.milliseconds, 0u);
    std::vector<std::string> names = CallNames();
    // Guards the two indexed reads below, since ASSERT leaves the test when it fails.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "PLAYER_PED_ID");
    EXPECT_EQ(names[1], "GET_VEHICLE_PED_IS_IN");
    // Start-up ran in frame 0, so a last call in frame 2 shows the tick still working after two
    // waits.
    EXPECT_EQ(sim::world.calls.back().frame, 2u);
}

// The host may start the script again (a reload of scripts, say) while the
// game runs on: start-up resets the controls, not the time of the last
// processed tick, so the new start waits out the 200 ms like any frame.
TEST_F(Entry, ASecondStartWithin200MsOfTheLastProcessedTickWaitsOutTheThrottle) {
    WriteConfig(kDefaultControls);
    EnterBomber();
    LoadAndStart(1000);  // start-up's own tick is processed, at 1000
    sim::StopScript();
    Hold(kToggleBombing);
    AdvanceMs(100);  // to 1112, 16 ms a frame
    ClearCalls();

    sim::StartScript();  // its first tick, at 1112, is too soon
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"PLAYER_PED_ID", "GET_VEHICLE_PED_IS_IN"}));
    AdvanceMs(200);
    std::vector<const sim::CallRecord*> opened = CallsNamed("OPEN_BOMB_BAY_DOORS");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->clockMs, 1208u) << "the first frame more than 200 ms after 1000";
    EXPECT_EQ(CallsNamed("DOES_ENTITY_EXIST").size(), 1u) << "one processed tick";
}

}  // namespace
