// Any bytes as a sortie script. The reader takes it or refuses it with a
// printable "line N: why" (or "nothing to fly"); what it takes, the real
// plug-in then flies in the simulated game, as many of its first steps as fit
// in a budget of frames by the bound the check gave each step. Flying may not
// take more frames than that bound, and the plug-in may never do what the game
// refuses. A flight that fails as a script can fail (a press never seen) is fine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/entry.h"
#include "sim/game/world.h"
#include "sim/language/sortie.h"
#include "sim/standin/host.h"
#include "tests/fresh_plugin.h"
#include "tests/fuzz/scratch.h"

namespace {

// Enough to open the bay, drop a stick and fly a mash of a few seconds; a
// flight spends most of its time where the script runs every frame.
constexpr uint64_t kFrameBudget = 3000;

[[noreturn]] void Finding(const std::string& bytes, const std::string& what) {
    std::fprintf(stderr, "script \"%s\"\n%s\n", sim::ShownBytes(bytes, bytes.size()).c_str(), what.c_str());
    std::abort();
}

bool Printable(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder();
    std::ofstream("Skyhatch.ini", std::ios::binary) << "47 80 74 79\r\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<sim::SortieStep> steps;
    std::string error;
    if (!sim::ParseSortie(bytes, steps, error)) {
        if (!steps.empty()) Finding(bytes, "refused, but steps were kept: " + error);
        if (!Printable(error)) Finding(bytes, "an error with unprintable bytes: " + sim::ShownBytes(error, error.size()));
        if (error != "nothing to fly" && error.rfind("line ", 0) != 0) Finding(bytes, "an error without its line: " + error);
        return 0;
    }

    uint64_t bound = 0;
    size_t flown = 0;
    while (flown < steps.size() && bound + steps[flown].mostFrames <= kFrameBudget) {
        if (steps[flown].mostFrames > sim::kMostFramesPerLine) Finding(bytes, "a step past the bound of a line");
        bound += steps[flown++].mostFrames;
    }
    steps.resize(flown);
    if (steps.empty()) return 0;

    sim::ResetHost();
    sim::ResetWorld();
    ResetPluginToLoaded();
    static char module;
    sim::SortiePlatform platform;
    platform.name = "Linux build";
    platform.load = [] { DllMain(&module, kProcessAttach, nullptr); };
    platform.unload = [] { DllMain(&module, kProcessDetach, nullptr); };
    platform.readLog = [] { return std::string(); };
    bool ok = sim::RunSortie(steps, platform, error);
    sim::StopScript();

    if (!ok && error.find("the game refused") != std::string::npos) Finding(bytes, error);
    if (sim::world.frame > bound) {
        Finding(bytes, "flew " + std::to_string(sim::world.frame) + " frames, bound " + std::to_string(bound));
    }
    return 0;
}
