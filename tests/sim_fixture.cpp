// The shared test fixture: a fresh game, host and plug-in, a scratch folder, and the player's actions.
#include "tests/sim_fixture.h"

#include "host/entry.h"
#include "tests/fresh_plugin.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Gives each test a world of its own, with ways to act in it and to see what happened. SetUp
// resets host, game and plug-in and makes a scratch folder the working directory; TearDown stops
// the script before resetting the plug-in under it. In between, a test starts the script with
// LoadAndStart or hands a sortie to FlySortie, then reads the log file and the calls recorded in
// sim::world.
void SimTest::ResetPlugin() { ResetPluginToLoaded(); }

void SimTest::SetUp() {
    sim::ResetHost();
    sim::ResetWorld();
    ResetPlugin();
    previousDirectory = std::filesystem::current_path();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        // A parameterised test's name holds slashes, which would nest folders; TearDown counts on
        // scratch lying directly under the process's folder.
        if (c == '/') c = '_';
    }
    scratch = std::filesystem::temp_directory_path() /
              ("skyhatch-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
}

void SimTest::TearDown() {
    sim::StopScript();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(sim::world.errors.empty()) << "the game saw: " << sim::world.errors.front();
    ResetPlugin();
    // Leaves the scratch folder before it is deleted.
    std::filesystem::current_path(previousDirectory);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    // The process's folder above it too, unless something else is still in
    // it: removing a folder that is not empty fails, and is let fail.
    std::filesystem::remove(scratch.parent_path(), ignored);
}

sim::SimVehicle& SimTest::EnterBomber(int32_t handle, sim::Vec position, float heading, float speed) {
    sim::SimVehicle& v = sim::AddBomber(handle, position, heading, speed);
    sim::world.playerVehicle = handle;
    return v;
}

// Needs a running script: the loop ends only once a tick has changed plugin.lastTickMs. The last
// frame runs with the control let go.
void SimTest::Press(int32_t control) {
    sim::PressControl(control);
    uint64_t before = plugin.lastTickMs;
    do {
        sim::AdvanceFrame();
    } while (plugin.lastTickMs == before);
    sim::ReleaseControl(control);
    sim::AdvanceFrame();
}

void SimTest::LoadAndStart(uint64_t clockMs) {
    static int module;
    DllMain(&module, kProcessAttach, nullptr);
    // Set before the start, as StartScript runs the script up to its first wait at this clock.
    sim::world.clockMs = clockMs;
    sim::StartScript();
}

bool SimTest::FlySortie(const std::string& script, std::string& error) {
    // Static, so the lambdas use it without a capture.
    static int module;
    sim::SortiePlatform platform;
    platform.name = "Linux build";
    platform.load = [] { DllMain(&module, kProcessAttach, nullptr); };
    platform.unload = [] { DllMain(&module, kProcessDetach, nullptr); };
    platform.readLog = [this] { return ReadLog(); };
    std::vector<sim::SortieStep> steps;
    // A script that does not parse is never run.
    return sim::ParseSortie(script, steps, error) && sim::RunSortie(steps, platform, error);
}

void SimTest::WriteConfig(const std::string& content) {
    std::ofstream out(scratch / "Skyhatch.ini", std::ios::binary);
    out << content;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Described(const sim::CallRecord& call) {
    std::string line = sim::DescribeCall(call);
    // Skips past the first "ms  ", four characters, so the text begins at the native's name.
    return line.substr(line.find("ms  ") + 4);
}

std::string HashText(uint32_t hash) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", hash);
    return text;
}

std::string SimTest::ReadLog() const { return ReadFile(scratch / "Skyhatch.log"); }

std::vector<std::string> SimTest::LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadLog());
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> SimTest::CallNames() const {
    std::vector<std::string> names;
    for (const sim::CallRecord& call : sim::world.calls) names.push_back(call.Name());
    return names;
}

// The pointers lead into sim::world.calls, so ClearCalls leaves them dangling.
std::vector<const sim::CallRecord*> SimTest::CallsNamed(const std::string& name) const {
    std::vector<const sim::CallRecord*> found;
    for (const sim::CallRecord& call : sim::world.calls) {
        if (name == call.Name()) found.push_back(&call);
    }
    return found;
}
