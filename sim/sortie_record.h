// What a front end's flight keeps and writes, in the program that holds the
// game: skyhatch_sortie on Linux, the stand-in ScriptHookV.dll under Wine.
// The trace goes to its file call by call as the flight goes; the picture's
// recorder keeps only what it can show, and the game counts every call for
// the summary. So what a flight keeps does not grow with the calls it makes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "sim/picture/recorder.h"

namespace sim {

class SortieRecord {
public:
    // Opens the trace file (none when `trace` is empty); false if it cannot
    // be written.
    bool TraceTo(const std::filesystem::path& trace);
    // From now on each recorded call goes to the trace and, when a picture is
    // drawn, to the picture's recorder; the game keeps no call, and its waits
    // only when `keepWaits`.
    void Begin(bool forPicture, bool keepWaits);
    // The trace closed, and calls go nowhere any more; false if some of the
    // trace could not be written.
    bool End();

    // The picture of the flight, from what the recorder kept and the world's
    // terrain; false if the file cannot be written.
    bool WritePicture(const std::filesystem::path& path) const;
    // What the picture's recorder keeps (none when no picture is drawn).
    const SortieFigureRecorder* Picture() const { return picture.get(); }

private:
    std::ofstream trace;
    std::unique_ptr<SortieFigureRecorder> picture;
};

// The report on stdout: the log, what the front end adds (perhaps nothing),
// and the summary closed by the lines naming what was read and written.
void PrintSortieReport(std::ostream& out, const std::string& platformName, const std::string& log,
                       const std::string& between, const std::vector<std::string>& fileLines);

}  // namespace sim
