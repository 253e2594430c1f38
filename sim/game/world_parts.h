// What the files of the simulated game share with each other and with no one
// else: the game's vector layout, the answers' table and the geometry helpers
// the answers use.
#pragma once

#include <cstdint>

#include "sim/game/world.h"

namespace sim {

// The game's vectors: three floats, each in its own 8-byte slot.
struct GameVector {
    float x;
    uint32_t xFiller;
    float y;
    uint32_t yFiller;
    float z;
    uint32_t zFiller;
};
static_assert(sizeof(GameVector) == 24, "the game's vector layout");

// Never zero, so that a plug-in reading a filler as a value, or a whole slot
// as the float, gets a NaN or a wrong number rather than the right one.
constexpr uint32_t kGameFiller = 0xFFFF0000u;

using Answer = void (*)(World&, CallRecord&);

// The world model's answer to each native, run once a call's arguments pass.
extern const ByNative<Answer> worldAnswers;

Vec Rotate(Vec v, float headingDegrees);
Vec Add(Vec a, Vec b);
Vec Sub(Vec a, Vec b);
ProbeAnswer LineOfSight(const World& w, Vec from, Vec to);
void MoveFlyingVehicles(World& w, float seconds);
void ClimbVehicles(World& w);
// Notes where the player's vehicle is now in the path.
void NotePlayerPath(World& w);

}  // namespace sim
