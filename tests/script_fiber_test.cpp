// The script's fibre as the stand-in host runs it: a script that waits gives
// the game its frames and goes on where it waited once its time is up, and a
// script stopped in a wait is unwound, never resumed past it.
#include <string>
#include <vector>

#include "tests/sim_fixture.h"

namespace {

// What the script below did, as it did it, and whether its stack was unwound.
struct Journal {
    std::vector<std::string> steps;
    bool unwound = false;
    bool sawItselfInTheFibre = false;
};
Journal journal;

struct NotesItsUnwinding {
    ~NotesItsUnwinding() { journal.unwound = true; }
};

void Note(const std::string& step) { journal.steps.push_back(step + " at " + std::to_string(sim::world.clockMs)); }

// Two waits and then an endless loop of frames, as the plug-in's main loop.
void WaitingScript() {
    NotesItsUnwinding guard;
    journal.sawItselfInTheFibre = sim::InScriptFiber();
    Note("started");
    sim::HostScriptWait(50);
    Note("after 50 ms");
    sim::HostScriptWait(5);
    Note("after 5 ms");
    for (;;) sim::HostScriptWait(0);
}

using ScriptFiber = SimTest;

TEST_F(ScriptFiber, AScriptThatWaitsGoesOnWhereItWaitedOnceItsTimeIsUp) {
    journal = Journal{};
    sim::world.frameMs = 16;
    sim::world.clockMs = 1000;
    sim::HostScriptRegister(&journal, WaitingScript);
    sim::StartScript();
    EXPECT_TRUE(journal.sawItselfInTheFibre);
    EXPECT_FALSE(sim::InScriptFiber()) << "the game has its turn back after the first wait";
    EXPECT_EQ(journal.steps, std::vector<std::string>{"started at 1000"});

    // 1016, 1032 and 1048 are short of the 50 ms; 1064 is not.
    for (int frame = 0; frame < 3; ++frame) sim::AdvanceFrame();
    EXPECT_EQ(journal.steps.size(), 1u);
    sim::AdvanceFrame();
    sim::AdvanceFrame();
    EXPECT_EQ(journal.steps, (std::vector<std::string>{"started at 1000", "after 50 ms at 1064", "after 5 ms at 1080"}));
    EXPECT_FALSE(journal.unwound);
    // Then a wait of 0 on every frame, as the plug-in's main loop waits.
    for (int frame = 0; frame < 10; ++frame) sim::AdvanceFrame();
    EXPECT_EQ(sim::world.waits.size(), 3u + 10u);
    EXPECT_EQ(sim::world.counts.waits, 3u + 10u);
}

TEST_F(ScriptFiber, AScriptStoppedWhileItWaitsIsUnwoundAndNeverGoesOnAndAnotherCanStart) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        journal = Journal{};
        sim::world.clockMs = 1000;
        sim::HostScriptRegister(&journal, WaitingScript);
        sim::StartScript();
        ASSERT_TRUE(sim::host.scriptRunning);
        sim::StopScript();
        EXPECT_TRUE(journal.unwound) << "the script's stack is unwound, its objects destroyed";
        EXPECT_FALSE(sim::host.scriptRunning);
        EXPECT_FALSE(sim::InScriptFiber());
        sim::AdvanceMs(200);
        EXPECT_EQ(journal.steps, std::vector<std::string>{"started at 1000"}) << "never resumed past its wait";
    }
}

}  // namespace
