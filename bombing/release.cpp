// The bomb release: ten salvos of two from the hatches, aimed at the ground or water ahead, and its sound.
#include "host/natives.h"
#include "host/platform.h"
#include "host/plugin.h"

namespace {

constexpr float kProbeStartHeight = 800.0f;
constexpr int kGroundProbeAttempts = 40;
constexpr uint32_t kGroundProbeRetryMs = 5;
constexpr float kWaterCheckBelow = 10.0f;
constexpr int kSalvos = 10;
constexpr uint32_t kSalvoIntervalMs = 50;
constexpr float kLeadSpeedOffset = 5.0f;
constexpr int32_t kBombDamage = 10000;

// PlaySoundA flags: name a resource of our module, return at once. Without
// SND_NOSTOP a new release cuts off the previous release's sound.
constexpr uint32_t kSndAsync = 0x00000001;
constexpr uint32_t kSndResource = 0x00040004;
constexpr uintptr_t kReleaseSoundId = 101;

Vector3 Midpoint(const Vector3& a, const Vector3& b) {
    return MakeVector3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

// The game may overwrite the height on a failed attempt; the next attempt
// starts from whatever it left, and so does the release if all attempts fail.
float ProbeGroundHeight(float x, float y) {
    float height = kProbeStartHeight;
    bool found = GET_GROUND_Z_FOR_3D_COORD(x, y, height, &height, false, false);
    for (int attempt = 1; !found && attempt < kGroundProbeAttempts; ++attempt) {
        scriptWait(kGroundProbeRetryMs);
        found = GET_GROUND_Z_FOR_3D_COORD(x, y, height, &height, false, false);
    }
    return height;
}

// Older builds read the 17th argument as a flag, which we set; today's build
// reads it as the entity a homing weapon homes on, and so sees handle 1.
constexpr Entity kSeventeenthShotArgument = 1;

void ShootBomb(const Vector3& from, const Vector3& to, float speed, Ped ped) {
    SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW(
        from.x, from.y, from.z, to.x, to.y, to.z, kBombDamage, false, plugin.currentBombWeaponHash,
        ped, true, false, speed, 0, true, true, kSeventeenthShotArgument, true, 0, 0, 0);
}

}  // namespace

void DropBombs(Vehicle vehicle, Ped ped) {
    int32_t leftBone = GET_ENTITY_BONE_INDEX_BY_NAME(vehicle, kLeftHatchBone);
    int32_t rightBone = GET_ENTITY_BONE_INDEX_BY_NAME(vehicle, kRightHatchBone);

    Vector3 hatch = GET_WORLD_POSITION_OF_ENTITY_BONE(vehicle, leftBone);
    float ground = ProbeGroundHeight(hatch.x, hatch.y);
    float aimHeight = ground;
    // "Not at least", not "below": a NaN height compares false both ways and
    // must still ask for the water.
    if (!(ground >= kWaterCheckBelow)) {
        float water = 0.0f;
        if (GET_WATER_HEIGHT_NO_WAVES(hatch.x, hatch.y, ground, &water)) aimHeight = water;
    }

    PrepareBombCatalogue();
    SelectCurrentBomb();

    for (int salvo = 0; salvo < kSalvos; ++salvo) {
        // Fresh positions every salvo: the aircraft moves during the waits.
        Vector3 left = GET_WORLD_POSITION_OF_ENTITY_BONE(vehicle, leftBone);
        Vector3 right = GET_WORLD_POSITION_OF_ENTITY_BONE(vehicle, rightBone);
        Vector3 middle = Midpoint(left, right);
        Vector3 releaseLeft = Midpoint(middle, left);
        Vector3 releaseRight = Midpoint(middle, right);

        // Lead the aim point ahead of the left release point by the speed; both
        // bombs fly to it. Below 5 the lead turns negative and so does the shot speed.
        float lead = GET_ENTITY_SPEED(vehicle) - kLeadSpeedOffset;
        Vector3 forward = GET_ENTITY_FORWARD_VECTOR(vehicle);
        Vector3 aim = MakeVector3(forward.x * lead + releaseLeft.x, forward.y * lead + releaseLeft.y,
                                  aimHeight);

        ShootBomb(releaseLeft, aim, lead, ped);
        ShootBomb(releaseRight, aim, lead, ped);
        scriptWait(kSalvoIntervalMs);
    }
}

void PlayReleaseSound() {
    PlaySoundA(reinterpret_cast<const char*>(kReleaseSoundId), OwnModule(), kSndResource | kSndAsync);
}
