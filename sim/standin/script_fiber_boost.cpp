// The script fibre on Linux: a Boost.Context fibre on the game's own thread,
// so handing the script its turn is a switch of stacks in user space, as
// under the real host, not a hand-off between threads through the kernel. A
// stop unwinds the script out of its endless loop.
//
// Debian's Boost switches stacks without telling AddressSanitizer, so under
// the sanitizers each switch is announced here, with the bounds of the
// fibre's stack as its allocator handed them out: the sanitized builds then
// run the very switch the tool runs.
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <cstddef>
#include <memory>
#include <utility>

#include "sim/standin/host.h"

#if defined(__SANITIZE_ADDRESS__)
#define SIM_ANNOUNCE_SWITCHES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIM_ANNOUNCE_SWITCHES 1
#endif
#endif
#ifdef SIM_ANNOUNCE_SWITCHES
#include <sanitizer/common_interface_defs.h>
#endif

namespace sim {

namespace {

namespace context = boost::context;

struct ScriptStopped {};

// As much stack as a thread gets: the plug-in never needs it, but a runaway
// script should meet the guard page where it would on a thread.
constexpr std::size_t kScriptStackBytes = 8u << 20;

// Where a stack lies: the script's from its allocator, the game's as the
// sanitizer reports it on the first switch away from it.
struct StackBounds {
    const void* bottom = nullptr;
    std::size_t size = 0;
};

context::fiber scriptFiber;   // the script, while it is parked in a wait
context::fiber gameFiber;     // the game, while the script runs
StackBounds scriptStack;
StackBounds gameStack;
bool inScript = false;
bool stopRequested = false;
ScriptFunction scriptEntry = nullptr;

// The guarded stack allocator, noting where the stack lies.
struct NotedStack {
    context::protected_fixedsize_stack inner{kScriptStackBytes};
    context::stack_context allocate() {
        context::stack_context stack = inner.allocate();
        scriptStack = {static_cast<const char*>(stack.sp) - stack.size, stack.size};
        return stack;
    }
    void deallocate(context::stack_context& stack) noexcept { inner.deallocate(stack); }
};

#ifdef SIM_ANNOUNCE_SWITCHES
void* gameFakeStack = nullptr;
void* scriptFakeStack = nullptr;
#endif

// From the game into the script, and back when it waits or ends.
void SwitchToScript() {
#ifdef SIM_ANNOUNCE_SWITCHES
    __sanitizer_start_switch_fiber(&gameFakeStack, scriptStack.bottom, scriptStack.size);
#endif
    inScript = true;
    scriptFiber = std::move(scriptFiber).resume();
    inScript = false;
#ifdef SIM_ANNOUNCE_SWITCHES
    __sanitizer_finish_switch_fiber(gameFakeStack, nullptr, nullptr);
#endif
}

// Arriving on the script's stack: the first time, the game's bounds are learnt.
void ArrivedInScript() {
#ifdef SIM_ANNOUNCE_SWITCHES
    __sanitizer_finish_switch_fiber(scriptFakeStack, &gameStack.bottom, &gameStack.size);
#endif
}

// From the script back to the game, to be resumed later.
void SwitchToGame() {
#ifdef SIM_ANNOUNCE_SWITCHES
    __sanitizer_start_switch_fiber(&scriptFakeStack, gameStack.bottom, gameStack.size);
#endif
    gameFiber = std::move(gameFiber).resume();
    ArrivedInScript();
}

void RunScript() {
    try {
        if (!stopRequested) scriptEntry();
    } catch (const ScriptStopped&) {
    }
}

// A script that returns, or was stopped, is over: the game goes on from its
// last switch, and this stack is let go. Once the sanitizer is told so, the
// frames it kept aside for the script's locals are gone, so this function,
// which runs on past that, must have none of them.
#ifdef SIM_ANNOUNCE_SWITCHES
__attribute__((no_sanitize("address")))
#endif
context::fiber ScriptFiberMain(context::fiber&& game) {
    gameFiber = std::move(game);
    ArrivedInScript();
    RunScript();
#ifdef SIM_ANNOUNCE_SWITCHES
    __sanitizer_start_switch_fiber(nullptr, gameStack.bottom, gameStack.size);
#endif
    return std::move(gameFiber);
}

}  // namespace

void FiberStart(ScriptFunction script) {
    stopRequested = false;
    scriptEntry = script;
#ifdef SIM_ANNOUNCE_SWITCHES
    scriptFakeStack = nullptr;
#endif
    scriptFiber = context::fiber(std::allocator_arg, NotedStack{}, ScriptFiberMain);
    FiberResume();
}

void FiberResume() {
    if (!scriptFiber || inScript) return;
    SwitchToScript();
}

void FiberYield() {
    SwitchToGame();
    if (stopRequested) throw ScriptStopped{};
}

void FiberStop() {
    if (!scriptFiber) return;
    stopRequested = true;
    FiberResume();
    // A script that swallowed the stop and waited again is unwound by Boost
    // as its fibre goes.
    scriptFiber = context::fiber();
}

bool InScriptFiber() { return inScript; }

}  // namespace sim
