// The layout, made before anything is drawn: each panel's axes and scales and
// the step of its time marks, the lines around a panel, the insets and what
// they zoom on, the legend's box, and the size of the picture. Every panel,
// with the texts around it, and the legend are placed clear of each other.
// The scales of the main views and of the ridge's inset are chosen here
// alone, for the layout and for the recorder that merges a long flight's
// marks at them. Where the labels go is the layout's last step, made once
// the marks they keep clear of are known (labels.h).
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

namespace picture {

// Which world axes a panel shows. Along it, to the right: world y (north) or
// world x (east). Up it: the height in a side view; in a top view the other
// horizontal axis, east down when north is to the right, north up when east
// is, so that the view is seen from above, never in a mirror.
struct PanelAxes {
    bool topView = false;
    bool alongX = false;
    bool overTime = false;  // seconds of the flight to the right, height up; drawn by profile.*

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
struct Panel {
    double left = 0.0, top = 0.0, width = 0.0, height = 0.0;  // pixels
    double hLow = 0.0, hHigh = 1.0, hMetresPerPixel = 1.0, hTick = 1.0;
    double hBefore = 0.0, hAfter = 0.0;  // how far along h the frame runs before the first tick and past the last
    double vLow = 0.0, vHigh = 1.0, vMetresPerPixel = 1.0, vTick = 1.0;
    PanelAxes axes;

    double X(double h) const { return left + (h - hLow) / hMetresPerPixel; }
    double Y(double v) const {
        return axes.UpIsDown() ? top + (v - vLow) / vMetresPerPixel : top + (vHigh - v) / vMetresPerPixel;
    }
    bool Contains(double x, double y) const { return x >= left && x <= left + width && y >= top && y <= top + height; }
};

// A world point where a panel draws it.
Pixel PixelOf(const Panel& panel, Vec p);

// The room each panel's axes have: the main views', a stick's insets', the ridge's.
constexpr TopViewRoom kTopRoom = {{1000.0, 70.0}, {400.0, 28.0}, 140.0};
constexpr AxisRoom kSideUpRoom = {320.0, 36.0};
constexpr TopViewRoom kStickTopRoom = {{480.0, 60.0}, {200.0, 24.0}, 80.0};
constexpr AxisRoom kRidgeAlongRoom = {440.0, 60.0};
constexpr AxisRoom kInsetUpRoom = {260.0, 30.0};
constexpr AxisRoom kProfileRoom = {1000.0, 70.0};
// Beyond this many metres from the origin a point widens no panel: farther
// than any scale shows in the room a panel has, its ticks would be more than
// memory holds. It is still drawn where it points, cut off by the frame.
constexpr double kFarthest = 1.0e8;

// The main views' axes for what they show, in metres: along and across from
// above, at one scale, and the heights from the side, a little more than they
// span so that a level flight keeps off the frame. A larger span never gets a
// finer scale, so a recorder may go by the span of what it has so far.
struct MainAxes {
    Axis along, across, up;
};
MainAxes ChooseMainAxes(Span along, Span across, Span up);
// The ridge's inset's axes, a side view: along it and up, a little more than
// its points span.
struct RidgeAxes {
    Axis along, up;
};
RidgeAxes ChooseRidgeAxes(Span along, Span up);

// The steps of the flight a panel's time marks may come at, in ms.
constexpr uint64_t kTimeSteps[] = {100,   200,   500,    1000,   2000,   5000,    10000,   15000,
                                   30000, 60000, 120000, 300000, 600000, 1800000, 3600000, 36000000};

// A time of the flight, in tenths when the step needs them.
std::string Seconds(uint64_t ms, uint64_t step);
// Why a stick aimed where it did, from its calls.
std::string AimParts(const Stick& stick);
// Whether a stick follows another without a gap, as a held fire key's do:
// its first shot no later after the other's last than twice the longest
// wait between the other's salvos. Such sticks share one inset.
bool BackToBack(const Stick& before, const Stick& after);
// A stick's time, when its first shot was fired ("87.9 s"), and what it
// dropped ("cluster bombs"; a weapon not in the catalogue by its name or hash).
std::string StickTime(const Stick& stick);
std::string StickBombs(const Stick& stick);
// The sticks fired back to back from the first given on (one, when the next
// does not follow it), named once for their inset's title and their label:
// what they dropped, each type once in the order fired ("regular bombs and
// gas bombs"), and the first's time and the last's.
struct StickRun {
    size_t first = 0, last = 0;
    std::string bombs, from, to;
};
StickRun RunFrom(const std::vector<Stick>& sticks, size_t first);

// The axes' titles: "y (m), north →".
std::string AlongTitle(const PanelAxes& axes);
std::string UpTitle(const PanelAxes& axes);

enum class PanelId { Top, Side, Ridge, StickTop, StickSide, Profile };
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

// The stretch of the flight an inset shows, so that another pass through the
// same box draws nothing there: the clocks from a little before its first
// shot to a little after its last; the calls made between the last clocked
// call before that and the first one after; and its sticks, first to last.
struct Stretch {
    uint64_t fromMs = 0, toMs = 0;
    uint64_t fromSequence = 0, toSequence = 0;
    size_t firstStick = 0, lastStick = 0;
    bool HoldsClock(uint64_t ms) const { return ms >= fromMs && ms <= toMs; }
    bool HoldsCall(uint64_t sequence) const { return sequence >= fromSequence && sequence <= toSequence; }
    bool HoldsStick(size_t stick) const { return stick >= firstStick && stick <= lastStick; }
};
// The seconds an inset shows on either side of its shots.
constexpr uint64_t kAroundStickMs = 2000;
Stretch StretchOf(const Figure& figure, size_t firstStick, size_t lastStick);
// What of the figure falls in the stretch: the rest left out, each stick
// outside it emptied so that the others keep their places.
Figure Within(const Figure& figure, const Stretch& stretch);

// What a panel shows, besides its scales, and the lines around it.
struct PanelPlan {
    PanelRef panel;
    std::string title;
    std::optional<PanelRef> zoomedFrom;  // an inset: the main view it zooms in on
    std::string zoomedFromName;
    std::optional<size_t> numberedStick;  // the figure's stick whose salvos are numbered
    uint64_t timeStep = 0;  // ms of the flight between time marks; 0 for none
    std::vector<InsetOutline> outlines;
    std::string scaleLine;  // how its metres map to pixels
    std::string notes;      // the zoom and the time marks, if any
    std::optional<Stretch> only;  // an inset of sticks: the stretch it shows, all else left out
};

// The picture's heading: its name and the lines about it, above the panels (kStyle.heading).
struct Heading {
    std::vector<std::string> about;  // the lines this picture shows
};

// A stick's insets: a top view and, below it, a side view around it.
struct StickInset {
    size_t stick = 0;  // which of the figure's sticks
    Panel top;
    Panel side;
};

// Where everything goes. The main views run along the world axis the
// aircraft's positions span most; the insets exist when there is something
// to zoom on: the ridge when a probe was blocked, each stick that fired.
struct Layout {
    double width = 0.0, height = 0.0;
    Panel top;   // from above
    Panel side;  // height against the same axis along
    std::optional<Panel> ridge;  // side view around the blocked probes
    // Height against the flight's seconds, below the side view at its height
    // scale: a loop or a patrol, whose legs the side view lays over each
    // other, reads here as a straight run does. Only with the game's path.
    std::optional<Panel> profile;
    std::vector<StickInset> sticks;    // in the order fired

    Heading heading;
    std::vector<PanelPlan> plans;  // in drawing order: the main views, then the insets
    Legend legend;                 // drawn after the main views

    const Panel& At(const PanelRef& ref) const;
};

Layout LayOutFigure(const Figure& figure);
// A stick's insets, at the top left of the page: what they show and at what
// scale follows from the stick alone.
StickInset LayOutStickInset(const Stick& stick, size_t index);

}  // namespace picture

}  // namespace sim
