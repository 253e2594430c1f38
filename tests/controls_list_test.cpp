// Skyhatch-Controls.txt for players, made by the build tool from the control
// data: the file's form, the list of every control, the indexes by key and by
// pad button, and the tool's refusal of data it cannot trust.
//
// Index of this file (each a [SECTION] below):
//   Text helpers
//   The fixtures: the tool's folder, and the listing of the real data
//   The file's form, and what comes first
//   The list of every control
//   The indexes by key and by pad button
//   The four controls newer than the FiveM list
//   Both indexes: both ways, and in order
//   Data the tool refuses
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sys/wait.h>

#include "tests/control_data.h"
#include "tests/sim_fixture.h"

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Text helpers
//-----------------------------------------------------------------------------

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Gives at least one part: an empty text yields one empty string, and a separator at the very end
// yields an empty last part. The separator must not be empty, or the search would find it at the
// same place for ever.
std::vector<std::string> SplitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t at = text.find(separator, start);
        // After the last separator `at` is npos; the length npos - start is then larger than what
        // is left, and substr stops at the end of the text.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + separator.size();
    }
}

//-----------------------------------------------------------------------------
// [SECTION] The fixtures: the tool's folder, and the listing of the real data
//-----------------------------------------------------------------------------

// The scratch folder of SimTest holds the tool's input and output.
class ControlsList : public SimTest {
protected:
    // Runs the tool; its exit status, and what it wrote to stderr in `errors`.
    int Run(const std::string& input) {
        // Each path is quoted for the shell, so that a folder name with blanks stays one argument.
        // The redirection replaces errors.txt on every run, so messages of an earlier run do not
        // linger.
        const std::string command = std::string("\"") + SKYHATCH_CONTROLS_TOOL + "\" \"" + input + "\" \"" +
                                    (scratch / "Skyhatch-Controls.txt").string() + "\" 2>\"" +
                                    (scratch / "errors.txt").string() + "\"";
        const int status = std::system(command.c_str());
        errors = ReadFile(scratch / "errors.txt");
        // std::system returns a wait status, not the exit code. A tool that a signal ended gives
        // -1, and a shell that cannot find the tool exits with 127, so neither passes for the 1 of
        // a refusal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string errors;
};

// One index of Skyhatch-Controls.txt.
struct Index {
    std::map<std::string, std::string> line;  // its numbers by the line's heading, "KEY (also K2)"
    // The map sorts by its own order and keeps one entry a heading; only this vector shows the
    // file's order and a heading that comes twice.
    std::vector<std::string> headings;        // in file order
};

// Skyhatch-Controls.txt of the real data, once for all the tests that read it.
struct Listing {
    std::string text;
    std::vector<std::string> lines;      // without their CR LF
    std::vector<std::string> tableRows;  // the lines under the table's rule
    Index byKey, byPad;
};

struct IndexLine {
    std::vector<std::string> spellings;  // as the heading names them
    // Kept as text and without duplicates, which is enough to compare membership. The order of the
    // numbers and repeats among them have to be checked on the index line itself.
    std::set<std::string> numbers;
};

class ControlsListOfTheData : public ControlsList {
protected:
    // GoogleTest calls this before each test of the fixture, so each has its own run of the tool.
    // When a fatal check fails here, the test body is not run, and the tests can rely on a parsed
    // listing.
    void SetUp() override {
        ControlsList::SetUp();
        ASSERT_EQ(Run(ControlDataPath()), 0) << errors;
        listing.text = ReadFile(scratch / "Skyhatch-Controls.txt");
        for (const std::string& raw : SplitOn(listing.text, "\n")) listing.lines.push_back(raw);
        // Splitting a text that ends in a line end leaves one empty part behind it. That part
        // proves the last line is complete and is then dropped, as it is no line.
        ASSERT_EQ(listing.lines.back(), "") << "the last line has no line end";
        listing.lines.pop_back();
        for (std::string& l : listing.lines) {
            // The emptiness test comes first because back() needs a character. A blank line of the
            // file still holds its CR here and becomes empty only after the pop_back, which is
            // what the searches for blank lines below depend on.
            ASSERT_FALSE(l.empty() || l.back() != '\r') << "a line without CR LF: " << l;
            l.pop_back();
        }
        // A title that is not found gives the number of lines, which the first check of ReadIndex
        // reports as a missing index.
        auto at = [&](const std::string& text) {
            return std::find(listing.lines.begin(), listing.lines.end(), text) - listing.lines.begin();
        };
        size_t row = 0;
        while (row < listing.lines.size() && listing.lines[row].rfind("number  name  ", 0) != 0) ++row;
        // If no heading line was found, row already equals the number of lines, and adding two
        // keeps it out of range for the check that follows.
        row += 2;  // the headings and their rule
        ASSERT_LT(row, listing.lines.size()) << "no table";
        for (; row < listing.lines.size() && !listing.lines[row].empty(); ++row) {
            listing.tableRows.push_back(listing.lines[row]);
        }
        ReadIndex(at("Controls by key"), listing.byKey);
        ReadIndex(at("Controls by pad button"), listing.byPad);
    }

    // The index whose title stands on line `title`: its words, a blank line,
    // then one line a key up to the next blank line or the end.
    void ReadIndex(size_t title, Index& index) {
        ASSERT_LT(title, listing.lines.size()) << "no index";
        size_t at = title;
        while (at < listing.lines.size() && !listing.lines[at].empty()) ++at;
        // The loop above stopped at the blank line under the title's words; the first ++at steps
        // over it to the first index line.
        for (++at; at < listing.lines.size() && !listing.lines[at].empty(); ++at) {
            // Searched from the right, since the part after the last ": " is the list of numbers,
            // while a heading may hold any punctuation.
            const size_t colon = listing.lines[at].rfind(": ");
            ASSERT_NE(colon, std::string::npos) << listing.lines[at];
            const std::string heading = listing.lines[at].substr(0, colon);
            index.headings.push_back(heading);
            index.line[heading] = listing.lines[at].substr(colon + 2);
        }
    }

    static std::vector<IndexLine> IndexLines(const Index& index) {
        std::vector<IndexLine> lines;
        for (const std::string& heading : index.headings) {
            IndexLine line;
            // For "LEFT CTRL (also LEFT CONTROL)" this is 9. The first spelling is the 9
            // characters before it; the others start at 9 + 7 = 16 and have 29 - 9 - 8 = 12
            // characters, which leaves out the closing bracket. Without " (also " the position is
            // npos and the whole heading is the spelling, so "F8 (CONSOLE)" keeps its remark.
            const size_t also = heading.find(" (also ");
            line.spellings = {heading.substr(0, also)};
            if (also != std::string::npos) {
                for (const std::string& other : SplitOn(heading.substr(also + 7, heading.size() - also - 8), ", ")) {
                    line.spellings.push_back(other);
                }
            }
            for (const std::string& n : SplitOn(index.line.at(heading), ", ")) line.numbers.insert(n);
            lines.push_back(line);
        }
        return lines;
    }

    // Every line names only keys of the data's column and exactly their
    // controls, and every key of the column has a line.
    static void ExpectIndexOfData(std::string ControlData::*cell, const Index& index) {
        std::map<std::string, std::set<std::string>> bySpelling;  // from the data
        for (const ControlData& c : ReadControlData()) {
            // The separator includes its blanks, so a key that is itself a slash is not cut. The
            // set takes a control once even when its cell names the same key twice.
            for (const std::string& key : SplitOn(c.*cell, " / ")) {
                if (key != "(NONE)" && key != "(NOT PUBLISHED)") bySpelling[key].insert(c.id);
            }
        }
        std::set<std::string> indexed;
        for (const IndexLine& line : IndexLines(index)) {
            // A line with several spellings must list the controls of all of them together: the
            // one for LEFT CTRL and LEFT CONTROL is held to the union of both sets, with no number
            // missing or added.
            std::set<std::string> expected;
            for (const std::string& spelling : line.spellings) {
                // insert reports false for a spelling met before, so a key cannot be spread over
                // two lines. The same set then serves the opposite check below, that each key of
                // the data was met.
                EXPECT_TRUE(indexed.insert(spelling).second) << spelling << " stands in two index lines";
                ASSERT_EQ(bySpelling.count(spelling), 1u) << spelling << ": a key the data does not name";
                expected.insert(bySpelling[spelling].begin(), bySpelling[spelling].end());
            }
            EXPECT_EQ(line.numbers, expected) << line.spellings[0];
        }
        for (const auto& [spelling, ids] : bySpelling) {
            EXPECT_EQ(indexed.count(spelling), 1u) << spelling << " is not in the index";
        }
    }

    // The lines joined by blanks, so that a phrase is found wherever it wraps.
    std::string Prose() const {
        std::string prose;
        for (const std::string& line : listing.lines) prose += line + " ";
        return prose;
    }

    Listing listing;
};

//-----------------------------------------------------------------------------
// [SECTION] The file's form, and what comes first
//-----------------------------------------------------------------------------

TEST_F(ControlsListOfTheData, PlainAsciiWithCrLfAndASourceLine) {
    for (char c : listing.text) {
        // A byte above 127 fails whether char is signed or not: it is either negative and below
        // the blank, or larger than the tilde.
        EXPECT_TRUE(c == '\r' || c == '\n' || (c >= ' ' && c <= '~')) << "byte " << int(c);
    }
    // The byte check allows any CR and SetUp takes only one off each line, so a doubled CR would
    // get past both.
    EXPECT_EQ(listing.text.find("\r\r"), std::string::npos);
    EXPECT_EQ(listing.lines[0], "Skyhatch: the game's input controls");
    // Where the data came from, in the data's own words: both sources, and
    // the builds whose numbers these are.
    const std::string prose = Prose();
    EXPECT_NE(prose.find("(citizenfx/fivem-docs,"), std::string::npos);
    EXPECT_NE(prose.find("commit 87d92b2e)."), std::string::npos);
    EXPECT_NE(prose.find("(scripthookvdotnet/scripthookvdotnet,"), std::string::npos);
    EXPECT_NE(prose.find("commits 867a1221 and f673a3fa:"), std::string::npos);
    EXPECT_NE(prose.find("as game builds 3095 to 3716 number them"), std::string::npos);
    EXPECT_NE(prose.find("Skyhatch.ini"), std::string::npos);
    EXPECT_NE(prose.find("(Skyhatch-README.txt says which is which)"), std::string::npos);
    // The remark about an older name table of the plug-in is gone with it.
    EXPECT_EQ(listing.text.find("338-entry"), std::string::npos);
}

// The list the player came for comes first: a few words, the table, the
// two indexes, and only then where the data comes from, which numbering
// it is worded in as everywhere else.
TEST_F(ControlsListOfTheData, TheListFirstAndWhereItComesFromAtTheEnd) {
    auto lineOf = [&](const std::string& text) {
        return std::find(listing.lines.begin(), listing.lines.end(), text) - listing.lines.begin();
    };
    auto lineStarting = [&](const std::string& start) {
        return std::find_if(listing.lines.begin(), listing.lines.end(),
                            [&](const std::string& l) { return l.rfind(start, 0) == 0; }) -
               listing.lines.begin();
    };
    const auto table = lineStarting("number  name  ");
    const auto source = lineOf("Where the list comes from");
    ASSERT_LT(source, static_cast<std::ptrdiff_t>(listing.lines.size()));
    EXPECT_EQ(listing.lines[source + 1], std::string(listing.lines[source].size(), '-'));
    EXPECT_LT(table, 16) << "the table begins on line " << table;
    EXPECT_LT(lineOf("Controls by key"), lineOf("Controls by pad button"));
    EXPECT_LT(lineOf("Controls by pad button"), source);
    // Nothing of the source stands before its heading.
    const std::string beforeSource = listing.text.substr(0, listing.text.find("Where the list comes from\r\n"));
    EXPECT_EQ(beforeSource.find("citizenfx"), std::string::npos);
    EXPECT_EQ(beforeSource.find("3716"), std::string::npos);
    std::string after;
    for (auto l = source + 2; l < static_cast<std::ptrdiff_t>(listing.lines.size()); ++l) after += listing.lines[l] + " ";
    EXPECT_NE(after.find("0 to 364, as game builds 3095 to 3716 number them; Script Hook V is reported, not "
                         "confirmed, to keep that numbering for plug-ins on 3717 and later"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("(citizenfx/fivem-docs,"), std::string::npos) << after;
}

//-----------------------------------------------------------------------------
// [SECTION] The list of every control
//-----------------------------------------------------------------------------

TEST_F(ControlsListOfTheData, EveryControlOneLineAsTheDataHasIt) {
    const std::vector<ControlData> controls = ReadControlData();
    ASSERT_EQ(controls.size(), 365u);
    // With equal counts, row i of the table can be compared with control i of the data.
    ASSERT_EQ(listing.tableRows.size(), controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        // Cells stand at least two blanks apart; none holds two blanks itself.
        std::vector<std::string> cells;
        // Wide gaps produce empty parts, and an odd number of blanks leaves one in front of the
        // next cell: five blanks between A and B give "A", "" and " B". Trimming and skipping the
        // empty parts leaves the cells alone.
        for (const std::string& part : SplitOn(listing.tableRows[i], "  ")) {
            if (!Trimmed(part).empty()) cells.push_back(Trimmed(part));
        }
        const ControlData& c = controls[i];
        EXPECT_EQ(cells, (std::vector<std::string>{c.id, c.name, c.keyboard, c.pad})) << listing.tableRows[i];
        EXPECT_NE(listing.tableRows[i].back(), ' ') << "trailing blanks: " << listing.tableRows[i];
    }
    // Numbers right-aligned, the other columns aligned under their headings.
    EXPECT_EQ(listing.tableRows[0].substr(0, 8), "     0  ");
    EXPECT_EQ(listing.tableRows[364].substr(0, 8), "   364  ");
    for (const std::string& r : listing.tableRows) {
        EXPECT_EQ(r.find("INPUT_"), 8u) << r;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] The indexes by key and by pad button
//-----------------------------------------------------------------------------

TEST_F(ControlsListOfTheData, EachKeyHasOneIndexLineUnderOneNameWithEveryControlOfIt) {
    struct Row {
        const char* shows;
        const char* heading;
        const char* numbers;
    } rows[] = {
        // Control 18's cell is "ENTER / LEFT MOUSE BUTTON / SPACEBAR": three lines name it.
        {"fire control 22, and 18 of a three-key cell", "SPACEBAR",
         "18, 22, 55, 76, 102, 143, 179, 203, 216, 255, 298, 321, 328, 353"},
        {"fire control 69, and 18 again", "LEFT MOUSE BUTTON",
         "18, 24, 69, 92, 106, 122, 135, 142, 144, 176, 223, 229, 237, 257, 329, 346"},
        {"18's third key", "ENTER", "18, 176, 191, 201, 215"},
        {"fire control 70", "RIGHT MOUSE BUTTON", "25, 68, 70, 91, 114, 177, 222, 225, 238, 330, 331, 347"},
        {"the default toggle key", "G", "47, 58, 113, 183"},
        {"the game's bomb-bay key", "E", "38, 46, 51, 54, 86, 103, 119, 153, 184, 206, 350, 351, 355, 356"},
        {"LEFT CTRL and LEFT CONTROL are one key",
         "LEFT CTRL (also LEFT CONTROL)", "36, 60, 62, 132, 210, 224, 280, 281, 326, 341, 343"},
        {"PAGEUP and PAGE UP are one key", "PAGE UP (also PAGEUP)", "10, 208, 316"},
        {"PAGEDOWN and PAGE DOWN are one key", "PAGE DOWN (also PAGEDOWN)", "11, 207, 317"},
        {"NUMPAD+ and NUMPAD + are one key", "NUMPAD + (also NUMPAD+)", "97, 314"},
        {"NUMPAD- and NUMPAD - are one key", "NUMPAD - (also NUMPAD-)", "96, 315"},
        {"a cell naming one key twice lists its control once", "~ (also `)", "243"},
        {"a key with a remark keeps it", "F8 (CONSOLE)", "169"},
        {"a punctuation key", ",", "82"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(listing.byKey.line.count(row.heading), 1u) << row.shows;
        EXPECT_EQ(listing.byKey.line[row.heading], row.numbers) << row.shows;
    }
    for (const char* alone :
         {"LEFT CONTROL", "PAGEUP", "PAGEDOWN", "NUMPAD+", "NUMPAD-", "`", "(NONE)", "(NOT PUBLISHED)"}) {
        EXPECT_EQ(listing.byKey.line.count(alone), 0u) << alone << " has an index line of its own";
    }
}

TEST_F(ControlsListOfTheData, EachPadButtonHasOneIndexLineWithEveryControlOfIt) {
    struct Row {
        const char* shows;
        const char* heading;
        const char* numbers;
    } rows[] = {
        {"the default toggle button", "DPAD LEFT", "15, 47, 52, 58, 85, 115, 174, 189, 234, 261, 308, 312"},
        {"fire control 69 and the game's bomb-bay button's neighbour", "RB",
         "44, 55, 69, 76, 90, 102, 118, 134, 153, 183, 206, 211, 213, 227, 300, 314, 347, 358"},
        {"the game's bomb-bay button", "DPAD RIGHT",
         "14, 46, 51, 54, 74, 101, 103, 104, 119, 175, 190, 235, 262, 307, 313, 344, 355, 356"},
        {"control 0, which Skyhatch.ini's missing numbers become", "BACK", "0, 212, 217, 236, 244, 310"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(listing.byPad.line.count(row.heading), 1u) << row.shows;
        EXPECT_EQ(listing.byPad.line[row.heading], row.numbers) << row.shows;
    }
    EXPECT_EQ(listing.byPad.line.count("(NONE)"), 0u);
    EXPECT_EQ(listing.byPad.line.count("(NOT PUBLISHED)"), 0u);
}

//-----------------------------------------------------------------------------
// [SECTION] The four controls newer than the FiveM list
//-----------------------------------------------------------------------------

// The four controls newer than the FiveM list: named, their keys said to be
// unpublished, and in neither index.
TEST_F(ControlsListOfTheData, TheFourNewestControlsWithoutPublishedKeys) {
    const std::vector<ControlData> data = ReadControlData();
    ASSERT_EQ(data.size(), 365u);
    const char* const names[] = {"INPUT_EAT_SNACK", "INPUT_USE_ARMOR", "INPUT_VEH_SHIFT_GEAR_UP",
                                 "INPUT_VEH_SHIFT_GEAR_DOWN"};
    // The data row and the table row are both found by the control number, the name by its
    // distance from 361.
    for (int id = 361; id <= 364; ++id) {
        const ControlData& row = data[static_cast<size_t>(id)];
        const std::string name = names[id - 361];
        EXPECT_EQ(row.id, std::to_string(id));
        EXPECT_EQ(row.name, name);
        EXPECT_EQ(row.keyboard, "(NOT PUBLISHED)") << name;
        EXPECT_EQ(row.pad, "(NOT PUBLISHED)") << name;
        std::vector<std::string> cells;
        for (const std::string& part : SplitOn(listing.tableRows[static_cast<size_t>(id)], "  ")) {
            if (!Trimmed(part).empty()) cells.push_back(Trimmed(part));
        }
        EXPECT_EQ(cells, (std::vector<std::string>{row.id, name, "(NOT PUBLISHED)", "(NOT PUBLISHED)"}));
        for (const Index* index : {&listing.byKey, &listing.byPad}) {
            for (const auto& [heading, numbers] : index->line) {
                // The list is split so that whole numbers are compared, not pieces of text.
                for (const std::string& n : SplitOn(numbers, ", ")) EXPECT_NE(n, row.id) << heading;
            }
        }
    }
    // The list says what the words mean.
    EXPECT_NE(Prose().find("(NOT PUBLISHED) that no public list gives it."), std::string::npos);
}

//-----------------------------------------------------------------------------
// [SECTION] Both indexes: both ways, and in order
//-----------------------------------------------------------------------------

// Both ways, for either index.
TEST_F(ControlsListOfTheData, EveryKeyOfEveryCellLeadsToItsControlsAndNoOthers) {
    {
        // The inner block ends this trace before the second one starts, so a failure names only
        // the index it belongs to. A fatal failure in the first call leaves only that call, and
        // the pad index is still checked.
        SCOPED_TRACE("the index by key");
        // The pointer to member chooses the column, so one function serves keys and pad buttons.
        ExpectIndexOfData(&ControlData::keyboard, listing.byKey);
    }
    SCOPED_TRACE("the index by pad button");
    ExpectIndexOfData(&ControlData::pad, listing.byPad);
}

TEST_F(ControlsListOfTheData, IndexSortedByKeyWithNumbersInOrder) {
    // By name, digits by value: F2 before F10, punctuation before letters.
    const Index& byKey = listing.byKey;
    auto place = [&](const std::string& heading) {
        return std::find(byKey.headings.begin(), byKey.headings.end(), heading) - byKey.headings.begin();
    };
    // Plain text order would put F10 before F2, because '1' comes before '2'; the key index must
    // compare 2 with 10 instead.
    EXPECT_LT(place("F2"), place("F10"));
    EXPECT_LT(place("F9"), place("F10"));
    EXPECT_LT(place("NUMPAD 9"), place("NUMPAD ENTER"));
    EXPECT_LT(place(","), place("A"));
    EXPECT_LT(place("LEFT ALT"), place("LEFT CTRL (also LEFT CONTROL)"));
    EXPECT_EQ(byKey.headings.front(), ",");
    EXPECT_EQ(listing.byPad.headings.front(), "A");
    // The pad index is held to plain string order. is_sorted accepts equal neighbours, so the loop
    // below rules out a heading that comes twice.
    EXPECT_TRUE(std::is_sorted(listing.byPad.headings.begin(), listing.byPad.headings.end()));
    for (const Index* index : {&listing.byKey, &listing.byPad}) {
        for (size_t i = 0; i + 1 < index->headings.size(); ++i) {
            EXPECT_NE(index->headings[i], index->headings[i + 1]);
        }
        for (const auto& [heading, numbers] : index->line) {
            std::vector<int> values;
            // Compared as numbers, since as text "102" would come before "18". is_sorted lets a
            // repeated number through; adjacent_find catches it, because equal values stand side
            // by side in a sorted list.
            for (const std::string& n : SplitOn(numbers, ", ")) values.push_back(std::stoi(n));
            EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << heading;
            EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end()) << heading;
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Data the tool refuses
//-----------------------------------------------------------------------------

// Data that would give players a wrong list stops the build, naming the line.
TEST_F(ControlsList, RefusesDataItCannotTrust) {
    const std::string header = "# source\nid\tname\tkeyboard\tpad\n";
    struct Row {
        const char* shows;
        std::string data;
        const char* says;
    } rows[] = {
        {"a number skipped", header + "0\tINPUT_A\tV\tBACK\n2\tINPUT_B\tW\tA\n",
         "game-controls.tsv:4: control \"2\" where 1 comes next"},
        {"a number repeated", header + "0\tINPUT_A\tV\tBACK\n0\tINPUT_B\tW\tA\n",
         "game-controls.tsv:4: control \"0\" where 1 comes next"},
        {"a cell missing", header + "0\tINPUT_A\tV\n", "game-controls.tsv:3: 3 cells, expected 4"},
        {"the columns in another order", "id\tname\tpad\tkeyboard\n0\tINPUT_A\tBACK\tV\n",
         "game-controls.tsv:1: expected the header line"},
        {"a name that is not a control's", header + "0\tNEXT_CAMERA\tV\tBACK\n",
         "game-controls.tsv:3: \"NEXT_CAMERA\" is not a control name"},
        {"an empty key cell", header + "0\tINPUT_A\t\tBACK\n", "game-controls.tsv:3: an empty key cell"},
        {"Windows line ends", "# source\r\nid\tname\tkeyboard\tpad\r\n",
         "game-controls.tsv:1: a byte that is not printable ASCII"},
        {"a letter outside ASCII", header + "0\tINPUT_A\t\xC3\x9C\tBACK\n",
         "game-controls.tsv:3: a byte that is not printable ASCII"},
        {"no controls at all", header, "game-controls.tsv: no controls"},
    };
    for (const Row& row : rows) {
        // Binary mode writes the line ends exactly as the case spells them. The stream is a
        // temporary, closed at the end of the statement, so the tool finds the complete file.
        std::ofstream(scratch / "game-controls.tsv", std::ios::binary) << row.data;
        // Removed before the run, so that a file found afterwards can only come from this run; a
        // refusal must leave none behind.
        std::filesystem::remove(scratch / "Skyhatch-Controls.txt");
        EXPECT_EQ(Run((scratch / "game-controls.tsv").string()), 1) << row.shows;
        EXPECT_NE(errors.find(row.says), std::string::npos) << row.shows << ": " << errors;
        EXPECT_FALSE(std::filesystem::exists(scratch / "Skyhatch-Controls.txt")) << row.shows;
    }
    // An input that does not exist is refused with the same exit status, and its message has no
    // line number.
    EXPECT_EQ(Run((scratch / "missing.tsv").string()), 1);
    EXPECT_NE(errors.find("missing.tsv: cannot be read"), std::string::npos) << errors;
}

}  // namespace
