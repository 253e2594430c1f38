// The call trace: floats that read back as themselves, and the values the
// game wrote through each out-parameter.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "host/natives.h"
#include "tests/sim_fixture.h"

namespace {

// A VMAG call as the game records it, with these three floats and that result.
sim::CallRecord Vmag(float x, float y, float z, float length) {
    sim::CallRecord call;
    call.native = sim::Index(sim::NativeId::VMAG);
    // Arguments and result are kept as raw bits, so the sign of zero, the sign of a NaN and the
    // last bit of a float reach the printer unchanged.
    call.args = {FloatBits(x), FloatBits(y), FloatBits(z)};
    call.result[0] = FloatBits(length);
    return call;
}

// The three arguments and the result of a described VMAG call, as printed.
std::vector<std::string> Printed(const std::string& line) {
    std::vector<std::string> texts;
    std::string rest = line.substr(line.find('(') + 1);
    // Each turn cuts one argument at its comma or at the closing bracket, and the step of two
    // characters skips the comma and the blank after it. "VMAG(0, -50, -3) -> 50.08992" gives "0",
    // "-50" and "-3"; the bracket ends the loop, and the result is then taken from behind the
    // arrow.
    for (size_t end; (end = rest.find_first_of(",)")) != std::string::npos; rest = rest.substr(end + 2)) {
        texts.push_back(rest.substr(0, end));
        if (rest[end] == ')') break;
    }
    texts.push_back(line.substr(line.rfind("-> ") + 3));
    return texts;
}

// Reads a printed float back as the float it names.
uint32_t ReadBack(const std::string& text) { return FloatBits(std::strtof(text.c_str(), nullptr)); }

using Trace = SimTest;

TEST_F(Trace, FloatsPrintInTheFewestDigitsThatReadBackAsThemselvesWithoutAnExponent) {
    const float inf = std::numeric_limits<float>::infinity();
    // The length is recorded as given, not computed, so 0.1, -0.1 and 1.5 can go with 0.1. Near
    // 50, neighbouring floats lie about 0.0000038 apart: 50.08992 needs seven digits, the next one
    // up eight, 50.089924. The largest float prints all 39 digits of its exact value, yet the
    // smallest subnormal, about 1.4e-45, needs just a 1 in the 45th decimal place.
    struct Row {
        const char* shows;
        float x, y, z, length;
        const char* line;
    } rows[] = {
        {"whole numbers without a point, and the sign of zero", 0.0f, -0.0f, 130.0f, 130.0f,
         "VMAG(0, -0, 130) -> 130"},
        {"the chase distance and its float neighbour above, which decide the chase view's branch",
         0.0f, -50.0f, -3.0f, 50.08992f, "VMAG(0, -50, -3) -> 50.08992"},
        {"the neighbour a last bit above prints apart", 0.0f, -50.0f, -3.0f,
         std::nextafter(50.08992f, inf), "VMAG(0, -50, -3) -> 50.089924"},
        {"a tenth, as short as it reads, not as the float's exact value", 0.1f, -0.1f, 1.5f, 0.1f,
         "VMAG(0.1, -0.1, 1.5) -> 0.1"},
        {"the largest float and the smallest subnormal, in full", std::numeric_limits<float>::max(),
         -std::numeric_limits<float>::denorm_min(), 0.0f, 0.0f,
         "VMAG(340282346638528859811704183484516925440, "
         "-0.000000000000000000000000000000000000000000001, 0) -> 0"},
        {"the values that are no numbers", std::numeric_limits<float>::quiet_NaN(),
         -std::numeric_limits<float>::quiet_NaN(), -inf, inf, "VMAG(nan, -nan, -inf) -> inf"},
    };
    for (const Row& row : rows) {
        std::string line = Described(Vmag(row.x, row.y, row.z, row.length));
        EXPECT_EQ(line, row.line) << row.shows;
    }
}

TEST_F(Trace, TwoFloatsALastBitApartNeverPrintAlikeAndEachReadsBackToTheBit) {
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same bit patterns on
    // each run, so a failure can be repeated. Drawing bits and not values spreads the samples over
    // signs and exponents alike.
    uint32_t bits = 0x9E3779B9u;
    for (int i = 0; i < 100000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        const float f = BitsFloat(bits);
        // About one pattern in 256 has all its exponent bits set and is an infinity or a NaN.
        // Those lack two distinct neighbours to compare, and the table above covers them.
        if (!std::isfinite(f)) continue;
        const float above = std::nextafter(f, std::numeric_limits<float>::infinity());
        const float below = std::nextafter(f, -std::numeric_limits<float>::infinity());
        std::vector<std::string> texts = Printed(Described(Vmag(below, f, above, f)));
        ASSERT_EQ(texts.size(), 4u) << Described(Vmag(below, f, above, f));
        SCOPED_TRACE(texts[1]);
        EXPECT_NE(texts[0], texts[1]);
        EXPECT_NE(texts[1], texts[2]);
        EXPECT_EQ(texts[1], texts[3]) << "an argument and a result print alike";
        // Bits are compared and not floats, because 0 and -0 are equal as floats: the float below
        // the smallest positive subnormal must come back as 0, and the one above its negative as
        // -0.
        EXPECT_EQ(ReadBack(texts[0]), FloatBits(below));
        EXPECT_EQ(ReadBack(texts[1]), FloatBits(f));
        EXPECT_EQ(ReadBack(texts[2]), FloatBits(above));
        EXPECT_EQ(texts[1].find_first_of("eE"), std::string::npos) << "no exponent";
    }
}

// A line-of-sight probe behind an aircraft at 300 m, and its result fetched
// into out-values the game must overwrite.
void ProbeAndFetch() {
    int32_t hit = 7;
    Vector3 end, normal;
    Entity entity = 7;
    // The inner call runs first, and its return value is the handle for the fetch, which the rows
    // expect to be 256. The fetch is therefore the last call made, the one the test describes.
    GET_SHAPE_TEST_RESULT(START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE(100.0f, 200.0f, 300.0f, 100.0f,
                                                                           150.0f, 297.0f, -1, 7, 0),
                          &hit, &end, &normal, &entity);
}

// What the game wrote through each out-parameter, as the plug-in calls it.
TEST_F(Trace, OutParametersShowWhatTheGameWroteThroughThem) {
    // The calls are stored as functions, not made while the table is built, because each has to
    // run after the world is reset for its own row. In the expected lines "&out=" with a value
    // means the game wrote there; a bare "&out" means it left the variable alone.
    struct Row {
        const char* shows;
        std::function<void()> call;  // the last call made is described
        const char* line;
    } rows[] = {
        {"a probe that hits: the flag, the end point, the normal and no entity",
         [] {
             sim::world.probeAnswers.push_back({true, {104.5f, 171.25f, 296.5f}});
             ProbeAndFetch();
         },
         "GET_SHAPE_TEST_RESULT(256, &out=true, &out=(104.5, 171.25, 296.5), &out=(0, 0, 1), &out=0)"},
        {"a probe that misses over flat land: the flag and zeros",
         ProbeAndFetch,
         "GET_SHAPE_TEST_RESULT(256, &out=false, &out=(0, 0, 0), &out=(0, 0, 0), &out=0)"},
        {"a probe to a camera exactly at the ground's height: blocked there",
         [] {
             // The probe falls from 100 to 20 and ends level with the ground. This pins the edge
             // case: touching counts as a hit, at the probe's own end point.
             sim::world.terrain.groundBase = 20.0f;
             int32_t hit = 0;
             Vector3 end, normal;
             Entity entity = 7;
             GET_SHAPE_TEST_RESULT(START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE(0.0f, 0.0f, 100.0f, 0.0f, -50.0f,
                                                                                    20.0f, -1, 7, 0),
                                   &hit, &end, &normal, &entity);
         },
         "GET_SHAPE_TEST_RESULT(256, &out=true, &out=(0, -50, 20), &out=(0, 0, 1), &out=0)"},
        {"the ground found below: its height",
         [] {
             sim::world.terrain.groundBase = 20.25f;
             float ground = 0.0f;
             GET_GROUND_Z_FOR_3D_COORD(0.0f, -1400.5f, 130.0f, &ground, false, true);
         },
         "GET_GROUND_Z_FOR_3D_COORD(0, -1400.5, 130, &out=20.25, false, true) -> true"},
        {"under the ground: nothing written",
         [] {
             // The probe starts at 20, a quarter below the ground at 20.25. The variable holds 0,
             // but the line must show a bare &out and not a 0 that nobody wrote.
             sim::world.terrain.groundBase = 20.25f;
             float ground = 0.0f;
             GET_GROUND_Z_FOR_3D_COORD(0.0f, -1400.5f, 20.0f, &ground, false, true);
         },
         "GET_GROUND_Z_FOR_3D_COORD(0, -1400.5, 20, &out, false, true) -> false"},
        {"the ground exactly at the probe's height: found",
         [] {
             sim::world.terrain.groundBase = 20.25f;
             float ground = 0.0f;
             GET_GROUND_Z_FOR_3D_COORD(0.0f, -1400.5f, 20.25f, &ground, false, true);
         },
         "GET_GROUND_Z_FOR_3D_COORD(0, -1400.5, 20.25, &out=20.25, false, true) -> true"},
        {"the coast line itself: land, not the sea bed beyond it",
         [] {
             sim::world.terrain.groundBase = 20.0f;
             // The point's y equals seaBeyondY, 100.5, and the expected height is groundBase, 20,
             // so the sea bed must not begin at that y itself.
             sim::world.terrain.seaBeyondY = 100.5f;
             float ground = 0.0f;
             GET_GROUND_Z_FOR_3D_COORD(0.0f, 100.5f, 130.0f, &ground, false, true);
         },
         "GET_GROUND_Z_FOR_3D_COORD(0, 100.5, 130, &out=20, false, true) -> true"},
        {"the water's height over the ground below it",
         [] {
             sim::world.terrain.waterLevel = 5.5f;
             float height = 0.0f;
             GET_WATER_HEIGHT_NO_WAVES(0.0f, 1.0f, 2.0f, &height);
         },
         "GET_WATER_HEIGHT_NO_WAVES(0, 1, 2, &out=5.5) -> true"},
        {"no water: nothing written",
         [] {
             // This relies on the reset before the row: the water level of 5.5 set by the row
             // above would otherwise still be there.
             float height = 0.0f;
             GET_WATER_HEIGHT_NO_WAVES(0.0f, 1.0f, 2.0f, &height);
         },
         "GET_WATER_HEIGHT_NO_WAVES(0, 1, 2, &out) -> false"},
        {"ground exactly at the water's height: no water",
         [] {
             sim::world.terrain.groundBase = 5.5f;
             sim::world.terrain.waterLevel = 5.5f;
             float height = 0.0f;
             GET_WATER_HEIGHT_NO_WAVES(0.0f, 1.0f, 2.0f, &height);
         },
         "GET_WATER_HEIGHT_NO_WAVES(0, 1, 2, &out) -> false"},
        {"the pilot's vehicle weapon",
         [] {
             Hash weapon = 0;
             GET_CURRENT_PED_VEHICLE_WEAPON(1, &weapon);
         },
         "GET_CURRENT_PED_VEHICLE_WEAPON(1, &out=0x5D6660AB) -> true"},
        {"no vehicle weapon: hash 0 is written all the same",
         [] {
             sim::world.pedHasVehicleWeapon = false;
             // Starting from 7 tells a written 0 from an untouched variable. Unlike the ground and
             // water calls, this one writes even when it returns false.
             Hash weapon = 7;
             GET_CURRENT_PED_VEHICLE_WEAPON(1, &weapon);
         },
         "GET_CURRENT_PED_VEHICLE_WEAPON(1, &out=0x00000000) -> false"},
        {"a model's box: both corners",
         [] {
             Vector3 minimum, maximum;
             // The bomber is added while the arguments are worked out, so its model is in the
             // world by the time the call asks for its box.
             GET_MODEL_DIMENSIONS(sim::AddBomber(7, {}, 0.0f, 0.0f).model, &minimum, &maximum);
         },
         "GET_MODEL_DIMENSIONS(0xD9927FE3, &out=(-7, -8, -2), &out=(7, 10, 3))"},
        {"a model the game does not know: nothing written",
         [] {
             Vector3 minimum, maximum;
             GET_MODEL_DIMENSIONS(0x12345678u, &minimum, &maximum);
         },
         "GET_MODEL_DIMENSIONS(0x12345678, &out, &out)"},
    };
    for (const Row& row : rows) {
        sim::ResetWorld();
        row.call();
        // Taking back() of an empty list is undefined, so a row that made no call has to stop the
        // test first.
        ASSERT_FALSE(sim::world.calls.empty()) << row.shows;
        EXPECT_EQ(Described(sim::world.calls.back()), row.line) << row.shows;
    }
}

}  // namespace
