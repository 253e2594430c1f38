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
// The whole script is checked before anything runs: a line that is malformed,
// out of range or out of order is an error naming its line number, and then
// nothing runs at all. SortieReference() describes the language.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

namespace language {
struct Action;  // one action of the language, known only to the language
}

struct SortieStep {
    int line = 0;
    std::vector<std::string> words;
    const language::Action* action = nullptr;  // what the words are, as the check matched them
    // The most frames flying this step can take, known from the script alone.
    uint64_t mostFrames = 0;
};

// What a platform supplies: loading and unloading the plug-in the way the game
// does (DllMain on Linux, LoadLibrary/FreeLibrary under Wine) and its log file.
struct SortiePlatform {
    std::string name;  // "Linux build" or "Windows DLL under Wine"
    std::function<void()> load;
    std::function<void()> unload;
    std::function<std::string()> readLog;
    // A note on the flight as it goes, for stderr: "line N: at T ms aircraft H
    // is below the ground (...)" or "... below the water (...)". None are made without it.
    std::function<void(const std::string& note)> note;
};

// The bounds every script is held to, so that what a flight costs follows
// from its length: no line flies more than kMostFramesPerLine frames.
constexpr uint64_t kMostLineMs = 600000;  // an advance, hold or mash
constexpr uint64_t kLeastFrameMs = 1;
constexpr uint64_t kMostFrameMs = 1000;
constexpr uint64_t kMostFramesPerLine = kMostLineMs / kLeastFrameMs;
constexpr uint64_t kPressWaitMs = 10000;  // a press the plug-in has not seen by then fails
constexpr size_t kMostHills = 100;
constexpr size_t kMostVehicles = 100;

// Returns false and sets error to "line N: why" when a line is malformed, out
// of range or out of order, or to "nothing to fly" when no line is an action.
bool ParseSortie(const std::string& text, std::vector<SortieStep>& steps, std::string& error);

// Runs the steps against the global world and host; returns false (with the
// reason) if the plug-in did something the game refuses. Notes where an
// aircraft goes that no script could place it, and flies on.
bool RunSortie(const std::vector<SortieStep>& steps, const SortiePlatform& platform, std::string& error);

// The language from its action table: every action with its pattern, what it
// does, what its words take and what must come before it; and the bounds.
std::string SortieReference();

// Bytes as an error message shows them: anything but printable ASCII as \xNN,
// and at most `most` bytes of it.
std::string ShownBytes(const std::string& bytes, size_t most = 40);

}  // namespace sim
