// The chase view kept clear: line-of-sight probes from the aircraft, and the camera moved to where one is blocked.
#include <cmath>

#include "host/natives.h"
#include "host/plugin.h"

namespace {

constexpr float kLiftAboveObstacle = 2.0f;
constexpr int32_t kProbeEverything = -1;
// One unit in the last place above the float nearest pi/180 (0x3C8EFA36).
constexpr float kDegreesToRadians = 0.017453294f;

struct ProbeResult {
    int32_t hit = 0;
    Vector3 endPoint;
    Vector3 surfaceNormal;
    Entity hitEntity = 0;
};

int32_t StartProbe(const Vector3& from, const Vector3& to, Vehicle vehicle) {
    return START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE(from.x, from.y, from.z, to.x, to.y, to.z,
                                                            kProbeEverything, vehicle, 0);
}

void FetchProbe(int32_t handle, ProbeResult& result) {
    GET_SHAPE_TEST_RESULT(handle, &result.hit, &result.endPoint, &result.surfaceNormal,
                          &result.hitEntity);
}

}  // namespace

void UpdateChaseView(Vehicle vehicle) {
    if (plugin.bomberCam == 0 || plugin.bayView) return;

    Hash model = VehicleModel(vehicle);
    Vector3 aircraft = GET_ENTITY_COORDS(vehicle, false);
    Vector3 camera = GET_CAM_COORD(plugin.bomberCam);
    int32_t probe = StartProbe(aircraft, camera, vehicle);
    float distance = VDIST(aircraft.x, aircraft.y, aircraft.z, camera.x, camera.y, camera.z);
    ProbeResult result;
    FetchProbe(probe, result);
    Vector3 offset = ChaseOffset(model);
    float heading = GET_ENTITY_HEADING(vehicle);

    if (result.hit == 0) {
        float fullDistance = VMAG(0.0f, offset.y, offset.z);
        // The camera sits nearer than it should with nothing in between: check
        // that its full chase position is still in sight.
        if (distance < fullDistance) {
            float radians = heading * kDegreesToRadians;
            float s = std::sin(radians);
            float c = std::cos(radians);
            Vector3 turned = MakeVector3(-(s * offset.y), c * offset.y, offset.z);
            LogLine(FormatToBuffer(
                "matrix rotated { %5.1f, %5.1f, %5.1f } heading %5.1f to { %5.1f, %5.1f, %5.1f }",
                static_cast<double>(0.0f), static_cast<double>(offset.y),
                static_cast<double>(offset.z), static_cast<double>(heading),
                static_cast<double>(turned.x), static_cast<double>(turned.y),
                static_cast<double>(turned.z)));
            Vector3 full = MakeVector3(aircraft.x + turned.x, aircraft.y + turned.y,
                                       aircraft.z + turned.z);
            FetchProbe(StartProbe(aircraft, full, vehicle), result);
        }
    }

    if (result.hit == 1) {
        // Lift in world z before the game turns the point into a vehicle offset.
        result.endPoint.z = result.endPoint.z + kLiftAboveObstacle;
        Vector3 placement = GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS(
            vehicle, result.endPoint.x, result.endPoint.y, result.endPoint.z);
        AttachBomberCamera(vehicle, kChasePitch, 0.0f, 0.0f, placement);
    }
}
