// What a sortie script may be: the language's refusals of a script the sim
// cannot fly truly, each with its line and why, before anything flies; every
// script in the tree and the edges of each range taken; and the reference the
// tools print from the action table, as sim/sorties/README.md holds it.
#include <set>
#include <utility>
#include <vector>

#include "sim/language/sortie.h"
#include "tests/sortie_tool.h"

namespace {

// Tests on this fixture call the parser and FlySortie inside the test process and look at the
// steps or the sim's state afterwards. Tests that need an exit status, stdout, stderr or the files
// written go on SortieTool instead, which runs the tool through Run.
class SortieLanguage : public SimTest {};

// Text as UTF-16 behind its byte-order mark, as Notepad saves "Unicode".
std::string Utf16(const std::u32string& text, bool bigEndian) {
    // A std::string serves as a plain byte buffer here: ASCII text in UTF-16 has a zero byte in
    // each unit, so the result must be passed on by its length and never as a C string.
    std::string bytes;
    // Appends one 16-bit unit in the chosen byte order. The caller must pass at most 0xFFFF, since
    // bits above the sixteenth would be lost in the casts. For 0x00E9 the bytes are E9 00 in
    // little-endian order and 00 E9 in big-endian.
    auto unit = [&](char32_t u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    };
    // The mark goes through the same lambda as the text, so its bytes show the order by
    // themselves: FF FE for little-endian, FE FF for big-endian.
    unit(0xFEFF);
    for (char32_t c : text) {
        // One unit holds a character below 0x10000 as it is. A lone surrogate in the text would
        // pass through here unchanged as well; the row with half a pair appends its raw bytes to
        // the result instead.
        if (c < 0x10000) {
            unit(c);
        } else {
            // Above that a character takes a surrogate pair: subtract 0x10000, then put the upper
            // ten bits in the first unit and the lower ten in the second. For U+1F600 the rest is
            // 0xF600, so the units are 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00. The
            // first must come before the second, whatever the byte order within each unit.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

// Runs each script through the tool with all three output files asked for, and compares the whole
// of stderr with the expected text. A change to the wording of a message, a range or the list of
// actions therefore has to be made here too, in the shared strings below or in the rows.
TEST_F(SortieTool, RefusesWhatItCannotFlyTrulyWithTheLineAndWhyBeforeAnythingFlies) {
    // The tail of the message when the first word begins no action and nothing close to it is
    // found. It holds every action in the order of the action table, so an action added, renamed
    // or moved there changes this string. A near miss such as 'pres' gets a suggestion instead of
    // this list.
    const std::string allActions =
        "the actions are 'load', 'start', 'unload', 'advance {time}', 'press {control}', 'hold {control} for "
        "{time}', 'tap {control}', 'enter bomber {handle} at {x} {y} {z} heading {heading} speed {speed}', 'enter "
        "car {handle} at {x} {y} {z}', 'leave', 'fly heading {heading} speed {speed}', 'climb to {altitude}', "
        "'climb to {altitude} at {rate}', 'set ground {height}', 'set water {height}', 'set water none', 'set sea "
        "beyond {y} depth {depth}', 'add hill {x} {y} radius {radius} height {height}', 'set doors open', 'set "
        "doors closed', 'set weapon none', 'set frame {length}', 'set clock {time}', 'set answers random {seed}', "
        "'mash controls for {time}'";
    // The tail when 'set' is right but the word after it is not. The actions come first, then what
    // each placeholder stands for, once each in the order of first use: {height} occurs in both
    // ground and water but is explained once. {time} means a clock time here, with a far wider
    // range than the duration that 'advance' takes.
    const std::string setActions =
        "expected one of 'set ground {height}', 'set water {height}', 'set water none', 'set sea beyond {y} depth "
        "{depth}', 'set doors open', 'set doors closed', 'set weapon none', 'set frame {length}', 'set clock "
        "{time}', 'set answers random {seed}'; {height}: a height, -1000 to 10000 m; {y}: a position, -100000 to "
        "100000 m; {depth}: a depth, 0 to 10000 m; {length}: a frame length such as 16ms, 1ms to 1000ms; {time}: a "
        "clock time such as 60000ms, 0ms to 1000000000000ms; {seed}: a whole number";
    // Shared by two kinds of message: "'365' is not " followed by this for a bad value, and
    // "{control}: " followed by this for a missing one. The 364 is written out, as are the 365 and
    // the other controls in the rows, so a change in the number of controls has to reach them all.
    const std::string aControl =
        "a control, 0 to 364 (as game builds 3095 to 3716 number them; Script Hook V is reported, not confirmed, to "
        "keep that numbering for plug-ins on 3717 and later)";
    // This is 10^399, written in full. A double ends near 1.8 * 10^308, so the number is refused
    // as not finite although each character is a digit. The message shows its first 40 characters
    // and then "...", which is why the row takes substr(0, 40).
    const std::string digits400 = "1" + std::string(399, '0');
    std::string hills;
    std::string vehicles;
    for (int i = 0; i <= 100; ++i) {
        hills += "add hill 0 0 radius 10 height 10\n";
        vehicles += "enter car " + std::to_string(i + 2) + " at 0 0 20\n";
    }
    struct Row {
        const char* shows;
        // A std::string and not a char pointer, because some rows hold zero bytes. Those rows give
        // the length explicitly, as a bare literal would be cut at its first zero: the binary line
        // is 10 bytes, newline included.
        std::string script;
        // The message must match to the last character. The test adds the script's name in front
        // and the newline behind, so a row holds neither.
        std::string error;  // after "bad.sortie: "
        // 2 is a script refused before it flies, the case of nearly every row, and so the default.
        // 1 is a flight that began and failed. The value also chooses which checks on stdout and
        // the files the loop below applies.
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
        {"a UTF-16 mark begun but not finished: its bytes shown", std::string("\xFFl\0o\0a\0d\0\n\0", 12),
         "line 1: unknown action '\\xFFl\\x00o\\x00a\\x00d\\x00'; " + allActions},
        {"a script saved as UTF-16, with its mark: its characters as UTF-8, escaped",
         Utf16(U"load\r\nset ground 4\u00E9\U0001F600\r\n", false),
         "line 2: '4\\xC3\\xA9\\xF0\\x9F\\x98\\x80' is not a number"},
        {"a script saved as UTF-16 big-endian, with its mark", Utf16(U"load\nload\n", true),
         "line 2: the plug-in was loaded at line 1 already; a sortie loads it once"},
        {"half a UTF-16 surrogate pair: no character", Utf16(U"set ground 4", false) + std::string("\x3D\xD8\n\0", 4),
         "line 1: '4\\xEF\\xBF\\xBD' is not a number"},
        {"lines that end in a carriage return alone", "load\rstart\r\rstart\r",
         "line 4: the script was started at line 2 already"},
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
        {"a word too many, named", "load\nstart now\n", "line 2: extra word after 'start': 'now'"},
        {"words too many, named", "advance 500ms and then some\n",
         "line 1: extra words after 'advance {time}': 'and then some'"},
        {"words too many after the action of their words that goes furthest", "set water none at all\n",
         "line 1: extra words after 'set water none': 'at all'"},
        // The nearest action to a word that is none.
        {"a misspelt action: the nearest", "load\nstart\npres 47\n",
         "line 3: unknown action 'pres'; did you mean 'press {control}'?"},
        {"two letters swapped", "laod\n", "line 1: unknown action 'laod'; did you mean 'load'?"},
        {"a misspelt word after a known one", "set gruond 20\n",
         "line 1: unknown action 'set gruond'; did you mean 'set ground {height}'?"},
        {"the wrong case", "Load\n", "line 1: unknown action 'Load'; actions are written in lower case; did you mean 'load'?"},
        {"the wrong case, two actions near", "SET WATER\n",
         "line 1: unknown action 'SET'; actions are written in lower case; did you mean 'set water {height}' or 'set "
         "water none'?"},
        {"the wrong case after a known word: the one the line fits", "set Water 20\n",
         "line 1: unknown action 'set Water'; actions are written in lower case; did you mean 'set water {height}'?"},
        // The first word that does not fit a known action, words missing after it or not.
        {"a point written with commas", "enter bomber 7 at 0,0,200 heading 0 speed 60\n",
         "line 1: '0,0,200' is not a position: x y z, three numbers"},
        {"a point on the map written with commas", "add hill 0,0 radius 10 height 10\n",
         "line 1: '0,0' is not a position: x y, two numbers"},
        {"a value that does not fit, the line cut short after it", "fly heading 400\n",
         "line 1: '400' is not a heading, 0 to 360 degrees (0 is north, +y, and it turns left as it grows: 90 is "
         "west, -x)"},
        {"a control missing", "load\nstart\npress\n", "line 3: expected 'press {control}'; {control}: " + aControl},
        // Each kind of value.
        {"a duration without its unit", "advance 250\n",
         "line 1: '250' is not a duration such as 250ms, 0ms to 600000ms"},
        {"a unit without its duration", "advance ms\n", "line 1: 'ms' is not a duration such as 250ms, 0ms to 600000ms"},
        {"a duration in seconds: how it is written in ms", "advance 1s\n",
         "line 1: '1s' is not a duration such as 250ms, 0ms to 600000ms; 1s is written 1000ms"},
        {"a duration in minutes, past its range in ms", "hold 69 for 12.5min\n",
         "line 1: '12.5min' is not a duration such as 250ms, 0ms to 600000ms; 12.5min is written 750000ms"},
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
    // These names must agree with the options given to Run below, since the same array is used to
    // plant the old files and to check afterwards that they were replaced.
    const char* const outputs[] = {"sortie.svg", "trace.txt", "copy.log"};
    for (const Row& row : rows) {
        // What an earlier run wrote: a refusal leaves none of it, a failed
        // flight its own.
        for (const char* output : outputs) Write(output, "from an earlier run\n");
        // Each row writes its script under the same name, which replaces the one before it, so a
        // refused row can expect a single file to be left.
        Write("bad.sortie", row.script);
        EXPECT_EQ(Run("bad.sortie --svg sortie.svg --trace trace.txt --log copy.log"), row.status) << row.shows;
        // Equality, not a search: a second message, or a note about the aircraft, would fail the
        // row as much as a wrong reason would.
        EXPECT_EQ(err, "bad.sortie: " + row.error + "\n") << row.shows;
        // A refused script must print no report, and the old files planted above must be gone.
        // Comparing the whole set of files also catches an output left under some other name.
        if (row.status == 2) {
            EXPECT_EQ(out, "") << row.shows;
            EXPECT_EQ(Left(), std::set<std::string>{"bad.sortie"}) << row.shows;
        } else {
            // A flight that fails has still flown, so its report is printed up to the summary and
            // all three files are there beside the script.
            EXPECT_NE(out.find("=== summary ===\n"), std::string::npos) << row.shows;
            EXPECT_EQ(Left(), (std::set<std::string>{"bad.sortie", "sortie.svg", "trace.txt", "copy.log"})) << row.shows;
            for (const char* output : outputs) {
                // The names alone would not tell a new file from the planted one, so the content
                // is compared as well. It is enough that the old text is gone; what the new files
                // say is not checked here.
                EXPECT_NE(ReadFile(scratch / output), "from an earlier run\n") << row.shows << ": " << output;
            }
        }
    }
}

// Only parses the scripts it collects, so even those that would take very long to fly cost next to
// nothing. The shorter checks after the loop look at the steps that come out, and the last one
// flies a single line to see its numbers arrive in the world.
TEST_F(SortieLanguage, TakesEveryScriptInTheTreeAndTheEdgesOfEachRange) {
    const std::filesystem::path source = SKYHATCH_SOURCE_DIR;
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const char* folder : {"sim/sorties", "tests/wine"}) {
        // The iterator does not go down into subfolders, so a script in one would not be tested. A
        // folder that is missing throws, which fails the test.
        for (const auto& entry : std::filesystem::directory_iterator(source / folder)) {
            // The path becomes the script's name, so a failure says which file was refused. The
            // extension must match in its letter case too.
            if (entry.path().extension() == ".sortie") scripts.push_back({entry.path().string(), ReadFile(entry.path())});
        }
    }
    // Without this the loop below could pass with no script from the tree at all, for example
    // after the files had moved or changed their extension.
    ASSERT_GE(scripts.size(), 3u);
    // 2^32 is 4294967296, so the first time lies 296 ms before the wrap. The second is the upper
    // end of the clock's range, one less than the value refused in the table above, and the third
    // sets the clock back to the lower end.
    scripts.push_back({"past the 32-bit wrap of the millisecond clock",
                       "set clock 4294967000ms\nset clock 1000000000000ms\nset clock 0ms\n"});
    // Both ends of many ranges at once: handles 2 and 2147483647, positions of 100000 m either
    // way, heights of -1000 and 10000 m, heading 360, speeds 0 and 300, climb rates 0.1 and 100.
    // The 'fly' and 'climb' lines are allowed because an 'enter' stands before them, and a car
    // will do for that.
    scripts.push_back({"standing still, at the edges of the world",
                       "enter bomber 2147483647 at -100000 100000 10000 heading 360 speed 0\n"
                       "enter car 2 at 100000 -100000 -1000\nset sea beyond -100000 depth 10000\n"
                       "add hill 0 0 radius 10000 height 0\nfly heading 0 speed 300\n"
                       "climb to 10000 at 0.1\nclimb to -1000 at 100\n"});
    // After 'set water' the parser has to take either a number or the word none, so a word that is
    // no number must be tried against the literals before it is refused as a value.
    scripts.push_back({"a word that is a value of one action and a literal of another",
                       "set water 0\nset water none\nset doors open\nset doors closed\nset weapon none\n"});
    // 600000ms is the longest duration, and 0 and 364 are the first and last controls. There is no
    // 'load' or 'start' here: unlike 'press', which waits for the plug-in to see its control,
    // 'hold', 'tap' and 'mash' are accepted without a running script.
    scripts.push_back({"the shortest frame and the longest line",
                       "set frame 1ms\nadvance 600000ms\nhold 0 for 600000ms\nmash controls for 600000ms\n"
                       "set frame 1000ms\ntap 364\n"});
    // Seeds have no range, just the demand to be whole: negative, above 2^32 (4294967297 is 2^32 +
    // 1) or as large as 1e300. Such a value must not be refused as 1.5 or 1e999 is.
    scripts.push_back({"any whole number seeds a random game",
                       "set answers random -5\nset answers random 4294967297\nset answers random 1e300\n"});
    // Numbers as people write them.
    scripts.push_back({"a plus sign", "enter car +5 at +5 -5 +20\ntap +5\nset answers random +5\n"});
    // The sign of the exponent may be written either way: 1e-3 is 0.001, 5e-1 is 0.5 and 2e+1 is
    // 20.
    scripts.push_back({"a negative exponent", "set ground 1e-3\nenter car 2 at 0 5e-1 2e+1\n"});
    scripts.push_back({"no digit before the point", "set ground .5\nset water -.5\n"});
    // Controls and handles must be whole in value, not in spelling: 1E2 is control 100 and 1E3 is
    // handle 1000, while 4.5 is refused as a control.
    scripts.push_back({"a capital E", "set ground 1E3\ntap 1E2\nenter car 1E3 at 0 0 20\n"});
    for (const auto& [name, script] : scripts) {
        // Declared inside the loop, so each script starts with no steps and no error text from the
        // one before.
        std::vector<sim::SortieStep> steps;
        std::string error;
        EXPECT_TRUE(sim::ParseSortie(script, steps, error)) << name << ": " << error;
    }

    std::vector<sim::SortieStep> steps;
    std::string error;
    ASSERT_TRUE(sim::ParseSortie("# a comment\r\nload   # and another\r\n\r\nadvance 16ms\r\n", steps, error));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].line, 4);
    // The parsed script contains 'load', yet nothing has been registered with the host: parsing
    // must not carry out what it reads.
    EXPECT_EQ(sim::host.registerCalls, 0);
    // Notepad's byte-order mark is no line of its own and no part of the first word.
    ASSERT_TRUE(sim::ParseSortie("\xEF\xBB\xBFload\r\nadvance 16ms\r\n", steps, error)) << error;
    // The vector still held two steps from the parse before, so a size of 2 also shows that
    // ParseSortie replaces its contents and does not add to them.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].line, 1);
    // Had the mark stayed on the word, it would be three bytes longer and match no action, as the
    // row with a second mark shows.
    EXPECT_EQ(steps[0].words, std::vector<std::string>{"load"});
    EXPECT_EQ(steps[1].line, 2);

    // Numbers as people write them fly as what they say.
    ASSERT_TRUE(FlySortie("enter car +5 at .5 1e-3 1E3\n", error)) << error;
    // The handle +5 has to arrive as the number 5, since the vehicle is looked up by it on the
    // next line.
    EXPECT_EQ(sim::world.playerVehicle, 5);
    const sim::Vec at = sim::world.Vehicle(5).position;
    // Exact comparison is right here because nothing moves the car after it is placed. 0.5 and
    // 1000 are exact in a float; 0.001 is not, so the position must be the float nearest to it,
    // the same value as the literal 0.001f.
    EXPECT_EQ(at.x, 0.5f);
    EXPECT_EQ(at.y, 0.001f);
    EXPECT_EQ(at.z, 1000.0f);
}

// sim/sorties/README.md holds the reference the tools print, word for word.
TEST_F(SortieTool, TheWrittenReferenceIsTheOneTheToolPrintsFromItsTable) {
    const std::string readme = ReadFile(std::filesystem::path(SKYHATCH_SOURCE_DIR) / "sim/sorties/README.md");
    const std::string begin = "```text\n";
    size_t from = readme.find(begin);
    ASSERT_NE(from, std::string::npos) << "README.md has no ```text block";
    // Moves past the opening fence, so that from marks the first character of the reference. The
    // closing fence is searched from there, as a search from the fence itself could not tell the
    // two apart as simply.
    from += begin.size();
    size_t to = readme.find("```\n", from);
    ASSERT_NE(to, std::string::npos);
    // The block must match with its last newline included, because the text is taken right up to
    // the closing fence. The first block marked as text in the README is the one compared, so
    // another placed before it would be taken instead.
    if (readme.substr(from, to - from) != sim::SortieReference()) {
        const std::filesystem::path wanted = previousDirectory / "sorties-README.md";
        // Writes a complete README ready to be copied over the old one: all up to and including
        // the opening fence, the reference as the table now gives it, then the closing fence and
        // the rest unchanged. Binary mode keeps the line ends as they were read.
        std::ofstream(wanted, std::ios::binary) << readme.substr(0, from) << sim::SortieReference() << readme.substr(to);
        // Records the failure without ending the test, so the checks on the controls and on the
        // help text below still run.
        ADD_FAILURE() << "sim/sorties/README.md differs from the action table; the README it should be is "
                      << wanted;
    }

    // The language's controls end where the plug-in's control name table does.
    const std::string controls = "{control}: a control, 0 to " + std::to_string(kControlCount - 1) + " (";
    EXPECT_NE(sim::SortieReference().find(controls), std::string::npos) << controls;

    EXPECT_EQ(Run("--help"), 0);
    EXPECT_EQ(err, "");
    // Has to stop the test when it fails: the sizes are unsigned, so with a shorter output the
    // subtraction on the next line would wrap round and substr would throw.
    ASSERT_GE(out.size(), sim::SortieReference().size());
    // The reference must be the very end of the help. What comes before it, such as how the tool
    // is called, is left open.
    EXPECT_EQ(out.substr(out.size() - sim::SortieReference().size()), sim::SortieReference());
    // A copy, because the next Run puts its own output in out, and the comparison would otherwise
    // be of a text with itself.
    const std::string help = out;
    EXPECT_EQ(Run("-h"), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, help) << "-h is --help";
}

}  // namespace
