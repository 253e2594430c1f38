// A panel's scales: metres per pixel and the steps of its ticks, the finest
// at which what it shows fits the room it has. The same numbers on every
// platform: they come from written-out tables, not from logarithms.
#pragma once

#include <utility>

namespace sim {

namespace picture {

// Metres from low to high.
struct Span {
    double low = 0.0, high = 0.0;
};

// The room an axis has: at most mostPixels long, its ticks at least leastTick pixels apart.
struct AxisRoom {
    double mostPixels;
    double leastTick;
};
// A top view's: along and across at one scale, across at least leastAcross pixels tall.
struct TopViewRoom {
    AxisRoom along;
    AxisRoom across;
    double leastAcross;
};

// An axis: its ends (on ticks), its scale and its tick step.
struct Axis {
    double low, high, metresPerPixel, tick;
};

// The finest scale at which the axis fits.
Axis ChooseAxis(Span range, AxisRoom room);
// A top view's two axes, at one scale so that headings and distances read
// true: the finest at which both fit, the across axis centred on its points.
std::pair<Axis, Axis> ChooseEqualAxes(Span along, Span across, TopViewRoom room);

}  // namespace picture

}  // namespace sim
