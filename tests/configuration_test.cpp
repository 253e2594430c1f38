// Reading the four controls from Skyhatch.ini, and the four lines that show them.
#include <climits>
#include <string>
#include <vector>

#include "tests/sim_fixture.h"

namespace {

// The four controls in the order the file gives them.
struct Controls {
    int32_t toggle, camera, bomb, back;
};

class Configuration : public SimTest {
protected:
    static std::vector<std::string> ExpectedLog(const Controls& read) {
        return {"control toggle bombing " + std::to_string(read.toggle),
                "control change camera " + std::to_string(read.camera),
                "control change bomb model " + std::to_string(read.bomb),
                "control return to game camera " + std::to_string(read.back)};
    }
};

enum class File { Missing, Directory, Text };

struct FileCase {
    const char* shows;
    File file = File::Text;
    std::string content = "";
    Controls read;  // what the plug-in must hold afterwards
};

void ExpectControls(const FileCase& row) {
    EXPECT_EQ(plugin.controlToggleBombing, row.read.toggle);
    EXPECT_EQ(plugin.controlChangeCamera, row.read.camera);
    EXPECT_EQ(plugin.controlChangeBombModel, row.read.bomb);
    EXPECT_EQ(plugin.controlReturnToGameCamera, row.read.back);
}

TEST_F(Configuration, EveryKindOfFileContent) {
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
        {.shows = "a UTF-8 byte-order mark before the numbers", .content = "\xEF\xBB\xBF" "47 80 74 79",
         .read = {0, 0, 0, 0}},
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
    const std::filesystem::path ini = scratch / "Skyhatch.ini";
    for (const FileCase& row : rows) {
        SCOPED_TRACE(row.shows);
        ResetPlugin();
        std::filesystem::remove_all(ini);
        std::filesystem::remove(scratch / "Skyhatch.log");
        if (row.file == File::Directory) std::filesystem::create_directory(ini);
        if (row.file == File::Text) WriteConfig(row.content);

        OpenLog();
        ReadConfiguration();

        ExpectControls(row);
        EXPECT_EQ(LogLines(), ExpectedLog(row.read));
    }
}

TEST_F(Configuration, ASecondStartUpReadsAfreshAndGivesZeroForWhatTheFileLacks) {
    WriteConfig("47 80 74 79");
    LoadAndStart();
    ASSERT_EQ(plugin.controlReturnToGameCamera, 79);
    sim::StopScript();

    const FileCase rows[] = {
        {.shows = "a shorter file", .content = "12 13", .read = {12, 13, 0, 0}},
        {.shows = "the file removed", .file = File::Missing, .read = {0, 0, 0, 0}},
        {.shows = "a new full file", .content = "1 2 3 4", .read = {1, 2, 3, 4}},
    };
    std::vector<std::string> expected = ExpectedLog({47, 80, 74, 79});
    for (const FileCase& row : rows) {
        SCOPED_TRACE(row.shows);
        std::filesystem::remove(scratch / "Skyhatch.ini");
        if (row.file == File::Text) WriteConfig(row.content);
        sim::StartScript();
        sim::StopScript();

        ExpectControls(row);
        std::vector<std::string> lines = ExpectedLog(row.read);
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(LogLines(), expected);
}

}  // namespace
