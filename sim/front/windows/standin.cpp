// The stand-in ScriptHookV.dll: the simulated game and script host of the
// Linux tests, reached by the real plug-in through the host's six exports.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/front/sortie_record.h"
#include "sim/front/windows/standin_api.h"
#include "sim/game/world.h"
#include "sim/language/sortie.h"
#include "sim/standin/host.h"

namespace {

const char kPlatformName[] = "Windows DLL under Wine";

// For every wait (kept only for the detail: the game keeps none of a
// front end's flight) and every sound, in order: how many native calls the
// plug-in had made before it, so a reader can place it among the calls of
// the trace.
std::vector<sim::WaitRecord> hostWaits;
std::vector<uint64_t> callsBeforeWait;
std::vector<uint64_t> callsBeforeSound;

sim::SortieRecord record;
bool detailed = false;  // every wait of the script host in the report

// Only the runner's flight starts a script: it loads the plug-in from
// within StandinRunSortie. A script that registers at any other time was
// loaded by another program, a game most likely, where this DLL stands in
// the real Script Hook V's place and no script will ever run.
bool inRunnersFlight = false;
bool saidWhatItIs = false;

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr,
                            nullptr);
    }
    return bytes;
}

std::wstring ModulePath(HMODULE module) {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size())));
    return path;
}

struct WhatItIs {
    HMODULE self;
    std::wstring program;
    std::wstring script;
};

// ScriptHookV-standin.txt beside the program, on a thread of its own: the
// plug-in registers from its DllMain, under the loader lock, where nothing
// but the plainest calls may run. The thread holds this DLL loaded until
// it is done.
DWORD WINAPI SayWhatItIs(void* parameter) {
    const WhatItIs* what = static_cast<WhatItIs*>(parameter);
    const std::wstring& program = what->program;
    const size_t slash = program.find_last_of(L"\\/");
    const std::wstring file =
        (slash == std::wstring::npos ? std::wstring() : program.substr(0, slash + 1)) + L"ScriptHookV-standin.txt";
    const std::string text =
        "The ScriptHookV.dll beside this program is not Script Hook V.\r\n"
        "\r\n"
        "It is Skyhatch's own stand-in, from Skyhatch-Sim-" SKYHATCH_VERSION_TEXT ".zip, written for\r\n"
        "Skyhatch's simulated game (skyhatch_runner.exe), and it shares nothing with\r\n"
        "Script Hook V but the names of six functions. It runs no script: a script\r\n"
        "registered with it here and will never run. Mods that use more of Script\r\n"
        "Hook V than those six functions do not load beside it.\r\n"
        "\r\n"
        "The program:         " + Utf8(program) + "\r\n"
        "The script's module: " + Utf8(what->script) + "\r\n"
        "\r\n"
        "If this is a game folder, delete this ScriptHookV.dll and put the real\r\n"
        "Script Hook V's ScriptHookV.dll back in its place, from the bin folder of\r\n"
        "Script Hook V's zip. Then delete this file.\r\n";
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(out);
    }
    const HMODULE self = what->self;
    delete what;
    FreeLibraryAndExitThread(self, 0);
}

void SayOnceWhatItIs(void* module) {
    if (inRunnersFlight || saidWhatItIs) return;
    saidWhatItIs = true;
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&SayWhatItIs),
                            &self)) {
        return;
    }
    auto* what = new WhatItIs{self, ModulePath(nullptr), ModulePath(static_cast<HMODULE>(module))};
    HANDLE thread = CreateThread(nullptr, 0, SayWhatItIs, what, 0, nullptr);
    if (thread == nullptr) {
        delete what;
        FreeLibrary(self);
        return;
    }
    CloseHandle(thread);
}

}  // namespace

// The host's six exports (named in ScriptHookV.def).
extern "C" {

void HostScriptRegister(void* module, sim::ScriptFunction scriptMain) {
    sim::HostScriptRegister(module, scriptMain);
    SayOnceWhatItIs(module);
}
void HostScriptUnregister(void* module) { sim::HostScriptUnregister(module); }
void HostScriptWait(uint32_t milliseconds) {
    if (detailed) {
        hostWaits.push_back({sim::world.frame, sim::world.clockMs, milliseconds});
        callsBeforeWait.push_back(sim::world.counts.calls);
    }
    sim::HostScriptWait(milliseconds);
}
void HostNativeInit(uint64_t hash) { sim::BeginNative(hash); }
void HostNativePush64(uint64_t slot) { sim::PushArgument(slot); }
uint64_t* HostNativeCall() { return sim::RunNative(); }

uint64_t StandinGetTickCount64() { return sim::ReadClock(); }

int StandinPlaySoundA(const char* sound, void* module, uint32_t flags) {
    callsBeforeSound.push_back(sim::world.counts.calls);
    sim::RecordSound(reinterpret_cast<uintptr_t>(sound), module, flags);
    return 1;
}

void StandinGetHostState(StandinHostState* state) {
    state->registeredModule = sim::host.registeredModule;
    state->registeredScript = reinterpret_cast<void*>(sim::host.registeredScript);
    state->unregisteredModule = sim::host.unregisteredModule;
    state->registerCalls = sim::host.registerCalls;
    state->unregisterCalls = sim::host.unregisterCalls;
    state->nativeCalls = sim::world.counts.calls;
    state->waits = sim::world.counts.waits;
    state->clockReads = sim::world.clockReads;
    state->sounds = sim::world.sounds.size();
}

void StandinStopScript() { sim::StopScript(); }

int StandinCheckSortie(const char* text, size_t size, char* error, size_t errorSize) {
    std::vector<sim::SortieStep> steps;
    std::string why;
    if (sim::ParseSortie(std::string(text, size), steps, why)) return 0;
    if (errorSize > 0) std::snprintf(error, errorSize, "%s", why.c_str());
    return 2;
}

size_t StandinSortieReference(char* text, size_t size) {
    std::string reference = sim::SortieReference();
    if (size > 0) std::snprintf(text, size, "%s", reference.c_str());
    return reference.size();
}

int StandinWriteSortieSvg(const char* path, const char* script, const char* ini) {
    return record.WritePicture(std::filesystem::u8path(path), script, ini) ? 0 : 1;
}

int StandinRecordFlight(const char* tracePath, int forPicture, int detail) {
    if (!record.TraceTo(std::filesystem::u8path(tracePath != nullptr ? tracePath : ""))) return 1;
    detailed = detail != 0;
    record.Begin(forPicture != 0);
    return 0;
}

int StandinEndFlight() { return record.End() ? 0 : 1; }

}  // extern "C"

namespace {

// The log as the plug-in wrote it, with its Windows line ends shown as plain
// line ends, so the report reads the same as the Linux build's.
std::string ReadLogLines() {
    std::ifstream file("Skyhatch.log", std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lines += text[i];
    }
    return lines;
}

std::string HostDetail(bool waits) {
    std::string out = "=== script host ===\n";
    char line[200];
    // "after N calls": the call trace's first N lines came before it.
    auto after = [](const std::vector<size_t>& counts, size_t i) {
        return i < counts.size() ? " after " + std::to_string(counts[i]) + " calls" : std::string();
    };
    if (waits) {
        for (size_t i = 0; i < hostWaits.size(); ++i) {
            const sim::WaitRecord& wait = hostWaits[i];
            std::snprintf(line, sizeof line, "frame %6llu  %8llu ms  scriptWait(%u)",
                          static_cast<unsigned long long>(wait.frame),
                          static_cast<unsigned long long>(wait.clockMs), wait.milliseconds);
            out += line + after(callsBeforeWait, i) + "\n";
        }
    }
    for (size_t i = 0; i < sim::world.sounds.size(); ++i) {
        const sim::SoundCall& sound = sim::world.sounds[i];
        std::snprintf(line, sizeof line, "frame %6llu  %8llu ms  PlaySoundA(%llu, 0x%016llX, 0x%08X)",
                      static_cast<unsigned long long>(sound.frame),
                      static_cast<unsigned long long>(sound.clockMs),
                      static_cast<unsigned long long>(sound.name),
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(sound.module)),
                      sound.flags);
        out += line + after(callsBeforeSound, i) + "\n";
    }
    std::snprintf(line, sizeof line, "clock reads       %llu\n",
                  static_cast<unsigned long long>(sim::world.clockReads));
    out += line;
    return out;
}

}  // namespace

extern "C" int StandinRunSortie(const char* text, size_t size, const StandinRunnerPlatform* runner, char* errorText,
                                size_t errorSize) {
    auto fail = [errorText, errorSize](const std::string& why, int status) {
        if (errorSize > 0) std::snprintf(errorText, errorSize, "%s", why.c_str());
        return status;
    };
    std::vector<sim::SortieStep> steps;
    std::string error;
    if (!sim::ParseSortie(std::string(text, size), steps, error)) return fail(error, 2);

    sim::SortiePlatform platform;
    platform.name = kPlatformName;
    platform.load = [runner] { runner->load(runner->context); };
    platform.unload = [runner] { runner->unload(runner->context); };
    platform.readLog = ReadLogLines;
    platform.note = [runner](const std::string& note) { runner->note(runner->context, note.data(), note.size()); };
    inRunnersFlight = true;
    const bool flown = sim::RunSortie(steps, platform, error);
    inRunnersFlight = false;
    return flown ? 0 : fail(error, 1);
}

extern "C" void StandinPrintReport(const StandinRunnerPlatform* runner, const char* fileLines) {
    std::vector<std::string> lines;
    std::istringstream given(fileLines != nullptr ? fileLines : "");
    for (std::string line; std::getline(given, line);) lines.push_back(line);
    std::ostringstream report;
    sim::PrintSortieReport(report, kPlatformName, ReadLogLines(), HostDetail(detailed), lines);
    const std::string text = report.str();
    runner->write(runner->context, text.data(), text.size());
}
