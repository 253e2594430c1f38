// What a long sortie costs against what the plug-in itself costs: each
// script flown by skyhatch_sortie in a process of its own, with a trace and
// a picture, with the picture alone and with no outputs, each once pinned to
// one CPU and once free on all the CPUs the bench may use.
//
// A flight's frames are timed apart from its start-up (from the fork to the
// first frame: the process, the script, the plug-in's load and start) and
// from the picture's writing after the last frame, which the tool stamps on
// the steady clock when SKYHATCH_SORTIE_TIMES names a file. Against the time
// of a simulated frame stands the plug-in's own frame in that flight's mix:
// each processed tick weighted by the frame benchmark's figure for the mode
// it ran in (idle, ready, bombing in the bay view, bombing in the chase view
// with one probe or with two), read from the flight's trace, and each
// unprocessed tick by the unprocessed frame's figure, all from the frame
// benchmark run here, pinned and free alike. "Met" means a simulated frame
// with trace and picture costs at most ten times the plug-in's, in every row,
// pinned and free; for the picture alone and for no outputs the ratio is
// printed without a limit. Peak memory is the kernel's count of a process's
// largest resident set, as the tool reads its own when it ends.
//
// With --targets, also what the second flight (100 minutes) may cost against
// the first (10 minutes): a flight's memory may not grow with its length, nor
// its time more than with it, nor its picture past 3 MB. The figures are
// reported, not enforced.
//
//   skyhatch_sortie_bench [--targets] TOOL FRAME_BENCH FOLDER SCRIPT...
//
// FOLDER holds each flight's output, picture and trace (NAME.out, NAME.svg,
// NAME-trace.txt, for SCRIPT's NAME.sortie), as the last run left them.
//
// Index of this file (each a [SECTION] below):
//   Where a run may go (one CPU, or all the bench may use), and a run there
//   The plug-in's frame, from the frame benchmark
//   What a flight did, from its summary and its trace
//   The flights: outputs, times, sizes
//   The run: every flight, pinned and free, and the verdict
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

//-----------------------------------------------------------------------------
// [SECTION] Where a run may go (one CPU, or all the bench may use), and a run there
//-----------------------------------------------------------------------------

struct Placement {
    const char* name;
    cpu_set_t cpus;
    int count = 0;
};

std::vector<Placement> Placements() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    Placement pinned{"pinned", {}, 1}, free{"free", allowed, CPU_COUNT(&allowed)};
    CPU_ZERO(&pinned.cpus);
    // The last CPU allowed: the first ones take more of the machine's interrupts.
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned.cpus);
            break;
        }
    }
    return {pinned, free};
}

int OnlyCpu(const Placement& placement) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &placement.cpus)) return cpu;
    }
    return -1;
}

// Runs the program with these words, its stdout to `out` and its stderr
// beside it (.err), placed there, with the environment's extra variable;
// its exit status (-1 if it did not exit) and its peak memory.
struct Exited {
    int status = -1;
    double peakMb = 0.0;  // of 1000 kB, as the kernel counts kB
    int64_t forkedAt = 0;
};
Exited RunPlaced(const std::vector<std::string>& words, const fs::path& out, const fs::path& folder,
                 const Placement& placement, const std::string& variable, const std::string& value) {
    Exited exited;
    exited.forkedAt = Now();
    const pid_t child = fork();
    if (child == 0) {
        fs::path errors = out;
        errors.replace_extension(".err");
        const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errorOutput = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || errorOutput < 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(errorOutput, STDERR_FILENO) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        if (sched_setaffinity(0, sizeof placement.cpus, &placement.cpus) != 0) _exit(127);
        if (!variable.empty()) setenv(variable.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return exited;
    exited.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    exited.peakMb = static_cast<double>(usage.ru_maxrss) / 1000.0;
    return exited;
}

//-----------------------------------------------------------------------------
// [SECTION] The plug-in's frame, from the frame benchmark
//-----------------------------------------------------------------------------

enum Mode { kUnprocessed, kIdle, kReady, kBayView, kChaseOneProbe, kChaseTwoProbes, kModes };
// The frame benchmark's names for them, as it prints its figures.
const char* const kModeNames[kModes] = {
    "unprocessed frame",
    "processed tick, Idle (no vehicle)",
    "processed tick, Ready (doors closed)",
    "processed tick, Bombing, no control (bay view)",
    "processed tick, Bombing, chase view, one probe",
    "processed tick, Bombing, chase view, logs and probes twice",
};
const char* const kModeShort[kModes] = {"unprocessed", "idle", "ready", "bay view", "chase, one probe",
                                        "chase, two probes"};

struct FrameFigures {
    double ns[kModes] = {};
    bool read = false;
};

// Its lines "  NAME (padded)  NS ns ...", one per mode.
FrameFigures RunFrameBench(const std::string& bench, const fs::path& folder, const Placement& placement) {
    FrameFigures figures;
    const fs::path out = folder / (std::string("frame-bench-") + placement.name + ".out");
    RunPlaced({bench}, out, folder, placement, "", "");
    std::ifstream in(out);
    int found = 0;
    for (std::string line; std::getline(in, line);) {
        for (int mode = 0; mode < kModes; ++mode) {
            const std::string name = kModeNames[mode];
            if (line.compare(0, 2 + name.size(), "  " + name) != 0) continue;
            const size_t number = line.find_first_not_of(' ', 2 + name.size());
            if (number == std::string::npos || number == 2 + name.size()) continue;
            figures.ns[mode] = std::strtod(line.c_str() + number, nullptr);
            found += 1;
        }
    }
    figures.read = found == kModes;
    return figures;
}

//-----------------------------------------------------------------------------
// [SECTION] What a flight did, from its summary and its trace
//-----------------------------------------------------------------------------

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

// The plug-in's ticks by mode. A tick's calls run from one PLAYER_PED_ID to
// the next. One with calls past the ped and the vehicle was processed: in
// the chase view when it probed (once or twice), else in the bay view when
// the doors were open, else ready when the aircraft has the hatch, else
// idle. A processed tick without a vehicle makes no further call: those are
// what the summary's processed ticks leave over, and the rest of its ticks
// were not processed.
struct TickMix {
    uint64_t ticks[kModes] = {};
    uint64_t frames = 0;
    bool read = false;
};

struct TickCalls {
    uint64_t calls = 0;
    uint64_t probes = 0;
    bool doorsOpen = false;
    bool hatch = false;
};

bool Begins(const char* at, const char* end, const char* text) {
    const size_t size = std::strlen(text);
    return static_cast<size_t>(end - at) >= size && std::memcmp(at, text, size) == 0;
}

TickMix ReadTickMix(const fs::path& trace, const fs::path& out) {
    TickMix mix;
    const std::string ticks = SummaryValue(out, "ticks"), processed = SummaryValue(out, "processed ticks"),
                      frames = SummaryValue(out, "frames");
    if (ticks == "?" || processed == "?" || frames == "?") return mix;
    mix.frames = std::strtoull(frames.c_str(), nullptr, 10);
    uint64_t processedWithCalls = 0;
    TickCalls tick;
    bool inTick = false;
    auto finish = [&] {
        if (!inTick || tick.calls <= 2) return;
        const Mode mode = tick.probes >= 2 ? kChaseTwoProbes
                          : tick.probes == 1 ? kChaseOneProbe
                          : tick.doorsOpen   ? kBayView
                          : tick.hatch       ? kReady
                                             : kIdle;
        mix.ticks[mode] += 1;
        processedWithCalls += 1;
    };
    std::FILE* file = std::fopen(trace.c_str(), "rb");
    if (file == nullptr) return mix;
    std::vector<char> buffer(1u << 22);
    size_t kept = 0;
    for (;;) {
        const size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, file);
        const size_t size = kept + got;
        const char* at = buffer.data();
        const char* const end = buffer.data() + size;
        for (;;) {
            const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
            if (lineEnd == nullptr) break;
            // "frame F  T ms  NAME(...) -> R"
            const char* name = static_cast<const char*>(memmem(at, static_cast<size_t>(lineEnd - at), " ms  ", 5));
            if (name != nullptr) {
                name += 5;
                if (Begins(name, lineEnd, "PLAYER_PED_ID(")) {
                    finish();
                    tick = TickCalls{};
                    inTick = true;
                } else if (Begins(name, lineEnd, "START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE(")) {
                    tick.probes += 1;
                } else if (Begins(name, lineEnd, "ARE_BOMB_BAY_DOORS_OPEN(")) {
                    tick.doorsOpen = tick.doorsOpen || Begins(lineEnd - 4, lineEnd, "true");
                } else if (Begins(name, lineEnd, "GET_ENTITY_BONE_INDEX_BY_NAME(")) {
                    tick.hatch = tick.hatch || !Begins(lineEnd - 2, lineEnd, "-1");
                }
                tick.calls += 1;
            }
            at = lineEnd + 1;
        }
        kept = static_cast<size_t>(end - at);
        std::memmove(buffer.data(), at, kept);
        if (got == 0) break;
    }
    std::fclose(file);
    finish();
    const uint64_t all = std::strtoull(ticks.c_str(), nullptr, 10), done = std::strtoull(processed.c_str(), nullptr, 10);
    if (done < processedWithCalls || all < done) return mix;
    mix.ticks[kIdle] += done - processedWithCalls;
    mix.ticks[kUnprocessed] = all - done;
    mix.read = true;
    return mix;
}

double PluginNsPerFrame(const TickMix& mix, const FrameFigures& figures) {
    double ns = 0.0;
    for (int mode = 0; mode < kModes; ++mode) ns += static_cast<double>(mix.ticks[mode]) * figures.ns[mode];
    return mix.frames > 0 ? ns / static_cast<double>(mix.frames) : 0.0;
}

//-----------------------------------------------------------------------------
// [SECTION] The flights: outputs, times, sizes
//-----------------------------------------------------------------------------

struct Outputs {
    const char* name;
    bool trace;
    bool picture;
    bool limited;  // held to the ratio
};
const Outputs kOutputs[] = {
    {"trace+picture", true, true, true},
    {"picture", false, true, false},
    {"none", false, false, false},
};

struct Flight {
    std::string name;
    const Outputs* outputs = nullptr;
    const Placement* placement = nullptr;
    int status = -1;
    double seconds = 0.0;
    double startUpMs = 0.0;
    double framesNs = 0.0;  // per frame
    double pictureMs = 0.0;
    double peakMb = 0.0;
    double pictureMb = 0.0;  // of 10^6 bytes
    double traceMb = 0.0;
    double pluginNs = 0.0;
    uint64_t frames = 0;
    std::string calls;
};

double FileMb(const fs::path& path) {
    std::error_code ignored;
    const auto size = fs::file_size(path, ignored);
    return ignored ? 0.0 : static_cast<double>(size) / 1e6;
}

std::map<std::string, int64_t> ReadTimes(const fs::path& path) {
    std::map<std::string, int64_t> times;
    std::ifstream in(path);
    std::string label;
    int64_t ns = 0;
    while (in >> label >> ns) times[label] = ns;
    return times;
}

Flight Fly(const std::string& tool, const fs::path& folder, const std::string& script, const Outputs& outputs,
           const Placement& placement) {
    Flight flight;
    flight.name = fs::path(script).stem().string();
    flight.outputs = &outputs;
    flight.placement = &placement;
    const fs::path out = folder / (flight.name + ".out");
    const fs::path picture = folder / (flight.name + ".svg");
    const fs::path trace = folder / (flight.name + "-trace.txt");
    const fs::path timesFile = folder / (flight.name + ".times");
    std::error_code ignored;
    fs::remove(picture, ignored);
    fs::remove(trace, ignored);
    fs::remove(timesFile, ignored);
    std::vector<std::string> words = {tool, script};
    if (outputs.picture) words.insert(words.end(), {"--svg", picture.string()});
    if (outputs.trace) words.insert(words.end(), {"--trace", trace.string()});

    const Exited exited = RunPlaced(words, out, folder, placement, "SKYHATCH_SORTIE_TIMES", timesFile.string());
    const int64_t endedAt = Now();
    flight.status = exited.status;
    flight.peakMb = exited.peakMb;
    if (flight.status != 0) return flight;
    flight.seconds = static_cast<double>(endedAt - exited.forkedAt) / 1e9;
    flight.pictureMb = FileMb(picture);
    flight.traceMb = FileMb(trace);
    flight.frames = std::strtoull(SummaryValue(out, "frames").c_str(), nullptr, 10);
    flight.calls = SummaryValue(out, "native calls");
    std::map<std::string, int64_t> times = ReadTimes(timesFile);
    if (times.count("first-frame") == 0 || times.count("flight-over") == 0) {
        flight.status = -2;
        return flight;
    }
    flight.startUpMs = static_cast<double>(times["first-frame"] - exited.forkedAt) / 1e6;
    flight.framesNs = flight.frames > 0
                          ? static_cast<double>(times["flight-over"] - times["first-frame"]) / static_cast<double>(flight.frames)
                          : 0.0;
    flight.pictureMs = outputs.picture ? static_cast<double>(times["picture-done"] - times["picture-began"]) / 1e6 : 0.0;
    // The tool's own count: what wait4 gives of a child counts the pages of
    // the bench it was forked with too.
    if (times["peak-kb"] > 0) flight.peakMb = static_cast<double>(times["peak-kb"]) / 1000.0;
    return flight;
}

const char* Verdict(bool met) { return met ? "met" : "not met"; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The run: every flight, pinned and free, and the verdict
//-----------------------------------------------------------------------------

int main(int argc, char** argv) {
    int first = 1;
    const bool targets = argc > 1 && std::strcmp(argv[1], "--targets") == 0;
    if (targets) first = 2;
    if (argc - first < 4) {
        std::fprintf(stderr, "usage: skyhatch_sortie_bench [--targets] TOOL FRAME_BENCH FOLDER SCRIPT...\n");
        return 2;
    }
    const std::string tool = argv[first];
    const std::string frameBench = argv[first + 1];
    const fs::path folder = fs::absolute(argv[first + 2]);
    fs::create_directories(folder);
    const std::vector<Placement> placements = Placements();

    FrameFigures figures[2];
    for (size_t p = 0; p < placements.size(); ++p) {
        figures[p] = RunFrameBench(frameBench, folder, placements[p]);
        if (!figures[p].read) {
            std::fprintf(stderr, "sortie bench: %s printed no figure for every mode (its output: %s/frame-bench-%s.out)\n",
                         frameBench.c_str(), folder.c_str(), placements[p].name);
            return 1;
        }
    }

    std::vector<Flight> flights;
    std::vector<TickMix> mixes;
    for (int i = first + 3; i < argc; ++i) {
        const std::string script = fs::absolute(argv[i]).string();
        TickMix mix;
        for (const Outputs& outputs : kOutputs) {
            for (size_t p = 0; p < placements.size(); ++p) {
                Flight flight = Fly(tool, folder, script, outputs, placements[p]);
                if (flight.status != 0) {
                    std::fprintf(stderr, "sortie bench: %s exited with %d (its output: %s)\n", argv[i], flight.status,
                                 (folder / (flight.name + ".out")).c_str());
                    return 1;
                }
                // The same flight every time: its mix is read once, from its trace.
                if (!mix.read && outputs.trace) {
                    mix = ReadTickMix(folder / (flight.name + "-trace.txt"), folder / (flight.name + ".out"));
                    if (!mix.read) {
                        std::fprintf(stderr, "sortie bench: the ticks of %s could not be read from its trace\n", argv[i]);
                        return 1;
                    }
                    mixes.push_back(mix);
                }
                flight.pluginNs = PluginNsPerFrame(mix, figures[p]);
                flights.push_back(flight);
            }
        }
    }

    std::printf("sortie bench: skyhatch_sortie, the Linux build, each flight pinned to CPU %d and free on %d CPUs\n"
                "(outputs in %s)\n",
                OnlyCpu(placements[0]), placements[1].count, folder.c_str());
    std::printf("the plug-in's frame by mode, from the frame benchmark in this run (ns, pinned / free):\n ");
    for (int mode = 0; mode < kModes; ++mode) {
        std::printf(" %s %.1f / %.1f%s", kModeShort[mode], figures[0].ns[mode], figures[1].ns[mode],
                    mode + 1 < kModes ? "," : "\n");
    }
    std::printf("the flights' ticks by mode, from their traces:\n");
    for (size_t i = 0; i < mixes.size(); ++i) {
        std::printf("  %-16s", flights[i * std::size(kOutputs) * placements.size()].name.c_str());
        for (int mode = 0; mode < kModes; ++mode) {
            std::printf(" %s %llu%s", kModeShort[mode], static_cast<unsigned long long>(mixes[i].ticks[mode]),
                        mode + 1 < kModes ? "," : "\n");
        }
    }
    std::printf("\n%-16s %-14s %-6s %9s %10s %10s %7s %11s %11s %8s %8s %8s\n", "flight", "outputs", "cpu", "frames",
                "plug-in ns", "sim ns", "ratio", "start-up ms", "picture ms", "peak MB", "trace MB", "pict. MB");
    bool met = true;
    for (const Flight& f : flights) {
        const double ratio = f.pluginNs > 0.0 ? f.framesNs / f.pluginNs : 0.0;
        const bool rowMet = ratio <= 10.0;
        if (f.outputs->limited) met = met && rowMet;
        std::printf("%-16s %-14s %-6s %9llu %10.1f %10.1f %7.2f %11.1f %11.1f %8.1f %8.1f %8.2f  %s\n", f.name.c_str(),
                    f.outputs->name, f.placement->name, static_cast<unsigned long long>(f.frames), f.pluginNs,
                    f.framesNs, ratio, f.startUpMs, f.pictureMs, f.peakMb, f.traceMb, f.pictureMb,
                    f.outputs->limited ? Verdict(rowMet) : "-");
    }
    std::printf("a simulated frame with trace and picture at most 10 times the plug-in's, in every row, pinned and "
                "free: %s\n",
                Verdict(met));

    if (targets && mixes.size() >= 2) {
        // The pinned flights with trace and picture, the first of each script's rows.
        const Flight& shorter = flights[0];
        const Flight& longer = flights[std::size(kOutputs) * placements.size()];
        const double mostMemory = 1.5 * shorter.peakMb + 16.0;
        const double mostSeconds = 10.0 * shorter.seconds;
        std::printf("\nwhat %s may cost against %s (trace and picture, pinned):\n", longer.name.c_str(),
                    shorter.name.c_str());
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
