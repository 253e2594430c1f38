// What both front ends, skyhatch_sortie on Linux and skyhatch_runner.exe
// under Wine, do alike with files: read the same options, clear the outputs
// they name, choose the Skyhatch.ini the plug-in reads, fly in a scratch
// folder of their own, and say in the summary what they read and wrote.
// Plain standard C++, built into each front end.
//
//   TOOL SCRIPT [--ini FILE] [--svg FILE] [--trace FILE] [--log FILE]
//   TOOL --help
//
// The plug-in keeps its file names, Skyhatch.ini and Skyhatch.log in its
// current folder: that is the scratch folder, made fresh for each flight and
// removed after it, so nothing is left where the modder ran the tool but the
// files they named.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sim {

// A file named on the command line: as the modder wrote it (in UTF-8 on both
// systems; the runner reads its command line wide), which messages
// and the summary show, and where it is, taken before the flight changes
// the current folder.
struct NamedFile {
    std::string given;
    std::filesystem::path path;
    bool Named() const { return !given.empty(); }
};

struct SortieOptions {
    NamedFile script;
    NamedFile ini;  // not named: the shipped Skyhatch.ini
    NamedFile svg;  // an output not named is not written
    NamedFile trace;
    NamedFile log;
    bool check = false;  // the runner's own
    bool help = false;
};

// How a front end names itself and what flies: "skyhatch_sortie" and "the
// Linux build of the plug-in", or the runner, its Skyhatch.asi and its --check.
struct SortieTool {
    const char* name;
    const char* flies;
    bool hasCheck;
    const char* prints;  // what its report holds before the log, or ""
};

std::string SortieUsage(const SortieTool& tool);
// The usage and what each option does; the language's reference follows it.
std::string SortieHelp(const SortieTool& tool);

// False when the command line is not one of the usage's (the tool then
// prints its usage on stderr and exits with 2).
bool ReadSortieOptions(const SortieTool& tool, int argc, char** argv, SortieOptions& options);

// Done first, before the script is read: an output that is the script, the
// Skyhatch.ini or another output, is a folder, or would go into a folder that
// is missing or not writable, is refused; else every named output is removed
// (but a device or a pipe, which is written into as it is). So a refused script leaves none from an earlier
// run, and a flight that fails or breaks off leaves only its own (a trace up
// to where it stopped). False with the reason.
bool ClearSortieOutputs(const SortieOptions& options, std::string& error);

// The Skyhatch.ini the plug-in reads: the --ini FILE, else the first of the
// shipped places that holds one, else none (and the front end says so).
struct SortieIni {
    std::filesystem::path path;  // empty: none
    std::string read;            // what the summary says was read
    std::string shippedPlaces;   // where a shipped one was looked for, when none was found
};
// False with the reason when the --ini FILE cannot be read.
bool ChooseSortieIni(const SortieOptions& options, const std::vector<std::filesystem::path>& shipped,
                     SortieIni& ini, std::string& error);

// A fresh folder to fly in, holding the chosen Skyhatch.ini and made the
// current folder; on leaving, the first folder is current again and the
// scratch folder is gone with all that the plug-in wrote into it.
class ScratchFolder {
public:
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() { Leave(); }

    bool Enter(const SortieIni& ini, std::string& error);
    void Leave();
    const std::filesystem::path& Path() const { return path; }
    bool LogWritten() const;  // the plug-in wrote a Skyhatch.log here

private:
    std::filesystem::path first;
    std::filesystem::path path;
};

// After the flight, from the scratch folder: Skyhatch.log as the plug-in wrote
// it, copied to the --log FILE (when named and written). False with the reason.
bool CopySortieLog(const SortieOptions& options, const ScratchFolder& scratch, std::string& error);

// What the flight read and wrote, the summary's last lines.
struct SortieWritten {
    bool trace = false;
    bool picture = false;
    bool log = false;
};
std::vector<std::string> SortieFileLines(const SortieOptions& options, const SortieIni& ini, bool logWritten,
                                         const SortieWritten& written);

}  // namespace sim
