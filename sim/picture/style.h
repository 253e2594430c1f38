// The picture's one style: every class the SVG names, with its CSS, and every
// length the layout and the drawing share. The text classes also carry their
// font, and both their CSS and the measurements of their texts are made from
// it, so the box the layout keeps clear for a text is the box the style sheet
// draws it in. Each mark class carries its shape and size, so a mark and its
// key in the legend are drawn alike.
#pragma once

#include <string>

#include "sim/picture/svg_writer.h"

namespace sim {

namespace picture {

// A text's box in pixels, estimated from its class's font size and its
// character count; rotate is 0 or -90 (degrees), anchor start, middle or end.
struct TextBox {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;

    bool Overlaps(const TextBox& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

enum class TextClass { Heading, Subheading, Title, Scale, Tick, Axis, Label, Legend };

const char* ClassName(TextClass cls);
// Above the baseline, and the whole line: ascent and descent.
double Ascent(TextClass cls);
double LineHeight(TextClass cls);
double TextWidth(const std::string& text, TextClass cls);
// The box of a text as written; a class the style does not know is measured as a label.
TextBox MeasureText(const SvgText& text);

// The marks' classes, in the order the style sheet lists them: the panels'
// own lines, the world behind, then the marks from the calls.
enum class MarkClass {
    Frame, Grid, Inset, Leader,
    WorldLand, WorldGround, WorldHill, WorldWater, WorldCoast, WorldPath,
    Track, TrackPoint, Time, EventBay, EventView, EventBomb, EventOnPath, EventNearest,
    ProbeClear, ProbeBlocked, ProbeBeyond, Hit, Terrain,
    CamChase, CamReattached, CamBay, PlaceChase, PlaceBay, PlaceReattached,
    HatchLeft, HatchRight, HatchUnknown,
    ShotA, ShotB, ShotOther, ReleaseA, ReleaseB, ReleaseOther, Aim,
    Sea, Water, Ground, SampleGround, SampleWater, WorldEvent,
};

// How a mark of a class is drawn, and so its key in the legend:
//  Panel: the panels' own lines (frames, ticks, grid, outlines, leaders), never a key;
//  Line: a line or polyline between points the calls gave (its key a line);
//  Stroke: a short line size either way across the track (its key upright,
//       across the key's level track);
//  Circle, Square, Diamond, TriangleUp, TriangleDown, Cross: a marker on a
//       point, size its radius or half side;
//  Area: what the world or a height covers (its key a swatch, size each way).
enum class Shape { Panel, Line, Stroke, Circle, Square, Diamond, TriangleUp, TriangleDown, Cross, Area };

const char* ClassName(MarkClass cls);
Shape ShapeOf(MarkClass cls);
double SizeOf(MarkClass cls);

// The lines above a panel, top down: the title, the scale and the notes (the
// zoom, the time marks), each baseline its drop below the one before, the
// first below the header's top; the frame lies the gap below the last.
struct PanelHeader {
    double titleDrop = 16.0, scaleDrop = 16.0, notesDrop = 15.0, gap = 11.0;

    constexpr double NotesAbove() const { return gap; }  // a baseline's height above the frame
    constexpr double ScaleAbove() const { return NotesAbove() + notesDrop; }
    constexpr double TitleAbove() const { return ScaleAbove() + scaleDrop; }
    constexpr double Height() const { return TitleAbove() + titleDrop; }
};
// Below a panel, top down: the ticks, their labels' baseline, the axis
// title's baseline, and the gap to what comes next.
struct PanelFooter {
    double tickLength = 4.0, tickLabelDrop = 16.0, axisTitleDrop = 18.0, gap = 12.0;

    constexpr double AxisTitleBelow() const { return tickLabelDrop + axisTitleDrop; }
    constexpr double Height() const { return AxisTitleBelow() + gap; }
};
// Left of a panel: the tick labels end tickLabelGap from the frame, a little
// below their tick; the axis title stands upright axisTitleLeft out.
struct PanelSide {
    double tickLabelGap = 7.0, tickLabelDrop = 3.5, axisTitleLeft = 52.0;
};
// The picture's heading, its name and the lines about it: left is also the
// main views' left edge, bottom where their header begins.
struct HeadingLengths {
    double left = 90.0, nameBaseline = 30.0, aboutBaseline = 48.0, aboutPitch = 15.0, bottom = 85.0;
};
// The legend: the title's baseline above the top, the first row's line below
// it, a row's pitch, and where a row's text begins and how far below its line.
struct LegendLengths {
    double titleAbove = 10.0, firstLine = 10.0, pitch = 21.0, textLeft = 34.0, textDrop = 4.0;
};
// Space between the parts of the page: from the main views to the legend,
// from the main views and legend down to a row of insets, from one inset to
// the next; how far a row of insets may run (or as far as the legend); the
// margins beyond the rightmost text, beyond a line about the picture and
// below the last footer.
struct PageLengths {
    double legendGap = 40.0, insetRowGap = 16.0, insetGap = 40.0, leastRowWidth = 1500.0;
    double rightMargin = 40.0, aboutMargin = 20.0, bottomMargin = 40.0;
};
// Of the marks: what lies this far outside a panel is still drawn (the clip
// path trims the rest); events of one frame at one place ring each other this
// far apart; a track point keeps labels this far off; time marks stand some
// this many pixels apart along the track; the height over time runs this far
// before its first second and past its last, so that a mark at either end (a
// world event's, 6 px, the widest there) is drawn whole, not cut by the frame.
struct MarkLengths {
    double drawnOutside = 12.0, ringStep = 2.5, trackPointClear = 2.0, timeMarksApart = 90.0, timeEnds = 8.0;
};

// The one style the layout and the drawing both go by.
struct Style {
    PanelHeader header;
    PanelFooter footer;
    PanelSide side;
    HeadingLengths heading;
    LegendLengths legend;
    PageLengths page;
    MarkLengths marks;
};
constexpr Style kStyle;

// The CSS of every class, text classes first.
std::string StyleSheet();

}  // namespace picture

}  // namespace sim
