// A private working folder for one fuzz process, where the plug-in finds its
// Skyhatch.ini and writes its Skyhatch.log. Memory-backed when the machine has
// /dev/shm: every input rewrites both files, and a disk makes that the cost.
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
    std::string pattern = "/dev/shm/skyhatch-fuzz-XXXXXX";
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
