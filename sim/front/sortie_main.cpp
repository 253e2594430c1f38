// skyhatch_sortie: flies a sortie script against the Linux build of the
// plug-in, the same simulated game as under Wine, with DllMain called
// directly. The options, files, scratch folder and the whole sequence are
// the runner's too (front_end.h); what is its own is the game in this
// process, the plug-in loaded by calling DllMain, and the benchmark's times.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "host/entry.h"
#include "sim/front/front_end.h"
#include "sim/front/sortie_record.h"
#include "sim/game/world.h"
#include "sim/language/sortie.h"
#include "sim/standin/host.h"

namespace {

const sim::SortieTool kTool{"skyhatch_sortie", "the Linux build of the plug-in", false,
                            "Skyhatch.log and a summary of the flight"};

// For the sortie benchmark, which times the frames apart from what comes
// before and after them: with SKYHATCH_SORTIE_TIMES naming a file, the
// steady clock's nanoseconds when the first frame was under way, when the
// flight was over, and around the picture's writing go there, and the
// peak memory.
struct FlightTimes {
    int64_t firstFrame = 0;
    int64_t flightOver = 0;
    int64_t pictureBegan = 0;
    int64_t pictureDone = 0;
};
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
FlightTimes times;

const char* TimesFile() {
    const char* path = std::getenv("SKYHATCH_SORTIE_TIMES");
    return path != nullptr && *path != '\0' ? path : nullptr;
}

// Stamped in the first frame's hook, which then lets itself go (nothing of it
// is used after that), so the frames after it pay for no hook; a sortie that
// sets the game's hook itself before that is stamped as its steps begin.
void StampFirstFrame() {
    if (TimesFile() == nullptr) return;
    times.firstFrame = Now();
    sim::world.onFrame = [](sim::World& game) {
        times.firstFrame = Now();
        game.onFrame = nullptr;
    };
}

// And the kernel's count of the process's largest resident set, in kB, as
// this program alone had it: what a parent measures of its child counts the
// parent's pages it was forked with, too.
std::string PeakKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::to_string(std::strtoull(line.c_str() + 6, nullptr, 10));
    }
    return "0";
}

void WriteTimes() {
    const char* path = TimesFile();
    if (path == nullptr) return;
    std::ofstream(path) << "first-frame " << times.firstFrame << "\nflight-over " << times.flightOver
                        << "\npicture-began " << times.pictureBegan << "\npicture-done " << times.pictureDone
                        << "\npeak-kb " << PeakKb() << "\n";
}

std::string ReadLog() {
    std::ifstream log("Skyhatch.log", std::ios::binary);
    std::stringstream content;
    content << log.rdbuf();
    return content.str();
}

}  // namespace

int main(int argc, char** argv) {
    static char module;
    std::vector<sim::SortieStep> steps;
    sim::SortieRecord record;
    sim::SortiePlatform platform;
    platform.name = "Linux build";
    platform.load = [] { DllMain(&module, kProcessAttach, nullptr); };
    platform.unload = [] { DllMain(&module, kProcessDetach, nullptr); };
    platform.readLog = ReadLog;

    sim::FrontEnd front{};
    front.tool = kTool;
    front.shippedIni = {SKYHATCH_SHIPPED_INI};
    front.reference = sim::SortieReference;
    front.check = [&steps](const std::string& script, std::string& error) {
        return sim::ParseSortie(script, steps, error);
    };
    front.record = [&record](const sim::SortieOptions& options) {
        if (!record.TraceTo(options.trace.path)) return false;
        record.Begin(options.svg.Named());
        return true;
    };
    front.fly = [&](const sim::SortieOptions& options, std::string& error) {
        const std::string script = options.script.given;
        platform.note = [script](const std::string& note) { std::cerr << script << ": " << note << "\n"; };
        StampFirstFrame();
        const int status = sim::RunSortie(steps, platform, error) ? 0 : 1;
        times.flightOver = Now();
        return status;
    };
    // A sortie that failed, or never unloaded, leaves the script parked in a
    // wait on its fibre; end it before the process's exit handlers run.
    front.stop = sim::StopScript;
    front.endRecord = [&record] { return record.End(); };
    front.writePicture = [&record](const sim::NamedFile& svg, const std::string& script, const std::string& ini) {
        times.pictureBegan = Now();
        const bool written = record.WritePicture(svg.path, script, ini);
        times.pictureDone = Now();
        return written;
    };
    front.report = [&platform](const std::vector<std::string>& fileLines) {
        sim::PrintSortieReport(std::cout, platform.name, platform.readLog(), "", fileLines);
    };
    front.finish = [] {
        WriteTimes();
        return true;
    };
    return sim::FlyFromCommandLine(front, argc, argv);
}
