// The script fibre on Windows: a Win32 fibre, the way Script Hook V runs a
// script. The game's thread becomes a fibre at the first start; the script
// runs only between FiberResume and its next FiberYield. A stop deletes the
// fibre without unwinding it, as the real host leaves a script it drops.
#include <windows.h>

#include "sim/game/world.h"
#include "sim/standin/host.h"

namespace sim {

namespace {

void* gameFiber = nullptr;
void* scriptFiber = nullptr;
ScriptFunction scriptEntry = nullptr;
bool inScript = false;

void WINAPI ScriptFiberMain(void* /*parameter*/) {
    scriptEntry();
    // The plug-in's loop has no exit; a script that returns anyway is over,
    // and a fibre must never return.
    for (;;) {
        inScript = false;
        SwitchToFiber(gameFiber);
    }
}

}  // namespace

void FiberStart(ScriptFunction script) {
    if (gameFiber == nullptr) {
        // The game's thread is the runner's main thread, never a fibre before.
        gameFiber = ConvertThreadToFiber(nullptr);
        if (gameFiber == nullptr) {
            world.errors.push_back("ConvertThreadToFiber failed");
            return;
        }
    }
    scriptEntry = script;
    scriptFiber = CreateFiber(0, ScriptFiberMain, nullptr);
    if (scriptFiber == nullptr) {
        world.errors.push_back("CreateFiber failed");
        return;
    }
    FiberResume();
}

void FiberResume() {
    if (scriptFiber == nullptr || inScript) return;
    inScript = true;
    SwitchToFiber(scriptFiber);
}

void FiberYield() {
    inScript = false;
    SwitchToFiber(gameFiber);
}

void FiberStop() {
    if (scriptFiber == nullptr) return;
    DeleteFiber(scriptFiber);
    scriptFiber = nullptr;
}

bool InScriptFiber() { return inScript; }

}  // namespace sim
