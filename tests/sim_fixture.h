// Shared test fixture: a fresh simulated game, a fresh plug-in state and a
// scratch working folder for the log and the configuration file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/plugin.h"
#include "sim/sortie.h"
#include "sim/host.h"
#include "sim/world.h"

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The plug-in's process-wide objects as they are right after load.
    static void ResetPlugin();

    // Player actions.
    sim::SimVehicle& EnterBomber(int32_t handle = 7, sim::Vec position = {100.0f, 200.0f, 300.0f},
                                 float heading = 0.0f, float speed = 60.0f);
    void LeaveAircraft() { sim::world.playerVehicle = 0; }
    // Holds the control down until a processed tick has seen it, then lets go.
    void Press(int32_t control);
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
