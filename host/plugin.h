// The plug-in's one state record and every function the subsystems share.
// All of it runs on the script host's single fibre: no locks, no threads.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/types.h"

struct PluginState {
    // Controls, read once at start-up from Skyhatch.ini.
    ControlId controlToggleBombing = 0;
    ControlId controlChangeCamera = 0;
    ControlId controlChangeBombModel = 0;
    ControlId controlReturnToGameCamera = 0;

    // Clock reading taken at the start of the latest processed tick.
    uint64_t lastTickMs = 0;

    // Bomber camera: 0 means none. bayView chooses the view of the next start.
    Cam bomberCam = 0;
    bool bayView = false;

    // Bomb catalogue. The hash vectors stay empty until the first release.
    int32_t currentBombIndex = 0;
    Hash currentBombWeaponHash = 0;
    Hash lockedVehicleWeaponHash = 0;
    std::vector<std::string> bombWeaponNames{"VEHICLE_WEAPON_BOMB", "VEHICLE_WEAPON_BOMB_CLUSTER",
                                             "VEHICLE_WEAPON_BOMB_GAS",
                                             "VEHICLE_WEAPON_BOMB_INCENDIARY"};
    std::vector<std::string> bombModelNames{"w_smug_bomb_01", "w_smug_bomb_02", "w_smug_bomb_03",
                                            "w_smug_bomb_04"};
    std::vector<std::string> bombLabels{"Regular", "Cluster", "Gas", "Incendiary"};
    std::vector<Hash> bombWeaponHashes;
    std::vector<Hash> bombModelHashes;

    // Text. Every formatted text lands in this one 256-byte block; a pointer
    // into it is good only until the next formatting.
    char* formatBuffer = nullptr;
    std::vector<std::string> helpLines;
};

extern PluginState plugin;
extern std::ofstream logStream;

constexpr int kFormatBufferSize = 256;

// The bomb-bay hatch bones. The left one is what makes an aircraft a bomber;
// the right one only places the release points and the bay view.
constexpr const char* kLeftHatchBone = "door_hatch_l";
constexpr const char* kRightHatchBone = "door_hatch_r";

// The chase view looks down this far, also after an obstacle moved it.
constexpr float kChasePitch = -15.0f;

// host/entry.cpp
void ScriptMain();

// host/tick.cpp
void Tick();

// config/log.cpp
void OpenLog();
void LogLine(const char* text);
const char* FormatToBuffer(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void LogFormatted(const char* format, int32_t value);

// config/configuration.cpp
void ReadConfiguration();

// config/control_names.cpp
constexpr int kControlCount = 365;
extern const char* const controlNameTable[kControlCount];
std::string DescribeControl(ControlId id);

// bombing/catalogue.cpp
void PrepareBombCatalogue();
void SelectCurrentBomb();
void CycleBombType();

// bombing/toggle.cpp
void ToggleBombingMode(Vehicle vehicle, Ped ped);

// bombing/release.cpp
void DropBombs(Vehicle vehicle, Ped ped);
void PlayReleaseSound();

// camera/bomber_camera.cpp
Hash VehicleModel(Vehicle vehicle);
Vector3 ChaseOffset(Hash model);
void AttachBomberCamera(Vehicle vehicle, float rotX, float rotY, float rotZ, Vector3 offset);
void StartBomberCamera(Vehicle vehicle);
void StopBomberCamera();

// camera/chase_view.cpp
void UpdateChaseView(Vehicle vehicle);

// help/help_overlay.cpp
void ShowControlsHelp();
