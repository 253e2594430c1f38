/*
 * Plays the part of the game: answers native calls with random, often malformed values, and checks
 * that help texts, cameras and probes are used in a proper order. BeforeFrame sets the controls
 * and the mood for a frame, Answer serves the calls made in it, and Unsettled tells whether
 * something was left open at its end. Flags such as doorsOpen, lastCam and probePending tie one
 * answer to the next, while AnyFloat and the slot helpers supply the noise. A breach is added to
 * world.errors and does not stop the run.
 */
#include "sim/random_game.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace sim {

const int32_t randomPlayerControls[] = {47, 80, 74, 79, 22, 69, 70, 71, 0, 337};
const int randomPlayerControlCount = sizeof randomPlayerControls / sizeof randomPlayerControls[0];

namespace {

constexpr int32_t kAircraft = 7;

// Copies exactly sizeof value bytes, so the argument's type decides how much of the caller's
// memory is overwritten. The slot must hold a writable address.
template <typename T>
void Write(uint64_t pointerSlot, T value) {
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(pointerSlot)), &value, sizeof value);
}

}  // namespace

float RandomGame::AnyFloat() {
    // In a calm spell about 95 draws in 100 go straight to 11, an ordinary value. Otherwise cases
    // 0 to 7 are special values and 8 to 11 are ordinary.
    switch (calm && !Chance(5) ? 11 : Next() % 12) {
        case 0: return 0.0f;
        case 1: return -0.0f;
        case 2: return std::numeric_limits<float>::quiet_NaN();
        case 3: return std::numeric_limits<float>::infinity();
        case 4: return -std::numeric_limits<float>::infinity();
        case 5: return (Next() & 1) ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        case 6: return std::numeric_limits<float>::denorm_min();
        case 7: {
            uint32_t bits = Garbage();
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        default:  // an ordinary value, most of the time
            // Hundredths from -2000.00 to 2000.00: a remainder of 250050 gives 500.5. The cast to
            // signed comes before the subtraction, which would wrap in unsigned arithmetic.
            return static_cast<float>(static_cast<int64_t>(Next() % 400001) - 200000) / 100.0f;
    }
}

// Only the low half of a result slot carries the value; the game may leave
// anything in the high half.
uint64_t RandomGame::Slot(uint32_t low) { return (Next() & 1 ? Next() << 32 : 0) | low; }

uint64_t RandomGame::FloatSlot(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Slot(bits);
}

uint64_t RandomGame::BoolSlot(unsigned percentTrue) {
    if (Odd(3)) return Slot(Garbage());  // neither 0 nor 1, most likely
    return Slot(Chance(percentTrue) ? 1 : 0);
}

void RandomGame::VectorResult(uint64_t* result) {
    for (int i = 0; i < 3; ++i) result[i] = FloatSlot(AnyFloat());
}

void RandomGame::WriteVector(uint64_t pointerSlot) {
    uint32_t words[6];
    // The components lie eight bytes apart, in words 0, 2 and 4, and 24 bytes are written in all.
    for (int i = 0; i < 6; i += 2) {
        float value = AnyFloat();
        std::memcpy(&words[i], &value, sizeof value);
        words[i + 1] = Garbage();  // filler the plug-in must ignore
    }
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(pointerSlot)), words, sizeof words);
}

void RandomGame::Violation(const std::string& what) {
    world.errors.push_back(what + " (frame " + std::to_string(world.frame) + ")");
}

bool RandomGame::Answer(const CallRecord& call, uint64_t* result) {
    const std::string name = call.Name();
    callsByNative.at(static_cast<size_t>(call.native)) += 1;
    if (name == "GET_GROUND_Z_FOR_3D_COORD") {
        // Counts ground queries with no other native between them: three in a row, another native,
        // then two more make a longest run of 3.
        groundRun += 1;
        longestGroundRun = std::max(longestGroundRun, groundRun);
    } else {
        groundRun = 0;
    }

    if (name == "PLAYER_PED_ID") {
        result[0] = Slot(Odd(10) ? Garbage() : 1u);
    } else if (name == "GET_VEHICLE_PED_IS_IN") {
        uint32_t vehicle = inAircraft ? uint32_t{kAircraft} : 0u;
        result[0] = Slot(Odd(15) ? (Chance(50) ? 0u : Garbage()) : vehicle);
    } else if (name == "DOES_ENTITY_EXIST") {
        // Setting bit 1 keeps the garbage from being 0 or 1, so this is a yes that only a test
        // against zero recognises.
        result[0] = Odd(10) ? Slot(0) : Slot(Odd(10) ? Garbage() | 2u : 1u);
    } else if (name == "GET_ENTITY_BONE_INDEX_BY_NAME") {
        int32_t bone = call.Text(1) == "door_hatch_l" ? 41 : 42;
        // 0xFFFFFFFF is -1 as a 32-bit index; it stays unsigned so that its sign does not spread
        // into the slot's high half.
        result[0] = Slot(Odd(20) ? (Chance(60) ? 0xFFFFFFFFu : Garbage()) : static_cast<uint32_t>(bone));
    } else if (name == "IS_CONTROL_JUST_PRESSED" || name == "IS_CONTROL_PRESSED") {
        const std::set<int32_t>& down = name == "IS_CONTROL_PRESSED" ? world.held : world.justPressed;
        bool isDown = call.Int(0) == 0 && down.count(call.Int(1)) != 0;
        result[0] = Odd(2) ? Slot(Garbage()) : Slot(isDown ? 1 : 0);
    } else if (name == "ARE_BOMB_BAY_DOORS_OPEN") {
        if (Odd(3)) doorsOpen = !doorsOpen;  // the game moved them by itself
        result[0] = Odd(2) ? Slot(Garbage()) : Slot(doorsOpen ? 1 : 0);
    } else if (name == "OPEN_BOMB_BAY_DOORS" || name == "CLOSE_BOMB_BAY_DOORS") {
        // About one request in ten is ignored, so a request made does not prove where the doors
        // are.
        if (Chance(90)) doorsOpen = name == "OPEN_BOMB_BAY_DOORS";
    } else if (name == "GET_HASH_KEY" || name == "GET_ENTITY_MODEL") {
        result[0] = Slot(Garbage());
    } else if (name == "HAS_MODEL_LOADED" || name == "HAS_WEAPON_ASSET_LOADED" ||
               name == "IS_VEHICLE_WEAPON_DISABLED") {
        result[0] = BoolSlot(50);
    } else if (name == "BEGIN_TEXT_COMMAND_DISPLAY_HELP") {
        if (helpOpen) Violation("help text begun twice");
        helpOpen = true;
    } else if (name == "ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME") {
        if (!helpOpen) Violation("help component outside a help text");
    } else if (name == "END_TEXT_COMMAND_DISPLAY_HELP") {
        if (!helpOpen) Violation("help text ended without a beginning");
        helpOpen = false;
    } else if (name == "GET_CURRENT_PED_VEHICLE_WEAPON") {
        Write(call.args.at(1), Garbage());
        result[0] = BoolSlot(70);
    } else if (name == "GET_GROUND_Z_FOR_3D_COORD") {
        bool found = !groundNeverFound && Chance(40);
        // A height may be written though none was found, so only the result tells whether it
        // counts. A height that was found may still be NaN or infinite.
        if (found || Chance(30)) Write(call.args.at(3), AnyFloat());
        result[0] = found ? Slot(1) : Chance(5) ? Slot(Garbage() | 2u) : Slot(0);
    } else if (name == "GET_WATER_HEIGHT_NO_WAVES") {
        if (Chance(60)) Write(call.args.at(3), AnyFloat());
        result[0] = BoolSlot(50);
    } else if (name == "GET_ENTITY_SPEED" || name == "VDIST" || name == "VMAG" || name == "GET_ENTITY_HEADING") {
        result[0] = FloatSlot(AnyFloat());
    } else if (name == "GET_WORLD_POSITION_OF_ENTITY_BONE" || name == "GET_ENTITY_FORWARD_VECTOR" ||
               name == "GET_ENTITY_COORDS" || name == "GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS") {
        VectorResult(result);
    } else if (name == "CREATE_CAM") {
        // The handle may also be 0 or garbage. Whatever it is, it becomes the only one the camera
        // calls below accept, so using an earlier camera after creating another is a violation.
        lastCam = !Odd(15) ? nextCam++ : Chance(50) ? 0 : static_cast<int32_t>(Garbage());
        lastCamDestroyed = false;
        result[0] = Slot(static_cast<uint32_t>(lastCam));
    } else if (name == "ATTACH_CAM_TO_VEHICLE_BONE" || name == "SET_CAM_ACTIVE" || name == "DETACH_CAM" ||
               name == "DESTROY_CAM" || name == "GET_CAM_COORD") {
        if (call.Int(0) != lastCam || lastCamDestroyed) {
            Violation(name + " on a camera the game did not hand out or already destroyed");
        }
        if (name == "DESTROY_CAM") lastCamDestroyed = true;
        if (name == "GET_CAM_COORD") VectorResult(result);
    } else if (name == "GET_MODEL_DIMENSIONS") {
        if (!Odd(30)) {
            WriteVector(call.args.at(1));
            WriteVector(call.args.at(2));
        }
    } else if (name == "START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE") {
        if (probePending) Violation("a probe started before the previous one was fetched");
        lastProbe = static_cast<int32_t>(Garbage());
        probePending = true;
        result[0] = Slot(static_cast<uint32_t>(lastProbe));
    } else if (name == "GET_SHAPE_TEST_RESULT") {
        if (!probePending || call.Int(0) != lastProbe) Violation("result fetched for a probe not just started");
        // Cleared even when the handle was wrong, so that one mistake is not reported again by
        // Unsettled or at the next probe.
        probePending = false;
        // The 85 applies to what the first draw leaves: 1 comes in 45 of 100 answers, 0 in about
        // 47 and garbage in about 8.
        Write(call.args.at(1), Chance(45) ? 1u : Chance(85) ? 0u : Garbage());
        WriteVector(call.args.at(2));
        WriteVector(call.args.at(3));
        Write(call.args.at(4), Garbage());
        result[0] = Slot(Garbage());
    }
    // REQUEST_MODEL, REQUEST_WEAPON_ASSET, DISABLE_VEHICLE_WEAPON, the shots and
    // RENDER_SCRIPT_CAMS have no result.
    return true;
}

void RandomGame::BeforeFrame() {
    // Mostly presses and holds, some taps, and every held control let go of
    // sooner or later; now and then the player leaves the aircraft for a while.
    int32_t control = randomPlayerControls[player() % static_cast<uint64_t>(randomPlayerControlCount)];
    if (player() % 100 < 3) PressControl(control);
    if (player() % 100 < 1) TapControl(control);
    for (int32_t held : world.held) {
        if (player() % 100 < 5) ReleaseControl(held);
    }
    // The odds depend on the present state: a calm spell lasts 600 frames on average and a rough
    // one 150, so about four frames in five are calm.
    if (player() % (calm ? 600 : 150) == 0) calm = !calm;
    if (player() % (inAircraft ? 2000 : 200) == 0) inAircraft = !inAircraft;
    if (player() % 500 == 0) groundNeverFound = !groundNeverFound;
    // From 1 to 50, so a frame never takes zero time.
    world.frameMs = static_cast<uint32_t>(1 + player() % 50);
}

// An empty string means settled. Nothing is cleared here, and an open help text hides a pending
// probe.
std::string RandomGame::Unsettled() const {
    if (helpOpen) return "a help text left open across a frame";
    if (probePending) return "a probe's result left unfetched across a frame";
    return std::string();
}

}  // namespace sim
