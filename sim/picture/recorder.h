// The figure of a flight of any length: the calls taken one at a time, as the
// game answers them, keeping only what the picture can show. A front end that
// does not keep the calls hands each one over as it comes (World::onCall) and
// draws the recorder at the end; the figure of a kept list of calls is made
// the same way, so both give the same picture.
//
// Below a few thousand of each kind of mark nothing is left out, so a short
// flight's figure holds every mark its calls made. Past that, marks that would
// draw on the same pixels in every panel that can show them are merged, each
// panel at the finest scale it may yet take: the main views at what the
// flight spans so far, a stick's insets at their own scale, the ridge's inset
// at what its probes span. Every event, hatch, stick with its salvos and
// shots stays, and so does each track point an event is placed at, where a
// run of the track begins or ends, and where a time mark may go. The latest
// marks of each kind are never merged, as an inset may yet be made around
// them. If there are still too many, the marks are merged again at twice the
// distance: a flight of any length keeps a bounded figure, a little coarser
// the longer it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/game/world.h"
#include "sim/picture/figure.h"

namespace sim {

namespace picture {

// How far apart a kind of marks may lie and still merge, in half pixels of
// the main views and of the insets: doubled, the main views' first, each
// time a merge leaves too many, so that the insets keep their detail while
// the main views can take it.
struct Coarseness {
    double main = 1.0;
    double inset = 1.0;
};

class FigureRecorder {
public:
    // The most of each kind kept before the marks are merged; after merging,
    // at most three quarters of it, and so in the figure drawn of a kind
    // that was ever merged.
    static constexpr size_t kMostTrackPoints = 4096;
    static constexpr size_t kMostProbes = 6144;
    static constexpr size_t kMostCameraFixes = 4096;
    static constexpr size_t kMostPlacements = 1024;
    // The latest marks of each kind, never merged.
    static constexpr size_t kRecentMarks = 512;

    void Take(const CallRecord& call);
    // The marks kept so far.
    const Figure& Kept() const { return reader.SoFar(); }
    // The figure to draw, without the world behind it.
    Figure Finished() const;

private:
    // A track point that stays whatever the merging, and when the point
    // before it, kept or not, was recorded: whether a time mark may go on it.
    struct TrackNote {
        uint64_t previousClockMs = 0;
        bool pinned = false;
    };
    FigureReader reader;
    std::vector<TrackNote> notes;  // one for each point of the track kept
    bool pinNextPoint = false;     // an event came: the next point may be where it is drawn
    Coarseness trackCoarseness, probeCoarseness, fixCoarseness, placementCoarseness;
    bool merged[4] = {false, false, false, false};  // track, probes, camera fixes, placements

    void NoteTrackPoint();
    void MakeRoom(bool drawing);
    void ThinTrack();
    void ThinProbes();
    void ThinCameraFixes();
    void ThinPlacements();
};

// The figure of recorded calls, read through a recorder.
Figure ExtractFigure(const std::vector<CallRecord>& calls);
// The world's recorded calls, its terrain and its path.
Figure ExtractFigure(const World& game);
// What a recorder took, with the world's terrain and path.
Figure ExtractFigure(const FigureRecorder& recorder, const World& game);
// What the world hands the picture: its terrain, the path (and the events
// placed on it), each aircraft and the flight's length.
void TakeFromWorld(Figure& figure, const World& game);

}  // namespace picture

}  // namespace sim
