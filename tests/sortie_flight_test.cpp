// How the sortie language flies a script: the frames each input action flies,
// where the aircraft goes, a refusal by the game that ends the flight, seeds
// taken modulo 2^32, and the notes of an aircraft where no script could place it.
#include <fstream>
#include <string>
#include <vector>

#include "tests/sortie_tool.h"

namespace {

class SortieFlight : public SimTest {};

// What each input action flies, by its frames and what the plug-in made of it.
class InputAction : public SimTest {
protected:
    // Flies the actions from a fresh game, the script running and the player
    // in flight for 300ms already.
    void Fly(const std::string& actions) {
        sim::StopScript();
        sim::ResetHost();
        sim::ResetWorld();
        ResetPlugin();
        WriteConfig(kDefaultControls);
        std::string error;
        ASSERT_TRUE(FlySortie(std::string(kFlying) + "advance 300ms\n" + actions, error)) << error;
    }
    // 300ms of 16ms frames fly before the actions: 19 of them.
    static constexpr uint64_t kFramesBefore = 19;

    uint64_t FrameOf(const char* native) {
        std::vector<const sim::CallRecord*> calls = CallsNamed(native);
        EXPECT_EQ(calls.size(), 1u) << native;
        return calls.empty() ? 0 : calls[0]->frame;
    }
};

TEST_F(InputAction, EachFliesItsFramesAndLetsGo) {
    // press: held until the processed tick that opens the bay has seen it,
    // then let go, and one more frame flies with it up.
    Fly("press 47\n");
    EXPECT_EQ(sim::world.frame, FrameOf("OPEN_BOMB_BAY_DOORS") + 1) << "press";
    EXPECT_TRUE(sim::world.held.empty()) << "press";
    EXPECT_TRUE(sim::world.pendingInputs.empty()) << "press";

    // tap: its one frame flies, and the tick of that frame (every frame is
    // processed at 250ms a frame) sees it; then it is up.
    Fly("set frame 250ms\ntap 47\n");
    EXPECT_EQ(sim::world.frame, kFramesBefore + 1) << "tap";
    EXPECT_EQ(FrameOf("OPEN_BOMB_BAY_DOORS"), kFramesBefore + 1) << "tap";
    sim::AdvanceFrame();
    EXPECT_TRUE(sim::world.held.empty()) << "tap";

    // hold: down for its time and let go at its end, so a hold shorter than
    // one release drops one stick, 20 shots, however long the flight goes on.
    Fly("press 47\nadvance 300ms\nhold 69 for 300ms\nadvance 3000ms\n");
    const std::vector<const sim::CallRecord*> shots = CallsNamed(kShoot);
    ASSERT_EQ(shots.size(), 20u) << "hold";
    EXPECT_GT(shots.back()->clockMs - shots.front()->clockMs, 300u) << "hold: the release is the longer";
    EXPECT_TRUE(sim::world.held.empty()) << "hold";

    // mash: at least its time of the player's frames, then frames as long as
    // before, and every control it left down goes up at the next frame.
    Fly("mash controls for 7000ms\n");
    EXPECT_GE(sim::world.clockMs, kFramesBefore * sim::kDefaultFrameMs + 7000) << "mash";
    EXPECT_EQ(sim::world.frameMs, sim::kDefaultFrameMs) << "mash";
    ASSERT_FALSE(sim::world.held.empty()) << "mash: this player leaves controls down at the end";
    sim::AdvanceFrame();
    EXPECT_TRUE(sim::world.held.empty()) << "mash";
}

// Where the aircraft goes, frame by frame, after a flight action: its heading
// and speed carry it, and a heading turns it left as it grows.
TEST_F(InputAction, TheAircraftFliesWhereItsActionsSendIt) {
    struct Row {
        const char* shows;
        const char* actions;
        // After each of the frames that follow: how far it went in x and y
        // from where the actions left it, and its height. The last height is
        // held exactly.
        std::vector<sim::Vec> frames;
        int32_t vehicle = 7;
    } rows[] = {
        {"heading 0 flies north, +y", "fly heading 0 speed 50\n", {{0, 0.8f, 300}, {0, 1.6f, 300}}},
        {"heading 90 flies west, -x", "fly heading 90 speed 50\n", {{-0.8f, 0, 300}, {-1.6f, 0, 300}}},
        {"heading 180 flies south, -y", "fly heading 180 speed 50\n", {{0, -0.8f, 300}, {0, -1.6f, 300}}},
        {"heading 270 flies east, +x", "fly heading 270 speed 50\n", {{0.8f, 0, 300}, {1.6f, 0, 300}}},
        {"heading 45 flies north-west", "fly heading 45 speed 50\n", {{-0.5657f, 0.5657f, 300}}},
        // A climb at a rate: 0.16 m a frame at 10 m/s, flying on at 60 m/s.
        {"a climb, frame by frame, to its altitude exactly", "climb to 300.5 at 10\n",
         {{0, 0.96f, 300.16f}, {0, 1.92f, 300.32f}, {0, 2.88f, 300.48f}, {0, 3.84f, 300.5f}, {0, 4.8f, 300.5f}}},
        // At 50ms frames, 0.5 m a frame and 3 m along.
        {"a climb at another frame length, frame by frame, to its altitude exactly",
         "set frame 50ms\nclimb to 301.2 at 10\n", {{0, 3, 300.5f}, {0, 6, 301}, {0, 9, 301.2f}, {0, 12, 301.2f}}},
        {"a dive, frame by frame, to its altitude exactly", "climb to 299.7 at 10\n",
         {{0, 0.96f, 299.84f}, {0, 1.92f, 299.7f}, {0, 2.88f, 299.7f}}},
        {"a turn in a climb: the climb goes on", "climb to 300.5 at 10\nfly heading 90 speed 50\n",
         {{-0.8f, 0, 300.16f}, {-1.6f, 0, 300.32f}, {-2.4f, 0, 300.48f}, {-3.2f, 0, 300.5f}}},
        {"a later climb takes over from where the aircraft is", "climb to 310 at 10\nadvance 32ms\nclimb to 300 at 5\n",
         {{0, 0.96f, 300.24f}, {0, 1.92f, 300.16f}, {0, 2.88f, 300.08f}, {0, 3.84f, 300}, {0, 4.8f, 300}}},
        {"a jump ends the climb", "climb to 310 at 10\nclimb to 305\n", {{0, 0.96f, 305}, {0, 1.92f, 305}}},
        {"after leave the aircraft climbs on", "climb to 300.5 at 10\nleave\n",
         {{0, 0.96f, 300.16f}, {0, 1.92f, 300.32f}, {0, 2.88f, 300.48f}, {0, 3.84f, 300.5f}}},
        {"entering again places it level",
         "climb to 310 at 10\nadvance 32ms\nenter bomber 7 at 0 0 300 heading 0 speed 60\n",
         {{0, 0.96f, 300}, {0, 1.92f, 300}}},
        {"a car entered again mid-climb is level",
         "enter car 8 at 0 0 20\nclimb to 30 at 10\nadvance 32ms\nenter car 8 at 0 0 20\n", {{0, 0, 20}, {0, 0, 20}}, 8},
        {"a car climbs too, standing", "enter car 8 at 0 0 20\nclimb to 20.2 at 10\n",
         {{0, 0, 20.16f}, {0, 0, 20.2f}}, 8},
        // 0.1 mm a frame is less than a float resolves at 9999 m, yet in 10 s the aircraft is 1 m up.
        {"a slow climb at 1ms frames, high up, arrives",
         "enter bomber 7 at 0 0 9999 heading 0 speed 0\nset frame 1ms\nclimb to 10000 at 0.1\nadvance 9999ms\n",
         {{0, 0, 10000}}},
    };
    for (const Row& row : rows) {
        Fly(row.actions);
        const sim::Vec from = sim::world.Vehicle(row.vehicle).position;
        sim::Vec at = from;
        for (size_t i = 0; i < row.frames.size(); ++i) {
            sim::AdvanceFrame();
            at = sim::world.Vehicle(row.vehicle).position;
            const sim::Vec& want = row.frames[i];
            EXPECT_NEAR(at.x - from.x, want.x, 1e-3f) << row.shows << ", frame " << i + 1;
            EXPECT_NEAR(at.y - from.y, want.y, 1e-3f) << row.shows << ", frame " << i + 1;
            EXPECT_FLOAT_EQ(at.z, want.z) << row.shows << ", frame " << i + 1;
        }
        EXPECT_EQ(at.z, row.frames.back().z) << row.shows;
    }
}

// One refusal by the game ends the flight at the line that flew it, with the
// game's reason, and nothing after it flies (the tool then exits with 1).
TEST_F(SortieFlight, ASingleRefusalByTheGameStopsTheFlightWithItsReason) {
    WriteConfig(kDefaultControls);
    sim::world.answerNative = [](const sim::CallRecord& call, uint64_t*) {
        if (call.Is(sim::NativeId::OPEN_BOMB_BAY_DOORS)) sim::world.errors.push_back("the doors are stuck");
        return false;
    };
    std::string error;
    EXPECT_FALSE(FlySortie(std::string(kFlying) + "advance 300ms\npress 47\nadvance 1000ms\npress 47\n", error));
    EXPECT_EQ(error, "line 5: the game refused: the doors are stuck");
    EXPECT_EQ(sim::world.frame, CallsNamed("OPEN_BOMB_BAY_DOORS").at(0)->frame + 1);
    EXPECT_TRUE(CallsNamed("CLOSE_BOMB_BAY_DOORS").empty());
    EXPECT_EQ(sim::world.errors.size(), 1u);
    sim::world.errors.clear();
}

// A seed is taken modulo 2^32, past 2^63 and below zero too: the same game,
// the same report. Each of these is exact as a double.
TEST_F(SortieTool, SeedsFlyTheirValueModulo2To32) {
    struct Row {
        const char* shows;
        const char* seed;
        const char* sameAs;
    } rows[] = {
        {"2^64 + 2^32", "18446744078004518912", "0"},
        {"2^64 + 4096", "18446744073709555712", "4096"},
        {"2^63 + 2048", "9223372036854777856", "2048"},
        {"-(2^64 + 4096)", "-18446744073709555712", "4294963200"},
        {"1e300", "1e300", "0"},
    };
    WriteConfig(kDefaultControls);
    auto report = [this](const std::string& seed) {
        std::ofstream(scratch / "seed.sortie", std::ios::binary)
            << "set answers random " << seed << "\n" << kFlying << "mash controls for 3000ms\nunload\n";
        EXPECT_EQ(Run("seed.sortie"), 0) << seed << ": " << err;
        return out;
    };
    EXPECT_NE(report("0"), report("4096")) << "two seeds, one game";
    for (const Row& row : rows) EXPECT_EQ(report(row.seed), report(row.sameAs)) << row.shows;
}

// While it flies, the tool says on stderr where an aircraft went that no
// script could place it, at the line flying and the game time, once each time
// it goes there, and flies on: the exit status is what the flight makes it.
TEST_F(SortieTool, NotesAnAircraftBelowTheGroundOrTheWaterOrPastThePositionRangeAndFliesOn) {
    const std::string ground = "set ground 20\n";
    struct Row {
        const char* shows;
        std::string script;
        std::vector<std::string> stderrLines;  // each after "note.sortie: "
        int status = 0;
    } rows[] = {
        {"through a hill: once, though many frames under it",
         ground + "add hill 0 1000 radius 200 height 100\nenter bomber 7 at 0 0 50 heading 0 speed 100\n"
                  "advance 15000ms\n",
         {"line 4: at 8336 ms aircraft 7 is below the ground (z 50, ground 50.774628)"}},
        {"through a second hill: noted again",
         ground + "add hill 0 1000 radius 200 height 100\nadd hill 0 2000 radius 200 height 100\n"
                  "enter bomber 7 at 0 0 50 heading 0 speed 100\nadvance 25000ms\n",
         {"line 5: at 8336 ms aircraft 7 is below the ground (z 50, ground 50.774628)",
          "line 5: at 18336 ms aircraft 7 is below the ground (z 50, ground 50.761932)"}},
        {"a dive into the ground, at the frame it goes under",
         ground + "enter bomber 7 at 0 0 30 heading 0 speed 60\nclimb to 0 at 10\nadvance 2000ms\n",
         {"line 4: at 1008 ms aircraft 7 is below the ground (z 19.92, ground 20)"}},
        {"entered under the ground: at the line that put it there",
         ground + "enter bomber 7 at 0 0 10 heading 0 speed 60\nadvance 100ms\n",
         {"line 2: at 0 ms aircraft 7 is below the ground (z 10, ground 20)"}},
        {"the ground raised above it", "enter bomber 7 at 0 0 10 heading 0 speed 60\nadvance 32ms\n" + ground,
         {"line 3: at 32 ms aircraft 7 is below the ground (z 10, ground 20)"}},
        {"under, out and under again: a note each time it goes under",
         ground + "enter bomber 7 at 0 0 30 heading 0 speed 60\nclimb to 10\nclimb to 30\nclimb to 10\n",
         {"line 3: at 0 ms aircraft 7 is below the ground (z 10, ground 20)",
          "line 5: at 0 ms aircraft 7 is below the ground (z 10, ground 20)"}},
        {"on the ground is not below it", ground + "enter bomber 7 at 0 0 20 heading 0 speed 60\nadvance 100ms\n", {}},
        {"a height of -0 noted as 0", ground + "enter bomber 7 at 0 0 -0 heading 0 speed 60\nadvance 100ms\n",
         {"line 2: at 0 ms aircraft 7 is below the ground (z 0, ground 20)"}},
        {"exactly at the range's ends is inside it",
         "enter bomber 7 at 100000 -100000 130 heading 0 speed 60\nenter bomber 8 at -100000 100000 130 heading 180 "
         "speed 0\nadvance 1000ms\n",
         {}},
        {"past the position range: once, though it flies on beyond",
         "enter bomber 7 at 0 99990 130 heading 0 speed 100\nadvance 1000ms\n",
         {"line 2: at 112 ms aircraft 7 is past the position range, -100000 to 100000 m (x 0, y 100001.21)"}},
        {"past the range, back and past again",
         "enter bomber 7 at 99990 0 130 heading 270 speed 100\nadvance 160ms\nfly heading 90 speed 100\n"
         "advance 160ms\nfly heading 270 speed 100\nadvance 160ms\n",
         {"line 2: at 112 ms aircraft 7 is past the position range, -100000 to 100000 m (x 100001.21, y 0)",
          "line 6: at 432 ms aircraft 7 is past the position range, -100000 to 100000 m (x 100001.21, y 0)"}},
        {"under the ground and past the range: a note for each",
         "set ground 200\nenter bomber 7 at 99995 0 130 heading 270 speed 100\nadvance 64ms\n",
         {"line 2: at 0 ms aircraft 7 is below the ground (z 130, ground 200)",
          "line 3: at 64 ms aircraft 7 is past the position range, -100000 to 100000 m (x 100001.41, y 0)"}},
        {"two aircraft, each noted",
         ground + "enter bomber 7 at 0 0 10 heading 0 speed 60\nenter bomber 8 at 0 0 10 heading 0 speed 60\n",
         {"line 2: at 0 ms aircraft 7 is below the ground (z 10, ground 20)",
          "line 3: at 0 ms aircraft 8 is below the ground (z 10, ground 20)"}},
        {"a car is no aircraft", ground + "enter car 2 at 0 0 10\nadvance 100ms\n", {}},
        // The water as the game finds it: where the ground lies below the surface.
        {"a dive into the water: once, though many frames under it",
         "set ground -40\nset water 0\nenter bomber 7 at 0 0 10 heading 0 speed 60\nclimb to -10 at 10\n"
         "advance 3000ms\n",
         {"line 5: at 1008 ms aircraft 7 is below the water (z -0.07999992, water 0)"}},
        {"the water raised above it", "set ground -40\nenter bomber 7 at 0 0 10 heading 0 speed 60\nadvance 32ms\n"
         "set water 20.5\n",
         {"line 4: at 32 ms aircraft 7 is below the water (z 10, water 20.5)"}},
        {"out of the water and under again: a note each time it goes under",
         "set ground -40\nset water 0\nenter bomber 7 at 0 0 -5 heading 0 speed 60\nclimb to 5\nclimb to -5\n",
         {"line 3: at 0 ms aircraft 7 is below the water (z -5, water 0)",
          "line 5: at 0 ms aircraft 7 is below the water (z -5, water 0)"}},
        {"in a hill that stands out of the water: below the ground, not the water",
         "set ground -40\nset water 0\nadd hill 0 0 radius 500 height 100\nenter bomber 7 at 0 0 -5 heading 0 speed 0\n"
         "advance 100ms\n",
         {"line 4: at 0 ms aircraft 7 is below the ground (z -5, ground 60)"}},
        {"the sea bed lies its depth below z = 0, under the water: a note for each",
         "set ground 20\nset water 0\nset sea beyond 0 depth 40\nenter bomber 7 at 0 10 -45 heading 0 speed 60\n",
         {"line 4: at 0 ms aircraft 7 is below the ground (z -45, ground -40)",
          "line 4: at 0 ms aircraft 7 is below the water (z -45, water 0)"}},
        {"with the plug-in flying, the flight goes on to its end",
         std::string(kFlying) + "set ground 400\nadvance 100ms\nunload\n",
         {"line 4: at 0 ms aircraft 7 is below the ground (z 300, ground 400)"}},
        {"a failed flight: its notes, then its reason, and exit status 1",
         ground + "enter bomber 7 at 0 0 10 heading 0 speed 60\nset clock 100000ms\nload\nstart\nadvance 500ms\n"
                  "set clock 0ms\npress 47\nunload\n",
         {"line 2: at 0 ms aircraft 7 is below the ground (z 10, ground 20)",
          "line 8: the plug-in ran no processed tick in 10000ms of game time, so it never saw control 47"},
         1},
    };
    WriteConfig(kDefaultControls);
    for (const Row& row : rows) {
        std::ofstream(scratch / "note.sortie", std::ios::binary) << row.script;
        EXPECT_EQ(Run("note.sortie"), row.status) << row.shows;
        std::string expected;
        for (const std::string& line : row.stderrLines) expected += "note.sortie: " + line + "\n";
        EXPECT_EQ(err, expected) << row.shows;
        EXPECT_NE(out.find("=== summary ===\n"), std::string::npos) << row.shows;
    }
}

}  // namespace
