// Shape tests as the game keeps them: a result is reported once, a test left
// unread for a frame is dropped, and a forgotten handle is answered as one
// the game never handed out. Handles keep rising all the same.
#include <cstring>
#include <string>
#include <vector>

#include "host/natives.h"
#include "tests/sim_fixture.h"

namespace {

using ShapeTests = SimTest;

int32_t Probe() {
    sim::world.probeAnswers.push_back({true, {104.5f, 171.25f, 296.5f}});
    return START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE(0.0f, 0.0f, 100.0f, 0.0f, -50.0f, 97.0f, -1, 7, 0);
}

// What a read gave back, out-values filled with garbage first so that what
// the game wrote shows.
struct Read {
    int32_t hit = 77;
    Vector3 endPoint = MakeVector3(9.0f, 9.0f, 9.0f);
    Vector3 normal = MakeVector3(9.0f, 9.0f, 9.0f);
    Entity entity = 77;
};
Read Fetch(int32_t handle) {
    Read read;
    GET_SHAPE_TEST_RESULT(handle, &read.hit, &read.endPoint, &read.normal, &read.entity);
    return read;
}

const char* const kUnknown = "GET_SHAPE_TEST_RESULT for an unknown shape test";

TEST_F(ShapeTests, AReadAfterTheResultWasReportedOrAFrameLaterIsAnsweredAsAnUnknownHandle) {
    struct Row {
        const char* shows;
        int reads;    // of the same handle in the frame it was started
        int frames;   // that pass before the last read
        const char* last;
    } rows[] = {
        {"read once, at once: complete", 1, 0,
         "GET_SHAPE_TEST_RESULT(256, &out=true, &out=(104.5, 171.25, 296.5), &out=(0, 0, 1), &out=0)"},
        {"read twice: the second read knows the test no more", 2, 0,
         "GET_SHAPE_TEST_RESULT(256, &out=false, &out=(0, 0, 0), &out=(0, 0, 0), &out=0)"},
        {"left unread for a frame: dropped", 1, 1,
         "GET_SHAPE_TEST_RESULT(256, &out=false, &out=(0, 0, 0), &out=(0, 0, 0), &out=0)"},
    };
    for (const Row& row : rows) {
        sim::ResetWorld();
        const int32_t handle = Probe();
        ASSERT_EQ(handle, 256) << row.shows;
        for (int i = 1; i < row.reads; ++i) Fetch(handle);
        for (int i = 0; i < row.frames; ++i) sim::AdvanceFrame();
        const Read read = Fetch(handle);
        EXPECT_EQ(Described(sim::world.calls.back()), row.last) << row.shows;
        const bool known = row.reads == 1 && row.frames == 0;
        EXPECT_EQ(sim::world.calls.back().ResultInt(), known ? 2 : 0) << row.shows << ": complete, or no such test";
        EXPECT_EQ(read.hit, known ? 1 : 0) << row.shows;
        EXPECT_EQ(read.endPoint.x, known ? 104.5f : 0.0f) << row.shows;
        EXPECT_EQ(read.normal.z, known ? 1.0f : 0.0f) << row.shows;
        EXPECT_EQ(read.entity, 0) << row.shows;
        EXPECT_EQ(sim::world.errors, known ? std::vector<std::string>{} : std::vector<std::string>{kUnknown})
            << row.shows;
        EXPECT_TRUE(sim::world.shapeTests.empty()) << row.shows << ": the game keeps no test it is done with";
        sim::world.errors.clear();
    }
}

TEST_F(ShapeTests, TestsOfOneFrameAreReadInAnyOrderAndHandlesAreNeverHandedOutAgain) {
    std::vector<int32_t> handles;
    for (int frame = 0; frame < 3; ++frame) {
        const int32_t first = Probe();
        const int32_t second = Probe();
        EXPECT_EQ(Fetch(second).hit, 1);
        EXPECT_EQ(Fetch(first).hit, 1);
        handles.push_back(first);
        handles.push_back(second);
        sim::AdvanceFrame();
    }
    EXPECT_EQ(handles, (std::vector<int32_t>{256, 257, 258, 259, 260, 261}));
    EXPECT_TRUE(sim::world.errors.empty());
}

}  // namespace
