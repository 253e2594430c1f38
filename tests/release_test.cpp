// A stick of bombs: the order of the game calls, the shots' arguments to the
// bit, and what the tick does around a release (its log line and its sound).
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/natives.h"
#include "host/platform.h"
#include "tests/sim_fixture.h"

namespace {

constexpr int32_t kLeftBone = 41;  // AddBomber's hatch bones
constexpr int32_t kRightBone = 42;
// The recorded calls by name with the waits slotted in. A wait always lets at
// least one frame pass, so it sits after every call of its own frame.
std::vector<std::string> Trace() {
    // Merges two recordings, calls and waits, into one list by frame number, so the test can
    // compare calls and pauses as a single sequence.
    std::vector<std::string> trace;
    // Shared by every run of the lambda below, so each wait is emitted once and in order.
    size_t next = 0;
    const auto& waits = sim::world.waits;
    auto waitsUpTo = [&](uint64_t frame) {
        // The comparison is strict: a wait recorded in frame 7 is held back while calls of frame 7
        // are listed and comes out just before the first call of a later frame.
        for (; next < waits.size() && waits[next].frame < frame; ++next) {
            trace.push_back("wait " + std::to_string(waits[next].milliseconds));
        }
    };
    for (const sim::CallRecord& call : sim::world.calls) {
        waitsUpTo(call.frame);
        trace.push_back(call.Name());
    }
    // Flushes the waits that no call follows, such as the one after the last salvo.
    waitsUpTo(UINT64_MAX);
    return trace;
}

// Answers that neither find ground nor write a height, so the next probe starts from the same
// height as the one before.
std::vector<sim::GroundAnswer> Failures(int count) {
    return std::vector<sim::GroundAnswer>(count, sim::GroundAnswer{false, std::nullopt});
}

// One row of the parameterised test. The rows use designated initialisers, which must follow the
// order of the fields here. The last three fields have no default, and a row that leaves one out
// silently expects zero or false.
struct ReleaseCase {
    const char* name;
    // Must hold at least as many answers as the row's probes, because the test looks up the answer
    // of each attempt by its index.
    std::vector<sim::GroundAnswer> ground;      // empty: the flat terrain answers
    std::optional<float> water = std::nullopt;  // the game's water answer, should it be asked
    float speed = 61.37f;
    // Releases made before the recording starts; after one, the hashes are already worked out and
    // are not asked for again.
    int earlierReleases = 0;
    // When false, a request does not make the model or the weapon asset count as loaded, so a
    // later release has to request them again.
    bool loadOnRequest = true;
    // The first hatch position, the one the ground and water are asked under, is NaN.
    bool nanHatch = false;
    // What must follow.
    int probes;
    bool waterQuery;
    float aimHeight;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<ReleaseCase> ReleaseCases() {
    std::vector<ReleaseCase> cases;
    cases.push_back({.name = "GroundFoundAtOnceSpeedAbove5",
                     .ground = {{true, 25.0f}},
                     .probes = 1, .waterQuery = false, .aimHeight = 25.0f});
    // The three probes start from 800, 640 and 640: the first failure wrote a height, the second
    // wrote none.
    cases.push_back({.name = "GroundFoundOnThirdTryProbingFromWhatAFailureWrote",
                     .ground = {{false, 640.0f}, {false, std::nullopt}, {true, 30.0f}},
                     .probes = 3, .waterQuery = false, .aimHeight = 30.0f});
    std::vector<sim::GroundAnswer> never = Failures(40);
    never.push_back({true, 1.0f});  // a 41st attempt would succeed, but none is made
    cases.push_back({.name = "NeverFoundGivesUpAfter40AndAimsAt800",
                     .ground = never,
                     .probes = 40, .waterQuery = false, .aimHeight = 800.0f});
    // Only the third try writes a height, so tries 4 to 40 probe from 7.5. That is below 10, so
    // the water is asked, and with no water answer the aim stays at 7.5.
    std::vector<sim::GroundAnswer> neverButWritten = Failures(40);
    neverButWritten[2].written = 7.5f;
    cases.push_back({.name = "NeverFoundKeepsWhatAFailedTryWroteAndAsksForWater",
                     .ground = neverButWritten,
                     .probes = 40, .waterQuery = true, .aimHeight = 7.5f});
    // The queued water height of 3 is bait: were the limit inclusive, the aim would move from 10
    // to 3.
    cases.push_back({.name = "GroundExactly10AsksNoWater",
                     .ground = {{true, 10.0f}}, .water = 3.0f,
                     .probes = 1, .waterQuery = false, .aimHeight = 10.0f});
    cases.push_back({.name = "GroundBelow10OverWaterAimsAtTheWater",
                     .ground = {{true, 9.75f}}, .water = 4.25f,
                     .probes = 1, .waterQuery = true, .aimHeight = 4.25f});
    cases.push_back({.name = "GroundBelow10WithoutWaterAimsAtTheGround",
                     .ground = {{true, -3.5f}},
                     .probes = 1, .waterQuery = true, .aimHeight = -3.5f});
    // Every ordered comparison with NaN is false, so a test written as "below 10" would skip the
    // water here, while "not at least 10" asks for it.
    cases.push_back({.name = "NaNGroundIsNotAtLeast10SoTheWaterIsAsked",
                     .ground = {{true, kNaN}}, .water = 4.25f,
                     .probes = 1, .waterQuery = true, .aimHeight = 4.25f});
    cases.push_back({.name = "NaNHatchPositionStillProbesTheGround",
                     .ground = {{true, 25.0f}}, .nanHatch = true,
                     .probes = 1, .waterQuery = false, .aimHeight = 25.0f});
    cases.push_back({.name = "NaNHatchPositionStillRetriesUpTo40Times",
                     .ground = never, .nanHatch = true,
                     .probes = 40, .waterQuery = false, .aimHeight = 800.0f});
    // The lead is the speed less 5, here 3.25 - 5 = -1.75, so the target lies behind the shot's
    // start.
    cases.push_back({.name = "SpeedBelow5GivesANegativeLeadAndShotSpeed",
                     .ground = {{true, 25.0f}}, .speed = 3.25f,
                     .probes = 1, .waterQuery = false, .aimHeight = 25.0f});
    cases.push_back({.name = "SpeedExactly5GivesZeroLead",
                     .ground = {{true, 25.0f}}, .speed = 5.0f,
                     .probes = 1, .waterQuery = false, .aimHeight = 25.0f});
    cases.push_back({.name = "SecondReleaseHashesNothingAndRequestsNothingLoaded",
                     .ground = {{true, 25.0f}}, .earlierReleases = 1,
                     .probes = 1, .waterQuery = false, .aimHeight = 25.0f});
    cases.push_back({.name = "SecondReleaseWhileStillLoadingRequestsAgain",
                     .ground = {{true, 25.0f}}, .earlierReleases = 1, .loadOnRequest = false,
                     .probes = 1, .waterQuery = false, .aimHeight = 25.0f});
    return cases;
}

// GoogleTest finds this by overload and prints the row's name in failure messages instead of the
// struct's raw bytes.
void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class Release : public SimTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(Release, MakesItsCallsInOrderAndAimsEveryShotToTheBit) {
    const ReleaseCase& c = GetParam();
    sim::SimVehicle& bomber = EnterBomber(kBomber, {100.0f, 200.0f, 300.0f}, 30.0f, c.speed);
    // A forward vector with a z the aim must ignore.
    bomber.forwardOverride = sim::Vec{0.38268343f, 0.9238795f, -0.25f};
    sim::world.loadOnRequest = c.loadOnRequest;
    // The earlier releases run before any answer is queued, so they use up none of this row's.
    // Their calls and waits are then cleared, since Trace reads both.
    for (int i = 0; i < c.earlierReleases; ++i) DropBombs(kBomber, 1);
    ClearCalls();
    sim::world.waits.clear();
    for (const sim::GroundAnswer& answer : c.ground) sim::world.groundAnswers.push_back(answer);
    // Queued even when the row has no water, so that an answer still in the queue afterwards
    // proves the water was not asked.
    sim::world.waterAnswers.push_back(c.water);
    // The aircraft flies on while the release waits: every salvo sees new bones.
    sim::world.onFrame = [](sim::World& w) {
        sim::Vec& p = w.vehicles[kBomber].position;
        p = {p.x + 0.75f, p.y + 1.25f, p.z - 0.125f};
    };
    if (c.nanHatch) {
        // The flag lives on the heap because the handler outlives this block and its copies must
        // share it. It limits the NaN to the first bone position; the salvos still get real ones.
        auto asked = std::make_shared<bool>(false);
        sim::world.answerNative = [asked](const sim::CallRecord& call, uint64_t* result) {
            if (*asked || std::string(call.Name()) != "GET_WORLD_POSITION_OF_ENTITY_BONE") return false;
            *asked = true;
            result[0] = result[1] = result[2] = FloatBits(kNaN);
            return true;
        };
    }

    DropBombs(kBomber, 1);

    std::vector<std::string> expected = {"GET_ENTITY_BONE_INDEX_BY_NAME",
                                         "GET_ENTITY_BONE_INDEX_BY_NAME",
                                         "GET_WORLD_POSITION_OF_ENTITY_BONE"};
    for (int i = 0; i < c.probes; ++i) {
        // The wait stands between attempts only: 40 probes make 39 waits.
        if (i > 0) expected.push_back("wait 5");
        expected.push_back("GET_GROUND_Z_FOR_3D_COORD");
    }
    if (c.waterQuery) expected.push_back("GET_WATER_HEIGHT_NO_WAVES");
    // Four weapon names and four model names, hashed on the first release only.
    if (c.earlierReleases == 0) expected.insert(expected.end(), 8, "GET_HASH_KEY");
    // An earlier release has already loaded both assets, unless requests do not load them in this
    // row.
    bool requests = c.earlierReleases == 0 || !c.loadOnRequest;
    expected.push_back("HAS_MODEL_LOADED");
    if (requests) expected.push_back("REQUEST_MODEL");
    expected.push_back("HAS_WEAPON_ASSET_LOADED");
    if (requests) expected.push_back("REQUEST_WEAPON_ASSET");
    for (int salvo = 0; salvo < 10; ++salvo) {
        expected.insert(expected.end(), {"GET_WORLD_POSITION_OF_ENTITY_BONE",
                                         "GET_WORLD_POSITION_OF_ENTITY_BONE", "GET_ENTITY_SPEED",
                                         "GET_ENTITY_FORWARD_VECTOR", kShoot, kShoot, "wait 50"});
    }
    // Must stop the test on a mismatch, because the checks below index the calls by their fixed
    // positions.
    ASSERT_EQ(Trace(), expected);

    const auto& calls = sim::world.calls;
    EXPECT_EQ(calls[0].Text(1), "door_hatch_l");
    EXPECT_EQ(calls[1].Text(1), "door_hatch_r");
    EXPECT_EQ(calls[2].Int(1), kLeftBone);
    sim::Vec l0 = calls[2].ResultVec();

    // Each attempt probes under the left hatch from the height the previous one left.
    float h = 800.0f;
    std::vector<const sim::CallRecord*> probes = CallsNamed("GET_GROUND_Z_FOR_3D_COORD");
    for (size_t i = 0; i < probes.size(); ++i) {
        // Compared as bits, since a NaN hatch position would never equal itself as a float.
        EXPECT_EQ(probes[i]->args[0], FloatBits(l0.x)) << "attempt " << i;
        EXPECT_EQ(probes[i]->args[1], FloatBits(l0.y)) << "attempt " << i;
        EXPECT_EQ(probes[i]->args[2], FloatBits(h)) << "attempt " << i;
        EXPECT_EQ(probes[i]->args[4], 0u) << "attempt " << i;
        EXPECT_EQ(probes[i]->args[5], 0u) << "attempt " << i;
        // Follows a successful answer as well as a failed one, so after the loop h is the height
        // the water query must start from.
        if (c.ground[i].written) h = *c.ground[i].written;
    }
    // In the rows that give up after 40 tries, the 41st answer must still be queued.
    EXPECT_EQ(sim::world.groundAnswers.size(), c.ground.size() - probes.size());
    if (c.waterQuery) {
        const sim::CallRecord* water = CallsNamed("GET_WATER_HEIGHT_NO_WAVES").at(0);
        EXPECT_EQ(water->args[0], FloatBits(l0.x));
        EXPECT_EQ(water->args[1], FloatBits(l0.y));
        EXPECT_EQ(water->args[2], FloatBits(h));
    } else {
        EXPECT_EQ(sim::world.waterAnswers.size(), 1u);
    }

    EXPECT_EQ(plugin.bombWeaponHashes.size(), 4u);
    EXPECT_EQ(plugin.bombModelHashes.size(), 4u);
    Hash weapon = plugin.bombWeaponHashes[0];
    EXPECT_EQ(plugin.currentBombWeaponHash, weapon);
    if (requests) {
        const sim::CallRecord* asset = CallsNamed("REQUEST_WEAPON_ASSET").at(0);
        EXPECT_EQ(asset->Unsigned(0), weapon);
        EXPECT_EQ(asset->Int(1), 31);
        EXPECT_EQ(asset->Int(2), 0);
        EXPECT_EQ(CallsNamed("REQUEST_MODEL").at(0)->Unsigned(0), plugin.bombModelHashes[0]);
    }

    // Work each salvo out again from what the game answered, in single precision.
    size_t first = calls.size() - 10 * 6;
    sim::Vec previousLeft{};
    for (int salvo = 0; salvo < 10; ++salvo) {
        // Each salvo is six calls: left bone, right bone, speed, forward vector and two shots.
        // Waits are not among the calls, so the stride stays six.
        const sim::CallRecord* s = &calls[first + 6 * salvo];
        EXPECT_EQ(s[0].Int(1), kLeftBone);
        EXPECT_EQ(s[1].Int(1), kRightBone);
        sim::Vec left = s[0].ResultVec();
        sim::Vec right = s[1].ResultVec();
        float lead = s[2].ResultFloat(0) - 5.0f;
        sim::Vec forward = s[3].ResultVec();
        // The shots start a quarter of the way in from each hatch: with left at 0 and right at 4,
        // m is 2, a is 1 and b is 3. Keep the halving in two steps, as another formula may round
        // differently and the comparison is to the bit.
        sim::Vec m{(left.x + right.x) * 0.5f, (left.y + right.y) * 0.5f, (left.z + right.z) * 0.5f};
        sim::Vec a{(m.x + left.x) * 0.5f, (m.y + left.y) * 0.5f, (m.z + left.z) * 0.5f};
        sim::Vec b{(m.x + right.x) * 0.5f, (m.y + right.y) * 0.5f, (m.z + right.z) * 0.5f};
        // Both shots share this target, which is led from the left start point a. Its height is
        // the row's, so the forward vector's z plays no part.
        sim::Vec t{forward.x * lead + a.x, forward.y * lead + a.y, c.aimHeight};
        if (salvo > 0) {
            EXPECT_NE(FloatBits(left.y), FloatBits(previousLeft.y)) << "stale bones, salvo " << salvo;
        }
        previousLeft = left;
        for (int shot = 0; shot < 2; ++shot) {
            const sim::Vec& from = shot == 0 ? a : b;
            std::vector<uint64_t> args = {
                FloatBits(from.x), FloatBits(from.y), FloatBits(from.z),
                FloatBits(t.x), FloatBits(t.y), FloatBits(t.z),
                10000, 0, weapon, 1, 1, 0, FloatBits(lead), 0, 1, 1, 1, 1, 0, 0, 0};
            EXPECT_EQ(s[4 + shot].args, args) << "salvo " << salvo << " shot " << shot;
        }
    }
    EXPECT_TRUE(sim::world.sounds.empty()) << "the sound is the tick's, after the release";
}

INSTANTIATE_TEST_SUITE_P(Cases, Release, ::testing::ValuesIn(ReleaseCases()),
                         [](const ::testing::TestParamInfo<ReleaseCase>& row) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores only.
                             return std::string(row.param.name);
                         });

class ReleaseInGame : public SimTest {};

// Runs the release through the plug-in's own loop with a held button, where the test above calls
// it directly.
TEST_F(ReleaseInGame, EachStickIsLoggedFirstAndFollowedByItsSound) {
    WriteConfig(kDefaultControls);
    EnterBomber();
    LoadAndStart();
    Press(kToggleBombing);
    ASSERT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
    std::vector<std::string> log = LogLines();
    // One failed ground probe parks the release in its retry wait before any shot.
    sim::world.groundAnswers.push_back({false, std::nullopt});

    Hold(kVehAttack);  // one stick after another
    // Stops while the release sits in its 5 ms retry wait. The frame limit keeps a release that
    // never starts from hanging the test; the assertion after the loop then reports it.
    for (int frame = 0; frame < 50 && sim::world.waits.back().milliseconds != 5; ++frame) {
        sim::AdvanceFrame();
    }
    ASSERT_EQ(sim::world.waits.back().milliseconds, 5u);
    // The line is already in the log while no shot has been fired, which shows that it is written
    // first.
    log.push_back("drop bombs on target");
    EXPECT_EQ(LogLines(), log);
    EXPECT_TRUE(CallsNamed(kShoot).empty());

    // The button stays held until the second sound and is then let go before a third stick can
    // begin; the time that follows would expose one.
    for (int frame = 0; frame < 500 && sim::world.sounds.size() < 2; ++frame) sim::AdvanceFrame();
    LetGo(kVehAttack);
    AdvanceMs(1500);

    log.push_back("drop bombs on target");
    EXPECT_EQ(LogLines(), log);
    std::vector<const sim::CallRecord*> shots = CallsNamed(kShoot);
    // Two sticks of ten salvos with two shots each.
    ASSERT_EQ(shots.size(), 40u);
    ASSERT_EQ(sim::world.sounds.size(), 2u);
    for (size_t stick = 0; stick < 2; ++stick) {
        const sim::SoundCall& sound = sim::world.sounds[stick];
        EXPECT_EQ(sound.name, 101u);
        EXPECT_EQ(sound.module, OwnModule());
        EXPECT_EQ(sound.flags, 0x40005u);
        // Shots 19 and 39 are the last of their sticks.
        const sim::CallRecord* last = shots[20 * stick + 19];
        EXPECT_GT(sound.frame, last->frame) << "stick " << stick;
        // The wait after the last salvo has to pass before the sound plays.
        EXPECT_GE(sound.clockMs, last->clockMs + 50) << "stick " << stick;
        // Only the first stick has a successor: shot 20 opens the second stick, and there is no
        // shot 40.
        if (stick == 0) {
            EXPECT_LT(sound.clockMs, shots[20]->clockMs);
        }
    }
}

}  // namespace
