// The sortie language's table of actions, each with what it plans and how it
// flies: a new action is its steps and its row here, and a row in the tests.
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "sim/language/sortie_parts.h"
#include "sim/standin/host.h"

namespace sim::language {

namespace {

// Gives every line of a sortie its effect in two stages: a plan function, where the row names one,
// works out frames, vehicle handles or hills while the script is parsed, and a fly function later
// acts on the shared world. The parser matches a line's words to a row's pattern, holds the row's
// flags to the lines before it, runs the plan and then tests the limit. Both stages must agree, so
// a change to how an action flies usually needs the same change to its plan. Fly functions pass
// results on through the world: the player's vehicle, clock, terrain and held controls.
SimVehicle* PlayerVehicle() { return world.FindVehicle(world.playerVehicle); }

// Rounds up, as a part of a frame still takes a whole one: 250ms at 16ms is 265 / 16, so 16
// frames. 0ms gives none, and the frame length must not be zero.
uint64_t FramesFor(uint64_t ms, uint64_t frameMs) { return (ms + frameMs - 1) / frameMs; }

// ---- the actions, in the order of the table below: what each plans beyond
// its flags (the frames it may fly, what it counts), then how it flies.

void Load(Flight& flight, const Words&) { flight.platform.load(); }
void Start(Flight&, const Words&) { StartScript(); }
void Unload(Flight& flight, const Words&) {
    flight.platform.unload();
    StopScript();
}

// Uses the frame length as it stands at this line of the script, so 250ms after a 'set frame' of
// 20ms plans 13 frames. 'hold' shares this plan, since it flies for its duration and nothing more.
void PlanAdvance(Plan& plan, const Words& words) { plan.frames = FramesFor(words.Duration("time"), plan.frameMs); }
void Advance(Flight& flight, const Words& words) { FlyFor(flight, words.Duration("time")); }

// The wait at its longest, and one more frame for the one flown after the control is let go.
void PlanPress(Plan& plan, const Words&) { plan.frames = FramesFor(kPressWaitMs, plan.frameMs) + 1; }
// Held until the plug-in has had a processed tick with it down, as a player
// holds a key until something happens.
void Press(Flight& flight, const Words& words) {
    int32_t control = words.Integer("control");
    PressControl(control);
    // Counted before any frame is flown with the control down, so a tick from an earlier line
    // can't end the wait.
    uint64_t processedBefore = world.ProcessedTicks();
    uint64_t giveUpAt = world.clockMs + kPressWaitMs;
    while (world.ProcessedTicks() == processedBefore) {
        // Tested only after the tick count, so a tick in the very last frame of the wait still
        // counts as seen.
        if (world.clockMs >= giveUpAt) {
            return flight.Refuse("the plug-in ran no processed tick in " + std::to_string(kPressWaitMs) +
                                 "ms of game time, so it never saw control " + std::to_string(control));
        }
        FlyFrame(flight);
    }
    ReleaseControl(control);
    // One frame with the control up. Without it, two presses of the same control in a row would
    // have no frame between them and look like a single long one.
    FlyFrame(flight);
}

void Hold(Flight& flight, const Words& words) {
    PressControl(words.Integer("control"));
    FlyFor(flight, words.Duration("time"));
    // No frame follows the release, unlike in 'press': the control is up from the next frame that
    // some later line flies.
    ReleaseControl(words.Integer("control"));
}

void PlanTap(Plan& plan, const Words&) { plan.frames = 1; }
void Tap(Flight& flight, const Words& words) {
    TapControl(words.Integer("control"));
    FlyFrame(flight);
}

void PlanEnter(Plan& plan, const Words& words) { plan.vehicles.insert(words.Integer("handle")); }

Vec Position(const Words& words) { return Vec{words.Float("x"), words.Float("y"), words.Float("z")}; }

// Entering places the vehicle anew: a climb it was in ends.
void EnterBomber(Flight&, const Words& words) {
    int32_t handle = words.Integer("handle");
    SimVehicle& v = AddBomber(handle, Position(words), words.Float("heading"), words.Float("speed"));
    v.flying = true;
    v.climb.reset();
    // Entering needs no 'leave' first. The player just moves to the new handle, and no
    // LeftAircraft event is noted for the old one.
    world.playerVehicle = handle;
}

void EnterCar(Flight&, const Words& words) {
    int32_t handle = words.Integer("handle");
    SimVehicle& v = world.Vehicle(handle);
    v.model = JoaatHash("issi2");
    v.position = Position(words);
    v.climb.reset();
    // The corners are offsets from the vehicle's own position: 1.8 wide, 3.6 long and 1.5 high.
    v.dimensionsMin = Vec{-0.9f, -1.8f, -0.6f};
    v.dimensionsMax = Vec{0.9f, 1.8f, 0.9f};
    world.playerVehicle = handle;
}

void Leave(Flight&, const Words&) {
    // Noted before the handle is cleared, as the event carries it. A 'leave' with no vehicle is
    // allowed and notes nothing.
    if (PlayerVehicle()) NoteWorldEvent(WorldEventKind::LeftAircraft, world.playerVehicle);
    world.playerVehicle = 0;
}

void Fly(Flight& flight, const Words& words) {
    SimVehicle* v = PlayerVehicle();
    if (v == nullptr) return flight.Refuse("the player sits in no vehicle");
    // The climb is left alone on purpose of the row's promise: a climb at a rate goes on through a
    // turn.
    v->heading = words.Float("heading");
    v->speed = words.Float("speed");
}

void Climb(Flight& flight, const Words& words) {
    SimVehicle* v = PlayerVehicle();
    if (v == nullptr) return flight.Refuse("the player sits in no vehicle");
    v->position.z = words.Float("altitude");
    // A rated climb left in place would go on moving the aircraft away from the altitude just set.
    v->climb.reset();
}

// The game flies it, frame by frame, from where the aircraft is now.
void ClimbAtRate(Flight& flight, const Words& words) {
    SimVehicle* v = PlayerVehicle();
    if (v == nullptr) return flight.Refuse("the player sits in no vehicle");
    // Starts from the height of this moment and replaces any climb under way, so a second 'climb'
    // halfway up goes on from there.
    v->climb = RatedClimb{v->position.z, words.Float("altitude"), words.Float("rate")};
}

void SetGround(Flight&, const Words& words) { world.terrain.groundBase = words.Float("height"); }
void SetWater(Flight&, const Words& words) { world.terrain.waterLevel = words.Float("height"); }
// No level at all, which differs from water at height 0.
void SetNoWater(Flight&, const Words&) { world.terrain.waterLevel.reset(); }

void SetSea(Flight&, const Words& words) {
    world.terrain.seaBeyondY = words.Float("y");
    // Depth is given downward and stored as a height, so a depth of 40 puts the bed at -40.
    world.terrain.seaBedHeight = -words.Float("depth");
}

// Counted before the limit is tested, so the hill that goes over the limit is the one refused.
void PlanHill(Plan& plan, const Words&) { ++plan.hills; }
void AddHill(Flight&, const Words& words) {
    world.terrain.hills.push_back(Hill{words.Float("x"), words.Float("y"), words.Float("radius"), words.Float("height")});
}

void SetDoors(bool open) {
    SimVehicle* v = PlayerVehicle();
    if (!v) return;
    // Only a change from open to shut is an event, so this must come before the new state is
    // stored. Shutting shut doors notes nothing, and with no vehicle the whole action does
    // nothing, as its rows don't require one.
    if (v->doorsOpen && !open) NoteWorldEvent(WorldEventKind::DoorsShut, world.playerVehicle);
    v->doorsOpen = open;
}
void SetDoorsOpen(Flight&, const Words&) { SetDoors(true); }
void SetDoorsClosed(Flight&, const Words&) { SetDoors(false); }

void SetNoWeapon(Flight&, const Words&) { world.pedHasVehicleWeapon = false; }

// Keeps the plan's frame length in step with the one SetFrame gives the world; otherwise later
// durations would be planned in frames of the wrong length.
void PlanFrame(Plan& plan, const Words& words) { plan.frameMs = words.Duration("length"); }
void SetFrame(Flight&, const Words& words) { world.frameMs = static_cast<uint32_t>(words.Duration("length")); }
void SetClock(Flight&, const Words& words) { world.clockMs = words.Duration("time"); }

// Any whole number seeds the game, taken modulo 2^32.
uint32_t Seed(double seed) {
    // The remainder is taken first so that a huge seed fits the integer, and the signed step lets
    // a negative one wrap: -1 becomes 4294967295, 4294967301 becomes 5. A fraction is dropped.
    return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(seed, 4294967296.0)));
}

// A random game's trace is noise, and a long flight through it must not grow
// the record: calls are checked but not kept. At every frame, before the
// script runs, the script is parked in its wait and must have finished
// whatever it began.
void SetRandomAnswers(Flight& flight, const Words& words) {
    // One generator shared by the flight and both callbacks, so it lives as long as any of them
    // holds it and all draw on the same state.
    auto random = std::make_shared<RandomGame>(Seed(words.Number("seed")));
    flight.random = random;
    world.answerNative = [random](const CallRecord& call, uint64_t* result) { return random->Answer(call, result); };
    world.onFrame = [random](World& game) {
        std::string open = random->Unsettled();
        // Reported only while there is no other error, so one unfinished matter doesn't add a line
        // at every frame.
        if (!open.empty() && game.errors.empty()) {
            game.errors.push_back(open + " (before frame " + std::to_string(game.frame) + ")");
        }
    };
    world.recording = Recording::Off;
}

// The random player's frames last at least a millisecond.
void PlanMash(Plan& plan, const Words& words) { plan.frames = words.Duration("time"); }
// The frames are the player's while it lasts; afterwards they are as long as
// before and every control is let go of.
void MashControls(Flight& flight, const Words& words) {
    uint32_t frameMs = world.frameMs;
    // The end is a time, not a number of frames, since frame lengths vary; the last frame may run
    // past it. At a millisecond or more each, the planned count of one frame per millisecond is
    // the most it can need.
    uint64_t until = world.clockMs + words.Duration("time");
    while (world.clockMs < until) {
        flight.random->BeforeFrame();
        FlyFrame(flight);
    }
    world.frameMs = frameMs;
    for (int32_t control : world.held) ReleaseControl(control);
}

// Both 'enter' rows use this limit, so bombers and cars count together. The first text is the rule
// for the reference, the second the refusal; {} becomes the limit in each.
const Limit kVehicleLimit{kMostVehicles, [](const Plan& plan) { return plan.vehicles.size(); },
                          "at most {} vehicle handles in a sortie", "a sortie has at most {} vehicles (handles)"};
const Limit kHillLimit{kMostHills, [](const Plan& plan) { return plan.hills; }, "at most {} hills in a world",
                       "a world has at most {} hills"};

// Filled, and each pattern compiled, as the program starts.
const Action kTable[] = {
    {"load", "load the plug-in as the game does", kOnce | Begins(kLoaded), nullptr, Load,
     "the plug-in was loaded at {} already; a sortie loads it once"},
    {"start", "the host starts the plug-in's script", kOnce | Needs(kLoaded) | Begins(kRunning), nullptr, Start,
     "the script was started at {} already"},
    {"unload", "unload the plug-in", kOnce | Needs(kLoaded) | Ends(kLoaded | kRunning), nullptr, Unload,
     "the plug-in was unloaded at {} already"},
    {"advance {duration:time}", "let the game run on", 0, PlanAdvance, Advance},
    {"press {control}",
     "hold a control until the plug-in has seen it, then let go; if the plug-in has run no processed tick "
     "within " + std::to_string(kPressWaitMs) + "ms of game time the flight fails (exit status 1)",
     Needs(kRunning), PlanPress, Press},
    {"hold {control} for {duration:time}", "hold a control down for a while", 0, PlanAdvance, Hold},
    {"tap {control}", "a control down for a single frame", 0, PlanTap, Tap},
    {"enter bomber {handle} at {position:x} {position:y} {height:z} heading {heading} speed {speed}",
     "sit in a bomber (both hatches), flying", Begins(kSeated), PlanEnter, EnterBomber, nullptr, &kVehicleLimit},
    {"enter car {handle} at {position:x} {position:y} {height:z}", "sit in a vehicle without a bomb bay",
     Begins(kSeated), PlanEnter, EnterCar, nullptr, &kVehicleLimit},
    {"leave", "get out of the vehicle", Ends(kSeated), nullptr, Leave},
    {"fly heading {heading} speed {speed}", "change the aircraft's heading and speed", Needs(kSeated), nullptr, Fly},
    {"climb to {height:altitude}", "put the aircraft at this altitude at once, ending any climb at a rate",
     Needs(kSeated), nullptr, Climb},
    {"climb to {height:altitude} at {rate}",
     "climb or dive toward the altitude at this rate, frame by frame, flying on at the heading and speed, and "
     "stop there exactly. A later 'climb' takes over from where the aircraft is; 'fly' turns it and the climb "
     "goes on; after 'leave' the aircraft flies on as it was, climbing too, until an 'enter' of its handle "
     "places it anew",
     Needs(kSeated), nullptr, ClimbAtRate},
    {"set ground {height}", "the height of the flat ground", 0, nullptr, SetGround},
    {"set water {height}", "the water surface height, over ground below it", 0, nullptr, SetWater},
    {"set water none", "no water anywhere", 0, nullptr, SetNoWater},
    {"set sea beyond {position:y} depth {depth}", "past this y the land ends and the sea bed lies {depth} below z = 0, whatever the ground's height; "
     "without 'set water' there is no water over it",
     0, nullptr, SetSea},
    {"add hill {position:x} {position:y} radius {radius} height {rise:height}",
     "a round hill standing on the ground", 0, PlanHill, AddHill, nullptr, &kHillLimit},
    {"set doors open", "the game opens the bomb-bay doors by itself", 0, nullptr, SetDoorsOpen},
    {"set doors closed", "the game closes the bomb-bay doors by itself", 0, nullptr, SetDoorsClosed},
    {"set weapon none", "the pilot has no vehicle weapon", 0, nullptr, SetNoWeapon},
    {"set frame {frame:length}", "the length of a game frame (16ms until set)", 0, PlanFrame, SetFrame},
    {"set clock {clock:time}", "the game clock", 0, nullptr, SetClock},
    {"set answers random {seed}",
     "from now on the game answers every native at random, from this seed (taken modulo 2^32; calls are "
     "checked, not kept)",
     0, nullptr, SetRandomAnswers},
    {"mash controls for {duration:time}",
     "a random player works the controls, frames of random length (in a random game its moods change too)",
     0, PlanMash, MashControls},
};

}  // namespace

// The table's only way out of this file. The parser remembers an action's first use by its row's
// address, so rows must stay where they are and not be copied.
const ActionTable kActions{kTable, std::size(kTable)};

}  // namespace sim::language
