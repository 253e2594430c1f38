// The script's fibre as the stand-in host runs it: a script that waits gives
// the game its frames and goes on where it waited once its time is up, and a
// script stopped in a wait is unwound, never resumed past it.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/sim_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define SKYHATCH_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKYHATCH_TEST_UNDER_ASAN 1
#endif
#endif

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

#ifdef SKYHATCH_TEST_UNDER_ASAN
// AddressSanitizer knows each stack the script's switches go to, or it only
// warns on stderr, once a process, that its reports may be false from then
// on: so a child flies the script through its waits and its stop, and what
// it said is read. (ctest runs each test in a process of its own.)
TEST_F(ScriptFiber, UnderTheSanitizerEverySwitchIsAnnouncedSoNoWarningComes) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        sim::world.clockMs = 1000;
        sim::HostScriptRegister(&journal, WaitingScript);
        sim::StartScript();
        sim::AdvanceMs(100);
        sim::StopScript();
        _exit(journal.unwound ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(said, "") << "the sanitizer was not told of a switch";
}
#endif

}  // namespace
