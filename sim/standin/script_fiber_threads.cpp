// The script fibre on Linux: a thread that runs only while the game thread
// waits for it, so the plug-in sees exactly one flow of control, as under the
// real host. A stop unwinds the script out of its endless loop.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sim/standin/host.h"

namespace sim {

namespace {

struct ScriptStopped {};

std::thread scriptThread;
std::mutex baton;
std::condition_variable turnChanged;
bool scriptTurn = false;
bool stopRequested = false;
thread_local bool onScriptThread = false;

}  // namespace

void FiberStart(ScriptFunction script) {
    stopRequested = false;
    scriptTurn = false;
    scriptThread = std::thread([script] {
        onScriptThread = true;
        {
            std::unique_lock<std::mutex> lock(baton);
            turnChanged.wait(lock, [] { return scriptTurn; });
        }
        try {
            if (!stopRequested) script();
        } catch (const ScriptStopped&) {
        }
        std::lock_guard<std::mutex> lock(baton);
        scriptTurn = false;
        turnChanged.notify_all();
    });
    FiberResume();
}

void FiberResume() {
    std::unique_lock<std::mutex> lock(baton);
    scriptTurn = true;
    turnChanged.notify_all();
    turnChanged.wait(lock, [] { return !scriptTurn; });
}

void FiberYield() {
    bool stop;
    {
        std::unique_lock<std::mutex> lock(baton);
        scriptTurn = false;
        turnChanged.notify_all();
        turnChanged.wait(lock, [] { return scriptTurn; });
        stop = stopRequested;
    }
    if (stop) throw ScriptStopped{};
}

void FiberStop() {
    if (!scriptThread.joinable()) return;
    stopRequested = true;
    FiberResume();
    scriptThread.join();
}

bool InScriptFiber() { return onScriptThread; }

}  // namespace sim
