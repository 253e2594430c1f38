// The layout, made before anything is drawn: each panel's scales and axes and
// the step of its time marks, the header and footer around a panel, the
// insets and what they zoom on, the legend's rows, and the size of the
// picture. Where the labels go is the layout's last step, made once the marks
// they keep clear of are known (labels.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/picture/figure.h"
#include "sim/picture/svg_writer.h"

namespace sim {

// One drawing area: metres along h (world y, left to right) and v (world z
// upwards in a side view, world x downwards in a top view, east down when
// north is to the right) mapped to pixels. A top view has one scale on both
// axes; a side view may exaggerate height.
struct SortiePanel {
    double left = 0.0, top = 0.0, width = 0.0, height = 0.0;  // pixels
    double hLow = 0.0, hHigh = 1.0, hMetresPerPixel = 1.0, hTick = 1.0;
    double vLow = 0.0, vHigh = 1.0, vMetresPerPixel = 1.0, vTick = 1.0;
    bool vDown = false;  // v grows downwards: a top view, whose v is world x

    double X(double h) const { return left + (h - hLow) / hMetresPerPixel; }
    double Y(double v) const {
        return vDown ? top + (v - vLow) / vMetresPerPixel : top + (vHigh - v) / vMetresPerPixel;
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
constexpr PanelHeader kPanelHeader;
constexpr PanelFooter kPanelFooter;

enum class PanelId { Top, Side, Ridge, StickTop, StickSide };

// A region a main view shows again, larger, in an inset: outlined there under its name.
struct InsetOutline {
    PanelId inset;
    std::string name;
};

// What a panel shows, besides its scales.
struct PanelPlan {
    PanelId panel;
    std::string title;
    std::optional<PanelId> zoomedFrom;  // an inset: the main view it zooms in on
    std::string zoomedFromName;
    bool numberSalvos = false;
    uint64_t timeStep = 0;  // ms of the game clock between time marks; 0 for none
    std::vector<InsetOutline> outlines;
};

// A legend row's key: small marks drawn at x (pixels right of the legend's
// left edge) on the row's line; a line or swatch runs on to x2, and size is a
// radius, a half side or a swatch's half height.
enum class KeyShape { Line, Upright, Circle, Square, Diamond, TriangleUp, TriangleDown, Cross, Swatch };
struct KeyMark {
    KeyShape shape;
    double x;
    double x2;
    double size;
    const char* cls;
};
struct LegendRow {
    std::vector<KeyMark> key;
    std::string text;
};

// The legend: a title above rows, one row's pitch apart; each row's key on its
// line, its text to the right.
struct Legend {
    double left = 0.0, top = 0.0;  // top: where the title ends and the rows begin
    std::vector<LegendRow> rows;

    static constexpr double kTitleAbove = 10.0;  // the title's baseline
    static constexpr double kFirstLine = 10.0;   // the first row's line, below the top
    static constexpr double kPitch = 21.0;
    static constexpr double kTextLeft = 34.0;
    static constexpr double kTextDrop = 4.0;  // the text's baseline, below its row's line
    static constexpr double kWidth = 520.0;
    double Bottom() const { return top + kFirstLine + static_cast<double>(rows.size()) * kPitch; }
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

// Where everything goes. The insets exist when there is something to zoom on:
// the ridge when a probe was blocked, the stick when a salvo was fired.
struct SortieLayout {
    double width = 0.0, height = 0.0;
    SortiePanel top;   // x against y
    SortiePanel side;  // z against y
    std::optional<SortiePanel> ridge;      // side view around the blocked probes
    std::optional<SortiePanel> stickTop;   // top view around the first stick
    std::optional<SortiePanel> stickSide;  // side view around the first stick

    picture::Heading heading;
    std::vector<picture::PanelPlan> plans;  // in drawing order: the main views, then the insets
    picture::Legend legend;                 // drawn after the main views

    const SortiePanel& Panel(picture::PanelId id) const;
};

SortieLayout LayOutSortieFigure(const SortieFigure& figure);

}  // namespace sim
