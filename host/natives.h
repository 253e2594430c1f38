// The game natives the plug-in calls, one typed wrapper each. Every wrapper is
// a single call through Invoke(), so slot packing lives in natives.cpp only.
#pragma once

#include <cstdint>

#include "host/types.h"

// Gives the game's natives typed C++ signatures, so callers work with plain numbers, handles and
// pointers and never meet a hash or a slot. A NativeId is the index of its row in nativeTable, and
// the closing NATIVE_COUNT sizes that table. A new native therefore needs an enumerator before
// NATIVE_COUNT, a row at the same position and a wrapper; a row forgotten at the end still
// compiles and leaves a null name and hash 0. Some wrappers work as a sequence, such as the help
// text calls and the shape test pair.
enum NativeId : int {
    N_PLAYER_PED_ID,
    N_GET_VEHICLE_PED_IS_IN,
    N_DOES_ENTITY_EXIST,
    N_GET_ENTITY_BONE_INDEX_BY_NAME,
    N_IS_CONTROL_JUST_PRESSED,
    N_IS_CONTROL_PRESSED,
    N_ARE_BOMB_BAY_DOORS_OPEN,
    N_GET_HASH_KEY,
    N_HAS_MODEL_LOADED,
    N_REQUEST_MODEL,
    N_HAS_WEAPON_ASSET_LOADED,
    N_REQUEST_WEAPON_ASSET,
    N_BEGIN_TEXT_COMMAND_DISPLAY_HELP,
    N_ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME,
    N_END_TEXT_COMMAND_DISPLAY_HELP,
    N_OPEN_BOMB_BAY_DOORS,
    N_CLOSE_BOMB_BAY_DOORS,
    N_GET_CURRENT_PED_VEHICLE_WEAPON,
    N_DISABLE_VEHICLE_WEAPON,
    N_IS_VEHICLE_WEAPON_DISABLED,
    N_GET_WORLD_POSITION_OF_ENTITY_BONE,
    N_GET_GROUND_Z_FOR_3D_COORD,
    N_GET_WATER_HEIGHT_NO_WAVES,
    N_GET_ENTITY_SPEED,
    N_GET_ENTITY_FORWARD_VECTOR,
    N_SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW,
    N_CREATE_CAM,
    N_ATTACH_CAM_TO_VEHICLE_BONE,
    N_RENDER_SCRIPT_CAMS,
    N_SET_CAM_ACTIVE,
    N_DETACH_CAM,
    N_DESTROY_CAM,
    N_GET_ENTITY_COORDS,
    N_GET_ENTITY_MODEL,
    N_GET_MODEL_DIMENSIONS,
    N_GET_CAM_COORD,
    N_START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE,
    N_GET_SHAPE_TEST_RESULT,
    N_VDIST,
    N_VMAG,
    N_GET_ENTITY_HEADING,
    N_GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS,
    // Numbering starts at 0 with no gaps, so this is 42 and the last valid index is 41. Giving an
    // enumerator an explicit value would break the match with the table.
    NATIVE_COUNT
};

// Invoke uses the hash alone; the name lets a reader match a row to its enumerator, which is the
// same word with N_ in front.
struct NativeInfo {
    const char* name;
    uint64_t hash;
};

// The extern is needed: a const array at namespace scope is otherwise private to the file that
// defines it.
extern const NativeInfo nativeTable[NATIVE_COUNT];

// Slot packing, exposed for the tests that pin the calling convention down.
uint64_t PackSlot(int32_t value);
uint64_t PackSlot(uint32_t value);
uint64_t PackSlot(bool value);
// Overloads go by type, not value: PackSlot(1) gives 1 and PackSlot(1.0f) gives 0x3F800000.
uint64_t PackSlot(float value);
uint64_t PackSlot(const char* text);
uint64_t PackSlot(const void* outPointer);

// Each wrapper takes every parameter today's game reads, so no slot is left
// holding whatever an earlier call put there; older builds ignore the extras.
// Booleans the game returns count as true only when they are exactly 1, except
// for the three existence/loaded queries, which count as false only when 0.
Ped PLAYER_PED_ID();
Vehicle GET_VEHICLE_PED_IS_IN(Ped ped, bool lastVehicle);
bool DOES_ENTITY_EXIST(Entity entity);
int32_t GET_ENTITY_BONE_INDEX_BY_NAME(Entity entity, const char* boneName);
bool IS_CONTROL_JUST_PRESSED(int32_t pad, int32_t control);
bool IS_CONTROL_PRESSED(int32_t pad, int32_t control);
bool ARE_BOMB_BAY_DOORS_OPEN(Vehicle vehicle);

Hash GET_HASH_KEY(const char* name);
bool HAS_MODEL_LOADED(Hash model);
void REQUEST_MODEL(Hash model);
bool HAS_WEAPON_ASSET_LOADED(Hash weapon);
void REQUEST_WEAPON_ASSET(Hash weapon, int32_t requestFlags, int32_t extraComponentFlags);
// Opens a help message. The components follow in the order the label uses them, and the END call
// closes and shows it, as DisplayHelpLines does.
void BEGIN_TEXT_COMMAND_DISPLAY_HELP(const char* label);
void ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME(const char* text);
// The duration is in milliseconds, so 5000 keeps the box up for five seconds.
void END_TEXT_COMMAND_DISPLAY_HELP(int32_t shape, bool loop, bool beep, int32_t durationMs);

void OPEN_BOMB_BAY_DOORS(Vehicle vehicle);
void CLOSE_BOMB_BAY_DOORS(Vehicle vehicle);
// Two results: the bool, and the weapon hash delivered through the pointer.
bool GET_CURRENT_PED_VEHICLE_WEAPON(Ped ped, Hash* weapon);
void DISABLE_VEHICLE_WEAPON(bool disabled, Hash weapon, Vehicle vehicle, Ped owner);
bool IS_VEHICLE_WEAPON_DISABLED(Hash weapon, Vehicle vehicle, Ped owner);

Vector3 GET_WORLD_POSITION_OF_ENTITY_BONE(Entity entity, int32_t boneIndex);
bool GET_GROUND_Z_FOR_3D_COORD(float x, float y, float z, float* groundZ, bool ignoreWater,
                               bool p5);
bool GET_WATER_HEIGHT_NO_WAVES(float x, float y, float z, float* height);
float GET_ENTITY_SPEED(Entity entity);
Vector3 GET_ENTITY_FORWARD_VECTOR(Entity entity);
void SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW(
    float fromX, float fromY, float fromZ, float toX, float toY, float toZ, int32_t damage,
    bool perfectAccuracy, Hash weapon, Ped owner, bool audible, bool invisible, float speed,
    Entity ignoreEntity, bool p14, bool p15, Entity targetEntity, bool p17, int32_t p18,
    int32_t p19, int32_t p20);

// Returns a handle that later camera calls take. It stays the caller's to release with
// DESTROY_CAM.
Cam CREATE_CAM(const char* camName, bool active);
void ATTACH_CAM_TO_VEHICLE_BONE(Cam cam, Vehicle vehicle, int32_t boneIndex, bool relativeRotation,
                                float rotX, float rotY, float rotZ, float offX, float offY,
                                float offZ, bool fixedDirection);
void RENDER_SCRIPT_CAMS(bool render, bool ease, int32_t easeTimeMs, bool p3, bool p4, int32_t p5);
void SET_CAM_ACTIVE(Cam cam, bool active);
void DETACH_CAM(Cam cam);
void DESTROY_CAM(Cam cam, bool bScriptHostCam);
Vector3 GET_ENTITY_COORDS(Entity entity, bool alive);
Hash GET_ENTITY_MODEL(Entity entity);
void GET_MODEL_DIMENSIONS(Hash model, Vector3* minimum, Vector3* maximum);

Vector3 GET_CAM_COORD(Cam cam);
// Returns a handle, not a hit: pass it to GET_SHAPE_TEST_RESULT to learn what the line from the
// first point to the second met.
int32_t START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE(float fromX, float fromY, float fromZ,
                                                         float toX, float toY, float toZ,
                                                         int32_t flags, Entity ignore,
                                                         int32_t options);
// Takes the handle from the probe above. hit is a 32-bit integer because the game's own boolean is
// that wide.
void GET_SHAPE_TEST_RESULT(int32_t handle, int32_t* hit, Vector3* endCoords, Vector3* surfaceNormal,
                           Entity* hitEntity);
// Straight-line distance: from (0, 0, 0) to (3, 4, 0) it is 5.
float VDIST(float x1, float y1, float z1, float x2, float y2, float z2);
// Length of a vector: (3, 4, 0) gives 5.
float VMAG(float x, float y, float z);
float GET_ENTITY_HEADING(Entity entity);
// Converts a world position into the entity's own axes, so the result turns with the entity's
// orientation as well as its place.
Vector3 GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS(Entity entity, float x, float y, float z);
