// The tick: at most five processed a second, each reading the controls and doing what they ask.
#include "host/natives.h"
#include "host/platform.h"
#include "host/plugin.h"

namespace {

constexpr uint64_t kTickIntervalMs = 200;
constexpr int32_t kPad = 0;
constexpr ControlId kFireControls[] = {22, 69, 70};  // INPUT_JUMP, INPUT_VEH_ATTACK, INPUT_VEH_ATTACK2

// Held controls count as well as fresh presses, so holding a control repeats
// its action on every processed tick.
bool IsControlDown(ControlId control) {
    return IS_CONTROL_JUST_PRESSED(kPad, control) || IS_CONTROL_PRESSED(kPad, control);
}

bool IsFireControlDown() {
    for (ControlId control : kFireControls) {
        if (IsControlDown(control)) return true;
    }
    return false;
}

bool IsEligibleAircraft(Vehicle vehicle) {
    return vehicle != 0 && DOES_ENTITY_EXIST(vehicle) &&
           GET_ENTITY_BONE_INDEX_BY_NAME(vehicle, kLeftHatchBone) != -1;
}

// Kept out of line so that the frames in between pay for nothing but the two
// queries and the clock: no spills for the dispatch below.
__attribute__((noinline)) void ProcessTick(Ped ped, Vehicle vehicle) {
    plugin.lastTickMs = GetTickCount64();

    if (!IsEligibleAircraft(vehicle)) {
        StopBomberCamera();
        return;
    }
    if (IsControlDown(plugin.controlToggleBombing)) {
        ToggleBombingMode(vehicle, ped);
        return;
    }
    if (!ARE_BOMB_BAY_DOORS_OPEN(vehicle)) return;

    if (IsFireControlDown()) {
        // The doors are asked once more, right before the release: bombing mode
        // is whatever the game says at each use, and the game sees both queries.
        if (ARE_BOMB_BAY_DOORS_OPEN(vehicle)) {
            LogLine("drop bombs on target");
            DropBombs(vehicle, ped);
            PlayReleaseSound();
        }
    } else if (IsControlDown(plugin.controlChangeCamera)) {
        plugin.bayView = !plugin.bayView;
        StartBomberCamera(vehicle);
    } else if (IsControlDown(plugin.controlChangeBombModel)) {
        CycleBombType();
    } else if (IsControlDown(plugin.controlReturnToGameCamera)) {
        StopBomberCamera();
    }
    UpdateChaseView(vehicle);
}

}  // namespace

void Tick() {
    Ped ped = PLAYER_PED_ID();
    Vehicle vehicle = GET_VEHICLE_PED_IS_IN(ped, false);

    // Everything past the throttle runs fewer than five times a second.
    uint64_t now = GetTickCount64();
    if (plugin.lastTickMs + kTickIntervalMs >= now) return;
    ProcessTick(ped, vehicle);
}
