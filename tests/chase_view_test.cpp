// Keeping the chase view clear: when the probes run, where the camera goes
// when a line is blocked, and the "matrix rotated" line.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/natives.h"
#include "tests/sim_fixture.h"

namespace {

// Three different coordinates, so a swapped axis shows. kNearer and the rows of kBranches are
// computed from this value, and objects at namespace scope are initialised from top to bottom, so
// it has to stay above them.
const sim::Vec kAircraft{100.0f, 200.0f, 300.0f};
// AddBomber's box (max y 10.0, min z -2.0) puts the full chase offset here.
constexpr float kOffsetY = -50.0f;
constexpr float kOffsetZ = -3.0f;

// A float result is the low half of its slot; the game may fill the high half.
uint64_t Low(uint64_t slot) { return static_cast<uint32_t>(slot); }

// Adds the offset along the world axes without turning it by the heading. That is enough for
// placing the camera, because the comparison with the full distance depends on length alone.
sim::Vec Behind(float y, float z) { return {kAircraft.x, kAircraft.y + y, kAircraft.z + z}; }
// On the line from the aircraft to its full chase position, this much nearer.
sim::Vec ShortOfTheFullDistance(float metres) {
    // The full length is sqrt(2500 + 9), about 50.09. For 0.5 metres less the scale is 49.59 /
    // 50.09, about 0.990, which gives a y offset near -49.50 and a z offset near -2.97.
    const float full = std::sqrt(kOffsetY * kOffsetY + kOffsetZ * kOffsetZ);
    const float scale = (full - metres) / full;
    return Behind(kOffsetY * scale, kOffsetZ * scale);
}
// Nearer than the full chase distance, and off to one side so that no
// coordinate of the camera stands in for the aircraft's.
const sim::Vec kNearer{kAircraft.x + 3.0f, kAircraft.y - 19.0f, kAircraft.z - 2.5f};

// The full chase position V + R, turned by the heading in single precision.
sim::Vec FullChasePosition(float heading, uint32_t radiansPerDegreeBits) {
    // The constant arrives as a bit pattern, so a test can name one exact float and also its
    // neighbour. The float overloads of sin and cos below matter too: working in double would
    // round differently, and the callers compare bits.
    float radians = heading * BitsFloat(radiansPerDegreeBits);
    float s = std::sin(radians);
    float c = std::cos(radians);
    return {kAircraft.x + -(s * kOffsetY), kAircraft.y + c * kOffsetY, kAircraft.z + kOffsetZ};
}

class ChaseView : public SimTest {
protected:
    // In bombing mode with the chase camera up and its start-up calls forgotten.
    void Fly(float heading) {
        // The log is opened before anything can write to it, and the calls are cleared last, so
        // index 0 of the record is the first call that UpdateChaseView makes.
        OpenLog();
        EnterBomber(kBomber, kAircraft, heading);
        StartBomberCamera(kBomber);
        ClearCalls();
    }
};

// By default the chase camera is up, nearer than the full distance.
struct Branch {
    // Doubles as the test's name through the generator below, so it has to be unique and hold only
    // letters, digits and underscores.
    const char* name;
    bool camera = true;
    bool bayView = false;
    sim::Vec cameraAt = kNearer;
    std::vector<sim::ProbeAnswer> probes;  // one more than used shows no extra probe
    // A game that writes this hit at every fetch and nothing else: no end
    // point, no normal, no entity.
    std::optional<int32_t> writesOnlyHit = std::nullopt;
    // What must follow.
    std::vector<std::string> after;  // calls after the first probe's common part
    size_t lines;                    // "matrix rotated" lines
};

// The order is part of the check, and the branch test reads calls[0], [1], [2] and [7] by their
// place in this list. A new entry in the middle means changing those indexes.
const std::vector<std::string> kFirstProbe = {"GET_ENTITY_MODEL",
                                              "GET_ENTITY_COORDS",
                                              "GET_CAM_COORD",
                                              "START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE",
                                              "VDIST",
                                              "GET_SHAPE_TEST_RESULT",
                                              "GET_MODEL_DIMENSIONS",
                                              "GET_ENTITY_HEADING"};
const sim::ProbeAnswer kClear{false, {}};
// The two blocked points differ in all three coordinates, so the reattach shows which probe's
// point was used.
const sim::ProbeAnswer kBlockedFirst{true, {104.5f, 171.25f, 296.5f}};
const sim::ProbeAnswer kBlockedSecond{true, {118.0f, 168.75f, 297.25f}};

const Branch kBranches[] = {
    {.name = "NoCameraDoesNothing", .camera = false,
     .probes = {kBlockedFirst},
     .after = {}, .lines = 0},
    {.name = "BayViewDoesNothing", .bayView = true,
     .probes = {kBlockedFirst},
     .after = {}, .lines = 0},
    {.name = "FirstBlockedReattachesAboveTheBlockedPoint",
     .probes = {kBlockedFirst, kBlockedSecond},
     .after = {"GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS", "ATTACH_CAM_TO_VEHICLE_BONE"}, .lines = 0},
    {.name = "FirstClearAtExactlyTheFullDistanceDoesNothing", .cameraAt = Behind(kOffsetY, kOffsetZ),
     .probes = {kClear, kBlockedSecond},
     .after = {"VMAG"}, .lines = 0},
    {.name = "FirstClearHalfAMetreShortOfTheFullDistanceLogsAndProbesAgain",
     .cameraAt = ShortOfTheFullDistance(0.5f),
     .probes = {kClear, kClear, kBlockedSecond},
     .after = {"VMAG", "START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE", "GET_SHAPE_TEST_RESULT"},
     .lines = 1},
    {.name = "FirstClearBeyondTheFullDistanceDoesNothing", .cameraAt = Behind(-60.0f, -3.0f),
     .probes = {kClear, kBlockedSecond},
     .after = {"VMAG"}, .lines = 0},
    {.name = "NearerAndSecondBlockedReattachesAboveTheSecondPoint",
     .probes = {kClear, kBlockedSecond},
     .after = {"VMAG", "START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE", "GET_SHAPE_TEST_RESULT",
               "GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS", "ATTACH_CAM_TO_VEHICLE_BONE"},
     .lines = 1},
    {.name = "NearerAndSecondClearOnlyLogs",
     .probes = {kClear, kClear, kBlockedSecond},
     .after = {"VMAG", "START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE", "GET_SHAPE_TEST_RESULT"},
     .lines = 1},
    {.name = "AHitOf2IsNeitherClearNorBlocked",
     .probes = {kBlockedFirst, kBlockedSecond}, .writesOnlyHit = 2,
     .after = {}, .lines = 0},
    {.name = "AHitOfMinus1IsNeitherClearNorBlocked",
     .probes = {kBlockedFirst, kBlockedSecond}, .writesOnlyHit = -1,
     .after = {}, .lines = 0},
    {.name = "BlockedWithoutAnEndPointLiftsTheZeroedPoint",
     .probes = {kBlockedFirst, kBlockedSecond}, .writesOnlyHit = 1,
     .after = {"GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS", "ATTACH_CAM_TO_VEHICLE_BONE"}, .lines = 0},
};

void PrintTo(const Branch& b, std::ostream* os) { *os << b.name; }

class ChaseBranch : public ChaseView, public ::testing::WithParamInterface<Branch> {};

TEST_P(ChaseBranch, CallsLogsAndPlacesTheCameraAsItsNameSays) {
    const Branch& b = GetParam();
    // At 30 degrees sine and cosine are both non-zero and different, so a swapped or dropped term
    // in the rotation changes the second probe's end point.
    const float heading = 30.0f;
    Fly(heading);
    // Clears only the plug-in's handle, after Fly has started a camera, since 0 is how the plug-in
    // knows that it has none.
    if (!b.camera) plugin.bomberCam = 0;
    plugin.bayView = b.bayView;
    sim::world.camCoordOverride = b.cameraAt;
    for (const sim::ProbeAnswer& probe : b.probes) sim::world.probeAnswers.push_back(probe);
    if (b.writesOnlyHit) {
        // Answers the result fetch by writing just the hit through its first out-pointer;
        // returning false leaves other natives to the simulation. The end point then keeps
        // whatever the plug-in put there beforehand. The hit is captured by value.
        sim::world.answerNative = [hit = *b.writesOnlyHit](const sim::CallRecord& call, uint64_t*) {
            if (std::string(call.Name()) != "GET_SHAPE_TEST_RESULT") return false;
            *reinterpret_cast<int32_t*>(static_cast<uintptr_t>(call.args[1])) = hit;
            return true;
        };
    }

    UpdateChaseView(kBomber);

    std::vector<std::string> expected;
    // Without a camera, or in the bay view, the list stays empty: not even the aircraft's position
    // may be asked for.
    if (b.camera && !b.bayView) expected = kFirstProbe;
    expected.insert(expected.end(), b.after.begin(), b.after.end());
    ASSERT_EQ(CallNames(), expected);
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(lines.size(), b.lines);
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("matrix rotated {", 0), 0u) << line;
    std::vector<const sim::CallRecord*> starts =
        CallsNamed("START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE");
    // Each started probe takes one queued answer. The rows queue one more than they need, so an
    // extra probe would leave too few.
    EXPECT_EQ(sim::world.probeAnswers.size(), b.probes.size() - starts.size());
    // The rows that expect no calls end here, because the checks below index into the record.
    if (expected.empty()) return;

    const auto& calls = sim::world.calls;
    // The calls that find the aircraft, its camera and its box, argument for argument.
    const uint64_t cam = static_cast<uint32_t>(plugin.bomberCam);
    EXPECT_EQ(calls[0].args, (std::vector<uint64_t>{kBomber})) << "GET_ENTITY_MODEL";
    EXPECT_EQ(calls[1].args, (std::vector<uint64_t>{kBomber, 0})) << "GET_ENTITY_COORDS";
    EXPECT_EQ(calls[2].args, (std::vector<uint64_t>{cam})) << "GET_CAM_COORD";
    EXPECT_EQ(calls[7].args, (std::vector<uint64_t>{kBomber})) << "GET_ENTITY_HEADING";
    const sim::CallRecord* box = CallsNamed("GET_MODEL_DIMENSIONS")[0];
    EXPECT_EQ(box->Unsigned(0), calls[0].result[0]);
    EXPECT_NE(box->args[1], 0u);
    EXPECT_NE(box->args[2], 0u);
    EXPECT_NE(box->args[1], box->args[2]) << "one corner each";
    // Each fetch asks for the probe just started, into the same four out-values.
    std::vector<const sim::CallRecord*> fetches = CallsNamed("GET_SHAPE_TEST_RESULT");
    ASSERT_EQ(fetches.size(), starts.size());
    // Skips the probe handle in slot 0 and keeps the addresses of the out-values, to compare them
    // across both fetches.
    const std::vector<uint64_t> into(fetches[0]->args.begin() + 1, fetches[0]->args.end());
    EXPECT_EQ(std::set<uint64_t>(into.begin(), into.end()).size(), 4u) << "four distinct out-values";
    EXPECT_EQ(std::count(into.begin(), into.end(), 0u), 0);
    for (size_t i = 0; i < fetches.size(); ++i) {
        // Only the low 32 bits of the result slot carry the handle, so the high half is cut off
        // before comparing.
        EXPECT_EQ(fetches[i]->args[0], Low(starts[i]->result[0])) << "fetch " << i;
        EXPECT_EQ(std::vector<uint64_t>(fetches[i]->args.begin() + 1, fetches[i]->args.end()), into)
            << "fetch " << i;
    }

    const sim::Vec c = b.cameraAt;
    const std::vector<uint64_t> first = {FloatBits(kAircraft.x), FloatBits(kAircraft.y),
                                         FloatBits(kAircraft.z), FloatBits(c.x),
                                         FloatBits(c.y), FloatBits(c.z),
                                         0xFFFFFFFFu, kBomber, 0};
    // These are raw slots, so floats must match bit for bit, and 0.0 and -0.0 would differ here.
    // The -1 appears as 0xFFFFFFFF because it fills just 32 bits of its slot.
    EXPECT_EQ(starts[0]->args, first);
    EXPECT_EQ(CallsNamed("VDIST")[0]->args,
              std::vector<uint64_t>(first.begin(), first.begin() + 6));
    EXPECT_EQ(CallsNamed("GET_MODEL_DIMENSIONS")[0]->Unsigned(0), calls[0].result[0]);
    for (const sim::CallRecord* vmag : CallsNamed("VMAG")) {
        EXPECT_EQ(vmag->args,
                  (std::vector<uint64_t>{FloatBits(0.0f), FloatBits(kOffsetY), FloatBits(kOffsetZ)}));
    }
    // True only for the row at exactly the full distance. It proves that both lengths come out as
    // the same float; otherwise rounding could turn that row into a second test of nearer or
    // farther.
    if (b.cameraAt.y == kAircraft.y + kOffsetY) {
        EXPECT_EQ(CallsNamed("VDIST")[0]->result[0], CallsNamed("VMAG")[0]->result[0])
            << "the camera must sit at exactly the full chase distance";
    }
    if (starts.size() == 2) {
        // The second probe aims at the full chase point and not at the camera. At 30 degrees that
        // is x = 100 + 0.5 * 50 = 125, y = 200 - 43.3 = 156.7 and z = 297.
        sim::Vec t = FullChasePosition(heading, 0x3C8EFA36u);
        EXPECT_EQ(starts[1]->args, (std::vector<uint64_t>{FloatBits(kAircraft.x), FloatBits(kAircraft.y),
                                                          FloatBits(kAircraft.z), FloatBits(t.x),
                                                          FloatBits(t.y), FloatBits(t.z),
                                                          0xFFFFFFFFu, kBomber, 0}));
    }

    std::vector<const sim::CallRecord*> offsets =
        CallsNamed("GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS");
    if (offsets.empty()) return;
    // Of the rows that write only a hit, just the one with hit 1 gets this far, and its point is
    // the zeroed one. Otherwise the number of probes tells which blocked point was used.
    const sim::Vec p = b.writesOnlyHit     ? sim::Vec{}
                       : starts.size() == 1 ? kBlockedFirst.endPoint
                                            : kBlockedSecond.endPoint;
    // The 2 metres are added to the world z before the conversion to the aircraft's own axes:
    // 296.5 becomes 298.5, 297.25 becomes 299.25, and the zeroed point becomes 2.0.
    EXPECT_EQ(offsets[0]->args,
              (std::vector<uint64_t>{kBomber, FloatBits(p.x), FloatBits(p.y), FloatBits(p.z + 2.0f)}));
    const sim::CallRecord& attach = calls.back();
    // The converted offset goes straight into the attach on the same camera handle, with the chase
    // pitch of -15 unchanged. No new camera is created for this.
    EXPECT_EQ(attach.args,
              (std::vector<uint64_t>{static_cast<uint32_t>(plugin.bomberCam), kBomber, 0xFFFFFFFFu,
                                     1, FloatBits(-15.0f), FloatBits(0.0f), FloatBits(0.0f),
                                     Low(offsets[0]->result[0]), Low(offsets[0]->result[1]),
                                     Low(offsets[0]->result[2]), 1}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChaseBranch, ::testing::ValuesIn(kBranches),
                         [](const ::testing::TestParamInfo<Branch>& row) {
                             // Without this generator the cases would be known by number only, and
                             // a failure would not name its branch.
                             return std::string(row.param.name);
                         });

TEST_F(ChaseView, ANearerClearCallLogsItsMatrixLineAndProbesTheFullChasePoint) {
    // Shows that the hexadecimal pattern used below is the float written 0.017453294f in decimal.
    EXPECT_EQ(FloatBits(0.017453294f), 0x3C8EFA36u);
    struct Row {
        // The offset (0, -50) turns into x = 50 * sin and y = -50 * cos. At 200 degrees that is 50
        // * -0.342 = -17.1 and -50 * -0.940 = 47.0. Numbers are padded to five characters with one
        // decimal.
        float heading;
        const char* line;
    } rows[] = {
        {90.0f, "matrix rotated {   0.0, -50.0,  -3.0 } heading  90.0 to {  50.0,   0.0,  -3.0 }"},
        {45.0f, "matrix rotated {   0.0, -50.0,  -3.0 } heading  45.0 to {  35.4, -35.4,  -3.0 }"},
        {0.0f, "matrix rotated {   0.0, -50.0,  -3.0 } heading   0.0 to {   0.0, -50.0,  -3.0 }"},
        {200.0f, "matrix rotated {   0.0, -50.0,  -3.0 } heading 200.0 to { -17.1,  47.0,  -3.0 }"},
    };
    Fly(0.0f);
    sim::world.camCoordOverride = kNearer;
    std::vector<std::string> lines;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Turns the bomber already in flight. The camera and the log carry on from row to row, so
        // only the heading changes.
        sim::world.vehicles[kBomber].heading = row.heading;
        sim::world.probeAnswers = {kClear, kClear};
        ClearCalls();

        UpdateChaseView(kBomber);

        // The log is not cleared between rows, so the expected lines grow with it. Comparing all
        // of them also proves that each update writes exactly one.
        lines.push_back(row.line);
        EXPECT_EQ(LogLines(), lines);
        std::vector<const sim::CallRecord*> starts =
            CallsNamed("START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE");
        ASSERT_EQ(starts.size(), 2u);
        sim::Vec t = FullChasePosition(row.heading, 0x3C8EFA36u);
        EXPECT_EQ(starts[1]->args[3], FloatBits(t.x));
        EXPECT_EQ(starts[1]->args[4], FloatBits(t.y));
        EXPECT_EQ(starts[1]->args[5], FloatBits(t.z));
        EXPECT_TRUE(CallsNamed("ATTACH_CAM_TO_VEHICLE_BONE").empty());
    }
    // The end point tells the constant from its neighbour, the float nearest pi/180.
    for (float heading : {90.0f, 45.0f}) {
        // Guards the bit comparisons above: if both constants gave the same y at these headings,
        // those checks could not tell which one the plug-in uses.
        EXPECT_NE(FloatBits(FullChasePosition(heading, 0x3C8EFA36u).y),
                  FloatBits(FullChasePosition(heading, 0x3C8EFA35u).y))
            << heading;
    }
}

}  // namespace
