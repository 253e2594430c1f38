// What a front end's flight keeps and writes, in the program that holds the
// game: skyhatch_sortie on Linux, the stand-in ScriptHookV.dll under Wine.
// The trace goes to its file as the flight goes, in chunks of whole frames;
// the picture's recorder keeps only what it can show, and the game counts
// every call for the summary. So what a flight keeps does not grow with the
// calls it makes. A flight that crashes still leaves its trace, up to the
// last frame it finished.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "sim/game/world.h"
#include "sim/picture/recorder.h"

namespace sim {

// The trace file as the platform opens it: written only with the system's
// own calls, so that it can still be written once the process has crashed.
struct TraceFile {
#ifdef _WIN32
    void* handle = nullptr;
#else
    int descriptor = -1;
#endif
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const;
    bool Write(const char* text, size_t size);
    bool Close();
};

class SortieRecord {
public:
    SortieRecord();
    ~SortieRecord();
    SortieRecord(const SortieRecord&) = delete;
    SortieRecord& operator=(const SortieRecord&) = delete;

    // Opens the trace file (none when `trace` is empty); false if it cannot
    // be written.
    bool TraceTo(const std::filesystem::path& trace);
    // From now on the game's record is streamed: each call goes to the trace
    // and, when a picture is drawn, to the picture's recorder, and the game
    // keeps no call and no wait. Should the process crash from here on, the
    // trace is written out up to the last whole frame.
    void Begin(bool forPicture);
    // The rest of the trace written and the file closed, and calls go
    // nowhere any more; false if some of the trace could not be written.
    bool End();

    // The picture of the flight, from what the recorder kept and the world's
    // terrain; false if the file cannot be written.
    // The script's and the Skyhatch.ini's file names go in its header.
    bool WritePicture(const std::filesystem::path& path, const std::string& script, const std::string& ini) const;
    // What the picture's recorder keeps (none when no picture is drawn).
    const picture::FigureRecorder* Picture() const { return picture.get(); }

private:
    void Trace(const CallRecord& call);
    void WritePending();

    TraceFile file;
    bool traceFailed = false;
    // The lines not yet written, in a buffer made once: a crash reads it as
    // it is. What lies before `frameStart` is whole frames.
    std::unique_ptr<char[]> pending;
    size_t pendingSize = 0;
    size_t frameStart = 0;
    uint64_t latestFrame = 0;  // of the last line traced
    TracePrefix prefix;
    std::unique_ptr<picture::FigureRecorder> picture;
};

// The report on stdout: the log, what the front end adds (perhaps nothing),
// and the summary closed by the lines naming what was read and written.
void PrintSortieReport(std::ostream& out, const std::string& platformName, const std::string& log,
                       const std::string& between, const std::vector<std::string>& fileLines);

}  // namespace sim
