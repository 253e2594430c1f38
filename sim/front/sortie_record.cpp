// A front end's flight record: the trace as it goes, the picture's marks kept.
#include "sim/front/sortie_record.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>

#include "sim/picture/sortie_svg.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace sim {

namespace {

// The buffer holds this much; once a frame ends with more than a chunk in
// it, the whole frames go to the file in one write.
constexpr size_t kPendingBytes = 1u << 20;
constexpr size_t kChunkBytes = 256u << 10;

// What a crash writes, as the record last left it: set while a flight is
// traced, and read by the crash's own handler, which may use nothing that
// could be half changed when the crash came.
struct CrashTrace {
    TraceFile* file = nullptr;
    const char* text = nullptr;
    std::atomic<size_t> size{0};
    std::atomic<size_t> frameStart{0};
    std::atomic<uint64_t> latestFrame{0};
    std::atomic<bool> written{false};
};
CrashTrace crashTrace;

// The lines of the frames the game has finished: all of them once it has
// gone on past the frame of the last line, else those before that frame's.
void WriteTraceOfCrash() {
    if (crashTrace.file == nullptr || crashTrace.written.exchange(true)) return;
    const size_t size = crashTrace.latestFrame.load(std::memory_order_relaxed) < world.frame
                            ? crashTrace.size.load(std::memory_order_relaxed)
                            : crashTrace.frameStart.load(std::memory_order_relaxed);
    crashTrace.file->Write(crashTrace.text, size);
}

// The test-only switch that makes the game crash: SKYHATCH_SIM_CRASH set to
// "fault@N" or "overflow@N", N the sequence number of the call it crashes in.
void ReadCrashSwitch() {
    const char* text = std::getenv("SKYHATCH_SIM_CRASH");
    if (text == nullptr) return;
    const char* at = std::strchr(text, '@');
    if (at == nullptr) return;
    const std::string kind(text, static_cast<size_t>(at - text));
    world.crash = kind == "fault" ? GameCrash::Fault : kind == "overflow" ? GameCrash::StackOverflow : GameCrash::None;
    world.crashAtCall = std::strtoull(at + 1, nullptr, 10);
}

#ifdef _WIN32

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// The stand-in DLL's last word on an exception no one handled; whatever
// filter was there before has its say after it.
LONG WINAPI WriteTraceOnCrash(EXCEPTION_POINTERS* exception) {
    WriteTraceOfCrash();
    return previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void WatchForCrash() { previousFilter = SetUnhandledExceptionFilter(WriteTraceOnCrash); }
void StopWatchingForCrash() { SetUnhandledExceptionFilter(previousFilter); }

#else

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction previousActions[std::size(kFatalSignals)];
// A fault may be the script running off its own stack, so the handler runs
// on a stack of its own, unless one is already set (as AddressSanitizer sets one).
alignas(16) char crashStack[256u << 10];

void WriteTraceOnCrash(int signal, siginfo_t* info, void* context) {
    WriteTraceOfCrash();
    // Then what would have happened without us: the handler there was before
    // (the sanitizer's report), or the signal's own end of the process.
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        if (kFatalSignals[i] != signal) continue;
        const struct sigaction& previous = previousActions[i];
        sigaction(signal, &previous, nullptr);
        if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
        if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
            return;
        }
    }
    struct sigaction fallBack {};
    fallBack.sa_handler = SIG_DFL;
    sigaction(signal, &fallBack, nullptr);
    raise(signal);
}

void WatchForCrash() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t own{};
        own.ss_sp = crashStack;
        own.ss_size = sizeof crashStack;
        sigaltstack(&own, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = WriteTraceOnCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &action, &previousActions[i]);
}

void StopWatchingForCrash() {
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &previousActions[i], nullptr);
}

#endif

}  // namespace

#ifdef _WIN32

bool TraceFile::Open(const std::filesystem::path& path) {
    HANDLE opened = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    handle = opened == INVALID_HANDLE_VALUE ? nullptr : opened;
    return handle != nullptr;
}
bool TraceFile::IsOpen() const { return handle != nullptr; }
bool TraceFile::Write(const char* text, size_t size) {
    while (size > 0) {
        const DWORD part = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD done = 0;
        if (!WriteFile(handle, text, part, &done, nullptr) || done == 0) return false;
        text += done;
        size -= done;
    }
    return true;
}
bool TraceFile::Close() {
    const bool closed = CloseHandle(handle) != 0;
    handle = nullptr;
    return closed;
}

#else

bool TraceFile::Open(const std::filesystem::path& path) {
    descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return descriptor >= 0;
}
bool TraceFile::IsOpen() const { return descriptor >= 0; }
// write(2) alone: a crash's handler calls it too.
bool TraceFile::Write(const char* text, size_t size) {
    while (size > 0) {
        const ssize_t done = write(descriptor, text, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        text += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}
bool TraceFile::Close() {
    const bool closed = close(descriptor) == 0;
    descriptor = -1;
    return closed;
}

#endif

SortieRecord::SortieRecord() : pending(new char[kPendingBytes]) {}

// A flight never ended (the stand-in DLL's record lives as long as the
// DLL) still leaves its whole trace, as a file stream would have; the game
// may be gone by now, so only the file is seen to.
SortieRecord::~SortieRecord() {
    if (!file.IsOpen()) return;
    if (crashTrace.file == &file) {
        StopWatchingForCrash();
        crashTrace.file = nullptr;
    }
    WritePending();
    file.Close();
}

bool SortieRecord::TraceTo(const std::filesystem::path& path) {
    if (path.empty()) return true;
    return file.Open(path);
}

void SortieRecord::Begin(bool forPicture) {
    picture = forPicture ? std::make_unique<picture::FigureRecorder>() : nullptr;
    // The trace writes each call down as it comes, and the picture's recorder
    // keeps only what it can show.
    world.recording = Recording::Streamed;
    world.onCall = [this](const CallRecord& call) {
        if (file.IsOpen()) Trace(call);
        if (picture) picture->Take(call);
    };
    ReadCrashSwitch();
    if (file.IsOpen() && crashTrace.file == nullptr) {
        crashTrace.text = pending.get();
        crashTrace.written = false;
        crashTrace.file = &file;
        WatchForCrash();
    }
}

void SortieRecord::Trace(const CallRecord& call) {
    if (call.frame != latestFrame) {
        if (pendingSize >= kChunkBytes) WritePending();
        frameStart = pendingSize;
        latestFrame = call.frame;
    }
    char* const buffer = pending.get();
    char* end = WriteTraceLine(buffer + pendingSize, buffer + kPendingBytes, prefix, call);
    if (end == nullptr) {
        // A frame of more lines than the buffer holds: its start goes out
        // unfinished, and a line longer than the buffer goes on its own.
        WritePending();
        end = WriteTraceLine(buffer, buffer + kPendingBytes, prefix, call);
        if (end == nullptr) {
            const std::string line = DescribeCall(call) + "\n";
            traceFailed = !file.Write(line.data(), line.size()) || traceFailed;
            return;
        }
    }
    pendingSize = static_cast<size_t>(end - buffer);
    std::atomic_signal_fence(std::memory_order_release);
    crashTrace.latestFrame.store(latestFrame, std::memory_order_relaxed);
    crashTrace.frameStart.store(frameStart, std::memory_order_relaxed);
    crashTrace.size.store(pendingSize, std::memory_order_relaxed);
}

// Writes out what is pending and starts the buffer afresh.
void SortieRecord::WritePending() {
    traceFailed = !file.Write(pending.get(), pendingSize) || traceFailed;
    pendingSize = 0;
    frameStart = 0;
    crashTrace.size.store(0, std::memory_order_relaxed);
    crashTrace.frameStart.store(0, std::memory_order_relaxed);
}

bool SortieRecord::End() {
    world.onCall = nullptr;
    if (!file.IsOpen()) return true;
    if (crashTrace.file == &file) {
        StopWatchingForCrash();
        crashTrace.file = nullptr;
    }
    WritePending();
    const bool closed = file.Close();
    return closed && !traceFailed;
}

bool SortieRecord::WritePicture(const std::filesystem::path& path, const std::string& script,
                                const std::string& ini) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (picture) {
        out << picture::RenderSortieSvg(*picture, world, script, ini);
    } else {
        out << picture::RenderSortieSvg(world, script, ini);
    }
    out.close();
    return !out.fail();
}

void PrintSortieReport(std::ostream& out, const std::string& platformName, const std::string& log,
                       const std::string& between, const std::vector<std::string>& fileLines) {
    PrintFlightLog(out, platformName, log);
    out << between;
    PrintFlightSummary(out, fileLines);
}

}  // namespace sim
