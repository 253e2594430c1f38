// The runner's facts file, for the Wine checks.
#include "sim/front/windows/runner_facts.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace sim {

namespace {

// Absolute, taken before the flight makes the scratch folder current.
std::filesystem::path factsFile;

}  // namespace

bool TakeRunnerFactsOption(int& argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--facts") != 0 || argv[i + 1][0] == '-' || argv[i + 1][0] == '\0') continue;
        std::error_code failed;
        factsFile = std::filesystem::absolute(std::filesystem::u8path(argv[i + 1]), failed);
        if (failed || (!std::filesystem::remove(factsFile, failed) && failed)) {
            std::fprintf(stderr, "%s: cannot be removed\n", argv[i + 1]);
            return false;
        }
        for (int j = i + 2; j <= argc; ++j) argv[j - 2] = argv[j];  // argv[argc] is the null pointer
        argc -= 2;
        return true;
    }
    return true;
}

void RunnerFacts(std::initializer_list<RunnerFact> facts) {
    if (factsFile.empty()) return;
    std::ofstream file(factsFile, std::ios::binary | std::ios::app);
    for (const RunnerFact& fact : facts) file << fact.key << '=' << fact.value << '\n';
}

}  // namespace sim
