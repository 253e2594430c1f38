// What a long sortie costs: each script flown by skyhatch_sortie as ./dev
// demo flies one, with a trace and a picture, in a process of its own, timed
// on the wall clock, its peak memory the kernel's count of its largest
// resident set. The flights side by side, and with --targets what the second
// (100 minutes) may cost against the first (10 minutes): a flight's memory
// may not grow with its length, nor its time more than with it, nor its
// picture past 3 MB. The figures are reported, not enforced.
//
//   skyhatch_sortie_bench [--targets] TOOL FOLDER SCRIPT...
//
// FOLDER holds each flight's output, picture and trace (NAME.out, NAME.svg,
// NAME-trace.txt, for SCRIPT's NAME.sortie).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Flight {
    std::string name;
    int status = -1;
    double seconds = 0.0;
    double peakMb = 0.0;     // of 1000 kB, as the kernel counts kB
    double pictureMb = 0.0;  // of 10^6 bytes
    double traceMb = 0.0;
    std::string frames;
    std::string calls;
};

// A summary line's value: "frames            1234" gives "1234".
std::string SummaryValue(const fs::path& out, const std::string& label) {
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(label, 0) == 0 && line.size() > label.size() && line[label.size()] == ' ') {
            size_t value = line.find_first_not_of(' ', label.size());
            return value == std::string::npos ? "" : line.substr(value);
        }
    }
    return "?";
}

double FileMb(const fs::path& path) {
    std::error_code ignored;
    const auto size = fs::file_size(path, ignored);
    return ignored ? 0.0 : static_cast<double>(size) / 1e6;
}

Flight Fly(const std::string& tool, const fs::path& folder, const std::string& script) {
    Flight flight;
    flight.name = fs::path(script).stem().string();
    const fs::path out = folder / (flight.name + ".out");
    const fs::path picture = folder / (flight.name + ".svg");
    const fs::path trace = folder / (flight.name + "-trace.txt");
    const std::vector<std::string> words = {tool, script, "--svg", picture.string(), "--trace", trace.string()};

    const auto began = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || dup2(output, STDOUT_FILENO) < 0 || chdir(folder.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return flight;
    flight.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    flight.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    flight.peakMb = static_cast<double>(usage.ru_maxrss) / 1000.0;
    flight.pictureMb = FileMb(picture);
    flight.traceMb = FileMb(trace);
    flight.frames = SummaryValue(out, "frames");
    flight.calls = SummaryValue(out, "native calls");
    return flight;
}

void Row(const char* label, const std::vector<Flight>& flights, const std::string& (*text)(const Flight&)) {
    std::printf("%-18s", label);
    for (const Flight& flight : flights) std::printf(" %16s", text(flight).c_str());
    std::printf("\n");
}

void Row(const char* label, const std::vector<Flight>& flights, double Flight::*value, const char* format) {
    std::printf("%-18s", label);
    for (const Flight& flight : flights) {
        char cell[32];
        std::snprintf(cell, sizeof cell, format, flight.*value);
        std::printf(" %16s", cell);
    }
    std::printf("\n");
}

const char* Verdict(bool met) { return met ? "met" : "not met"; }

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool targets = argc > 1 && std::strcmp(argv[1], "--targets") == 0;
    if (targets) first = 2;
    if (argc - first < 3) {
        std::fprintf(stderr, "usage: skyhatch_sortie_bench [--targets] TOOL FOLDER SCRIPT...\n");
        return 2;
    }
    const std::string tool = argv[first];
    const fs::path folder = fs::absolute(argv[first + 1]);
    fs::create_directories(folder);

    std::vector<Flight> flights;
    for (int i = first + 2; i < argc; ++i) {
        flights.push_back(Fly(tool, folder, fs::absolute(argv[i]).string()));
        if (flights.back().status != 0) {
            std::fprintf(stderr, "sortie bench: %s exited with %d (its output: %s)\n", argv[i], flights.back().status,
                         (folder / (flights.back().name + ".out")).c_str());
            return 1;
        }
    }
    std::printf("sortie bench: skyhatch_sortie SCRIPT --svg FILE --trace FILE, the Linux build (outputs in %s)\n",
                folder.c_str());
    Row("", flights, [](const Flight& f) -> const std::string& { return f.name; });
    Row("frames", flights, [](const Flight& f) -> const std::string& { return f.frames; });
    Row("native calls", flights, [](const Flight& f) -> const std::string& { return f.calls; });
    Row("seconds", flights, &Flight::seconds, "%.2f");
    Row("peak memory (MB)", flights, &Flight::peakMb, "%.1f");
    Row("picture (MB)", flights, &Flight::pictureMb, "%.2f");
    Row("trace (MB)", flights, &Flight::traceMb, "%.1f");
    if (targets && flights.size() >= 2) {
        const Flight& shorter = flights[0];
        const Flight& longer = flights[1];
        const double mostMemory = 1.5 * shorter.peakMb + 16.0;
        const double mostSeconds = 10.0 * shorter.seconds;
        std::printf("\nwhat %s may cost against %s:\n", longer.name.c_str(), shorter.name.c_str());
        std::printf("  peak memory at most 1.5 x %.1f + 16 = %.1f MB: %.1f MB, %s\n", shorter.peakMb, mostMemory,
                    longer.peakMb, Verdict(longer.peakMb <= mostMemory));
        // "About" ten times: within a tenth of it, as timings on a shared machine wander.
        std::printf("  time at most about 10 x %.2f = %.1f s: %.2f s (%.1f times), %s\n", shorter.seconds,
                    mostSeconds, longer.seconds, longer.seconds / shorter.seconds,
                    Verdict(longer.seconds <= 1.1 * mostSeconds));
        std::printf("  picture under 3 MB: %.2f MB, %s\n", longer.pictureMb, Verdict(longer.pictureMb < 3.0));
    }
    return 0;
}
