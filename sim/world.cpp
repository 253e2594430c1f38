#include "sim/world.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sim/host.h"

namespace sim {

World world;

const NativeSignature nativeSignatures[] = {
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
    {"GET_GROUND_Z_FOR_3D_COORD", 0xC906A7DAB05C8D2Bull, "fffpb", Result::Bool},
    {"GET_WATER_HEIGHT_NO_WAVES", 0x8EE6B53CE13A9794ull, "fffp", Result::Bool},
    {"GET_ENTITY_SPEED", 0xD5037BA82E12416Full, "i", Result::Float},
    {"GET_ENTITY_FORWARD_VECTOR", 0x0A794A5A57F8DF91ull, "i", Result::Vector},
    {"SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW", 0xBFE5756E7407064Aull,
     "ffffffibhibbfibbbb", Result::None},
    {"CREATE_CAM", 0xC3981DCE61D9E13Full, "sb", Result::Int},
    {"ATTACH_CAM_TO_VEHICLE_BONE", 0x8DB3F12A02CAEF72ull, "iiibffffffb", Result::None},
    {"RENDER_SCRIPT_CAMS", 0x07E5B515DB0636FCull, "bbibbi", Result::None},
    {"SET_CAM_ACTIVE", 0x026FB97D0A425F84ull, "ib", Result::None},
    {"DETACH_CAM", 0xA2FABBE87F4BAD82ull, "i", Result::None},
    {"DESTROY_CAM", 0x865908C81A2C22E9ull, "ib", Result::None},
    {"GET_ENTITY_COORDS", 0x3FEF770D40960D5Aull, "ib", Result::Vector},
    {"GET_ENTITY_MODEL", 0x9F47B058362C84B5ull, "i", Result::Hash},
    {"GET_MODEL_DIMENSIONS", 0x03E8D3D5F549087Aull, "hpp", Result::None},
    {"GET_CAM_COORD", 0xBAC038F7459AE5AEull, "i", Result::Vector},
    {"START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE", 0x377906D8A31E5586ull, "ffffffiii",
     Result::Int},
    {"GET_SHAPE_TEST_RESULT", 0x3D87450E15D98694ull, "ipppp", Result::None},
    {"VDIST", 0x2A488C176D52CCA5ull, "ffffff", Result::Float},
    {"VMAG", 0x652D2EEEF1D3E62Cull, "fff", Result::Float},
    {"GET_ENTITY_HEADING", 0xE83D4F9BA2A38914ull, "i", Result::Float},
    {"GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS", 0x2274BC1C4885E333ull, "ifff", Result::Vector},
};
const int nativeSignatureCount = sizeof nativeSignatures / sizeof nativeSignatures[0];

int FindNative(uint64_t hash) {
    for (int i = 0; i < nativeSignatureCount; ++i) {
        if (nativeSignatures[i].hash == hash) return i;
    }
    return -1;
}

int FindNativeByName(const std::string& name) {
    for (int i = 0; i < nativeSignatureCount; ++i) {
        if (name == nativeSignatures[i].name) return i;
    }
    return -1;
}

namespace {

float BitsToFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
uint64_t FloatSlot(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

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

void WriteVector(void* out, Vec v) {
    GameVector g{v.x, 0, v.y, 0, v.z, 0};
    std::memcpy(out, &g, sizeof g);
}

constexpr float kPi = 3.14159265358979f;

Vec Rotate(Vec v, float headingDegrees) {
    float r = headingDegrees * (kPi / 180.0f);
    float s = std::sin(r);
    float c = std::cos(r);
    return Vec{v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vec Add(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Sub(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }

int32_t ArgInt(size_t i) { return world.current->Int(i); }
uint32_t ArgUnsigned(size_t i) { return world.current->Unsigned(i); }
float ArgFloat(size_t i) { return world.current->Float(i); }
bool ArgBool(size_t i) { return world.current->args.at(i) == 1; }
template <typename T>
T* ArgPointer(size_t i) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(world.current->args.at(i)));
}

void SetInt(int32_t value) { world.resultSlots[0] = static_cast<uint32_t>(value); }
void SetBool(bool value) { world.resultSlots[0] = value ? 1 : 0; }
void SetFloat(float value) { world.resultSlots[0] = FloatSlot(value); }
void SetVector(Vec v) {
    world.resultSlots[0] = FloatSlot(v.x);
    world.resultSlots[1] = FloatSlot(v.y);
    world.resultSlots[2] = FloatSlot(v.z);
}

SimVehicle* FindVehicle(int32_t handle) {
    auto it = world.vehicles.find(handle);
    return it == world.vehicles.end() ? nullptr : &it->second;
}

Vec EntityPosition(int32_t handle) {
    SimVehicle* v = FindVehicle(handle);
    return v != nullptr ? v->position : Vec{};
}

Vec CamPosition(const SimCam& cam) {
    if (world.camCoordOverride) return *world.camCoordOverride;
    SimVehicle* v = FindVehicle(cam.attachedVehicle);
    if (v == nullptr) return Vec{};
    return Add(v->position, Rotate(cam.offset, v->heading));
}

// First point along the segment that lies below the terrain, if any.
ProbeAnswer LineOfSight(Vec from, Vec to) {
    constexpr int kSteps = 64;
    for (int i = 1; i <= kSteps; ++i) {
        float t = static_cast<float>(i) / kSteps;
        Vec p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
        if (p.z <= world.TerrainHeight(p.x, p.y)) return ProbeAnswer{true, p};
    }
    return ProbeAnswer{};
}

void Dispatch(int native) {
    const std::string name = nativeSignatures[native].name;
    World& w = world;
    if (name == "PLAYER_PED_ID") {
        SetInt(w.playerPed);
    } else if (name == "GET_VEHICLE_PED_IS_IN") {
        SetInt(ArgInt(0) == w.playerPed ? w.playerVehicle : 0);
    } else if (name == "DOES_ENTITY_EXIST") {
        SimVehicle* v = FindVehicle(ArgInt(0));
        SetBool(ArgInt(0) == w.playerPed || (v != nullptr && v->exists));
    } else if (name == "GET_ENTITY_BONE_INDEX_BY_NAME") {
        SimVehicle* v = FindVehicle(ArgInt(0));
        int32_t index = -1;
        if (v != nullptr) {
            auto it = v->boneIndices.find(world.current->Text(1));
            if (it != v->boneIndices.end()) index = it->second;
        }
        SetInt(index);
    } else if (name == "IS_CONTROL_JUST_PRESSED") {
        SetBool(ArgInt(0) == 0 && w.justPressed.count(ArgInt(1)) != 0);
    } else if (name == "IS_CONTROL_PRESSED") {
        SetBool(ArgInt(0) == 0 && w.held.count(ArgInt(1)) != 0);
    } else if (name == "ARE_BOMB_BAY_DOORS_OPEN") {
        SimVehicle* v = FindVehicle(ArgInt(0));
        SetBool(v != nullptr && v->doorsOpen);
    } else if (name == "OPEN_BOMB_BAY_DOORS" || name == "CLOSE_BOMB_BAY_DOORS") {
        if (SimVehicle* v = FindVehicle(ArgInt(0))) v->doorsOpen = (name == "OPEN_BOMB_BAY_DOORS");
    } else if (name == "GET_HASH_KEY") {
        world.resultSlots[0] = JoaatHash(world.current->Text(0));
    } else if (name == "HAS_MODEL_LOADED") {
        SetBool(w.loadedModels.count(ArgUnsigned(0)) != 0);
    } else if (name == "REQUEST_MODEL") {
        if (w.loadOnRequest) w.loadedModels.insert(ArgUnsigned(0));
    } else if (name == "HAS_WEAPON_ASSET_LOADED") {
        SetBool(w.loadedWeaponAssets.count(ArgUnsigned(0)) != 0);
    } else if (name == "REQUEST_WEAPON_ASSET") {
        if (w.loadOnRequest) w.loadedWeaponAssets.insert(ArgUnsigned(0));
    } else if (name == "BEGIN_TEXT_COMMAND_DISPLAY_HELP") {
        if (w.pendingHelp) w.errors.push_back("help text begun twice without an end");
        w.pendingHelp = HelpBox{};
        w.pendingHelp->label = world.current->Text(0);
    } else if (name == "ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME") {
        if (!w.pendingHelp) w.errors.push_back("help component outside a help text");
        else w.pendingHelp->components.push_back(world.current->Text(0));
    } else if (name == "END_TEXT_COMMAND_DISPLAY_HELP") {
        if (!w.pendingHelp) {
            w.errors.push_back("help text ended without a beginning");
        } else {
            HelpBox box = *w.pendingHelp;
            box.frame = w.frame;
            box.shape = ArgInt(0);
            box.loop = ArgBool(1);
            box.beep = ArgBool(2);
            box.durationMs = ArgInt(3);
            w.helpBoxes.push_back(box);
            w.pendingHelp.reset();
        }
    } else if (name == "GET_CURRENT_PED_VEHICLE_WEAPON") {
        // The game writes the out-parameter whether or not there is a weapon.
        *ArgPointer<uint32_t>(1) = w.pedHasVehicleWeapon ? w.pedVehicleWeapon : 0;
        SetBool(w.pedHasVehicleWeapon);
    } else if (name == "DISABLE_VEHICLE_WEAPON") {
        auto key = std::make_tuple(ArgUnsigned(1), ArgInt(2), ArgInt(3));
        if (ArgBool(0)) w.disabledWeapons.insert(key);
        else w.disabledWeapons.erase(key);
    } else if (name == "IS_VEHICLE_WEAPON_DISABLED") {
        SetBool(w.disabledWeapons.count(std::make_tuple(ArgUnsigned(0), ArgInt(1), ArgInt(2))) != 0);
    } else if (name == "GET_WORLD_POSITION_OF_ENTITY_BONE") {
        SimVehicle* v = FindVehicle(ArgInt(0));
        SetVector(v != nullptr ? w.BoneWorldPosition(*v, ArgInt(1)) : Vec{});
    } else if (name == "GET_GROUND_Z_FOR_3D_COORD") {
        float* out = ArgPointer<float>(3);
        if (!w.groundAnswers.empty()) {
            GroundAnswer a = w.groundAnswers.front();
            w.groundAnswers.pop_front();
            if (a.written) {
                *out = *a.written;
                world.current->outFloats = {*a.written};
            }
            SetBool(a.found);
        } else {
            float ground = w.TerrainHeight(ArgFloat(0), ArgFloat(1));
            bool found = ArgFloat(2) >= ground;
            if (found) {
                *out = ground;
                world.current->outFloats = {ground};
            }
            SetBool(found);
        }
    } else if (name == "GET_WATER_HEIGHT_NO_WAVES") {
        std::optional<float> water = w.waterLevel;
        if (!w.waterAnswers.empty()) {
            water = w.waterAnswers.front();
            w.waterAnswers.pop_front();
        } else if (water && w.TerrainHeight(ArgFloat(0), ArgFloat(1)) >= *water) {
            water.reset();
        }
        if (water) {
            *ArgPointer<float>(3) = *water;
            world.current->outFloats = {*water};
        }
        SetBool(water.has_value());
    } else if (name == "GET_ENTITY_SPEED") {
        SimVehicle* v = FindVehicle(ArgInt(0));
        SetFloat(v != nullptr ? v->speed : 0.0f);
    } else if (name == "GET_ENTITY_FORWARD_VECTOR") {
        SimVehicle* v = FindVehicle(ArgInt(0));
        SetVector(v != nullptr ? w.Forward(*v) : Vec{});
    } else if (name == "SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW") {
        // Recorded in the call log; the bombs themselves are the game's business.
    } else if (name == "CREATE_CAM") {
        SimCam cam;
        cam.handle = w.nextCamHandle++;
        cam.name = world.current->Text(0);
        cam.active = ArgBool(1);
        w.cams[cam.handle] = cam;
        SetInt(cam.handle);
    } else if (name == "ATTACH_CAM_TO_VEHICLE_BONE") {
        auto it = w.cams.find(ArgInt(0));
        if (it == w.cams.end() || !it->second.exists) {
            w.errors.push_back("ATTACH_CAM_TO_VEHICLE_BONE on a camera that does not exist");
        } else {
            it->second.attachedVehicle = ArgInt(1);
            it->second.rotation = Vec{ArgFloat(4), ArgFloat(5), ArgFloat(6)};
            it->second.offset = Vec{ArgFloat(7), ArgFloat(8), ArgFloat(9)};
        }
    } else if (name == "RENDER_SCRIPT_CAMS") {
        w.renderingScriptCams = ArgBool(0);
    } else if (name == "SET_CAM_ACTIVE" || name == "DETACH_CAM" || name == "DESTROY_CAM") {
        auto it = w.cams.find(ArgInt(0));
        if (it == w.cams.end() || !it->second.exists) {
            w.errors.push_back(name + " on a camera that does not exist");
        } else if (name == "SET_CAM_ACTIVE") {
            it->second.active = ArgBool(1);
        } else if (name == "DETACH_CAM") {
            it->second.attachedVehicle = 0;
        } else {
            it->second.exists = false;
        }
    } else if (name == "GET_ENTITY_COORDS") {
        SetVector(EntityPosition(ArgInt(0)));
    } else if (name == "GET_ENTITY_MODEL") {
        SimVehicle* v = FindVehicle(ArgInt(0));
        world.resultSlots[0] = v != nullptr ? v->model : 0;
    } else if (name == "GET_MODEL_DIMENSIONS") {
        for (auto& entry : w.vehicles) {
            if (entry.second.model == ArgUnsigned(0) && ArgUnsigned(0) != 0) {
                WriteVector(ArgPointer<void>(1), entry.second.dimensionsMin);
                WriteVector(ArgPointer<void>(2), entry.second.dimensionsMax);
                break;
            }
        }
    } else if (name == "GET_CAM_COORD") {
        auto it = w.cams.find(ArgInt(0));
        SetVector(it != w.cams.end() && it->second.exists ? CamPosition(it->second) : Vec{});
    } else if (name == "START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE") {
        ProbeAnswer answer;
        if (!w.probeAnswers.empty()) {
            answer = w.probeAnswers.front();
            w.probeAnswers.pop_front();
        } else {
            answer = LineOfSight(Vec{ArgFloat(0), ArgFloat(1), ArgFloat(2)},
                                 Vec{ArgFloat(3), ArgFloat(4), ArgFloat(5)});
        }
        int32_t handle = w.nextShapeTest++;
        w.shapeTests.push_back({handle, answer});
        SetInt(handle);
    } else if (name == "GET_SHAPE_TEST_RESULT") {
        ProbeAnswer answer;
        bool known = false;
        for (const ShapeTest& test : w.shapeTests) {
            if (test.handle == ArgInt(0)) {
                answer = test.answer;
                known = true;
            }
        }
        if (!known) w.errors.push_back("GET_SHAPE_TEST_RESULT for an unknown shape test");
        *ArgPointer<int32_t>(1) = answer.hit ? 1 : 0;
        Vec endPoint = answer.hit ? answer.endPoint : Vec{};
        WriteVector(ArgPointer<void>(2), endPoint);
        WriteVector(ArgPointer<void>(3), answer.hit ? Vec{0.0f, 0.0f, 1.0f} : Vec{});
        *ArgPointer<int32_t>(4) = 0;
        world.current->outFloats = {answer.hit ? 1.0f : 0.0f, endPoint.x, endPoint.y, endPoint.z};
        SetInt(known ? 2 : 0);
    } else if (name == "VDIST") {
        float dx = ArgFloat(3) - ArgFloat(0);
        float dy = ArgFloat(4) - ArgFloat(1);
        float dz = ArgFloat(5) - ArgFloat(2);
        SetFloat(std::sqrt(dx * dx + dy * dy + dz * dz));
    } else if (name == "VMAG") {
        SetFloat(std::sqrt(ArgFloat(0) * ArgFloat(0) + ArgFloat(1) * ArgFloat(1) +
                           ArgFloat(2) * ArgFloat(2)));
    } else if (name == "GET_ENTITY_HEADING") {
        SimVehicle* v = FindVehicle(ArgInt(0));
        SetFloat(v != nullptr ? v->heading : 0.0f);
    } else if (name == "GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS") {
        SimVehicle* v = FindVehicle(ArgInt(0));
        Vec point{ArgFloat(1), ArgFloat(2), ArgFloat(3)};
        SetVector(v != nullptr ? Rotate(Sub(point, v->position), -v->heading) : point);
    }
}

}  // namespace

namespace {

// Inputs change only between frames, the way the game samples its pads.
void ApplyInputs(World& w) {
    w.justPressed.clear();
    for (int32_t control : w.releaseNextFrame) w.held.erase(control);
    w.releaseNextFrame.clear();
    for (const auto& [event, control] : w.pendingInputs) {
        if (event == InputEvent::Release) {
            w.held.erase(control);
            continue;
        }
        if (w.held.insert(control).second) w.justPressed.insert(control);
        if (event == InputEvent::Tap) w.releaseNextFrame.push_back(control);
    }
    w.pendingInputs.clear();
}

}  // namespace

void PressControl(int32_t control) { world.pendingInputs.emplace_back(InputEvent::Press, control); }
void ReleaseControl(int32_t control) { world.pendingInputs.emplace_back(InputEvent::Release, control); }
void TapControl(int32_t control) { world.pendingInputs.emplace_back(InputEvent::Tap, control); }

const char* CallRecord::Name() const {
    return native >= 0 ? nativeSignatures[native].name : "(unknown native)";
}
float CallRecord::Float(size_t i) const { return BitsToFloat(static_cast<uint32_t>(args.at(i))); }
float CallRecord::ResultFloat(size_t slot) const {
    return BitsToFloat(static_cast<uint32_t>(result[slot]));
}

SimVehicle& World::Vehicle(int32_t handle) {
    SimVehicle& v = vehicles[handle];
    v.handle = handle;
    return v;
}

float World::TerrainHeight(float x, float y) const {
    if (seaBeyondY && y > *seaBeyondY) return seaBedHeight;
    float height = groundBase;
    for (const Hill& hill : hills) {
        float dx = x - hill.x;
        float dy = y - hill.y;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d < hill.radius) {
            // A smooth dome: full height at the centre, nothing at the rim.
            float t = d / hill.radius;
            height = std::max(height, groundBase + hill.height * (1.0f - t * t));
        }
    }
    return height;
}

Vec World::BoneWorldPosition(const SimVehicle& vehicle, int32_t bone) const {
    auto it = vehicle.boneOffsets.find(bone);
    if (it == vehicle.boneOffsets.end()) return vehicle.position;
    return Add(vehicle.position, Rotate(it->second, vehicle.heading));
}

Vec World::Forward(const SimVehicle& vehicle) const {
    if (vehicle.forwardOverride) return *vehicle.forwardOverride;
    return Rotate(Vec{0.0f, 1.0f, 0.0f}, vehicle.heading);
}

void ResetWorld() { world = World{}; }

uint32_t JoaatHash(const std::string& text) {
    uint32_t hash = 0;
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
    SimVehicle& v = world.Vehicle(handle);
    v.model = JoaatHash("cuban800");
    v.dimensionsMin = Vec{-7.0f, -8.0f, -2.0f};
    v.dimensionsMax = Vec{7.0f, 10.0f, 3.0f};
    v.position = position;
    v.heading = heading;
    v.speed = speed;
    v.boneIndices = {{"door_hatch_l", 41}, {"door_hatch_r", 42}};
    v.boneOffsets = {{41, Vec{-0.6f, 1.5f, -1.2f}}, {42, Vec{0.6f, 1.5f, -1.2f}}};
    return v;
}

void BeginNative(uint64_t hash) {
    if (world.current != nullptr) world.errors.push_back("nativeInit before the previous call ran");
    CallRecord& record = world.recordCalls ? world.calls.emplace_back() : world.unrecorded;
    record.args.clear();
    record.texts.clear();
    record.sequence = world.nextSequence++;
    record.frame = world.frame;
    record.clockMs = world.clockMs;
    record.hash = hash;
    record.native = FindNative(hash);
    if (record.native == 0) world.ticksStarted += 1;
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
    world.resultSlots[0] = world.resultSlots[1] = world.resultSlots[2] = 0;
    if (world.current == nullptr) {
        world.errors.push_back("nativeCall without nativeInit");
        return world.resultSlots;
    }
    CallRecord* call = world.current;
    if (call->native < 0) {
        char text[64];
        std::snprintf(text, sizeof text, "unknown native hash %016llX",
                      static_cast<unsigned long long>(call->hash));
        world.errors.push_back(text);
    } else {
        const NativeSignature& sig = nativeSignatures[call->native];
        size_t expected = std::strlen(sig.args);
        if (call->args.size() != expected) {
            world.errors.push_back(std::string(sig.name) + ": wrong number of arguments");
        } else {
            call->texts.resize(expected);
            bool slotsClean = true;
            for (size_t i = 0; i < expected; ++i) {
                char kind = sig.args[i];
                if (kind == 's') {
                    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(call->args[i]));
                    call->texts[i] = text != nullptr ? text : "";
                } else if (kind != 'p' && (call->args[i] >> 32) != 0) {
                    slotsClean = false;
                } else if (kind == 'b' && call->args[i] > 1) {
                    slotsClean = false;
                }
            }
            if (!slotsClean) world.errors.push_back(std::string(sig.name) + ": dirty argument slot");
            else if (!world.answerNative || !world.answerNative(*call, world.resultSlots)) Dispatch(call->native);
        }
    }
    call->result[0] = world.resultSlots[0];
    call->result[1] = world.resultSlots[1];
    call->result[2] = world.resultSlots[2];
    world.current = nullptr;
    return world.resultSlots;
}


void AdvanceFrame() {
    world.frame += 1;
    world.clockMs += world.frameMs;
    float seconds = static_cast<float>(world.frameMs) / 1000.0f;
    for (auto& entry : world.vehicles) {
        SimVehicle& v = entry.second;
        if (!v.flying || !v.exists) continue;
        Vec forward = world.Forward(v);
        v.position = Vec{v.position.x + forward.x * v.speed * seconds,
                         v.position.y + forward.y * v.speed * seconds,
                         v.position.z + forward.z * v.speed * seconds};
    }
    ApplyInputs(world);
    if (world.onFrame) world.onFrame(world);
    if (host.scriptRunning && !InScriptFiber() && world.clockMs >= host.wakeAtMs) FiberResume();
}

void AdvanceMs(uint64_t ms) {
    uint64_t until = world.clockMs + ms;
    while (world.clockMs < until) AdvanceFrame();
}

uint64_t ReadClock() {
    world.clockReads += 1;
    uint64_t reading = world.clockMs;
    if (world.onClockRead) world.onClockRead(world);
    return reading;
}

void RecordSound(uintptr_t name, void* module, uint32_t flags) {
    world.sounds.push_back({world.frame, world.clockMs, name, module, flags});
}

std::string DescribeCall(const CallRecord& call) {
    std::string line;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "frame %6llu  %8llu ms  %s(",
                  static_cast<unsigned long long>(call.frame),
                  static_cast<unsigned long long>(call.clockMs), call.Name());
    line += buffer;
    const char* kinds = call.native >= 0 ? nativeSignatures[call.native].args : "";
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) line += ", ";
        char kind = i < std::strlen(kinds) ? kinds[i] : 'x';
        switch (kind) {
            case 'i': std::snprintf(buffer, sizeof buffer, "%d", call.Int(i)); break;
            case 'h': std::snprintf(buffer, sizeof buffer, "0x%08X", call.Unsigned(i)); break;
            case 'f': std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(call.Float(i))); break;
            case 'b': std::snprintf(buffer, sizeof buffer, "%s", call.args[i] == 1 ? "true" : "false"); break;
            case 's': std::snprintf(buffer, sizeof buffer, "\"%s\"", call.texts.size() > i ? call.texts[i].c_str() : "?"); break;
            case 'p': std::snprintf(buffer, sizeof buffer, "&out"); break;
            default: std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(call.args[i])); break;
        }
        line += buffer;
    }
    line += ")";
    Result kind = call.native >= 0 ? nativeSignatures[call.native].result : Result::None;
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
    line += buffer;
    return line;
}


}  // namespace sim
