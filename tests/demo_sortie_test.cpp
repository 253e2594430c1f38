// The shipped demo sortie flown on the Linux build, and the sortie language's
// refusals: what ./dev demo shows must keep showing what the plug-in does, and
// a script the sim cannot fly truly is refused, with a reason, before it flies.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "sim/front/sortie_record.h"
#include "sim/language/sortie.h"
#include "sim/picture/sortie_svg.h"
#include "tests/sim_fixture.h"

namespace {

// Flies sortie scripts in two ways and checks what each flight leaves behind. Tests on this
// fixture, which adds nothing to SimTest, call ParseSortie or FlySortie in process and then read
// the globals sim::world and sim::host. Tests on SortieTool start the built tool through a shell
// and read its exit status, its two streams and its files. The simulated game is shared state, so
// a test that flies several times in process puts it back to a fresh state before each flight.
// Larger tests walk a table of rows whose first field names the case in a failure message.
class DemoSortie : public SimTest {};

TEST_F(DemoSortie, ShowsTheExampleRunTheRidgeBothViewsAndAStickIntoTheSea) {
    // The source folder comes from a build-time macro, so the scripts and the shipped ini are
    // found whatever the current folder is.
    const std::filesystem::path source = SKYHATCH_SOURCE_DIR;
    // The ini has to be in place before the flight: the control numbers 47, 80, 74 and 79 in the
    // log lines expected below come from it.
    WriteConfig(ReadFile(source / "release/Skyhatch.ini"));

    std::string error;
    ASSERT_TRUE(FlySortie(ReadFile(source / "sim/sorties/demo.sortie"), error)) << error;

    // The log, its chase-view lines aside, holds the example run in order.
    const std::vector<std::string> example = {
        "control toggle bombing 47", "control change camera 80", "control change bomb model 74",
        "control return to game camera 79", "control 74 is INPUT_VEH_HEADLIGHT",
        "control 80 is INPUT_VEH_CIN_CAM", "control 79 is INPUT_VEH_LOOK_BEHIND",
        "control 47 is INPUT_DETONATE", "start camera", "open bay doors", "drop bombs on target",
        "close bay doors", "stop camera when toggle bombing", "stopping bomber camera"};
    // next is the index of the example line still waited for. It moves on only when that very line
    // turns up, so other log lines may stand in between, but a line that comes too early does not
    // count and leaves next short of the end.
    size_t next = 0;
    for (const std::string& line : LogLines()) {
        if (line.rfind("matrix rotated", 0) == 0) continue;
        if (next < example.size() && line == example[next]) ++next;
    }
    // On a failure next points at the first example line that was not met in order. If 'open bay
    // doors' never came, next would stay at 9 and example[9] would be printed.
    EXPECT_EQ(next, example.size()) << "missing from the log: " << example[std::min(next, example.size() - 1)];

    // The ridge blocked the chase camera and it was moved in front of it.
    EXPECT_FALSE(CallsNamed("GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS").empty());
    // Both views were flown: one bay-view attachment among the chase ones.
    int bayViews = 0;
    for (const sim::CallRecord* attach : CallsNamed("ATTACH_CAM_TO_VEHICLE_BONE")) {
        // The comparison yields 0 or 1, so the sum counts the attachments whose argument 4 is
        // exactly -125. The test takes that offset as the mark of the bay view; a change to the
        // offset in the plug-in has to be made here too.
        bayViews += attach->Float(4) == -125.0f;
    }
    // Exactly one, not at least one: a second bay-view attachment would mean the view was set up
    // again during the flight.
    EXPECT_EQ(bayViews, 1);
    // The cycle announced the next type before the first release.
    ASSERT_FALSE(sim::world.helpBoxes.empty());
    // back() on an empty list is undefined, which is why the check before it is an ASSERT. The
    // whole component list is compared, so a second component beside the name would fail as well.
    EXPECT_EQ(sim::world.helpBoxes.back().components, std::vector<std::string>{"Cluster"});
    // One stick over the sea: every bomb aims at the water surface.
    EXPECT_EQ(CallsNamed("GET_WATER_HEIGHT_NO_WAVES").size(), 1u);
    // The pointers refer to records kept by sim::world, so they are good for this flight only and
    // must not be used after a reset.
    std::vector<const sim::CallRecord*> shots = CallsNamed(kShoot);
    // One water-height query stands against twenty shots: the surface is looked up once for the
    // stick and not once for each bomb.
    ASSERT_EQ(shots.size(), 20u);
    // Exact equality is meant here. A bomb aimed even slightly above or below the surface height
    // of 0 fails.
    for (const sim::CallRecord* shot : shots) EXPECT_EQ(shot->Float(5), 0.0f);
    EXPECT_EQ(sim::world.sounds.size(), 1u);
    EXPECT_EQ(sim::host.unregisterCalls, 1);
}

// What a whole flight recorded: its calls as the trace describes them, the
// counts, and the picture.
struct WholeRecord {
    // One DescribeCall text per call, each followed by a newline, in the order the calls were
    // made. The tool's trace file is compared with it byte for byte.
    std::string trace;
    sim::FlightCounts counts;
    // The single waits, kept so that the totals in counts can be counted again from them.
    std::vector<sim::WaitRecord> waits;
    std::string picture;
};
// Everything is copied or rendered at once, so the result outlives the next ResetWorld. It has to
// be called while the flight's calls and waits are still in the world, that is before any reset.
WholeRecord Recorded(const sim::World& game) {
    WholeRecord whole;
    for (const sim::CallRecord& call : game.calls) whole.trace += sim::DescribeCall(call) + "\n";
    whole.counts = game.counts;
    whole.waits = game.waits;
    whole.picture = sim::RenderSortieSvg(game);
    return whole;
}

// The front ends' record of a flight, streamed, keeps no call and no wait,
// yet traces and counts every call as the flight goes, and its picture's
// recorder is handed every call: the same trace, counts and picture as the
// whole record gives, for every script in the tree. (That the recorder,
// handed every call, draws what every call would is the recorder's own
// test: LongFlights and SortieSvgLabels.)
TEST_F(DemoSortie, AStreamedRecordTracesCountsAndDrawsEveryCallAndKeepsNone) {
    const std::filesystem::path source = SKYHATCH_SOURCE_DIR;
    const std::string ini = ReadFile(source / "release/Skyhatch.ini");
    // Each script is flown twice and the two flights are compared byte for byte, so both must
    // start from the same state. The script is stopped first, before the host and world it runs in
    // are wiped, and the ini is written again at the end. Anything left over from the first flight
    // would show up as a false difference.
    auto reset = [&] {
        sim::StopScript();
        sim::ResetHost();
        sim::ResetWorld();
        ResetPlugin();
        WriteConfig(ini);
    };
    // A failed flight is reported with its script and reason but does not end the test, since this
    // is an EXPECT inside a lambda; the comparisons after the call still run.
    auto fly = [&](const std::filesystem::path& script) {
        std::string error;
        EXPECT_TRUE(FlySortie(ReadFile(script), error)) << script << ": " << error;
    };
    // Counts the scripts that got through both flights. Without it, a folder scan that found no
    // script would let the test pass without having checked anything.
    int flown = 0;
    for (const char* folder : {"sim/sorties", "tests/wine"}) {
        for (const auto& entry : std::filesystem::directory_iterator(source / folder)) {
            // The folders may hold other files beside the scripts, a README for one, and those
            // must not be flown.
            if (entry.path().extension() != ".sortie") continue;
            const std::string name = entry.path().filename().string();
            reset();
            fly(entry.path());
            // Taken before the second reset below, which wipes the calls and waits it is made
            // from.
            const WholeRecord whole = Recorded(sim::world);
            // The counters are checked against the kept calls first. The streamed flight keeps no
            // calls, so its counters can only be compared with these, and that comparison is worth
            // no more than these are.
            ASSERT_EQ(whole.counts.calls, sim::world.calls.size()) << name;
            // The waits are counted again from the kept list. Waits of 0, 0 and 250 ms, for
            // example, give {0: 2, 250: 1}, and the running counters must say the same.
            std::map<uint32_t, uint64_t> waitsByLength;
            for (const sim::WaitRecord& wait : whole.waits) waitsByLength[wait.milliseconds] += 1;
            EXPECT_EQ(whole.counts.waitsByLength, waitsByLength) << name;
            EXPECT_EQ(whole.counts.waits, whole.waits.size()) << name;

            // As skyhatch_sortie and the stand-in DLL record it.
            std::string streamed;
            // The order matters: first a fresh world, then Begin, then the wrapped handler. Begin
            // has to come before the wrapping because the lambda below copies whatever onCall
            // holds at that moment.
            reset();
            sim::SortieRecord record;
            record.Begin(true);
            // The handler in place after Begin is copied into the lambda and called first, so the
            // recorder still gets each call while the test writes its own trace beside it.
            // Assigning a handler that did not pass the call on would cut the recorder off. The
            // text is captured by reference and so must live until the flight is over.
            sim::world.onCall = [&streamed, recorded = sim::world.onCall](const sim::CallRecord& call) {
                recorded(call);
                streamed += sim::DescribeCall(call) + "\n";
            };
            fly(entry.path());
            // The record is ended before its picture is read below. If that fails the test stops
            // here, since the comparisons after it would rest on an unfinished record.
            ASSERT_TRUE(record.End()) << name;
            EXPECT_EQ(streamed, whole.trace) << name;
            // With no calls and no waits left in the world, the equal trace, counts and picture
            // cannot have been made from a kept list afterwards.
            EXPECT_TRUE(sim::world.calls.empty()) << name;
            EXPECT_TRUE(sim::world.waits.empty()) << name;
            EXPECT_EQ(sim::world.counts.calls, whole.counts.calls) << name;
            // This form of std::equal takes its length from the first range alone. Both ranges are
            // the same member of the same counts type, so the second is never read past its end.
            EXPECT_TRUE(std::equal(std::begin(sim::world.counts.byNative), std::end(sim::world.counts.byNative),
                                   std::begin(whole.counts.byNative)))
                << name;
            EXPECT_EQ(sim::world.counts.waitsByLength, whole.counts.waitsByLength) << name;
            // The picture comes from the recorder here, while the whole record's picture was drawn
            // from the world's kept calls. The two have to agree to the last byte.
            EXPECT_EQ(sim::RenderSortieSvg(*record.Picture(), sim::world), whole.picture) << name;
            flown += 1;
        }
    }
    // A lower bound and not an exact number, so that adding a script to either folder does not
    // break the test.
    EXPECT_GE(flown, 3);
}

// skyhatch_sortie itself, run in the test's folder with a folder of its own
// for temporary files: its exit status, stdout and stderr, and what it left.
class SortieTool : public SimTest {
protected:
    // Runs the tool once and fills out and err, replacing what the run before left there. The
    // arguments reach the shell as they stand: a caller must quote a path that may hold spaces,
    // and can pass an empty word as two quotes.
    int Run(const std::string& arguments) {
        std::filesystem::create_directories(scratch / "tmp");
        // The cd happens inside the shell, so relative file names in the arguments mean files in
        // scratch while the test process keeps its own current folder. TMPDIR is set for this one
        // command and points at a folder the test can inspect afterwards. The redirections
        // truncate, so text from an earlier run cannot linger in out.txt or err.txt.
        const std::string command = "cd \"" + scratch.string() + "\" && TMPDIR=\"" + (scratch / "tmp").string() +
                                    "\" \"" SKYHATCH_SORTIE_TOOL "\" " + arguments + " >out.txt 2>err.txt";
        // The call returns only when the shell has ended, so both output files are complete when
        // they are read.
        const int status = std::system(command.c_str());
        out = ReadFile(scratch / "out.txt");
        err = ReadFile(scratch / "err.txt");
        // std::system gives a wait status, not an exit status: on Linux an exit with 2 arrives as
        // 512, and WEXITSTATUS takes the 2 out of it. A shell that did not exit normally gives -1,
        // a value no real exit status has, so it can match no expected one.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The files in the test's folder but the tool's output and its temporary
    // folder, which must be empty again.
    std::set<std::string> Left() const {
        // A set, because a directory is listed in no particular order and the callers compare with
        // a fixed list of names.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
            const std::string name = entry.path().filename().string();
            if (name == "tmp") {
                // Checked here and not in each test, so whoever asks what a run left behind also
                // checks that the tool cleaned up its temporary files. The folder itself stays, as
                // Run made it.
                EXPECT_TRUE(std::filesystem::is_empty(entry.path())) << "the scratch folder was not removed";
            } else if (name != "out.txt" && name != "err.txt") {
                names.insert(name);
            }
        }
        return names;
    }
    // Binary mode keeps line endings and control bytes exactly as given, and the full length of
    // the string is written, zero bytes included. The stream is a temporary, so the file is
    // flushed and closed before the next statement can run the tool. An existing file is emptied
    // and written again in place.
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(scratch / name, std::ios::binary) << content;
    }
    // The report's log section, without its heading.
    std::string LogShown() const {
        // The inner search finds the section's heading, the outer one the end of that heading's
        // line, and 4 steps over '===' and the newline. The heading must be in out, so call this
        // only for a run that printed a report.
        const size_t from = out.find("===\n", out.find("=== Skyhatch.log (Linux build) ===")) + 4;
        // The section runs up to the summary heading, and an empty section gives an empty string.
        return out.substr(from, out.find("=== summary ===\n") - from);
    }
    // Standard output of the latest Run. A test that needs an earlier text must copy it before
    // running again.
    std::string out;
    // Standard error of the latest Run. Many tests compare it whole, so one extra line there is a
    // failure.
    std::string err;
};

const char* const kFlying = "load\nstart\nenter bomber 7 at 0 0 300 heading 0 speed 60\n";

// Runs one bad script per row through the real tool and compares the complete message. Nearly the
// whole table is scripts refused while they are read, with status 2; its last row is sound as text
// and fails only in flight, with status 1. The two kinds differ in what they must leave in the
// folder, which the loop at the end checks.
TEST_F(SortieTool, RefusesWhatItCannotFlyTrulyWithTheLineAndWhyBeforeAnythingFlies) {
    // The answer to an unknown first word: the complete list of actions. The text is written out
    // here, not taken from the tool, so a new or changed action has to be entered by hand and in
    // the tool's order.
    const std::string allActions =
        "the actions are 'load', 'start', 'unload', 'advance {time}', 'press {control}', 'hold {control} for "
        "{time}', 'tap {control}', 'enter bomber {handle} at {x} {y} {z} heading {heading} speed {speed}', 'enter "
        "car {handle} at {x} {y} {z}', 'leave', 'fly heading {heading} speed {speed}', 'climb to {altitude}', "
        "'climb to {altitude} at {rate}', 'set ground {height}', 'set water {height}', 'set water none', 'set sea "
        "beyond {y} depth {depth}', 'add hill {x} {y} radius {radius} height {height}', 'set doors open', 'set "
        "doors closed', 'set weapon none', 'set frame {length}', 'set clock {time}', 'set answers random {seed}', "
        "'mash controls for {time}'";
    // The answer when the first word is known but the action is not: just the actions beginning
    // with 'set', then each placeholder explained once, in the order it first appears. {height}
    // occurs twice in the actions and once in the explanations.
    const std::string setActions =
        "expected one of 'set ground {height}', 'set water {height}', 'set water none', 'set sea beyond {y} depth "
        "{depth}', 'set doors open', 'set doors closed', 'set weapon none', 'set frame {length}', 'set clock "
        "{time}', 'set answers random {seed}'; {height}: a height, -1000 to 10000 m; {y}: a position, -100000 to "
        "100000 m; {depth}: a depth, 0 to 10000 m; {length}: a frame length such as 16ms, 1ms to 1000ms; {time}: a "
        "clock time such as 60000ms, 0ms to 1000000000000ms; {seed}: a whole number";
    // Shared by the rows about controls. It serves both as the explanation of a missing control
    // and after 'is not' for a bad one.
    const std::string aControl =
        "a control, 0 to 364 (as game builds 3095 to 3716 number them; Script Hook V is reported, not confirmed, to "
        "keep that numbering for plug-ins on 3717 and later)";
    // The digit 1 and 399 zeros, that is 10 to the 399th, well past the largest double of about
    // 1.8 times 10 to the 308th. Being 400 bytes long it also shows the quoted value cut to 40
    // bytes.
    const std::string digits400 = "1" + std::string(399, '0');
    std::string hills;
    std::string vehicles;
    for (int i = 0; i <= 100; ++i) {
        hills += "add hill 0 0 radius 10 height 10\n";
        vehicles += "enter car " + std::to_string(i + 2) + " at 0 0 20\n";
    }
    struct Row {
        const char* shows;
        std::string script;
        std::string error;  // after "bad.sortie: "
        // Rows that name no status expect 2, refused before the flight. A script that fails while
        // flying has to say 1.
        int status = 2;
    } rows[] = {
        // What a line is.
        {"a word that begins no action", "load\n\n  jump 47\n", "line 3: unknown action 'jump'; " + allActions},
        {"a binary line, escaped", std::string("\x7F" "ELF\x02\x01\x01\x00\xFF\n", 10),
         "line 1: unknown action '\\x7FELF\\x02\\x01\\x01\\x00\\xFF'; " + allActions},
        {"a byte-order mark past the very start", "load\n\xEF\xBB\xBFstart\n",
         "line 2: unknown action '\\xEF\\xBB\\xBFstart'; " + allActions},
        {"a byte-order mark cut short: its bytes shown", "\xEF\xBBload\n",
         "line 1: unknown action '\\xEF\\xBBload'; " + allActions},
        {"a second byte-order mark after the first", "\xEF\xBB\xBF\xEF\xBB\xBFload\n",
         "line 1: unknown action '\\xEF\\xBB\\xBFload'; " + allActions},
        {"a long word, cut short", std::string(100, 'j') + "\n",
         "line 1: unknown action '" + std::string(40, 'j') + "...'; " + allActions},
        {"a word of exactly 40 bytes, shown whole", std::string(40, 'j') + "\n",
         "line 1: unknown action '" + std::string(40, 'j') + "'; " + allActions},
        {"an unknown action of a known first word", "set fog 3\n", "line 1: unknown action 'set fog'; " + setActions},
        {"an unknown action of a known first word, escaped", "set f\x01og 3\n",
         "line 1: unknown action 'set f\\x01og'; " + setActions},
        {"the one action of its first word, misspelt", "load\nfly away\n",
         "line 2: expected 'fly heading {heading} speed {speed}'; {heading}: a heading, 0 to 360 degrees (0 is "
         "north, +y, and it turns left as it grows: 90 is west, -x); {speed}: a speed, 0 to 300 m/s"},
        {"a word too few, two actions near", "set water\n",
         "line 1: expected one of 'set water {height}', 'set water none'; {height}: a height, -1000 to 10000 m"},
        {"a word too many", "load\nstart now\n", "line 2: expected 'start'"},
        {"a control missing", "load\nstart\npress\n", "line 3: expected 'press {control}'; {control}: " + aControl},
        // Each kind of value.
        {"a duration without its unit", "advance 250\n",
         "line 1: '250' is not a duration such as 250ms, 0ms to 600000ms"},
        {"a unit without its duration", "advance ms\n", "line 1: 'ms' is not a duration such as 250ms, 0ms to 600000ms"},
        {"a duration with a fraction", "advance 1.5ms\n",
         "line 1: '1.5ms' is not a duration such as 250ms, 0ms to 600000ms"},
        {"a duration past ten minutes", "advance 999999999ms\n",
         "line 1: '999999999ms' is not a duration such as 250ms, 0ms to 600000ms"},
        {"a hold past ten minutes", "hold 69 for 999999999ms\n",
         "line 1: '999999999ms' is not a duration such as 250ms, 0ms to 600000ms"},
        {"a frame of no time", "set frame 0ms\nadvance 100ms\n",
         "line 1: '0ms' is not a frame length such as 16ms, 1ms to 1000ms"},
        {"a clock past its range", "set clock 1000000000001ms\n",
         "line 1: '1000000000001ms' is not a clock time such as 60000ms, 0ms to 1000000000000ms"},
        {"a number with trailing letters", "set ground 42.0m\n", "line 1: '42.0m' is not a number"},
        {"a number the C library reads but people do not write", "set ground 0x10\n", "line 1: '0x10' is not a number"},
        {"not a number", "enter bomber 7 at nan 0 130 heading nan speed nan\n", "line 1: 'nan' is not a finite number"},
        {"too big for a double", "set water 1e999\n", "line 1: '1e999' is not a finite number"},
        {"too many digits for a double", "set water " + digits400 + "\n",
         "line 1: '" + digits400.substr(0, 40) + "...' is not a finite number"},
        {"a value with unprintable bytes, escaped", "set ground 4\x01\xC3\xA9\n",
         "line 1: '4\\x01\\xC3\\xA9' is not a number"},
        {"a position out of the world", "enter bomber 7 at 1e38 0 130 heading 0 speed 60\n",
         "line 1: '1e38' is not a position, -100000 to 100000 m"},
        {"a height below the deepest sea", "set ground -5000\n", "line 1: '-5000' is not a height, -1000 to 10000 m"},
        {"a heading past a full turn", "enter bomber 7 at 0 0 130 heading 400 speed 60\n",
         "line 1: '400' is not a heading, 0 to 360 degrees (0 is north, +y, and it turns left as it grows: 90 is "
         "west, -x)"},
        {"a speed backwards", "enter bomber 7 at 0 0 130 heading 0 speed -1\n",
         "line 1: '-1' is not a speed, 0 to 300 m/s"},
        {"a hill of no size", "add hill 0 0 radius 0 height 50\n", "line 1: '0' is not a radius, 1 to 10000 m"},
        {"a climb at no rate", "climb to 200 at 0\n", "line 1: '0' is not a rate of climb or dive, 0.1 to 100 m/s"},
        {"a climb steeper than its range", "climb to 200 at 100.5\n",
         "line 1: '100.5' is not a rate of climb or dive, 0.1 to 100 m/s"},
        {"a climb with its rate missing", "climb to 200 at\n",
         "line 1: expected one of 'climb to {altitude}', 'climb to {altitude} at {rate}'; {altitude}: a height, -1000 "
         "to 10000 m; {rate}: a rate of climb or dive, 0.1 to 100 m/s"},
        {"a sea bed above the sea", "set sea beyond 0 depth -40\n", "line 1: '-40' is not a depth, 0 to 10000 m"},
        {"one past the game's last control", std::string(kFlying) + "press 365\n",
         "line 4: '365' is not " + aControl},
        {"a control past the game's last", std::string(kFlying) + "press 99999\n",
         "line 4: '99999' is not " + aControl},
        {"a negative control", std::string(kFlying) + "press -5\n", "line 4: '-5' is not " + aControl},
        {"a control with a fraction", "tap 4.5\n", "line 1: '4.5' is not " + aControl},
        {"no vehicle as a vehicle", "enter bomber 0 at 0 0 130 heading 0 speed 60\n",
         "line 1: '0' is not a vehicle handle, 2 to 2147483647 (0 is no vehicle, 1 the player's ped)"},
        {"the player's ped as a vehicle", "enter car 1 at 0 0 20\n",
         "line 1: '1' is not a vehicle handle, 2 to 2147483647 (0 is no vehicle, 1 the player's ped)"},
        {"a seed with a fraction", "set answers random 1.5\n", "line 1: '1.5' is not a whole number"},
        {"a seed too big for a double", "set answers random 1e999\n", "line 1: '1e999' is not a whole number"},
        {"a seed that is no number", "set answers random nan\n", "line 1: 'nan' is not a whole number"},
        // What a line needs of the lines before it.
        {"fly with no vehicle entered", "load\nfly heading 0 speed 60\n",
         "line 2: 'fly' needs a vehicle: no 'enter' before it"},
        {"climb after leave", std::string(kFlying) + "leave\nclimb to 200\n",
         "line 5: 'climb' needs a vehicle: the player left it at line 4"},
        {"fly after a leave with no enter", "load\nleave\nfly heading 0 speed 60\n",
         "line 3: 'fly' needs a vehicle: no 'enter' before it"},
        {"a climb at a rate after leave", std::string(kFlying) + "leave\nclimb to 200 at 5\n",
         "line 5: 'climb' needs a vehicle: the player left it at line 4"},
        {"a climb at a rate with no vehicle entered", "climb to 200 at 5\n",
         "line 1: 'climb' needs a vehicle: no 'enter' before it"},
        {"climb after a second leave: left at the first", std::string(kFlying) + "leave\nleave\nclimb to 200\n",
         "line 6: 'climb' needs a vehicle: the player left it at line 4"},
        {"a press before start", "load\npress 47\n",
         "line 2: 'press' needs the plug-in's script running: no 'start' before it"},
        {"a press after unload", std::string(kFlying) + "unload\npress 47\n",
         "line 5: 'press' needs the plug-in's script running: the plug-in was unloaded at line 4"},
        {"start before load", "start\n", "line 1: 'start' needs the plug-in loaded: no 'load' before it"},
        {"a second start", "load\nstart\nstart\n", "line 3: the script was started at line 2 already"},
        {"a second load", "load\nunload\nload\n", "line 3: the plug-in was loaded at line 1 already; a sortie loads it once"},
        {"unload before load", "unload\n", "line 1: 'unload' needs the plug-in loaded: no 'load' before it"},
        {"start after unload", "load\nunload\nstart\n",
         "line 3: 'start' needs the plug-in loaded: it was unloaded at line 2"},
        {"a second unload", "load\nunload\nunload\n", "line 3: the plug-in was unloaded at line 2 already"},
        {"one hill too many", hills, "line 101: a world has at most 100 hills"},
        {"one vehicle too many", vehicles, "line 101: a sortie has at most 100 vehicles (handles)"},
        // Nothing at all.
        {"an empty script", "", "nothing to fly"},
        {"comments and blank lines only", "# a plan\n\n   # for later\r\n", "nothing to fly"},
        // Found only by flying: the report, then the reason.
        {"a press the plug-in never sees: the clock set back under its throttle",
         "set clock 100000ms\nload\nstart\nadvance 500ms\nset clock 0ms\npress 47\nunload\n",
         "line 6: the plug-in ran no processed tick in 10000ms of game time, so it never saw control 47", 1},
    };
    // These names must stay in step with the options passed to Run below, or the checks on stale
    // and rewritten files would look at the wrong ones.
    const char* const outputs[] = {"sortie.svg", "trace.txt", "copy.log"};
    for (const Row& row : rows) {
        // What an earlier run wrote: a refusal leaves none of it, a failed
        // flight its own.
        for (const char* output : outputs) Write(output, "from an earlier run\n");
        // The name matters, as the tool puts it in front of its message.
        Write("bad.sortie", row.script);
        EXPECT_EQ(Run("bad.sortie --svg sortie.svg --trace trace.txt --log copy.log"), row.status) << row.shows;
        // The whole stream is compared, so a refusal is one line: a second complaint about the
        // same script would fail.
        EXPECT_EQ(err, "bad.sortie: " + row.error + "\n") << row.shows;
        // A refused script prints no report, and the three files planted above must be gone with
        // nothing in their place. Otherwise an old picture could be taken for the result of the
        // script just refused.
        if (row.status == 2) {
            EXPECT_EQ(out, "") << row.shows;
            EXPECT_EQ(Left(), std::set<std::string>{"bad.sortie"}) << row.shows;
        } else {
            // A flight that broke off still gets its report, and all three outputs are written,
            // since they show how far it came.
            EXPECT_NE(out.find("=== summary ===\n"), std::string::npos) << row.shows;
            EXPECT_EQ(Left(), (std::set<std::string>{"bad.sortie", "sortie.svg", "trace.txt", "copy.log"})) << row.shows;
            for (const char* output : outputs) {
                // The files are there either way, because the test planted them, so their presence
                // proves nothing. Changed content shows that this run wrote them.
                EXPECT_NE(ReadFile(scratch / output), "from an earlier run\n") << row.shows << ": " << output;
            }
        }
    }
}

// The tool's trace file and summary: the demo's every call as the whole
// record describes and counts it, and the whole record's picture.
TEST_F(SortieTool, WritesTheTraceAsItFliesAndCountsEveryCall) {
    const std::filesystem::path source = SKYHATCH_SOURCE_DIR;
    const std::filesystem::path demo = source / "sim/sorties/demo.sortie";
    WriteConfig(ReadFile(source / "release/Skyhatch.ini"));
    // The demo is flown in process first, with the world keeping each call. The tool then flies
    // the same script on its own, and the two accounts are compared.
    std::string error;
    ASSERT_TRUE(FlySortie(ReadFile(demo), error)) << error;
    const WholeRecord whole = Recorded(sim::world);
    // The summary as it was made from the whole record, once it was flown.
    std::map<std::string, uint64_t> byName;
    // A map keeps the names sorted, which is the order the summary must list them in.
    for (const sim::CallRecord& call : sim::world.calls) byName[call.Name()] += 1;
    // Sorted by length in the same way, so the shortest wait comes first in the summary's line.
    std::map<uint32_t, uint64_t> waits;
    for (const sim::WaitRecord& wait : sim::world.waits) waits[wait.milliseconds] += 1;
    std::ostringstream summary;
    summary << "=== summary ===\nframes            " << sim::world.frame << "\nticks             "
            << sim::world.ticksStarted << "\nprocessed ticks   " << sim::world.ProcessedTicks()
            << "\nnative calls      " << sim::world.calls.size() << "\n";
    // This has to come before the shots line: looking up kShoot with brackets adds a zero entry
    // when there were no shots, and that entry would then be listed as a native that was called.
    for (const auto& [name, count] : byName) summary << "  " << name << " " << count << "\n";
    summary << "shots             " << byName[kShoot] << "\nwaits            ";
    // Two waits of 0 ms and one of 250 ms read ' 2 x 0 ms; 1 x 250 ms;'.
    for (const auto& [ms, count] : waits) summary << " " << count << " x " << ms << " ms;";
    summary << "\nsound calls       " << sim::world.sounds.size() << "\n";
    // The flight above ran in this same folder. Its ini and log are removed so that the tool's run
    // starts without them and cannot be helped by them.
    std::filesystem::remove(scratch / "Skyhatch.ini");
    std::filesystem::remove(scratch / "Skyhatch.log");

    std::string arguments = "\"";  // appended to, as GCC 12 warns falsely of "\"" + a path's string
    arguments += demo.string();
    // The path stands in quotes of its own, because Run hands the arguments to the shell unquoted
    // and the source folder's name may contain a space.
    arguments += "\" --svg a.svg --trace a.txt";
    // The tool must have succeeded before its files are read; otherwise missing files would bury
    // the real reason, which is in err.
    ASSERT_EQ(Run(arguments), 0) << err;
    EXPECT_EQ(ReadFile(scratch / "a.txt"), whole.trace);
    EXPECT_EQ(ReadFile(scratch / "a.svg"), whole.picture);
    const size_t from = out.find("=== summary ===\n");
    ASSERT_NE(from, std::string::npos) << out;
    // The comparison ends where the line naming the ini begins, since that line is no part of the
    // counts. The search for it starts at the summary, so the same word in the log section above
    // cannot cut the text short.
    EXPECT_EQ(out.substr(from, out.find("read ", from) - from), summary.str());
}

// Where it flies: a scratch folder of its own with the shipped Skyhatch.ini
// or the one named, whatever the current folder holds; it leaves there only
// what it was asked to write, and shows no log it did not see written.
TEST_F(SortieTool, FliesInAFolderOfItsOwnWithTheShippedOrTheNamedIni) {
    const std::string shipped = ReadFile(std::filesystem::path(SKYHATCH_SOURCE_DIR) / "release/Skyhatch.ini");
    // rfind with position 0 tests for a prefix. The rows below expect 'control toggle bombing 47'
    // whenever the shipped ini is used, so if that ini changes the test stops here with a plain
    // cause.
    ASSERT_EQ(shipped.rfind("47 80 74 79", 0), 0u);
    // A row gives the script, the options, and what the report, the folder and stderr must look
    // like afterwards. A row without a status expects 0 and an empty stderr.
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
        // The flight flies first: a missing folder is found only when the
        // file is written after it.
        {"a picture that cannot be written: said after the flight, exit status 1", "load\nstart\nadvance 100ms\nunload\n",
         "fly.sortie --svg none/a.svg --log a.log", "control toggle bombing 47\n",
         {"read              the shipped Skyhatch.ini", "written           a.log (a copy of Skyhatch.log)"},
         {"a.log"}, 1, "none/a.svg: cannot be written\n"},
        {"a copy of the log that cannot be written: said after the flight, exit status 1",
         "load\nstart\nadvance 100ms\nunload\n", "fly.sortie --log none/a.log", "control toggle bombing 47\n",
         {"read              the shipped Skyhatch.ini",
          "written           nothing (--trace, --svg and --log name files to write)"},
         {}, 1, "none/a.log: cannot be written\n"},
        {"an --ini FILE that is not there", "load\n", "fly.sortie --ini missing.ini", "", {}, {}, 2,
         "missing.ini: cannot be read\n"},
    };
    for (const Row& row : rows) {
        // Each row starts from an empty folder, so outputs of the row before cannot count as left
        // by this one. The temporary folder goes too, and Run makes it again.
        for (const auto& entry : std::filesystem::directory_iterator(scratch)) std::filesystem::remove_all(entry);
        Write("fly.sortie", row.script);
        // Three sources, three different first numbers: 1 in the current folder's ini, 5 in
        // my.ini, 47 in the shipped one. The first log line therefore tells which ini the plug-in
        // read.
        Write("Skyhatch.ini", "1 2 3 4\r\n");
        // A decoy: if the tool showed or overwrote the log in the current folder, the shown log
        // would begin with 1 or this file would change.
        Write("Skyhatch.log", "control toggle bombing 1\r\n");
        Write("my.ini", "5 6 7 8\r\n");
        EXPECT_EQ(Run(row.arguments), row.status) << row.shows << ": " << err;
        std::set<std::string> left = row.left;
        // The four inputs are added to a copy of the row's set. One row names my.ini itself, which
        // does no harm, as a set holds a name once.
        left.insert({"fly.sortie", "Skyhatch.ini", "Skyhatch.log", "my.ini"});
        EXPECT_EQ(Left(), left) << row.shows;
        EXPECT_EQ(ReadFile(scratch / "Skyhatch.log"), "control toggle bombing 1\r\n") << row.shows;
        EXPECT_EQ(err, row.error) << row.shows;
        // Status 2 means the tool gave up before flying, so there is no report to take apart
        // below.
        if (row.status == 2) continue;
        // The empty case needs a check of its own: comparing the first 0 characters would accept
        // any log at all.
        if (row.logBegins.empty()) {
            EXPECT_EQ(LogShown(), "") << row.shows;
        } else {
            EXPECT_EQ(LogShown().substr(0, row.logBegins.size()), row.logBegins) << row.shows;
        }
        std::string ending;
        for (const std::string& line : row.summaryEnds) ending += line + "\n";
        // Guards the subtraction below, which is unsigned and would wrap round if the output were
        // shorter than the expected ending.
        ASSERT_GE(out.size(), ending.size()) << row.shows;
        // The tail of the report is compared, so these lines must be the last ones and nothing may
        // follow them.
        EXPECT_EQ(out.substr(out.size() - ending.size()), ending) << row.shows;
        // The file exists only where a row asked for a copy and it could be written, so this check
        // picks its own rows.
        if (std::filesystem::exists(scratch / "a.log")) {
            EXPECT_EQ(ReadFile(scratch / "a.log"), LogShown()) << row.shows << ": the copy is the log shown";
        }
    }
}

// The command line: the usage's forms only, and no output that would
// overwrite an input or another output; refused before anything is removed.
TEST_F(SortieTool, TakesTheUsagesFormsAndNoOutputOverAnInput) {
    // A wrong command line is answered with this text and nothing more: stderr must equal it
    // completely.
    const std::string usage =
        "usage: skyhatch_sortie SCRIPT [--ini FILE] [--svg FILE] [--trace FILE] [--log FILE]\n"
        "       skyhatch_sortie --help\n";
    // Unlike in the script tables, error is the whole of stderr, with its newline and without a
    // script name added by the loop. The 'tmp' in some rows is the temporary folder Run makes,
    // used here as a path that is a folder.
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
         "none/t.txt: cannot be written\n"},
    };
    // Both files have to exist before the links are made, since a hard link needs a file to point
    // to.
    Write("fly.sortie", "load\n");
    Write("my.ini", "5 6 7 8\r\n");
    // The target is a bare name, which a symbolic link resolves from its own folder, so it means
    // the script beside it.
    std::filesystem::create_symlink("fly.sortie", scratch / "link.svg");
    // The loop rewrites my.ini in place and never replaces it, so hard.txt remains a second name
    // of the same file in each row.
    std::filesystem::create_hard_link(scratch / "my.ini", scratch / "hard.txt");
    for (const Row& row : rows) {
        // The inputs and an old picture are put back for each row, so damage done in one row is
        // reported there and not again in the next.
        Write("fly.sortie", "load\n");
        Write("my.ini", "5 6 7 8\r\n");
        Write("a.svg", "from an earlier run\n");
        EXPECT_EQ(Run(row.arguments), 2) << row.shows;
        EXPECT_EQ(err, row.error) << row.shows;
        EXPECT_EQ(out, "") << row.shows;
        // The refusal must come before the tool opens or removes any output. Opening an output
        // that is also an input would already have emptied it.
        EXPECT_EQ(ReadFile(scratch / "fly.sortie"), "load\n") << row.shows;
        EXPECT_EQ(ReadFile(scratch / "my.ini"), "5 6 7 8\r\n") << row.shows;
        // a.svg is a proper output name in several rows, and even so it must survive when the
        // command line is refused.
        EXPECT_EQ(ReadFile(scratch / "a.svg"), "from an earlier run\n") << row.shows << ": nothing removed";
    }
}

// The counterpart of the refusals: values at the very ends of the ranges must be accepted. The
// table is only parsed, so scripts may stand here that would take long to fly; the last part also
// looks at the parsed steps and flies one line.
TEST_F(DemoSortie, TakesEveryScriptInTheTreeAndTheEdgesOfEachRange) {
    const std::filesystem::path source = SKYHATCH_SOURCE_DIR;
    // Pairs of a name for the failure message and the script's text.
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const char* folder : {"sim/sorties", "tests/wine"}) {
        for (const auto& entry : std::filesystem::directory_iterator(source / folder)) {
            if (entry.path().extension() == ".sortie") scripts.push_back({entry.path().string(), ReadFile(entry.path())});
        }
    }
    // Checked before the made-up scripts are added, which would otherwise hide a folder scan that
    // found nothing.
    ASSERT_GE(scripts.size(), 3u);
    // 2 to the 32nd is 4294967296, so the first value lies 296 ms below the wrap, the second far
    // beyond it, and the third goes back to zero.
    scripts.push_back({"past the 32-bit wrap of the millisecond clock",
                       "set clock 4294967000ms\nset clock 1000000000000ms\nset clock 0ms\n"});
    // 2147483647 is the largest signed 32-bit number and 2 the lowest handle allowed; the other
    // values are likewise the ends of the ranges quoted in the refusal messages, 0.1 and 100 for
    // the rate of climb among them.
    scripts.push_back({"standing still, at the edges of the world",
                       "enter bomber 2147483647 at -100000 100000 10000 heading 360 speed 0\n"
                       "enter car 2 at 100000 -100000 -1000\nset sea beyond -100000 depth 10000\n"
                       "add hill 0 0 radius 10000 height 0\nfly heading 0 speed 300\n"
                       "climb to 10000 at 0.1\nclimb to -1000 at 100\n"});
    // 'none' has to be tried as a literal word as well as a {height}; read only as a height it
    // would be refused as no number.
    scripts.push_back({"a word that is a value of one action and a literal of another",
                       "set water 0\nset water none\nset doors open\nset doors closed\nset weapon none\n"});
    scripts.push_back({"the shortest frame and the longest line",
                       "set frame 1ms\nadvance 600000ms\nhold 0 for 600000ms\nmash controls for 600000ms\n"
                       "set frame 1000ms\ntap 364\n"});
    // A seed has no range, only the rule that it is whole. 4294967297 is 2 to the 32nd plus 1, and
    // 1e300 is whole although it is written with an exponent.
    scripts.push_back({"any whole number seeds a random game",
                       "set answers random -5\nset answers random 4294967297\nset answers random 1e300\n"});
    // Numbers as people write them.
    scripts.push_back({"a plus sign", "enter car +5 at +5 -5 +20\ntap +5\nset answers random +5\n"});
    scripts.push_back({"a negative exponent", "set ground 1e-3\nenter car 2 at 0 5e-1 2e+1\n"});
    scripts.push_back({"no digit before the point", "set ground .5\nset water -.5\n"});
    // Controls and handles are judged by value and not by spelling: 1E2 is control 100 and 1E3 is
    // handle 1000, both whole and in range.
    scripts.push_back({"a capital E", "set ground 1E3\ntap 1E2\nenter car 1E3 at 0 0 20\n"});
    // EXPECT and not ASSERT, so one run names all the scripts that fail to parse.
    for (const auto& [name, script] : scripts) {
        std::vector<sim::SortieStep> steps;
        std::string error;
        EXPECT_TRUE(sim::ParseSortie(script, steps, error)) << name << ": " << error;
    }

    std::vector<sim::SortieStep> steps;
    std::string error;
    // Comment and blank lines make no step but still count as lines: load stands at 2 and advance
    // at 4, while only two steps come out. The carriage returns must not stick to the last word.
    ASSERT_TRUE(sim::ParseSortie("# a comment\r\nload   # and another\r\n\r\nadvance 16ms\r\n", steps, error));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].line, 4);
    // Parsing alone must not start anything in the host.
    EXPECT_EQ(sim::host.registerCalls, 0);
    // Notepad's byte-order mark is no line of its own and no part of the first word.
    ASSERT_TRUE(sim::ParseSortie("\xEF\xBB\xBFload\r\nadvance 16ms\r\n", steps, error)) << error;
    // The same vector is passed in again, so a size of 2 also shows that the parser replaces the
    // earlier steps and does not append to them.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].line, 1);
    EXPECT_EQ(steps[0].words, std::vector<std::string>{"load"});
    EXPECT_EQ(steps[1].line, 2);

    // Numbers as people write them fly as what they say.
    ASSERT_TRUE(FlySortie("enter car +5 at .5 1e-3 1E3\n", error)) << error;
    EXPECT_EQ(sim::world.playerVehicle, 5);
    // A copy of the position, not a reference into the world.
    const sim::Vec at = sim::world.Vehicle(5).position;
    EXPECT_EQ(at.x, 0.5f);
    EXPECT_EQ(at.y, 0.001f);
    EXPECT_EQ(at.z, 1000.0f);
}

// What each input action flies, by its frames and what the plug-in made of it.
class InputAction : public SimTest {
protected:
    // Flies the actions from a fresh game, the script running and the player
    // in flight for 300ms already.
    void Fly(const std::string& actions) {
        // Tests call Fly several times, so each call first brings the whole game back to its
        // start. Clock and frame numbers therefore count from this flight alone.
        sim::StopScript();
        sim::ResetHost();
        sim::ResetWorld();
        ResetPlugin();
        WriteConfig(kDefaultControls);
        std::string error;
        // An ASSERT in a helper returns from the helper only. The calling test goes on, and its
        // next checks then run on an unfinished flight.
        ASSERT_TRUE(FlySortie(std::string(kFlying) + "advance 300ms\n" + actions, error)) << error;
    }
    // 300ms of 16ms frames fly before the actions: 19 of them.
    static constexpr uint64_t kFramesBefore = 19;

    // Gives the frame of a native's one call. With several calls the answer would be ambiguous, so
    // that is reported as a failure; with none it returns 0 and does not index an empty list.
    uint64_t FrameOf(const char* native) {
        std::vector<const sim::CallRecord*> calls = CallsNamed(native);
        EXPECT_EQ(calls.size(), 1u) << native;
        return calls.empty() ? 0 : calls[0]->frame;
    }
};

TEST_F(InputAction, EachFliesItsFramesAndLetsGo) {
    // press: held until the processed tick that opens the bay has seen it,
    // then let go, and one more frame flies with it up.
    Fly("press 47\n");
    // The one frame after the opening is the one that flies with the control up. A greater number
    // would mean the control was held too long.
    EXPECT_EQ(sim::world.frame, FrameOf("OPEN_BOMB_BAY_DOORS") + 1) << "press";
    EXPECT_TRUE(sim::world.held.empty()) << "press";
    // Nothing may be waiting to be applied either, or a later frame would change the controls
    // again.
    EXPECT_TRUE(sim::world.pendingInputs.empty()) << "press";

    // tap: its one frame flies, and the tick of that frame (every frame is
    // processed at 250ms a frame) sees it; then it is up.
    Fly("set frame 250ms\ntap 47\n");
    // 19 frames before and one for the tap make 20, and the doors must open in that same frame.
    EXPECT_EQ(sim::world.frame, kFramesBefore + 1) << "tap";
    EXPECT_EQ(FrameOf("OPEN_BOMB_BAY_DOORS"), kFramesBefore + 1) << "tap";
    // The let-go takes effect with the frame after the tap, so one more is flown before the held
    // controls are looked at.
    sim::AdvanceFrame();
    EXPECT_TRUE(sim::world.held.empty()) << "tap";

    // hold: down for its time and let go at its end, so a hold shorter than
    // one release drops one stick, 20 shots, however long the flight goes on.
    Fly("press 47\nadvance 300ms\nhold 69 for 300ms\nadvance 3000ms\n");
    const std::vector<const sim::CallRecord*> shots = CallsNamed(kShoot);
    ASSERT_EQ(shots.size(), 20u) << "hold";
    // The stick takes longer than the 300 ms of the hold, so bombs fell after the control was let
    // go. That is what makes the count of 20 mean one complete stick and not one cut off or
    // started twice.
    EXPECT_GT(shots.back()->clockMs - shots.front()->clockMs, 300u) << "hold: the release is the longer";
    EXPECT_TRUE(sim::world.held.empty()) << "hold";

    // mash: at least its time of the player's frames, then frames as long as
    // before, and every control it left down goes up at the next frame.
    Fly("mash controls for 7000ms\n");
    // With 16 ms frames this is 19 times 16 plus 7000, or 7304 ms. It is a lower bound, as the
    // last of the player's frames may run past the end.
    EXPECT_GE(sim::world.clockMs, kFramesBefore * sim::kDefaultFrameMs + 7000) << "mash";
    // The player's frames vary in length, so the length set before has to be restored for the
    // actions that follow.
    EXPECT_EQ(sim::world.frameMs, sim::kDefaultFrameMs) << "mash";
    // Makes sure there is something to let go; with nothing held, the check after the next frame
    // would prove nothing.
    ASSERT_FALSE(sim::world.held.empty()) << "mash: this player leaves controls down at the end";
    sim::AdvanceFrame();
    EXPECT_TRUE(sim::world.held.empty()) << "mash";
}

// Where the aircraft goes, frame by frame, after a flight action: its heading
// and speed carry it, and a heading turns it left as it grows.
TEST_F(InputAction, TheAircraftFliesWhereItsActionsSendIt) {
    // The numbers are speed times frame length: 50 m/s over 16 ms is 0.8 m, and at heading 45 each
    // axis gets 0.8 times 0.7071, or 0.5657. In the row with two climbs, 32 ms at 10 m/s reach
    // 300.32, and the first frame down at 5 m/s takes off 0.08, which gives 300.24.
    struct Row {
        const char* shows;
        const char* actions;
        // After each of the frames that follow: how far it went in x and y
        // from where the actions left it, and its height. The last height is
        // held exactly.
        std::vector<sim::Vec> frames;
        // The bomber of kFlying, unless a row is about the car it enters itself.
        int32_t vehicle = 7;
    } rows[] = {
        {"heading 0 flies north, +y", "fly heading 0 speed 50\n", {{0, 0.8f, 300}, {0, 1.6f, 300}}},
        {"heading 90 flies west, -x", "fly heading 90 speed 50\n", {{-0.8f, 0, 300}, {-1.6f, 0, 300}}},
        {"heading 180 flies south, -y", "fly heading 180 speed 50\n", {{0, -0.8f, 300}, {0, -1.6f, 300}}},
        {"heading 270 flies east, +x", "fly heading 270 speed 50\n", {{0.8f, 0, 300}, {1.6f, 0, 300}}},
        {"heading 45 flies north-west", "fly heading 45 speed 50\n", {{-0.5657f, 0.5657f, 300}}},
        // A climb at a rate: 0.16 m a frame at 10 m/s, flying on at 60 m/s.
        {"a climb, frame by frame, to its altitude exactly", "climb to 300.5 at 10\n",
         {{0, 0.96f, 300.16f}, {0, 1.92f, 300.32f}, {0, 2.88f, 300.48f}, {0, 3.84f, 300.5f}, {0, 4.8f, 300.5f}}},
        // At 50ms frames, 0.5 m a frame and 3 m along.
        {"a climb at another frame length, frame by frame, to its altitude exactly",
         "set frame 50ms\nclimb to 301.2 at 10\n", {{0, 3, 300.5f}, {0, 6, 301}, {0, 9, 301.2f}, {0, 12, 301.2f}}},
        {"a dive, frame by frame, to its altitude exactly", "climb to 299.7 at 10\n",
         {{0, 0.96f, 299.84f}, {0, 1.92f, 299.7f}, {0, 2.88f, 299.7f}}},
        {"a turn in a climb: the climb goes on", "climb to 300.5 at 10\nfly heading 90 speed 50\n",
         {{-0.8f, 0, 300.16f}, {-1.6f, 0, 300.32f}, {-2.4f, 0, 300.48f}, {-3.2f, 0, 300.5f}}},
        {"a later climb takes over from where the aircraft is", "climb to 310 at 10\nadvance 32ms\nclimb to 300 at 5\n",
         {{0, 0.96f, 300.24f}, {0, 1.92f, 300.16f}, {0, 2.88f, 300.08f}, {0, 3.84f, 300}, {0, 4.8f, 300}}},
        {"a jump ends the climb", "climb to 310 at 10\nclimb to 305\n", {{0, 0.96f, 305}, {0, 1.92f, 305}}},
        {"after leave the aircraft climbs on", "climb to 300.5 at 10\nleave\n",
         {{0, 0.96f, 300.16f}, {0, 1.92f, 300.32f}, {0, 2.88f, 300.48f}, {0, 3.84f, 300.5f}}},
        {"entering again places it level",
         "climb to 310 at 10\nadvance 32ms\nenter bomber 7 at 0 0 300 heading 0 speed 60\n",
         {{0, 0.96f, 300}, {0, 1.92f, 300}}},
        {"a car entered again mid-climb is level",
         "enter car 8 at 0 0 20\nclimb to 30 at 10\nadvance 32ms\nenter car 8 at 0 0 20\n", {{0, 0, 20}, {0, 0, 20}}, 8},
        {"a car climbs too, standing", "enter car 8 at 0 0 20\nclimb to 20.2 at 10\n",
         {{0, 0, 20.16f}, {0, 0, 20.2f}}, 8},
        // 0.1 mm a frame is less than a float resolves at 9999 m, yet in 10 s the aircraft is 1 m up.
        {"a slow climb at 1ms frames, high up, arrives",
         "enter bomber 7 at 0 0 9999 heading 0 speed 0\nset frame 1ms\nclimb to 10000 at 0.1\nadvance 9999ms\n",
         {{0, 0, 10000}}},
    };
    for (const Row& row : rows) {
        Fly(row.actions);
        // x and y are measured from here, so a row need not work out where its actions left the
        // vehicle. Heights are compared as they are.
        const sim::Vec from = sim::world.Vehicle(row.vehicle).position;
        sim::Vec at = from;
        for (size_t i = 0; i < row.frames.size(); ++i) {
            sim::AdvanceFrame();
            at = sim::world.Vehicle(row.vehicle).position;
            const sim::Vec& want = row.frames[i];
            // Each frame adds a rounded step to the position, so a millimetre of drift is allowed
            // sideways.
            EXPECT_NEAR(at.x - from.x, want.x, 1e-3f) << row.shows << ", frame " << i + 1;
            EXPECT_NEAR(at.y - from.y, want.y, 1e-3f) << row.shows << ", frame " << i + 1;
            // The height is held tighter, to a few units in the last place of a float.
            EXPECT_FLOAT_EQ(at.z, want.z) << row.shows << ", frame " << i + 1;
        }
        // After the row's last frame at holds the end height, and a climb must finish on its
        // altitude itself and not merely near it. This takes strict equality, without the
        // tolerance used above.
        EXPECT_EQ(at.z, row.frames.back().z) << row.shows;
    }
}

// One refusal by the game ends the flight at the line that flew it, with the
// game's reason, and nothing after it flies (the tool then exits with 1).
TEST_F(DemoSortie, ASingleRefusalByTheGameStopsTheFlightWithItsReason) {
    WriteConfig(kDefaultControls);
    // Plants a refusal: the moment the doors are asked to open, an error is added to the world, as
    // the flight would find it after a refused call.
    sim::world.answerNative = [](const sim::CallRecord& call, uint64_t*) {
        if (call.Is(sim::NativeId::OPEN_BOMB_BAY_DOORS)) sim::world.errors.push_back("the doors are stuck");
        return false;
    };
    std::string error;
    EXPECT_FALSE(FlySortie(std::string(kFlying) + "advance 300ms\npress 47\nadvance 1000ms\npress 47\n", error));
    EXPECT_EQ(error, "line 5: the game refused: the doors are stuck");
    EXPECT_EQ(sim::world.frame, CallsNamed("OPEN_BOMB_BAY_DOORS").at(0)->frame + 1);
    EXPECT_TRUE(CallsNamed("CLOSE_BOMB_BAY_DOORS").empty());
    EXPECT_EQ(sim::world.errors.size(), 1u);
    // The error was put there on purpose and is taken out once it has been checked.
    sim::world.errors.clear();
}

// A seed is taken modulo 2^32, past 2^63 and below zero too: the same game,
// the same report. Each of these is exact as a double.
TEST_F(SortieTool, SeedsFlyTheirValueModulo2To32) {
    // Near 2 to the 64th, neighbouring doubles lie 4096 apart, and just above 2 to the 63rd 2048
    // apart, so these seeds are the powers plus one smallest step. For the negative one, -4096
    // modulo 2 to the 32nd is 4294963200. 1e300 as a double is a multiple of 2 to the 32nd, which
    // leaves 0.
    struct Row {
        const char* shows;
        const char* seed;
        const char* sameAs;
    } rows[] = {
        {"2^64 + 2^32", "18446744078004518912", "0"},
        {"2^64 + 4096", "18446744073709555712", "4096"},
        {"2^63 + 2048", "9223372036854777856", "2048"},
        {"-(2^64 + 4096)", "-18446744073709555712", "4294963200"},
        {"1e300", "1e300", "0"},
    };
    WriteConfig(kDefaultControls);
    // Flies a script that differs in its seed alone and returns the whole standard output. The
    // file name is the same each time, so it cannot make two reports differ. The stream is closed
    // at the end of its statement, before the tool reads the file.
    auto report = [this](const std::string& seed) {
        std::ofstream(scratch / "seed.sortie", std::ios::binary)
            << "set answers random " << seed << "\n" << kFlying << "mash controls for 3000ms\nunload\n";
        EXPECT_EQ(Run("seed.sortie"), 0) << seed << ": " << err;
        return out;
    };
    // The control for the rows below: if the seed had no effect, all their reports would be equal
    // too.
    EXPECT_NE(report("0"), report("4096")) << "two seeds, one game";
    for (const Row& row : rows) EXPECT_EQ(report(row.seed), report(row.sameAs)) << row.shows;
}

// While it flies, the tool says on stderr where an aircraft went that no
// script could place it, at the line flying and the game time, once each time
// it goes there, and flies on: the exit status is what the flight makes it.
TEST_F(SortieTool, NotesAnAircraftBelowTheGroundOrPastThePositionRangeAndFliesOn) {
    const std::string ground = "set ground 20\n";
    // The times follow from the frames. The dive loses 0.16 m a frame from 30 m: after 62 frames
    // it is at 20.08, after 63, at 1008 ms, at 19.92 and under the ground. At 100 m/s a frame is
    // 1.6 m, so from 99990 the seventh frame, at 112 ms, is the first past 100000.
    struct Row {
        const char* shows;
        std::string script;
        std::vector<std::string> stderrLines;  // each after "note.sortie: "
        int status = 0;
    } rows[] = {
        {"through a hill: once, though many frames under it",
         ground + "add hill 0 1000 radius 200 height 100\nenter bomber 7 at 0 0 50 heading 0 speed 100\n"
                  "advance 15000ms\n",
         {"line 4: at 8336 ms aircraft 7 is below the ground (z 50, ground 50.774628)"}},
        {"through a second hill: noted again",
         ground + "add hill 0 1000 radius 200 height 100\nadd hill 0 2000 radius 200 height 100\n"
                  "enter bomber 7 at 0 0 50 heading 0 speed 100\nadvance 25000ms\n",
         {"line 5: at 8336 ms aircraft 7 is below the ground (z 50, ground 50.774628)",
          "line 5: at 18336 ms aircraft 7 is below the ground (z 50, ground 50.761932)"}},
        {"a dive into the ground, at the frame it goes under",
         ground + "enter bomber 7 at 0 0 30 heading 0 speed 60\nclimb to 0 at 10\nadvance 2000ms\n",
         {"line 4: at 1008 ms aircraft 7 is below the ground (z 19.92, ground 20)"}},
        {"entered under the ground: at the line that put it there",
         ground + "enter bomber 7 at 0 0 10 heading 0 speed 60\nadvance 100ms\n",
         {"line 2: at 0 ms aircraft 7 is below the ground (z 10, ground 20)"}},
        {"the ground raised above it", "enter bomber 7 at 0 0 10 heading 0 speed 60\nadvance 32ms\n" + ground,
         {"line 3: at 32 ms aircraft 7 is below the ground (z 10, ground 20)"}},
        {"under, out and under again: a note each time it goes under",
         ground + "enter bomber 7 at 0 0 30 heading 0 speed 60\nclimb to 10\nclimb to 30\nclimb to 10\n",
         {"line 3: at 0 ms aircraft 7 is below the ground (z 10, ground 20)",
          "line 5: at 0 ms aircraft 7 is below the ground (z 10, ground 20)"}},
        {"on the ground is not below it", ground + "enter bomber 7 at 0 0 20 heading 0 speed 60\nadvance 100ms\n", {}},
        {"a height of -0 noted as 0", ground + "enter bomber 7 at 0 0 -0 heading 0 speed 60\nadvance 100ms\n",
         {"line 2: at 0 ms aircraft 7 is below the ground (z 0, ground 20)"}},
        {"exactly at the range's ends is inside it",
         "enter bomber 7 at 100000 -100000 130 heading 0 speed 60\nenter bomber 8 at -100000 100000 130 heading 180 "
         "speed 0\nadvance 1000ms\n",
         {}},
        {"past the position range: once, though it flies on beyond",
         "enter bomber 7 at 0 99990 130 heading 0 speed 100\nadvance 1000ms\n",
         {"line 2: at 112 ms aircraft 7 is past the position range, -100000 to 100000 m (x 0, y 100001.21)"}},
        {"past the range, back and past again",
         "enter bomber 7 at 99990 0 130 heading 270 speed 100\nadvance 160ms\nfly heading 90 speed 100\n"
         "advance 160ms\nfly heading 270 speed 100\nadvance 160ms\n",
         {"line 2: at 112 ms aircraft 7 is past the position range, -100000 to 100000 m (x 100001.21, y 0)",
          "line 6: at 432 ms aircraft 7 is past the position range, -100000 to 100000 m (x 100001.21, y 0)"}},
        {"under the ground and past the range: a note for each",
         "set ground 200\nenter bomber 7 at 99995 0 130 heading 270 speed 100\nadvance 64ms\n",
         {"line 2: at 0 ms aircraft 7 is below the ground (z 130, ground 200)",
          "line 3: at 64 ms aircraft 7 is past the position range, -100000 to 100000 m (x 100001.41, y 0)"}},
        {"two aircraft, each noted",
         ground + "enter bomber 7 at 0 0 10 heading 0 speed 60\nenter bomber 8 at 0 0 10 heading 0 speed 60\n",
         {"line 2: at 0 ms aircraft 7 is below the ground (z 10, ground 20)",
          "line 3: at 0 ms aircraft 8 is below the ground (z 10, ground 20)"}},
        {"a car is no aircraft", ground + "enter car 2 at 0 0 10\nadvance 100ms\n", {}},
        {"with the plug-in flying, the flight goes on to its end",
         std::string(kFlying) + "set ground 400\nadvance 100ms\nunload\n",
         {"line 4: at 0 ms aircraft 7 is below the ground (z 300, ground 400)"}},
        {"a failed flight: its notes, then its reason, and exit status 1",
         ground + "enter bomber 7 at 0 0 10 heading 0 speed 60\nset clock 100000ms\nload\nstart\nadvance 500ms\n"
                  "set clock 0ms\npress 47\nunload\n",
         {"line 2: at 0 ms aircraft 7 is below the ground (z 10, ground 20)",
          "line 8: the plug-in ran no processed tick in 10000ms of game time, so it never saw control 47"},
         1},
    };
    WriteConfig(kDefaultControls);
    for (const Row& row : rows) {
        std::ofstream(scratch / "note.sortie", std::ios::binary) << row.script;
        EXPECT_EQ(Run("note.sortie"), row.status) << row.shows;
        // The notes are joined into the complete expected stderr, so their order counts, and a row
        // without notes demands that nothing at all is written there.
        std::string expected;
        for (const std::string& line : row.stderrLines) expected += "note.sortie: " + line + "\n";
        EXPECT_EQ(err, expected) << row.shows;
        // Notes do not take the place of the report; it is printed for the failed flight as well.
        EXPECT_NE(out.find("=== summary ===\n"), std::string::npos) << row.shows;
    }
}

// sim/sorties/README.md holds the reference the tools print, word for word.
TEST_F(SortieTool, TheWrittenReferenceIsTheOneTheToolPrintsFromItsTable) {
    const std::string readme = ReadFile(std::filesystem::path(SKYHATCH_SOURCE_DIR) / "sim/sorties/README.md");
    const std::string begin = "```text\n";
    size_t from = readme.find(begin);
    ASSERT_NE(from, std::string::npos) << "README.md has no ```text block";
    // From here on from is the first character after the opening fence, so the fence itself is not
    // compared.
    from += begin.size();
    // The closing fence is looked for after the opening one. The text between includes its last
    // newline, so the printed reference has to end with one too.
    size_t to = readme.find("```\n", from);
    ASSERT_NE(to, std::string::npos);
    if (readme.substr(from, to - from) != sim::SortieReference()) {
        const std::filesystem::path wanted = previousDirectory / "sorties-README.md";
        // The text before from includes the opening fence and the text from to begins with the
        // closing one. The file written is thus the README with only the block replaced, ready to
        // be copied over the old one.
        std::ofstream(wanted, std::ios::binary) << readme.substr(0, from) << sim::SortieReference() << readme.substr(to);
        ADD_FAILURE() << "sim/sorties/README.md differs from the action table; the README it should be is "
                      << wanted;
    }

    // The language's controls end where the plug-in's control name table does.
    const std::string controls = "{control}: a control, 0 to " + std::to_string(kControlCount - 1) + " (";
    EXPECT_NE(sim::SortieReference().find(controls), std::string::npos) << controls;

    EXPECT_EQ(Run("--help"), 0);
    EXPECT_EQ(err, "");
    // Checked before the subtraction below, which would wrap round on a shorter output.
    ASSERT_GE(out.size(), sim::SortieReference().size());
    EXPECT_EQ(out.substr(out.size() - sim::SortieReference().size()), sim::SortieReference());
    // Copied because the next Run overwrites out.
    const std::string help = out;
    EXPECT_EQ(Run("-h"), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, help) << "-h is --help";
}

// The help's text after the usage ends by the 80th column, and each
// option's text begins in the 17th, its lines after the first under it.
TEST_F(SortieTool, TheHelpKeepsItsColumns) {
    ASSERT_EQ(Run("--help"), 0);
    // The reference stands at the very end of the help, so its length is simply cut off the tail.
    // Its lines are not held to these columns.
    const std::string help = out.substr(0, out.size() - sim::SortieReference().size());
    // The usage ends at the first blank line, and reading starts two characters on, after both
    // newlines.
    std::istringstream lines(help.substr(help.find("\n\n") + 2));
    std::vector<std::string> options;
    // True from an option's first line until a blank line ends it. While it is true, further lines
    // must be indented to the text column.
    bool inOption = false;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        if (line.rfind("  --", 0) == 0) {
            // The name field is the 14 characters after the two leading spaces. From '  --trace
            // FILE  ' it takes '--trace FILE  ', and the next statement trims that to 12
            // characters.
            std::string option = line.substr(2, 14);
            option.erase(option.find_last_not_of(' ') + 1);
            options.push_back(option);
            // Positions count from 0, so 16 is the 17th column. The search starts behind the name:
            // for '--trace FILE' at position 14, from where two spaces lead to the text.
            EXPECT_EQ(line.find_first_not_of(' ', 2 + option.size()), 16u) << line;
            inOption = true;
        } else if (inOption && !line.empty()) {
            EXPECT_EQ(line.find_first_not_of(' '), 16u) << line;
        } else {
            // A blank line ends the option, and text that follows it may begin in any column.
            inOption = false;
        }
    }
    // Names and order must both match. It also proves that option lines were recognised at all,
    // since otherwise the column checks would have passed without being run.
    EXPECT_EQ(options, (std::vector<std::string>{"--ini FILE", "--svg FILE", "--trace FILE", "--log FILE"}));
}

}  // namespace
