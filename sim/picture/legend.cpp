// The legend's rows and the box they fill.
#include "sim/picture/legend.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace picture {

namespace {

// Works out what the legend says and how much room it takes; it draws nothing itself. LegendRows
// tallies the figure once, then walks a fixed table from top to bottom, drops the conditional rows
// whose condition the figure doesn't meet, and copies the rest with the tallies written into their
// texts. Box measures a Legend from its own position and rows alone, so the rows must be filled in
// before the box is asked for.
struct Counts {
    size_t salvos = 0, shots = 0, blocked = 0, reattached = 0;
};

// Blocked probes and re-attachments each come from two places: a number held in figure.merged and
// the entries still listed singly in the figure. With 3 in merged.blockedProbes and 2 blocked
// entries in figure.probes, the legend says 5.
Counts Count(const Figure& figure) {
    Counts c;
    for (const Stick& stick : figure.sticks) {
        c.salvos += stick.salvos.size();
        for (const Salvo& salvo : stick.salvos) c.shots += salvo.shots.size();
    }
    // These two assignments must stay ahead of the loops below, which add to them; placed after,
    // they would wipe out what was counted.
    c.blocked = figure.merged.blockedProbes;
    c.reattached = figure.merged.reattachments;
    for (const Probe& probe : figure.probes) c.blocked += probe.blocked ? 1 : 0;
    // Counted whether or not the placement has a point, so the number can exceed the re-attachment
    // markers a panel shows.
    for (const Placement& p : figure.placements) c.reattached += p.kind == CameraPlacement::Reattached ? 1 : 0;
    return c;
}

// The legend's rows, top down: a key and a text that may name a count
// ({salvos}, {shots}, {blocked}, {reattached}); the last ones only with the
// world behind, or the path the world kept; and those of how events were
// placed, only when one was placed so.
enum class Shown { Always, WithWorld, WithPath, WithOnPath, WithNearest, WithDoorsShut, WithLeft, WithNote };
// One row as the table holds it, before the counts are filled in. An empty key leaves a row with
// text alone.
struct LegendEntry {
    std::vector<KeyMark> key;
    const char* text;
    Shown shown;
};
using M = MarkClass;
constexpr Shown kAlways = Shown::Always;
// Table order is page order. In a key, a line from 2 to 26 has its middle at 14, which is why a
// single marker sits there; a pair of markers side by side uses 9 and 19.
const LegendEntry kLegendEntries[] = {
    {{{M::Track, 2, 26}, {M::TrackPoint, 14}}, "aircraft track (GET_ENTITY_COORDS)", kAlways},
    {{{M::Track, 2, 26}, {M::Time, 14}}, "time mark: seconds since the flight's first frame, where the aircraft then was", kAlways},
    {{{M::EventBay, 14}}, "bay opened / closed (OPEN_ / CLOSE_BOMB_BAY_DOORS)", kAlways},
    {{{M::EventView, 14}}, "view switched (CREATE_CAM ... ATTACH_CAM_..., RENDER_SCRIPT_CAMS off)", kAlways},
    {{{M::EventBomb, 14}}, "bomb type changed, as the help named it (..._DISPLAY_HELP \"STRING\")", kAlways},
    {{{M::WorldPath, 2, 26}, {M::EventBay, 14}, {M::EventOnPath, 14}},
     "event on the path: where the game had the aircraft; the plug-in asked for no position then",
     Shown::WithOnPath},
    {{{M::EventBay, 14}, {M::EventNearest, 14}},
     "event with no point kept around its clock: at the point nearest in time", Shown::WithNearest},
    {{{M::HatchLeft, 9}, {M::HatchRight, 19}}, "left / right hatch (GET_WORLD_POSITION_OF_ENTITY_BONE)", kAlways},
    {{{M::ShotA, 4, 26}, {M::ReleaseA, 6}}, "release point A and its shot, left bomb", kAlways},
    {{{M::ShotB, 4, 26}, {M::ReleaseB, 6}}, "release point B and its shot, right bomb", kAlways},
    {{{M::Aim, 14}}, "aim point T: {salvos} salvos, {shots} shots (SHOOT_SINGLE_BULLET_...)", kAlways},
    {{}, "stick label: the bomb type its shots fired (their weapon hash, as GET_HASH_KEY made it)", kAlways},
    // A row of its own: on the stick label's row it would be the legend's
    // widest by far, and widen the page and the rows of insets with it.
    {{}, "a stick's side inset title: why it aimed there (lead, ground under the hatch, water)", kAlways},
    {{{M::SampleGround, 14}, {M::Ground, 2, 9}}, "ground height written (GET_GROUND_Z_FOR_3D_COORD)", kAlways},
    {{{M::Sea, 2, 26}, {M::Water, 2, 26}}, "water surface written (GET_WATER_HEIGHT_NO_WAVES)", kAlways},
    {{{M::ProbeClear, 2, 26}}, "clear line-of-sight probe (..._LOS_PROBE)", kAlways},
    {{{M::ProbeBlocked, 2, 16}, {M::ProbeBeyond, 16, 28}, {M::Hit, 16}},
     "blocked probe and its hit point (GET_SHAPE_TEST_RESULT): {blocked}", kAlways},
    {{{M::Terrain, 2, 26}}, "terrain through neighbouring hit points", kAlways},
    {{{M::CamChase, 9}, {M::CamReattached, 19}}, "camera position, chase / re-attached (GET_CAM_COORD)", kAlways},
    {{{M::PlaceChase, 14}}, "chase view started (first GET_CAM_COORD after it)", kAlways},
    {{{M::PlaceBay, 14}}, "bay view started (aircraft + attach offset)", kAlways},
    {{{M::PlaceReattached, 14}}, "re-attachment point: {reattached} (GET_OFFSET_FROM_ENTITY_...)", kAlways},
    {{{M::WorldLand, 2, 10}, {M::WorldHill, 10, 18}, {M::WorldWater, 18, 26}},
     "behind: the world the script set: ground, hills, coast, water", Shown::WithWorld},
    {{{M::WorldPath, 2, 26}}, "behind: the aircraft's path as the game moved it, from where it was entered",
     Shown::WithPath},
    {{{M::WorldEvent, 14}}, "the game shut the bay doors (the script, not a call)", Shown::WithDoorsShut},
    {{{M::WorldEvent, 14}}, "the player left the aircraft (the script, not a call)", Shown::WithLeft},
    {{{M::WorldEvent, 14}}, "noted on stderr: below the ground or the water, or past the position range", Shown::WithNote},
};

// A world event answers to one condition only: shut doors, a left aircraft, or, for every other
// kind, the note row. A new kind would therefore bring up the note row unless it gets its own test
// here. Asked about a condition that isn't one of these three, it returns false.
bool Happened(const Figure& figure, Shown shown) {
    return std::any_of(figure.worldEvents.begin(), figure.worldEvents.end(), [shown](const WorldEvent& e) {
        if (e.kind == WorldEventKind::DoorsShut) return shown == Shown::WithDoorsShut;
        if (e.kind == WorldEventKind::LeftAircraft) return shown == Shown::WithLeft;
        return shown == Shown::WithNote;
    });
}

// Events without a position don't count: the panels draw no ring for them, so the row would
// explain a mark that isn't there.
bool Placed(const Figure& figure, EventPlace place) {
    return std::any_of(figure.events.begin(), figure.events.end(),
                       [place](const Event& e) { return e.position && e.place == place; });
}

// Works on its own copy of the text, so the table stays as it is. With 3 salvos and 6 shots,
// "{salvos} salvos, {shots} shots" becomes "3 salvos, 6 shots".
std::string WithCounts(std::string text, const Counts& counts) {
    const std::pair<const char*, size_t> values[] = {
        {"{salvos}", counts.salvos}, {"{shots}", counts.shots}, {"{blocked}", counts.blocked},
        {"{reattached}", counts.reattached}};
    for (const auto& [name, value] : values) {
        // Finds the first occurrence only, so a text may name each count once; a name it doesn't
        // contain is passed over.
        size_t at = text.find(name);
        if (at != std::string::npos) text.replace(at, std::string(name).size(), std::to_string(value));
    }
    return text;
}

}  // namespace

TextBox Legend::Box() const {
    // Starting from the title's width keeps the box wide enough when there are no rows or all of
    // them are short.
    double right = left + TextWidth(kTitle, TextClass::Title);
    // Row texts start textLeft further right than the title, so a row shorter than the title can
    // still set the width. Keys aren't measured; they have to fit left of where the texts end.
    for (const LegendRow& row : rows) right = std::max(right, left + kStyle.legend.textLeft + TextWidth(row.text, TextClass::Legend));
    // The last row's text ends above the next row's line, where Bottom is.
    return TextBox{left, top - kStyle.legend.titleAbove - Ascent(TextClass::Title), right, Bottom()};
}

std::vector<LegendRow> LegendRows(const Figure& figure) {
    const Counts counts = Count(figure);
    std::vector<LegendRow> rows;
    // Each test below can only drop a row. Rows marked Always pass them all, and so appear even
    // when their count is 0.
    for (const LegendEntry& entry : kLegendEntries) {
        if (entry.shown == Shown::WithWorld && !figure.terrain) continue;
        if (entry.shown == Shown::WithPath && figure.path.empty()) continue;
        if (entry.shown == Shown::WithOnPath && !Placed(figure, EventPlace::OnPath)) continue;
        if (entry.shown == Shown::WithNearest && !Placed(figure, EventPlace::Nearest)) continue;
        // The three conditions on world events go through one test. Without this guard Happened
        // would return false for the other rows and drop them.
        const bool fromWorld = entry.shown == Shown::WithDoorsShut || entry.shown == Shown::WithLeft ||
                               entry.shown == Shown::WithNote;
        if (fromWorld && !Happened(figure, entry.shown)) continue;
        rows.push_back(LegendRow{entry.key, WithCounts(entry.text, counts)});
    }
    return rows;
}

}  // namespace picture

}  // namespace sim
