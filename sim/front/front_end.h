// The one sequence both front ends run, skyhatch_sortie on Linux and
// skyhatch_runner.exe under Wine, from the command line to the exit status;
// each supplies only the few steps its platform does its own way. Plain
// standard C++ on top of sortie_files.h, built into each front end (the
// runner reaches the game only through the stand-in DLL's C interface, so
// nothing here may touch the game itself).
//
// The order, and the exit status of each way out:
//    1. read the options (not one of the usage's: the usage on stderr, 2);
//    2. --help: the options and the language's reference on stdout, 0;
//    3. check the outputs the options name, each folder among them, and
//       clear them (2);
//    4. read the script and check it whole (2);
//    5. choose the Skyhatch.ini (2), and say when none was shipped;
//    6. open the trace and begin the flight's record (2);
//    7. enter the scratch folder (1);
//    8. fly, then stop the plug-in's script (a failed flight: 1);
//    9. end the record, writing the rest of the trace (1);
//   10. draw the picture (1);
//   11. copy Skyhatch.log to the --log FILE (1);
//   12. print the report, closed by what was read and written;
//   13. leave the scratch folder; and last, the flight's error on stderr.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sim/front/sortie_files.h"

namespace sim {

// What a front end does its own way. Every hook but `entered` and `finish` is
// needed.
struct FrontEnd {
    SortieTool tool;
    // Where a shipped Skyhatch.ini is looked for, in order.
    std::vector<std::filesystem::path> shippedIni;
    // The language's reference, after the options in --help.
    std::function<std::string()> reference;
    // Step 4: true when the script's bytes are a sortie, else the reason
    // ("line N: why"). What flies is the front end's to keep.
    std::function<bool(const std::string& script, std::string& error)> check;
    // Step 6: false when the trace cannot be written.
    std::function<bool(const SortieOptions& options)> record;
    // Once in the scratch folder, before the flight.
    std::function<void(const SortieOptions& options, const ScratchFolder& scratch, const SortieIni& ini)> entered;
    // Step 8: 0 when the sortie flew, 1 when the flight failed, 2 when the
    // script was refused after all; the reason in `error`.
    std::function<int(const SortieOptions& options, std::string& error)> fly;
    std::function<void()> stop;
    // Steps 9 and 10: false when a file could not be written.
    std::function<bool()> endRecord;
    // With the script's and the Skyhatch.ini's file names ("none"), for the
    // picture's header: no folder, which would tell the front ends apart.
    std::function<bool(const NamedFile& svg, const std::string& script, const std::string& ini)> writePicture;
    // Step 12: the report on stdout, closed by these lines.
    std::function<void(const std::vector<std::string>& fileLines)> report;
    // After the scratch folder is left: false when a step of the front end's
    // own failed along the way, which fails a flight that did not.
    std::function<bool()> finish;
};

// The exit status: 0, 1 or 2, as above.
int FlyFromCommandLine(const FrontEnd& front, int argc, char** argv);

}  // namespace sim
