/* A tiny game for the other script host: loads Skyhatch.asi from its folder,
 * lets the host run the script a few frames, and unloads it. */
#include <windows.h>

#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>

typedef void (*RunFrames)(int frames);

int main(void) {
    HMODULE plugin = LoadLibraryA("Skyhatch.asi");
    HMODULE host;
    RunFrames run;
    BOOL freed;
    printf("loader: LoadLibraryA -> 0x%016" PRIX64 "\n", (uint64_t)(uintptr_t)plugin);
    fflush(stdout);
    if (plugin == NULL) return 1;
    host = GetModuleHandleA("ScriptHookV.dll");
    run = host != NULL ? (RunFrames)(void (*)(void))GetProcAddress(host, "OtherHostRun") : NULL;
    if (run == NULL) {
        printf("loader: ScriptHookV.dll has no OtherHostRun\n");
        return 1;
    }
    run(5);
    freed = FreeLibrary(plugin);
    printf("loader: FreeLibrary -> %d\n", freed ? 1 : 0);
    return 0;
}
