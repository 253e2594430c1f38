/* A script host "of another author", kept apart from the simulated game: plain
 * C, no world model, every native answered with zeros. It says what it is
 * asked on stdout, so a test sees the plug-in meet a host that shares none of
 * the stand-in's code. OtherHostRun runs the registered script on a fibre for
 * a number of frames, on the real clock. */
#include <windows.h>

#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef void (*ScriptEntry)(void);

static void* registeredModule;
static ScriptEntry registeredScript;
static void* gameFiber;
static void* scriptFiber;
static uint64_t resultSlots[32];
static uint64_t nativeCalls;
static uint64_t waitCalls;

static uint64_t Address(const void* pointer) { return (uint64_t)(uintptr_t)pointer; }

void HookScriptRegister(void* module, ScriptEntry script) {
    registeredModule = module;
    registeredScript = script;
    printf("other host: scriptRegister module 0x%016" PRIX64 " script 0x%016" PRIX64 "\n",
           Address(module), Address((const void*)(uintptr_t)script));
    fflush(stdout);
}

void HookScriptUnregister(void* module) {
    printf("other host: scriptUnregister module 0x%016" PRIX64 "\n", Address(module));
    fflush(stdout);
    if (module == registeredModule) registeredScript = NULL;
}

void HookScriptWait(DWORD milliseconds) {
    (void)milliseconds;
    waitCalls += 1;
    SwitchToFiber(gameFiber);
}

void HookNativeInit(uint64_t hash) {
    (void)hash;
    nativeCalls += 1;
}

void HookNativePush64(uint64_t slot) { (void)slot; }

uint64_t* HookNativeCall(void) {
    memset(resultSlots, 0, sizeof resultSlots);
    return resultSlots;
}

static void WINAPI ScriptFiber(void* parameter) {
    (void)parameter;
    registeredScript();
    for (;;) SwitchToFiber(gameFiber);
}

void OtherHostRun(int frames) {
    int frame;
    if (registeredScript == NULL) {
        printf("other host: no script registered\n");
        return;
    }
    if (gameFiber == NULL) gameFiber = ConvertThreadToFiber(NULL);
    if (scriptFiber == NULL) scriptFiber = CreateFiber(0, ScriptFiber, NULL);
    for (frame = 0; frame < frames; ++frame) {
        Sleep(1);
        SwitchToFiber(scriptFiber);
    }
    printf("other host: %d frames, %" PRIu64 " native calls, %" PRIu64 " waits\n", frames,
           nativeCalls, waitCalls);
    fflush(stdout);
}
