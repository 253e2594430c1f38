// A private working folder for one fuzz process, where the plug-in finds its
// Skyhatch.ini and writes its Skyhatch.log. Memory-backed when the machine has
// /dev/shm: every input rewrites both files, and a disk makes that the cost.
// A TMPDIR named by the caller comes first, as for every other temporary
// file: a test run that holds its suites to an empty temp folder sees there
// what a fuzz run left (a finding ends the process without the clean-up).
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fuzz {

inline std::filesystem::path& ScratchFolder() {
    static std::filesystem::path folder;
    return folder;
}

inline void EnterScratchFolder() {
    const char* chosen = std::getenv("TMPDIR");
    std::string pattern = chosen != nullptr && *chosen != '\0'
                              ? (std::filesystem::path(chosen) / "skyhatch-fuzz-XXXXXX").string()
                              : "/dev/shm/skyhatch-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        pattern = (std::filesystem::temp_directory_path() / "skyhatch-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
    }
    ScratchFolder() = pattern;
    std::filesystem::current_path(pattern);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchFolder(), ignored);
    });
}

inline std::string ReadWholeFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace fuzz
