// skyhatch_runner.exe: the game's side of Skyhatch under Wine. It loads the
// real Skyhatch.asi from its own folder (or, run from dist/sim, the folder
// above), next to the stand-in ScriptHookV.dll (the loader binds the plug-in's
// host imports to it), leads the plug-in's clock and sound imports into the
// simulated game, and flies a sortie script through the stand-in. Every step
// it takes is printed as a "runner:" line.
//
//   skyhatch_runner.exe SCRIPT [--ini FILE] [--svg FILE] [--trace FILE] [--log FILE] [--check]
//   skyhatch_runner.exe --help
//
// The options, files and the whole sequence are skyhatch_sortie's
// (front_end.h): the flight runs in a scratch folder of its own, and without
// --ini the plug-in reads the shipped Skyhatch.ini beside the runner or in
// the folder above. Every error goes to stderr with the Linux build's text
// and exit status: a refused script ("SCRIPT: line N: why", 2) before
// anything is loaded, a failed flight ("SCRIPT: line N: why", 1) after the
// report; the flight's notes go there too, as they come, in the Linux
// build's words. It reads its command line and paths as Windows holds them,
// in UTF-16, and speaks UTF-8: what it writes to pipes and files, and to a
// console, whose code page it sets for the run. --check adds the facts the
// end-to-end tests read: the release sound resource and every wait. The Wine checks also name --facts
// FILE, which --help leaves out: what the runner did, as key=value lines
// (runner_facts.h), for them to read instead of its steps.
//
// Index of this file:
//   [SECTION] UTF-8, to and from Windows' UTF-16 (Utf8, Wide, Utf8Arguments, Utf8Console)
//   [SECTION] The runner and the lines of its steps (Runner, Say, Fail)
//   [SECTION] Where its files are (FileBesideRunner)
//   [SECTION] Never in a game folder (RefuseGameFolder)
//   [SECTION] The plug-in's imports, counted and rewritten (CountBoundImports, RewriteImport)
//   [SECTION] What the host saw, and the release sound (HostCallsBetween, ReportReleaseSound)
//   [SECTION] Loading and unloading the plug-in (RewriteSystemImports, StartAndEndAThread, Load, Unload)
//   [SECTION] The report, the notes and the script, through the stand-in DLL (Write, Note, Reference, CheckScript)
//   [SECTION] main: the front ends' sequence with the runner's hooks (FlyFromCommandLine)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "sim/front/front_end.h"
#include "sim/front/windows/runner_facts.h"
#include "sim/front/windows/standin_api.h"

namespace {

//-----------------------------------------------------------------------------
// [SECTION] UTF-8, to and from Windows' UTF-16
//-----------------------------------------------------------------------------

// The names a modder gives, and the runner's own folder, may hold any
// character; the ANSI code page holds few of them, so the runner takes
// nothing through it. The front ends' sequence works in UTF-8, as the Linux
// build does, and a path is made from it with u8path.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], size, nullptr, nullptr);
    return utf8;
}

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &text[0], size);
    return text;
}

// The arguments as the modder typed them, each in UTF-8.
std::vector<std::string> Utf8Arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide != nullptr && i < count; ++i) arguments.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

// A console shows the bytes written to it in its output code page: UTF-8 for
// the run, and the modder's own again after it. Pipes and files take the
// bytes as they are.
class Utf8Console {
public:
    Utf8Console() {
        DWORD mode = 0;
        if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
            !GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
            return;
        }
        before = GetConsoleOutputCP();
        if (before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) set = true;
    }
    ~Utf8Console() {
        if (set) SetConsoleOutputCP(before);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT before = 0;
    bool set = false;
};

//-----------------------------------------------------------------------------
// [SECTION] The runner and the lines of its steps
//-----------------------------------------------------------------------------

const sim::SortieTool kTool{"skyhatch_runner", "the Skyhatch.asi beside it (or in the folder above it)", true,
                            "its own steps, Skyhatch.log, what the script host saw and a summary of the flight"};

struct Runner {
    std::string asi;  // the Skyhatch.asi it loads
    std::string script;  // as its errors and notes name it
    bool check = false;
    HMODULE plugin = nullptr;
    int failures = 0;
};

void Say(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void Say(const char* format, ...) {
    std::fputs("runner: ", stdout);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A step of the runner's own that failed: said in its place among the steps,
// and on stderr, where errors are looked for.
void Fail(Runner& runner, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
void Fail(Runner& runner, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Say("%s", text);
    std::fprintf(stderr, "skyhatch_runner: %s\n", text);
    runner.failures += 1;
}

std::string Hex(const void* pointer) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Where its files are
//-----------------------------------------------------------------------------

std::filesystem::path OwnFolder() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()))) == path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(length);
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::filesystem::path(L".") : std::filesystem::path(path.substr(0, slash));
}

// The runner's own folder, as in a game folder, then the one above it, as in
// dist/ (which holds dist/sim/): the first that holds the file, else the own.
std::string FileBesideRunner(const char* name, std::vector<std::filesystem::path>* places = nullptr) {
    const std::filesystem::path own = OwnFolder();
    const std::filesystem::path candidates[] = {own / name, own.parent_path() / name};
    if (places != nullptr) places->assign(std::begin(candidates), std::end(candidates));
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(candidate, ignored)) return candidate.u8string();
    }
    return candidates[0].u8string();
}

//-----------------------------------------------------------------------------
// [SECTION] Never in a game folder
//-----------------------------------------------------------------------------

// The stand-in ScriptHookV.dll beside the runner exports only the six
// functions Skyhatch uses: in a game folder it would take the real Script
// Hook V's place, and other mods would fail to load beside it, for a reason
// a player cannot see. So the runner does not run from a folder that holds
// the game's program, nor take Skyhatch.asi or the shipped Skyhatch.ini from
// the folder above when that one holds it (whether or not --ini is given:
// its options are not read yet). True, and said on stderr, when it refuses.
bool RefuseGameFolder(const std::string& asi) {
    const std::filesystem::path own = OwnFolder();
    std::vector<std::filesystem::path> folders = {own};
    for (const std::string& taken : {asi, FileBesideRunner("Skyhatch.ini")}) {
        const std::filesystem::path folder = std::filesystem::u8path(taken).parent_path();
        if (folder != own) folders.push_back(folder);
    }
    for (const std::filesystem::path& folder : folders) {
        for (const char* game : {"GTA5.exe", "GTA5_Enhanced.exe"}) {
            std::error_code ignored;
            if (!std::filesystem::exists(folder / game, ignored)) continue;
            const std::string found = (folder / game).u8string();
            sim::RunnerFacts({{"game_exe", found}});
            std::fprintf(stderr,
                         "skyhatch_runner: not flown: %s is there, so that is a game folder, and the runner\n"
                         "neither flies in one nor takes Skyhatch.asi or Skyhatch.ini from one.\n"
                         "The ScriptHookV.dll beside skyhatch_runner.exe is Skyhatch's own stand-in, not Script Hook V,\n"
                         "and other mods do not load beside it. Keep skyhatch_runner.exe, that ScriptHookV.dll,\n"
                         "Skyhatch.asi and Skyhatch.ini together in a folder of their own; if that ScriptHookV.dll\n"
                         "went into a game folder, put the real Script Hook V's ScriptHookV.dll back there.\n",
                         found.c_str());
            return true;
        }
    }
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] The plug-in's imports, counted and rewritten
//-----------------------------------------------------------------------------

const IMAGE_NT_HEADERS64* Headers(HMODULE module) {
    auto base = reinterpret_cast<const unsigned char*>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
}

bool Inside(const void* pointer, HMODULE module) {
    auto p = reinterpret_cast<uintptr_t>(pointer);
    auto base = reinterpret_cast<uintptr_t>(module);
    return module != nullptr && p >= base && p - base < Headers(module)->OptionalHeader.SizeOfImage;
}

// The module's imports from `dll`: how many it names, and how many of its
// import address table entries the loader bound into that DLL. (A name the DLL
// does not export is bound to a stub elsewhere and fails only when called.)
void CountBoundImports(HMODULE module, const char* dll, int& names, int& bound) {
    names = 0;
    bound = 0;
    HMODULE target = GetModuleHandleA(dll);
    auto base = reinterpret_cast<const unsigned char*>(module);
    const IMAGE_DATA_DIRECTORY& directory =
        Headers(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return;
    auto descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
    for (; descriptor->Name != 0; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0) continue;
        auto slots = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + descriptor->FirstThunk);
        for (; slots->u1.Function != 0; ++slots) {
            names += 1;
            if (Inside(reinterpret_cast<const void*>(slots->u1.Function), target)) bound += 1;
        }
    }
}

// Points the module's import of `function` from `dll` at `replacement`, in its
// import address table. False if the module does not import it by name.
bool RewriteImport(HMODULE module, const char* dll, const char* function, const void* replacement) {
    auto base = reinterpret_cast<unsigned char*>(module);
    const IMAGE_DATA_DIRECTORY& directory =
        Headers(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return false;
    auto descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
    for (; descriptor->Name != 0; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0) continue;
        if (descriptor->OriginalFirstThunk == 0) continue;
        auto names = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + descriptor->OriginalFirstThunk);
        auto slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal)) continue;
            auto byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD protection;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection)) {
                return false;
            }
            slots->u1.Function = reinterpret_cast<ULONGLONG>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] What the host saw, and the release sound
//-----------------------------------------------------------------------------

StandinHostState HostState() {
    StandinHostState state;
    StandinGetHostState(&state);
    return state;
}

uint64_t HostCallsBetween(const StandinHostState& before, const StandinHostState& after) {
    return static_cast<uint64_t>(after.registerCalls - before.registerCalls) +
           static_cast<uint64_t>(after.unregisterCalls - before.unregisterCalls) +
           (after.nativeCalls - before.nativeCalls) + (after.waits - before.waits) +
           (after.clockReads - before.clockReads) + (after.sounds - before.sounds);
}

DWORD WINAPI DoNothing(void* /*parameter*/) { return 0; }

BOOL CALLBACK AddLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
}

uint32_t Little(const unsigned char* bytes, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

std::string FourCc(const unsigned char* bytes) {
    return "\"" + std::string(reinterpret_cast<const char*>(bytes), 4) + "\"";
}

// The release sound as PlaySoundA finds it: named type "WAVE", id 101.
void ReportReleaseSound(HMODULE module) {
    std::vector<WORD> languages;
    EnumResourceLanguagesA(module, "WAVE", MAKEINTRESOURCEA(101), AddLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    std::string languageList;
    for (WORD language : languages) languageList += " " + std::to_string(language);
    const std::string languageFact = languageList.empty() ? "" : languageList.substr(1);

    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(101), "WAVE");
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    auto bytes = static_cast<const unsigned char*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    DWORD size = resource != nullptr ? SizeofResource(module, resource) : 0;
    if (bytes == nullptr || size < 44) {
        Say("resource WAVE 101: not found (languages:%s)", languageList.c_str());
        sim::RunnerFacts({{"sound_resource_languages", languageFact}, {"sound_resource_bytes", "0"}});
        return;
    }
    const unsigned char* h = bytes;
    std::string header = FourCc(h) + " " + std::to_string(Little(h + 4, 4)) + " " + FourCc(h + 8) + " " +
                         FourCc(h + 12) + " " + std::to_string(Little(h + 16, 4));
    const int fieldSizes[] = {2, 2, 4, 4, 2, 2};
    int offset = 20;
    for (int fieldSize : fieldSizes) {
        header += " " + std::to_string(Little(h + offset, fieldSize));
        offset += fieldSize;
    }
    header += " " + FourCc(h + 36) + " " + std::to_string(Little(h + 40, 4));
    Say("resource WAVE 101: languages%s, %lu bytes, header %s", languageList.c_str(),
        static_cast<unsigned long>(size), header.c_str());
    sim::RunnerFacts({{"sound_resource_languages", languageFact},
                      {"sound_resource_bytes", std::to_string(size)},
                      {"sound_resource_header", header}});
}

//-----------------------------------------------------------------------------
// [SECTION] Loading and unloading the plug-in
//-----------------------------------------------------------------------------

// The clock and the sound lead into the simulated game, as the game's own
// process would lead them to Windows.
void RewriteSystemImports(Runner& runner, HMODULE module) {
    bool clock = RewriteImport(module, "KERNEL32.dll", "GetTickCount64",
                               reinterpret_cast<const void*>(&StandinGetTickCount64));
    bool sound = RewriteImport(module, "WINMM.dll", "PlaySoundA",
                               reinterpret_cast<const void*>(&StandinPlaySoundA));
    sim::RunnerFacts({{"clock_import_rewritten", clock ? "1" : "0"},
                      {"sound_import_rewritten", sound ? "1" : "0"}});
    if (clock && sound) {
        Say("imports rewritten: GetTickCount64 (KERNEL32.dll) -> simulated clock, "
            "PlaySoundA (WINMM.dll) -> sound recorder");
    } else {
        Fail(runner, "imports not rewritten:%s%s", clock ? "" : " GetTickCount64 (KERNEL32.dll)",
             sound ? "" : " PlaySoundA (WINMM.dll)");
    }
}

// Windows tells every loaded library of a new thread and of its end.
void StartAndEndAThread(Runner& runner) {
    StandinHostState beforeThread = HostState();
    HANDLE thread = CreateThread(nullptr, 0, DoNothing, nullptr, 0, nullptr);
    if (thread == nullptr) {
        Fail(runner, "CreateThread failed, error %lu", GetLastError());
        return;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    const uint64_t hostCalls = HostCallsBetween(beforeThread, HostState());
    Say("thread attach and detach: host calls %llu", static_cast<unsigned long long>(hostCalls));
    sim::RunnerFacts({{"thread_host_calls", std::to_string(hostCalls)}});
}

void Load(void* context) {
    Runner& runner = *static_cast<Runner*>(context);
    if (runner.plugin != nullptr) {
        Say("load: Skyhatch.asi is loaded already");
        return;
    }
    const std::string& path = runner.asi;
    StandinHostState before = HostState();
    HMODULE module = LoadLibraryW(Wide(path).c_str());
    if (module == nullptr) {
        Fail(runner, "LoadLibraryW(\"%s\") failed, error %lu", path.c_str(), GetLastError());
        return;
    }
    runner.plugin = module;
    StandinHostState loaded = HostState();
    Say("LoadLibraryW(\"%s\") -> %s, image of %lu bytes", path.c_str(), Hex(module).c_str(),
        static_cast<unsigned long>(Headers(module)->OptionalHeader.SizeOfImage));
    Say("scriptRegister calls %d: module %s, script %s", loaded.registerCalls - before.registerCalls,
        Hex(loaded.registeredModule).c_str(), Hex(loaded.registeredScript).c_str());
    int names = 0;
    int bound = 0;
    CountBoundImports(module, "ScriptHookV.dll", names, bound);
    Say("imports from ScriptHookV.dll: %d, bound into ScriptHookV.dll: %d", names, bound);
    sim::RunnerFacts({{"module", Hex(module)},
                      {"image", std::to_string(Headers(module)->OptionalHeader.SizeOfImage)},
                      {"register_calls", std::to_string(loaded.registerCalls - before.registerCalls)},
                      {"registered_module", Hex(loaded.registeredModule)},
                      {"registered_script", Hex(loaded.registeredScript)},
                      {"host_imports", std::to_string(names)},
                      {"host_imports_bound", std::to_string(bound)}});

    RewriteSystemImports(runner, module);
    StartAndEndAThread(runner);
    if (runner.check) ReportReleaseSound(module);
}

void Unload(void* context) {
    Runner& runner = *static_cast<Runner*>(context);
    if (runner.plugin == nullptr) {
        Say("unload: Skyhatch.asi is not loaded");
        return;
    }
    StandinHostState before = HostState();
    BOOL freed = FreeLibrary(runner.plugin);
    runner.plugin = nullptr;
    StandinHostState after = HostState();
    Say("FreeLibrary -> %d; scriptUnregister calls %d: module %s", freed ? 1 : 0,
        after.unregisterCalls - before.unregisterCalls, Hex(after.unregisteredModule).c_str());
    sim::RunnerFacts({{"freed", freed ? "1" : "0"},
                      {"unregister_calls", std::to_string(after.unregisterCalls - before.unregisterCalls)},
                      {"unregistered_module", Hex(after.unregisteredModule)}});
}

//-----------------------------------------------------------------------------
// [SECTION] The report, the notes and the script, through the stand-in DLL
//-----------------------------------------------------------------------------

void Write(void* /*context*/, const char* text, size_t size) {
    std::fwrite(text, 1, size, stdout);
    std::fflush(stdout);
}

void Note(void* context, const char* text, size_t size) {
    const Runner& runner = *static_cast<Runner*>(context);
    std::fprintf(stderr, "%s: %.*s\n", runner.script.c_str(), static_cast<int>(size), text);
    std::fflush(stderr);
}

std::string Reference() {
    std::string reference(StandinSortieReference(nullptr, 0) + 1, '\0');
    StandinSortieReference(&reference[0], reference.size());
    reference.pop_back();
    return reference;
}

bool CheckScript(const std::string& script, std::string& error) {
    std::vector<char> why(8192, '\0');
    if (StandinCheckSortie(script.data(), script.size(), why.data(), why.size()) == 0) return true;
    error = why.data();
    return false;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] main: the front ends' sequence with the runner's hooks
//-----------------------------------------------------------------------------

int main() {
    // The report's and the errors' lines end in a bare line feed, as on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const Utf8Console console;
    std::vector<std::string> arguments = Utf8Arguments();
    std::vector<char*> argumentPointers;
    for (std::string& argument : arguments) argumentPointers.push_back(&argument[0]);
    argumentPointers.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    char** argv = argumentPointers.data();

    Runner runner;
    if (!sim::TakeRunnerFactsOption(argc, argv)) return 2;
    runner.asi = FileBesideRunner("Skyhatch.asi");
    if (RefuseGameFolder(runner.asi)) return 2;
    std::string script;
    StandinRunnerPlatform platform{&runner, Load, Unload, Write, Note};

    sim::FrontEnd front{};
    front.tool = kTool;
    FileBesideRunner("Skyhatch.ini", &front.shippedIni);
    front.reference = Reference;
    front.check = [&script](const std::string& text, std::string& error) {
        script = text;
        return CheckScript(script, error);
    };
    front.record = [&runner](const sim::SortieOptions& options) {
        runner.check = options.check;
        const std::string trace = options.trace.path.u8string();
        return StandinRecordFlight(options.trace.Named() ? trace.c_str() : nullptr, options.svg.Named() ? 1 : 0,
                                   runner.check ? 1 : 0) == 0;
    };
    front.entered = [&runner](const sim::SortieOptions& options, const sim::ScratchFolder& scratch,
                              const sim::SortieIni& ini) {
        runner.script = options.script.given;
        Say("flying %s with %s", runner.script.c_str(), runner.asi.c_str());
        Say("in the scratch folder %s, with %s%s%s%s", scratch.Path().u8string().c_str(), ini.read.c_str(),
            ini.path.empty() ? "" : " (", ini.path.u8string().c_str(), ini.path.empty() ? "" : ")");
        sim::RunnerFacts({{"asi", runner.asi}, {"ini", ini.path.u8string()}, {"scratch", scratch.Path().u8string()}});
    };
    front.fly = [&](const sim::SortieOptions&, std::string& error) {
        std::vector<char> why(8192, '\0');
        const int result = StandinRunSortie(script.data(), script.size(), &platform, why.data(), why.size());
        error = why.data();
        return result;
    };
    front.stop = [&runner] {
        if (runner.plugin == nullptr) return;
        // A script that never unloads: the game exits with the plug-in loaded.
        StandinStopScript();
        Unload(&runner);
    };
    front.endRecord = [] { return StandinEndFlight() == 0; };
    front.writePicture = [](const sim::NamedFile& svg, const std::string& scriptName, const std::string& iniName) {
        if (StandinWriteSortieSvg(svg.path.u8string().c_str(), scriptName.c_str(), iniName.c_str()) != 0) return false;
        Say("picture of the sortie written to %s", svg.given.c_str());
        return true;
    };
    front.report = [&platform](const std::vector<std::string>& fileLines) {
        std::string lines;
        for (const std::string& line : fileLines) lines += line + "\n";
        StandinPrintReport(&platform, lines.c_str());
    };
    front.finish = [&runner] { return runner.failures == 0; };
    return sim::FlyFromCommandLine(front, argc, argv);
}
