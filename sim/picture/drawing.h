// The drawing: the picture's heading, each panel (its frame, axes and content,
// the outlines of its insets) and the legend, into a scene laid out as the
// layout says. Nothing is written here: the scene's labels are placed next,
// then the writer writes it.
#pragma once

#include "sim/picture/figure.h"
#include "sim/picture/canvas.h"
#include "sim/picture/layout.h"

namespace sim {

namespace picture {

Scene DrawSortie(const Figure& figure, const Layout& layout);

}  // namespace picture

}  // namespace sim
