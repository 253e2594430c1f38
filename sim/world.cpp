/*
 * Keeps the simulated game and answers the plug-in's native calls from it. BeginNative opens a
 * call record, PushArgument fills its slots, and RunNative checks them against nativeSignatures,
 * lets a hook or the matching function in worldAnswers fill in the result, and copies that out.
 * AdvanceFrame drives time: it moves the clock and flying vehicles, applies queued inputs, runs
 * the frame hook and then resumes the script fibre if its wait is over. All of this shares the one
 * global world, and a misused call is noted in world.errors instead of stopping the run.
 * DescribeCall turns a record into a line of text.
 */
#include "sim/world.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "sim/host.h"

namespace sim {

// ResetWorld assigns over this object, so a reference or pointer to a vehicle, camera or record
// taken before a reset must not be used after it.
World world;

// The row number doubles as the NativeId value and as CallRecord::native. Each letter of the third
// column describes one argument slot in order: "ib" is an integer followed by a BOOL.
// AcceptArguments checks calls by it and DescribeCall prints them by it, so a wrong letter makes
// valid calls fail.
constexpr NativeSignature nativeSignatures[] = {
    {"PLAYER_PED_ID", 0xD80958FC74E988A6ull, "", Result::Int},
    {"GET_VEHICLE_PED_IS_IN", 0x9A9112A0FE9A4713ull, "ib", Result::Int},
    {"DOES_ENTITY_EXIST", 0x7239B21A38F536BAull, "i", Result::Bool},
    {"GET_ENTITY_BONE_INDEX_BY_NAME", 0xFB71170B7E76ACBAull, "is", Result::Int},
    {"IS_CONTROL_JUST_PRESSED", 0x580417101DDB492Full, "ii", Result::Bool},
    {"IS_CONTROL_PRESSED", 0xF3A21BCD95725A4Aull, "ii", Result::Bool},
    {"ARE_BOMB_BAY_DOORS_OPEN", 0xD0917A423314BBA8ull, "i", Result::Bool},
    {"GET_HASH_KEY", 0xD24D37CC275948CCull, "s", Result::Hash},
    {"HAS_MODEL_LOADED", 0x98A4EB5D89A0C952ull, "h", Result::Bool},
    {"REQUEST_MODEL", 0x963D27A58DF860ACull, "h", Result::None},
    {"HAS_WEAPON_ASSET_LOADED", 0x36E353271F0E90EEull, "h", Result::Bool},
    {"REQUEST_WEAPON_ASSET", 0x5443438F033E29C3ull, "hii", Result::None},
    {"BEGIN_TEXT_COMMAND_DISPLAY_HELP", 0x8509B634FBE7DA11ull, "s", Result::None},
    {"ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME", 0x6C188BE134E074AAull, "s", Result::None},
    {"END_TEXT_COMMAND_DISPLAY_HELP", 0x238FFE5C7B0498A6ull, "ibbi", Result::None},
    {"OPEN_BOMB_BAY_DOORS", 0x87E7F24270732CB1ull, "i", Result::None},
    {"CLOSE_BOMB_BAY_DOORS", 0x3556041742A0DC74ull, "i", Result::None},
    {"GET_CURRENT_PED_VEHICLE_WEAPON", 0x1017582BCD3832DCull, "ip", Result::Bool},
    {"DISABLE_VEHICLE_WEAPON", 0xF4FC6A6F67D8D856ull, "bhii", Result::None},
    {"IS_VEHICLE_WEAPON_DISABLED", 0x563B65A643ED072Eull, "hii", Result::Bool},
    {"GET_WORLD_POSITION_OF_ENTITY_BONE", 0x44A8FCB8ED227738ull, "ii", Result::Vector},
    {"GET_GROUND_Z_FOR_3D_COORD", 0xC906A7DAB05C8D2Bull, "fffpbb", Result::Bool},
    {"GET_WATER_HEIGHT_NO_WAVES", 0x8EE6B53CE13A9794ull, "fffp", Result::Bool},
    {"GET_ENTITY_SPEED", 0xD5037BA82E12416Full, "i", Result::Float},
    {"GET_ENTITY_FORWARD_VECTOR", 0x0A794A5A57F8DF91ull, "i", Result::Vector},
    {"SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW", 0xBFE5756E7407064Aull,
     "ffffffibhibbfibbibiii", Result::None},
    {"CREATE_CAM", 0xC3981DCE61D9E13Full, "sb", Result::Int},
    {"ATTACH_CAM_TO_VEHICLE_BONE", 0x8DB3F12A02CAEF72ull, "iiibffffffb", Result::None},
    {"RENDER_SCRIPT_CAMS", 0x07E5B515DB0636FCull, "bbibbi", Result::None},
    {"SET_CAM_ACTIVE", 0x026FB97D0A425F84ull, "ib", Result::None},
    {"DETACH_CAM", 0xA2FABBE87F4BAD82ull, "i", Result::None},
    {"DESTROY_CAM", 0x865908C81A2C22E9ull, "ib", Result::None},
    {"GET_ENTITY_COORDS", 0x3FEF770D40960D5Aull, "ib", Result::Vector},
    {"GET_ENTITY_MODEL", 0x9F47B058362C84B5ull, "i", Result::Hash},
    {"GET_MODEL_DIMENSIONS", 0x03E8D3D5F549087Aull, "hvv", Result::None},
    {"GET_CAM_COORD", 0xBAC038F7459AE5AEull, "i", Result::Vector},
    {"START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE", 0x377906D8A31E5586ull, "ffffffiii",
     Result::Int},
    {"GET_SHAPE_TEST_RESULT", 0x3D87450E15D98694ull, "ipvvp", Result::None},
    {"VDIST", 0x2A488C176D52CCA5ull, "ffffff", Result::Float},
    {"VMAG", 0x652D2EEEF1D3E62Cull, "fff", Result::Float},
    {"GET_ENTITY_HEADING", 0xE83D4F9BA2A38914ull, "i", Result::Float},
    {"GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS", 0x2274BC1C4885E333ull, "ifff", Result::Vector},
};
const int nativeSignatureCount = sizeof nativeSignatures / sizeof nativeSignatures[0];

namespace {

// A string comparison that can run at compile time, as the assertions below need. The loop stops
// at the first difference or at the end of a; "AB" against "ABC" stops at NUL against 'C' and
// gives false.
constexpr bool SameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

// A letter without a case of its own falls out of the switch and counts as unknown.
constexpr bool IsArgLetter(char letter) {
    switch (static_cast<Arg>(letter)) {
        case Arg::Int:
        case Arg::Hash:
        case Arg::Float:
        case Arg::Bool:
        case Arg::Text:
        case Arg::OutPointer:
        case Arg::VectorOut: return true;
    }
    return false;
}

constexpr bool EveryArgKindKnown() {
    for (const NativeSignature& sig : nativeSignatures) {
        for (const char* letter = sig.args; *letter != '\0'; ++letter) {
            if (!IsArgLetter(*letter)) return false;
        }
    }
    return true;
}

}  // namespace

// Each id names its row, so a row moved without its id does not compile.
static_assert(nativeSignatureCount == kNativeCount, "an id for every native");
#define SIM_ID_NAMES_ITS_ROW(id) \
    static_assert(SameName(nativeSignatures[Index(NativeId::id)].name, #id), #id " is not its row");
SIM_NATIVES(SIM_ID_NAMES_ITS_ROW)
#undef SIM_ID_NAMES_ITS_ROW
static_assert(EveryArgKindKnown(), "every argument letter is an Arg");

// Returns the row of the hash, or -1, which the record keeps as the mark of an unknown native. The
// table is short enough for a linear search on every call.
int FindNative(uint64_t hash) {
    for (int i = 0; i < nativeSignatureCount; ++i) {
        if (nativeSignatures[i].hash == hash) return i;
    }
    return -1;
}

namespace {

// The upper half of the slot is zero. SetVector relies on that when it ORs the filler in.
uint64_t FloatSlot(float value) { return FloatBits(value); }

// The game's vectors: three floats, each in its own 8-byte slot.
struct GameVector {
    float x;
    uint32_t xFiller;
    float y;
    uint32_t yFiller;
    float z;
    uint32_t zFiller;
};
static_assert(sizeof(GameVector) == 24, "the game's vector layout");

// Never zero, so that a plug-in reading a filler as a value, or a whole slot
// as the float, gets a NaN or a wrong number rather than the right one.
constexpr uint32_t kGameFiller = 0xFFFF0000u;

// Writes all 24 bytes, fillers included, so out must point at room for a whole vector. memcpy
// makes no demand on its alignment.
void WriteVector(void* out, Vec v) {
    GameVector g{v.x, kGameFiller, v.y, kGameFiller, v.z, kGameFiller};
    std::memcpy(out, &g, sizeof g);
}

constexpr float kPi = 3.14159265358979f;

// Turns v counterclockwise about the z axis and leaves z alone. At 90 degrees, (0, 1, 0) becomes
// (-1, 0, 0), up to rounding.
Vec Rotate(Vec v, float headingDegrees) {
    float r = headingDegrees * (kPi / 180.0f);
    float s = std::sin(r);
    float c = std::cos(r);
    return Vec{v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vec Add(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Sub(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }

// The cast through uint32_t prevents sign extension: -1 is stored as 0x00000000FFFFFFFF, with the
// upper half zero.
void SetInt(CallRecord& call, int32_t value) { call.result[0] = static_cast<uint32_t>(value); }
void SetBool(CallRecord& call, bool value) { call.result[0] = value ? 1 : 0; }
void SetFloat(CallRecord& call, float value) { call.result[0] = FloatSlot(value); }
// Sets the filler in the upper half of every slot, as WriteVector does in memory, so a reader must
// take the low 32 bits alone as the float.
void SetVector(CallRecord& call, Vec v) {
    call.result[0] = FloatSlot(v.x) | uint64_t{kGameFiller} << 32;
    call.result[1] = FloatSlot(v.y) | uint64_t{kGameFiller} << 32;
    call.result[2] = FloatSlot(v.z) | uint64_t{kGameFiller} << 32;
}

// Reads three slots in a row from first. Float checks the index, so a call with too few arguments
// throws instead of reading past the end.
Vec ArgVec(const CallRecord& call, size_t first) {
    return Vec{call.Float(first), call.Float(first + 1), call.Float(first + 2)};
}

// Looks among the vehicles alone; any other handle gives Vec{}.
Vec EntityPosition(World& w, int32_t handle) {
    SimVehicle* v = w.FindVehicle(handle);
    return v != nullptr ? v->position : Vec{};
}

// The override wins over everything. Otherwise the offset turns with the vehicle: offset (0, 2, 0)
// on a vehicle at (10, 0, 100) heading 90 gives (8, 0, 100). The bone named at attachment plays no
// part, and an unattached camera gives Vec{}.
Vec CamPosition(World& w, const SimCam& cam) {
    if (w.camCoordOverride) return *w.camCoordOverride;
    SimVehicle* v = w.FindVehicle(cam.attachedVehicle);
    if (v == nullptr) return Vec{};
    return Add(v->position, Rotate(cam.offset, v->heading));
}

// First point along the segment that lies below the terrain, if any.
ProbeAnswer LineOfSight(const World& w, Vec from, Vec to) {
    constexpr int kSteps = 64;
    // Starts at 1, so the starting point itself is not tested, while the end point is. On a
    // segment 640 units long the samples lie 10 apart, so the point reported can lie up to one
    // such step past the surface.
    for (int i = 1; i <= kSteps; ++i) {
        float t = static_cast<float>(i) / kSteps;
        Vec p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
        if (p.z <= w.TerrainHeight(p.x, p.y)) return ProbeAnswer{true, p};
    }
    return ProbeAnswer{};
}

// ---- the answers, one per native, in the order of nativeSignatures

void GivePlayerPed(World& w, CallRecord& call) { SetInt(call, w.playerPed); }

void GiveVehiclePedIsIn(World& w, CallRecord& call) {
    // The player's is the only ped that has a vehicle here; any other handle gets 0, as for a ped
    // on foot.
    SetInt(call, call.Int(0) == w.playerPed ? w.playerVehicle : 0);
}

void TellEntityExists(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    // The player's ped exists at all times, while a vehicle must be known and still have its
    // exists flag set.
    SetBool(call, call.Int(0) == w.playerPed || (v != nullptr && v->exists));
}

void LookUpBone(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    // -1 stands for both an unknown vehicle and a name the vehicle does not have.
    int32_t index = -1;
    if (v != nullptr) {
        auto it = v->boneIndices.find(call.Text(1));
        if (it != v->boneIndices.end()) index = it->second;
    }
    SetInt(call, index);
}

void TellControlJustPressed(World& w, CallRecord& call) {
    // Controls are simulated for a first argument of 0 alone; any other value answers false.
    // justPressed holds for one frame, because ApplyInputs clears it at the next.
    SetBool(call, call.Int(0) == 0 && w.justPressed.count(call.Int(1)) != 0);
}

void TellControlHeld(World& w, CallRecord& call) {
    SetBool(call, call.Int(0) == 0 && w.held.count(call.Int(1)) != 0);
}

void TellDoorsOpen(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    SetBool(call, v != nullptr && v->doorsOpen);
}

void HashName(World&, CallRecord& call) { call.result[0] = JoaatHash(call.Text(0)); }

void TellModelLoaded(World& w, CallRecord& call) {
    SetBool(call, w.loadedModels.count(call.Unsigned(0)) != 0);
}

void LoadModel(World& w, CallRecord& call) {
    // With loadOnRequest the model is ready by the next query. Without it the request changes
    // nothing, so a script that waits for the model keeps waiting until something else adds it.
    if (w.loadOnRequest) w.loadedModels.insert(call.Unsigned(0));
}

void TellWeaponAssetLoaded(World& w, CallRecord& call) {
    SetBool(call, w.loadedWeaponAssets.count(call.Unsigned(0)) != 0);
}

void LoadWeaponAsset(World& w, CallRecord& call) {
    if (w.loadOnRequest) w.loadedWeaponAssets.insert(call.Unsigned(0));
}

void BeginHelp(World& w, CallRecord& call) {
    if (w.pendingHelp) w.errors.push_back("help text begun twice without an end");
    // A second beginning drops the unfinished text and starts afresh, so one missing end does not
    // mix two texts.
    w.pendingHelp = HelpBox{};
    w.pendingHelp->label = call.Text(0);
}

void AddHelpComponent(World& w, CallRecord& call) {
    if (!w.pendingHelp) w.errors.push_back("help component outside a help text");
    else w.pendingHelp->components.push_back(call.Text(0));
}

void ShowHelp(World& w, CallRecord& call) {
    if (!w.pendingHelp) {
        w.errors.push_back("help text ended without a beginning");
        return;
    }
    // The text moves from pending to helpBoxes at its end and is stamped with the current frame.
    // Clearing pendingHelp afterwards is what lets the next BeginHelp pass without an error.
    HelpBox box = *w.pendingHelp;
    box.frame = w.frame;
    box.shape = call.Int(0);
    box.loop = call.Bool(1);
    box.beep = call.Bool(2);
    box.durationMs = call.Int(3);
    w.helpBoxes.push_back(box);
    w.pendingHelp.reset();
}

void OpenDoors(World& w, CallRecord& call) {
    // A handle that belongs to no vehicle is ignored without an error, and the same goes for
    // closing.
    if (SimVehicle* v = w.FindVehicle(call.Int(0))) v->doorsOpen = true;
}

void CloseDoors(World& w, CallRecord& call) {
    if (SimVehicle* v = w.FindVehicle(call.Int(0))) v->doorsOpen = false;
}

void GiveVehicleWeapon(World& w, CallRecord& call) {
    // The game writes the out-parameter whether or not there is a weapon.
    *call.Pointer<uint32_t>(1) = w.pedHasVehicleWeapon ? w.pedVehicleWeapon : 0;
    SetBool(call, w.pedHasVehicleWeapon);
}

void DisableVehicleWeapon(World& w, CallRecord& call) {
    // The key is slots 1 to 3 in order, the same three values that TellVehicleWeaponDisabled reads
    // from slots 0 to 2. Both must build the tuple in the same order, or a disabled weapon would
    // be reported as enabled.
    auto key = std::make_tuple(call.Unsigned(1), call.Int(2), call.Int(3));
    if (call.Bool(0)) w.disabledWeapons.insert(key);
    else w.disabledWeapons.erase(key);
}

void TellVehicleWeaponDisabled(World& w, CallRecord& call) {
    SetBool(call, w.disabledWeapons.count(std::make_tuple(call.Unsigned(0), call.Int(1), call.Int(2))) != 0);
}

void GiveBonePosition(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    SetVector(call, v != nullptr ? w.BoneWorldPosition(*v, call.Int(1)) : Vec{});
}

void FindGround(World& w, CallRecord& call) {
    float* out = call.Pointer<float>(3);
    // Queued answers come first, one per call, oldest first. In these, writing a height and
    // reporting success are independent, so a test can have either without the other.
    if (!w.groundAnswers.empty()) {
        GroundAnswer a = w.groundAnswers.front();
        w.groundAnswers.pop_front();
        if (a.written) {
            *out = *a.written;
            call.outFloats = {*a.written};
        }
        SetBool(call, a.found);
        return;
    }
    float ground = w.TerrainHeight(call.Float(0), call.Float(1));
    // Ground is found only at or below the height asked from. With ground at 30, asking from 100
    // writes 30 and gives true; asking from 20 gives false and leaves the caller's variable
    // untouched.
    bool found = call.Float(2) >= ground;
    if (found) {
        *out = ground;
        // The record keeps the value itself, as the variable behind the pointer may be gone when
        // the record is read.
        call.outFloats = {ground};
    }
    SetBool(call, found);
}

void FindWater(World& w, CallRecord& call) {
    std::optional<float> water = w.waterLevel;
    // A queued answer replaces the general level even when it is empty, which means no water.
    // Otherwise water counts only where the terrain lies lower: with the level at 0, a bed at -20
    // gives 0, while land at 5, or exactly at 0, gives none.
    if (!w.waterAnswers.empty()) {
        water = w.waterAnswers.front();
        w.waterAnswers.pop_front();
    } else if (water && w.TerrainHeight(call.Float(0), call.Float(1)) >= *water) {
        water.reset();
    }
    if (water) {
        *call.Pointer<float>(3) = *water;
        call.outFloats = {*water};
    }
    SetBool(call, water.has_value());
}

void GiveSpeed(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    SetFloat(call, v != nullptr ? v->speed : 0.0f);
}

void GiveForward(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    SetVector(call, v != nullptr ? w.Forward(*v) : Vec{});
}

// Recorded in the call log; the bombs themselves are the game's business.
void FireShot(World&, CallRecord&) {}

void CreateCam(World& w, CallRecord& call) {
    SimCam cam;
    // Handles count up and are not reused within a world, so a destroyed camera's handle cannot
    // come to mean a newer one.
    cam.handle = w.nextCamHandle++;
    cam.name = call.Text(0);
    cam.active = call.Bool(1);
    w.cams[cam.handle] = cam;
    SetInt(call, cam.handle);
}

// The camera a call names, or none (and an error) when the game has no such camera.
SimCam* ExistingCam(World& w, const CallRecord& call) {
    auto it = w.cams.find(call.Int(0));
    // A destroyed camera stays in the map with exists cleared, so both that and a handle never
    // issued end in the error below.
    if (it != w.cams.end() && it->second.exists) return &it->second;
    w.errors.push_back(std::string(call.Name()) + " on a camera that does not exist");
    return nullptr;
}

void AttachCam(World& w, CallRecord& call) {
    if (SimCam* cam = ExistingCam(w, call)) {
        cam->attachedVehicle = call.Int(1);
        // Slots 4 to 6 are the rotation and 7 to 9 the offset from the vehicle. The bone in slot 2
        // and the flags in slots 3 and 10 are accepted but not stored.
        cam->rotation = ArgVec(call, 4);
        cam->offset = ArgVec(call, 7);
    }
}

void RenderScriptCams(World& w, CallRecord& call) { w.renderingScriptCams = call.Bool(0); }

void SetCamActive(World& w, CallRecord& call) {
    if (SimCam* cam = ExistingCam(w, call)) cam->active = call.Bool(1);
}

void DetachCam(World& w, CallRecord& call) {
    // Only the link to the vehicle is cut. The offset stays, but CamPosition does not use it until
    // the camera is attached again.
    if (SimCam* cam = ExistingCam(w, call)) cam->attachedVehicle = 0;
}

void DestroyCam(World& w, CallRecord& call) {
    if (SimCam* cam = ExistingCam(w, call)) cam->exists = false;
}

void GiveEntityPosition(World& w, CallRecord& call) { SetVector(call, EntityPosition(w, call.Int(0))); }

void GiveModel(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    call.result[0] = v != nullptr ? v->model : 0;
}

void GiveModelDimensions(World& w, CallRecord& call) {
    for (auto& entry : w.vehicles) {
        // The first vehicle with this model supplies the size. For model 0, or one that no vehicle
        // has, nothing is written and the caller's vectors keep their contents.
        if (entry.second.model == call.Unsigned(0) && call.Unsigned(0) != 0) {
            WriteVector(call.Pointer<void>(1), entry.second.dimensionsMin);
            WriteVector(call.Pointer<void>(2), entry.second.dimensionsMax);
            break;
        }
    }
}

void GiveCamPosition(World& w, CallRecord& call) {
    auto it = w.cams.find(call.Int(0));
    // Asking for the position of a missing camera gives Vec{} and no error, unlike the calls that
    // go through ExistingCam.
    SetVector(call, it != w.cams.end() && it->second.exists ? CamPosition(w, it->second) : Vec{});
}

void StartProbe(World& w, CallRecord& call) {
    ProbeAnswer answer;
    // The answer is settled when the probe starts and stored under its handle, so terrain changed
    // afterwards does not alter what GiveProbeResult reports. A queued answer takes the place of
    // the line-of-sight search.
    if (!w.probeAnswers.empty()) {
        answer = w.probeAnswers.front();
        w.probeAnswers.pop_front();
    } else {
        answer = LineOfSight(w, ArgVec(call, 0), ArgVec(call, 3));
    }
    int32_t handle = w.nextShapeTest++;
    w.shapeTests.push_back({handle, answer});
    SetInt(call, handle);
}

void GiveProbeResult(World& w, CallRecord& call) {
    ProbeAnswer answer;
    bool known = false;
    // Tests stay in the list after being read, so the same handle can be asked again and gives the
    // same answer.
    for (const ShapeTest& test : w.shapeTests) {
        if (test.handle == call.Int(0)) {
            answer = test.answer;
            known = true;
        }
    }
    if (!known) w.errors.push_back("GET_SHAPE_TEST_RESULT for an unknown shape test");
    *call.Pointer<int32_t>(1) = answer.hit ? 1 : 0;
    // Every output is written even for a miss or an unknown handle, so nothing of an earlier probe
    // survives in the caller's variables. A hit has a surface normal pointing straight up,
    // whatever the slope of the terrain.
    Vec endPoint = answer.hit ? answer.endPoint : Vec{};
    WriteVector(call.Pointer<void>(2), endPoint);
    WriteVector(call.Pointer<void>(3), answer.hit ? Vec{0.0f, 0.0f, 1.0f} : Vec{});
    *call.Pointer<int32_t>(4) = 0;
    call.outFloats = {answer.hit ? 1.0f : 0.0f, endPoint.x, endPoint.y, endPoint.z};
    // A known test returns 2 at once, hit or not; the hit flag is in the first output. An unknown
    // handle returns 0.
    SetInt(call, known ? 2 : 0);
}

void MeasureDistance(World&, CallRecord& call) {
    float dx = call.Float(3) - call.Float(0);
    float dy = call.Float(4) - call.Float(1);
    float dz = call.Float(5) - call.Float(2);
    SetFloat(call, std::sqrt(dx * dx + dy * dy + dz * dz));
}

void MeasureLength(World&, CallRecord& call) {
    SetFloat(call, std::sqrt(call.Float(0) * call.Float(0) + call.Float(1) * call.Float(1) +
                             call.Float(2) * call.Float(2)));
}

void GiveHeading(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    SetFloat(call, v != nullptr ? v->heading : 0.0f);
}

void GiveOffsetFromEntity(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    Vec point = ArgVec(call, 1);
    // The inverse of BoneWorldPosition: subtract the position, then turn back by the heading. For
    // a vehicle at (10, 0, 0) heading 90, the point (8, 0, 0) gives (0, 2, 0). An unknown handle
    // returns the point unchanged.
    SetVector(call, v != nullptr ? Rotate(Sub(point, v->position), -v->heading) : point);
}

using Answer = void (*)(World&, CallRecord&);

// RunNative picks its function here by the record's id, after the arguments have been accepted, so
// these functions may rely on the number and kinds of slots in the signature.
constexpr ByNative<Answer> worldAnswers = {
    {NativeId::PLAYER_PED_ID, GivePlayerPed},
    {NativeId::GET_VEHICLE_PED_IS_IN, GiveVehiclePedIsIn},
    {NativeId::DOES_ENTITY_EXIST, TellEntityExists},
    {NativeId::GET_ENTITY_BONE_INDEX_BY_NAME, LookUpBone},
    {NativeId::IS_CONTROL_JUST_PRESSED, TellControlJustPressed},
    {NativeId::IS_CONTROL_PRESSED, TellControlHeld},
    {NativeId::ARE_BOMB_BAY_DOORS_OPEN, TellDoorsOpen},
    {NativeId::GET_HASH_KEY, HashName},
    {NativeId::HAS_MODEL_LOADED, TellModelLoaded},
    {NativeId::REQUEST_MODEL, LoadModel},
    {NativeId::HAS_WEAPON_ASSET_LOADED, TellWeaponAssetLoaded},
    {NativeId::REQUEST_WEAPON_ASSET, LoadWeaponAsset},
    {NativeId::BEGIN_TEXT_COMMAND_DISPLAY_HELP, BeginHelp},
    {NativeId::ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME, AddHelpComponent},
    {NativeId::END_TEXT_COMMAND_DISPLAY_HELP, ShowHelp},
    {NativeId::OPEN_BOMB_BAY_DOORS, OpenDoors},
    {NativeId::CLOSE_BOMB_BAY_DOORS, CloseDoors},
    {NativeId::GET_CURRENT_PED_VEHICLE_WEAPON, GiveVehicleWeapon},
    {NativeId::DISABLE_VEHICLE_WEAPON, DisableVehicleWeapon},
    {NativeId::IS_VEHICLE_WEAPON_DISABLED, TellVehicleWeaponDisabled},
    {NativeId::GET_WORLD_POSITION_OF_ENTITY_BONE, GiveBonePosition},
    {NativeId::GET_GROUND_Z_FOR_3D_COORD, FindGround},
    {NativeId::GET_WATER_HEIGHT_NO_WAVES, FindWater},
    {NativeId::GET_ENTITY_SPEED, GiveSpeed},
    {NativeId::GET_ENTITY_FORWARD_VECTOR, GiveForward},
    {NativeId::SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW, FireShot},
    {NativeId::CREATE_CAM, CreateCam},
    {NativeId::ATTACH_CAM_TO_VEHICLE_BONE, AttachCam},
    {NativeId::RENDER_SCRIPT_CAMS, RenderScriptCams},
    {NativeId::SET_CAM_ACTIVE, SetCamActive},
    {NativeId::DETACH_CAM, DetachCam},
    {NativeId::DESTROY_CAM, DestroyCam},
    {NativeId::GET_ENTITY_COORDS, GiveEntityPosition},
    {NativeId::GET_ENTITY_MODEL, GiveModel},
    {NativeId::GET_MODEL_DIMENSIONS, GiveModelDimensions},
    {NativeId::GET_CAM_COORD, GiveCamPosition},
    {NativeId::START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE, StartProbe},
    {NativeId::GET_SHAPE_TEST_RESULT, GiveProbeResult},
    {NativeId::VDIST, MeasureDistance},
    {NativeId::VMAG, MeasureLength},
    {NativeId::GET_ENTITY_HEADING, GiveHeading},
    {NativeId::GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS, GiveOffsetFromEntity},
};
static_assert(worldAnswers.Complete(), "the simulated game answers every native, each once");

// Copies the whole 24-byte vector out of the plug-in's memory. The slot must not be 0, and both
// callers test for that first. The address is stored with the fillers so that they can be matched
// to the same vector later.
VectorFillers ReadFillers(uint64_t pointerSlot) {
    GameVector g;
    std::memcpy(&g, reinterpret_cast<const void*>(static_cast<uintptr_t>(pointerSlot)), sizeof g);
    VectorFillers fillers;
    fillers.address = pointerSlot;
    fillers.words[0] = g.xFiller;
    fillers.words[1] = g.yFiller;
    fillers.words[2] = g.zFiller;
    return fillers;
}

// A vector the plug-in built has zero fillers; one it hands back may keep
// exactly what the game left there.
bool FillersClean(const World& w, uint64_t pointerSlot) {
    // A null vector has no fillers to check and passes.
    if (pointerSlot == 0) return true;
    VectorFillers fillers = ReadFillers(pointerSlot);
    if (fillers.words[0] == 0 && fillers.words[1] == 0 && fillers.words[2] == 0) return true;
    return std::find(std::begin(w.leftByGame), std::end(w.leftByGame), fillers) != std::end(w.leftByGame);
}

void RememberVectorFillers(World& w, const CallRecord& call) {
    const NativeSignature& sig = nativeSignatures[call.native];
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (sig.ArgKind(i) != Arg::VectorOut || call.args[i] == 0) continue;
        w.leftByGame[w.leftByGameNext] = ReadFillers(call.args[i]);
        // leftByGame is a ring: once it is full, the newest entry replaces the oldest. A vector
        // handed back long after the game wrote it may therefore have been forgotten.
        w.leftByGameNext = (w.leftByGameNext + 1) % std::size(w.leftByGame);
    }
}

// The slots of a call the game accepts: the number its signature names, a
// string copied while it can still be read, nothing in the high half of a
// value, a BOOL that is 0 or 1, and vectors without fillers of their own. A
// refusal is recorded and not answered.
bool AcceptArguments(World& w, CallRecord& call) {
    // Without a signature there is nothing to check the slots against, so the hash alone is
    // reported and the arguments stay in the record as they came.
    if (call.native < 0) {
        char text[64];
        std::snprintf(text, sizeof text, "unknown native hash %016llX", static_cast<unsigned long long>(call.hash));
        w.errors.push_back(text);
        return false;
    }
    const NativeSignature& sig = nativeSignatures[call.native];
    size_t expected = sig.ArgCount();
    // This must come before the loop, which indexes call.args up to the signature's count.
    if (call.args.size() != expected) {
        w.errors.push_back(std::string(sig.name) + ": wrong number of arguments");
        return false;
    }
    // One text per slot, whatever its kind, so Text(i) takes the same index as the argument. Slots
    // that are not text keep an empty string.
    call.texts.resize(expected);
    bool slotsClean = true;
    bool fillersClean = true;
    for (size_t i = 0; i < expected; ++i) {
        uint64_t slot = call.args[i];
        switch (sig.ArgKind(i)) {
            case Arg::Text: {
                const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(slot));
                call.texts[i] = text != nullptr ? text : "";
                break;
            }
            case Arg::OutPointer: break;
            case Arg::VectorOut: fillersClean = fillersClean && FillersClean(w, slot); break;
            // The whole 64-bit slot is compared, so a true with leftovers above it, such as
            // 0x100000001, is refused.
            case Arg::Bool: slotsClean = slotsClean && slot <= 1; break;
            case Arg::Int:
            case Arg::Hash:
            // Negative integers must arrive without sign extension: -1 is accepted as
            // 0x00000000FFFFFFFF and refused as 0xFFFFFFFFFFFFFFFF.
            case Arg::Float: slotsClean = slotsClean && (slot >> 32) == 0; break;
        }
    }
    // At most one error per call, and a dirty slot takes precedence over a dirty filler.
    if (!slotsClean) w.errors.push_back(std::string(sig.name) + ": dirty argument slot");
    else if (!fillersClean) w.errors.push_back(std::string(sig.name) + ": dirty vector filler");
    return slotsClean && fillersClean;
}

}  // namespace

namespace {

// Inputs change only between frames, the way the game samples its pads.
void ApplyInputs(World& w) {
    w.justPressed.clear();
    // Last frame's taps are released before the new events are read, so tapping the same control
    // in two frames running counts as two presses.
    for (int32_t control : w.releaseNextFrame) w.held.erase(control);
    w.releaseNextFrame.clear();
    for (const auto& [event, control] : w.pendingInputs) {
        if (event == InputEvent::Release) {
            w.held.erase(control);
            continue;
        }
        // A press counts as new only if the control was not held already. A press and a release
        // queued for the same frame leave it just pressed but not held.
        if (w.held.insert(control).second) w.justPressed.insert(control);
        if (event == InputEvent::Tap) w.releaseNextFrame.push_back(control);
    }
    w.pendingInputs.clear();
}

}  // namespace

// Press, release and tap only join the queue; the script sees no change before the next
// AdvanceFrame. Events take effect in the order they were queued.
void PressControl(int32_t control) { world.pendingInputs.emplace_back(InputEvent::Press, control); }
void ReleaseControl(int32_t control) { world.pendingInputs.emplace_back(InputEvent::Release, control); }
void TapControl(int32_t control) { world.pendingInputs.emplace_back(InputEvent::Tap, control); }

const char* CallRecord::Name() const {
    return native >= 0 ? nativeSignatures[native].name : "(unknown native)";
}
// The index is checked and throws beyond the pushed arguments. The upper half of the slot is
// dropped.
float CallRecord::Float(size_t i) const { return BitsFloat(static_cast<uint32_t>(args.at(i))); }
float CallRecord::ResultFloat(size_t slot) const {
    return BitsFloat(static_cast<uint32_t>(result[slot]));
}

// Creates the vehicle if the handle is new. FindVehicle does not, so the natives use that one and
// a wrong handle cannot add a vehicle.
SimVehicle& World::Vehicle(int32_t handle) {
    SimVehicle& v = vehicles[handle];
    v.handle = handle;
    return v;
}

SimVehicle* World::FindVehicle(int32_t handle) {
    auto it = vehicles.find(handle);
    return it == vehicles.end() ? nullptr : &it->second;
}

float World::TerrainHeight(float x, float y) const {
    // Beyond the sea line the bed is flat, and hills there have no effect.
    if (seaBeyondY && y > *seaBeyondY) return seaBedHeight;
    float height = groundBase;
    for (const Hill& hill : hills) {
        float dx = x - hill.x;
        float dy = y - hill.y;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d < hill.radius) {
            // A smooth dome: full height at the centre, nothing at the rim.
            float t = d / hill.radius;
            // Overlapping hills do not add up; the highest wins. With the base at 10, a hill of
            // height 40 and radius 100 gives 10 + 40 * 0.75 = 40 at a distance of 50.
            height = std::max(height, groundBase + hill.height * (1.0f - t * t));
        }
    }
    return height;
}

Vec World::BoneWorldPosition(const SimVehicle& vehicle, int32_t bone) const {
    auto it = vehicle.boneOffsets.find(bone);
    // A bone without an offset counts as lying at the vehicle's own position.
    if (it == vehicle.boneOffsets.end()) return vehicle.position;
    return Add(vehicle.position, Rotate(it->second, vehicle.heading));
}

Vec World::Forward(const SimVehicle& vehicle) const {
    if (vehicle.forwardOverride) return *vehicle.forwardOverride;
    // Heading 0 looks along +y and heading 90 along -x. The result has no vertical part, so a
    // flying vehicle keeps its height unless forwardOverride says otherwise.
    return Rotate(Vec{0.0f, 1.0f, 0.0f}, vehicle.heading);
}

// Replaces the world alone; the script host's state in host is untouched.
void ResetWorld() { world = World{}; }

uint32_t FloatBits(float value) {
    uint32_t bits;
    // Copying the bytes is the defined way to see a float as bits: 1.0f gives 0x3F800000.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t JoaatHash(const std::string& text) {
    uint32_t hash = 0;
    // The characters are read as unsigned because tolower is undefined for negative values.
    // Lower-casing makes "CUBAN800" and "cuban800" hash alike, and the sums wrap at 32 bits as the
    // algorithm expects.
    for (unsigned char c : text) {
        hash += static_cast<uint32_t>(std::tolower(c));
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

SimVehicle& AddBomber(int32_t handle, Vec position, float heading, float speed) {
    // An existing vehicle with this handle is reused. The fields below are overwritten and others,
    // such as doorsOpen and flying, keep their values.
    SimVehicle& v = world.Vehicle(handle);
    v.model = JoaatHash("cuban800");
    v.dimensionsMin = Vec{-7.0f, -8.0f, -2.0f};
    v.dimensionsMax = Vec{7.0f, 10.0f, 3.0f};
    v.position = position;
    v.heading = heading;
    v.speed = speed;
    v.boneIndices = {{"door_hatch_l", 41}, {"door_hatch_r", 42}};
    // The keys must match the indices above: a script looks up the name, gets 41 or 42, and asks
    // for the position of that bone. The two hatches mirror each other in x.
    v.boneOffsets = {{41, Vec{-0.6f, 1.5f, -1.2f}}, {42, Vec{0.6f, 1.5f, -1.2f}}};
    return v;
}

void BeginNative(uint64_t hash) {
    // An unfinished call is reported and then abandoned, as current moves on to the new record.
    if (world.current != nullptr) world.errors.push_back("nativeInit before the previous call ran");
    // When calls are not being kept, one record is reused for all of them, so its lists are
    // cleared below; otherwise the arguments of one call would run into the next.
    CallRecord& record = world.recordCalls ? world.calls.emplace_back() : world.unrecorded;
    record.args.clear();
    record.texts.clear();
    record.outFloats.clear();
    record.sequence = world.nextSequence++;
    record.frame = world.frame;
    record.clockMs = world.clockMs;
    record.hash = hash;
    record.native = FindNative(hash);
    // PLAYER_PED_ID marks the start of a script tick, so every call of it counts as one more tick.
    if (record.Is(NativeId::PLAYER_PED_ID)) world.ticksStarted += 1;
    world.current = &record;
}

void PushArgument(uint64_t slot) {
    if (world.current == nullptr) {
        world.errors.push_back("nativePush64 outside a call");
        return;
    }
    world.current->args.push_back(slot);
}

uint64_t* RunNative() {
    // The plug-in gets a pointer to the same three slots each time, so it must read a result
    // before making its next call. They are zeroed first, so a refused call or one without a
    // result returns zeros.
    uint64_t* slots = world.resultSlots;
    slots[0] = slots[1] = slots[2] = 0;
    if (world.current == nullptr) {
        world.errors.push_back("nativeCall without nativeInit");
        return slots;
    }
    CallRecord* call = world.current;
    call->result[0] = call->result[1] = call->result[2] = 0;
    if (AcceptArguments(world, *call)) {
        // The hook goes first and can take over any native by returning true. Returning false lets
        // the simulated world answer.
        bool answered = world.answerNative && world.answerNative(*call, call->result);
        if (!answered) worldAnswers[call->Id()](world, *call);
        // This has to follow the answer, so that it sees the fillers the game has just left in the
        // caller's vectors.
        RememberVectorFillers(world, *call);
    }
    slots[0] = call->result[0];
    slots[1] = call->result[1];
    slots[2] = call->result[2];
    // Cleared after a refusal as well, so the next BeginNative does not report this call as
    // unfinished.
    world.current = nullptr;
    return slots;
}

void AdvanceFrame() {
    world.frame += 1;
    world.clockMs += world.frameMs;
    // The step for vehicles is in seconds: at 16 ms a frame, a speed of 100 moves one 1.6 units.
    float seconds = static_cast<float>(world.frameMs) / 1000.0f;
    for (auto& entry : world.vehicles) {
        SimVehicle& v = entry.second;
        if (!v.flying || !v.exists) continue;
        Vec forward = world.Forward(v);
        v.position = Vec{v.position.x + forward.x * v.speed * seconds,
                         v.position.y + forward.y * v.speed * seconds,
                         v.position.z + forward.z * v.speed * seconds};
    }
    // Inputs, then the hook, then the script: the script wakes to a world whose clock, positions
    // and controls all belong to the new frame, with the hook's changes already made.
    ApplyInputs(world);
    if (world.onFrame) world.onFrame(world);
    // The script resumes at the first frame that reaches its wake time: due at 100 ms with frames
    // of 16 ms, it runs at 112. The fibre test stops the script from resuming itself when a frame
    // is advanced from inside it. The call comes back when the script yields.
    if (host.scriptRunning && !InScriptFiber() && world.clockMs >= host.wakeAtMs) FiberResume();
}

void AdvanceMs(uint64_t ms) {
    // Advances whole frames and so rounds up: 100 ms at 16 ms a frame takes 7 frames and ends 112
    // ms later. frameMs must be above 0, or the loop would not end.
    uint64_t until = world.clockMs + ms;
    while (world.clockMs < until) AdvanceFrame();
}

uint64_t ReadClock() {
    world.clockReads += 1;
    // Taken before the hook runs, so a hook that moves the clock affects later readings and not
    // this one.
    uint64_t reading = world.clockMs;
    if (world.onClockRead) world.onClockRead(world);
    return reading;
}

// Stores the name as a number, to be printed and not followed, along with the frame and time at
// which the sound was asked for.
void RecordSound(uintptr_t name, void* module, uint32_t flags) {
    world.sounds.push_back({world.frame, world.clockMs, name, module, flags});
}

namespace {

std::string HexSlot(uint64_t slot) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(slot));
    return buffer;
}

// Prints a slot by its kind. Pointers become "&out" without an address, so the line does not
// depend on where the plug-in keeps its variables.
std::string DescribeArgument(const CallRecord& call, size_t i, Arg kind) {
    char buffer[160];
    switch (kind) {
        case Arg::Int: std::snprintf(buffer, sizeof buffer, "%d", call.Int(i)); break;
        case Arg::Hash: std::snprintf(buffer, sizeof buffer, "0x%08X", call.Unsigned(i)); break;
        case Arg::Float: std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(call.Float(i))); break;
        case Arg::Bool: std::snprintf(buffer, sizeof buffer, "%s", call.args[i] == 1 ? "true" : "false"); break;
        // Uses the copy taken by AcceptArguments, not the plug-in's pointer, and shows "?" when no
        // copy was made, as for a call with the wrong number of arguments. Long texts are cut to
        // the buffer.
        case Arg::Text: std::snprintf(buffer, sizeof buffer, "\"%s\"", call.texts.size() > i ? call.texts[i].c_str() : "?"); break;
        case Arg::OutPointer:
        case Arg::VectorOut: std::snprintf(buffer, sizeof buffer, "&out"); break;
    }
    return buffer;
}

// Reads the record's own result, which later calls do not overwrite when calls are being kept.
std::string DescribeResult(const CallRecord& call, Result kind) {
    char buffer[160];
    switch (kind) {
        case Result::Int: std::snprintf(buffer, sizeof buffer, " -> %d", call.ResultInt()); break;
        case Result::Hash: std::snprintf(buffer, sizeof buffer, " -> 0x%08X", static_cast<uint32_t>(call.result[0])); break;
        case Result::Bool: std::snprintf(buffer, sizeof buffer, " -> %s", call.result[0] == 1 ? "true" : "false"); break;
        case Result::Float: std::snprintf(buffer, sizeof buffer, " -> %.3f", static_cast<double>(call.ResultFloat(0))); break;
        case Result::Vector:
            std::snprintf(buffer, sizeof buffer, " -> (%.3f, %.3f, %.3f)", static_cast<double>(call.ResultFloat(0)),
                          static_cast<double>(call.ResultFloat(1)), static_cast<double>(call.ResultFloat(2)));
            break;
        case Result::None: buffer[0] = '\0'; break;
    }
    return buffer;
}

}  // namespace

std::string DescribeCall(const CallRecord& call) {
    std::string line;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "frame %6llu  %8llu ms  %s(",
                  static_cast<unsigned long long>(call.frame),
                  static_cast<unsigned long long>(call.clockMs), call.Name());
    line += buffer;
    const NativeSignature* sig = call.native >= 0 ? &nativeSignatures[call.native] : nullptr;
    // An unknown native has no known slots, so all its arguments are printed as raw hexadecimal.
    // Known natives use that form for slots beyond their signature.
    const size_t known = sig != nullptr ? sig->ArgCount() : 0;
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) line += ", ";
        line += i < known ? DescribeArgument(call, i, sig->ArgKind(i))
                          : HexSlot(call.args[i]);  // a slot beyond the signature
    }
    line += ")";
    return line + DescribeResult(call, sig != nullptr ? sig->result : Result::None);
}


}  // namespace sim
