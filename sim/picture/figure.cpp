// Reads the recorded native calls, in order, into the figure the picture draws.
//
// Index of this file:
//   what a call shows hangs on: handles and the hatch line
//   the reader's state, one call at a time
//   the figure finished
//   shared with the layout and the recorder
#include "sim/picture/figure.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace sim {

namespace picture {

namespace {

// ---- what a call shows hangs on: handles and the hatch line

// Only calls the game accepted with the arguments its signature names.
bool Accepted(const CallRecord& call) {
    return call.native >= 0 && call.args.size() == nativeSignatures[call.native].ArgCount();
}

// A bay placement in world terms: the offset is relative to the aircraft, whose
// sideways axis is the line from the left hatch to the right one.
std::optional<Vec> BayPoint(Vec vehicle, Vec left, Vec right, Vec offset) {
    double rx = static_cast<double>(right.x) - left.x;
    double ry = static_cast<double>(right.y) - left.y;
    double length = std::sqrt(rx * rx + ry * ry);
    if (!(length > 0.0)) return std::nullopt;
    rx /= length;
    ry /= length;
    double fx = -ry;  // forward: the sideways axis turned a quarter to the left
    double fy = rx;
    return Vec{static_cast<float>(vehicle.x + offset.x * rx + offset.y * fx),
               static_cast<float>(vehicle.y + offset.x * ry + offset.y * fy),
               static_cast<float>(static_cast<double>(vehicle.z) + offset.z)};
}

std::string Hex(uint32_t value) {
    const char* digits = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xFu];
    return text;
}

// The latest of a handle's marks by sequence, or null: marks are kept in call
// order, and one may have been dropped since.
template <typename Mark>
Mark* BySequence(std::vector<Mark>& marks, uint64_t sequence) {
    auto it = std::lower_bound(marks.begin(), marks.end(), sequence,
                               [](const Mark& mark, uint64_t s) { return mark.sequence < s; });
    return it != marks.end() && it->sequence == sequence ? &*it : nullptr;
}

// What a handle stands for, from the call that made it so.
struct HandleNote {
    uint64_t sequence = 0;
    HatchSide side = HatchSide::Unknown;            // a bone's
    CameraPlacement kind = CameraPlacement::Chase;  // a camera's latest placement
};
using Handles = std::map<int32_t, HandleNote>;

// Past the most, the handle noted longest ago is forgotten.
void Note(Handles& handles, int32_t handle, HandleNote note) {
    handles[handle] = note;
    if (handles.size() <= FigureReader::kMostHandles) return;
    auto oldest = handles.begin();
    for (auto it = handles.begin(); it != handles.end(); ++it) {
        if (it->second.sequence < oldest->second.sequence) oldest = it;
    }
    handles.erase(oldest);
}

}  // namespace

// ---- the reader's state, one call at a time

struct FigureReader::State {
    Figure figure;

    void Read(const CallRecord& call) {
        if (!Accepted(call)) return;
        switch (call.Id()) {
            case NativeId::GET_HASH_KEY: hashedNames[static_cast<uint32_t>(call.result[0])] = call.Text(0); break;
            case NativeId::GET_ENTITY_BONE_INDEX_BY_NAME: ReadBoneIndex(call); break;
            case NativeId::GET_WORLD_POSITION_OF_ENTITY_BONE: ReadHatch(call); break;
            case NativeId::GET_GROUND_Z_FOR_3D_COORD: ReadGround(call); break;
            case NativeId::GET_WATER_HEIGHT_NO_WAVES: ReadWater(call); break;
            case NativeId::SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW: ReadShot(call); break;
            case NativeId::GET_ENTITY_COORDS: ReadAircraftPosition(call); break;
            case NativeId::CREATE_CAM: BeginCameraStart(); break;
            case NativeId::START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE: ReadProbe(call); break;
            case NativeId::GET_SHAPE_TEST_RESULT: ReadProbeResult(call); break;
            case NativeId::GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS: ReadOffset(call); break;
            case NativeId::ATTACH_CAM_TO_VEHICLE_BONE: ReadPlacement(call); break;
            case NativeId::GET_CAM_COORD: ReadCameraFix(call); break;
            case NativeId::OPEN_BOMB_BAY_DOORS: AddEvent(call, EventKind::BayOpened); break;
            case NativeId::CLOSE_BOMB_BAY_DOORS: AddEvent(call, EventKind::BayClosed); break;
            case NativeId::RENDER_SCRIPT_CAMS:
                if (!call.Bool(0)) AddEvent(call, EventKind::GameCamera);
                break;
            case NativeId::BEGIN_TEXT_COMMAND_DISPLAY_HELP: help = Help{true, call.Text(0), {}}; break;
            case NativeId::ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME:
                if (help.open) help.texts.push_back(call.Text(0));
                break;
            case NativeId::END_TEXT_COMMAND_DISPLAY_HELP: ShowHelp(call); break;
            default: break;  // nothing to draw
        }
    }

    std::string BombTypeName(uint32_t weapon) const {
        auto named = hashedNames.find(weapon);
        if (named == hashedNames.end()) return "weapon " + Hex(weapon);
        for (const BombType& type : kBombTypes) {
            if (named->second == type.weapon) return type.name;
        }
        return named->second;
    }

private:
    std::map<uint32_t, std::string> hashedNames;  // what GET_HASH_KEY answered for each name

    // A camera start: the calls from CREATE_CAM to the attach that places the
    // new camera. Only a bay start reads the hatch positions, as the bay
    // view's offset is made from them; a chase start asks for the model's box.
    struct CameraStart {
        bool open = false;
        std::optional<Vec> left, right, vehicle;  // as read since CREATE_CAM
        bool ReadHatches() const { return left && right; }
    };

    Handles boneSides;
    std::optional<Vec> salvoLeft, salvoRight;  // hatch positions read since the last shot
    bool hatchesSinceShot = true;
    CameraStart start;
    std::optional<Vec> offsetPoint, offsetResult;  // the latest GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS
    Handles placementOfCam;
    Handles probeOfHandle;  // the probes whose result has not been fetched
    // The help box being put together, BEGIN_... to END_TEXT_COMMAND_DISPLAY_HELP.
    struct Help {
        bool open = false;
        std::string label;
        std::vector<std::string> texts;
    } help;

    void AddEvent(const CallRecord& call, EventKind kind, const std::string& text = std::string()) {
        Event event;
        event.sequence = call.sequence;
        event.frame = call.frame;
        event.clockMs = call.flightMs;
        event.kind = kind;
        event.text = text;
        figure.events.push_back(event);
    }

    // "STRING" takes exactly one text: the bomb type's name. The list of
    // controls is another label.
    void ShowHelp(const CallRecord& call) {
        if (help.open && help.label == "STRING" && help.texts.size() == 1)
            AddEvent(call, EventKind::BombType, help.texts[0]);
        help = Help{};
    }

    void ReadBoneIndex(const CallRecord& call) {
        if (call.Text(1) == "door_hatch_l") Note(boneSides, call.ResultInt(), {call.sequence, HatchSide::Left});
        if (call.Text(1) == "door_hatch_r") Note(boneSides, call.ResultInt(), {call.sequence, HatchSide::Right});
    }

    void ReadHatch(const CallRecord& call) {
        auto side = boneSides.find(call.Int(1));
        Hatch hatch{call.sequence, side != boneSides.end() ? side->second.side : HatchSide::Unknown,
                          call.ResultVec()};
        figure.hatches.push_back(hatch);
        if (hatch.side == HatchSide::Left) salvoLeft = hatch.position;
        if (hatch.side == HatchSide::Right) salvoRight = hatch.position;
        if (start.open && hatch.side == HatchSide::Left) start.left = hatch.position;
        if (start.open && hatch.side == HatchSide::Right) start.right = hatch.position;
        hatchesSinceShot = true;
    }

    // A release probes the ground first, perhaps again and again: the first
    // probe after a stick's salvos begins the next stick.
    void ReadGround(const CallRecord& call) {
        if (figure.sticks.empty() || !figure.sticks.back().salvos.empty() || !figure.sticks.back().probed)
            figure.sticks.emplace_back();
        Stick& stick = figure.sticks.back();
        if (!stick.probed) {
            stick.probed = true;
            stick.probeX = call.Float(0);
            stick.probeY = call.Float(1);
        }
        stick.groundAttempts += 1;
        if (call.outFloats.size() == 1) stick.ground = call.outFloats[0];
    }

    void ReadWater(const CallRecord& call) {
        if (figure.sticks.empty() || !figure.sticks.back().salvos.empty()) {
            figure.sticks.emplace_back();
            figure.sticks.back().probeX = call.Float(0);
            figure.sticks.back().probeY = call.Float(1);
        }
        Stick& stick = figure.sticks.back();
        stick.waterAsked = true;
        if (call.outFloats.size() == 1) stick.water = call.outFloats[0];
    }

    // The shots after one reading of the hatches make a salvo.
    void ReadShot(const CallRecord& call) {
        if (figure.sticks.empty()) figure.sticks.emplace_back();
        Stick& stick = figure.sticks.back();
        if (stick.salvos.empty() || hatchesSinceShot) {
            stick.salvos.emplace_back();
            stick.salvos.back().left = salvoLeft;
            stick.salvos.back().right = salvoRight;
            salvoLeft.reset();
            salvoRight.reset();
        }
        stick.salvos.back().shots.push_back(
            Shot{call.sequence, call.flightMs, call.ArgVec(0), call.ArgVec(3), call.Unsigned(8), call.Float(12)});
        hatchesSinceShot = false;
    }

    void ReadAircraftPosition(const CallRecord& call) {
        figure.track.push_back(
            TrackPoint{call.sequence, call.Int(0), call.ResultVec(), call.frame, call.flightMs});
        if (start.open) start.vehicle = call.ResultVec();
    }

    void BeginCameraStart() {
        start = CameraStart{};
        start.open = true;
    }

    void ReadProbe(const CallRecord& call) {
        Note(probeOfHandle, call.ResultInt(), {call.sequence});
        Probe probe;
        probe.sequence = call.sequence;
        probe.from = call.ArgVec(0);
        probe.to = call.ArgVec(3);
        figure.probes.push_back(probe);
    }

    // Only the first result fetched for a probe's handle counts.
    void ReadProbeResult(const CallRecord& call) {
        auto it = probeOfHandle.find(call.Int(0));
        if (it == probeOfHandle.end() || call.outFloats.size() != 4) return;
        Probe* probe = BySequence(figure.probes, it->second.sequence);
        probeOfHandle.erase(it);
        if (probe == nullptr) return;
        probe->resultSeen = true;
        probe->blocked = call.outFloats[0] == 1.0f;
        probe->hit = Vec{call.outFloats[1], call.outFloats[2], call.outFloats[3]};
    }

    void ReadOffset(const CallRecord& call) {
        offsetPoint = call.ArgVec(1);
        offsetResult = call.ResultVec();
    }

    void ReadPlacement(const CallRecord& call) {
        Placement placement;
        placement.sequence = call.sequence;
        placement.cam = call.Int(0);
        Vec offset = call.ArgVec(7);
        if (offsetResult && SameVec(*offsetResult, offset)) {
            placement.kind = CameraPlacement::Reattached;
            placement.point = offsetPoint;
        } else if (start.open && start.ReadHatches()) {
            placement.kind = CameraPlacement::Bay;
            if (start.vehicle) placement.point = BayPoint(*start.vehicle, *start.left, *start.right, offset);
        }
        if (placement.kind != CameraPlacement::Reattached) {
            // Switching views stops the old camera before starting the new one.
            if (!figure.events.empty() && figure.events.back().kind == EventKind::GameCamera &&
                figure.events.back().frame == call.frame)
                figure.events.pop_back();
            AddEvent(call, placement.kind == CameraPlacement::Bay ? EventKind::BayView
                                                                   : EventKind::ChaseView);
        }
        start = CameraStart{};
        offsetPoint.reset();
        offsetResult.reset();
        Note(placementOfCam, placement.cam, {placement.sequence, HatchSide::Unknown, placement.kind});
        figure.placements.push_back(placement);
    }

    // The first fix after a chase start is where the game put the camera.
    void ReadCameraFix(const CallRecord& call) {
        CameraFix fix;
        fix.sequence = call.sequence;
        fix.position = call.ResultVec();
        auto it = placementOfCam.find(call.Int(0));
        if (it != placementOfCam.end()) {
            fix.placement = it->second.kind;
            Placement* placement = BySequence(figure.placements, it->second.sequence);
            if (placement != nullptr && placement->kind == CameraPlacement::Chase && !placement->point)
                placement->point = fix.position;
        }
        figure.cameraFixes.push_back(fix);
    }
};

namespace {

// ---- the figure finished

// The recorded aircraft position of the event's own frame: the track runs in
// call order, so the points just before and just after it are the
// candidates, the earlier one when both are.
std::optional<Vec> RecordedIn(const std::vector<TrackPoint>& track, const Event& event) {
    auto after = std::lower_bound(track.begin(), track.end(), event.sequence,
                                  [](const TrackPoint& p, uint64_t sequence) { return p.sequence < sequence; });
    if (after != track.begin() && (after - 1)->frame == event.frame) return (after - 1)->position;
    if (after != track.end() && after->frame == event.frame) return after->position;
    return std::nullopt;
}

uint64_t Gap(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

// Where the path had the aircraft at a clock: the latest point kept at that
// clock, else on the line between the two points of one run around it, at
// the share of the time between them (it moved at one speed there).
std::optional<Vec> PathAt(const std::vector<PathPoint>& path, uint64_t clockMs) {
    auto after = std::upper_bound(path.begin(), path.end(), clockMs,
                                  [](uint64_t clock, const PathPoint& p) { return clock < p.clockMs; });
    if (after == path.begin()) return std::nullopt;
    const PathPoint& a = *(after - 1);
    if (a.clockMs == clockMs) return a.position;
    if (after == path.end() || after->run != a.run) return std::nullopt;
    const PathPoint& b = *after;
    const double share = static_cast<double>(clockMs - a.clockMs) / static_cast<double>(b.clockMs - a.clockMs);
    auto at = [share](float from, float to) {
        return static_cast<float>(from + (static_cast<double>(to) - from) * share);
    };
    return Vec{at(a.position.x, b.position.x), at(a.position.y, b.position.y), at(a.position.z, b.position.z)};
}

// The kept point nearest in time, of the path if it has any, else of the
// track; the earlier on a tie.
template <typename Point>
std::optional<Vec> NearestInTime(const std::vector<Point>& points, uint64_t clockMs) {
    const Point* best = nullptr;
    for (const Point& p : points) {
        if (!Finite(p.position)) continue;
        if (best == nullptr || Gap(p.clockMs, clockMs) < Gap(best->clockMs, clockMs)) best = &p;
    }
    if (best == nullptr) return std::nullopt;
    return best->position;
}

}  // namespace

FigureReader::FigureReader() : state(std::make_unique<State>()) {}
FigureReader::~FigureReader() = default;
FigureReader::FigureReader(const FigureReader& other)
    : state(std::make_unique<State>(*other.state)) {}
FigureReader& FigureReader::operator=(const FigureReader& other) {
    if (this != &other) state = std::make_unique<State>(*other.state);
    return *this;
}
FigureReader::FigureReader(FigureReader&&) noexcept = default;
FigureReader& FigureReader::operator=(FigureReader&&) noexcept = default;

void FigureReader::Read(const CallRecord& call) { state->Read(call); }
Figure& FigureReader::SoFar() { return state->figure; }
const Figure& FigureReader::SoFar() const { return state->figure; }

Figure FigureReader::Finished() const {
    Figure figure = state->figure;
    for (Stick& stick : figure.sticks) {
        if (stick.salvos.empty() || stick.salvos[0].shots.empty()) continue;
        stick.bombType = state->BombTypeName(stick.salvos[0].shots[0].weapon);
    }
    PlaceEvents(figure);
    return figure;
}

void PlaceEvents(Figure& figure) {
    for (Event& event : figure.events) {
        event.place = EventPlace::Recorded;
        event.position = RecordedIn(figure.track, event);
        if (event.position) continue;
        event.place = EventPlace::OnPath;
        event.position = PathAt(figure.path, event.clockMs);
        if (event.position) continue;
        event.place = EventPlace::Nearest;
        event.position = figure.path.empty() ? NearestInTime(figure.track, event.clockMs)
                                             : NearestInTime(figure.path, event.clockMs);
    }
}

// ---- shared with the layout and the recorder

const BombType kBombTypes[4] = {{"VEHICLE_WEAPON_BOMB", "regular"},
                                {"VEHICLE_WEAPON_BOMB_CLUSTER", "cluster"},
                                {"VEHICLE_WEAPON_BOMB_GAS", "gas"},
                                {"VEHICLE_WEAPON_BOMB_INCENDIARY", "incendiary"}};

bool SameVec(Vec a, Vec b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Finite(Vec v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool SameRun(const std::vector<TrackPoint>& track, size_t a, size_t b) {
    return track[a].entity == track[b].entity && Finite(track[a].position) && Finite(track[b].position);
}

}  // namespace picture

}  // namespace sim
