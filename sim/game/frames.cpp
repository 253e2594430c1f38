// The game's side of a frame and its clock: time passes, vehicles move,
// inputs land and unread shape tests are dropped. The stand-in host's frame loop then wakes the script.
#include "sim/game/world.h"
#include "sim/game/world_parts.h"

namespace sim {

namespace {

// Inputs change only between frames, the way the game samples its pads.
void ApplyInputs(World& w) {
    w.justPressed.clear();
    for (int32_t control : w.releaseNextFrame) w.held.erase(control);
    w.releaseNextFrame.clear();
    for (const auto& [event, control] : w.pendingInputs) {
        if (event == InputEvent::Release) {
            w.held.erase(control);
            continue;
        }
        if (w.held.insert(control).second) w.justPressed.insert(control);
        if (event == InputEvent::Tap) w.releaseNextFrame.push_back(control);
    }
    w.pendingInputs.clear();
}

}  // namespace

void PressControl(int32_t control) { world.pendingInputs.emplace_back(InputEvent::Press, control); }
void ReleaseControl(int32_t control) { world.pendingInputs.emplace_back(InputEvent::Release, control); }
void TapControl(int32_t control) { world.pendingInputs.emplace_back(InputEvent::Tap, control); }

// The path is noted before the frame too: between frames a script may put
// the vehicle somewhere new (entered, or sent to another height).
void RunGameFrame() {
    // The shape tests the last frame left unread are ignored for a frame now.
    world.shapeTests.clear();
    NotePlayerPath(world);
    world.frame += 1;
    world.clockMs += world.frameMs;
    world.flightMs = world.flownMs;
    world.flownMs += world.frameMs;
    MoveFlyingVehicles(world, static_cast<float>(world.frameMs) / 1000.0f);
    ClimbVehicles(world);
    NotePlayerPath(world);
    ApplyInputs(world);
    if (world.onFrame) world.onFrame(world);
}

uint64_t ReadClock() {
    world.clockReads += 1;
    uint64_t reading = world.clockMs;
    if (world.onClockRead) world.onClockRead(world);
    return reading;
}

void RecordWait(uint32_t milliseconds) {
    world.counts.waits += 1;
    world.counts.waitsByLength[milliseconds] += 1;
    if (world.recording == Recording::Whole) world.waits.push_back({world.frame, world.clockMs, milliseconds});
}

void RecordSound(uintptr_t name, void* module, uint32_t flags) {
    world.sounds.push_back({world.frame, world.clockMs, name, module, flags});
}

}  // namespace sim
