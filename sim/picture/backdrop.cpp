// Draws the world behind a panel's marks, and the aircraft's path through it.
#include "sim/picture/backdrop.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace sim {

namespace picture {

namespace {

// Where the aircraft was across a side view, at a place along it: between
// its positions on either side along the view, the path the world kept and
// the track the calls recorded. The side view shows the ground under it.
class AcrossAt {
public:
    AcrossAt(const PanelAxes& axes, const Figure& figure) {
        auto add = [&](Vec p) {
            if (Finite(p)) points.push_back({axes.Along(p), axes.Across(p)});
        };
        for (const PathPoint& p : figure.path) add(p.position);
        for (const TrackPoint& p : figure.track) add(p.position);
        std::stable_sort(points.begin(), points.end(),
                         [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
                             return a.first < b.first;
                         });
    }
    double At(double along) const {
        if (points.empty()) return 0.0;
        auto it = std::lower_bound(points.begin(), points.end(), along,
                                   [](const std::pair<double, double>& p, double v) { return p.first < v; });
        if (it == points.end()) return points.back().second;
        if (it == points.begin() || it->first == (it - 1)->first) return it->second;
        const auto& a = *(it - 1);
        return a.second + (it->second - a.second) * (along - a.first) / (it->first - a.first);
    }

private:
    std::vector<std::pair<double, double>> points;  // along, across
};

// The ground's height under the aircraft at a place along a side view, as the simulated game has it.
double GroundAt(const Terrain& terrain, const PanelAxes& axes, const AcrossAt& across, double along) {
    const double other = across.At(along);
    const double x = axes.alongX ? along : other, y = axes.alongX ? other : along;
    return terrain.Height(static_cast<float>(x), static_cast<float>(y));
}

// Drops the points of a run that lie on the level between their neighbours.
std::vector<Pixel> Simplified(const std::vector<Pixel>& run) {
    std::vector<Pixel> out;
    for (size_t i = 0; i < run.size(); ++i) {
        bool level = i > 0 && i + 1 < run.size() && run[i - 1].y == run[i].y && run[i + 1].y == run[i].y;
        if (!level) out.push_back(run[i]);
    }
    return out;
}

double Clamped(double value, double low, double high) { return std::min(std::max(value, low), high); }

// From above: the land, the hills standing out of any water over it, and the
// sea past the coast: along y the coast stands upright with the sea to the
// right, along x it lies level with the sea above (north).
void DrawWorldFromAbove(Scene& scene, const View& view, const Terrain& terrain) {
    const Panel& panel = view.panel;
    const bool alongX = panel.axes.alongX;
    const double left = panel.left, top = panel.top, right = panel.left + panel.width,
                 bottom = panel.top + panel.height;
    const std::optional<float> water = terrain.waterLevel;
    const bool flooded = water && terrain.groundBase < *water;
    const MarkClass land = flooded ? MarkClass::WorldWater : MarkClass::WorldLand;
    const std::optional<float> beyond = terrain.seaBeyondY;
    const double coast = alongX ? (beyond ? Clamped(panel.Y(*beyond), top, bottom) : top)
                                : (beyond ? Clamped(panel.X(*beyond), left, right) : right);
    if (alongX) scene.Rect(left, coast, panel.width, bottom - coast, land);
    else scene.Rect(left, top, coast - left, panel.height, land);
    for (const Hill& hill : terrain.hills) {
        if (!(hill.height > 0.0f) || !(hill.radius > 0.0f)) continue;
        double radius = hill.radius;
        if (flooded) {
            double drowned = (static_cast<double>(*water) - terrain.groundBase) / hill.height;
            if (drowned >= 1.0) continue;
            radius *= std::sqrt(1.0 - drowned);  // where the dome rises out of the water
        }
        Pixel c = view.ToPixel(Vec{hill.x, hill.y, 0.0f});
        double r = radius / panel.hMetresPerPixel;
        if (c.x + r >= left && c.x - r <= right && c.y + r >= top && c.y - r <= bottom)
            scene.Circle(c, r, MarkClass::WorldHill);
    }
    if (!beyond) return;
    const MarkClass sea = water && terrain.seaBedHeight < *water ? MarkClass::WorldWater : MarkClass::WorldLand;
    if (alongX && coast > top) scene.Rect(left, top, panel.width, coast - top, sea);
    if (alongX && coast > top && coast < bottom) scene.Line({left, coast}, {right, coast}, MarkClass::WorldCoast);
    if (!alongX && coast < right) scene.Rect(coast, top, right - coast, panel.height, sea);
    if (!alongX && coast < right && coast > left) scene.Line({coast, top}, {coast, bottom}, MarkClass::WorldCoast);
}

// The ground's height at every column of a side view, under the aircraft;
// a coast across the view, a step, stands upright.
std::vector<std::pair<double, double>> GroundProfile(const Panel& panel, const Terrain& terrain,
                                                     const Figure& figure) {
    const AcrossAt across(panel.axes, figure);
    const bool coastCrosses = !panel.axes.alongX && terrain.seaBeyondY.has_value();
    const double coast = coastCrosses ? static_cast<double>(*terrain.seaBeyondY) : 0.0;
    std::vector<std::pair<double, double>> profile;  // h, z
    const long long columns = std::min(4000ll, static_cast<long long>(std::ceil(panel.width)));
    for (long long i = 0; i <= columns; ++i) {
        double h = std::min(panel.hLow + static_cast<double>(i) * panel.hMetresPerPixel, panel.hHigh);
        if (coastCrosses && !profile.empty() && profile.back().first <= coast && coast < h) {
            profile.push_back({coast, GroundAt(terrain, panel.axes, across, coast)});
            profile.push_back({coast, terrain.seaBedHeight});
        }
        profile.push_back({h, GroundAt(terrain, panel.axes, across, h)});
    }
    return profile;
}

// From the side: the ground under the aircraft, with the water over it.
void DrawWorldFromSide(Scene& scene, const View& view, const Terrain& terrain, const Figure& figure) {
    const Panel& panel = view.panel;
    const std::optional<float> water = terrain.waterLevel;
    const std::vector<std::pair<double, double>> profile = GroundProfile(panel, terrain, figure);
    const double below = panel.top + panel.height + 2.0;
    std::vector<Pixel> land;
    for (const auto& [h, z] : profile) land.push_back({panel.X(h), std::min(panel.Y(z), below)});
    land = Simplified(land);
    std::vector<Pixel> surface = land;
    land.push_back({land.back().x, below});
    land.push_back({land.front().x, below});
    scene.Polygon(land, MarkClass::WorldLand);
    if (water) {
        std::vector<Pixel> sea{{panel.X(profile.front().first), panel.Y(*water)}};
        bool any = false;
        for (const auto& [h, z] : profile) {
            any = any || z < *water;
            sea.push_back({panel.X(h), std::min(panel.Y(std::min(z, static_cast<double>(*water))), below)});
        }
        sea.push_back({panel.X(profile.back().first), panel.Y(*water)});
        if (any) scene.Polygon(Simplified(sea), MarkClass::WorldWater);
    }
    scene.Polyline(surface, MarkClass::WorldGround);
}

// The path the game moved the aircraft along, a line for each time it was entered.
void DrawPath(Scene& scene, const View& view, const std::vector<PathPoint>& path) {
    std::vector<Pixel> run;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (i > 0 && path[i].run != path[i - 1].run)) {
            if (run.size() > 1) scene.Polyline(run, MarkClass::WorldPath);
            run.clear();
        }
        if (i < path.size()) run.push_back(view.ToPixel(path[i].position));
    }
}

}  // namespace

void DrawWorld(Scene& scene, const View& view, const Terrain& terrain, const Figure& figure) {
    if (view.topView) DrawWorldFromAbove(scene, view, terrain);
    else DrawWorldFromSide(scene, view, terrain, figure);
    DrawPath(scene, view, figure.path);
}

}  // namespace picture

}  // namespace sim
