// The one world the game runs, and the vehicles in it.
#include "sim/game/world.h"

namespace sim {

World world;

SimVehicle& World::Vehicle(int32_t handle) {
    SimVehicle& v = vehicles[handle];
    v.handle = handle;
    return v;
}

SimVehicle* World::FindVehicle(int32_t handle) {
    auto it = vehicles.find(handle);
    return it == vehicles.end() ? nullptr : &it->second;
}

// World() rather than World{}: GCC 12 at -O3 warns falsely that the brace form
// reads the terrain's hills uninitialised.
void ResetWorld() { world = World(); }

void NoteWorldEvent(WorldEventKind kind, int32_t vehicle) {
    if (world.worldEvents.size() >= World::kMostWorldEvents) return;
    const SimVehicle* v = world.FindVehicle(vehicle);
    world.worldEvents.push_back({kind, world.flightMs, vehicle, v ? v->position : Vec{}});
}

SimVehicle& AddBomber(int32_t handle, Vec position, float heading, float speed) {
    SimVehicle& v = world.Vehicle(handle);
    v.model = JoaatHash("cuban800");
    v.dimensionsMin = Vec{-7.0f, -8.0f, -2.0f};
    v.dimensionsMax = Vec{7.0f, 10.0f, 3.0f};
    v.position = position;
    v.heading = heading;
    v.speed = speed;
    v.boneIndices = {{"door_hatch_l", 41}, {"door_hatch_r", 42}};
    v.boneOffsets = {{41, Vec{-0.6f, 1.5f, -1.2f}}, {42, Vec{0.6f, 1.5f, -1.2f}}};
    return v;
}

}  // namespace sim
