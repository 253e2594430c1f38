// The front ends' options, outputs, Skyhatch.ini and scratch folder.
#include "sim/front/sortie_files.h"

#include <chrono>
#include <iterator>
#include <cstring>
#include <sstream>
#include <system_error>

namespace sim {

namespace fs = std::filesystem;

namespace {

// Text cut into lines of at most 80 characters at blanks, each line begun by
// `indent` (the first by `first`).
std::string Wrapped(const std::string& text, const std::string& first, const std::string& indent) {
    // Extraction splits at any whitespace, so line breaks and runs of blanks in the text collapse
    // into single blanks.
    std::istringstream words(text);
    std::string out;
    std::string line = first;
    // True while the line holds only its prefix. The first word then gets no blank before it, and
    // a word too long for the width goes on a line of its own instead of leaving an empty one
    // behind.
    bool empty = true;
    std::string word;
    while (words >> word) {
        // The 1 is the blank before the word: a line of 74 characters takes a word of 5 (80 in
        // all), while a word of 6 would make 81 and starts the next line.
        if (!empty && line.size() + 1 + word.size() > 80) {
            out += line + "\n";
            line = indent;
            empty = true;
        }
        line += (empty ? "" : " ") + word;
        empty = false;
    }
    return out + line + "\n";
}

// An option's line of the help: its name, then what it does.
std::string OptionHelp(const char* option, const std::string& does) {
    std::string first = std::string("  ") + option;
    // Pads to the column where the descriptions start: "  --ini FILE" is 12 characters and gains 4
    // blanks. A longer name would be cut at 16; the longest used here, "  --trace FILE", is 14.
    first.resize(16, ' ');
    return Wrapped(does, first, std::string(16, ' '));
}

NamedFile Named(const char* given) {
    NamedFile file;
    file.given = given;
    std::error_code ignored;
    // Resolved against the folder that is current now, so this must run before
    // ScratchFolder::Enter changes it. Should that fail, the file still counts as named, because
    // Named() looks at the given text alone.
    file.path = fs::absolute(fs::u8path(given), ignored);
    return file;
}

// Whether two names lead to one file: the same file when both exist, else the
// same path (letters of either case on Windows, whose names ignore case).
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // Comparing the files themselves sees through links and differing spellings, which the
    // comparison of paths below cannot do.
    if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
    // Purely textual, so it works for files that do not exist yet: /a/./b and /a/c/../b both
    // become /a/b.
    std::string left = a.lexically_normal().u8string();
    std::string right = b.lexically_normal().u8string();
#ifdef _WIN32
    for (std::string* name : {&left, &right}) {
        // Folds the letters A to Z only; other characters must match exactly.
        for (char& c : *name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    }
#endif
    return left == right;
}

// Pairs a named file with the words an error message uses for it. The pointer leads into the
// caller's SortieOptions, so a Role must not outlive them.
struct Role {
    const NamedFile* file;
    const char* what;
};

// A device or a pipe (/dev/null, /dev/stdout) is written into as it is: removing
// it, which root may, would take it from every other program.
bool WrittenInPlace(const fs::path& output) {
    std::error_code ignored;
    // Follows links, so a link to a device counts as the device. A path where nothing exists gives
    // false and is handled as an ordinary file to be made.
    const fs::file_status status = fs::status(output, ignored);
    return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

// Whether a file can be made in the output's folder, found by making one (a
// folder, which no open can be fooled by) and removing it: file modes tell
// nothing to root, nor a folder's attributes to Windows. So a picture or a
// copy of the log that could never be written is refused before the flight,
// as the trace, which is opened then, always was.
bool FolderTakesFiles(const NamedFile& output, std::string& error) {
    const fs::path folder = output.path.parent_path();
    // Taken from what was typed, not from the absolute path, so messages show the modder's own
    // words. It is empty for a bare file name, which the last message turns into "the current
    // folder".
    const std::string shown = fs::path(output.given).parent_path().string();
    std::error_code failed;
    if (!fs::is_directory(folder, failed)) {
        error = output.given + ": cannot be written: there is no folder " + shown;
        return false;
    }
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << ".skyhatch-can-write-" << std::hex << stamp << "-" << attempt;
        const fs::path probe = folder / name.str();
        // When a folder of that name already exists, this returns false without setting an error,
        // and the next attempt number is tried. A real error, such as a refused permission, ends
        // the loop, as another name would not help.
        if (fs::create_directory(probe, failed)) {
            fs::remove(probe, failed);
            return true;
        }
        if (failed) break;  // not a name taken by another flight
    }
    error = output.given + ": cannot be written: " + (shown.empty() ? "the current folder" : "the folder " + shown) +
            " is not writable";
    return false;
}

}  // namespace

std::string SortieUsage(const SortieTool& tool) {
    const std::string name = tool.name;
    return "usage: " + name + " SCRIPT [--ini FILE] [--svg FILE] [--trace FILE] [--log FILE]" +
           (tool.hasCheck ? " [--check]" : "") + "\n       " + name + " --help\n";
}

std::string SortieHelp(const SortieTool& tool) {
    std::string help = SortieUsage(tool) + "\n";
    help += Wrapped(std::string("Flies SCRIPT with ") + tool.flies + " in the simulated game and prints " +
                        tool.prints + ", which ends with what was read and written.",
                    "", "");
    help += "\n";
    help += Wrapped(
        "The plug-in reads Skyhatch.ini and writes Skyhatch.log in a scratch folder of its own, made for the "
        "flight and removed after it: nothing is left in the current folder but the files named here.",
        "", "");
    help += "\n";
    help += OptionHelp("--ini FILE", "the plug-in reads FILE as its Skyhatch.ini; without it, the shipped one");
    help += OptionHelp("--svg FILE", "draws the sortie into FILE, a picture in SVG");
    help += OptionHelp("--trace FILE",
                       "writes the trace into FILE as the flight goes: a line per native call, with its frame, "
                       "clock, arguments and result");
    help += OptionHelp("--log FILE", "copies the Skyhatch.log the plug-in wrote into FILE");
    if (tool.hasCheck) {
        help += OptionHelp("--check",
                           "adds what the end-to-end checks read: the release sound resource and every wait of "
                           "the script host");
    }
    help += "\n";
    help += Wrapped(
        "The files named are checked and removed first, before the script is: one whose folder is missing or not "
        "writable is refused, and none is left from an earlier run after a refused script.",
        "", "");
    help += "\n";
    return help;
}

bool ReadSortieOptions(const SortieTool& tool, int argc, char** argv, SortieOptions& options) {
    options = SortieOptions{};
    // Help is recognised only as the sole argument. In "SCRIPT --help" the word falls through to
    // the loop below, matches nothing there and is refused.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        options.help = true;
        return true;
    }
    // Ties each option name to the field it fills. The options were reset above, so a field that
    // is already named means the option was given before.
    struct FileOption {
        const char* name;
        NamedFile* file;
    } fileOptions[] = {
        {"--ini", &options.ini}, {"--svg", &options.svg}, {"--trace", &options.trace}, {"--log", &options.log}};
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        bool matched = false;
        for (const FileOption& option : fileOptions) {
            if (std::strcmp(word, option.name) != 0) continue;
            // Each at most once, with a file that is no option.
            if (option.file->Named() || i + 1 >= argc || argv[i + 1][0] == '-' || argv[i + 1][0] == '\0') return false;
            *option.file = Named(argv[++i]);
            matched = true;
        }
        if (matched) continue;
        // A second --check fails this test, and its dash keeps it from being taken as the script,
        // so it ends in the refusal below. A second bare word ends there too.
        if (tool.hasCheck && std::strcmp(word, "--check") == 0 && !options.check) {
            options.check = true;
        } else if (!options.script.Named() && word[0] != '-' && word[0] != '\0') {
            options.script = Named(word);
        } else {
            return false;
        }
    }
    return options.script.Named();
}

// Works in two passes: the first checks all the named outputs, the second removes them. A refusal
// in the first pass therefore leaves the files of earlier runs in place, whichever output caused
// it.
bool ClearSortieOutputs(const SortieOptions& options, std::string& error) {
    const Role outputs[] = {
        {&options.svg, "the picture (--svg)"}, {&options.trace, "the trace (--trace)"}, {&options.log, "the log (--log)"}};
    const Role inputs[] = {{&options.script, "the script"}, {&options.ini, "Skyhatch.ini (--ini)"}};
    for (size_t i = 0; i < std::size(outputs); ++i) {
        const NamedFile& output = *outputs[i].file;
        if (!output.Named()) continue;
        // True means a clash, with the error already filled in. Unnamed files are skipped, as
        // their empty paths say nothing.
        auto clash = [&](const Role& other) {
            if (!other.file->Named() || !SameFile(output.path, other.file->path)) return false;
            error = output.given + ": named as " + outputs[i].what + " and as " + other.what;
            return true;
        };
        for (const Role& input : inputs) {
            if (clash(input)) return false;
        }
        // Starting after i compares each pair of outputs once: picture with trace, picture with
        // log, then trace with log.
        for (size_t j = i + 1; j < std::size(outputs); ++j) {
            if (clash(outputs[j])) return false;
        }
        std::error_code ignored;
        if (fs::is_directory(output.path, ignored)) {
            error = output.given + ": is a folder, not a file to write";
            return false;
        }
        // A device or pipe skips the folder test: writing to /dev/null needs no right to make
        // files in /dev.
        if (!WrittenInPlace(output.path) && !FolderTakesFiles(output, error)) return false;
    }
    for (const Role& output : outputs) {
        std::error_code failed;
        // remove returns false both for a file that was not there and for one it could not remove;
        // only the second sets the error code, so an output that does not exist yet passes.
        if (output.file->Named() && !WrittenInPlace(output.file->path) && !fs::remove(output.file->path, failed) &&
            failed) {
            error = output.file->given + ": cannot be removed";
            return false;
        }
    }
    return true;
}

bool ChooseSortieIni(const SortieOptions& options, const std::vector<fs::path>& shipped, SortieIni& ini,
                     std::string& error) {
    ini = SortieIni{};
    std::error_code ignored;
    // A named --ini that is not a regular file is an error; it does not fall back on a shipped
    // one.
    if (options.ini.Named()) {
        if (!fs::is_regular_file(options.ini.path, ignored)) {
            error = options.ini.given + ": cannot be read";
            return false;
        }
        ini.path = options.ini.path;
        ini.read = options.ini.given + " as Skyhatch.ini";
        return true;
    }
    for (const fs::path& place : shipped) {
        if (fs::is_regular_file(place, ignored)) {
            ini.path = place;
            ini.read = "the shipped Skyhatch.ini";
            return true;
        }
        // Gathers the places passed over, as in "A or B", for the notice shown when none of them
        // has the file.
        ini.shippedPlaces += (ini.shippedPlaces.empty() ? "" : " or ") + place.u8string();
    }
    // Finding none still succeeds: the empty path is what tells ScratchFolder::Enter to copy
    // nothing and the front end to say so.
    ini.read = "no Skyhatch.ini: none was shipped where the tool looks for it";
    return true;
}

// A path that is not empty means that a folder was made and has to be removed. It is set only
// after create_directory succeeds, so Leave does not delete a folder that someone else made.
// Failures after that point call Leave before returning.
bool ScratchFolder::Enter(const SortieIni& ini, std::string& error) {
    std::error_code failed;
    first = fs::current_path(failed);
    const fs::path temporary = fs::temp_directory_path(failed);
    if (failed) {
        error = "no folder for temporary files: " + failed.message();
        return false;
    }
    // A name no other flight has taken: making the folder is what claims it.
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Stops at the first folder made, or gives up after 100 names with path still empty.
    for (unsigned attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        std::ostringstream name;
        name << "skyhatch-flight-" << std::hex << stamp << "-" << attempt;
        if (fs::create_directory(temporary / name.str(), failed)) path = temporary / name.str();
    }
    if (path.empty()) {
        error = "cannot make a scratch folder in " + temporary.u8string();
        return false;
    }
    // The copy is called Skyhatch.ini whatever the chosen file's own name, as that is the name the
    // plug-in looks for. It is made before the current folder changes, so a relative source path
    // still leads to the right file.
    if (!ini.path.empty() && !fs::copy_file(ini.path, path / "Skyhatch.ini", failed)) {
        error = ini.path.u8string() + ": cannot be copied into the scratch folder " + path.u8string();
        Leave();
        return false;
    }
    fs::current_path(path, failed);
    if (failed) {
        error = "cannot fly in the scratch folder " + path.u8string();
        Leave();
        return false;
    }
    return true;
}

void ScratchFolder::Leave() {
    // Makes repeated calls harmless: FlyFromCommandLine leaves explicitly, and the destructor then
    // calls this again.
    if (path.empty()) return;
    std::error_code ignored;
    // Goes back first, so that the folder being removed is no longer the current one.
    fs::current_path(first, ignored);
    fs::remove_all(path, ignored);
    // Marks the folder as left; from here on LogWritten() is false and Path() is empty. Anything
    // wanted from the folder must be read before this.
    path.clear();
}

bool ScratchFolder::LogWritten() const {
    std::error_code ignored;
    return !path.empty() && fs::is_regular_file(path / "Skyhatch.log", ignored);
}

bool CopySortieLog(const SortieOptions& options, const ScratchFolder& scratch, std::string& error) {
    // Having nothing to copy counts as success, so callers who need to know whether a copy exists
    // must check both conditions themselves.
    if (!options.log.Named() || !scratch.LogWritten()) return true;
    std::error_code failed;
    if (!fs::copy_file(scratch.Path() / "Skyhatch.log", options.log.path, fs::copy_options::overwrite_existing,
                       failed)) {
        error = options.log.given + ": cannot be written";
        return false;
    }
    return true;
}

std::vector<std::string> SortieFileLines(const SortieOptions& options, const SortieIni& ini, bool logWritten,
                                         const SortieWritten& written) {
    std::vector<std::string> lines;
    lines.push_back("read              " + ini.read);
    // The log is looked for before the scratch folder goes, and the caller passes the answer in,
    // since it could not be found out afterwards.
    if (!logWritten) lines.push_back("Skyhatch.log      none: the plug-in's script never started");
    // The entries refer to the options' files without copying them. The table's order is the order
    // of the summary: trace, picture, log.
    const struct {
        bool done;
        const NamedFile& file;
        const char* what;
    } outputs[] = {{written.trace, options.trace, "the trace"},
                   {written.picture, options.svg, "the picture"},
                   {written.log, options.log, "a copy of Skyhatch.log"}};
    for (const auto& output : outputs) {
        if (output.done) lines.push_back("written           " + output.file.given + " (" + output.what + ")");
    }
    // Goes by what was really written, so it also appears when outputs were named but none of them
    // succeeded.
    if (!written.trace && !written.picture && !written.log) {
        lines.push_back("written           nothing (--trace, --svg and --log name files to write)");
    }
    return lines;
}

}  // namespace sim
