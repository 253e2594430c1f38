// The legend's rows and the box they fill.
#include "sim/picture/legend.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace picture {

namespace {

// Builds the legend as data, without drawing it: rows of key marks and finished texts, and the
// rectangle they cover. A fixed table holds the rows in page order. LegendRows counts the figure's
// contents once, skips the rows whose background the figure lacks, and writes the counts into the
// remaining texts. Box then measures those finished texts, so a Legend needs its rows, left and
// top set before its box means anything.
struct Counts {
    size_t salvos = 0, shots = 0, blocked = 0, reattached = 0;
};

Counts Count(const SortieFigure& figure) {
    Counts c;
    for (const SortieStick& stick : figure.sticks) {
        c.salvos += stick.salvos.size();
        for (const SortieSalvo& salvo : stick.salvos) c.shots += salvo.shots.size();
    }
    // These two start from the tallies in merged, and the loops below add what the figure's own
    // lists hold. Merged 3 blocked plus 2 blocked probes in the list gives 5; an item present in
    // both would count twice.
    c.blocked = figure.merged.blockedProbes;
    c.reattached = figure.merged.reattachments;
    // Counts a blocked probe even when its hit point isn't finite, which BlockedPoints in
    // marks.cpp leaves out, so the number can exceed the crosses drawn.
    for (const SortieProbe& probe : figure.probes) c.blocked += probe.blocked ? 1 : 0;
    for (const SortiePlacement& p : figure.placements) c.reattached += p.kind == CameraPlacement::Reattached ? 1 : 0;
    return c;
}

// The legend's rows, top down: a key and a text that may name a count
// ({salvos}, {shots}, {blocked}, {reattached}); the last ones only with the
// world behind, or the path the world kept.
enum class Shown { Always, WithWorld, WithPath };
// The text keeps its placeholders here; LegendRows fills in a copy, so the table stays the same
// from one figure to the next.
struct LegendEntry {
    std::vector<KeyMark> key;
    const char* text;
    Shown shown;
};
using K = KeyShape;
constexpr Shown kAlways = Shown::Always;
// Array order is page order. The class names repeat those the marks are drawn with in marks.cpp,
// so a class renamed there must change here too. Marks must end left of kTextLeft (34), where the
// texts begin; the furthest runs to 28. An empty key gives a row of text alone.
const LegendEntry kLegendEntries[] = {
    {{{K::Line, 2, 26, 0, "track"}, {K::Circle, 14, 0, 1.3, "trackpt"}}, "aircraft track (GET_ENTITY_COORDS)", kAlways},
    {{{K::Line, 2, 26, 0, "track"}, {K::Upright, 14, 0, 6, "time"}},
     "time mark: the game clock, where the aircraft then was", kAlways},
    {{{K::Circle, 14, 0, 4.5, "event-bay"}}, "bay opened / closed (OPEN_ / CLOSE_BOMB_BAY_DOORS)", kAlways},
    {{{K::Circle, 14, 0, 4.5, "event-view"}},
     "view switched (CREATE_CAM ... ATTACH_CAM_..., RENDER_SCRIPT_CAMS off)", kAlways},
    {{{K::Circle, 14, 0, 4.5, "event-bomb"}},
     "bomb type changed, as the help named it (..._DISPLAY_HELP \"STRING\")", kAlways},
    {{{K::Square, 9, 0, 2.5, "hatch-left"}, {K::Square, 19, 0, 2.5, "hatch-right"}},
     "left / right hatch (GET_WORLD_POSITION_OF_ENTITY_BONE)", kAlways},
    {{{K::Line, 4, 26, 0, "shot-a"}, {K::TriangleUp, 6, 0, 4, "release-a"}}, "release point A and its shot, left bomb",
     kAlways},
    {{{K::Line, 4, 26, 0, "shot-b"}, {K::TriangleDown, 6, 0, 4, "release-b"}},
     "release point B and its shot, right bomb", kAlways},
    {{{K::Circle, 14, 0, 3.5, "aim"}}, "aim point T: {salvos} salvos, {shots} shots (SHOOT_SINGLE_BULLET_...)", kAlways},
    {{}, "stick label: the bomb type its shots fired (their weapon hash, as GET_HASH_KEY made it)", kAlways},
    {{{K::Diamond, 14, 0, 5, "sample-ground"}, {K::Line, 2, 9, 0, "ground"}},
     "ground height written (GET_GROUND_Z_FOR_3D_COORD)", kAlways},
    {{{K::Swatch, 2, 26, 5, "sea"}, {K::Line, 2, 26, 0, "water"}}, "water surface written (GET_WATER_HEIGHT_NO_WAVES)",
     kAlways},
    {{{K::Line, 2, 26, 0, "probe-clear"}}, "clear line-of-sight probe (..._LOS_PROBE)", kAlways},
    {{{K::Line, 2, 16, 0, "probe-blocked"}, {K::Line, 16, 28, 0, "probe-beyond"}, {K::Cross, 16, 0, 3.5, "hit"}},
     "blocked probe and its hit point (GET_SHAPE_TEST_RESULT): {blocked}", kAlways},
    {{{K::Line, 2, 26, 0, "terrain"}}, "terrain through neighbouring hit points", kAlways},
    {{{K::Circle, 9, 0, 2.5, "cam-chase"}, {K::Circle, 19, 0, 2.5, "cam-reattached"}},
     "camera position, chase / re-attached (GET_CAM_COORD)", kAlways},
    {{{K::Square, 14, 0, 4, "place-chase"}}, "chase view started (first GET_CAM_COORD after it)", kAlways},
    {{{K::TriangleDown, 14, 0, 6, "place-bay"}}, "bay view started (aircraft + attach offset)", kAlways},
    {{{K::Diamond, 14, 0, 5, "place-reattached"}}, "re-attachment point: {reattached} (GET_OFFSET_FROM_ENTITY_...)",
     kAlways},
    {{{K::Swatch, 2, 10, 6, "world-land"}, {K::Swatch, 10, 18, 6, "world-hill"}, {K::Swatch, 18, 26, 6, "world-water"}},
     "behind: the world the script set: ground, hills, coast, water", Shown::WithWorld},
    {{{K::Line, 2, 26, 0, "world-path"}}, "behind: the aircraft's path as the game moved it, from where it was entered",
     Shown::WithPath},
};

// With 4 salvos and 8 shots, "{salvos} salvos, {shots} shots" becomes "4 salvos, 8 shots". A text
// without placeholders comes back unchanged.
std::string WithCounts(std::string text, const Counts& counts) {
    const std::pair<const char*, size_t> values[] = {
        {"{salvos}", counts.salvos}, {"{shots}", counts.shots}, {"{blocked}", counts.blocked},
        {"{reattached}", counts.reattached}};
    for (const auto& [name, value] : values) {
        size_t at = text.find(name);
        // Only the first occurrence of each name is replaced, so a row's text can use a given
        // count once.
        if (at != std::string::npos) text.replace(at, std::string(name).size(), std::to_string(value));
    }
    return text;
}

}  // namespace

SortieTextBox Legend::Box() const {
    double right = left + TextWidth(kTitle, TextClass::Title);
    // Keys aren't measured, since they end before the text begins; the title counts from the left
    // edge, the row texts from 34 further in.
    for (const LegendRow& row : rows) right = std::max(right, left + kTextLeft + TextWidth(row.text, TextClass::Legend));
    // The last row's text ends above the next row's line, where Bottom is.
    return SortieTextBox{left, top - kTitleAbove - Ascent(TextClass::Title), right, Bottom()};
}

std::vector<LegendRow> LegendRows(const SortieFigure& figure) {
    const Counts counts = Count(figure);
    std::vector<LegendRow> rows;
    for (const LegendEntry& entry : kLegendEntries) {
        // Each condition is tested by itself, as a figure may have the terrain without the path or
        // the reverse. A skipped row leaves no gap: the rows below move up and the box gets one
        // pitch, 21 pixels, shorter.
        if (entry.shown == Shown::WithWorld && !figure.terrain) continue;
        if (entry.shown == Shown::WithPath && figure.path.empty()) continue;
        rows.push_back(LegendRow{entry.key, WithCounts(entry.text, counts)});
    }
    return rows;
}

}  // namespace picture

}  // namespace sim
