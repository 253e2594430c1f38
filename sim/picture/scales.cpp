// Chooses a panel's scales and tick steps from written-out tables.
#include "sim/picture/scales.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sim {

namespace picture {

namespace {

// Metres per pixel and tick steps: 1, 2, 2.5 and 5 times a power of ten,
// written out so every platform picks the same numbers.
const double kScales[] = {0.001, 0.002, 0.0025, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5,
                          1.0,   2.0,   2.5,    5.0,   10.0, 20.0, 25.0,  50.0, 100.0, 200.0, 250.0,
                          500.0, 1000.0, 2000.0, 2500.0, 5000.0, 10000.0, 20000.0, 25000.0, 50000.0};
const double kTicks[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,    0.2,    0.5,    1.0,
                         2.0,   5.0,   10.0,  20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0,
                         5000.0, 10000.0, 20000.0, 50000.0, 100000.0, 200000.0, 500000.0, 1000000.0};

Span Sanitized(Span range) {
    if (!std::isfinite(range.low) || !std::isfinite(range.high)) range = {0.0, 1.0};
    if (!(range.high > range.low)) range = {range.low - 0.5, range.high + 0.5};
    return range;
}

// The axis at one scale: ticks at least leastTick pixels apart, ends on ticks.
Axis AxisAt(Span range, double scale, double leastTick) {
    double tick = kTicks[std::size(kTicks) - 1];
    for (double t : kTicks) {
        if (t >= leastTick * scale) {
            tick = t;
            break;
        }
    }
    double a = std::floor(range.low / tick) * tick;
    double b = std::ceil(range.high / tick) * tick;
    if (b <= a) b = a + tick;
    return Axis{a, b, scale, tick};
}

bool Fits(const Axis& axis, double mostPixels) {
    return (axis.high - axis.low) / axis.metresPerPixel <= mostPixels + 1e-9;
}

}  // namespace

Axis ChooseAxis(Span range, AxisRoom room) {
    range = Sanitized(range);
    Axis axis{range.low, range.high, kScales[0], kTicks[0]};
    for (double scale : kScales) {
        axis = AxisAt(range, scale, room.leastTick);
        if (Fits(axis, room.mostPixels)) break;
    }
    return axis;
}

std::pair<Axis, Axis> ChooseEqualAxes(Span along, Span across, TopViewRoom room) {
    along = Sanitized(along);
    across = Sanitized(across);
    std::pair<Axis, Axis> axes;
    for (double scale : kScales) {
        double centre = (across.low + across.high) / 2.0;
        double half = std::max((across.high - across.low) / 2.0, room.leastAcross * scale / 2.0);
        axes = {AxisAt(along, scale, room.along.leastTick),
                AxisAt(Span{centre - half, centre + half}, scale, room.across.leastTick)};
        if (Fits(axes.first, room.along.mostPixels) && Fits(axes.second, room.across.mostPixels)) break;
    }
    return axes;
}

}  // namespace picture

}  // namespace sim
