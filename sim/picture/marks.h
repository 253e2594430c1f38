// The drawing inside a panel: every mark from the calls with the labels it
// wants. What the panels, the world behind and the legend share is here too:
// the view a panel gives and the markers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/picture/figure.h"
#include "sim/picture/labels.h"
#include "sim/picture/layout.h"

namespace sim {

namespace picture {

// A panel as the drawing sees it: world points to pixels, and what is in sight.
struct View {
    const SortiePanel& panel;
    bool topView;

    explicit View(const SortiePanel& drawn) : panel(drawn), topView(drawn.axes.topView) {}
    bool Inside(Pixel a) const { return panel.Contains(a.x, a.y); }
    // Where labels may go: inside the frame.
    SortieTextBox Bounds() const {
        return SortieTextBox{panel.left + 3.0, panel.top + 3.0, panel.left + panel.width - 3.0,
                             panel.top + panel.height - 3.0};
    }
    Pixel ToPixel(Vec p) const { return PixelOf(panel, p); }
    Pixel ToPixel(double h, double v) const { return Pixel{panel.X(h), panel.Y(v)}; }  // along, up
    double Along(Vec p) const { return panel.axes.Along(p); }
    // Worth drawing: near the panel (the clip path trims the rest).
    bool Near(Pixel a) const { return Near(a, a); }
    bool Near(Pixel a, Pixel b) const;
};

// Markers, centred on a point; sizes in pixels.
void Square(Scene& scene, Pixel c, double half, const char* cls);
void Diamond(Scene& scene, Pixel c, double r, const char* cls);
void Triangle(Scene& scene, Pixel c, double r, bool up, const char* cls);
void Cross(Scene& scene, Pixel c, double r, const char* cls);

// Everything from the calls in one panel, in drawing order. The labels it
// wants come back in the order they are to be placed: the heights sampled,
// the ridge, the salvos, the sticks' bomb types, the events, the times.
std::vector<WantedLabel> DrawContent(Scene& scene, const View& view, const SortieFigure& figure,
                                     const PanelPlan& plan);

}  // namespace picture

}  // namespace sim
