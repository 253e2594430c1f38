// A sortie in flight: its steps flown in order against the game and host, its
// frames watched, and the notes of an aircraft where no script could place it.
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "sim/language/sortie_parts.h"
#include "sim/standin/host.h"

namespace sim {

namespace language {

namespace {

// ---- what the flight notes: an aircraft where no script could place it

// A height just below the ground never prints as the ground's; a zero is
// never "-0".
std::string Shortest(float value) { return FloatText(value == 0.0f ? 0.0f : value); }

void Note(const Flight& flight, const std::string& what) {
    if (!flight.platform.note) return;
    flight.platform.note(OnLine(flight.line, "at " + std::to_string(world.clockMs) + " ms " + what));
}

// Every aircraft, after every frame and every step: below the ground under it
// (hills and the sea bed too), below the water surface where there is water
// (where the ground lies below it, as the game finds water), or past the
// range of a position. Noted as it goes there, not again until it has come
// back; the flight goes on.
void Watch(Flight& flight) {
    const float most = static_cast<float>(PositionKind().most);
    for (const auto& [handle, v] : world.vehicles) {
        if (!v.flying || !v.exists) continue;
        Strayed now;
        float ground = world.terrain.Height(v.position.x, v.position.y);
        now.belowGround = v.position.z < ground;
        const std::optional<float>& water = world.terrain.waterLevel;
        now.belowWater = water && ground < *water && v.position.z < *water;
        now.pastRange = std::fabs(v.position.x) > most || std::fabs(v.position.y) > most;
        Strayed& before = flight.strayed[handle];
        if (now.belowGround && !before.belowGround) {
            Note(flight, "aircraft " + std::to_string(handle) + " is below the ground (z " + Shortest(v.position.z) +
                             ", ground " + Shortest(ground) + ")");
            NoteWorldEvent(WorldEventKind::BelowGround, handle);
        }
        if (now.belowWater && !before.belowWater) {
            Note(flight, "aircraft " + std::to_string(handle) + " is below the water (z " + Shortest(v.position.z) +
                             ", water " + Shortest(*world.terrain.waterLevel) + ")");
            NoteWorldEvent(WorldEventKind::BelowWater, handle);
        }
        if (now.pastRange && !before.pastRange) {
            Note(flight, "aircraft " + std::to_string(handle) + " is past the position range, " + PositionRange() +
                             " (x " + Shortest(v.position.x) + ", y " + Shortest(v.position.y) + ")");
            NoteWorldEvent(WorldEventKind::PastRange, handle);
        }
        before = now;
    }
}

}  // namespace

// ---- the game's frames as the sortie flies them

void FlyFrame(Flight& flight) {
    AdvanceFrame();
    Watch(flight);
}
void FlyFor(Flight& flight, uint64_t ms) {
    uint64_t until = world.clockMs + ms;
    while (world.clockMs < until) FlyFrame(flight);
}

}  // namespace language

// ---- the steps, in order

bool RunSortie(const std::vector<SortieStep>& steps, const SortiePlatform& platform, std::string& error) {
    using namespace language;
    Flight flight{platform, std::make_shared<RandomGame>(0), std::string(), 0, {}};
    for (const SortieStep& step : steps) {
        if (step.action == nullptr) throw std::logic_error("a sortie step the check did not match: " + At(step.line));
        flight.line = step.line;
        step.action->fly(flight, Words(step.action->pattern, step.words));
        Watch(flight);
        if (!flight.refusal.empty()) {
            error = OnLine(step.line, flight.refusal);
            return false;
        }
        if (!world.errors.empty()) {
            error = OnLine(step.line, "the game refused: " + world.errors.front());
            return false;
        }
    }
    return true;
}

}  // namespace sim
