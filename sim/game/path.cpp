// The player's path: where the game moved the player's vehicle, thinned as it
// goes and bounded whatever the length of the flight.
#include <cmath>
#include <cstddef>
#include <utility>

#include "sim/game/world.h"
#include "sim/game/world_parts.h"

namespace sim {

namespace {

// Plain arithmetic and square roots only, in double: the same bits on every
// platform, so both builds keep the same points.
struct Offset {
    double x, y, z;
};
Offset From(Vec a, Vec b) {
    return {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y, static_cast<double>(b.z) - a.z};
}
double Dot(Offset a, Offset b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Offset a) { return std::sqrt(Dot(a, a)); }
Offset CrossOf(Offset a, Offset b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

}  // namespace

bool CarriesOn(Vec a, Vec b, Vec c, double tolerance, double longest) {
    const Offset ab = From(a, b), ac = From(a, c);
    if (Length(ac) > longest) return false;
    const double along = Length(ab);
    if (along == 0.0) return true;
    const double ahead = Dot(ab, ac) / along;
    return ahead >= along - tolerance && Length(CrossOf(ab, ac)) / along <= tolerance;
}

namespace {

// The last point of a run moves on while the line carries on at the same
// speed; the one before it is where the line began.
void Extend(PlayerPath& path, const PathPoint& p) {
    std::vector<PathPoint>& points = path.points;
    const size_t n = points.size();
    if (n >= 2 && points[n - 1].run == p.run && points[n - 2].run == p.run &&
        std::fabs(static_cast<double>(points[n - 1].speed) - p.speed) <= path.speedTolerance &&
        CarriesOn(points[n - 2].position, points[n - 1].position, p.position, path.tolerance, path.longest)) {
        points[n - 1] = p;
        return;
    }
    points.push_back(p);
}

// Whether the point is the last one again, as it is before a frame when
// nothing moved the vehicle since the frame before, and Extend would leave
// the path as it is. From a through b to b again the line carries on (no
// turn, nothing off it, b not behind itself) as far as b is no farther from
// a than the longest stretch: that alone is left to measure. A speed set
// between frames is not a point of its own: the point before kept the speed
// that brought it there, and the first one the new speed moves to keeps it.
bool Repeats(const PlayerPath& path, const PathPoint& p) {
    const std::vector<PathPoint>& points = path.points;
    const size_t n = points.size();
    if (n < 2) return false;
    const PathPoint& last = points[n - 1];
    const bool same = last.run == p.run && points[n - 2].run == p.run && last.clockMs == p.clockMs &&
                      FloatBits(last.position.x) == FloatBits(p.position.x) &&
                      FloatBits(last.position.y) == FloatBits(p.position.y) &&
                      FloatBits(last.position.z) == FloatBits(p.position.z);
    return same && Length(From(points[n - 2].position, last.position)) <= path.longest;
}

// Beyond any world: if the path is still too long at this tolerance, it is
// made of more separate runs than it may hold, and the oldest go.
constexpr double kWidestTolerance = 1.0e9;

// Thins the points again, coarser each round, until a quarter of the room is free.
void Merge(PlayerPath& path) {
    const size_t target = PlayerPath::kMostPathPoints / 4 * 3;
    while (path.points.size() > target) {
        if (path.tolerance > kWidestTolerance) {
            path.points.erase(path.points.begin(), path.points.end() - static_cast<std::ptrdiff_t>(target));
            return;
        }
        path.tolerance *= 2.0;
        path.longest *= 2.0;
        path.speedTolerance *= 2.0;
        std::vector<PathPoint> old = std::move(path.points);
        path.points.clear();
        for (const PathPoint& p : old) Extend(path, p);
    }
}

}  // namespace

void NotePlayerPath(World& w) {
    PlayerPath& path = w.playerPath;
    const SimVehicle* vehicle = w.playerVehicle != 0 ? w.FindVehicle(w.playerVehicle) : nullptr;
    const bool there = vehicle != nullptr && vehicle->exists && std::isfinite(vehicle->position.x) &&
                       std::isfinite(vehicle->position.y) && std::isfinite(vehicle->position.z);
    if (!there) {
        path.inRun = false;
        return;
    }
    if (!path.inRun || path.vehicle != w.playerVehicle) {
        path.run += 1;
        path.inRun = true;
        path.vehicle = w.playerVehicle;
    }
    const PathPoint point{path.run, vehicle->position, w.flightMs, vehicle->flying ? vehicle->speed : 0.0f};
    if (Repeats(path, point)) return;
    Extend(path, point);
    if (path.points.size() > PlayerPath::kMostPathPoints) Merge(path);
}

}  // namespace sim
