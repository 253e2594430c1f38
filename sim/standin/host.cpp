// The stand-in script host: registration, waits and the frame loop that resumes the script.
#include "sim/standin/host.h"

#include "sim/game/world.h"

namespace sim {

ScriptHost host;

void HostScriptRegister(void* module, ScriptFunction script) {
    host.registerCalls += 1;
    host.registeredModule = module;
    host.registeredScript = script;
}

void HostScriptUnregister(void* module) {
    host.unregisterCalls += 1;
    host.unregisteredModule = module;
}

void HostScriptWait(uint32_t milliseconds) {
    RecordWait(milliseconds);
    uint64_t wakeAt = world.clockMs + milliseconds;
    if (InScriptFiber()) {
        // Back to the game; AdvanceFrame resumes us on a later frame once the
        // time is up.
        host.wakeAtMs = wakeAt;
        FiberYield();
        return;
    }
    // Called straight from a test: let the game run on until the wait is over.
    do {
        AdvanceFrame();
    } while (world.clockMs < wakeAt);
}

void AdvanceFrame() {
    RunGameFrame();
    if (host.scriptRunning && !InScriptFiber() && world.clockMs >= host.wakeAtMs) FiberResume();
}

void AdvanceMs(uint64_t ms) {
    uint64_t until = world.clockMs + ms;
    while (world.clockMs < until) AdvanceFrame();
}

void StartScript() {
    if (host.registeredScript == nullptr || host.scriptRunning) {
        world.errors.push_back("StartScript: no registered script, or already running");
        return;
    }
    host.scriptRunning = true;
    FiberStart(host.registeredScript);
}

void StopScript() {
    if (!host.scriptRunning) return;
    FiberStop();
    host.scriptRunning = false;
}

void ResetHost() {
    StopScript();
    host = ScriptHost{};
}

}  // namespace sim
