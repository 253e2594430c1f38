// The figure: what the picture shows, read from the recorded native calls.
// Every value in it is a result the game returned, a value it wrote through a
// pointer, or an argument the plug-in passed; the terrain behind, when there
// is one, is the world the script laid out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/game/world.h"

namespace sim {

namespace picture {

// Every time in the figure (clockMs) is the flight's: the lengths of the
// frames before the call's, from the first frame (World::flightMs), not the
// game clock, which a script may set anywhere and which may wrap.

// GET_ENTITY_COORDS: the entity asked for and the position the game returned.
struct TrackPoint {
    uint64_t sequence = 0;
    int32_t entity = 0;
    Vec position;
    uint64_t frame = 0;
    uint64_t clockMs = 0;
};

// GET_WORLD_POSITION_OF_ENTITY_BONE, with the side its bone index was looked
// up for by name ("door_hatch_l" or "door_hatch_r").
enum class HatchSide { Left, Right, Unknown };
struct Hatch {
    uint64_t sequence = 0;
    HatchSide side = HatchSide::Unknown;
    Vec position;
};

// One SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW: start and end
// point, the weapon it fired and when.
struct Shot {
    uint64_t sequence = 0;
    uint64_t clockMs = 0;
    Vec from;
    Vec to;
    uint32_t weapon = 0;
    float lead = 0.0f;  // the speed passed: the aircraft's less 5 m/s, how far ahead it aims
};

// The shots fired after one reading of the hatch positions: normally the left
// release point A, then the right one B, both aimed at one point T.
struct Salvo {
    std::vector<Shot> shots;
    std::optional<Vec> left;   // the hatch positions read just before the shots
    std::optional<Vec> right;
};

// One release: the ground probe (GET_GROUND_Z_FOR_3D_COORD, perhaps retried),
// the water query (GET_WATER_HEIGHT_NO_WAVES) and the salvos that followed.
struct Stick {
    bool probed = false;             // a ground probe came before the shots
    float probeX = 0.0f;             // where the ground was probed
    float probeY = 0.0f;
    int groundAttempts = 0;
    std::optional<float> ground;     // the last height the game wrote
    bool waterAsked = false;
    std::optional<float> water;      // the surface height, if the game wrote one
    std::vector<Salvo> salvos;
    // The bomb type its first shot fired, as the plug-in's catalogue names it
    // ("cluster"), from the name the plug-in had that weapon's hash made of
    // (GET_HASH_KEY); else that name, or the hash. Empty without shots.
    std::string bombType;
};

// START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE and the first
// GET_SHAPE_TEST_RESULT fetched for its handle.
struct Probe {
    uint64_t sequence = 0;
    Vec from;
    Vec to;
    bool resultSeen = false;
    bool blocked = false;
    Vec hit;  // where the line was blocked, when it was
};

// The bomber camera's placements, one per ATTACH_CAM_TO_VEHICLE_BONE.
//  Reattached: its offset is what GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS
//       just answered; point = the world point passed to that call.
//  Bay: it ends a camera start (the calls since CREATE_CAM) that read both
//       hatch positions, as only the bay view's offset is made from them;
//       point = the aircraft position of that start moved by the attach
//       offset along the aircraft (the hatch line's normal).
//  Chase: any other; point = the first GET_CAM_COORD after it.
enum class CameraPlacement { Chase, Bay, Reattached };
struct Placement {
    uint64_t sequence = 0;
    int32_t cam = 0;
    CameraPlacement kind = CameraPlacement::Chase;
    std::optional<Vec> point;
};

// GET_CAM_COORD: the camera's world position, with the placement in force.
struct CameraFix {
    uint64_t sequence = 0;
    CameraPlacement placement = CameraPlacement::Chase;
    Vec position;
};

// What a player sees change, each from its own calls:
//  BayOpened, BayClosed: OPEN_BOMB_BAY_DOORS, CLOSE_BOMB_BAY_DOORS.
//  ChaseView, BayView: a camera start (CREATE_CAM up to the attach that
//       places the new camera), the kind its placement shows.
//  GameCamera: RENDER_SCRIPT_CAMS turned off with no camera started after it
//       in the same frame (a switch between views stops the old camera first).
//  BombType: the one-line help ("STRING" and a single text) that announces
//       the bomb type; text is what it said.
// Where an event is drawn (PlaceEvents):
//  Recorded: the aircraft position the plug-in asked for in its frame;
//  OnPath: else where the game's path had the aircraft at its clock, between
//       the two kept points of one run around it;
//  Nearest: else, with no path point around its clock, the kept point
//       (of the path, or else of the track) nearest to it in time.
enum class EventKind { BayOpened, BayClosed, ChaseView, BayView, GameCamera, BombType };
enum class EventPlace { Recorded, OnPath, Nearest };
struct Event {
    uint64_t sequence = 0;
    uint64_t frame = 0;
    uint64_t clockMs = 0;
    EventKind kind = EventKind::BayOpened;
    std::string text;
    std::optional<Vec> position;
    EventPlace place = EventPlace::Recorded;
};

// What the figure of a long flight merged away (recorder.h): marks that drew
// on the same pixels as one it kept. The legend counts them with those kept.
struct Merged {
    size_t blockedProbes = 0;
    size_t reattachments = 0;
};

// What the picture is of, for its header: the files a front end flew, and
// from the world, each aircraft and how long the flight ran.
struct About {
    std::string script;  // the script's file name, without its folder; empty when none was named
    std::string ini;     // the Skyhatch.ini's file name, or "none"
    std::vector<std::pair<int32_t, uint32_t>> aircraft;  // each vehicle's handle and model
    uint64_t flownMs = 0;  // every frame's length, summed
    bool fromWorld = false;
};

struct Figure {
    std::vector<TrackPoint> track;
    std::vector<Hatch> hatches;
    std::vector<Stick> sticks;
    std::vector<Probe> probes;
    std::vector<Placement> placements;
    std::vector<CameraFix> cameraFixes;
    std::vector<Event> events;
    std::optional<Terrain> terrain;  // the world the script laid out, drawn behind; only from a world
    std::vector<PathPoint> path;     // where the game moved the player's vehicle; only from a world
    std::vector<WorldEvent> worldEvents;  // what the world did that is no call; only from a world
    Merged merged;
    About about;
};

// Reads the calls, in order, into the figure. What a call shows can hang on
// the calls before it: which bone index is which hatch, which hatch positions
// a salvo was fired from, whether a camera start read the hatches. It finds
// the probe a result is for and the placement a camera fix follows by their
// sequence, so a reader of a long flight may drop marks from the figure as it
// goes (recorder.h). It remembers at most kMostHandles bones, cameras and
// probes waiting for their result, the latest ones, so that ever new handles
// do not grow it.
class FigureReader {
public:
    static constexpr size_t kMostHandles = 64;

    FigureReader();
    ~FigureReader();
    FigureReader(const FigureReader& other);
    FigureReader& operator=(const FigureReader& other);
    FigureReader(FigureReader&&) noexcept;
    FigureReader& operator=(FigureReader&&) noexcept;

    void Read(const CallRecord& call);
    // What has been read so far.
    Figure& SoFar();
    const Figure& SoFar() const;
    // The figure to draw: each stick's bomb type named, each event placed
    // (PlaceEvents) on what it holds so far, which has no path.
    Figure Finished() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// The plug-in's bomb types as its catalogue has them: the weapon each fires,
// and the name the picture gives it.
struct BombType {
    const char* weapon;
    const char* name;
};
extern const BombType kBombTypes[4];

// The terrain line joins the hit points that lie no farther apart than this
// along a side view.
constexpr double kTerrainJoin = 25.0;

// Each event placed, on the figure's track and path as they are now.
void PlaceEvents(Figure& figure);

bool SameVec(Vec a, Vec b);
bool Finite(Vec v);  // every coordinate
// Two points of the track on one line: the same entity, both finite.
bool SameRun(const std::vector<TrackPoint>& track, size_t a, size_t b);

}  // namespace picture

}  // namespace sim
