// Value types of the native-call interface: what the game hands across the
// script host, laid out the way the host expects them.
#pragma once

#include <cstdint>

using Hash = uint32_t;
using Entity = int32_t;
using Ped = Entity;
using Vehicle = Entity;
using Cam = int32_t;
using ControlId = int32_t;

// The game writes and reads vectors as three 8-byte slots, each holding a
// float in its low half. The filler words stay zero when we build one.
struct Vector3 {
    float x = 0.0f;
    uint32_t xFiller = 0;
    float y = 0.0f;
    uint32_t yFiller = 0;
    float z = 0.0f;
    uint32_t zFiller = 0;
};
static_assert(sizeof(Vector3) == 24, "Vector3 must match the game's 24-byte layout");

inline Vector3 MakeVector3(float x, float y, float z) {
    Vector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}
