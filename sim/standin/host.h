// The simulated script host: what ScriptHookV.dll does for the plug-in, on
// either platform. The fibre the script runs on is platform code
// (script_fiber_boost.cpp on Linux, script_fiber_win32.cpp in the stand-in DLL).
#pragma once

#include <cstdint>

namespace sim {

using ScriptFunction = void (*)();

struct ScriptHost {
    void* registeredModule = nullptr;
    ScriptFunction registeredScript = nullptr;
    int registerCalls = 0;
    int unregisterCalls = 0;
    void* unregisteredModule = nullptr;
    bool scriptRunning = false;
    uint64_t wakeAtMs = 0;
};

extern ScriptHost host;

// The host's six functions, shared by the Linux link-time host and the stand-in DLL.
void HostScriptRegister(void* module, ScriptFunction script);
void HostScriptUnregister(void* module);
void HostScriptWait(uint32_t milliseconds);

// The frame loop: one game frame, then the script if its wait is over; and
// frames until that much time has passed.
void AdvanceFrame();
void AdvanceMs(uint64_t ms);

// Starts the registered script on its fibre and runs it up to its first wait.
void StartScript();
// Ends the script fibre; the plug-in never returns from its loop by itself.
void StopScript();
void ResetHost();

// Platform fibre: the script runs only between FiberResume and its FiberYield.
void FiberStart(ScriptFunction script);
void FiberResume();
void FiberYield();
void FiberStop();
bool InScriptFiber();

}  // namespace sim
