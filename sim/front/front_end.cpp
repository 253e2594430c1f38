// The front ends' one sequence, from the command line to the exit status.
#include "sim/front/front_end.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

// Takes a command line through parsing, checks, flight and report, calling the front end's hooks
// in a fixed order and turning the outcome into 0, 1 or 2. Refusals before the scratch folder
// return at once with 2. Once a flight has flown or failed, later trouble only sets the status to
// 1 and the sequence goes on, so the report still appears. Messages are flushed as they are
// written.
void Print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}
void Complain(const std::string& line) { Print(stderr, line + "\n"); }

// The whole script is read and checked before anything flies. A folder
// opens as a file on Linux, not under Windows: refused alike.
bool ReadScript(const FrontEnd& front, const NamedFile& script) {
    std::ifstream file(script.path, std::ios::binary);
    std::error_code ignored;
    if (!file || std::filesystem::is_directory(script.path, ignored)) {
        Complain(script.given + ": cannot be read");
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    // The hook may also keep what it parsed: sortie_main.cpp fills here the steps that its fly
    // hook runs, so this has to come before front.fly.
    if (!front.check(text.str(), error)) {
        Complain(script.given + ": " + error);
        return false;
    }
    return true;
}

}  // namespace

int FlyFromCommandLine(const FrontEnd& front, int argc, char** argv) {
    const SortieTool& tool = front.tool;
    SortieOptions options;
    if (!ReadSortieOptions(tool, argc, argv, options)) {
        Print(stderr, SortieUsage(tool));
        return 2;
    }
    if (options.help) {
        Print(stdout, SortieHelp(tool) + front.reference());
        return 0;
    }
    std::string error;
    if (!ClearSortieOutputs(options, error)) {
        Complain(error);
        return 2;
    }
    if (!ReadScript(front, options.script)) return 2;
    SortieIni ini;
    if (!ChooseSortieIni(options, front.shippedIni, ini, error)) {
        Complain(error);
        return 2;
    }
    // An empty path is no failure: the notice goes to stderr and the status stays as it was.
    if (ini.path.empty()) {
        Complain(std::string(tool.name) + ": no shipped Skyhatch.ini at " + ini.shippedPlaces +
                 "; the plug-in flies without one");
    }
    if (!front.record(options)) {
        Complain(options.trace.given + ": cannot be written");
        return 2;
    }
    ScratchFolder scratch;
    if (!scratch.Enter(ini, error)) {
        Complain(std::string(tool.name) + ": " + error);
        return 1;
    }
    if (front.entered) front.entered(options, scratch, ini);

    std::string flightError;
    int status = front.fly(options, flightError);
    if (status == 2) {  // checked before, so never; but a refused script writes nothing
        scratch.Leave();
        Complain(options.script.given + ": " + flightError);
        return 2;
    }
    // Called after a failed flight too, since that can leave the script parked in a wait.
    front.stop();

    SortieWritten written;
    written.trace = options.trace.Named();
    if (!front.endRecord()) {
        Complain(options.trace.given + ": cannot be written");
        written.trace = false;
        status = 1;
    }
    if (options.svg.Named()) {
        written.picture = front.writePicture(options.svg, options.script.path.filename().string(),
                                             ini.path.empty() ? "none" : ini.path.filename().string());
        if (!written.picture) {
            Complain(options.svg.given + ": cannot be written");
            status = 1;
        }
    }
    const bool logWritten = scratch.LogWritten();
    // True also when there was nothing to copy, hence the two conditions on the next line.
    if (CopySortieLog(options, scratch, error)) {
        written.log = options.log.Named() && logWritten;
    } else {
        Complain(error);
        status = 1;
    }
    // Still inside the scratch folder, because the report hook in sortie_main.cpp opens
    // Skyhatch.log by its bare name.
    front.report(SortieFileLines(options, ini, logWritten, written));
    // Out of the scratch folder before it goes: Windows keeps a current folder.
    scratch.Leave();
    // Runs after a failed flight as well, but its result can only turn a 0 into a 1.
    const bool ownStepsWent = front.finish ? front.finish() : true;
    if (!flightError.empty()) Complain(options.script.given + ": " + flightError);
    if (status == 0 && !ownStepsWent) status = 1;
    return status;
}

}  // namespace sim
