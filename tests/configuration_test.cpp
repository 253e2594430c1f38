// Reading the four controls from Skyhatch.ini, and the four lines that show them.
#include <climits>
#include <string>
#include <vector>

#include "tests/sim_fixture.h"

namespace {

class Configuration : public SimTest {
protected:
    static std::vector<std::string> ExpectedLog(int32_t toggle, int32_t camera, int32_t bomb, int32_t back) {
        return {"control toggle bombing " + std::to_string(toggle),
                "control change camera " + std::to_string(camera),
                "control change bomb model " + std::to_string(bomb),
                "control return to game camera " + std::to_string(back)};
    }
};

enum class File { Missing, Directory, Text };

struct FileCase {
    const char* shows;
    File file;
    std::string content;
    int32_t toggle, camera, bomb, back;
};

void ExpectControls(const FileCase& row) {
    EXPECT_EQ(plugin.controlToggleBombing, row.toggle);
    EXPECT_EQ(plugin.controlChangeCamera, row.camera);
    EXPECT_EQ(plugin.controlChangeBombModel, row.bomb);
    EXPECT_EQ(plugin.controlReturnToGameCamera, row.back);
}

TEST_F(Configuration, EveryKindOfFileContent) {
    const FileCase rows[] = {
        {"file missing", File::Missing, "", 0, 0, 0, 0},
        {"a directory named Skyhatch.ini", File::Directory, "", 0, 0, 0, 0},
        {"empty", File::Text, "", 0, 0, 0, 0},
        {"white space only", File::Text, " \t\r\n\v\f \n", 0, 0, 0, 0},
        {"vertical tab and form feed are white space too", File::Text, "47\v80\f74\v\f79", 47, 80, 74, 79},
        {"four numbers", File::Text, "47 80 74 79", 47, 80, 74, 79},
        {"four numbers followed by other text", File::Text, "47 80 74 79 [Controls] toggle=1\nx", 47, 80,
         74, 79},
        {"two numbers", File::Text, "47 80", 47, 80, 0, 0},
        {"a word in third place ends the reading", File::Text, "47 80 x 79", 47, 80, 0, 0},
        {"commas are no separators", File::Text, "47,80,74,79", 47, 0, 0, 0},
        {"signs, a leading zero, and letters right after the last digit", File::Text, "+47 080 -1 79abc", 47,
         80, -1, 79},
        {"a decimal fraction stops at the point", File::Text, "4.7 80 74 79", 4, 0, 0, 0},
        {"no hexadecimal: 0 read, then the x fails", File::Text, "0x2F 80 74 79", 0, 0, 0, 0},
        {"far above the 32-bit range", File::Text, "99999999999999999999 80 74 79", INT32_MAX, 0, 0, 0},
        {"far below the 32-bit range", File::Text, "-99999999999999999999 80 74 79", INT32_MIN, 0, 0, 0},
        {"one above the range", File::Text, "2147483648 80 74 79", INT32_MAX, 0, 0, 0},
        {"one below the range", File::Text, "-2147483649 80 74 79", INT32_MIN, 0, 0, 0},
        {"the two limits themselves are stored and reading goes on", File::Text,
         "2147483647 -2147483648 74 79", INT32_MAX, INT32_MIN, 74, 79},
        {"a [Controls] heading before the numbers", File::Text, "[Controls]\n47 80 74 79\n", 0, 0, 0, 0},
        {"a UTF-8 byte-order mark before the numbers", File::Text, "\xEF\xBB\xBF" "47 80 74 79", 0, 0, 0, 0},
        {"one a line with line feeds", File::Text, "47\n80\n74\n79\n", 47, 80, 74, 79},
        {"one a line with carriage return and line feed", File::Text, "47\r\n80\r\n74\r\n79\r\n", 47, 80, 74,
         79},
        {"no line break after the last number", File::Text, "47\n80\n74\n79", 47, 80, 74, 79},
        {"more than four numbers: the first four", File::Text, "47 80 74 79 1 2 3", 47, 80, 74, 79},
        {"many leading zeros", File::Text, "0000000000047 80 74 79", 47, 80, 74, 79},
        {"a lone minus", File::Text, "47 - 74 79", 47, 0, 0, 0},
        {"a lone plus", File::Text, "+ 80 74 79", 0, 0, 0, 0},
        {"a lone minus as the last text", File::Text, "47 80 74 -", 47, 80, 74, 0},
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
        EXPECT_EQ(LogLines(), ExpectedLog(row.toggle, row.camera, row.bomb, row.back));
    }
}

TEST_F(Configuration, ASecondStartUpReadsAfreshAndGivesZeroForWhatTheFileLacks) {
    WriteConfig("47 80 74 79");
    LoadAndStart();
    ASSERT_EQ(plugin.controlReturnToGameCamera, 79);
    sim::StopScript();

    const FileCase rows[] = {
        {"a shorter file", File::Text, "12 13", 12, 13, 0, 0},
        {"the file removed", File::Missing, "", 0, 0, 0, 0},
        {"a new full file", File::Text, "1 2 3 4", 1, 2, 3, 4},
    };
    std::vector<std::string> expected = ExpectedLog(47, 80, 74, 79);
    for (const FileCase& row : rows) {
        SCOPED_TRACE(row.shows);
        std::filesystem::remove(scratch / "Skyhatch.ini");
        if (row.file == File::Text) WriteConfig(row.content);
        sim::StartScript();
        sim::StopScript();

        ExpectControls(row);
        std::vector<std::string> lines = ExpectedLog(row.toggle, row.camera, row.bomb, row.back);
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(LogLines(), expected);
}

}  // namespace
