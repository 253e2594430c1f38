// The bomber camera: where each view puts it, how a start replaces a camera,
// and which view the player gets after switching and reopening.
#include <algorithm>

#include "tests/sim_fixture.h"

namespace {

// Renders the whole call record as text in call order, so one vector comparison covers names,
// arguments, results and order together. A call too many or too few fails it as well.
std::vector<std::string> DescribedCalls() {
    std::vector<std::string> lines;
    for (const sim::CallRecord& call : sim::world.calls) lines.push_back(Described(call));
    return lines;
}

// The attach call leaves bone -1, a relative rotation and a fixed direction
// to the vehicle itself; only the six placement values differ between views.
void ExpectAttached(const sim::CallRecord& attach, Cam cam, Vehicle vehicle, sim::Vec rotation,
                    sim::Vec offset, const char* shows) {
    SCOPED_TRACE(shows);
    // A fatal failure here leaves only this helper, not the test that called it. It keeps the
    // lines below from reading the argument slots of some other native.
    ASSERT_STREQ(attach.Name(), "ATTACH_CAM_TO_VEHICLE_BONE");
    EXPECT_EQ(attach.Int(0), cam);
    EXPECT_EQ(attach.Int(1), vehicle);
    EXPECT_EQ(attach.Int(2), -1);
    EXPECT_EQ(attach.args[3], 1u);
    // The floats are compared by value, and -0.0 equals 0.0 that way, so the row without a vehicle
    // accepts either sign for its y of -0.0f.
    EXPECT_EQ(attach.Float(4), rotation.x);
    EXPECT_EQ(attach.Float(5), rotation.y);
    EXPECT_EQ(attach.Float(6), rotation.z);
    EXPECT_EQ(attach.Float(7), offset.x);
    EXPECT_EQ(attach.Float(8), offset.y);
    EXPECT_EQ(attach.Float(9), offset.z);
    EXPECT_EQ(attach.args[10], 1u);
}

// The call that ends a camera start, as Described prints it. The tests compare it with std::string
// values, so the text counts and not the pointer.
const char* const kRenderScriptCams = "RENDER_SCRIPT_CAMS(true, true, 500, false, false, 0)";

class BomberCamera : public SimTest {
protected:
    // Rows that share one test call this first. A camera left by the row before would put its
    // teardown calls in front of the next start's, and a bay view left on would change the view.
    void Fresh() {
        sim::ResetWorld();
        ResetPlugin();
    }
};

// The expected offsets fit y = -5 * max y and z = min z - 1: a max y of 10 gives -50 and a min z
// of -2 gives -3, while zeroed corners give -0 and -1. Handle 0 is the one value that skips the
// question for the model.
TEST_F(BomberCamera, ChaseViewSitsBehindAndBelowTheModelBox) {
    const sim::SimVehicle& bomber = sim::AddBomber(7, {100.0f, 200.0f, 300.0f}, 0.0f, 0.0f);
    // The offsets in the rows are worked out from these two box values. If the ready-made bomber
    // changes shape, the test ends here and not with puzzling camera positions.
    ASSERT_EQ(bomber.dimensionsMax.y, 10.0f);
    ASSERT_EQ(bomber.dimensionsMin.z, -2.0f);

    struct Row {
        const char* shows;
        Vehicle vehicle;
        std::vector<std::string> calls;
        sim::Vec offset;
    } rows[] = {
        {"a box of max y 10.0 and min z -2.0",
         7,
         {"CREATE_CAM", "GET_ENTITY_MODEL", "GET_MODEL_DIMENSIONS", "ATTACH_CAM_TO_VEHICLE_BONE",
          "RENDER_SCRIPT_CAMS"},
         {0.0f, -50.0f, -3.0f}},
        {"a negative handle is a vehicle like any other: its model is asked for",
         -7,
         {"CREATE_CAM", "GET_ENTITY_MODEL", "GET_MODEL_DIMENSIONS", "ATTACH_CAM_TO_VEHICLE_BONE",
          "RENDER_SCRIPT_CAMS"},
         {0.0f, -50.0f, -3.0f}},
        {"no vehicle: model 0 without asking the game, corners left at zero",
         0,
         {"CREATE_CAM", "GET_MODEL_DIMENSIONS", "ATTACH_CAM_TO_VEHICLE_BONE", "RENDER_SCRIPT_CAMS"},
         {0.0f, -0.0f, -1.0f}},
    };
    for (const Row& row : rows) {
        Fresh();
        // The row for handle 0 still puts a bomber into the world, under handle 7. So the model
        // query is absent because of the handle and not because the world is empty.
        const uint32_t model =
            sim::AddBomber(row.vehicle != 0 ? row.vehicle : 7, {100.0f, 200.0f, 300.0f}, 0.0f, 0.0f).model;
        StartBomberCamera(row.vehicle);

        // Fatal, because the lines below take the first element of several call lists and would
        // read from an empty one if a call had not been made.
        ASSERT_EQ(CallNames(), row.calls) << row.shows;
        // Runs zero times for handle 0, whose call list was just shown to hold no such query.
        for (const sim::CallRecord* asked : CallsNamed("GET_ENTITY_MODEL")) {
            EXPECT_EQ(asked->Int(0), row.vehicle) << row.shows;
        }
        const sim::CallRecord& create = sim::world.calls.front();
        // The handle that the game returned must be the one the plug-in keeps, since the attach
        // check below uses plugin.bomberCam.
        EXPECT_EQ(Described(create),
                  "CREATE_CAM(\"DEFAULT_SCRIPTED_FLY_CAMERA\", true) -> " +
                      std::to_string(plugin.bomberCam))
            << row.shows;
        const sim::CallRecord& dimensions = *CallsNamed("GET_MODEL_DIMENSIONS").front();
        EXPECT_EQ(dimensions.Unsigned(0), row.vehicle != 0 ? model : 0u) << row.shows;
        ExpectAttached(*CallsNamed("ATTACH_CAM_TO_VEHICLE_BONE").front(), plugin.bomberCam,
                       row.vehicle, {-15.0f, 0.0f, 0.0f}, row.offset, row.shows);
        EXPECT_EQ(Described(sim::world.calls.back()), kRenderScriptCams) << row.shows;
    }
}

// The camera's y offset is the mean world y of the two hatch bones less the aircraft's world y.
// With the nose along +y that is 1.5; at 90 degrees the two sides of 0.6 cancel to 0; at 30
// degrees it is 1.5 * cos(30), about 1.299.
TEST_F(BomberCamera, BayViewOffsetIsTheHatchMidpointAlongWorldY) {
    // The ready-made bomber's hatches sit 1.5 ahead of its centre and 0.6 to
    // either side of it.
    struct Row {
        const char* shows;
        float heading;
        float about;
    } rows[] = {
        {"nose along +y: the hatches' distance ahead", 0.0f, 1.5f},
        {"nose along -y: the same distance with the opposite sign", 180.0f, -1.5f},
        {"nose along -x: the sideways spread of symmetric hatches", 90.0f, 0.0f},
        {"nose along +x: likewise", 270.0f, 0.0f},
        // Off the axes the hatches' y values differ, so the sum is rounded.
        {"nose turned 30 degrees: the world-y share of the distance ahead", 30.0f, 1.299f},
    };
    for (const Row& row : rows) {
        Fresh();
        sim::AddBomber(7, {-815.25f, 1234.567f, 300.0f}, row.heading, 0.0f);
        // Has to come after Fresh, which resets the plug-in, and before the start, which picks the
        // view from this flag.
        plugin.bayView = true;
        StartBomberCamera(7);

        // The bay view asks for bones and never for the model or its box. The list also proves
        // that there are eight calls, so the indexes up to c[7] below are valid.
        ASSERT_EQ(CallNames(), (std::vector<std::string>{
                                   "CREATE_CAM", "GET_ENTITY_BONE_INDEX_BY_NAME",
                                   "GET_ENTITY_BONE_INDEX_BY_NAME",
                                   "GET_WORLD_POSITION_OF_ENTITY_BONE",
                                   "GET_WORLD_POSITION_OF_ENTITY_BONE", "GET_ENTITY_COORDS",
                                   "ATTACH_CAM_TO_VEHICLE_BONE", "RENDER_SCRIPT_CAMS"}))
            << row.shows;
        const std::vector<sim::CallRecord>& c = sim::world.calls;
        EXPECT_EQ(Described(c[1]), "GET_ENTITY_BONE_INDEX_BY_NAME(7, \"door_hatch_l\") -> 41");
        EXPECT_EQ(Described(c[2]), "GET_ENTITY_BONE_INDEX_BY_NAME(7, \"door_hatch_r\") -> 42");
        EXPECT_EQ(c[3].Int(1), 41);
        EXPECT_EQ(c[4].Int(1), 42);
        EXPECT_EQ(c[5].args[1], 0u);

        // Adds first, then halves, then subtracts, all in single precision. ExpectAttached
        // compares exactly, and near y 1234 neighbouring floats are about 0.00012 apart, so
        // another order of steps could differ in the last bits.
        float expected = (c[3].ResultFloat(1) + c[4].ResultFloat(1)) * 0.5f - c[5].ResultFloat(1);
        ExpectAttached(c[6], plugin.bomberCam, 7, {-125.0f, 0.0f, 0.0f}, {0.0f, expected, 0.0f},
                       row.shows);
        // Ties the result to the known hatch distances. The exact check alone would still pass if
        // the simulated bones stood in the wrong place, because it is computed from the same
        // recorded positions.
        EXPECT_NEAR(c[6].Float(8), row.about, 1e-3f) << row.shows;
        EXPECT_EQ(Described(c[7]), kRenderScriptCams) << row.shows;
    }
}

// Rendering ends before the old camera is deactivated, detached and destroyed, and only then is
// the new one created. The player must never be left with two cameras.
TEST_F(BomberCamera, StartingOverACameraTearsTheOldOneDownFirst) {
    OpenLog();
    const sim::SimVehicle& bomber = sim::AddBomber(7, {100.0f, 200.0f, 300.0f}, 0.0f, 0.0f);
    StartBomberCamera(7);
    // Kept as text before the second start overwrites plugin.bomberCam with the new handle.
    const std::string old = std::to_string(plugin.bomberCam);
    ClearCalls();

    StartBomberCamera(7);

    const std::string fresh = std::to_string(plugin.bomberCam);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(DescribedCalls(),
              (std::vector<std::string>{
                  "RENDER_SCRIPT_CAMS(false, true, 500, false, false, 0)",
                  "SET_CAM_ACTIVE(" + old + ", false)",
                  "DETACH_CAM(" + old + ")",
                  "DESTROY_CAM(" + old + ", true)",
                  "CREATE_CAM(\"DEFAULT_SCRIPTED_FLY_CAMERA\", true) -> " + fresh,
                  "GET_ENTITY_MODEL(7) -> " + HashText(bomber.model),
                  "GET_MODEL_DIMENSIONS(" + HashText(bomber.model) + ", &out=(-7, -8, -2), &out=(7, 10, 3))",
                  "ATTACH_CAM_TO_VEHICLE_BONE(" + fresh +
                      ", 7, -1, true, -15, 0, 0, 0, -50, -3, true)",
                  kRenderScriptCams,
              }));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"stopping bomber camera"});
    // The simulation keeps a destroyed camera's entry and clears its flag, so looking up the old
    // handle still works.
    EXPECT_FALSE(sim::world.cams.at(std::stoi(old)).exists);
    EXPECT_TRUE(sim::world.renderingScriptCams);
}

TEST_F(BomberCamera, StopWithoutACameraDoesNothing) {
    OpenLog();
    StopBomberCamera();
    EXPECT_TRUE(sim::world.calls.empty());
    EXPECT_EQ(ReadLog(), "");
    EXPECT_EQ(plugin.bomberCam, 0);
}

// Two steps of a player's that are no control: climbing out of the aircraft
// (and staying out until a processed tick has seen the empty seat), and
// climbing back into the same one.
constexpr int32_t kLeaveAircraft = -1000;
// Both steps share a list with control numbers, so neither value may equal a control that a case
// presses.
constexpr int32_t kEnterAgain = -1001;

// The views a player gets: each camera created, in order, and the view it
// was attached in.
struct ViewCase {
    const char* shows;
    std::vector<int32_t> steps;  // controls pressed, or one of the two steps above
    std::vector<float> pitches;  // rotation x of each camera's first attach
    bool bayViewAfter;
    size_t stops;  // "stopping bomber camera" lines
};

// GoogleTest finds this by argument type and prints the case's sentence in place of the raw bytes
// of the struct.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.shows; }

class CameraViews : public SimTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(CameraViews, EachCameraShowsTheChosenView) {
    const ViewCase& c = GetParam();
    SCOPED_TRACE(c.shows);
    // The file has to exist before LoadAndStart, because start-up reads the controls that Press
    // relies on.
    WriteConfig(kDefaultControls);
    EnterBomber();
    LoadAndStart();
    for (int32_t step : c.steps) {
        if (step == kLeaveAircraft) {
            LeaveAircraft();
            // Gives the plug-in a processed tick with the empty seat. Without it a kEnterAgain
            // straight after could hide that the player ever left.
            AdvanceMs(250);
        } else if (step == kEnterAgain) {
            EnterAircraft(kBomber);
        } else {
            Press(step);
        }
    }

    std::vector<const sim::CallRecord*> creates = CallsNamed("CREATE_CAM");
    std::vector<float> pitches;
    for (const sim::CallRecord* create : creates) {
        // Pairs each camera with its first attach by handle. The break matters because a chase
        // camera can be attached again when its line is blocked. A camera that was never attached
        // adds no pitch, so the comparison below comes out too short.
        for (const sim::CallRecord* attach : CallsNamed("ATTACH_CAM_TO_VEHICLE_BONE")) {
            if (attach->Int(0) == create->ResultInt()) {
                pitches.push_back(attach->Float(4));
                break;
            }
        }
    }
    EXPECT_EQ(pitches, c.pitches);
    EXPECT_EQ(plugin.bayView, c.bayViewAfter);
    // Every camera but the one in use has been destroyed.
    for (const sim::CallRecord* create : creates) {
        EXPECT_EQ(sim::world.cams.at(create->ResultInt()).exists,
                  create->ResultInt() == plugin.bomberCam)
            << "camera " << create->ResultInt();
    }
    std::vector<std::string> lines = LogLines();
    // Start-up writes its control lines to the same log, so the stop lines are counted and not
    // compared with the whole log.
    EXPECT_EQ(static_cast<size_t>(std::count(lines.begin(), lines.end(), "stopping bomber camera")),
              c.stops);
}

// A pitch of -15 marks the chase view and -125 the bay view. Two switches make three cameras but
// two stops, since the last stays up. After a return to the game camera, the next toggle closes
// bombing mode with no camera to stop, so that case also ends at two.
INSTANTIATE_TEST_SUITE_P(
    PlayerPresses, CameraViews,
    ::testing::Values(
        ViewCase{"right after load the first camera is the chase view", {kToggleBombing}, {-15.0f}, false, 0},
        ViewCase{"two switches come back to the chase view",
                 {kToggleBombing, kChangeCamera, kChangeCamera},
                 {-15.0f, -125.0f, -15.0f},
                 false,
                 2},
        ViewCase{"closing in the bay view and reopening gives the bay view again",
                 {kToggleBombing, kChangeCamera, kToggleBombing, kToggleBombing},
                 {-15.0f, -125.0f, -125.0f},
                 true,
                 2},
        ViewCase{"the game camera back from the bay view, then closing and reopening: the bay view again",
                 {kToggleBombing, kChangeCamera, kReturnToGameCamera, kToggleBombing, kToggleBombing},
                 {-15.0f, -125.0f, -125.0f},
                 true,
                 2},
        ViewCase{"leaving the aircraft in the bay view, back in, then closing and reopening: the bay view again",
                 {kToggleBombing, kChangeCamera, kLeaveAircraft, kEnterAgain, kToggleBombing, kToggleBombing},
                 {-15.0f, -125.0f, -125.0f},
                 true,
                 2}));

}  // namespace
