// The world behind the marks, faint and opaque, under everything else: from
// above the land, the hills and the sea; from the side the ground under the
// aircraft and the water over it; and in both the path the game moved the
// aircraft along, from where it was entered.
#pragma once

#include "sim/picture/figure.h"
#include "sim/picture/canvas.h"
#include "sim/picture/view.h"

namespace sim {

namespace picture {

void DrawWorld(Scene& scene, const View& view, const Terrain& terrain, const Figure& figure);

}  // namespace picture

}  // namespace sim
