// The world's geometry: terrain, line of sight, and where vehicles and their
// bones are as they fly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sim/game/world.h"
#include "sim/game/world_parts.h"

namespace sim {

namespace {

constexpr double kTwoTo53 = 9007199254740992.0;  // from here on every double is whole
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The angle less a whole number of turns, in [-180, 180], exactly, however
// large: an angle and the same angle many turns on have one sine.
double WithinAHalfTurn(double degrees) {
    double size = degrees < 0.0 ? -degrees : degrees;
    double rest;
    if (size < kTwoTo53) {
        // size - 360 k for the whole k the division gives: both are whole
        // multiples of size's last place, and their difference is small.
        rest = size - 360.0 * static_cast<double>(static_cast<int64_t>(size / 360.0));
    } else {
        // A whole number too large for int64_t: halve it (exactly, it is even)
        // until it fits, and double its remainder back up as many times.
        int halvings = 0;
        for (; size >= kTwoTo53; size *= 0.5) ++halvings;
        int64_t remainder = static_cast<int64_t>(size) % 360;
        for (; halvings > 0; --halvings) remainder = remainder * 2 % 360;
        rest = static_cast<double>(remainder);
    }
    if (rest > 180.0) rest -= 360.0;
    if (rest < -180.0) rest += 360.0;
    return degrees < 0.0 ? -rest : rest;
}

// The sine of an angle from -180 to 270 degrees: the sine or cosine of what
// is left over its nearest quarter turn, no more than 45 degrees, from Taylor
// polynomials good to about a unit in the last place of a double there, far
// finer than the float it is rounded to. Products and sums only, each
// rounded on its own (the build fuses none into a multiply-add).
double SineNearZero(double degrees) {
    double quarters = degrees < 0.0 ? degrees / 90.0 - 0.5 : degrees / 90.0 + 0.5;
    int64_t quarter = static_cast<int64_t>(quarters);
    double x = (degrees - 90.0 * static_cast<double>(quarter)) * kRadiansPerDegree;
    double xx = x * x;
    double sine =
        x * (1.0 + xx * (-1.0 / 6.0 + xx * (1.0 / 120.0 + xx * (-1.0 / 5040.0 + xx * (1.0 / 362880.0 +
        xx * (-1.0 / 39916800.0 + xx * (1.0 / 6227020800.0 + xx * (-1.0 / 1307674368000.0))))))));
    double cosine =
        1.0 + xx * (-1.0 / 2.0 + xx * (1.0 / 24.0 + xx * (-1.0 / 720.0 + xx * (1.0 / 40320.0 +
        xx * (-1.0 / 3628800.0 + xx * (1.0 / 479001600.0 + xx * (-1.0 / 87178291200.0 +
        xx * (1.0 / 20922789888000.0))))))));
    // 0.0 - value: a zero turned half round stays +0.
    switch ((quarter % 4 + 4) % 4) {
        case 0: return sine;
        case 1: return cosine;
        case 2: return 0.0 - sine;
        default: return 0.0 - cosine;
    }
}

}  // namespace

float SineOfDegrees(float degrees) {
    if (!std::isfinite(degrees)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(SineNearZero(WithinAHalfTurn(degrees)));
}

float CosineOfDegrees(float degrees) {
    if (!std::isfinite(degrees)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(SineNearZero(WithinAHalfTurn(degrees) + 90.0));
}

Vec Rotate(Vec v, float headingDegrees) {
    float s = SineOfDegrees(headingDegrees);
    float c = CosineOfDegrees(headingDegrees);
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
    // The same heading to the bit turns the same way: a NaN or a -0 too.
    SimVehicle::Forward& kept = vehicle.forward;
    const uint32_t bits = FloatBits(vehicle.heading);
    if (!kept.made || kept.headingBits != bits) {
        kept.along = Rotate(Vec{0.0f, 1.0f, 0.0f}, vehicle.heading);
        kept.headingBits = bits;
        kept.made = true;
    }
    return kept.along;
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
