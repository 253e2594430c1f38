// Sortie scripts: a flight in the simulated game written as a player's
// actions, one per line, e.g.
//     load
//     start
//     enter bomber 7 at 0 0 300 heading 0 speed 60
//     press 47
//     hold 69 for 600ms
//     advance 250ms
//     set ground 42.0
//     unload
// The whole script is checked before anything runs: a malformed line is an
// error naming its line number, and then nothing runs at all.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace sim {

struct SortieStep {
    int line = 0;
    std::vector<std::string> words;
};

// What a platform supplies: loading and unloading the plug-in the way the game
// does (DllMain on Linux, LoadLibrary/FreeLibrary under Wine) and its log file.
struct SortiePlatform {
    std::string name;  // "Linux build" or "Windows DLL under Wine"
    std::function<void()> load;
    std::function<void()> unload;
    std::function<std::string()> readLog;
};

// Returns false and sets error to "LINE: message" when a line is malformed.
bool ParseSortie(const std::string& text, std::vector<SortieStep>& steps, std::string& error);

// Runs the steps against the global world and host; returns false (with the
// reason) if the plug-in did something the game refuses.
bool RunSortie(const std::vector<SortieStep>& steps, const SortiePlatform& platform, std::string& error);

// The demo's report: the log, a trace line per native call, a summary.
void PrintSortieReport(std::ostream& out, const SortiePlatform& platform);

}  // namespace sim
