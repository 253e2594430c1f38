// How the world model answers each native, and the name hash it answers with.
//
// Index of this file (each a [SECTION] below):
//   Results and out-parameters, as the game writes them
//   Where entities and cameras are
//   The answers, one per native in nativeSignatures' order: the player and the vehicle
//   The controls and the doors
//   Names, models and weapon assets
//   The help box
//   The bomb bay and the aircraft's gun
//   The release: bones, ground, water, speed, shots
//   The cameras
//   The chase view: positions, the model's box, shape tests, distances, offsets
//   The table of answers
//   The name hash
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "sim/game/world.h"
#include "sim/game/world_parts.h"

namespace sim {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Results and out-parameters, as the game writes them
//-----------------------------------------------------------------------------

uint64_t FloatSlot(float value) { return FloatBits(value); }

// Out-parameters: each value goes through the pointer in slot `arg` and into
// the call's record of what the game wrote, as a value of that kind.
template <typename FourBytes>
void WriteOut(CallRecord& call, size_t arg, FourBytes value, Result kind) {
    // Three types pass through here, uint32_t, int32_t and float. The size matters because the
    // value is copied byte for byte twice, into the caller's memory and into the 32 bits of the
    // record.
    static_assert(sizeof value == 4, "a 32-bit out-value");
    std::memcpy(call.Pointer<void>(arg), &value, sizeof value);
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The record keeps raw bits, and the kind tells a reader how to take them: a float 1.0 is
    // stored as 0x3F800000 with Result::Float, a hit flag as 1 with Result::Bool.
    call.written.push_back({arg, kind, {bits, 0, 0}});
}

// In the game's layout a filler follows each of the three components, so the caller's memory must
// have room for the whole GameVector. The call's record keeps the three components without the
// filler.
void WriteVector(CallRecord& call, size_t arg, Vec v) {
    GameVector g{v.x, kGameFiller, v.y, kGameFiller, v.z, kGameFiller};
    std::memcpy(call.Pointer<void>(arg), &g, sizeof g);
    call.written.push_back({arg, Result::Vector, {FloatSlot(v.x), FloatSlot(v.y), FloatSlot(v.z)}});
}

// The cast to uint32_t comes before the widening to the 64-bit slot, so the upper half stays zero:
// -1 is stored as 0x00000000FFFFFFFF and not as sixty-four set bits.
void SetInt(CallRecord& call, int32_t value) { call.result[0] = static_cast<uint32_t>(value); }
void SetBool(CallRecord& call, bool value) { call.result[0] = value ? 1 : 0; }
void SetFloat(CallRecord& call, float value) { call.result[0] = FloatSlot(value); }
void SetVector(CallRecord& call, Vec v) {
    // Each slot holds its component in the low half and the filler in the high half. The filler
    // has to be 64 bits wide before the shift, since shifting a 32-bit value by 32 is undefined.
    // The shift binds tighter than the OR, so no brackets are needed.
    call.result[0] = FloatSlot(v.x) | uint64_t{kGameFiller} << 32;
    call.result[1] = FloatSlot(v.y) | uint64_t{kGameFiller} << 32;
    call.result[2] = FloatSlot(v.z) | uint64_t{kGameFiller} << 32;
}

//-----------------------------------------------------------------------------
// [SECTION] Where entities and cameras are
//-----------------------------------------------------------------------------

Vec EntityPosition(World& w, int32_t handle) {
    SimVehicle* v = w.FindVehicle(handle);
    return v != nullptr ? v->position : Vec{};
}

// An override set on the world wins over the camera's own attachment, whichever camera is asked
// about. Otherwise the position is worked out afresh from the vehicle on each call, so an attached
// camera follows the vehicle without being updated. The offset is turned by the heading alone.
Vec CamPosition(World& w, const SimCam& cam) {
    if (w.camCoordOverride) return *w.camCoordOverride;
    SimVehicle* v = w.FindVehicle(cam.attachedVehicle);
    if (v == nullptr) return Vec{};
    return Add(v->position, Rotate(cam.offset, v->heading));
}

//-----------------------------------------------------------------------------
// [SECTION] The answers, one per native in nativeSignatures' order: the player and the vehicle
//-----------------------------------------------------------------------------

void GivePlayerPed(World& w, CallRecord& call) { SetInt(call, w.playerPed); }

// The player's ped is the one ped that can be in a vehicle here. For another handle the answer is
// 0, the same value that stands for no vehicle.
void GiveVehiclePedIsIn(World& w, CallRecord& call) {
    SetInt(call, call.Int(0) == w.playerPed ? w.playerVehicle : 0);
}

// A vehicle can still be found by its handle while its exists flag is off, so the lookup alone
// does not settle the answer. The player's ped is not a vehicle and is matched by its handle.
void TellEntityExists(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    SetBool(call, call.Int(0) == w.playerPed || (v != nullptr && v->exists));
}

// An unknown vehicle and an unknown bone name both give -1, because 0 could be a real bone index.
// The caller hands the index back to GiveBonePosition.
void LookUpBone(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    int32_t index = -1;
    if (v != nullptr) {
        auto it = v->boneIndices.find(call.Text(1));
        if (it != v->boneIndices.end()) index = it->second;
    }
    SetInt(call, index);
}

//-----------------------------------------------------------------------------
// [SECTION] The controls and the doors
//-----------------------------------------------------------------------------

void TellControlJustPressed(World& w, CallRecord& call) {
    // Just pressed and held are two separate sets, and neither is worked out from the other here.
    // A control asked about in a group other than 0 reads as not pressed.
    SetBool(call, call.Int(0) == 0 && w.justPressed.count(call.Int(1)) != 0);
}

void TellControlHeld(World& w, CallRecord& call) {
    SetBool(call, call.Int(0) == 0 && w.held.count(call.Int(1)) != 0);
}

void TellDoorsOpen(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    SetBool(call, v != nullptr && v->doorsOpen);
}

//-----------------------------------------------------------------------------
// [SECTION] Names, models and weapon assets
//-----------------------------------------------------------------------------

void HashName(World&, CallRecord& call) { call.result[0] = JoaatHash(call.Text(0)); }

void TellModelLoaded(World& w, CallRecord& call) {
    SetBool(call, w.loadedModels.count(call.Unsigned(0)) != 0);
}

// With loadOnRequest on, the model counts as loaded from the very next TellModelLoaded, in the
// same frame. With it off, the request leaves no mark, and a plug-in that waits for the model goes
// on waiting until the set is filled some other way.
void LoadModel(World& w, CallRecord& call) {
    if (w.loadOnRequest) w.loadedModels.insert(call.Unsigned(0));
}

void TellWeaponAssetLoaded(World& w, CallRecord& call) {
    SetBool(call, w.loadedWeaponAssets.count(call.Unsigned(0)) != 0);
}

// Follows the same switch as LoadModel but fills a set of its own, so a hash requested as a model
// does not count as a loaded weapon asset.
void LoadWeaponAsset(World& w, CallRecord& call) {
    if (w.loadOnRequest) w.loadedWeaponAssets.insert(call.Unsigned(0));
}

//-----------------------------------------------------------------------------
// [SECTION] The help box
//-----------------------------------------------------------------------------

void BeginHelp(World& w, CallRecord& call) {
    // A help text goes through three natives in order: begin, any number of components, end. A
    // second begin is noted as an error, and then the new box replaces the unfinished one along
    // with its components.
    if (w.pendingHelp) w.errors.push_back("help text begun twice without an end");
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
    // The label and components were gathered by the two earlier natives; the frame is that of the
    // end call, when the box is shown. Clearing pendingHelp last lets the next begin pass without
    // an error.
    HelpBox box = *w.pendingHelp;
    box.frame = w.frame;
    box.shape = call.Int(0);
    box.loop = call.Bool(1);
    box.beep = call.Bool(2);
    box.durationMs = call.Int(3);
    w.helpBoxes.push_back(box);
    w.pendingHelp.reset();
}

//-----------------------------------------------------------------------------
// [SECTION] The bomb bay and the aircraft's gun
//-----------------------------------------------------------------------------

void OpenDoors(World& w, CallRecord& call) {
    // The doors have no travel time: TellDoorsOpen sees the new state straight after this call. A
    // handle that names no vehicle is passed over without an error.
    if (SimVehicle* v = w.FindVehicle(call.Int(0))) v->doorsOpen = true;
}

void CloseDoors(World& w, CallRecord& call) {
    if (SimVehicle* v = w.FindVehicle(call.Int(0))) v->doorsOpen = false;
}

void GiveVehicleWeapon(World& w, CallRecord& call) {
    // The game writes the out-parameter whether or not there is a weapon.
    WriteOut(call, 1, w.pedHasVehicleWeapon ? w.pedVehicleWeapon : 0u, Result::Hash);
    // The result tells the caller whether the hash just written counts, since 0 is written when
    // there is no weapon.
    SetBool(call, w.pedHasVehicleWeapon);
}

void DisableVehicleWeapon(World& w, CallRecord& call) {
    // Slot 0 is the on or off flag here, so the key starts at slot 1. It must keep the order that
    // TellVehicleWeaponDisabled builds from slots 0 to 2, or a disabled weapon would never be
    // found again.
    auto key = std::make_tuple(call.Unsigned(1), call.Int(2), call.Int(3));
    if (call.Bool(0)) w.disabledWeapons.insert(key);
    else w.disabledWeapons.erase(key);
}

void TellVehicleWeaponDisabled(World& w, CallRecord& call) {
    SetBool(call, w.disabledWeapons.count(std::make_tuple(call.Unsigned(0), call.Int(1), call.Int(2))) != 0);
}

//-----------------------------------------------------------------------------
// [SECTION] The release: bones, ground, water, speed, shots
//-----------------------------------------------------------------------------

void GiveBonePosition(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    SetVector(call, v != nullptr ? w.BoneWorldPosition(*v, call.Int(1)) : Vec{});
}

void FindGround(World& w, CallRecord& call) {
    // Queued answers come before the terrain and are used up one per call. Whether a height is
    // written and whether ground is found are separate: an answer with 12.0 written and found
    // false changes the caller's float and still returns false.
    if (!w.groundAnswers.empty()) {
        GroundAnswer a = w.groundAnswers.front();
        w.groundAnswers.pop_front();
        if (a.written) {
            WriteOut(call, 3, *a.written, Result::Float);
            call.outFloats = {*a.written};
        }
        SetBool(call, a.found);
        return;
    }
    float ground = w.terrain.Height(call.Float(0), call.Float(1));
    // The search looks down from the given height. Over ground at 30, a start at 50 or at exactly
    // 30 finds it, while a start at 20 does not and leaves the caller's float untouched.
    bool found = call.Float(2) >= ground;
    if (found) {
        WriteOut(call, 3, ground, Result::Float);
        call.outFloats = {ground};
    }
    SetBool(call, found);
}

void FindWater(World& w, CallRecord& call) {
    std::optional<float> water = w.terrain.waterLevel;
    // A queued answer replaces the terrain's water level and skips the dry land check below. It
    // may itself be empty, which means no water for this one call.
    if (!w.waterAnswers.empty()) {
        water = w.waterAnswers.front();
        w.waterAnswers.pop_front();
    } else if (water && w.terrain.Height(call.Float(0), call.Float(1)) >= *water) {
        // Ground at or above the water level is dry land. With the level at 0, ground at 5 gives
        // no water, and ground at -10 gives a height of 0. The height in slot 2 plays no part,
        // unlike in FindGround.
        water.reset();
    }
    if (water) {
        WriteOut(call, 3, *water, Result::Float);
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

//-----------------------------------------------------------------------------
// [SECTION] The cameras
//-----------------------------------------------------------------------------

void CreateCam(World& w, CallRecord& call) {
    SimCam cam;
    cam.handle = w.nextCamHandle++;
    cam.name = call.Text(0);
    cam.active = call.Bool(1);
    // Handles count upwards and DestroyCam leaves the entry in the map, so an old handle is not
    // given to a later camera and its use can still be told as an error.
    w.cams[cam.handle] = cam;
    SetInt(call, cam.handle);
}

// The camera a call names, or none (and an error) when the game has no such camera.
SimCam* ExistingCam(World& w, const CallRecord& call) {
    // A handle never given out and a destroyed camera are treated alike. The callers then change
    // nothing, so the flight goes on and the mistake shows up in the world's errors.
    auto it = w.cams.find(call.Int(0));
    if (it != w.cams.end() && it->second.exists) return &it->second;
    w.errors.push_back(std::string(call.Name()) + " on a camera that does not exist");
    return nullptr;
}

// Slots 4 to 6 hold the rotation and slots 7 to 9 the offset. Slots 2 and 3 are not read, so
// CamPosition measures the offset from the vehicle's position and not from a bone.
void AttachCam(World& w, CallRecord& call) {
    if (SimCam* cam = ExistingCam(w, call)) {
        cam->attachedVehicle = call.Int(1);
        cam->rotation = call.ArgVec(4);
        cam->offset = call.ArgVec(7);
    }
}

// One switch for the whole world, apart from each camera's active flag: changing either leaves the
// other as it was.
void RenderScriptCams(World& w, CallRecord& call) { w.renderingScriptCams = call.Bool(0); }

void SetCamActive(World& w, CallRecord& call) {
    if (SimCam* cam = ExistingCam(w, call)) cam->active = call.Bool(1);
}

void DetachCam(World& w, CallRecord& call) {
    // The rotation and offset stay in the camera; only the link to the vehicle goes.
    if (SimCam* cam = ExistingCam(w, call)) cam->attachedVehicle = 0;
}

void DestroyCam(World& w, CallRecord& call) {
    if (SimCam* cam = ExistingCam(w, call)) cam->exists = false;
}

//-----------------------------------------------------------------------------
// [SECTION] The chase view: positions, the model's box, shape tests, distances, offsets
//-----------------------------------------------------------------------------

void GiveEntityPosition(World& w, CallRecord& call) { SetVector(call, EntityPosition(w, call.Int(0))); }

void GiveModel(World& w, CallRecord& call) {
    SimVehicle* v = w.FindVehicle(call.Int(0));
    call.result[0] = v != nullptr ? v->model : 0;
}

void GiveModelDimensions(World& w, CallRecord& call) {
    for (auto& entry : w.vehicles) {
        // The box is stored with each vehicle, so the model is found by way of a vehicle that has
        // it. Model 0 is left out because GiveModel answers 0 for an unknown vehicle. When nothing
        // matches, neither out-parameter is written.
        if (entry.second.model == call.Unsigned(0) && call.Unsigned(0) != 0) {
            WriteVector(call, 1, entry.second.dimensionsMin);
            WriteVector(call, 2, entry.second.dimensionsMax);
            break;
        }
    }
}

void GiveCamPosition(World& w, CallRecord& call) {
    // Looks the camera up itself instead of through ExistingCam, so asking about a missing camera
    // gives an empty vector and adds no error.
    auto it = w.cams.find(call.Int(0));
    SetVector(call, it != w.cams.end() && it->second.exists ? CamPosition(w, it->second) : Vec{});
}

// The answer is settled here, from the queue or from the terrain, and kept under the new handle
// until GiveProbeResult collects it. Changes to the world in between do not alter it.
void StartProbe(World& w, CallRecord& call) {
    ProbeAnswer answer;
    if (!w.probeAnswers.empty()) {
        answer = w.probeAnswers.front();
        w.probeAnswers.pop_front();
    } else {
        answer = LineOfSight(w, call.ArgVec(0), call.ArgVec(3));
    }
    int32_t handle = w.nextShapeTest++;
    w.shapeTests.push_back({handle, answer});
    SetInt(call, handle);
}

// A test is the game's only until its result is reported complete: then it
// is forgotten, and its handle is as unknown as one never handed out.
void GiveProbeResult(World& w, CallRecord& call) {
    const int32_t handle = call.Int(0);
    auto test = std::find_if(w.shapeTests.begin(), w.shapeTests.end(),
                             [handle](const ShapeTest& t) { return t.handle == handle; });
    const bool known = test != w.shapeTests.end();
    // Copied before the erase, which makes the iterator invalid. An unknown handle gets a default
    // answer, so the out-parameters below are still written.
    const ProbeAnswer answer = known ? test->answer : ProbeAnswer{};
    if (known) w.shapeTests.erase(test);
    else w.errors.push_back("GET_SHAPE_TEST_RESULT for an unknown shape test");
    WriteOut(call, 1, int32_t{answer.hit ? 1 : 0}, Result::Bool);
    Vec endPoint = answer.hit ? answer.endPoint : Vec{};
    WriteVector(call, 2, endPoint);
    // The surface normal is straight up for each hit, whatever the slope, and the entity in slot 4
    // is always 0.
    WriteVector(call, 3, answer.hit ? Vec{0.0f, 0.0f, 1.0f} : Vec{});
    WriteOut(call, 4, int32_t{0}, Result::Int);
    call.outFloats = {answer.hit ? 1.0f : 0.0f, endPoint.x, endPoint.y, endPoint.z};
    // 2 reports the test as complete and 0 that there is no such test. Since a result is ready at
    // once, the value for a test still running is not returned.
    SetInt(call, known ? 2 : 0);
}

void MeasureDistance(World&, CallRecord& call) {
    float dx = call.Float(3) - call.Float(0);
    float dy = call.Float(4) - call.Float(1);
    // From (0, 0, 0) to (3, 4, 12) the squares add up to 169, which gives 13.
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
    Vec point = call.ArgVec(1);
    // The reverse of the step in CamPosition: first the vehicle's position is taken away, then the
    // heading is turned back. The order matters, because turning first would swing the point
    // around the world's origin. Without a vehicle the point comes back unchanged.
    SetVector(call, v != nullptr ? Rotate(Sub(point, v->position), -v->heading) : point);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The table of answers
//-----------------------------------------------------------------------------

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
// The table is constexpr, so a native added without a row here stops the build instead of going
// unanswered in flight.
static_assert(worldAnswers.Complete(), "the simulated game answers every native, each once");

//-----------------------------------------------------------------------------
// [SECTION] The name hash
//-----------------------------------------------------------------------------

uint32_t JoaatHash(const std::string& text) {
    uint32_t hash = 0;
    for (unsigned char c : text) {
        // Lower-casing makes names that differ only in case hash alike. The loop reads unsigned
        // char because std::tolower must not be given a negative value other than EOF, which a
        // plain char above 127 could be.
        hash += static_cast<uint32_t>(std::tolower(c));
        hash += hash << 10;
        // Traced for "a": 97 is added, adding 97 << 10 makes 99425, and the XOR with 99425 >> 6,
        // which is 1553, leaves 98928.
        hash ^= hash >> 6;
    }
    // These last steps mix the final character into the whole word; "a" goes from 98928 to
    // 0xCA2E9442. The sums wrap at 32 bits, which unsigned arithmetic defines and the hash relies
    // on. An empty text gives 0.
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

}  // namespace sim
