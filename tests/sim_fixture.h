// Shared test fixture: a fresh simulated game, a fresh plug-in state and a
// scratch working folder for the log and the configuration file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/plugin.h"
#include "sim/game/world.h"
#include "sim/language/sortie.h"
#include "sim/standin/host.h"

// The controls the tests configure, by their role in the cockpit: the
// shipped Skyhatch.ini gives them, in the file's order.
constexpr int32_t kToggleBombing = 47;       // INPUT_DETONATE
constexpr int32_t kChangeCamera = 80;        // INPUT_VEH_CIN_CAM
constexpr int32_t kChangeBombModel = 74;     // INPUT_VEH_HEADLIGHT
constexpr int32_t kReturnToGameCamera = 79;  // INPUT_VEH_LOOK_BEHIND
constexpr const char* kDefaultControls = "47 80 74 79";
// The fire controls, which no configuration changes.
constexpr int32_t kJump = 22;        // INPUT_JUMP
constexpr int32_t kVehAttack = 69;   // INPUT_VEH_ATTACK
constexpr int32_t kVehAttack2 = 70;  // INPUT_VEH_ATTACK2

// The aircraft EnterBomber puts the player in unless told otherwise.
constexpr int32_t kBomber = 7;
// The native that fires each bomb of a stick.
constexpr const char* kShoot = "SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW";

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The plug-in's process-wide objects as they are right after load.
    static void ResetPlugin();

    // Player actions.
    sim::SimVehicle& EnterBomber(int32_t handle = kBomber, sim::Vec position = {100.0f, 200.0f, 300.0f},
                                 float heading = 0.0f, float speed = 60.0f);
    // Back into an aircraft already in the world, as it was left.
    void EnterAircraft(int32_t handle) { sim::world.playerVehicle = handle; }
    void LeaveAircraft() { sim::world.playerVehicle = 0; }
    // Holds the control down until a processed tick has seen it, then lets go.
    void Press(int32_t control);
    // A control goes down at the next frame and stays down until let go.
    void Hold(int32_t control) { sim::PressControl(control); }
    void LetGo(int32_t control) { sim::ReleaseControl(control); }
    void AdvanceMs(uint64_t ms) { sim::AdvanceMs(ms); }
    // Runs the loaded plug-in's script: ScriptMain from the host, as the game does.
    void LoadAndStart(uint64_t clockMs = 1000);

    // Flies a sortie script on the Linux build: load and unload call DllMain.
    // Returns false with the reason when the script is malformed or refused.
    bool FlySortie(const std::string& script, std::string& error);

    // Writes Skyhatch.ini in the scratch folder.
    void WriteConfig(const std::string& content);
    std::string ReadLog() const;
    std::vector<std::string> LogLines() const;

    // Calls recorded since the last ClearCalls, by native name.
    std::vector<std::string> CallNames() const;
    std::vector<const sim::CallRecord*> CallsNamed(const std::string& name) const;
    void ClearCalls() { sim::world.calls.clear(); }

    std::filesystem::path scratch;
    std::filesystem::path previousDirectory;
};

std::string ReadFile(const std::filesystem::path& path);

// A float as the game holds it in a slot: its single-precision bits.
using sim::BitsFloat;
using sim::FloatBits;
// A recorded call as the trace prints it, without its frame and clock.
std::string Described(const sim::CallRecord& call);
// A model or weapon hash as the trace prints it.
std::string HashText(uint32_t hash);
