// A game that knows nothing for sure: it answers every native at random, with
// garbage handles, missing bones, NaN, infinite and huge floats, doors that
// open and close on their own, a vehicle that is there one call and gone the
// next, probes that hit at random and ground that is sometimes never found.
// Between frames a random player works the controls. The Linux soak test and
// the stand-in ScriptHookV.dll (the sortie's `set answers random`) both fly it.
//
// It keeps only what it needs to check the plug-in's side of the protocol:
// which camera and which probe it handed out, whether a help text is open, and
// whether the doors are open. A breach goes into world.errors.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sim/game/world.h"

namespace sim {

// The controls the random player reaches for: the four of the shipped
// Skyhatch.ini, the three fire controls, and three the plug-in never reads.
extern const int32_t randomPlayerControls[];
extern const int randomPlayerControlCount;

struct RandomGame {
    // The answers draw from `seed`, the player from `seed + 1`, so the player's
    // choices do not depend on how many natives the plug-in asked.
    explicit RandomGame(uint64_t seed) : random(seed), player(seed + 1) {}

    // Answers one native in place of the world model (world.answerNative).
    bool Answer(const CallRecord& call, uint64_t* result);

    // Before a frame: the player presses, holds, lets go of and taps controls,
    // the game's mood changes now and then, and the frame gets a random length.
    void BeforeFrame();

    // Between frames the script is parked in a wait, so whatever it began in
    // the game must be finished: empty when it is, else what was left open.
    std::string Unsettled() const;

    std::mt19937_64 random;
    std::mt19937_64 player;
    // Calm spells let the plug-in get deep into bombing; stormy ones make
    // anything odd common. The player also gets in and out of the aircraft.
    bool calm = true;
    bool inAircraft = true;
    bool doorsOpen = false;
    bool groundNeverFound = false;
    int32_t lastCam = 0;
    bool lastCamDestroyed = false;
    int32_t nextCam = 0x3000;
    int32_t lastProbe = 0;
    bool probePending = false;
    bool helpOpen = false;
    int groundRun = 0;  // GET_GROUND_Z_FOR_3D_COORD calls in a row
    int longestGroundRun = 0;
    std::vector<uint64_t> callsByNative = std::vector<uint64_t>(static_cast<size_t>(nativeSignatureCount), 0);

private:
    // The answer to each native, by its id (random_game.cpp).
    using RandomAnswer = void (RandomGame::*)(const CallRecord& call, uint64_t* result);
    static const ByNative<RandomAnswer> answers;

    uint64_t Next() { return random(); }
    bool Chance(unsigned percent) { return Next() % 100 < percent; }
    uint32_t Garbage() { return static_cast<uint32_t>(Next()); }
    // Percent of odd answers: rare while calm.
    bool Odd(unsigned stormyPercent) { return Chance(calm ? 1 : stormyPercent); }
    float AnyFloat();
    uint64_t Slot(uint32_t low);
    uint64_t FloatSlot(float value);
    uint64_t BoolSlot(unsigned percentTrue);
    void VectorResult(uint64_t* result);
    void WriteVector(uint64_t pointerSlot);
    void Violation(const std::string& what);

    void GivePlayerPed(const CallRecord& call, uint64_t* result);
    void GiveVehiclePedIsIn(const CallRecord& call, uint64_t* result);
    void TellEntityExists(const CallRecord& call, uint64_t* result);
    void LookUpBone(const CallRecord& call, uint64_t* result);
    void TellControlJustPressed(const CallRecord& call, uint64_t* result);
    void TellControlHeld(const CallRecord& call, uint64_t* result);
    void TellControl(const CallRecord& call, const std::set<int32_t>& down, uint64_t* result);
    void TellDoorsOpen(const CallRecord& call, uint64_t* result);
    void OpenDoors(const CallRecord& call, uint64_t* result);
    void CloseDoors(const CallRecord& call, uint64_t* result);
    void AnyHash(const CallRecord& call, uint64_t* result);
    void AnyBool(const CallRecord& call, uint64_t* result);
    void AnyFloatResult(const CallRecord& call, uint64_t* result);
    void AnyVector(const CallRecord& call, uint64_t* result);
    void BeginHelp(const CallRecord& call, uint64_t* result);
    void AddHelpComponent(const CallRecord& call, uint64_t* result);
    void ShowHelp(const CallRecord& call, uint64_t* result);
    void GiveVehicleWeapon(const CallRecord& call, uint64_t* result);
    void FindGround(const CallRecord& call, uint64_t* result);
    void FindWater(const CallRecord& call, uint64_t* result);
    void CreateCam(const CallRecord& call, uint64_t* result);
    void UseCam(const CallRecord& call, uint64_t* result);
    void DestroyCam(const CallRecord& call, uint64_t* result);
    void GiveCamPosition(const CallRecord& call, uint64_t* result);
    void GiveModelDimensions(const CallRecord& call, uint64_t* result);
    void StartProbe(const CallRecord& call, uint64_t* result);
    void GiveProbeResult(const CallRecord& call, uint64_t* result);
    void Nothing(const CallRecord& call, uint64_t* result);
};

}  // namespace sim
