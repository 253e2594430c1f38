// The random game: its answer to each native, its player, and its checks of the protocol.
#include "sim/game/random_game.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace sim {

// Answers a script's native calls with drawn values and moves a made-up player between frames.
// Answer counts the call and sends it through the answers table to a handler, which fills the
// result slots and may write through pointer arguments. The handlers share the state of mood,
// doors, camera, probe and help text: some of it bends later answers, the rest lets a call out of
// order be noticed and put in world.errors by Violation. BeforeFrame shifts the moods that the
// next answers depend on, and Unsettled is for the gap between frames.
const int32_t randomPlayerControls[] = {47, 80, 74, 79, 22, 69, 70, 71, 0, 337};
// The header declares the array without a length, so other files need this count to stay inside
// it.
const int randomPlayerControlCount = sizeof randomPlayerControls / sizeof randomPlayerControls[0];

namespace {

constexpr int32_t kAircraft = 7;

// T sets how many bytes are written: a float or a Garbage() word fills 4. The copy goes through
// memcpy, so the target needs no particular alignment.
template <typename T>
void Write(uint64_t pointerSlot, T value) {
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(pointerSlot)), &value, sizeof value);
}

}  // namespace

float RandomGame::AnyFloat() {
    // Cases 0 to 7 are the odd floats, 8 to 11 fall to the ordinary one. A stormy draw is thus odd
    // 8 times in 12; a calm one goes straight to 11 unless the 5 percent chance hits, which leaves
    // about 3 percent odd.
    switch (calm && !Chance(5) ? 11 : Next() % 12) {
        case 0: return 0.0f;
        case 1: return -0.0f;
        case 2: return std::numeric_limits<float>::quiet_NaN();
        case 3: return std::numeric_limits<float>::infinity();
        case 4: return -std::numeric_limits<float>::infinity();
        case 5: return (Next() & 1) ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        case 6: return std::numeric_limits<float>::denorm_min();
        case 7: return BitsFloat(Garbage());
        default:  // an ordinary value, most of the time
            // The cast to signed comes before the subtraction, since an unsigned draw below 200000
            // would wrap round. A draw of 0 gives -2000.00 and 400000 gives 2000.00, in steps of
            // 0.01.
            return static_cast<float>(static_cast<int64_t>(Next() % 400001) - 200000) / 100.0f;
    }
}

// Only the low half of a result slot carries the value; the game may leave
// anything in the high half.
uint64_t RandomGame::Slot(uint32_t low) { return (Next() & 1 ? Next() << 32 : 0) | low; }

uint64_t RandomGame::FloatSlot(float value) { return Slot(FloatBits(value)); }

uint64_t RandomGame::BoolSlot(unsigned percentTrue) {
    if (Odd(3)) return Slot(Garbage());  // neither 0 nor 1, most likely
    return Slot(Chance(percentTrue) ? 1 : 0);
}

void RandomGame::VectorResult(uint64_t* result) {
    for (int i = 0; i < 3; ++i) result[i] = FloatSlot(AnyFloat());
}

// A vector in memory takes 24 bytes: the floats sit in words 0, 2 and 4, each followed by a filler
// word. The target must have room for all six words.
void RandomGame::WriteVector(uint64_t pointerSlot) {
    uint32_t words[6];
    for (int i = 0; i < 6; i += 2) {
        float value = AnyFloat();
        std::memcpy(&words[i], &value, sizeof value);
        words[i + 1] = Garbage();  // filler the plug-in must ignore
    }
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(pointerSlot)), words, sizeof words);
}

// Records the breach and lets the run go on, so one flight can collect several.
void RandomGame::Violation(const std::string& what) {
    world.errors.push_back(what + " (frame " + std::to_string(world.frame) + ")");
}

// Natives of the same kind of result get the same answer; those without a
// result, Nothing.
constexpr ByNative<RandomGame::RandomAnswer> RandomGame::answers = {
    {NativeId::PLAYER_PED_ID, &RandomGame::GivePlayerPed},
    {NativeId::GET_VEHICLE_PED_IS_IN, &RandomGame::GiveVehiclePedIsIn},
    {NativeId::DOES_ENTITY_EXIST, &RandomGame::TellEntityExists},
    {NativeId::GET_ENTITY_BONE_INDEX_BY_NAME, &RandomGame::LookUpBone},
    {NativeId::IS_CONTROL_JUST_PRESSED, &RandomGame::TellControlJustPressed},
    {NativeId::IS_CONTROL_PRESSED, &RandomGame::TellControlHeld},
    {NativeId::ARE_BOMB_BAY_DOORS_OPEN, &RandomGame::TellDoorsOpen},
    {NativeId::GET_HASH_KEY, &RandomGame::AnyHash},
    {NativeId::HAS_MODEL_LOADED, &RandomGame::AnyBool},
    {NativeId::REQUEST_MODEL, &RandomGame::Nothing},
    {NativeId::HAS_WEAPON_ASSET_LOADED, &RandomGame::AnyBool},
    {NativeId::REQUEST_WEAPON_ASSET, &RandomGame::Nothing},
    {NativeId::BEGIN_TEXT_COMMAND_DISPLAY_HELP, &RandomGame::BeginHelp},
    {NativeId::ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME, &RandomGame::AddHelpComponent},
    {NativeId::END_TEXT_COMMAND_DISPLAY_HELP, &RandomGame::ShowHelp},
    {NativeId::OPEN_BOMB_BAY_DOORS, &RandomGame::OpenDoors},
    {NativeId::CLOSE_BOMB_BAY_DOORS, &RandomGame::CloseDoors},
    {NativeId::GET_CURRENT_PED_VEHICLE_WEAPON, &RandomGame::GiveVehicleWeapon},
    {NativeId::DISABLE_VEHICLE_WEAPON, &RandomGame::Nothing},
    {NativeId::IS_VEHICLE_WEAPON_DISABLED, &RandomGame::AnyBool},
    {NativeId::GET_WORLD_POSITION_OF_ENTITY_BONE, &RandomGame::AnyVector},
    {NativeId::GET_GROUND_Z_FOR_3D_COORD, &RandomGame::FindGround},
    {NativeId::GET_WATER_HEIGHT_NO_WAVES, &RandomGame::FindWater},
    {NativeId::GET_ENTITY_SPEED, &RandomGame::AnyFloatResult},
    {NativeId::GET_ENTITY_FORWARD_VECTOR, &RandomGame::AnyVector},
    {NativeId::SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW, &RandomGame::Nothing},
    {NativeId::CREATE_CAM, &RandomGame::CreateCam},
    {NativeId::ATTACH_CAM_TO_VEHICLE_BONE, &RandomGame::UseCam},
    {NativeId::RENDER_SCRIPT_CAMS, &RandomGame::Nothing},
    {NativeId::SET_CAM_ACTIVE, &RandomGame::UseCam},
    {NativeId::DETACH_CAM, &RandomGame::UseCam},
    {NativeId::DESTROY_CAM, &RandomGame::DestroyCam},
    {NativeId::GET_ENTITY_COORDS, &RandomGame::AnyVector},
    {NativeId::GET_ENTITY_MODEL, &RandomGame::AnyHash},
    {NativeId::GET_MODEL_DIMENSIONS, &RandomGame::GiveModelDimensions},
    {NativeId::GET_CAM_COORD, &RandomGame::GiveCamPosition},
    {NativeId::START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE, &RandomGame::StartProbe},
    {NativeId::GET_SHAPE_TEST_RESULT, &RandomGame::GiveProbeResult},
    {NativeId::VDIST, &RandomGame::AnyFloatResult},
    {NativeId::VMAG, &RandomGame::AnyFloatResult},
    {NativeId::GET_ENTITY_HEADING, &RandomGame::AnyFloatResult},
    {NativeId::GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS, &RandomGame::AnyVector},
};

bool RandomGame::Answer(const CallRecord& call, uint64_t* result) {
    static_assert(answers.Complete(), "the random game answers every native, each once");
    // at() throws for an index outside the counters, and a negative native turns into a huge one
    // here, so such a call stops before the answers table is read.
    callsByNative.at(static_cast<size_t>(call.native)) += 1;
    // Measures unbroken runs of ground lookups: two in a row, another native, then one more leave
    // groundRun at 1 and longestGroundRun at 2.
    if (call.Is(NativeId::GET_GROUND_Z_FOR_3D_COORD)) {
        groundRun += 1;
        longestGroundRun = std::max(longestGroundRun, groundRun);
    } else {
        groundRun = 0;
    }
    (this->*answers[call.Id()])(call, result);
    return true;
}

void RandomGame::GivePlayerPed(const CallRecord&, uint64_t* result) {
    result[0] = Slot(Odd(10) ? Garbage() : 1u);
}

void RandomGame::GiveVehiclePedIsIn(const CallRecord&, uint64_t* result) {
    uint32_t vehicle = inAircraft ? uint32_t{kAircraft} : 0u;
    // An odd answer is 0 or a garbage handle, half and half, for this call alone; inAircraft stays
    // as it was, so the next call may give the vehicle again.
    result[0] = Slot(Odd(15) ? (Chance(50) ? 0u : Garbage()) : vehicle);
}

void RandomGame::TellEntityExists(const CallRecord&, uint64_t* result) {
    // The handle asked about plays no part. Setting bit 1 in the garbage makes it neither 0 nor 1,
    // so a caller that compares with 1 and one that tests for nonzero would disagree.
    result[0] = Odd(10) ? Slot(0) : Slot(Odd(10) ? Garbage() | 2u : 1u);
}

void RandomGame::LookUpBone(const CallRecord& call, uint64_t* result) {
    // The numbers match the bones AddBomber gives its vehicle; a name other than the left hatch
    // gets 42. The odd answer 0xFFFFFFFF reads as -1 in a signed 32-bit result.
    int32_t bone = call.Text(1) == "door_hatch_l" ? 41 : 42;
    result[0] = Slot(Odd(20) ? (Chance(60) ? 0xFFFFFFFFu : Garbage()) : static_cast<uint32_t>(bone));
}

void RandomGame::TellControlJustPressed(const CallRecord& call, uint64_t* result) {
    TellControl(call, world.justPressed, result);
}

void RandomGame::TellControlHeld(const CallRecord& call, uint64_t* result) { TellControl(call, world.held, result); }

void RandomGame::TellControl(const CallRecord& call, const std::set<int32_t>& down, uint64_t* result) {
    // A control counts as down only when the first argument is 0 and the second is in the given
    // set; the two callers differ just in which set they pass.
    bool isDown = call.Int(0) == 0 && down.count(call.Int(1)) != 0;
    result[0] = Odd(2) ? Slot(Garbage()) : Slot(isDown ? 1 : 0);
}

void RandomGame::TellDoorsOpen(const CallRecord&, uint64_t* result) {
    // The flip is kept, so later calls see the doors moved. It comes before the answer is drawn,
    // whereas a garbage answer below changes nothing but this one result.
    if (Odd(3)) doorsOpen = !doorsOpen;  // the game moved them by itself
    result[0] = Odd(2) ? Slot(Garbage()) : Slot(doorsOpen ? 1 : 0);
}

void RandomGame::OpenDoors(const CallRecord&, uint64_t*) {
    // One command in ten is ignored, so a caller learns whether the doors obeyed only by asking
    // for their state.
    if (Chance(90)) doorsOpen = true;
}

void RandomGame::CloseDoors(const CallRecord&, uint64_t*) {
    if (Chance(90)) doorsOpen = false;
}

void RandomGame::AnyHash(const CallRecord&, uint64_t* result) { result[0] = Slot(Garbage()); }

void RandomGame::AnyBool(const CallRecord&, uint64_t* result) { result[0] = BoolSlot(50); }

void RandomGame::AnyFloatResult(const CallRecord&, uint64_t* result) { result[0] = FloatSlot(AnyFloat()); }

void RandomGame::AnyVector(const CallRecord&, uint64_t* result) { VectorResult(result); }

void RandomGame::BeginHelp(const CallRecord&, uint64_t*) {
    // The text stays open after the breach, so a single end closes both beginnings.
    if (helpOpen) Violation("help text begun twice");
    helpOpen = true;
}

void RandomGame::AddHelpComponent(const CallRecord&, uint64_t*) {
    if (!helpOpen) Violation("help component outside a help text");
}

void RandomGame::ShowHelp(const CallRecord&, uint64_t*) {
    if (!helpOpen) Violation("help text ended without a beginning");
    helpOpen = false;
}

void RandomGame::GiveVehicleWeapon(const CallRecord& call, uint64_t* result) {
    // The weapon is written whatever the result says, so a false result can come with a changed
    // output.
    Write(call.args.at(1), Garbage());
    result[0] = BoolSlot(70);
}

void RandomGame::FindGround(const CallRecord& call, uint64_t* result) {
    // While groundNeverFound holds, no lookup counts as found, though the rare garbage result
    // below can still come back nonzero.
    bool found = !groundNeverFound && Chance(40);
    // A found height is written without fail, yet may be NaN or infinite. Three misses in ten
    // write one too, so the output can change although the result is 0.
    if (found || Chance(30)) Write(call.args.at(3), AnyFloat());
    result[0] = found ? Slot(1) : Chance(5) ? Slot(Garbage() | 2u) : Slot(0);
}

void RandomGame::FindWater(const CallRecord& call, uint64_t* result) {
    // The write and the result are drawn apart: a true result may come with no height written, and
    // a false one with a height.
    if (Chance(60)) Write(call.args.at(3), AnyFloat());
    result[0] = BoolSlot(50);
}

void RandomGame::CreateCam(const CallRecord&, uint64_t* result) {
    // Ordinary handles count up from 0x3000, and an odd answer does not use one up. Whatever is
    // handed out, even 0 or garbage, becomes lastCam, because UseCam compares later calls with it.
    lastCam = !Odd(15) ? nextCam++ : Chance(50) ? 0 : static_cast<int32_t>(Garbage());
    lastCamDestroyed = false;
    result[0] = Slot(static_cast<uint32_t>(lastCam));
}

// Only the camera handed out last may be used, and not once it is destroyed.
void RandomGame::UseCam(const CallRecord& call, uint64_t*) {
    if (call.Int(0) != lastCam || lastCamDestroyed) {
        Violation(std::string(call.Name()) + " on a camera the game did not hand out or already destroyed");
    }
}

void RandomGame::DestroyCam(const CallRecord& call, uint64_t* result) {
    // The check must come before the flag is set, or the first destroy of a camera would itself be
    // reported. A second one is.
    UseCam(call, result);
    lastCamDestroyed = true;
}

void RandomGame::GiveCamPosition(const CallRecord& call, uint64_t* result) {
    UseCam(call, result);
    VectorResult(result);
}

void RandomGame::GiveModelDimensions(const CallRecord& call, uint64_t*) {
    // When this is skipped neither corner is written and the caller's vectors keep what they held;
    // the native has no result to tell it so.
    if (!Odd(30)) {
        WriteVector(call.args.at(1));
        WriteVector(call.args.at(2));
    }
}

void RandomGame::StartProbe(const CallRecord&, uint64_t* result) {
    // The new probe replaces the old one even after a breach, so a later fetch is checked against
    // the newest handle.
    if (probePending) Violation("a probe started before the previous one was fetched");
    lastProbe = static_cast<int32_t>(Garbage());
    probePending = true;
    result[0] = Slot(static_cast<uint32_t>(lastProbe));
}

void RandomGame::GiveProbeResult(const CallRecord& call, uint64_t* result) {
    if (!probePending || call.Int(0) != lastProbe) Violation("result fetched for a probe not just started");
    // Cleared even when the fetch was wrong, so fetching the same probe twice is reported the
    // second time.
    probePending = false;
    // The hit flag is 1 in 45 percent of answers, 0 in about 47 (85 percent of the other 55) and
    // garbage in the remaining 8 or so.
    Write(call.args.at(1), Chance(45) ? 1u : Chance(85) ? 0u : Garbage());
    WriteVector(call.args.at(2));
    WriteVector(call.args.at(3));
    Write(call.args.at(4), Garbage());
    result[0] = Slot(Garbage());
}

void RandomGame::Nothing(const CallRecord&, uint64_t*) {}

// Draws from the player's own generator alone. Adding, removing or reordering a draw here changes
// the whole flight that a given seed produces.
void RandomGame::BeforeFrame() {
    // Mostly presses and holds, some taps, and every held control let go of
    // sooner or later; now and then the player leaves the aircraft for a while.
    int32_t control = randomPlayerControls[player() % static_cast<uint64_t>(randomPlayerControlCount)];
    if (player() % 100 < 3) PressControl(control);
    if (player() % 100 < 1) TapControl(control);
    for (int32_t held : world.held) {
        if (player() % 100 < 5) ReleaseControl(held);
    }
    // A calm spell lasts 600 frames on average and a stormy one 150, so about four frames in five
    // are calm. The aircraft below works alike: 2000 frames in, 200 out.
    if (player() % (calm ? 600 : 150) == 0) calm = !calm;
    if (player() % (inAircraft ? 2000 : 200) == 0) inAircraft = !inAircraft;
    if (player() % 500 == 0) groundNeverFound = !groundNeverFound;
    // From 1 to 50 ms; a frame of length 0 does not occur.
    world.frameMs = static_cast<uint32_t>(1 + player() % 50);
}

// Reports the first thing found open and clears nothing, so asking again gives the same answer. A
// camera still in use is not counted as unsettled.
std::string RandomGame::Unsettled() const {
    if (helpOpen) return "a help text left open across a frame";
    if (probePending) return "a probe's result left unfetched across a frame";
    return std::string();
}

}  // namespace sim
