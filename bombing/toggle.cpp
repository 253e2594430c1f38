// The bombing mode toggle: the bay, the locked gun and the bomber camera together.
#include "host/natives.h"
#include "host/plugin.h"

// Bombing mode is the game's door state, never a flag of ours: doors opened by
// other means count as bombing mode and the next toggle closes them.
void ToggleBombingMode(Vehicle vehicle, Ped ped) {
    if (!ARE_BOMB_BAY_DOORS_OPEN(vehicle)) {
        ShowControlsHelp();
        LogLine("start camera");
        StartBomberCamera(vehicle);
        LogLine("open bay doors");
        OPEN_BOMB_BAY_DOORS(vehicle);
        // The game writes the hash straight into the state record, so a later
        // closing unlocks exactly the weapon this opening locked.
        if (GET_CURRENT_PED_VEHICLE_WEAPON(ped, &plugin.lockedVehicleWeaponHash)) {
            DISABLE_VEHICLE_WEAPON(true, plugin.lockedVehicleWeaponHash, vehicle, ped);
        }
    } else {
        if (IS_VEHICLE_WEAPON_DISABLED(plugin.lockedVehicleWeaponHash, vehicle, ped)) {
            DISABLE_VEHICLE_WEAPON(false, plugin.lockedVehicleWeaponHash, vehicle, ped);
        }
        LogLine("close bay doors");
        CLOSE_BOMB_BAY_DOORS(vehicle);
        LogLine("stop camera when toggle bombing");
        StopBomberCamera();
    }
}
