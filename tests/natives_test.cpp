// The calling convention: what reaches the host's slots, and how results are read.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>

#include "host/natives.h"
#include "tests/sim_fixture.h"

namespace {

TEST(SlotPacking, IntsFloatsAndFlagsFillTheLowHalfAndPointersTheWholeSlot) {
    const char* text = "door_hatch_l";
    float out = 0.0f;
    // The casts fix the type that PackSlot sees. For -1 the expected slot is 0x00000000FFFFFFFF:
    // widening the int with its sign would fill the high half with ones as well. Floats are
    // compared as bit patterns, because -0.0f equals 0.0f as a number and a lost sign bit would go
    // unnoticed.
    struct Row {
        const char* shows;
        uint64_t packed;
        uint64_t expected;
    } rows[] = {
        {"minus one keeps the high half zero", PackSlot(int32_t{-1}), 0x00000000FFFFFFFFull},
        {"most negative int", PackSlot(int32_t{INT32_MIN}), 0x0000000080000000ull},
        {"plain int", PackSlot(int32_t{47}), 47},
        {"hash with the top bit set", PackSlot(uint32_t{0xDEADBEEF}), 0x00000000DEADBEEFull},
        {"true is 1", PackSlot(true), 1},
        {"false is 0", PackSlot(false), 0},
        {"float as its single-precision bits", PackSlot(-15.0f), FloatBits(-15.0f)},
        {"negative zero keeps its sign bit", PackSlot(-0.0f), 0x80000000ull},
        {"string as the full pointer", PackSlot(text), reinterpret_cast<uintptr_t>(text)},
        {"out-pointer as the full pointer", PackSlot(static_cast<const void*>(&out)),
         reinterpret_cast<uintptr_t>(&out)},
    };
    for (const Row& row : rows) EXPECT_EQ(row.packed, row.expected) << row.shows;
}

TEST(NativeTable, FortyTwoDistinctHashesThatTheGameKnows) {
    // A set, so a hash entered twice in the table counts once and the total below falls short.
    std::set<uint64_t> hashes;
    for (const NativeInfo& info : nativeTable) {
        hashes.insert(info.hash);
        int index = sim::FindNative(info.hash);
        // Must stop the test on failure, since a negative index would be used on the signature
        // array in the next line.
        ASSERT_GE(index, 0) << info.name;
        EXPECT_STREQ(sim::nativeSignatures[index].name, info.name);
    }
    EXPECT_EQ(hashes.size(), 42u);
    // Both sides are held to the same number, so a native added to only one of them is noticed
    // here.
    EXPECT_EQ(sim::nativeSignatureCount, 42);
}

class NativeResults : public SimTest {};

TEST_F(NativeResults, ArgumentsArriveInPushOrderWithTheirTexts) {
    Cam cam = CREATE_CAM("DEFAULT_SCRIPTED_FLY_CAMERA", true);
    ATTACH_CAM_TO_VEHICLE_BONE(cam, 7, -1, true, -15.0f, 0.0f, 0.0f, 0.0f, -50.0f, -3.0f, true);
    GET_ENTITY_BONE_INDEX_BY_NAME(7, "door_hatch_r");
    // One record per native call, in the order of the calls above; the indices 0 to 2 below rely
    // on it.
    ASSERT_EQ(sim::world.calls.size(), 3u);
    EXPECT_EQ(sim::world.calls[0].Text(0), "DEFAULT_SCRIPTED_FLY_CAMERA");
    const sim::CallRecord& attach = sim::world.calls[1];
    // Each argument takes one slot in the order written, so the -1 in third place is args[2],
    // -15.0f is slot 4, -50.0f slot 8 and the closing true slot 10.
    ASSERT_EQ(attach.args.size(), 11u);
    EXPECT_EQ(attach.args[2], 0x00000000FFFFFFFFull);
    EXPECT_EQ(attach.Float(4), -15.0f);
    EXPECT_EQ(attach.Float(8), -50.0f);
    EXPECT_EQ(attach.args[10], 1u);
    EXPECT_EQ(sim::world.calls[2].Text(1), "door_hatch_r");
}

TEST_F(NativeResults, BooleansAreTrueOnlyWhenExactlyOneSaveTheThreeQueries) {
    // The world's own answers; the raw slots a game may give follow below.
    EXPECT_FALSE(IS_CONTROL_PRESSED(0, 22));
    // The same call is made before and after the control is held, so only the world's state can
    // have changed the answer.
    sim::world.held.insert(22);
    EXPECT_TRUE(IS_CONTROL_PRESSED(0, 22));
    sim::world.loadedModels.insert(99);
    EXPECT_TRUE(HAS_MODEL_LOADED(99));
    EXPECT_FALSE(HAS_MODEL_LOADED(98));
}

// Every boolean native, fed raw result slots. Only the low half of slot 0
// counts; most natives take it as true only when it is 1, the three
// existence and loaded queries as false only when it is 0.
TEST_F(NativeResults, EveryBooleanReadsTheLowHalfOfSlot0ByItsOwnRule) {
    // The two rules agree on 0 and 1 and part on everything else: a low half of 2 is false under
    // the first and true under the second.
    enum Rule { TrueOnlyWhenOne, FalseOnlyWhenZero };
    float height = 0.0f;
    Hash weapon = 0;
    const struct Native {
        const char* name;
        Rule rule;
        // Some of the calls write through height and weapon, captured by reference, so those two
        // have to outlive the table. The arguments hardly matter, as the answer is dictated
        // further down.
        std::function<bool()> call;
    } natives[] = {
        {"IS_CONTROL_JUST_PRESSED", TrueOnlyWhenOne, [] { return IS_CONTROL_JUST_PRESSED(0, 69); }},
        {"IS_CONTROL_PRESSED", TrueOnlyWhenOne, [] { return IS_CONTROL_PRESSED(0, 69); }},
        {"ARE_BOMB_BAY_DOORS_OPEN", TrueOnlyWhenOne, [] { return ARE_BOMB_BAY_DOORS_OPEN(7); }},
        {"GET_GROUND_Z_FOR_3D_COORD", TrueOnlyWhenOne,
         [&] { return GET_GROUND_Z_FOR_3D_COORD(1.0f, 2.0f, 800.0f, &height, false, false); }},
        {"GET_WATER_HEIGHT_NO_WAVES", TrueOnlyWhenOne,
         [&] { return GET_WATER_HEIGHT_NO_WAVES(1.0f, 2.0f, 3.0f, &height); }},
        {"GET_CURRENT_PED_VEHICLE_WEAPON", TrueOnlyWhenOne,
         [&] { return GET_CURRENT_PED_VEHICLE_WEAPON(1, &weapon); }},
        {"IS_VEHICLE_WEAPON_DISABLED", TrueOnlyWhenOne,
         [] { return IS_VEHICLE_WEAPON_DISABLED(0x5D6660ABu, 7, 1); }},
        {"DOES_ENTITY_EXIST", FalseOnlyWhenZero, [] { return DOES_ENTITY_EXIST(7); }},
        {"HAS_MODEL_LOADED", FalseOnlyWhenZero, [] { return HAS_MODEL_LOADED(0x9AF0B90Cu); }},
        {"HAS_WEAPON_ASSET_LOADED", FalseOnlyWhenZero, [] { return HAS_WEAPON_ASSET_LOADED(0x9AF0B90Cu); }},
    };
    // Each slot value carries the expected reading under both rules. 3 catches a test of the
    // lowest bit alone; 0x100000001 and 0x100000000 catch a reader that looks at all 64 bits,
    // since their low halves are 1 and 0.
    const struct Answer {
        const char* shows;
        uint64_t slot;
        bool trueOnlyWhenOne;
        bool falseOnlyWhenZero;
    } answers[] = {
        {"0", 0, false, false},
        {"1", 1, true, true},
        {"2: neither 1 nor 0", 2, false, true},
        {"3: its low bit is 1, but it is not 1", 3, false, true},
        {"0xFFFFFFFF: -1 as a 32-bit int, not zero", 0xFFFFFFFFull, false, true},
        {"a high bit over 1: the low half is 1", 0x100000001ull, true, true},
        {"a high bit over 0: the low half is 0", 0x100000000ull, false, false},
    };
    // Keeps the table above complete: a native whose signature returns a boolean but which has no
    // row fails here by name, instead of going untested.
    for (int i = 0; i < sim::nativeSignatureCount; ++i) {
        const sim::NativeSignature& sig = sim::nativeSignatures[i];
        if (sig.result != sim::Result::Bool) continue;
        EXPECT_TRUE(std::any_of(std::begin(natives), std::end(natives),
                                [&](const Native& n) { return std::strcmp(n.name, sig.name) == 0; }))
            << sig.name << " returns a boolean and has no row";
    }

    uint64_t slot = 0;
    // The hook holds slot by reference, so it is installed once and gives whatever value the loop
    // stored last.
    sim::world.answerNative = [&slot](const sim::CallRecord&, uint64_t* result) {
        result[0] = slot;
        return true;
    };
    for (const Native& native : natives) {
        for (const Answer& answer : answers) {
            // Has to be stored before the call, because the hook reads it while the native runs.
            slot = answer.slot;
            bool read = native.call();
            // Makes sure the row's function called the native it is named after; otherwise the
            // result would be judged by another native's rule.
            ASSERT_STREQ(sim::world.calls.back().Name(), native.name);
            // Ten natives with seven answers each give 70 readings. For the slot 0xFFFFFFFF,
            // IS_CONTROL_PRESSED must read false and DOES_ENTITY_EXIST true.
            EXPECT_EQ(read, native.rule == TrueOnlyWhenOne ? answer.trueOnlyWhenOne : answer.falseOnlyWhenZero)
                << native.name << " answering " << answer.shows;
        }
    }
}

TEST_F(NativeResults, VectorResultsAndOutParametersUseTheGameLayout) {
    sim::SimVehicle& v = sim::AddBomber(7, {1.5f, -2.25f, 300.0f}, 0.0f, 0.0f);
    Vector3 position = GET_ENTITY_COORDS(7, false);
    // The game's fillers are in the high halves of the slots; the values in the low.
    ASSERT_NE(sim::world.calls.back().result[2] >> 32, 0u);
    // Exact comparison is fine here: 1.5, -2.25 and 300 have exact float forms and are only
    // carried across, not calculated with.
    EXPECT_EQ(position.x, 1.5f);
    EXPECT_EQ(position.y, -2.25f);
    EXPECT_EQ(position.z, 300.0f);

    Vector3 minimum, maximum;
    GET_MODEL_DIMENSIONS(v.model, &minimum, &maximum);
    // One value from each out-parameter, and from different axes, so swapped pointers or a wrong
    // spacing of the fields would show.
    EXPECT_EQ(minimum.z, -2.0f);
    EXPECT_EQ(maximum.y, 10.0f);
}

// The game's check on the fillers of vector out-parameters, which is what
// holds the plug-in to building its vectors with zero fillers.
TEST_F(NativeResults, TheGameRefusesAVectorBuiltWithFillersButTakesItsOwnBack) {
    sim::AddBomber(7, {100.0f, 200.0f, 300.0f}, 0.0f, 0.0f);
    // Two answers, one for each of the two probes started below.
    sim::world.probeAnswers = {{true, {100.0f, 180.0f, 290.0f}}, {true, {100.0f, 170.0f, 290.0f}}};
    int32_t hit = 0;
    Vector3 endPoint, normal;
    Entity entity = 0;
    GET_SHAPE_TEST_RESULT(START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE(0, 0, 0, 1, 1, 1, -1, 7, 0),
                          &hit, &endPoint, &normal, &entity);
    // If the game left the fillers at zero, handing the vector back would prove nothing about its
    // own fillers being accepted.
    ASSERT_NE(endPoint.xFiller, 0u) << "the game writes fillers";
    // Handed back with what the game left in them: taken.
    GET_SHAPE_TEST_RESULT(START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE(0, 0, 0, 1, 1, 1, -1, 7, 0),
                          &hit, &endPoint, &normal, &entity);
    EXPECT_TRUE(sim::world.errors.empty());

    Vector3 built;
    // A single non-zero filler is enough to be refused, even with the coordinates untouched.
    built.zFiller = 1;
    // endPoint still carries the game's fillers and goes in beside the built vector. Exactly one
    // error therefore means that only the built one was refused.
    GET_MODEL_DIMENSIONS(0, &built, &endPoint);
    ASSERT_EQ(sim::world.errors.size(), 1u);
    EXPECT_EQ(sim::world.errors[0], "GET_MODEL_DIMENSIONS: dirty vector filler");
    // The refusal was provoked on purpose, so it is not left standing among the world's errors.
    sim::world.errors.clear();
}

}  // namespace
