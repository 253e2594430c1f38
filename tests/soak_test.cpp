// A long flight through a game that answers every native at random, with
// random controls going down and up: garbage handles, missing bones, NaN,
// infinite and huge floats, doors that open and close on their own, a vehicle
// that is there one call and gone the next, probes that hit at random and
// ground that is sometimes never found. The real ScriptMain runs on the
// simulated script fibre all along. Whatever the game says, the plug-in must
// not crash or hang, must keep its side of the native protocol, must write only
// whole log lines of its own kinds, and must not grow. The game and its player
// are sim/game/random_game.h, which the Wine tests fly on the real DLL as well.
//
// SKYHATCH_SOAK_FRAMES overrides the number of frames (100000).
#include <regex.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "sim/game/random_game.h"
#include "tests/sim_fixture.h"

// Under AddressSanitizer the heap in use, over all threads, can be asked for.
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define SKYHATCH_SOAK_HEAP_BYTES() __sanitizer_get_current_allocated_bytes()
#endif

namespace {

constexpr uint64_t kSeed = 0x5C7A7C4B0B5ull;
constexpr int kGroundAttemptsAtMost = 40;
constexpr uint64_t kFullFlight = 100000;

// Turns a hang into a failure with a message rather than a stuck test run.
class Watchdog {
public:
    Watchdog() : thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        thread_.join();
    }
    void Progress() { progress_.fetch_add(1, std::memory_order_relaxed); }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        uint64_t seen = progress_;
        for (;;) {
            if (stopped_.wait_for(lock, std::chrono::seconds(60), [this] { return stop_; })) return;
            if (progress_ == seen) {
                std::fprintf(stderr, "soak: no frame finished for 60 s; the plug-in hangs\n");
                std::abort();
            }
            seen = progress_;
        }
    }
    std::atomic<uint64_t> progress_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread thread_;
};

uint64_t FramesToRun() {
    const char* text = std::getenv("SKYHATCH_SOAK_FRAMES");
    if (text == nullptr || *text == '\0') return kFullFlight;
    return std::strtoull(text, nullptr, 10);
}

// The kinds of line the plug-in writes, from the catalogue the Wine tests
// read with grep -E: one POSIX extended regular expression a line, # for
// notes. The C library's own regcomp reads them as grep does.
class LogLineKinds {
public:
    LogLineKinds() {
        std::ifstream in(std::string(SKYHATCH_SOURCE_DIR) + "/tests/data/log-lines.ere");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            kinds_.emplace_back();
            if (::regcomp(&kinds_.back(), line.c_str(), REG_EXTENDED) != 0) {
                kinds_.pop_back();
                bad_.push_back(line);
            }
        }
    }
    ~LogLineKinds() {
        for (regex_t& kind : kinds_) ::regfree(&kind);
    }
    LogLineKinds(const LogLineKinds&) = delete;
    LogLineKinds& operator=(const LogLineKinds&) = delete;

    bool Empty() const { return kinds_.empty(); }
    const std::vector<std::string>& Unreadable() const { return bad_; }
    // As grep -x: some kind matches the whole line.
    bool Holds(const std::string& line) const {
        for (const regex_t& kind : kinds_) {
            regmatch_t match;
            if (::regexec(&kind, line.c_str(), 1, &match, 0) == 0 && match.rm_so == 0 &&
                static_cast<size_t>(match.rm_eo) == line.size()) {
                return true;
            }
        }
        return false;
    }

private:
    std::deque<regex_t> kinds_;  // regex_t must not move once compiled
    std::vector<std::string> bad_;
};

class Soak : public SimTest {};

TEST_F(Soak, RandomAnswersAndControlsForAHundredThousandFramesLeaveTheGameSettledAndTheLogClean) {
    const uint64_t frames = FramesToRun();
    sim::RandomGame game(kSeed);
    sim::world.answerNative = [&game](const sim::CallRecord& call, uint64_t* result) {
        return game.Answer(call, result);
    };
    WriteConfig("47 80 74 79\n");
    Watchdog watchdog;
    LoadAndStart();

    std::vector<std::string> labelsWhenPrepared;
    uint64_t waitsOfEachLength[3] = {0, 0, 0};  // of 0, 5 and 50 ms
    uint64_t releases = 0;
    size_t heapAfterWarmUp = 0;
    const uint64_t kChunk = 2000;

    for (uint64_t frame = 1; frame <= frames; ++frame) {
        // The player works the controls, the game changes its mood, and the
        // frame gets its length; then the game runs the frame.
        game.BeforeFrame();
        sim::AdvanceFrame();
        watchdog.Progress();

        // Between frames the script is parked in a wait: everything is settled.
        ASSERT_FALSE(game.helpOpen) << "frame " << frame;
        ASSERT_FALSE(game.probePending) << "frame " << frame;
        ASSERT_EQ(plugin.bomberCam, game.lastCamDestroyed ? 0 : game.lastCam) << "frame " << frame;
        ASSERT_TRUE(sim::world.errors.empty()) << "frame " << frame << ": " << sim::world.errors.front();

        if (frame % kChunk != 0 && frame != frames) continue;
        ASSERT_GE(plugin.currentBombIndex, 0);
        ASSERT_LE(plugin.currentBombIndex, 3);
        ASSERT_EQ(plugin.bombWeaponNames.size(), 4u);
        ASSERT_EQ(plugin.bombModelNames.size(), 4u);
        ASSERT_EQ(plugin.bombLabels.size(), 4u);
        ASSERT_EQ(plugin.bombWeaponHashes.size(), plugin.bombModelHashes.size());
        ASSERT_TRUE(plugin.bombWeaponHashes.empty() || plugin.bombWeaponHashes.size() == 4u);
        ASSERT_TRUE(plugin.helpLines.empty() || plugin.helpLines.size() == 4u);
        if (!plugin.bombWeaponHashes.empty()) {
            if (labelsWhenPrepared.empty()) labelsWhenPrepared = plugin.bombLabels;
            ASSERT_EQ(plugin.bombLabels, labelsWhenPrepared) << "labels are made once";
        }
        for (const sim::WaitRecord& wait : sim::world.waits) {
            ASSERT_TRUE(wait.milliseconds == 0 || wait.milliseconds == 5 || wait.milliseconds == 50)
                << "a wait of " << wait.milliseconds << " ms";
            waitsOfEachLength[wait.milliseconds == 0 ? 0 : wait.milliseconds == 5 ? 1 : 2] += 1;
        }
        releases += sim::world.sounds.size();
        // Keep the sim's own records bounded, so what remains is the plug-in's.
        sim::world.calls.clear();
        sim::world.calls.shrink_to_fit();
        sim::world.waits.clear();
        sim::world.waits.shrink_to_fit();
        sim::world.sounds.clear();
        sim::world.sounds.shrink_to_fit();
#ifdef SKYHATCH_SOAK_HEAP_BYTES
        if (heapAfterWarmUp == 0 && releases > 0) heapAfterWarmUp = SKYHATCH_SOAK_HEAP_BYTES();
#endif
    }

#ifdef SKYHATCH_SOAK_HEAP_BYTES
    if (heapAfterWarmUp != 0) {
        size_t heapAtEnd = SKYHATCH_SOAK_HEAP_BYTES();
        EXPECT_LT(heapAtEnd, heapAfterWarmUp + 4096)
            << "heap grew from " << heapAfterWarmUp << " to " << heapAtEnd << " bytes";
    }
#else
    (void)heapAfterWarmUp;
#endif

    // A ground probe never makes more than its 40 attempts.
    EXPECT_LE(game.longestGroundRun, kGroundAttemptsAtMost);
    if (frames >= kFullFlight) {
        // The whole flight went everywhere: every native asked, sticks released
        // (with both kinds of wait), and ground probes that gave up after their
        // last attempt.
        for (int native = 0; native < sim::nativeSignatureCount; ++native) {
            EXPECT_GT(game.callsByNative[static_cast<size_t>(native)], 0u)
                << sim::nativeSignatures[native].name << " never called";
        }
        EXPECT_GT(releases, 0u);
        EXPECT_GT(waitsOfEachLength[1], 0u);
        EXPECT_GT(waitsOfEachLength[2], 0u);
        EXPECT_EQ(game.longestGroundRun, kGroundAttemptsAtMost);
    }

    const std::string log = ReadLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n') << "the last line is not whole";
    std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"control toggle bombing 47", "control change camera 80",
                                        "control change bomb model 74",
                                        "control return to game camera 79"}));
    const LogLineKinds kinds;
    ASSERT_FALSE(kinds.Empty()) << "no catalogue of the log's lines";
    EXPECT_TRUE(kinds.Unreadable().empty()) << "not a regular expression: " << kinds.Unreadable().front();
    size_t strangeLines = 0;
    for (const std::string& line : lines) {
        if (!kinds.Holds(line) && strangeLines++ < 5) ADD_FAILURE() << "not a line of the plug-in: \"" << line << "\"";
    }
    EXPECT_EQ(strangeLines, 0u);
}

}  // namespace
