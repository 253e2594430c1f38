// The test fixture that runs skyhatch_sortie itself, which the tests of the
// sortie language and of the tool share, and a script that has the plug-in flying.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/sim_fixture.h"

// skyhatch_sortie itself, run in the test's folder with a folder of its own
// for temporary files: its exit status, stdout and stderr, and what it left.
class SortieTool : public SimTest {
protected:
    int Run(const std::string& arguments) {
        std::filesystem::create_directories(scratch / "tmp");
        const std::string command = "cd \"" + scratch.string() + "\" && TMPDIR=\"" + (scratch / "tmp").string() +
                                    "\" \"" SKYHATCH_SORTIE_TOOL "\" " + arguments + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        out = ReadFile(scratch / "out.txt");
        err = ReadFile(scratch / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The files in the test's folder but the tool's output and its temporary
    // folder, which must be empty again.
    std::set<std::string> Left() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
            const std::string name = entry.path().filename().string();
            if (name == "tmp") {
                EXPECT_TRUE(std::filesystem::is_empty(entry.path())) << "the scratch folder was not removed";
            } else if (name != "out.txt" && name != "err.txt") {
                names.insert(name);
            }
        }
        return names;
    }
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(scratch / name, std::ios::binary) << content;
    }
    // The report's log section, without its heading.
    std::string LogShown() const {
        const size_t from = out.find("===\n", out.find("=== Skyhatch.log (Linux build) ===")) + 4;
        return out.substr(from, out.find("=== summary ===\n") - from);
    }
    std::string out;
    std::string err;
};

// The plug-in loaded and started, the player in a bomber at 300 m.
constexpr const char* kFlying = "load\nstart\nenter bomber 7 at 0 0 300 heading 0 speed 60\n";
