// The world's geometry: terrain, line of sight, and where vehicles and their
// bones are as they fly.
#include <algorithm>
#include <cmath>

#include "sim/game/world.h"
#include "sim/game/world_parts.h"

namespace sim {

constexpr float kPi = 3.14159265358979f;

Vec Rotate(Vec v, float headingDegrees) {
    float r = headingDegrees * (kPi / 180.0f);
    float s = std::sin(r);
    float c = std::cos(r);
    return Vec{v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vec Add(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Sub(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }

// First point along the segment that lies below the terrain, if any.
ProbeAnswer LineOfSight(const World& w, Vec from, Vec to) {
    constexpr int kSteps = 64;
    for (int i = 1; i <= kSteps; ++i) {
        float t = static_cast<float>(i) / kSteps;
        Vec p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
        if (p.z <= w.terrain.Height(p.x, p.y)) return ProbeAnswer{true, p};
    }
    return ProbeAnswer{};
}

float Terrain::Height(float x, float y) const {
    if (seaBeyondY && y > *seaBeyondY) return seaBedHeight;
    float height = groundBase;
    for (const Hill& hill : hills) {
        float dx = x - hill.x;
        float dy = y - hill.y;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d < hill.radius) {
            // A smooth dome: full height at the centre, nothing at the rim.
            float t = d / hill.radius;
            height = std::max(height, groundBase + hill.height * (1.0f - t * t));
        }
    }
    return height;
}

Vec World::BoneWorldPosition(const SimVehicle& vehicle, int32_t bone) const {
    auto it = vehicle.boneOffsets.find(bone);
    if (it == vehicle.boneOffsets.end()) return vehicle.position;
    return Add(vehicle.position, Rotate(it->second, vehicle.heading));
}

Vec World::Forward(const SimVehicle& vehicle) const {
    if (vehicle.forwardOverride) return *vehicle.forwardOverride;
    return Rotate(Vec{0.0f, 1.0f, 0.0f}, vehicle.heading);
}

void MoveFlyingVehicles(World& w, float seconds) {
    for (auto& entry : w.vehicles) {
        SimVehicle& v = entry.second;
        if (!v.flying || !v.exists) continue;
        Vec forward = w.Forward(v);
        v.position = Vec{v.position.x + forward.x * v.speed * seconds,
                         v.position.y + forward.y * v.speed * seconds,
                         v.position.z + forward.z * v.speed * seconds};
    }
}

// The height comes from the time flown since the climb began rather than a
// step added each frame: at 1ms frames a slow climb's step is less than a
// float resolves at altitude, and the aircraft would never get there.
void ClimbVehicles(World& w) {
    for (auto& entry : w.vehicles) {
        SimVehicle& v = entry.second;
        if (!v.climb || !v.exists) continue;
        RatedClimb& climb = *v.climb;
        climb.flownMs += w.frameMs;
        float gone = climb.rate * (static_cast<float>(climb.flownMs) / 1000.0f);
        v.position.z = climb.to > climb.from ? std::min(climb.from + gone, climb.to)
                                             : std::max(climb.from - gone, climb.to);
        if (v.position.z == climb.to) v.climb.reset();
    }
}

}  // namespace sim
