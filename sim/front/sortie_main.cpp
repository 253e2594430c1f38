// skyhatch_sortie: flies a sortie script against the Linux build of the
// plug-in, the same simulated game as under Wine, with DllMain called
// directly. The options, files and scratch folder are the runner's too
// (sortie_files.h); --help prints them and the language's reference.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "host/entry.h"
#include "sim/front/sortie_files.h"
#include "sim/front/sortie_record.h"
#include "sim/game/world.h"
#include "sim/language/sortie.h"
#include "sim/standin/host.h"

namespace {

const sim::SortieTool kTool{"skyhatch_sortie", "the Linux build of the plug-in", false,
                            "Skyhatch.log and a summary of the flight"};

// The whole script is read and checked before anything flies.
bool ReadSortie(const sim::NamedFile& script, std::vector<sim::SortieStep>& steps) {
    // A folder opens as a file on Linux, not under Windows.
    std::ifstream file(script.path);
    std::error_code ignored;
    if (!file || std::filesystem::is_directory(script.path, ignored)) {
        std::cerr << script.given << ": cannot be read\n";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!sim::ParseSortie(text.str(), steps, error)) {
        std::cerr << script.given << ": " << error << "\n";
        return false;
    }
    return true;
}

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
    sim::SortieOptions options;
    if (!sim::ReadSortieOptions(kTool, argc, argv, options)) {
        std::cerr << sim::SortieUsage(kTool);
        return 2;
    }
    if (options.help) {
        std::cout << sim::SortieHelp(kTool) << sim::SortieReference();
        return 0;
    }
    std::string error;
    if (!sim::ClearSortieOutputs(options, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    std::vector<sim::SortieStep> steps;
    if (!ReadSortie(options.script, steps)) return 2;
    sim::SortieIni ini;
    if (!sim::ChooseSortieIni(options, {SKYHATCH_SHIPPED_INI}, ini, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    if (ini.path.empty()) {
        std::cerr << kTool.name << ": no shipped Skyhatch.ini at " << ini.shippedPlaces
                  << "; the plug-in flies without one\n";
    }
    sim::SortieRecord record;
    if (!record.TraceTo(options.trace.path)) {
        std::cerr << options.trace.given << ": cannot be written\n";
        return 2;
    }
    sim::ScratchFolder scratch;
    if (!scratch.Enter(ini, error)) {
        std::cerr << kTool.name << ": " << error << "\n";
        return 1;
    }

    static char module;
    sim::SortiePlatform platform;
    platform.name = "Linux build";
    platform.load = [] { DllMain(&module, kProcessAttach, nullptr); };
    platform.unload = [] { DllMain(&module, kProcessDetach, nullptr); };
    platform.readLog = ReadLog;
    const std::string script = options.script.given;
    platform.note = [&script](const std::string& note) { std::cerr << script << ": " << note << "\n"; };
    record.Begin(options.svg.Named());
    std::string flightError;
    StampFirstFrame();
    int status = sim::RunSortie(steps, platform, flightError) ? 0 : 1;
    times.flightOver = Now();
    // A sortie that failed, or never unloaded, leaves the script parked in a
    // wait on its fibre; end it before the process's exit handlers run.
    sim::StopScript();

    sim::SortieWritten written;
    written.trace = options.trace.Named();
    if (!record.End()) {
        std::cerr << options.trace.given << ": cannot be written\n";
        written.trace = false;
        status = 1;
    }
    if (options.svg.Named()) {
        times.pictureBegan = Now();
        written.picture = record.WritePicture(options.svg.path);
        times.pictureDone = Now();
        if (!written.picture) {
            std::cerr << options.svg.given << ": cannot be written\n";
            status = 1;
        }
    }
    const bool logWritten = scratch.LogWritten();
    if (sim::CopySortieLog(options, scratch, error)) {
        written.log = options.log.Named() && logWritten;
    } else {
        std::cerr << error << "\n";
        status = 1;
    }
    sim::PrintSortieReport(std::cout, platform.name, platform.readLog(), "",
                           sim::SortieFileLines(options, ini, logWritten, written));
    scratch.Leave();
    WriteTimes();
    if (!flightError.empty()) std::cerr << options.script.given << ": " << flightError << "\n";
    return status;
}
