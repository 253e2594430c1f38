// The drawing inside a panel: every mark from the calls with the labels it
// wants.
#pragma once

#include <vector>

#include "sim/picture/canvas.h"
#include "sim/picture/figure.h"
#include "sim/picture/layout.h"
#include "sim/picture/view.h"

namespace sim {

namespace picture {

// Everything from the calls in one panel, in drawing order. The labels it
// wants come back in the order they are to be placed: the heights sampled,
// the ridge, the salvos, the sticks' bomb types, the events, the times.
std::vector<WantedLabel> DrawContent(Scene& scene, const View& view, const Figure& figure,
                                     const PanelPlan& plan);

// The height-over-time panel: the ground under the aircraft and the water,
// its height along the game's path, each stick at its first shot and each
// event at its clock; the labels it wants, the sticks' first.
std::vector<WantedLabel> DrawProfile(Scene& scene, const View& view, const Figure& figure);

}  // namespace picture

}  // namespace sim
