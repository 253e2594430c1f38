/* A program other than the runner that loads the stand-in ScriptHookV.dll,
 * as a game would: the DLL alone, then Skyhatch.asi beside it, which
 * registers its script; then the plug-in freed and loaded again, a second
 * registration. It says on stdout what the stand-in left beside it and what
 * its host was asked, for tests/wine/checks/standin.sh to read. The stand-in
 * speaks on a thread of its own, so each look waits for it a while. */
#include <windows.h>

#include <stdio.h>

#include "sim/front/windows/standin_api.h"

typedef void (*GetHostState)(struct StandinHostState* state);

static const char kSaid[] = "ScriptHookV-standin.txt";

/* Whether the stand-in's file is there within `ms` milliseconds. */
static int Said(int ms) {
    int waited;
    for (waited = 0; waited <= ms; waited += 10) {
        if (GetFileAttributesA(kSaid) != INVALID_FILE_ATTRIBUTES) return 1;
        Sleep(10);
    }
    return 0;
}

int main(void) {
    HMODULE host = LoadLibraryA("ScriptHookV.dll");
    HMODULE plugin;
    GetHostState state;
    struct StandinHostState seen;
    if (host == NULL) {
        printf("loader: ScriptHookV.dll not loaded, error %lu\n", GetLastError());
        return 1;
    }
    printf("loader: ScriptHookV.dll alone: %s\n", Said(1000) ? kSaid : "nothing");

    plugin = LoadLibraryA("Skyhatch.asi");
    if (plugin == NULL) {
        printf("loader: Skyhatch.asi not loaded, error %lu\n", GetLastError());
        return 1;
    }
    printf("loader: a script registered: %s\n", Said(20000) ? kSaid : "nothing");
    Sleep(500);
    state = (GetHostState)(void (*)(void))GetProcAddress(host, "StandinGetHostState");
    if (state == NULL) {
        printf("loader: no StandinGetHostState\n");
        return 1;
    }
    state(&seen);
    printf("loader: register calls %d, native calls %llu, waits %llu\n", seen.registerCalls,
           (unsigned long long)seen.nativeCalls, (unsigned long long)seen.waits);

    /* Kept for the check, out of the way of a second one. */
    MoveFileA(kSaid, "first-said.txt");
    FreeLibrary(plugin);
    plugin = LoadLibraryA("Skyhatch.asi");
    if (plugin == NULL) return 1;
    printf("loader: a script registered again: %s\n", Said(2000) ? kSaid : "nothing");
    state(&seen);
    printf("loader: register calls %d\n", seen.registerCalls);
    FreeLibrary(plugin);
    FreeLibrary(host);
    return 0;
}
