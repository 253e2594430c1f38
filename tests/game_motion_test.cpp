// The simulated game's own sine and cosine, with which it turns and moves its
// vehicles: true to a float's last bit, exact at the quarter turns, the same
// after any number of whole turns, and the straight lines they give.
#include <cmath>
#include <limits>

#include "tests/sim_fixture.h"

namespace {

using sim::CosineOfDegrees;
using sim::SineOfDegrees;

// How many floats lie between a and b (0 when they are the same float).
int64_t FloatsApart(float a, float b) {
    auto ordered = [](float f) {
        int64_t bits = FloatBits(f);
        return bits & 0x80000000 ? 0x80000000 - bits : bits;  // -0 and +0 both 0
    };
    int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

TEST(GameMotion, SineAndCosineAtTheAnglesAHeadingTakes) {
    struct Row {
        float degrees;
        float sine, cosine;
    } rows[] = {
        {0.0f, 0.0f, 1.0f},
        {30.0f, 0.5f, 0.8660254f},
        {45.0f, 0.70710677f, 0.70710677f},
        {60.0f, 0.8660254f, 0.5f},
        {90.0f, 1.0f, 0.0f},
        {135.0f, 0.70710677f, -0.70710677f},
        {180.0f, 0.0f, -1.0f},
        {200.0f, -0.34202015f, -0.9396926f},
        {270.0f, -1.0f, 0.0f},
        {360.0f, 0.0f, 1.0f},
        {-90.0f, -1.0f, 0.0f},
        {-45.0f, -0.70710677f, 0.70710677f},
        {1e-30f, 1.7453292e-32f, 1.0f},
    };
    for (const Row& row : rows) {
        // To the bit: a zero the quarter turns give is +0.
        EXPECT_EQ(FloatBits(SineOfDegrees(row.degrees)), FloatBits(row.sine)) << row.degrees;
        EXPECT_EQ(FloatBits(CosineOfDegrees(row.degrees)), FloatBits(row.cosine)) << row.degrees;
    }
}

TEST(GameMotion, SineAndCosineAreWithinALastBitOfTheTrueValueAllRound) {
    const long double radiansPerDegree = 3.14159265358979323846264338327950288L / 180;
    for (int step = -720 * 64; step <= 720 * 64; ++step) {
        const float degrees = static_cast<float>(step) / 64.0f + 0.001f;
        const long double radians = static_cast<long double>(degrees) * radiansPerDegree;
        EXPECT_LE(FloatsApart(SineOfDegrees(degrees), static_cast<float>(std::sin(radians))), 1) << degrees;
        EXPECT_LE(FloatsApart(CosineOfDegrees(degrees), static_cast<float>(std::cos(radians))), 1) << degrees;
    }
}

TEST(GameMotion, WholeTurnsChangeNothingHoweverManyThereAre) {
    const float max = std::numeric_limits<float>::max();
    for (float degrees : {1000000.5f, -1000000.5f, 12345678.0f, 3.0e9f, -7.5e15f, 1.0e20f, -1.0e30f, max}) {
        // The remainder of a float's division by 360 is exact, and a float itself.
        const float within = static_cast<float>(std::fmod(static_cast<double>(degrees), 360.0));
        EXPECT_EQ(FloatBits(SineOfDegrees(degrees)), FloatBits(SineOfDegrees(within))) << degrees;
        EXPECT_EQ(FloatBits(CosineOfDegrees(degrees)), FloatBits(CosineOfDegrees(within))) << degrees;
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float degrees : {inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(SineOfDegrees(degrees))) << degrees;
        EXPECT_TRUE(std::isnan(CosineOfDegrees(degrees))) << degrees;
    }
}

// Along an axis an aircraft keeps the other coordinate to the bit, frame
// after frame, where a sine of the heading in radians would drift.
TEST(GameMotion, AnAircraftFlyingAlongAnAxisKeepsTheOtherCoordinate) {
    struct Row {
        float heading;
        bool keepsX, keepsY;
    } rows[] = {
        {90.0f, false, true},
        {180.0f, true, false},
        {270.0f, false, true},
    };
    for (const Row& row : rows) {
        sim::ResetWorld();
        const sim::Vec start{0.0f, 0.0f, 300.0f};
        sim::AddBomber(kBomber, start, row.heading, 60.0f).flying = true;
        for (int frame = 0; frame < 1000; ++frame) sim::RunGameFrame();
        const sim::Vec at = sim::world.vehicles.at(kBomber).position;
        EXPECT_EQ(FloatBits(at.x) == FloatBits(start.x), row.keepsX) << row.heading;
        EXPECT_EQ(FloatBits(at.y) == FloatBits(start.y), row.keepsY) << row.heading;
        EXPECT_EQ(FloatBits(at.z), FloatBits(start.z)) << row.heading;
        EXPECT_GT(std::hypot(at.x - start.x, at.y - start.y), 950.0f) << row.heading << ": 16 s at 60 m/s";
    }
    sim::ResetWorld();
}

}  // namespace
