// A flight that crashes keeps its trace: skyhatch_sortie, made to crash by
// the game's test-only switch, leaves every line of the frames the game had
// finished, and nothing of the frame it crashed in.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sim_fixture.h"

namespace {

using TraceOfACrash = SimTest;

// The demo, flown by the tool in the test's folder (with its scratch folder
// there too, as a crash leaves it behind); the exit status as the shell
// gives it (128 and the signal for a process a signal ended).
int FlyDemo(const std::filesystem::path& folder, const std::string& crash) {
    std::filesystem::create_directories(folder / "tmp");
    const std::string command = "cd \"" + folder.string() + "\" && TMPDIR=\"" + (folder / "tmp").string() + "\" " +
                                (crash.empty() ? std::string() : "SKYHATCH_SIM_CRASH=" + crash + " ") +
                                "\"" SKYHATCH_SORTIE_TOOL "\" \"" SKYHATCH_SOURCE_DIR
                                "/sim/sorties/demo.sortie\" --trace trace.txt >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "frame     12  ..." gives 12.
uint64_t FrameOf(const std::string& line) { return std::strtoull(line.c_str() + 6, nullptr, 10); }

TEST_F(TraceOfACrash, KeepsEveryLineOfTheFramesFinishedBeforeItAndNoneOfTheFrameItStruckIn) {
    ASSERT_EQ(FlyDemo(scratch, ""), 0);
    const std::string whole = ReadFile(scratch / "trace.txt");
    const std::vector<std::string> lines = Lines(whole);
    ASSERT_GT(whole.size(), 300000u) << "the demo's trace outgrows the first chunk written";

    struct Row {
        const char* shows;
        const char* kind;
        size_t call;
        bool opensItsFrame;  // moved on to the first call of the next frame
    } rows[] = {
        {"a fault in the first frame leaves an empty trace", "fault", 1, false},
        {"a fault amid a frame's calls", "fault", 3000, false},
        {"a fault in a frame's first call keeps the frame before it whole", "fault", 3000, true},
        {"a fault after the first chunk went to the file", "fault", 7000, false},
        {"the script's fibre running off its stack", "overflow", 5000, false},
    };
    for (const Row& row : rows) {
        size_t call = row.call;
        while (row.opensItsFrame && call < lines.size() && FrameOf(lines[call]) == FrameOf(lines[call - 1])) ++call;
        ASSERT_LT(call, lines.size()) << row.shows;
        std::string expected;
        for (const std::string& line : lines) {
            if (FrameOf(line) < FrameOf(lines[call])) expected += line + "\n";
        }
        const int status = FlyDemo(scratch, std::string(row.kind) + "@" + std::to_string(call));
        EXPECT_NE(status, 0) << row.shows;
        const std::string kept = ReadFile(scratch / "trace.txt");
        EXPECT_EQ(kept.size(), expected.size()) << row.shows;
        EXPECT_TRUE(kept == expected) << row.shows << ": the trace kept is not the whole frames before call " << call;
    }
}

}  // namespace
