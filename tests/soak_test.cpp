// A long flight through a game that answers every native at random, with
// random controls going down and up: garbage handles, missing bones, NaN,
// infinite and huge floats, doors that open and close on their own, a vehicle
// that is there one call and gone the next, probes that hit at random and
// ground that is sometimes never found. The real ScriptMain runs on the
// simulated script fibre all along. Whatever the game says, the plug-in must
// not crash or hang, must keep its side of the native protocol, must write only
// whole log lines of its own kinds, and must not grow.
//
// SKYHATCH_SOAK_FRAMES overrides the number of frames (100000).
#include <sched.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

#include "tests/sim_fixture.h"

// Under AddressSanitizer the heap in use, over all threads, can be asked for.
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define SKYHATCH_SOAK_HEAP_BYTES() __sanitizer_get_current_allocated_bytes()
#endif

namespace {

constexpr uint64_t kSeed = 0x5C7A7C4B0B5ull;
constexpr int32_t kAircraft = 7;
constexpr int32_t kPressable[] = {47, 80, 74, 79, 22, 69, 70, 71, 0, 337};
constexpr int kGroundAttemptsAtMost = 40;
constexpr uint64_t kFullFlight = 100000;

// A game that knows nothing for sure. Keeps only what it needs to check the
// plug-in's side of the protocol: which camera and which probe it handed out,
// whether a help text is open, and whether the doors are open.
struct RandomGame {
    std::mt19937_64 random{kSeed};
    // Calm spells let the plug-in get deep into bombing; stormy ones make
    // anything odd common. The player also gets in and out of the aircraft.
    bool calm = true;
    bool inAircraft = true;
    bool doorsOpen = false;
    bool groundNeverFound = false;
    int32_t lastCam = 0;
    bool lastCamDestroyed = false;
    int32_t nextCam = 0x3000;
    int32_t lastProbe = 0;
    bool probePending = false;
    bool helpOpen = false;
    int groundRun = 0;
    int longestGroundRun = 0;
    std::vector<uint64_t> callsByNative = std::vector<uint64_t>(sim::nativeSignatureCount, 0);

    uint64_t Next() { return random(); }
    bool Chance(unsigned percent) { return Next() % 100 < percent; }
    uint32_t Garbage() { return static_cast<uint32_t>(Next()); }
    // Percent of odd answers: rare while calm.
    bool Odd(unsigned stormyPercent) { return Chance(calm ? 1 : stormyPercent); }

    float AnyFloat() {
        switch (calm && !Chance(5) ? 11 : Next() % 12) {
            case 0: return 0.0f;
            case 1: return -0.0f;
            case 2: return std::numeric_limits<float>::quiet_NaN();
            case 3: return std::numeric_limits<float>::infinity();
            case 4: return -std::numeric_limits<float>::infinity();
            case 5: return (Next() & 1) ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
            case 6: return std::numeric_limits<float>::denorm_min();
            case 7: {
                uint32_t bits = Garbage();
                float value;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            default:  // an ordinary value, most of the time
                return static_cast<float>(static_cast<int64_t>(Next() % 400001) - 200000) / 100.0f;
        }
    }

    // Only the low half of a result slot carries the value; the game may leave
    // anything in the high half.
    uint64_t Slot(uint32_t low) { return (Next() & 1 ? Next() << 32 : 0) | low; }
    uint64_t FloatSlot(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return Slot(bits);
    }
    uint64_t BoolSlot(unsigned percentTrue) {
        if (Odd(3)) return Slot(Garbage());  // neither 0 nor 1, most likely
        return Slot(Chance(percentTrue) ? 1 : 0);
    }
    void VectorResult(uint64_t* result) {
        for (int i = 0; i < 3; ++i) result[i] = FloatSlot(AnyFloat());
    }
    void WriteVector(uint64_t pointerSlot) {
        uint32_t words[6];
        for (int i = 0; i < 6; i += 2) {
            float value = AnyFloat();
            std::memcpy(&words[i], &value, sizeof value);
            words[i + 1] = Garbage();  // filler the plug-in must ignore
        }
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(pointerSlot)), words, sizeof words);
    }
    template <typename T>
    void Write(uint64_t pointerSlot, T value) {
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(pointerSlot)), &value, sizeof value);
    }
    void Violation(const std::string& what) { sim::world.errors.push_back(what); }

    bool Answer(const sim::CallRecord& call, uint64_t* result) {
        const std::string name = call.Name();
        callsByNative.at(static_cast<size_t>(call.native)) += 1;
        if (name == "GET_GROUND_Z_FOR_3D_COORD") {
            groundRun += 1;
            longestGroundRun = std::max(longestGroundRun, groundRun);
        } else {
            groundRun = 0;
        }

        if (name == "PLAYER_PED_ID") {
            result[0] = Slot(Odd(10) ? Garbage() : 1u);
        } else if (name == "GET_VEHICLE_PED_IS_IN") {
            uint32_t vehicle = inAircraft ? uint32_t{kAircraft} : 0u;
            result[0] = Slot(Odd(15) ? (Chance(50) ? 0u : Garbage()) : vehicle);
        } else if (name == "DOES_ENTITY_EXIST") {
            result[0] = Odd(10) ? Slot(0) : Slot(Odd(10) ? Garbage() | 2u : 1u);
        } else if (name == "GET_ENTITY_BONE_INDEX_BY_NAME") {
            int32_t bone = call.Text(1) == "door_hatch_l" ? 41 : 42;
            result[0] = Slot(Odd(20) ? (Chance(60) ? 0xFFFFFFFFu : Garbage()) : static_cast<uint32_t>(bone));
        } else if (name == "IS_CONTROL_JUST_PRESSED" || name == "IS_CONTROL_PRESSED") {
            const std::set<int32_t>& down =
                name == "IS_CONTROL_PRESSED" ? sim::world.held : sim::world.justPressed;
            bool isDown = call.Int(0) == 0 && down.count(call.Int(1)) != 0;
            result[0] = Odd(2) ? Slot(Garbage()) : Slot(isDown ? 1 : 0);
        } else if (name == "ARE_BOMB_BAY_DOORS_OPEN") {
            if (Odd(3)) doorsOpen = !doorsOpen;  // the game moved them by itself
            result[0] = Odd(2) ? Slot(Garbage()) : Slot(doorsOpen ? 1 : 0);
        } else if (name == "OPEN_BOMB_BAY_DOORS" || name == "CLOSE_BOMB_BAY_DOORS") {
            if (Chance(90)) doorsOpen = name == "OPEN_BOMB_BAY_DOORS";
        } else if (name == "GET_HASH_KEY" || name == "GET_ENTITY_MODEL") {
            result[0] = Slot(Garbage());
        } else if (name == "HAS_MODEL_LOADED" || name == "HAS_WEAPON_ASSET_LOADED" ||
                   name == "IS_VEHICLE_WEAPON_DISABLED") {
            result[0] = BoolSlot(50);
        } else if (name == "BEGIN_TEXT_COMMAND_DISPLAY_HELP") {
            if (helpOpen) Violation("help text begun twice");
            helpOpen = true;
        } else if (name == "ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME") {
            if (!helpOpen) Violation("help component outside a help text");
        } else if (name == "END_TEXT_COMMAND_DISPLAY_HELP") {
            if (!helpOpen) Violation("help text ended without a beginning");
            helpOpen = false;
        } else if (name == "GET_CURRENT_PED_VEHICLE_WEAPON") {
            Write(call.args.at(1), Garbage());
            result[0] = BoolSlot(70);
        } else if (name == "GET_GROUND_Z_FOR_3D_COORD") {
            bool found = !groundNeverFound && Chance(40);
            if (found || Chance(30)) Write(call.args.at(3), AnyFloat());
            result[0] = found ? Slot(1) : Chance(5) ? Slot(Garbage() | 2u) : Slot(0);
        } else if (name == "GET_WATER_HEIGHT_NO_WAVES") {
            if (Chance(60)) Write(call.args.at(3), AnyFloat());
            result[0] = BoolSlot(50);
        } else if (name == "GET_ENTITY_SPEED" || name == "VDIST" || name == "VMAG" ||
                   name == "GET_ENTITY_HEADING") {
            result[0] = FloatSlot(AnyFloat());
        } else if (name == "GET_WORLD_POSITION_OF_ENTITY_BONE" || name == "GET_ENTITY_FORWARD_VECTOR" ||
                   name == "GET_ENTITY_COORDS" || name == "GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS") {
            VectorResult(result);
        } else if (name == "CREATE_CAM") {
            lastCam = !Odd(15) ? nextCam++ : Chance(50) ? 0 : static_cast<int32_t>(Garbage());
            lastCamDestroyed = false;
            result[0] = Slot(static_cast<uint32_t>(lastCam));
        } else if (name == "ATTACH_CAM_TO_VEHICLE_BONE" || name == "SET_CAM_ACTIVE" || name == "DETACH_CAM" ||
                   name == "DESTROY_CAM" || name == "GET_CAM_COORD") {
            if (call.Int(0) != lastCam || lastCamDestroyed) {
                Violation(name + " on a camera the game did not hand out or already destroyed");
            }
            if (name == "DESTROY_CAM") lastCamDestroyed = true;
            if (name == "GET_CAM_COORD") VectorResult(result);
        } else if (name == "GET_MODEL_DIMENSIONS") {
            if (!Odd(30)) {
                WriteVector(call.args.at(1));
                WriteVector(call.args.at(2));
            }
        } else if (name == "START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE") {
            if (probePending) Violation("a probe started before the previous one was fetched");
            lastProbe = static_cast<int32_t>(Garbage());
            probePending = true;
            result[0] = Slot(static_cast<uint32_t>(lastProbe));
        } else if (name == "GET_SHAPE_TEST_RESULT") {
            if (!probePending || call.Int(0) != lastProbe) Violation("result fetched for a probe not just started");
            probePending = false;
            Write(call.args.at(1), Chance(45) ? 1u : Chance(85) ? 0u : Garbage());
            WriteVector(call.args.at(2));
            WriteVector(call.args.at(3));
            Write(call.args.at(4), Garbage());
            result[0] = Slot(Garbage());
        }
        // REQUEST_MODEL, REQUEST_WEAPON_ASSET, DISABLE_VEHICLE_WEAPON, the shots and
        // RENDER_SCRIPT_CAMS have no result.
        return true;
    }
};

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

// The simulated fibre is a thread that takes turns with the game's. On one CPU
// a turn is a plain switch, as between real fibres; across CPUs every frame
// pays for two wake-ups, ten times the whole frame. The script thread inherits
// the mask when it is created.
class OneCpu {
public:
    OneCpu() {
        pinned_ = sched_getaffinity(0, sizeof previous_, &previous_) == 0;
        int cpu = sched_getcpu();
        if (!pinned_ || cpu < 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpu() {
        if (pinned_) sched_setaffinity(0, sizeof previous_, &previous_);
    }

private:
    cpu_set_t previous_;
    bool pinned_ = false;
};

uint64_t FramesToRun() {
    const char* text = std::getenv("SKYHATCH_SOAK_FRAMES");
    if (text == nullptr || *text == '\0') return kFullFlight;
    return std::strtoull(text, nullptr, 10);
}

// Reads one log line against the shapes of the plug-in's lines.
class LineShape {
public:
    explicit LineShape(const std::string& line) : rest_(line) {}
    bool Literal(const char* text) {
        size_t n = std::strlen(text);
        if (rest_.compare(0, n, text) != 0) return false;
        rest_.erase(0, n);
        return true;
    }
    bool Integer() {
        size_t i = rest_.size() > 0 && rest_[0] == '-' ? 1 : 0;
        size_t digits = Span(i, "0123456789");
        if (digits == 0) return false;
        rest_.erase(0, i + digits);
        return true;
    }
    // A %5.1f value: right-aligned, one decimal, or nan/inf.
    bool Fixed() {
        rest_.erase(0, Span(0, " "));
        if (!rest_.empty() && rest_[0] == '-') rest_.erase(0, 1);
        if (Literal("nan") || Literal("inf")) return true;
        size_t digits = Span(0, "0123456789");
        if (digits == 0 || rest_.size() < digits + 2 || rest_[digits] != '.' ||
            !std::isdigit(static_cast<unsigned char>(rest_[digits + 1]))) {
            return false;
        }
        rest_.erase(0, digits + 2);
        return true;
    }
    bool ControlName() {
        if (Literal("b~ERROR~w")) return true;
        if (!Literal("INPUT_")) return false;
        size_t n = Span(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
        rest_.erase(0, n);
        return n > 0;
    }
    bool End() const { return rest_.empty(); }

private:
    size_t Span(size_t from, const char* set) const {
        size_t end = rest_.find_first_not_of(set, from);
        return (end == std::string::npos ? rest_.size() : end) - from;
    }
    std::string rest_;
};

// Every kind of line the plug-in writes, and nothing else. An empty line is a
// formatted text that did not fit the buffer (a chase position from huge values).
bool IsPluginLogLine(const std::string& line) {
    static const std::set<std::string> fixed = {
        "", "start camera", "open bay doors", "close bay doors", "stop camera when toggle bombing",
        "stopping bomber camera", "drop bombs on target"};
    if (fixed.count(line) != 0) return true;
    for (const char* prefix : {"control toggle bombing ", "control change camera ",
                               "control change bomb model ", "control return to game camera "}) {
        LineShape shape(line);
        if (shape.Literal(prefix)) return shape.Integer() && shape.End();
    }
    LineShape control(line);
    if (control.Literal("control ")) {
        return control.Integer() && control.Literal(" is ") && control.ControlName() && control.End();
    }
    LineShape m(line);
    return m.Literal("matrix rotated { ") && m.Fixed() && m.Literal(", ") && m.Fixed() &&
           m.Literal(", ") && m.Fixed() && m.Literal(" } heading ") && m.Fixed() &&
           m.Literal(" to { ") && m.Fixed() && m.Literal(", ") && m.Fixed() && m.Literal(", ") &&
           m.Fixed() && m.Literal(" }") && m.End();
}

class Soak : public SimTest {};

TEST_F(Soak, RandomGameAndRandomControlsForAHundredThousandFrames) {
    const uint64_t frames = FramesToRun();
    RandomGame game;
    sim::world.answerNative = [&game](const sim::CallRecord& call, uint64_t* result) {
        return game.Answer(call, result);
    };
    WriteConfig("47 80 74 79\n");
    Watchdog watchdog;
    OneCpu oneCpu;
    LoadAndStart();

    std::mt19937_64 player(kSeed + 1);
    std::vector<std::string> labelsWhenPrepared;
    uint64_t waitsOfEachLength[3] = {0, 0, 0};  // of 0, 5 and 50 ms
    uint64_t releases = 0;
    size_t heapAfterWarmUp = 0;
    const uint64_t kChunk = 2000;

    for (uint64_t frame = 1; frame <= frames; ++frame) {
        // The player: presses, holds for a while, lets go and taps, mostly the
        // plug-in's controls; now and then leaves the aircraft for a while.
        int32_t control = kPressable[player() % (sizeof kPressable / sizeof kPressable[0])];
        if (player() % 100 < 3) sim::PressControl(control);
        if (player() % 100 < 1) sim::TapControl(control);
        for (int32_t held : sim::world.held) {
            if (player() % 100 < 5) sim::ReleaseControl(held);
        }
        if (player() % (game.calm ? 600 : 150) == 0) game.calm = !game.calm;
        if (player() % (game.inAircraft ? 2000 : 200) == 0) game.inAircraft = !game.inAircraft;
        if (player() % 500 == 0) game.groundNeverFound = !game.groundNeverFound;
        sim::world.frameMs = static_cast<uint32_t>(1 + player() % 50);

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
    size_t strangeLines = 0;
    for (const std::string& line : lines) {
        if (!IsPluginLogLine(line) && strangeLines++ < 5) ADD_FAILURE() << "not a line of the plug-in: \"" << line << "\"";
    }
    EXPECT_EQ(strangeLines, 0u);
}

}  // namespace
