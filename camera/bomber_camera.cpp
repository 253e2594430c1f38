// The bomber camera: where the bay view and the chase view put it, and handing the game camera back.
#include "host/natives.h"
#include "host/plugin.h"

namespace {

constexpr float kBayPitch = -125.0f;
constexpr int32_t kEaseMs = 500;
constexpr int32_t kNoBone = -1;

}  // namespace

Hash VehicleModel(Vehicle vehicle) { return vehicle != 0 ? GET_ENTITY_MODEL(vehicle) : 0; }

// Behind the aircraft by five times the model's forward extent, and one unit
// below the bottom of its box. The chase view's obstruction check uses the same.
Vector3 ChaseOffset(Hash model) {
    Vector3 minimum;
    Vector3 maximum;
    GET_MODEL_DIMENSIONS(model, &minimum, &maximum);
    return MakeVector3(0.0f, maximum.y * -5.0f, minimum.z - 1.0f);
}

void AttachBomberCamera(Vehicle vehicle, float rotX, float rotY, float rotZ, Vector3 offset) {
    ATTACH_CAM_TO_VEHICLE_BONE(plugin.bomberCam, vehicle, kNoBone, true, rotX, rotY, rotZ, offset.x,
                               offset.y, offset.z, true);
}

void StartBomberCamera(Vehicle vehicle) {
    if (plugin.bomberCam != 0) StopBomberCamera();
    plugin.bomberCam = CREATE_CAM("DEFAULT_SCRIPTED_FLY_CAMERA", true);

    if (plugin.bayView) {
        int32_t leftBone = GET_ENTITY_BONE_INDEX_BY_NAME(vehicle, kLeftHatchBone);
        int32_t rightBone = GET_ENTITY_BONE_INDEX_BY_NAME(vehicle, kRightHatchBone);
        Vector3 left = GET_WORLD_POSITION_OF_ENTITY_BONE(vehicle, leftBone);
        Vector3 right = GET_WORLD_POSITION_OF_ENTITY_BONE(vehicle, rightBone);
        Vector3 position = GET_ENTITY_COORDS(vehicle, false);
        // A difference of world y values, taken once: along the aircraft's length
        // only while it points along the y axis.
        float forwardOffset = (left.y + right.y) * 0.5f - position.y;
        AttachBomberCamera(vehicle, kBayPitch, 0.0f, 0.0f, MakeVector3(0.0f, forwardOffset, 0.0f));
    } else {
        AttachBomberCamera(vehicle, kChasePitch, 0.0f, 0.0f, ChaseOffset(VehicleModel(vehicle)));
    }
    RENDER_SCRIPT_CAMS(true, true, kEaseMs, false, false, 0);
}

void StopBomberCamera() {
    if (plugin.bomberCam == 0) return;
    LogLine("stopping bomber camera");
    RENDER_SCRIPT_CAMS(false, true, kEaseMs, false, false, 0);
    SET_CAM_ACTIVE(plugin.bomberCam, false);
    DETACH_CAM(plugin.bomberCam);
    DESTROY_CAM(plugin.bomberCam, true);
    plugin.bomberCam = 0;
}
