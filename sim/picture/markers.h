// The markers a mark is drawn with on a point, centred on it, sizes in
// pixels; and a mark of a class drawn as its style shapes it, the same in a
// panel and in the legend's key.
#pragma once

#include "sim/picture/canvas.h"
#include "sim/picture/style.h"
#include "sim/picture/svg_writer.h"

namespace sim {

namespace picture {

void Square(Scene& scene, Pixel c, double half, MarkClass cls);
void Diamond(Scene& scene, Pixel c, double r, MarkClass cls);
void Triangle(Scene& scene, Pixel c, double r, bool up, MarkClass cls);
void Cross(Scene& scene, Pixel c, double r, MarkClass cls);

// A marker of the class's shape and size at c; nothing for a class that is
// not drawn as a marker on a point.
void DrawMarker(Scene& scene, Pixel c, MarkClass cls);

}  // namespace picture

}  // namespace sim
