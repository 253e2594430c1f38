// What the plug-in costs the game per frame, on the simulated host.
//
// Most frames are unprocessed: Tick asks for the ped and the vehicle, reads the
// clock once and returns. Its cost is set against the floor, the same three
// calls and the throttle's comparison in a function of their own, made
// through the same wrappers and host, so the ratio shows what the plug-in adds
// of its own. The two are timed in pairs of short
// batches, back to back, so that both halves of a pair see the same machine:
// on a loaded machine a fastest-of-many figure for each, taken at different
// moments, moved the ratio by more than the margin it is judged by.
// Processed ticks are timed in each mode.
// Heap allocations are counted by replacing malloc in this binary (operator
// new ends there too); the sim keeps no call records here and the natives are
// answered from a fixed scene, so every allocation counted is the plug-in's.
//
// Index of this file (each a [SECTION] below):
//   Allocation counting
//   The scene the game shows
//   The modes, a frame in each, and the floor
//   The floor and the unprocessed frame, in pairs
//   The run: the benchmarks, the pairs, allocations, and the verdict
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/natives.h"
#include "host/platform.h"
#include "host/plugin.h"
#include "sim/game/world.h"

//-----------------------------------------------------------------------------
// [SECTION] Allocation counting
//-----------------------------------------------------------------------------

namespace {
std::atomic<uint64_t> allocationCount{0};
}

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}

namespace {

//-----------------------------------------------------------------------------
// [SECTION] The scene the game shows
//-----------------------------------------------------------------------------

constexpr int32_t kPed = 1;
constexpr int32_t kAircraft = 7;
constexpr int32_t kCam = 0x2A01;
const sim::Vec kAircraftAt{100.0f, 200.0f, 300.0f};
// A box of max y 10 and min z -2: the full chase offset is (0, -50, -3).
const sim::Vec kBoxMin{-7.0f, -8.0f, -2.0f};
const sim::Vec kBoxMax{7.0f, 10.0f, 3.0f};

struct Scene {
    bool inAircraft = false;
    bool doorsOpen = false;
    sim::Vec camera;
};
Scene scene;

enum class Answer { PedId, VehicleIn, Exists, Bone, Control, Doors, Model, Dimensions, Coords,
                    CamCoord, Probe, ProbeResult, Distance, Length, Heading, Nothing };
std::vector<Answer> answerByNative;

uint64_t FloatSlot(float value) { return sim::FloatBits(value); }
void WriteVector(uint64_t pointerSlot, sim::Vec v) {
    Vector3 out = MakeVector3(v.x, v.y, v.z);
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(pointerSlot)), &out, sizeof out);
}

bool AnswerFromScene(const sim::CallRecord& call, uint64_t* result) {
    switch (answerByNative[static_cast<size_t>(call.native)]) {
        case Answer::PedId: result[0] = kPed; break;
        case Answer::VehicleIn: result[0] = scene.inAircraft ? kAircraft : 0; break;
        case Answer::Exists: result[0] = 1; break;
        case Answer::Bone: result[0] = 41; break;
        case Answer::Control: result[0] = 0; break;
        case Answer::Doors: result[0] = scene.doorsOpen ? 1 : 0; break;
        case Answer::Model: result[0] = 0xE8A8BA94u; break;
        case Answer::Dimensions:
            WriteVector(call.args[1], kBoxMin);
            WriteVector(call.args[2], kBoxMax);
            break;
        case Answer::Coords:
            result[0] = FloatSlot(kAircraftAt.x);
            result[1] = FloatSlot(kAircraftAt.y);
            result[2] = FloatSlot(kAircraftAt.z);
            break;
        case Answer::CamCoord:
            result[0] = FloatSlot(scene.camera.x);
            result[1] = FloatSlot(scene.camera.y);
            result[2] = FloatSlot(scene.camera.z);
            break;
        case Answer::Probe: result[0] = 0x100; break;
        case Answer::ProbeResult: {  // a clear line
            int32_t hit = 0;
            std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(call.args[1])), &hit, sizeof hit);
            WriteVector(call.args[2], sim::Vec{});
            WriteVector(call.args[3], sim::Vec{});
            break;
        }
        case Answer::Distance: {
            float dx = call.Float(3) - call.Float(0);
            float dy = call.Float(4) - call.Float(1);
            float dz = call.Float(5) - call.Float(2);
            result[0] = FloatSlot(std::sqrt(dx * dx + dy * dy + dz * dz));
            break;
        }
        case Answer::Length:
            result[0] = FloatSlot(std::sqrt(call.Float(0) * call.Float(0) + call.Float(1) * call.Float(1) +
                                            call.Float(2) * call.Float(2)));
            break;
        case Answer::Heading: result[0] = FloatSlot(0.0f); break;
        case Answer::Nothing: break;
    }
    return true;
}

void SetUpHost() {
    // Natives the scene does not answer keep the zeros of Answer::Nothing.
    const std::pair<sim::NativeId, Answer> answers[] = {
        {sim::NativeId::PLAYER_PED_ID, Answer::PedId},
        {sim::NativeId::GET_VEHICLE_PED_IS_IN, Answer::VehicleIn},
        {sim::NativeId::DOES_ENTITY_EXIST, Answer::Exists},
        {sim::NativeId::GET_ENTITY_BONE_INDEX_BY_NAME, Answer::Bone},
        {sim::NativeId::IS_CONTROL_JUST_PRESSED, Answer::Control},
        {sim::NativeId::IS_CONTROL_PRESSED, Answer::Control},
        {sim::NativeId::ARE_BOMB_BAY_DOORS_OPEN, Answer::Doors},
        {sim::NativeId::GET_ENTITY_MODEL, Answer::Model},
        {sim::NativeId::GET_MODEL_DIMENSIONS, Answer::Dimensions},
        {sim::NativeId::GET_ENTITY_COORDS, Answer::Coords},
        {sim::NativeId::GET_CAM_COORD, Answer::CamCoord},
        {sim::NativeId::START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE, Answer::Probe},
        {sim::NativeId::GET_SHAPE_TEST_RESULT, Answer::ProbeResult},
        {sim::NativeId::VDIST, Answer::Distance},
        {sim::NativeId::VMAG, Answer::Length},
        {sim::NativeId::GET_ENTITY_HEADING, Answer::Heading},
    };
    answerByNative.assign(static_cast<size_t>(sim::kNativeCount), Answer::Nothing);
    for (const auto& [id, answer] : answers) answerByNative[static_cast<size_t>(sim::Index(id))] = answer;
    sim::ResetWorld();
    sim::world.recording = sim::Recording::Off;
    sim::world.answerNative = AnswerFromScene;
    sim::world.clockMs = 1000000;

    // The log goes to a folder of its own, as in the game folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("skyhatch-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    OpenLog();
}

//-----------------------------------------------------------------------------
// [SECTION] The modes, a frame in each, and the floor
//-----------------------------------------------------------------------------

struct Mode {
    const char* name;
    bool processed;
    bool inAircraft;
    bool doorsOpen;
    Cam camera;
    bool bayView;
    float cameraBehind;  // camera distance behind the aircraft along -y
    const char* note;
};

// The full chase distance is about 50.09: at 60 the camera is farther and only
// the first probe runs; at 30 it is nearer, so the chase position is logged
// and probed too.
const Mode kModes[] = {
    {"unprocessed frame", false, true, true, kCam, false, 60.0f, ""},
    {"processed tick, Idle (no vehicle)", true, false, false, 0, false, 0.0f, ""},
    {"processed tick, Ready (doors closed)", true, true, false, 0, false, 0.0f, ""},
    {"processed tick, Bombing, no control (bay view)", true, true, true, kCam, true, 0.0f, ""},
    {"processed tick, Bombing, chase view, one probe", true, true, true, kCam, false, 60.0f, ""},
    {"processed tick, Bombing, chase view, logs and probes twice", true, true, true, kCam, false, 30.0f,
     "  (logs a \"matrix rotated\" line: one format buffer per tick)"},
};

void Enter(const Mode& mode) {
    scene.inAircraft = mode.inAircraft;
    scene.doorsOpen = mode.doorsOpen;
    scene.camera = sim::Vec{kAircraftAt.x, kAircraftAt.y - mode.cameraBehind, kAircraftAt.z - 3.0f};
    plugin.bomberCam = mode.camera;
    plugin.bayView = mode.bayView;
    plugin.lastTickMs = sim::world.clockMs;  // inside the 200 ms window
}

inline void OneFrame(const Mode& mode) {
    if (mode.processed) plugin.lastTickMs = 0;  // more than 200 ms ago
    Tick();
}

// The least a tick can be: a call from the main loop, the two queries, the
// clock and the throttle's comparison, so that the ratio holds the plug-in to
// what it adds beyond the work it must do on every frame.
[[gnu::noinline]] void Floor() {
    Ped ped = PLAYER_PED_ID();
    benchmark::DoNotOptimize(ped);
    Vehicle vehicle = GET_VEHICLE_PED_IS_IN(ped, false);
    benchmark::DoNotOptimize(vehicle);
    uint64_t now = GetTickCount64();
    bool throttled = plugin.lastTickMs + 200 >= now;
    benchmark::DoNotOptimize(throttled);
}

void BM_Mode(benchmark::State& state) {
    const Mode& mode = kModes[state.range(0)];
    Enter(mode);
    for (auto _ : state) OneFrame(mode);
    state.SetLabel(mode.name);
}

double AllocationsPerFrame(const Mode& mode) {
    constexpr int kFrames = 10000;
    Enter(mode);
    OneFrame(mode);  // the first tick may set things up once
    uint64_t before = allocationCount.load();
    for (int i = 0; i < kFrames; ++i) OneFrame(mode);
    return static_cast<double>(allocationCount.load() - before) / kFrames;
}

// Keeps the fastest repetition of each benchmark, the one least disturbed, and
// prints only the machine description: the figures follow as one line each.
class FastestRun : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> fastestNs;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            double ns = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1000.0 : 1.0);
            auto [entry, fresh] = fastestNs.emplace(run.run_name.function_name + "/" + run.run_name.args, ns);
            if (!fresh && ns < entry->second) entry->second = ns;
        }
    }
};

//-----------------------------------------------------------------------------
// [SECTION] The floor and the unprocessed frame, in pairs
//-----------------------------------------------------------------------------

// A batch lasts about 0.1 ms here: long against the clock reads around it,
// short against the slices a busy scheduler hands out, so a disturbance
// usually falls on one pair only and the median passes over it.
constexpr int kBatchFrames = 2000;
constexpr int kPairs = 400;
constexpr int kWarmUpPairs = 20;
constexpr double kRatioTarget = 1.05;

// One copy of the timed loop per body, whichever half of the pair it times:
// inlined at each call site, two copies of the same loop differed by up to 4 %
// from where they landed in the code alone.
template <typename Body>
[[gnu::noinline]] double BatchNs(const Body& body) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatchFrames; ++i) body();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count();
}

// Linear between the two nearest ranks; the vector is sorted.
double Quantile(const std::vector<double>& sorted, double q) {
    double rank = q * static_cast<double>(sorted.size() - 1);
    size_t below = static_cast<size_t>(rank);
    size_t above = std::min(below + 1, sorted.size() - 1);
    double part = rank - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * part;
}

struct Pairs {
    std::vector<double> floorNs;  // per frame, one entry per pair
    std::vector<double> frameNs;
    std::vector<double> ratios;   // frame over floor, sorted
};

Pairs MeasurePairs() {
    const Mode& unprocessed = kModes[0];
    Enter(unprocessed);
    const auto floorBody = [] { Floor(); };
    const auto frameBody = [&] { OneFrame(unprocessed); };
    Pairs pairs;
    for (int pair = -kWarmUpPairs; pair < kPairs; ++pair) {
        // Which half goes first alternates, so whatever the second half
        // inherits from the first (caches, clock ramp) falls on both alike.
        double floorNs, frameNs;
        if (pair % 2 == 0) {
            floorNs = BatchNs(floorBody);
            frameNs = BatchNs(frameBody);
        } else {
            frameNs = BatchNs(frameBody);
            floorNs = BatchNs(floorBody);
        }
        if (pair < 0) continue;
        pairs.floorNs.push_back(floorNs / kBatchFrames);
        pairs.frameNs.push_back(frameNs / kBatchFrames);
        pairs.ratios.push_back(frameNs / floorNs);
    }
    std::sort(pairs.floorNs.begin(), pairs.floorNs.end());
    std::sort(pairs.frameNs.begin(), pairs.frameNs.end());
    std::sort(pairs.ratios.begin(), pairs.ratios.end());
    return pairs;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The run: the benchmarks, the pairs, allocations, and the verdict
//-----------------------------------------------------------------------------

int main(int argc, char** argv) {
    SetUpHost();

    constexpr int kRepetitions = 30;
    for (size_t i = 1; i < sizeof kModes / sizeof kModes[0]; ++i) {
        benchmark::RegisterBenchmark("frame", BM_Mode)
            ->Arg(static_cast<int64_t>(i))
            ->Repetitions(kRepetitions)
            ->MinTime(0.02);
    }
    // Interleaving the repetitions spreads any disturbance over all of them.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    FastestRun reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const Pairs pairs = MeasurePairs();

    std::printf("per-frame figures (floor and unprocessed frame: median of %d paired batches of %d frames;\n"
                "processed ticks: fastest of %d repetitions; allocations counted over 10000 frames):\n",
                kPairs, kBatchFrames, kRepetitions);
    bool allocationsMet = true;
    std::printf("  %-60s %8.1f ns\n", "floor (PLAYER_PED_ID, GET_VEHICLE_PED_IS_IN, clock, compare)",
                Quantile(pairs.floorNs, 0.5));
    for (size_t i = 0; i < sizeof kModes / sizeof kModes[0]; ++i) {
        const Mode& mode = kModes[i];
        double ns = i == 0 ? Quantile(pairs.frameNs, 0.5) : reporter.fastestNs["frame/" + std::to_string(i)];
        double allocations = AllocationsPerFrame(mode);
        bool mayAllocate = mode.note[0] != '\0';
        if (!mayAllocate && allocations != 0.0) allocationsMet = false;
        std::printf("  %-60s %8.1f ns  %g allocations/frame%s\n", mode.name, ns, allocations, mode.note);
    }
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::current_path(), ignored);

    // Judged by the lower quartile: it fails only when three pairs in four, not
    // just the disturbed ones, find the frame dearer than the floor allows.
    const double lower = Quantile(pairs.ratios, 0.25);
    const bool ratioMet = lower <= kRatioTarget;
    std::printf("zero allocations on frames that format nothing: %s\n", allocationsMet ? "met" : "MISSED");
    std::printf("unprocessed frame / floor: median %.3f (IQR %.3f-%.3f, %d pairs; lower quartile <= %.2f: %s)\n",
                Quantile(pairs.ratios, 0.5), lower, Quantile(pairs.ratios, 0.75), kPairs, kRatioTarget,
                ratioMet ? "met" : "MISSED");
    return allocationsMet && ratioMet ? 0 : 1;
}
