// skyhatch_sortie, the Linux build's front end: the record it keeps of a
// flight, its trace and summary, the folder it flies in and the Skyhatch.ini
// it reads, its command line, and its help's columns.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "sim/front/sortie_record.h"
#include "sim/picture/sortie_svg.h"
#include "tests/sortie_tool.h"

namespace {

class FlightRecord : public SimTest {};

// A file or folder made immutable for the life of this object: what root
// cannot write to, where file modes stop nobody.
struct Immutable {
    explicit Immutable(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDONLY)) {
        made = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        int locked = flags | FS_IMMUTABLE_FL;
        made = made && ::ioctl(fd, FS_IOC_SETFLAGS, &locked) == 0;
    }
    ~Immutable() {
        if (made) ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        if (fd >= 0) ::close(fd);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    int fd;
    int flags = 0;
    bool made = false;
};

// What a whole flight recorded: its calls as the trace describes them, the
// counts, and the picture.
struct WholeRecord {
    std::string trace;
    sim::FlightCounts counts;
    std::vector<sim::WaitRecord> waits;
    std::string picture;
};
// The picture's header names the script and the Skyhatch.ini as a front end
// would, when they are given.
WholeRecord Recorded(const sim::World& game, const std::string& script = "", const std::string& ini = "") {
    WholeRecord whole;
    for (const sim::CallRecord& call : game.calls) {
        whole.trace += sim::DescribeCall(call) + "\n";
    }
    whole.counts = game.counts;
    whole.waits = game.waits;
    whole.picture = sim::picture::RenderSortieSvg(game, script, ini);
    return whole;
}

// The front ends' record of a flight, streamed, keeps no call and no wait,
// yet traces and counts every call as the flight goes, and its picture's
// recorder is handed every call: the same trace, counts and picture as the
// whole record gives, for every script in the tree. (That the recorder,
// handed every call, draws what every call would is the recorder's own
// test: LongFlights and SortieSvgLabels.)
TEST_F(FlightRecord, AStreamedRecordTracesCountsAndDrawsEveryCallAndKeepsNone) {
    const std::filesystem::path source = SKYHATCH_SOURCE_DIR;
    const std::string ini = ReadFile(source / "release/Skyhatch.ini");
    auto reset = [&] {
        sim::StopScript();
        sim::ResetHost();
        sim::ResetWorld();
        ResetPlugin();
        WriteConfig(ini);
    };
    auto fly = [&](const std::filesystem::path& script) {
        std::string error;
        EXPECT_TRUE(FlySortie(ReadFile(script), error)) << script << ": " << error;
    };
    int flown = 0;
    for (const char* folder : {"sim/sorties", "tests/wine"}) {
        for (const auto& entry : std::filesystem::directory_iterator(source / folder)) {
            if (entry.path().extension() != ".sortie") continue;
            const std::string name = entry.path().filename().string();
            reset();
            fly(entry.path());
            const WholeRecord whole = Recorded(sim::world);
            ASSERT_EQ(whole.counts.calls, sim::world.calls.size()) << name;
            std::map<uint32_t, uint64_t> waitsByLength;
            for (const sim::WaitRecord& wait : whole.waits) waitsByLength[wait.milliseconds] += 1;
            EXPECT_EQ(whole.counts.waitsByLength, waitsByLength) << name;
            EXPECT_EQ(whole.counts.waits, whole.waits.size()) << name;

            // As skyhatch_sortie and the stand-in DLL record it.
            std::string streamed;
            reset();
            sim::SortieRecord record;
            record.Begin(true);
            sim::world.onCall = [&streamed, recorded = sim::world.onCall](const sim::CallRecord& call) {
                recorded(call);
                streamed += sim::DescribeCall(call) + "\n";
            };
            fly(entry.path());
            ASSERT_TRUE(record.End()) << name;
            EXPECT_EQ(streamed, whole.trace) << name;
            EXPECT_TRUE(sim::world.calls.empty()) << name;
            EXPECT_TRUE(sim::world.waits.empty()) << name;
            EXPECT_EQ(sim::world.counts.calls, whole.counts.calls) << name;
            EXPECT_TRUE(std::equal(std::begin(sim::world.counts.byNative), std::end(sim::world.counts.byNative),
                                   std::begin(whole.counts.byNative)))
                << name;
            EXPECT_EQ(sim::world.counts.waitsByLength, whole.counts.waitsByLength) << name;
            EXPECT_EQ(sim::picture::RenderSortieSvg(*record.Picture(), sim::world), whole.picture) << name;
            flown += 1;
        }
    }
    EXPECT_GE(flown, 3);
}

// The tool's trace file and summary: the demo's every call as the whole
// record describes and counts it, and the whole record's picture.
TEST_F(SortieTool, WritesTheTraceAsItFliesAndCountsEveryCall) {
    const std::filesystem::path source = SKYHATCH_SOURCE_DIR;
    const std::filesystem::path demo = source / "sim/sorties/demo.sortie";
    WriteConfig(ReadFile(source / "release/Skyhatch.ini"));
    std::string error;
    ASSERT_TRUE(FlySortie(ReadFile(demo), error)) << error;
    const WholeRecord whole = Recorded(sim::world, "demo.sortie", "Skyhatch.ini");
    // The summary as it was made from the whole record, once it was flown.
    std::map<std::string, uint64_t> byName;
    for (const sim::CallRecord& call : sim::world.calls) byName[call.Name()] += 1;
    std::map<uint32_t, uint64_t> waits;
    for (const sim::WaitRecord& wait : sim::world.waits) waits[wait.milliseconds] += 1;
    std::ostringstream summary;
    summary << "=== summary ===\nframes            " << sim::world.frame << "\nticks             "
            << sim::world.ticksStarted << "\nprocessed ticks   " << sim::world.ProcessedTicks()
            << "\nnative calls      " << sim::world.calls.size() << "\n";
    for (const auto& [name, count] : byName) summary << "  " << name << " " << count << "\n";
    summary << "shots             " << byName[kShoot] << "\nwaits            ";
    for (const auto& [ms, count] : waits) summary << " " << count << " x " << ms << " ms;";
    summary << "\nsound calls       " << sim::world.sounds.size() << "\n";
    std::filesystem::remove(scratch / "Skyhatch.ini");
    std::filesystem::remove(scratch / "Skyhatch.log");

    std::string arguments = "\"";  // appended to, as GCC 12 warns falsely of "\"" + a path's string
    arguments += demo.string();
    arguments += "\" --svg a.svg --trace a.txt";
    ASSERT_EQ(Run(arguments), 0) << err;
    EXPECT_EQ(ReadFile(scratch / "a.txt"), whole.trace);
    EXPECT_EQ(ReadFile(scratch / "a.svg"), whole.picture);
    const size_t from = out.find("=== summary ===\n");
    ASSERT_NE(from, std::string::npos) << out;
    EXPECT_EQ(out.substr(from, out.find("read ", from) - from), summary.str());
}

// Where it flies: a scratch folder of its own with the shipped Skyhatch.ini
// or the one named, whatever the current folder holds; it leaves there only
// what it was asked to write, and shows no log it did not see written.
TEST_F(SortieTool, FliesInAFolderOfItsOwnWithTheShippedOrTheNamedIni) {
    const std::string shipped = ReadFile(std::filesystem::path(SKYHATCH_SOURCE_DIR) / "release/Skyhatch.ini");
    ASSERT_EQ(shipped.rfind("47 80 74 79", 0), 0u);
    struct Row {
        const char* shows;
        const char* script;
        std::string arguments;
        std::string logBegins;  // "" when the plug-in wrote no log
        std::vector<std::string> summaryEnds;
        std::set<std::string> left;  // besides fly.sortie and the modder's own Skyhatch.ini and Skyhatch.log
        int status = 0;
        const char* error = "";  // stderr
    } rows[] = {
        {"no option: the shipped Skyhatch.ini, nothing written",
         "load\nstart\nadvance 100ms\nunload\n", "fly.sortie", "control toggle bombing 47\n",
         {"read              the shipped Skyhatch.ini",
          "written           nothing (--trace, --svg and --log name files to write)"},
         {}},
        {"--ini FILE, and every output named",
         "load\nstart\nadvance 100ms\nunload\n", "fly.sortie --ini my.ini --svg a.svg --trace a.txt --log a.log",
         "control toggle bombing 5\n",
         {"read              my.ini as Skyhatch.ini", "written           a.txt (the trace)",
          "written           a.svg (the picture)", "written           a.log (a copy of Skyhatch.log)"},
         {"my.ini", "a.svg", "a.txt", "a.log"}},
        {"a script that never starts the plug-in shows no log, not even the one in the current folder",
         "load\nadvance 100ms\nunload\n", "fly.sortie --log a.log", "",
         {"read              the shipped Skyhatch.ini", "Skyhatch.log      none: the plug-in's script never started",
          "written           nothing (--trace, --svg and --log name files to write)"},
         {}},
        {"only --log: the copy alone is written", "load\nstart\nadvance 100ms\nunload\n", "fly.sortie --log a.log",
         "control toggle bombing 47\n",
         {"read              the shipped Skyhatch.ini", "written           a.log (a copy of Skyhatch.log)"},
         {"a.log"}},
        // A missing or locked folder is refused before the flight (the next
        // test); what fails only as it is written is said after the flight.
        // /dev/full takes every open and fails every write.
        {"a picture that fails as it is written: said after the flight, exit status 1",
         "load\nstart\nadvance 100ms\nunload\n", "fly.sortie --svg full.svg --log a.log", "control toggle bombing 47\n",
         {"read              the shipped Skyhatch.ini", "written           a.log (a copy of Skyhatch.log)"},
         {"full.svg", "a.log"}, 1, "full.svg: cannot be written\n"},
        {"a trace that fails as it is written: said after the flight, exit status 1",
         "load\nstart\nadvance 100ms\nunload\n", "fly.sortie --trace full.svg", "control toggle bombing 47\n",
         {"read              the shipped Skyhatch.ini",
          "written           nothing (--trace, --svg and --log name files to write)"},
         {"full.svg"}, 1, "full.svg: cannot be written\n"},
        {"an --ini FILE that is not there", "load\n", "fly.sortie --ini missing.ini", "", {}, {}, 2,
         "missing.ini: cannot be read\n"},
    };
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    for (const Row& row : rows) {
        for (const auto& entry : std::filesystem::directory_iterator(scratch)) std::filesystem::remove_all(entry);
        std::filesystem::create_symlink("/dev/full", scratch / "full.svg");
        Write("fly.sortie", row.script);
        Write("Skyhatch.ini", "1 2 3 4\r\n");
        Write("Skyhatch.log", "control toggle bombing 1\r\n");
        Write("my.ini", "5 6 7 8\r\n");
        EXPECT_EQ(Run(row.arguments), row.status) << row.shows << ": " << err;
        std::set<std::string> left = row.left;
        left.insert({"fly.sortie", "Skyhatch.ini", "Skyhatch.log", "my.ini", "full.svg"});
        EXPECT_EQ(Left(), left) << row.shows;
        EXPECT_TRUE(std::filesystem::is_symlink(scratch / "full.svg")) << row.shows << ": a device is written into";
        EXPECT_EQ(ReadFile(scratch / "Skyhatch.log"), "control toggle bombing 1\r\n") << row.shows;
        EXPECT_EQ(err, row.error) << row.shows;
        if (row.status == 2) continue;
        if (row.logBegins.empty()) {
            EXPECT_EQ(LogShown(), "") << row.shows;
        } else {
            EXPECT_EQ(LogShown().substr(0, row.logBegins.size()), row.logBegins) << row.shows;
        }
        std::string ending;
        for (const std::string& line : row.summaryEnds) ending += line + "\n";
        ASSERT_GE(out.size(), ending.size()) << row.shows;
        EXPECT_EQ(out.substr(out.size() - ending.size()), ending) << row.shows;
        if (std::filesystem::exists(scratch / "a.log")) {
            EXPECT_EQ(ReadFile(scratch / "a.log"), LogShown()) << row.shows << ": the copy is the log shown";
        }
    }
}

// The command line: the usage's forms only, and no output that would
// overwrite an input or another output; refused before anything is removed.
TEST_F(SortieTool, TakesTheUsagesFormsAndNoOutputOverAnInput) {
    const std::string usage =
        "usage: skyhatch_sortie SCRIPT [--ini FILE] [--svg FILE] [--trace FILE] [--log FILE]\n"
        "       skyhatch_sortie --help\n";
    struct Row {
        const char* shows;
        const char* arguments;
        std::string error;
    } rows[] = {
        {"no script", "", usage},
        {"no script, an option only", "--svg a.svg", usage},
        {"a picture as a second word, as before the options", "fly.sortie a.svg", usage},
        {"an option without its file", "fly.sortie --trace", usage},
        {"an option followed by another", "fly.sortie --trace --svg a.svg", usage},
        {"an option twice", "fly.sortie --svg a.svg --svg b.svg", usage},
        {"the runner's own option", "fly.sortie --check", usage},
        {"an unknown option", "fly.sortie --quiet", usage},
        {"./dev demo's own option", "fly.sortie --show-trace", usage},
        {"--help with more words", "--help fly.sortie", usage},
        {"an output named by an empty word", "fly.sortie --svg \"\"", usage},
        {"two scripts", "fly.sortie other.sortie", usage},
        {"the picture over the script", "fly.sortie --svg fly.sortie",
         "fly.sortie: named as the picture (--svg) and as the script\n"},
        {"the trace over the ini, by another name", "fly.sortie --ini my.ini --trace ./my.ini",
         "./my.ini: named as the trace (--trace) and as Skyhatch.ini (--ini)\n"},
        {"two outputs in one file", "fly.sortie --svg a.svg --log a.svg",
         "a.svg: named as the picture (--svg) and as the log (--log)\n"},
        {"an output that is a folder", "fly.sortie --svg a.svg --log tmp", "tmp: is a folder, not a file to write\n"},
        {"the picture over a symbolic link to the script", "fly.sortie --svg link.svg",
         "link.svg: named as the picture (--svg) and as the script\n"},
        {"the trace over a hard link to the ini", "fly.sortie --ini my.ini --trace hard.txt",
         "hard.txt: named as the trace (--trace) and as Skyhatch.ini (--ini)\n"},
        {"a folder as the script", "tmp", "tmp: cannot be read\n"},
        {"a folder as the ini", "fly.sortie --ini tmp", "tmp: cannot be read\n"},
        {"a trace that cannot be written, before the flight", "fly.sortie --trace none/t.txt",
         "none/t.txt: cannot be written: there is no folder none\n"},
        {"a picture into a missing folder", "fly.sortie --svg none/a.svg",
         "none/a.svg: cannot be written: there is no folder none\n"},
        {"a copy of the log into a missing folder", "fly.sortie --svg a.svg --log none/deeper/a.log",
         "none/deeper/a.log: cannot be written: there is no folder none/deeper\n"},
        {"an output under a file, as under a folder", "fly.sortie --svg fly.sortie/a.svg",
         "fly.sortie/a.svg: cannot be written: there is no folder fly.sortie\n"},
        {"a picture into a folder that takes no files", "fly.sortie --trace t.txt --svg locked/a.svg",
         "locked/a.svg: cannot be written: the folder locked is not writable\n"},
        {"a copy of the log into a folder that takes no files, in a folder that does", "fly.sortie --log locked/../locked/a.log",
         "locked/../locked/a.log: cannot be written: the folder locked/../locked is not writable\n"},
    };
    Write("fly.sortie", "load\n");
    Write("my.ini", "5 6 7 8\r\n");
    std::filesystem::create_symlink("fly.sortie", scratch / "link.svg");
    std::filesystem::create_hard_link(scratch / "my.ini", scratch / "hard.txt");
    // Root writes through file modes, so the folder is made immutable instead.
    std::filesystem::create_directory(scratch / "locked");
    const Immutable locked(scratch / "locked");
    for (const Row& row : rows) {
        if (!locked.made && std::strstr(row.arguments, "locked/") != nullptr) {
            ADD_FAILURE() << row.shows << ": skipped, as this file system or user cannot make a folder immutable";
            continue;
        }
        Write("fly.sortie", "load\n");
        Write("my.ini", "5 6 7 8\r\n");
        Write("a.svg", "from an earlier run\n");
        EXPECT_EQ(Run(row.arguments), 2) << row.shows;
        EXPECT_EQ(err, row.error) << row.shows;
        EXPECT_EQ(out, "") << row.shows;
        EXPECT_EQ(ReadFile(scratch / "fly.sortie"), "load\n") << row.shows;
        EXPECT_EQ(ReadFile(scratch / "my.ini"), "5 6 7 8\r\n") << row.shows;
        EXPECT_EQ(ReadFile(scratch / "a.svg"), "from an earlier run\n") << row.shows << ": nothing removed";
        EXPECT_FALSE(std::filesystem::exists(scratch / "t.txt")) << row.shows << ": nothing written";
        EXPECT_TRUE(std::filesystem::is_empty(scratch / "locked")) << row.shows;
    }
}

// The help's text after the usage ends by the 80th column, and each
// option's text begins in the 17th, its lines after the first under it.
TEST_F(SortieTool, TheHelpKeepsItsColumns) {
    ASSERT_EQ(Run("--help"), 0);
    const std::string help = out.substr(0, out.size() - sim::SortieReference().size());
    std::istringstream lines(help.substr(help.find("\n\n") + 2));
    std::vector<std::string> options;
    bool inOption = false;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        if (line.rfind("  --", 0) == 0) {
            std::string option = line.substr(2, 14);
            option.erase(option.find_last_not_of(' ') + 1);
            options.push_back(option);
            EXPECT_EQ(line.find_first_not_of(' ', 2 + option.size()), 16u) << line;
            inOption = true;
        } else if (inOption && !line.empty()) {
            EXPECT_EQ(line.find_first_not_of(' '), 16u) << line;
        } else {
            inOption = false;
        }
    }
    EXPECT_EQ(options, (std::vector<std::string>{"--ini FILE", "--svg FILE", "--trace FILE", "--log FILE"}));
}

}  // namespace

// The picture says what it is of: the script's and the Skyhatch.ini's file
// names without their folders, the aircraft with its model, and how long the
// flight ran; and its times count from the first frame, though the game
// clock crosses 2^32 ms in flight.
TEST_F(SortieTool, ThePicturesHeaderNamesItsFilesAndCountsFromTheFirstFrame) {
    std::filesystem::create_directories(scratch / "scripts");
    Write("scripts/wrap.sortie", "set frame 20ms\nset clock 4294960000ms\nset ground 20\n" + std::string(kFlying) +
                                     "advance 400ms\npress 47\nadvance 8000ms\npress 69\nadvance 1000ms\npress 47\n"
                                     "advance 400ms\nunload\n");
    Write("mine.ini", "47 80 74 79\n");
    ASSERT_EQ(Run("scripts/wrap.sortie --ini mine.ini --svg a.svg"), 0) << err;
    const std::string svg = ReadFile(scratch / "a.svg");
    const size_t at = out.find("frames            ");
    ASSERT_NE(at, std::string::npos) << out;
    const uint64_t frames = std::stoull(out.substr(at + 18));
    const std::string flown = sim::picture::Seconds(frames * 20, 100);
    const std::string header = "Script wrap.sortie, ini mine.ini; aircraft 7 (model 0x";
    const size_t from = svg.find(header);
    ASSERT_NE(from, std::string::npos) << svg.substr(0, 4000);
    EXPECT_EQ(svg.substr(svg.find(')', from), flown.size() + 4), "); " + flown + " ") << flown;
    EXPECT_EQ(svg.find("scripts/"), std::string::npos);
    EXPECT_EQ(svg.find(scratch.string()), std::string::npos);
    // The stick a little more than 8.4 s after the first frame, not at the game clock's 4294968 s.
    const size_t stick = svg.find("the stick at ");
    ASSERT_NE(stick, std::string::npos);
    const double seconds = std::stod(svg.substr(stick + 13));
    EXPECT_GT(seconds, 8.4);
    EXPECT_LT(seconds, 10.0);
}
