// Where the labels go, the layout's last step, once the marks they keep
// clear of are drawn into the scene (canvas.h): the places a label may try
// around its mark, and each label given the first place that covers no text
// before it and, if it can, no mark.
#pragma once

#include <string>
#include <vector>

#include "sim/picture/canvas.h"
#include "sim/picture/style.h"
#include "sim/picture/svg_writer.h"

namespace sim {

namespace picture {

// Places for a label around a mark of this radius: close by first, the
// preferred side before the other, then farther out in rows. In a row the
// place centred over the mark comes first, or the one to its right.
enum class Side { Above, Below };
enum class RowStart { Centred, Right };
std::vector<Pixel> PlacesAround(Pixel mark, double radius, const std::string& text, Side first,
                                RowStart start = RowStart::Centred);

// The scene's elements as the writer takes them, each label it wants at the
// first of its places that covers no text before it and, if it can, no mark;
// a label with no such place is left out.
std::vector<SvgElement> PlaceLabels(const Scene& scene);

}  // namespace picture

}  // namespace sim
