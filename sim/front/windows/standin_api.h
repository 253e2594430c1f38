// The plain C interface between skyhatch_runner.exe and the stand-in
// ScriptHookV.dll, beside the six functions the plug-in imports. Both sides
// link their own C++ runtime, so only C types cross.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// What the host has been asked so far.
struct StandinHostState {
    void* registeredModule;
    void* registeredScript;
    void* unregisteredModule;
    int32_t registerCalls;
    int32_t unregisterCalls;
    uint64_t nativeCalls;
    uint64_t waits;
    uint64_t clockReads;
    uint64_t sounds;
};
void StandinGetHostState(struct StandinHostState* state);

// Replacements the runner writes into the plug-in's import address table:
// the simulated game clock and the sound recorder.
uint64_t StandinGetTickCount64(void);
int StandinPlaySoundA(const char* sound, void* module, uint32_t flags);

// The runner's half of a sortie: loading and unloading the plug-in, and
// printing: the report (write) and the flight's notes as it goes, each one
// line without its line end, for stderr (note). Every callback gets the
// context back.
struct StandinRunnerPlatform {
    void* context;
    void (*load)(void* context);
    void (*unload)(void* context);
    void (*write)(void* context, const char* text, size_t size);
    void (*note)(void* context, const char* text, size_t size);
};

// Every path that crosses here is UTF-8.

// Checks a sortie script without running anything: 0 when it is well formed,
// else 2 with "line N: why" (NUL-terminated, cut to fit) in `error`.
int StandinCheckSortie(const char* text, size_t size, char* error, size_t errorSize);

// The record of the flight to come: each native call is written to the
// trace file at `tracePath` as it is made (none when NULL), and to the
// picture's recorder when `forPicture` is not 0; the game keeps none. With
// `detail` the stand-in keeps every wait of the script host for the report.
// Returns 0, or 1 when the trace file cannot be written.
int StandinRecordFlight(const char* tracePath, int forPicture, int detail);

// Flies a sortie script. Returns 0 when the sortie ran, 1 when the flight
// failed (the game refused something the plug-in did), 2 when the script is
// refused; for 1 and 2, "line N: why" (NUL-terminated, cut to fit) is in `error`.
int StandinRunSortie(const char* text, size_t size, const struct StandinRunnerPlatform* platform,
                     char* error, size_t errorSize);

// The flight's record closed: calls are traced no more. Returns 0, or 1 when
// some of the trace could not be written.
int StandinEndFlight(void);

// Prints the report of the flight: Skyhatch.log as the plug-in wrote it in
// the current folder, what the script host saw (every wait, when the record
// was made with `detail`, and every sound, each with the number of native
// calls made before it), and the summary, closed by `fileLines` (lines, each
// ending in a line feed).
void StandinPrintReport(const struct StandinRunnerPlatform* platform, const char* fileLines);

// The sortie language's reference, NUL-terminated and cut to fit into `text`.
// Returns its whole length.
size_t StandinSortieReference(char* text, size_t size);

// Draws the sortie flown so far (what the picture's recorder kept of it) as an SVG
// picture into the file at `path`, its header naming the script's and the
// Skyhatch.ini's files. Returns 0, or 1 if the file cannot be written.
int StandinWriteSortieSvg(const char* path, const char* script, const char* ini);

// Ends the script fibre (if it runs); the plug-in is never resumed again.
void StandinStopScript(void);

#ifdef __cplusplus
}
#endif
