// Reading the four controls from Skyhatch.ini, and the four lines that show them.
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sim_fixture.h"

namespace {

// The four controls in the order the file gives them.
struct Controls {
    // A plain aggregate, so a row can write its four values as {47, 80, 74, 79}. ExpectedLog and
    // ExpectControls depend on the meaning of each place, not just on the values.
    int32_t toggle, camera, bomb, back;
};

// Only Text uses the content of a case. Directory puts a folder where the file should be, so the
// name exists but there is nothing to read.
enum class File { Missing, Directory, Text };

// The defaults let a row name only what matters to it, and a row that gives just content is a text
// file. The members must stay in this order, because designated initialisers have to follow it.
struct FileCase {
    const char* shows;
    File file = File::Text;
    std::string content = "";
    Controls read;  // what the plug-in must hold afterwards
};

// Uses non-fatal checks, so one failure still shows what the other three controls hold.
void ExpectControls(const FileCase& row) {
    EXPECT_EQ(plugin.controlToggleBombing, row.read.toggle);
    EXPECT_EQ(plugin.controlChangeCamera, row.read.camera);
    EXPECT_EQ(plugin.controlChangeBombModel, row.read.bomb);
    EXPECT_EQ(plugin.controlReturnToGameCamera, row.read.back);
}

class Configuration : public SimTest {
protected:
    // A fresh plug-in opens its log and reads the row's file, as start-up does.
    void ReadAsAtStartUp(const FileCase& row) {
        SCOPED_TRACE(row.shows);
        const std::filesystem::path ini = scratch / "Skyhatch.ini";
        ResetPlugin();
        // The row before may have left a file or a directory under this name. remove_all copes
        // with both, and with neither.
        std::filesystem::remove_all(ini);
        // Removed so that the comparison at the end sees this row's four lines and none from
        // earlier rows.
        std::filesystem::remove(scratch / "Skyhatch.log");
        if (row.file == File::Directory) std::filesystem::create_directory(ini);
        // A Missing row matches neither condition, so nothing is left at the path.
        if (row.file == File::Text) WriteConfig(row.content);

        // The log is opened first because reading the configuration writes the four control lines
        // to it.
        OpenLog();
        ReadConfiguration();

        ExpectControls(row);
        // The lines are expected even when there is no file, with 0 for each control, so the log
        // shows what the plug-in holds and not what the file says.
        EXPECT_EQ(LogLines(), ExpectedLog(row.read));
    }

    // Gives the lines in the file's order. A negative number keeps its sign, so a third value of
    // -1 becomes "control change bomb model -1".
    static std::vector<std::string> ExpectedLog(const Controls& read) {
        return {"control toggle bombing " + std::to_string(read.toggle),
                "control change camera " + std::to_string(read.camera),
                "control change bomb model " + std::to_string(read.bomb),
                "control return to game camera " + std::to_string(read.back)};
    }
};

// The bytes of a UTF-16 file that holds `text`, its byte-order mark first.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    // An empty text still yields the two bytes of the mark, which is the case of a mark and
    // nothing else.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        // Splits the unit by value, so the result does not depend on the machine's own byte order.
        // The digit 4 is 0x0034: big-endian gives 00 34, little-endian 34 00.
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The same without the mark.
std::string Unmarked(const std::u16string& text, bool bigEndian) { return Utf16(text, bigEndian).substr(2); }

// Reading skips white space, takes an optional sign and digits, and ends at the first thing that
// is no number; the controls from there on are 0. So "47 80 x 79" gives 47, 80, 0, 0, and the 79
// is never reached. A number out of range stores the nearer 32-bit limit and also ends the
// reading, while the limits themselves do not.
TEST_F(Configuration, UpToFourLeadingNumbersAreReadAndEachControlPastThemIsZero) {
    // Some literals are split after \xBF because a hexadecimal escape takes in all hexadecimal
    // digits that follow, and the 4 of 47 would join it. The marks with a zero byte are built from
    // a character list, since a plain literal would end the string at that zero.
    const FileCase rows[] = {
        {.shows = "file missing", .file = File::Missing, .read = {0, 0, 0, 0}},
        {.shows = "a directory named Skyhatch.ini", .file = File::Directory, .read = {0, 0, 0, 0}},
        {.shows = "empty", .content = "", .read = {0, 0, 0, 0}},
        {.shows = "white space only", .content = " \t\r\n\v\f \n", .read = {0, 0, 0, 0}},
        {.shows = "tabs between the numbers", .content = "47\t80\t74\t79", .read = {47, 80, 74, 79}},
        {.shows = "vertical tab and form feed are white space too", .content = "47\v80\f74\v\f79",
         .read = {47, 80, 74, 79}},
        {.shows = "four numbers", .content = "47 80 74 79", .read = {47, 80, 74, 79}},
        {.shows = "four numbers followed by other text", .content = "47 80 74 79 [Controls] toggle=1\nx",
         .read = {47, 80, 74, 79}},
        {.shows = "two numbers", .content = "47 80", .read = {47, 80, 0, 0}},
        {.shows = "a word in third place ends the reading", .content = "47 80 x 79", .read = {47, 80, 0, 0}},
        {.shows = "commas are no separators", .content = "47,80,74,79", .read = {47, 0, 0, 0}},
        {.shows = "signs, a leading zero, and letters right after the last digit",
         .content = "+47 080 -1 79abc", .read = {47, 80, -1, 79}},
        {.shows = "a decimal fraction stops at the point", .content = "4.7 80 74 79", .read = {4, 0, 0, 0}},
        {.shows = "no hexadecimal: 0 read, then the x fails", .content = "0x2F 80 74 79",
         .read = {0, 0, 0, 0}},
        {.shows = "far above the 32-bit range", .content = "99999999999999999999 80 74 79",
         .read = {INT32_MAX, 0, 0, 0}},
        {.shows = "far below the 32-bit range", .content = "-99999999999999999999 80 74 79",
         .read = {INT32_MIN, 0, 0, 0}},
        {.shows = "one above the range", .content = "2147483648 80 74 79", .read = {INT32_MAX, 0, 0, 0}},
        {.shows = "one below the range", .content = "-2147483649 80 74 79", .read = {INT32_MIN, 0, 0, 0}},
        {.shows = "the lower limit's ten digits and one more are below the range",
         .content = "-21474836480 80 74 79", .read = {INT32_MIN, 0, 0, 0}},
        {.shows = "the upper limit's ten digits and one more are above the range",
         .content = "21474836470 80 74 79", .read = {INT32_MAX, 0, 0, 0}},
        {.shows = "the two limits themselves are stored and reading goes on",
         .content = "2147483647 -2147483648 74 79", .read = {INT32_MAX, INT32_MIN, 74, 79}},
        {.shows = "a [Controls] heading before the numbers", .content = "[Controls]\n47 80 74 79\n",
         .read = {0, 0, 0, 0}},
        {.shows = "a name= line before the numbers, as the shipped file warns", .content = "toggle=47\r\n47 80 74 79\r\n",
         .read = {0, 0, 0, 0}},
        // A byte-order mark, at the very start of the file only.
        {.shows = "a UTF-8 byte-order mark before the numbers", .content = "\xEF\xBB\xBF" "47 80 74 79",
         .read = {47, 80, 74, 79}},
        {.shows = "UTF-16 LE with its mark", .content = Utf16(u"47 80 74 79\r\nthe first four numbers\r\n", false),
         .read = {47, 80, 74, 79}},
        {.shows = "UTF-16 BE with its mark", .content = Utf16(u"47\n80\n74\n79\n", true), .read = {47, 80, 74, 79}},
        {.shows = "a UTF-8 mark and nothing else", .content = "\xEF\xBB\xBF", .read = {0, 0, 0, 0}},
        {.shows = "a UTF-16 mark and nothing else", .content = Utf16(u"", false), .read = {0, 0, 0, 0}},
        {.shows = "a mark before a heading", .content = "\xEF\xBB\xBF[Controls]\n47 80 74 79",
         .read = {0, 0, 0, 0}},
        {.shows = "a mark in the middle is not skipped", .content = "47 80 \xEF\xBB\xBF" "74 79",
         .read = {47, 80, 0, 0}},
        {.shows = "half a UTF-8 mark is not skipped", .content = "\xEF\xBB" "47 80 74 79", .read = {0, 0, 0, 0}},
        // Half a UTF-16 mark is a stray byte like any other, whatever the
        // second byte, even with UTF-16 numbers from the third byte on.
        {.shows = "0xFF then 0xFF is half a mark", .content = "\xFF\xFF" + Unmarked(u"47 80 74 79", false),
         .read = {0, 0, 0, 0}},
        {.shows = "0xFF then 0x00 is half a mark",
         .content = std::string{'\xFF', '\0'} + Unmarked(u"47 80 74 79", false), .read = {0, 0, 0, 0}},
        {.shows = "0xFE then 0xFE is half a mark", .content = "\xFE\xFE" + Unmarked(u"47 80 74 79", true),
         .read = {0, 0, 0, 0}},
        {.shows = "0xFE then 0x00 is half a mark",
         .content = std::string{'\xFE', '\0'} + Unmarked(u"47 80 74 79", true), .read = {0, 0, 0, 0}},
        {.shows = "UTF-16: a character outside ASCII ends a number and is no blank",
         .content = Utf16(u"47 80\u00A074 79", false), .read = {47, 80, 0, 0}},
        {.shows = "UTF-16 BE: a character whose bytes are the digits 4 and 7 is no number",
         .content = Utf16(u"\u3437 80 74 79", true), .read = {0, 0, 0, 0}},
        {.shows = "UTF-16 LE: a character whose low byte is the digit 4 ends the number",
         .content = Utf16(u"47\u0134 80 74 79", false), .read = {47, 0, 0, 0}},
        {.shows = "UTF-16 BE: a character whose high byte is the digit 4 ends the number",
         .content = Utf16(u"47\u3400 80 74 79", true), .read = {47, 0, 0, 0}},
        {.shows = "UTF-16 LE: a character whose bytes are CR LF ends the number, and nothing after it slips",
         .content = Utf16(u"4\u0A0D\u3100\u3200", false), .read = {4, 0, 0, 0}},
        {.shows = "UTF-16: half a character at the end is none", .content = Utf16(u"47 80 74 7", false) + "9",
         .read = {47, 80, 74, 7}},
        {.shows = "one a line with line feeds", .content = "47\n80\n74\n79\n", .read = {47, 80, 74, 79}},
        {.shows = "one a line with carriage return and line feed", .content = "47\r\n80\r\n74\r\n79\r\n",
         .read = {47, 80, 74, 79}},
        {.shows = "no line break after the last number", .content = "47\n80\n74\n79",
         .read = {47, 80, 74, 79}},
        {.shows = "more than four numbers: the first four", .content = "47 80 74 79 1 2 3",
         .read = {47, 80, 74, 79}},
        {.shows = "many leading zeros", .content = "0000000000047 80 74 79", .read = {47, 80, 74, 79}},
        {.shows = "a lone minus", .content = "47 - 74 79", .read = {47, 0, 0, 0}},
        {.shows = "a lone plus", .content = "+ 80 74 79", .read = {0, 0, 0, 0}},
        {.shows = "a lone minus as the last text", .content = "47 80 74 -", .read = {47, 80, 74, 0}},
    };
    // The row with CR LF inside a character holds the bytes 34 00 0D 0A 00 31 00 32. If the file
    // were read as text and 0D 0A became 0A, the rest would shift by one byte and read as 4, a
    // line feed and the digit 1. The expected second control of 0 rules that out.
    for (const FileCase& row : rows) ReadAsAtStartUp(row);
}

// The shipped file explains itself below its numbers. No line of that text
// starts a number, so a player who deletes one of the four gets control 0 for
// the last, not a number taken from the words.
TEST_F(Configuration, TheShippedFileReadsAsTheDefaultKeysWhateverItsWords) {
    // Takes the real file from the source tree, so an edit to its wording is tested without
    // changing this code.
    const std::string shipped = ReadFile(std::filesystem::path(SKYHATCH_SOURCE_DIR) / "release/Skyhatch.ini");
    std::istringstream lines(shipped);
    std::string first;
    ASSERT_TRUE(std::getline(lines, first));
    // getline cuts at the line feed only, so the carriage return stays in the string and proves
    // the file's line ending.
    EXPECT_EQ(first, "47 80 74 79\r");
    for (std::string line; std::getline(lines, line);) {
        // Leading blanks are skipped, as the reader would skip them. On an empty line with CR LF
        // this finds the carriage return, which starts no number and passes.
        const size_t text = line.find_first_not_of(" \t");
        // The npos test must come first, because the index on the right is valid only when a
        // character was found.
        EXPECT_TRUE(text == std::string::npos || std::string("+-0123456789").find(line[text]) == std::string::npos)
            << "a line that starts a number: " << line;
    }
    ReadAsAtStartUp({.shows = "as shipped", .content = shipped, .read = {47, 80, 74, 79}});
    // The first line is 11 characters and a carriage return, so the cut at size - 1 keeps the line
    // break and all the words after it. The reader takes three numbers, skips the break, meets a
    // word and leaves the fourth control at 0.
    ReadAsAtStartUp({.shows = "the last number deleted", .content = "47 80 74" + shipped.substr(first.size() - 1),
                     .read = {47, 80, 74, 0}});
}

// Goes through the real start and stop and never resets the plug-in between rows. Values from the
// start before are therefore still in place, and a 0 proves that the new start cleared them.
TEST_F(Configuration, ASecondStartUpReadsAfreshAndGivesZeroForWhatTheFileLacks) {
    WriteConfig("47 80 74 79");
    LoadAndStart();
    // Establishes that the last control is not 0 already. Otherwise the zeros expected from the
    // shorter file would prove nothing.
    ASSERT_EQ(plugin.controlReturnToGameCamera, 79);
    sim::StopScript();

    const FileCase rows[] = {
        {.shows = "a shorter file", .content = "12 13", .read = {12, 13, 0, 0}},
        {.shows = "the file removed", .file = File::Missing, .read = {0, 0, 0, 0}},
        {.shows = "a new full file", .content = "1 2 3 4", .read = {1, 2, 3, 4}},
    };
    // The log is kept across starts, so the expectation begins with the lines of the first start
    // above.
    std::vector<std::string> expected = ExpectedLog({47, 80, 74, 79});
    for (const FileCase& row : rows) {
        SCOPED_TRACE(row.shows);
        // Removes the file for each row, so the row without a file does not find the one written
        // before it.
        std::filesystem::remove(scratch / "Skyhatch.ini");
        if (row.file == File::Text) WriteConfig(row.content);
        sim::StartScript();
        // Stopping comes before the checks, so they also show that a stop leaves the controls as
        // they were read.
        sim::StopScript();

        ExpectControls(row);
        std::vector<std::string> lines = ExpectedLog(row.read);
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    // Four starts with four lines each make 16. The comparison covers the whole log, so a further
    // line from a start or a stop would fail it.
    EXPECT_EQ(LogLines(), expected);
}

}  // namespace
