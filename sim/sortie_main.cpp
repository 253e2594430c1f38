// Flies a sortie script against the Linux build of the plug-in: the same
// simulated game as under Wine, with DllMain called directly. With a second
// argument it also draws the sortie as an SVG picture into that file.
// --help prints the language's reference.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "host/entry.h"
#include "sim/game/world.h"
#include "sim/language/sortie.h"
#include "sim/picture/sortie_svg.h"
#include "sim/standin/host.h"

namespace {

const char kUsage[] =
    "usage: skyhatch_sortie SCRIPT [PICTURE.svg]\n"
    "       skyhatch_sortie --help\n";

void PrintHelp() {
    std::cout << kUsage << "\n"
              << "Flies SCRIPT with the Linux build of the plug-in in the simulated game and prints\n"
                 "Skyhatch.log, the trace of every native call and a summary; PICTURE.svg gets a\n"
                 "picture of the sortie. Skyhatch.ini and Skyhatch.log are in the current folder.\n\n"
              << sim::SortieReference();
}

// The whole script is read and checked before anything flies.
bool ReadSortie(const char* path, std::vector<sim::SortieStep>& steps) {
    // A folder opens as a file on Linux, not under Windows.
    std::ifstream file(path);
    std::error_code ignored;
    if (!file || std::filesystem::is_directory(path, ignored)) {
        std::cerr << path << ": cannot be read\n";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!sim::ParseSortie(text.str(), steps, error)) {
        std::cerr << path << ": " << error << "\n";
        return false;
    }
    return true;
}

bool WritePicture(const char* path) {
    std::ofstream picture(path, std::ios::binary);
    picture << sim::RenderSortieSvg(sim::world);
    picture.close();
    if (!picture) std::cerr << path << ": cannot be written\n";
    return static_cast<bool>(picture);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        PrintHelp();
        return 0;
    }
    if ((argc != 2 && argc != 3) || argv[1][0] == '-' || (argc == 3 && argv[2][0] == '-')) {
        std::cerr << kUsage;
        return 2;
    }
    std::vector<sim::SortieStep> steps;
    if (!ReadSortie(argv[1], steps)) return 2;

    static char module;
    sim::SortiePlatform platform;
    platform.name = "Linux build";
    platform.load = [] { DllMain(&module, kProcessAttach, nullptr); };
    platform.unload = [] { DllMain(&module, kProcessDetach, nullptr); };
    platform.readLog = [] {
        std::ifstream log("Skyhatch.log", std::ios::binary);
        std::stringstream content;
        content << log.rdbuf();
        return content.str();
    };
    const std::string script = argv[1];
    platform.note = [&script](const std::string& note) { std::cerr << script << ": " << note << "\n"; };
    std::string error;
    bool ok = sim::RunSortie(steps, platform, error);
    // A sortie that failed, or never unloaded, leaves the script parked in a
    // wait on its thread; end it before the process's exit handlers run.
    sim::StopScript();
    sim::PrintFlightReport(std::cout, platform.name, platform.readLog());
    if (!ok) std::cerr << argv[1] << ": " << error << "\n";
    if (argc == 3 && !WritePicture(argv[2])) return 1;
    return ok ? 0 : 1;
}
