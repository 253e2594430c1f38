// The layout, made before anything is drawn: each panel's axes and scales and
// the step of its time marks, the lines around a panel, the insets and what
// they zoom on, the legend's box, and the size of the picture. Every panel,
// with the texts around it, and the legend are placed clear of each other.
// Where the labels go is the layout's last step, made once the marks they
// keep clear of are known (labels.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/picture/figure.h"
#include "sim/picture/legend.h"
#include "sim/picture/scales.h"
#include "sim/picture/style.h"
#include "sim/picture/svg_writer.h"

namespace sim {

// Which world axes a panel shows. Along it, to the right: world y (north) or
// world x (east). Up it: the height in a side view; in a top view the other
// horizontal axis, east down when north is to the right, north up when east
// is, so that the view is seen from above, never in a mirror.
struct PanelAxes {
    bool topView = false;
    bool alongX = false;

    double Along(Vec p) const { return alongX ? p.x : p.y; }
    double Across(Vec p) const { return alongX ? p.y : p.x; }  // the other horizontal axis
    double Up(Vec p) const { return topView ? Across(p) : p.z; }
    bool UpIsDown() const { return topView && !alongX; }  // v grows down the page
    char AlongName() const { return alongX ? 'x' : 'y'; }
    char UpName() const { return topView ? (alongX ? 'y' : 'x') : 'z'; }
};

// One drawing area: metres along h and up v (as its axes say) mapped to
// pixels. A top view has one scale on both axes; a side view may exaggerate
// height.
struct SortiePanel {
    double left = 0.0, top = 0.0, width = 0.0, height = 0.0;  // pixels
    double hLow = 0.0, hHigh = 1.0, hMetresPerPixel = 1.0, hTick = 1.0;
    double vLow = 0.0, vHigh = 1.0, vMetresPerPixel = 1.0, vTick = 1.0;
    PanelAxes axes;

    double X(double h) const { return left + (h - hLow) / hMetresPerPixel; }
    double Y(double v) const {
        return axes.UpIsDown() ? top + (v - vLow) / vMetresPerPixel : top + (vHigh - v) / vMetresPerPixel;
    }
    bool Contains(double x, double y) const { return x >= left && x <= left + width && y >= top && y <= top + height; }
};

namespace picture {

// A world point where a panel draws it.
Pixel PixelOf(const SortiePanel& panel, Vec p);

// The lines above a panel, top down: the title, the scale and the notes (the
// zoom, the time marks), each baseline its drop below the one before, the
// first below the header's top; the frame lies the gap below the last.
struct PanelHeader {
    double titleDrop = 16.0, scaleDrop = 16.0, notesDrop = 15.0, gap = 11.0;

    double NotesAbove() const { return gap; }  // a baseline's height above the frame
    double ScaleAbove() const { return NotesAbove() + notesDrop; }
    double TitleAbove() const { return ScaleAbove() + scaleDrop; }
    double Height() const { return TitleAbove() + titleDrop; }
};
// Below a panel, top down: the ticks, their labels' baseline, the axis
// title's baseline, and the gap to what comes next.
struct PanelFooter {
    double tickLength = 4.0, tickLabelDrop = 16.0, axisTitleDrop = 18.0, gap = 12.0;

    double AxisTitleBelow() const { return tickLabelDrop + axisTitleDrop; }
    double Height() const { return AxisTitleBelow() + gap; }
};
// Left of a panel: the tick labels end tickLabelGap from the frame, a little
// below their tick; the axis title stands upright axisTitleLeft out.
struct PanelSide {
    double tickLabelGap = 7.0, tickLabelDrop = 3.5, axisTitleLeft = 52.0;
};
constexpr PanelHeader kPanelHeader;
constexpr PanelFooter kPanelFooter;
constexpr PanelSide kPanelSide;

// The room each panel's axes have: the main views', a stick's insets', the ridge's.
constexpr TopViewRoom kTopRoom = {{1000.0, 70.0}, {400.0, 28.0}, 140.0};
constexpr AxisRoom kSideUpRoom = {320.0, 36.0};
constexpr TopViewRoom kStickTopRoom = {{480.0, 60.0}, {200.0, 24.0}, 80.0};
constexpr AxisRoom kRidgeAlongRoom = {440.0, 60.0};
constexpr AxisRoom kInsetUpRoom = {260.0, 30.0};
// The steps of the game clock a panel's time marks may come at, in ms.
constexpr uint64_t kTimeSteps[] = {100,   200,   500,    1000,   2000,   5000,    10000,   15000,
                                   30000, 60000, 120000, 300000, 600000, 1800000, 3600000, 36000000};

// A time on the game clock, in tenths when the step needs them.
std::string Seconds(uint64_t ms, uint64_t step);
// A stick's time, when its first shot was fired ("87.9 s"), and what it
// dropped ("cluster bombs"; a weapon not in the catalogue by its name or hash).
std::string StickTime(const SortieStick& stick);
std::string StickBombs(const SortieStick& stick);

// The axes' titles: "y (m), north →".
std::string AlongTitle(const PanelAxes& axes);
std::string UpTitle(const PanelAxes& axes);

enum class PanelId { Top, Side, Ridge, StickTop, StickSide };
// A panel of the layout: for a stick's insets, which of the layout's sticks.
struct PanelRef {
    PanelId id = PanelId::Top;
    size_t stick = 0;
};

// A region a main view shows again, larger, in an inset: outlined there
// under its name, over the world box the inset shows.
struct InsetOutline {
    PanelRef inset;
    std::string name;
    Span x, y, z;
};

// What a panel shows, besides its scales, and the lines around it.
struct PanelPlan {
    PanelRef panel;
    std::string title;
    std::optional<PanelRef> zoomedFrom;  // an inset: the main view it zooms in on
    std::string zoomedFromName;
    std::optional<size_t> numberedStick;  // the figure's stick whose salvos are numbered
    uint64_t timeStep = 0;  // ms of the game clock between time marks; 0 for none
    std::vector<InsetOutline> outlines;
    std::string scaleLine;  // how its metres map to pixels
    std::string notes;      // the zoom and the time marks, if any
};

// The picture's heading: its name and the lines about it, above the panels.
struct Heading {
    static constexpr double kLeft = 90.0;  // also the main views' left edge
    static constexpr double kNameBaseline = 30.0;
    static constexpr double kAboutBaseline = 48.0;
    static constexpr double kAboutPitch = 15.0;
    static constexpr double kBottom = 70.0;
    std::vector<std::string> about;  // the lines this picture shows
};

}  // namespace picture

// A stick's insets: a top view and, below it, a side view around it.
struct StickInset {
    size_t stick = 0;  // which of the figure's sticks
    SortiePanel top;
    SortiePanel side;
};

// Where everything goes. The main views run along the world axis the
// aircraft's positions span most; the insets exist when there is something
// to zoom on: the ridge when a probe was blocked, each stick that fired.
struct SortieLayout {
    double width = 0.0, height = 0.0;
    SortiePanel top;   // from above
    SortiePanel side;  // height against the same axis along
    std::optional<SortiePanel> ridge;  // side view around the blocked probes
    std::vector<StickInset> sticks;    // in the order fired

    picture::Heading heading;
    std::vector<picture::PanelPlan> plans;  // in drawing order: the main views, then the insets
    picture::Legend legend;                 // drawn after the main views

    const SortiePanel& Panel(const picture::PanelRef& ref) const;
};

SortieLayout LayOutSortieFigure(const SortieFigure& figure);
// A stick's insets, at the top left of the page: what they show and at what
// scale follows from the stick alone.
StickInset LayOutStickInset(const SortieStick& stick, size_t index);

}  // namespace sim
