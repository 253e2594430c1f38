// A picture of a sortie, drawn from the recorded native calls: a top view
// (one scale on both axes, so headings are true) and a side view of the
// flight, with the aircraft's track and its times, where the bay opened and
// closed, the view switched and the bomb type changed, the hatches, every
// salvo's release points and aim point, the ground and water heights the game
// answered, the bomber camera's placements and the chase view's line-of-sight
// probes. Behind them, faintly, the world the script laid out and the path
// the game moved the aircraft along, from where it was entered. Plain standard
// C++ without transcendental functions, so the Linux runner and the Wine
// runner draw the same bytes from the same trace.
//
// Made in stages, each laid out in full before the next: the figure read from
// the calls (figure.h; recorder.h for a flight of any length), the layout
// (layout.h, scales.h, legend.h), the drawing into a scene (canvas.h;
// drawing.h, marks.h, backdrop.h, with view.h and markers.h), the labels'
// places (labels.h), and the SVG writer (svg_writer.h). One style (style.h)
// gives the CSS, the text measurements, the marks' shapes and sizes and every
// length the layout and the drawing go by.
#pragma once

#include <string>

#include "sim/game/world.h"
#include "sim/picture/figure.h"
#include "sim/picture/layout.h"
#include "sim/picture/recorder.h"
#include "sim/picture/style.h"
#include "sim/picture/svg_writer.h"

namespace sim {

namespace picture {

// A standalone SVG document (UTF-8, deterministic for a given trace).
std::string RenderSortieSvg(const Figure& figure);
// With the world's terrain behind; the script's and the Skyhatch.ini's file
// names, when given, for the header (About).
std::string RenderSortieSvg(const World& game, const std::string& script = "", const std::string& ini = "");
// What a recorder took as the game answered, with the world's terrain behind.
// The script's and the Skyhatch.ini's file names, for the header (About).
std::string RenderSortieSvg(const FigureRecorder& recorder, const World& game, const std::string& script = "",
                            const std::string& ini = "");

}  // namespace picture

}  // namespace sim
