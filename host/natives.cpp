// The natives' hashes and their typed wrappers, with slot packing in one place.
#include "host/natives.h"

#include <cstring>

#include "host/platform.h"

// Turns typed calls into the host's untyped call sequence and back again. A wrapper hands its
// NativeId and arguments to Invoke, which looks up the hash in this table, packs each argument
// into one 64-bit slot and runs nativeInit, the pushes and nativeCall in that order; a Result
// helper then decodes the slots that come back. Rows are found by position, so they must stand in
// the order of NativeId: two swapped rows still compile, and each wrapper then calls the other's
// native. Out-parameters travel as packed addresses, beside the returned slots rather than in
// them.
const NativeInfo nativeTable[NATIVE_COUNT] = {
    {"PLAYER_PED_ID", 0xD80958FC74E988A6ull},
    {"GET_VEHICLE_PED_IS_IN", 0x9A9112A0FE9A4713ull},
    {"DOES_ENTITY_EXIST", 0x7239B21A38F536BAull},
    {"GET_ENTITY_BONE_INDEX_BY_NAME", 0xFB71170B7E76ACBAull},
    {"IS_CONTROL_JUST_PRESSED", 0x580417101DDB492Full},
    {"IS_CONTROL_PRESSED", 0xF3A21BCD95725A4Aull},
    {"ARE_BOMB_BAY_DOORS_OPEN", 0xD0917A423314BBA8ull},
    {"GET_HASH_KEY", 0xD24D37CC275948CCull},
    {"HAS_MODEL_LOADED", 0x98A4EB5D89A0C952ull},
    {"REQUEST_MODEL", 0x963D27A58DF860ACull},
    {"HAS_WEAPON_ASSET_LOADED", 0x36E353271F0E90EEull},
    {"REQUEST_WEAPON_ASSET", 0x5443438F033E29C3ull},
    {"BEGIN_TEXT_COMMAND_DISPLAY_HELP", 0x8509B634FBE7DA11ull},
    {"ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME", 0x6C188BE134E074AAull},
    {"END_TEXT_COMMAND_DISPLAY_HELP", 0x238FFE5C7B0498A6ull},
    {"OPEN_BOMB_BAY_DOORS", 0x87E7F24270732CB1ull},
    {"CLOSE_BOMB_BAY_DOORS", 0x3556041742A0DC74ull},
    {"GET_CURRENT_PED_VEHICLE_WEAPON", 0x1017582BCD3832DCull},
    {"DISABLE_VEHICLE_WEAPON", 0xF4FC6A6F67D8D856ull},
    {"IS_VEHICLE_WEAPON_DISABLED", 0x563B65A643ED072Eull},
    {"GET_WORLD_POSITION_OF_ENTITY_BONE", 0x44A8FCB8ED227738ull},
    {"GET_GROUND_Z_FOR_3D_COORD", 0xC906A7DAB05C8D2Bull},
    {"GET_WATER_HEIGHT_NO_WAVES", 0x8EE6B53CE13A9794ull},
    {"GET_ENTITY_SPEED", 0xD5037BA82E12416Full},
    {"GET_ENTITY_FORWARD_VECTOR", 0x0A794A5A57F8DF91ull},
    {"SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW", 0xBFE5756E7407064Aull},
    {"CREATE_CAM", 0xC3981DCE61D9E13Full},
    {"ATTACH_CAM_TO_VEHICLE_BONE", 0x8DB3F12A02CAEF72ull},
    {"RENDER_SCRIPT_CAMS", 0x07E5B515DB0636FCull},
    {"SET_CAM_ACTIVE", 0x026FB97D0A425F84ull},
    {"DETACH_CAM", 0xA2FABBE87F4BAD82ull},
    {"DESTROY_CAM", 0x865908C81A2C22E9ull},
    {"GET_ENTITY_COORDS", 0x3FEF770D40960D5Aull},
    {"GET_ENTITY_MODEL", 0x9F47B058362C84B5ull},
    {"GET_MODEL_DIMENSIONS", 0x03E8D3D5F549087Aull},
    {"GET_CAM_COORD", 0xBAC038F7459AE5AEull},
    {"START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE", 0x377906D8A31E5586ull},
    {"GET_SHAPE_TEST_RESULT", 0x3D87450E15D98694ull},
    {"VDIST", 0x2A488C176D52CCA5ull},
    {"VMAG", 0x652D2EEEF1D3E62Cull},
    {"GET_ENTITY_HEADING", 0xE83D4F9BA2A38914ull},
    {"GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS", 0x2274BC1C4885E333ull},
};

// 32-bit values travel in the low half of a slot with the high half zero, so
// -1 is 0x00000000FFFFFFFF, never sign-extended.
uint64_t PackSlot(int32_t value) { return static_cast<uint32_t>(value); }
// Widening an unsigned value fills the high half with zeros, so 0xFFFFFFFF here and -1 in the
// overload above give the same slot.
uint64_t PackSlot(uint32_t value) { return value; }
uint64_t PackSlot(bool value) { return value ? 1u : 0u; }
// The float's bit pattern is sent, not its numeric value: 1.0f becomes 0x000000003F800000, where a
// plain conversion would send 1.
uint64_t PackSlot(float value) {
    uint32_t bits;
    // memcpy reads the bits without breaking the aliasing rules, as a cast of the pointer would.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
// The slot holds the address and the characters are not copied here, so the caller's text must
// still exist when nativeCall runs.
uint64_t PackSlot(const char* text) { return reinterpret_cast<uintptr_t>(text); }
// The const lets a pointer to any object type in; it is no promise that the target stays
// unchanged, since this overload carries the out-parameters.
uint64_t PackSlot(const void* outPointer) { return reinterpret_cast<uintptr_t>(outPointer); }

namespace {

// The static type of each argument picks its PackSlot overload, so a wrapper's parameter types
// decide the encoding: a float parameter given 1 sends 0x3F800000, an int32_t one sends 1. The
// comma fold runs left to right, which keeps the slots in parameter order, and with no arguments
// it pushes nothing.
template <typename... Args>
const uint64_t* Invoke(NativeId id, Args... args) {
    // Comes before any push, because it opens the call that the slots belong to. The id is used as
    // an index unchecked, so NATIVE_COUNT itself must not be passed.
    nativeInit(nativeTable[id].hash);
    (nativePush64(PackSlot(args)), ...);
    // The slots belong to the host. Each wrapper that needs them decodes them within the same
    // return statement, so no pointer to them is kept across a later call.
    return nativeCall();
}

// Drops whatever stands in the high half of a returned slot: 0xABCD000000000001 reads as 1.
uint32_t Low32(uint64_t slot) { return static_cast<uint32_t>(slot); }
// Undoes the packing of signed values: a low half of 0xFFFFFFFF comes back as -1.
int32_t ResultInt(const uint64_t* r) { return static_cast<int32_t>(Low32(r[0])); }
Hash ResultHash(const uint64_t* r) { return Low32(r[0]); }
// A low half of 2 is false here but true in ResultNonZero, so swapping one helper for the other
// changes what a wrapper reports.
bool ResultIsOne(const uint64_t* r) { return Low32(r[0]) == 1; }
bool ResultNonZero(const uint64_t* r) { return Low32(r[0]) != 0; }
// The reverse of PackSlot(float): the low half 0x3F800000 becomes 1.0f again.
float SlotFloat(uint64_t slot) {
    uint32_t bits = Low32(slot);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
float ResultFloat(const uint64_t* r) { return SlotFloat(r[0]); }
// Each component fills the low half of its own slot, so x, y and z lie 8 bytes apart, not 4. Use
// it just for natives that return a vector, as it reads three slots.
Vector3 ResultVector(const uint64_t* r) {
    return MakeVector3(SlotFloat(r[0]), SlotFloat(r[1]), SlotFloat(r[2]));
}

}  // namespace

Ped PLAYER_PED_ID() { return ResultInt(Invoke(N_PLAYER_PED_ID)); }
Vehicle GET_VEHICLE_PED_IS_IN(Ped ped, bool lastVehicle) {
    return ResultInt(Invoke(N_GET_VEHICLE_PED_IS_IN, ped, lastVehicle));
}
bool DOES_ENTITY_EXIST(Entity entity) { return ResultNonZero(Invoke(N_DOES_ENTITY_EXIST, entity)); }
// Decoded as signed, so an all-ones low half reaches the caller as -1 and not as a huge index.
int32_t GET_ENTITY_BONE_INDEX_BY_NAME(Entity entity, const char* boneName) {
    return ResultInt(Invoke(N_GET_ENTITY_BONE_INDEX_BY_NAME, entity, boneName));
}
bool IS_CONTROL_JUST_PRESSED(int32_t pad, int32_t control) {
    return ResultIsOne(Invoke(N_IS_CONTROL_JUST_PRESSED, pad, control));
}
bool IS_CONTROL_PRESSED(int32_t pad, int32_t control) {
    return ResultIsOne(Invoke(N_IS_CONTROL_PRESSED, pad, control));
}
bool ARE_BOMB_BAY_DOORS_OPEN(Vehicle vehicle) {
    return ResultIsOne(Invoke(N_ARE_BOMB_BAY_DOORS_OPEN, vehicle));
}

Hash GET_HASH_KEY(const char* name) { return ResultHash(Invoke(N_GET_HASH_KEY, name)); }
bool HAS_MODEL_LOADED(Hash model) { return ResultNonZero(Invoke(N_HAS_MODEL_LOADED, model)); }
void REQUEST_MODEL(Hash model) { Invoke(N_REQUEST_MODEL, model); }
bool HAS_WEAPON_ASSET_LOADED(Hash weapon) {
    return ResultNonZero(Invoke(N_HAS_WEAPON_ASSET_LOADED, weapon));
}
void REQUEST_WEAPON_ASSET(Hash weapon, int32_t requestFlags, int32_t extraComponentFlags) {
    Invoke(N_REQUEST_WEAPON_ASSET, weapon, requestFlags, extraComponentFlags);
}
void BEGIN_TEXT_COMMAND_DISPLAY_HELP(const char* label) {
    Invoke(N_BEGIN_TEXT_COMMAND_DISPLAY_HELP, label);
}
void ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME(const char* text) {
    Invoke(N_ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME, text);
}
void END_TEXT_COMMAND_DISPLAY_HELP(int32_t shape, bool loop, bool beep, int32_t durationMs) {
    Invoke(N_END_TEXT_COMMAND_DISPLAY_HELP, shape, loop, beep, durationMs);
}

void OPEN_BOMB_BAY_DOORS(Vehicle vehicle) { Invoke(N_OPEN_BOMB_BAY_DOORS, vehicle); }
void CLOSE_BOMB_BAY_DOORS(Vehicle vehicle) { Invoke(N_CLOSE_BOMB_BAY_DOORS, vehicle); }
bool GET_CURRENT_PED_VEHICLE_WEAPON(Ped ped, Hash* weapon) {
    // The cast names the const void* overload outright. The bool comes from the returned slot,
    // while the weapon hash arrives through the pointer.
    return ResultIsOne(Invoke(N_GET_CURRENT_PED_VEHICLE_WEAPON, ped, static_cast<const void*>(weapon)));
}
// The flag goes first here, ahead of weapon, vehicle and owner. Slots carry no type, so position
// alone tells the game which value is which.
void DISABLE_VEHICLE_WEAPON(bool disabled, Hash weapon, Vehicle vehicle, Ped owner) {
    Invoke(N_DISABLE_VEHICLE_WEAPON, disabled, weapon, vehicle, owner);
}
bool IS_VEHICLE_WEAPON_DISABLED(Hash weapon, Vehicle vehicle, Ped owner) {
    return ResultIsOne(Invoke(N_IS_VEHICLE_WEAPON_DISABLED, weapon, vehicle, owner));
}

Vector3 GET_WORLD_POSITION_OF_ENTITY_BONE(Entity entity, int32_t boneIndex) {
    return ResultVector(Invoke(N_GET_WORLD_POSITION_OF_ENTITY_BONE, entity, boneIndex));
}
// The wrapper itself never writes *groundZ; after a false result it holds what the game left there
// or what the caller put in beforehand.
bool GET_GROUND_Z_FOR_3D_COORD(float x, float y, float z, float* groundZ, bool ignoreWater,
                               bool p5) {
    return ResultIsOne(Invoke(N_GET_GROUND_Z_FOR_3D_COORD, x, y, z,
                              static_cast<const void*>(groundZ), ignoreWater, p5));
}
bool GET_WATER_HEIGHT_NO_WAVES(float x, float y, float z, float* height) {
    return ResultIsOne(
        Invoke(N_GET_WATER_HEIGHT_NO_WAVES, x, y, z, static_cast<const void*>(height)));
}
float GET_ENTITY_SPEED(Entity entity) { return ResultFloat(Invoke(N_GET_ENTITY_SPEED, entity)); }
Vector3 GET_ENTITY_FORWARD_VECTOR(Entity entity) {
    return ResultVector(Invoke(N_GET_ENTITY_FORWARD_VECTOR, entity));
}
void SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW(
    float fromX, float fromY, float fromZ, float toX, float toY, float toZ, int32_t damage,
    bool perfectAccuracy, Hash weapon, Ped owner, bool audible, bool invisible, float speed,
    Entity ignoreEntity, bool p14, bool p15, Entity targetEntity, bool p17, int32_t p18,
    int32_t p19, int32_t p20) {
    // Pushes 21 slots. The parameters named p14 to p20 carry their zero-based position, which
    // helps when checking that this list still matches the signature.
    Invoke(N_SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW, fromX, fromY, fromZ, toX, toY,
           toZ, damage, perfectAccuracy, weapon, owner, audible, invisible, speed, ignoreEntity,
           p14, p15, targetEntity, p17, p18, p19, p20);
}

Cam CREATE_CAM(const char* camName, bool active) {
    return ResultInt(Invoke(N_CREATE_CAM, camName, active));
}
void ATTACH_CAM_TO_VEHICLE_BONE(Cam cam, Vehicle vehicle, int32_t boneIndex, bool relativeRotation,
                                float rotX, float rotY, float rotZ, float offX, float offY,
                                float offZ, bool fixedDirection) {
    // Eleven slots, with the three rotation values ahead of the three offsets; both groups are
    // floats, so the compiler would not notice them trading places.
    Invoke(N_ATTACH_CAM_TO_VEHICLE_BONE, cam, vehicle, boneIndex, relativeRotation, rotX, rotY,
           rotZ, offX, offY, offZ, fixedDirection);
}
void RENDER_SCRIPT_CAMS(bool render, bool ease, int32_t easeTimeMs, bool p3, bool p4, int32_t p5) {
    Invoke(N_RENDER_SCRIPT_CAMS, render, ease, easeTimeMs, p3, p4, p5);
}
void SET_CAM_ACTIVE(Cam cam, bool active) { Invoke(N_SET_CAM_ACTIVE, cam, active); }
void DETACH_CAM(Cam cam) { Invoke(N_DETACH_CAM, cam); }
void DESTROY_CAM(Cam cam, bool bScriptHostCam) { Invoke(N_DESTROY_CAM, cam, bScriptHostCam); }
Vector3 GET_ENTITY_COORDS(Entity entity, bool alive) {
    return ResultVector(Invoke(N_GET_ENTITY_COORDS, entity, alive));
}
Hash GET_ENTITY_MODEL(Entity entity) { return ResultHash(Invoke(N_GET_ENTITY_MODEL, entity)); }
void GET_MODEL_DIMENSIONS(Hash model, Vector3* minimum, Vector3* maximum) {
    // The game fills whole Vector3 objects at these addresses, so the layout of Vector3 has to
    // match the game's own. ResultVector has no such need, since it picks each component out of
    // its slot.
    Invoke(N_GET_MODEL_DIMENSIONS, model, static_cast<const void*>(minimum),
           static_cast<const void*>(maximum));
}

Vector3 GET_CAM_COORD(Cam cam) { return ResultVector(Invoke(N_GET_CAM_COORD, cam)); }
int32_t START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE(float fromX, float fromY, float fromZ,
                                                         float toX, float toY, float toZ,
                                                         int32_t flags, Entity ignore,
                                                         int32_t options) {
    return ResultInt(Invoke(N_START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE, fromX, fromY, fromZ,
                            toX, toY, toZ, flags, ignore, options));
}
void GET_SHAPE_TEST_RESULT(int32_t handle, int32_t* hit, Vector3* endCoords, Vector3* surfaceNormal,
                           Entity* hitEntity) {
    // Whatever the native itself returns is dropped here; callers learn the outcome through the
    // four pointers.
    Invoke(N_GET_SHAPE_TEST_RESULT, handle, static_cast<const void*>(hit),
           static_cast<const void*>(endCoords), static_cast<const void*>(surfaceNormal),
           static_cast<const void*>(hitEntity));
}
float VDIST(float x1, float y1, float z1, float x2, float y2, float z2) {
    return ResultFloat(Invoke(N_VDIST, x1, y1, z1, x2, y2, z2));
}
float VMAG(float x, float y, float z) { return ResultFloat(Invoke(N_VMAG, x, y, z)); }
float GET_ENTITY_HEADING(Entity entity) { return ResultFloat(Invoke(N_GET_ENTITY_HEADING, entity)); }
Vector3 GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS(Entity entity, float x, float y, float z) {
    // The entity is pushed ahead of the point, and the answer comes back in three slots like any
    // other vector.
    return ResultVector(Invoke(N_GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS, entity, x, y, z));
}
