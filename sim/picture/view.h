// A panel as the drawing sees it: world points to pixels, what is in sight,
// and where labels may go.
#pragma once

#include <algorithm>

#include "sim/game/world.h"
#include "sim/picture/layout.h"
#include "sim/picture/style.h"
#include "sim/picture/svg_writer.h"

namespace sim {

namespace picture {

struct View {
    const Panel& panel;
    bool topView;

    explicit View(const Panel& drawn) : panel(drawn), topView(drawn.axes.topView) {}
    bool Inside(Pixel a) const { return panel.Contains(a.x, a.y); }
    // Where labels may go: inside the frame.
    TextBox Bounds() const {
        return TextBox{panel.left + 3.0, panel.top + 3.0, panel.left + panel.width - 3.0,
                       panel.top + panel.height - 3.0};
    }
    Pixel ToPixel(Vec p) const { return PixelOf(panel, p); }
    Pixel ToPixel(double h, double v) const { return Pixel{panel.X(h), panel.Y(v)}; }  // along, up
    double Along(Vec p) const { return panel.axes.Along(p); }
    // Worth drawing: near the panel (the clip path trims the rest).
    bool Near(Pixel a) const { return Near(a, a); }
    bool Near(Pixel a, Pixel b) const {
        const double m = kStyle.marks.drawnOutside;
        return std::max(a.x, b.x) >= panel.left - m && std::min(a.x, b.x) <= panel.left + panel.width + m &&
               std::max(a.y, b.y) >= panel.top - m && std::min(a.y, b.y) <= panel.top + panel.height + m;
    }
};

}  // namespace picture

}  // namespace sim
