// The sortie language: one table of actions that reads, checks, describes and flies a script.
#include "sim/language/sortie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include "sim/game/random_game.h"
#include "sim/game/world.h"
#include "sim/standin/host.h"

namespace sim {

namespace {

// ---- words

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// A number as people write one: an optional sign, digits with an optional
// fraction, an optional exponent ("60", "-1400", "109.5", "1e3"). Not the
// C library's wider idea of one: no "nan", "inf" or hexadecimal.
bool IsDecimal(const std::string& word) {
    size_t i = 0;
    size_t n = word.size();
    auto digits = [&] {
        size_t first = i;
        while (i < n && word[i] >= '0' && word[i] <= '9') ++i;
        return i - first;
    };
    if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < n && word[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < n && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == n;
}

// The whole word as the C library reads it; false if it reads less.
bool ReadsAsDouble(const std::string& word, double& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size();
}

// "250ms": digits, then "ms". Values past any range are held at one more than
// the largest, so that no number of digits overflows.
bool ReadDuration(const std::string& word, uint64_t& ms) {
    constexpr uint64_t kPastAnyRange = 10000000000000ull;
    if (word.size() < 3 || word.compare(word.size() - 2, 2, "ms") != 0) return false;
    ms = 0;
    for (size_t i = 0; i + 2 < word.size(); ++i) {
        char c = word[i];
        if (c < '0' || c > '9') return false;
        ms = std::min(kPastAnyRange, ms * 10 + static_cast<uint64_t>(c - '0'));
    }
    return true;
}

// What a placeholder takes. Every range admits what a real flight needs and
// keeps the simulated game's arithmetic finite: positions stay where a float
// still resolves centimetres, the clock reaches past the 32-bit wrap of the
// millisecond clock (49.7 days), and no line flies more than
// kMostFramesPerLine frames.
enum class Shape { Number, Whole, Duration };
struct Kind {
    const char* name;
    Shape shape;
    double least;
    double most;
    const char* what;
    const char* unit = "";  // after the range; a duration's "ms" stands after both ends
    const char* note = "";  // after the unit
};

constexpr double kAnyWhole = 1e308;
const Kind kKinds[] = {
    // Worded as everywhere the players read the range.
    {"control", Shape::Whole, 0, 364, "a control", "",
     " (as game builds 3095 to 3716 number them; Script Hook V is reported, not confirmed, to keep that numbering "
     "for plug-ins on 3717 and later)"},
    {"handle", Shape::Whole, 2, 2147483647, "a vehicle handle", "", " (0 is no vehicle, 1 the player's ped)"},
    {"seed", Shape::Whole, -kAnyWhole, kAnyWhole, "a whole number"},
    {"position", Shape::Number, -100000, 100000, "a position", " m"},
    {"height", Shape::Number, -1000, 10000, "a height", " m"},
    {"rise", Shape::Number, 0, 10000, "a height above the ground", " m"},
    {"depth", Shape::Number, 0, 10000, "a depth", " m"},
    {"radius", Shape::Number, 1, 10000, "a radius", " m"},
    {"heading", Shape::Number, 0, 360, "a heading", " degrees",
     " (0 is north, +y, and it turns left as it grows: 90 is west, -x)"},
    {"speed", Shape::Number, 0, 300, "a speed", " m/s"},
    // A climb needs some rate to end at all: 0.1 m/s (6 m a minute) is slower
    // than any pilot climbs, and 100 m/s, a third of the fastest speed, is
    // steeper than an aircraft climbs (a jump writes that).
    {"rate", Shape::Number, 0.1, 100, "a rate of climb or dive", " m/s"},
    {"duration", Shape::Duration, 0, kMostLineMs, "a duration such as 250ms"},
    {"frame", Shape::Duration, kLeastFrameMs, kMostFrameMs, "a frame length such as 16ms"},
    {"clock", Shape::Duration, 0, 1e12, "a clock time such as 60000ms"},
};

std::string Whole(double value) { return std::to_string(static_cast<long long>(value)); }

// A range's end as a script writer would write it: "100000", "0.1".
std::string Bound(double value) {
    if (value == std::floor(value)) return Whole(value);
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// What a kind takes, as it reads after "is not": "a position, -100000 to 100000 m".
std::string Takes(const Kind& kind) {
    if (kind.least == -kAnyWhole) return kind.what;
    if (kind.shape == Shape::Duration) {
        return std::string(kind.what) + ", " + Whole(kind.least) + "ms to " + Whole(kind.most) + "ms" + kind.note;
    }
    return std::string(kind.what) + ", " + Bound(kind.least) + " to " + Bound(kind.most) + kind.unit + kind.note;
}

// A pattern's words are lower-case literals or placeholders {kind:name}, or
// {kind} when the name is the kind's; the name is what the action reads the
// word by and what a script writer is shown.
bool IsPlaceholder(const std::string& word) {
    return word.size() >= 3 && word.front() == '{' && word.back() == '}';
}
std::string PlaceholderName(const std::string& word) {
    size_t colon = word.find(':');
    return colon == std::string::npos ? word.substr(1, word.size() - 2)
                                      : word.substr(colon + 1, word.size() - colon - 2);
}
const Kind& PlaceholderKind(const std::string& word) {
    size_t colon = word.find(':');
    std::string kind = word.substr(1, (colon == std::string::npos ? word.size() - 1 : colon) - 1);
    for (const Kind& k : kKinds) {
        if (kind == k.name) return k;
    }
    throw std::logic_error("a sortie pattern names no kind of word: " + word);
}

// Why a word is not what its placeholder takes; empty when it is.
std::string Mismatch(const std::string& word, const Kind& kind) {
    std::string shown = "'" + ShownBytes(word) + "'";
    if (kind.shape == Shape::Duration) {
        uint64_t ms = 0;
        bool fits = ReadDuration(word, ms) && ms >= kind.least && ms <= kind.most;
        return fits ? "" : shown + " is not " + Takes(kind);
    }
    double value = 0.0;
    bool read = ReadsAsDouble(word, value);
    if (kind.shape == Shape::Whole) {
        bool fits = read && IsDecimal(word) && std::isfinite(value) && value == std::floor(value) &&
                    value >= kind.least && value <= kind.most;
        return fits ? "" : shown + " is not " + Takes(kind);
    }
    if (read && !std::isfinite(value)) return shown + " is not a finite number";
    if (!read || !IsDecimal(word)) return shown + " is not a number";
    if (value < kind.least || value > kind.most) return shown + " is not " + Takes(kind);
    return "";
}

// ---- flying

// Where an aircraft is that no script could have placed it.
struct Strayed {
    bool belowGround = false;
    bool pastRange = false;
};

// A sortie in flight: what its steps share.
struct Flight {
    const SortiePlatform& platform;
    // The random game and its player; it answers only after `set answers random`.
    std::shared_ptr<RandomGame> random;
    std::string refusal;  // set by a step that cannot be flown
    void Refuse(const std::string& why) { refusal = why; }
    int line = 0;  // the step flying
    std::map<int32_t, Strayed> strayed;  // by vehicle handle, as the last frame left it
};

// A step's words, read by the names its action's pattern gives them. The
// check has held each to its kind and range already.
class Words {
public:
    Words(const char* actionPattern, const std::vector<std::string>& stepWords)
        : pattern(Split(actionPattern)), words(stepWords) {}
    double Number(const char* name) const { return std::strtod(Word(name).c_str(), nullptr); }
    float Float(const char* name) const { return static_cast<float>(Number(name)); }
    int32_t Integer(const char* name) const { return static_cast<int32_t>(Number(name)); }
    uint64_t Duration(const char* name) const {
        uint64_t ms = 0;
        ReadDuration(Word(name), ms);
        return ms;
    }

private:
    const std::string& Word(const char* name) const {
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (IsPlaceholder(pattern[i]) && PlaceholderName(pattern[i]) == name) return words.at(i);
        }
        throw std::logic_error(std::string("a sortie action reads a word its pattern does not name: ") + name);
    }

    std::vector<std::string> pattern;
    const std::vector<std::string>& words;
};

SimVehicle* PlayerVehicle() { return world.FindVehicle(world.playerVehicle); }

// ---- checking the order: what a line needs of the lines before it

// Each action's flags say what it needs of the lines before it and what it
// changes for the lines after it: whether it may come only once, and which
// states of the flight it needs, begins and ends. One check holds every line
// to its flags and the reference prints them, so the rule a script writer
// reads is the rule applied.
using Flags = unsigned;
constexpr Flags kLoaded = 1;   // the plug-in loaded
constexpr Flags kRunning = 2;  // its script running
constexpr Flags kSeated = 4;   // the player in a vehicle
constexpr Flags Needs(Flags states) { return states; }
constexpr Flags Begins(Flags states) { return states << 4; }
constexpr Flags Ends(Flags states) { return states << 8; }
constexpr Flags kOnce = 1 << 12;
bool Has(Flags flags, Flags flag) { return (flags & flag) == flag; }

// A state as a refusal and the reference word it: "'start' needs the plug-in
// loaded: no 'load' before it", "only after load and before unload".
struct State {
    Flags flag;
    const char* what;
    const char* notYet;
    const char* endedAt;  // before "line N"
    const char* after;
    const char* until;  // left out for an action that ends the state itself
};
const State kStates[] = {
    {kLoaded, "the plug-in loaded", "no 'load' before it", "it was unloaded at ", "after load", " and before unload"},
    {kRunning, "the plug-in's script running", "no 'start' before it", "the plug-in was unloaded at ", "after start",
     " and before unload"},
    {kSeated, "a vehicle", "no 'enter' before it", "the player left it at ", "in a vehicle: after enter",
     ", with no leave since"},
};

// Where a state stands as the check walks through the script.
struct Held {
    int since = 0;    // the line that began it; 0 while it does not hold
    int endedAt = 0;  // the line that last ended it
};

// The script as the check walks through it.
struct Plan {
    int line = 0;
    Held states[std::size(kStates)];
    std::map<const SortieAction*, int> firstAt;  // the line each action first stood on
    uint64_t frameMs = kDefaultFrameMs;
    size_t hills = 0;
    std::set<int32_t> vehicles;
    uint64_t frames = 0;  // the most frames the line being checked flies
};

std::string At(int line) { return "line " + std::to_string(line); }
uint64_t FramesFor(uint64_t ms, uint64_t frameMs) { return (ms + frameMs - 1) / frameMs; }
std::string OnLine(int line, const std::string& what) { return At(line) + ": " + what; }

// ---- what the flight notes: an aircraft where no script could place it

// A height just below the ground never prints as the ground's; a zero is
// never "-0".
std::string Shortest(float value) { return FloatText(value == 0.0f ? 0.0f : value); }

void Note(const Flight& flight, const std::string& what) {
    if (!flight.platform.note) return;
    flight.platform.note(OnLine(flight.line, "at " + std::to_string(world.clockMs) + " ms " + what));
}

// Where a script may place things: "-100000 to 100000 m".
const Kind& PositionKind() {
    static const Kind& position = PlaceholderKind("{position}");
    return position;
}
std::string PositionRange() {
    return Bound(PositionKind().least) + " to " + Bound(PositionKind().most) + PositionKind().unit;
}

// Every aircraft, after every frame and every step: below the ground under it
// (hills and the sea bed too), or past the range of a position. Noted as it
// goes there, not again until it has come back; the flight goes on.
void Watch(Flight& flight) {
    const float most = static_cast<float>(PositionKind().most);
    for (const auto& [handle, v] : world.vehicles) {
        if (!v.flying || !v.exists) continue;
        Strayed now;
        float ground = world.terrain.Height(v.position.x, v.position.y);
        now.belowGround = v.position.z < ground;
        now.pastRange = std::fabs(v.position.x) > most || std::fabs(v.position.y) > most;
        Strayed& before = flight.strayed[handle];
        if (now.belowGround && !before.belowGround) {
            Note(flight, "aircraft " + std::to_string(handle) + " is below the ground (z " + Shortest(v.position.z) +
                             ", ground " + Shortest(ground) + ")");
        }
        if (now.pastRange && !before.pastRange) {
            Note(flight, "aircraft " + std::to_string(handle) + " is past the position range, " + PositionRange() +
                             " (x " + Shortest(v.position.x) + ", y " + Shortest(v.position.y) + ")");
        }
        before = now;
    }
}

// The game's frames as the sortie flies them, each watched.
void FlyFrame(Flight& flight) {
    AdvanceFrame();
    Watch(flight);
}
void FlyFor(Flight& flight, uint64_t ms) {
    uint64_t until = world.clockMs + ms;
    while (world.clockMs < until) FlyFrame(flight);
}

// ---- the actions, in the order of the table below: what each plans beyond
// its flags (the frames it may fly, what it counts), then how it flies.

void Load(Flight& flight, const Words&) { flight.platform.load(); }
void Start(Flight&, const Words&) { StartScript(); }
void Unload(Flight& flight, const Words&) {
    flight.platform.unload();
    StopScript();
}

void PlanAdvance(Plan& plan, const Words& words) { plan.frames = FramesFor(words.Duration("time"), plan.frameMs); }
void Advance(Flight& flight, const Words& words) { FlyFor(flight, words.Duration("time")); }

void PlanPress(Plan& plan, const Words&) { plan.frames = FramesFor(kPressWaitMs, plan.frameMs) + 1; }
// Held until the plug-in has had a processed tick with it down, as a player
// holds a key until something happens.
void Press(Flight& flight, const Words& words) {
    int32_t control = words.Integer("control");
    PressControl(control);
    uint64_t processedBefore = world.ProcessedTicks();
    uint64_t giveUpAt = world.clockMs + kPressWaitMs;
    while (world.ProcessedTicks() == processedBefore) {
        if (world.clockMs >= giveUpAt) {
            return flight.Refuse("the plug-in ran no processed tick in " + std::to_string(kPressWaitMs) +
                                 "ms of game time, so it never saw control " + std::to_string(control));
        }
        FlyFrame(flight);
    }
    ReleaseControl(control);
    FlyFrame(flight);
}

void Hold(Flight& flight, const Words& words) {
    PressControl(words.Integer("control"));
    FlyFor(flight, words.Duration("time"));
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
    world.playerVehicle = handle;
}

void EnterCar(Flight&, const Words& words) {
    int32_t handle = words.Integer("handle");
    SimVehicle& v = world.Vehicle(handle);
    v.model = JoaatHash("issi2");
    v.position = Position(words);
    v.climb.reset();
    v.dimensionsMin = Vec{-0.9f, -1.8f, -0.6f};
    v.dimensionsMax = Vec{0.9f, 1.8f, 0.9f};
    world.playerVehicle = handle;
}

void Leave(Flight&, const Words&) { world.playerVehicle = 0; }

void Fly(Flight& flight, const Words& words) {
    SimVehicle* v = PlayerVehicle();
    if (v == nullptr) return flight.Refuse("the player sits in no vehicle");
    v->heading = words.Float("heading");
    v->speed = words.Float("speed");
}

void Climb(Flight& flight, const Words& words) {
    SimVehicle* v = PlayerVehicle();
    if (v == nullptr) return flight.Refuse("the player sits in no vehicle");
    v->position.z = words.Float("altitude");
    v->climb.reset();
}

// The game flies it, frame by frame, from where the aircraft is now.
void ClimbAtRate(Flight& flight, const Words& words) {
    SimVehicle* v = PlayerVehicle();
    if (v == nullptr) return flight.Refuse("the player sits in no vehicle");
    v->climb = RatedClimb{v->position.z, words.Float("altitude"), words.Float("rate")};
}

void SetGround(Flight&, const Words& words) { world.terrain.groundBase = words.Float("height"); }
void SetWater(Flight&, const Words& words) { world.terrain.waterLevel = words.Float("height"); }
void SetNoWater(Flight&, const Words&) { world.terrain.waterLevel.reset(); }

void SetSea(Flight&, const Words& words) {
    world.terrain.seaBeyondY = words.Float("y");
    world.terrain.seaBedHeight = -words.Float("depth");
}

void PlanHill(Plan& plan, const Words&) { ++plan.hills; }
void AddHill(Flight&, const Words& words) {
    world.terrain.hills.push_back(Hill{words.Float("x"), words.Float("y"), words.Float("radius"), words.Float("height")});
}

void SetDoors(bool open) {
    if (SimVehicle* v = PlayerVehicle()) v->doorsOpen = open;
}
void SetDoorsOpen(Flight&, const Words&) { SetDoors(true); }
void SetDoorsClosed(Flight&, const Words&) { SetDoors(false); }

void SetNoWeapon(Flight&, const Words&) { world.pedHasVehicleWeapon = false; }

void PlanFrame(Plan& plan, const Words& words) { plan.frameMs = words.Duration("length"); }
void SetFrame(Flight&, const Words& words) { world.frameMs = static_cast<uint32_t>(words.Duration("length")); }
void SetClock(Flight&, const Words& words) { world.clockMs = words.Duration("time"); }

// Any whole number seeds the game, taken modulo 2^32.
uint32_t Seed(double seed) {
    return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(seed, 4294967296.0)));
}

// A random game's trace is noise, and a long flight through it must not grow
// the record: calls are checked but not kept. At every frame, before the
// script runs, the script is parked in its wait and must have finished
// whatever it began.
void SetRandomAnswers(Flight& flight, const Words& words) {
    auto random = std::make_shared<RandomGame>(Seed(words.Number("seed")));
    flight.random = random;
    world.answerNative = [random](const CallRecord& call, uint64_t* result) { return random->Answer(call, result); };
    world.onFrame = [random](World& game) {
        std::string open = random->Unsettled();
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
    uint64_t until = world.clockMs + words.Duration("time");
    while (world.clockMs < until) {
        flight.random->BeforeFrame();
        FlyFrame(flight);
    }
    world.frameMs = frameMs;
    for (int32_t control : world.held) ReleaseControl(control);
}

// A bound on what a script may hold, as the reference and a refusal word it
// ("{}" stands for the number), and what the check counts against it.
struct Limit {
    size_t most;
    size_t (*count)(const Plan& plan);
    const char* rule;
    const char* refusal;
};
const Limit kVehicleLimit{kMostVehicles, [](const Plan& plan) { return plan.vehicles.size(); },
                          "at most {} vehicle handles in a sortie", "a sortie has at most {} vehicles (handles)"};
const Limit kHillLimit{kMostHills, [](const Plan& plan) { return plan.hills; }, "at most {} hills in a world",
                       "a world has at most {} hills"};

}  // namespace

// One action of the language: its pattern, what it does, its flags, what it
// plans beyond them (how many frames it may fly, what it counts), and the step
// that flies it, reading the words by the names the pattern gives them.
struct SortieAction {
    const char* pattern;
    std::string help;
    Flags flags;
    void (*plan)(Plan& plan, const Words& words);
    void (*fly)(Flight& flight, const Words& words);
    const char* again = nullptr;  // with kOnce, the refusal of a second; "{}" stands for the first one's line
    const Limit* limit = nullptr;
};

namespace {

using Action = SortieAction;

const Action kActions[] = {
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
    {"set sea beyond {position:y} depth {depth}", "past this y the land ends and the sea bed lies that deep",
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

// ---- the one check of the flags

std::string Filled(const char* text, const std::string& value) {
    std::string filled = text;
    size_t at = filled.find("{}");
    return at == std::string::npos ? filled : filled.replace(at, 2, value);
}

// Why a line may not stand where it does by its action's flags; empty when it
// may. An action that ends a state it needs (unload) is held to once instead
// of to the state's end.
std::string OutOfOrder(const Action& action, const Plan& plan) {
    for (size_t i = 0; i < std::size(kStates); ++i) {
        const State& state = kStates[i];
        const Held& held = plan.states[i];
        if (!Has(action.flags, Needs(state.flag)) || held.since != 0) continue;
        const std::string needs = "'" + Split(action.pattern)[0] + "' needs " + state.what + ": ";
        if (held.endedAt == 0) return needs + state.notYet;
        if (!Has(action.flags, Ends(state.flag))) return needs + state.endedAt + At(held.endedAt);
    }
    auto first = plan.firstAt.find(&action);
    if (!Has(action.flags, kOnce) || first == plan.firstAt.end()) return "";
    if (action.again == nullptr) {
        throw std::logic_error(std::string("a sortie action allowed once says nothing of a second: ") + action.pattern);
    }
    return Filled(action.again, At(first->second));
}

// A line's place in the plan: held to its flags, planned by its action, held
// to its limit; then the states it begins and ends change for the lines after.
std::string Planned(Plan& plan, const Action& action, const Words& words) {
    std::string why = OutOfOrder(action, plan);
    if (!why.empty()) return why;
    if (action.plan != nullptr) action.plan(plan, words);
    const Limit* limit = action.limit;
    if (limit != nullptr && limit->count(plan) > limit->most) {
        return Filled(limit->refusal, std::to_string(limit->most));
    }
    for (size_t i = 0; i < std::size(kStates); ++i) {
        Held& held = plan.states[i];
        if (Has(action.flags, Begins(kStates[i].flag))) held.since = plan.line;
        if (Has(action.flags, Ends(kStates[i].flag)) && held.since != 0) held = Held{0, plan.line};
    }
    plan.firstAt.emplace(&action, plan.line);
    return "";
}

// An action's rules as the reference words them, from the same flags and
// limit: "only once, after load and before unload", "at most 100 hills in a world".
std::vector<std::string> Rules(const Action& action) {
    std::string order = Has(action.flags, kOnce) ? "once" : "";
    for (const State& state : kStates) {
        if (!Has(action.flags, Needs(state.flag))) continue;
        order += (order.empty() ? "" : ", ") + std::string(state.after);
        if (!Has(action.flags, Ends(state.flag))) order += state.until;
    }
    std::vector<std::string> rules;
    if (!order.empty()) rules.push_back("only " + order);
    if (action.limit != nullptr) rules.push_back(Filled(action.limit->rule, std::to_string(action.limit->most)));
    return rules;
}

// ---- matching

// A pattern as a script writer is shown it: placeholders by their names.
std::string Shown(const Action& action) {
    std::string shown;
    for (const std::string& word : Split(action.pattern)) {
        if (!shown.empty()) shown += " ";
        shown += IsPlaceholder(word) ? "{" + PlaceholderName(word) + "}" : word;
    }
    return shown;
}

// What the placeholders of these actions take, each name once, names of one
// kind together: "{x}, {y}: a position, -100000 to 100000 m".
std::vector<std::string> Takes(const std::vector<const Action*>& actions) {
    std::vector<std::pair<const Kind*, std::vector<std::string>>> byKind;
    for (const Action* action : actions) {
        for (const std::string& word : Split(action->pattern)) {
            if (!IsPlaceholder(word)) continue;
            const Kind* kind = &PlaceholderKind(word);
            std::string name = "{" + PlaceholderName(word) + "}";
            auto group = byKind.begin();
            while (group != byKind.end() && group->first != kind) ++group;
            if (group == byKind.end()) {
                byKind.push_back({kind, {name}});
            } else if (std::find(group->second.begin(), group->second.end(), name) == group->second.end()) {
                group->second.push_back(name);
            }
        }
    }
    std::vector<std::string> lines;
    for (const auto& [kind, names] : byKind) {
        std::string line;
        for (const std::string& name : names) line += (line.empty() ? "" : ", ") + name;
        lines.push_back(line + ": " + Takes(*kind));
    }
    return lines;
}

// "expected 'advance {time}'; {time}: a duration such as 250ms, 0ms to 600000ms"
std::string Expected(const std::vector<const Action*>& actions) {
    std::string why = actions.size() == 1 ? "expected " : "expected one of ";
    for (size_t i = 0; i < actions.size(); ++i) why += (i == 0 ? "'" : ", '") + Shown(*actions[i]) + "'";
    for (const std::string& takes : Takes(actions)) why += "; " + takes;
    return why;
}

// Whether the words match an action's literals and count; if they do, why
// (empty when it is none) a placeholder's word is not what it takes.
bool MatchesLiterals(const std::vector<std::string>& words, const std::vector<std::string>& pattern) {
    for (size_t i = 0; i < words.size() && i < pattern.size(); ++i) {
        if (!IsPlaceholder(pattern[i]) && pattern[i] != words[i]) return false;
    }
    return true;
}
std::string WordMismatch(const std::vector<std::string>& words, const std::vector<std::string>& pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (!IsPlaceholder(pattern[i])) continue;
        std::string why = Mismatch(words[i], PlaceholderKind(pattern[i]));
        if (!why.empty()) return why;
    }
    return "";
}

// The action a line's words are, or none and why. A line that has an action's
// words in place says what is wrong with its values; otherwise it is shown the
// actions it comes closest to: those whose words it has so far, else every
// action of its first word, else the names of all actions.
const Action* FindAction(const std::vector<std::string>& words, std::string& why) {
    why.clear();
    std::vector<const Action*> sameFirstWord;
    std::vector<const Action*> close;
    for (const Action& action : kActions) {
        std::vector<std::string> pattern = Split(action.pattern);
        if (pattern[0] != words[0]) continue;
        sameFirstWord.push_back(&action);
        if (!MatchesLiterals(words, pattern)) continue;
        close.push_back(&action);
        if (words.size() != pattern.size()) continue;
        std::string mismatch = WordMismatch(words, pattern);
        if (mismatch.empty()) {
            why.clear();
            return &action;
        }
        if (why.empty()) why = mismatch;
    }
    if (!why.empty()) return nullptr;
    if (sameFirstWord.size() == 1) {
        why = Expected(sameFirstWord);
    } else if (!close.empty()) {
        why = Expected(close);
    } else if (!sameFirstWord.empty()) {
        // Shown up to the first word no action of its first word has there.
        size_t shownWords = 1;
        for (const Action* candidate : sameFirstWord) {
            std::vector<std::string> pattern = Split(candidate->pattern);
            size_t i = 1;
            while (i < words.size() && i < pattern.size() && (IsPlaceholder(pattern[i]) || pattern[i] == words[i])) ++i;
            shownWords = std::max(shownWords, std::min(i + 1, words.size()));
        }
        std::string action;
        for (size_t i = 0; i < shownWords; ++i) action += (i == 0 ? "" : " ") + words[i];
        why = "unknown action '" + ShownBytes(action) + "'; " + Expected(sameFirstWord);
    } else {
        why = "unknown action '" + ShownBytes(words[0]) + "'; the actions are";
        for (const Action& action : kActions) why += std::string(&action == kActions ? " '" : ", '") + Shown(action) + "'";
    }
    return nullptr;
}

// ---- the reference

// Words filled into lines of at most 79 columns, the first indented by
// `indent`, the others by `hang`.
std::string Wrapped(const std::string& text, size_t indent, size_t hang) {
    std::string out;
    std::string line;
    size_t margin = indent;
    for (const std::string& word : Split(text)) {
        if (!line.empty() && margin + line.size() + 1 + word.size() > 79) {
            out += std::string(margin, ' ') + line + "\n";
            line.clear();
            margin = hang;
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out += std::string(margin, ' ') + line + "\n";
    return out;
}

}  // namespace

std::string ShownBytes(const std::string& bytes, size_t most) {
    std::string shown;
    for (size_t i = 0; i < bytes.size() && i < most; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return bytes.size() > most ? shown + "..." : shown;
}

bool ParseSortie(const std::string& text, std::vector<SortieStep>& steps, std::string& error) {
    steps.clear();
    // Notepad opens a UTF-8 file with a byte-order mark; anywhere else those
    // bytes are no word of the language.
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(text.compare(0, byteOrderMark.size(), byteOrderMark) == 0 ? text.substr(byteOrderMark.size())
                                                                                     : text);
    std::string line;
    Plan plan;
    while (std::getline(in, line)) {
        ++plan.line;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::vector<std::string> words = Split(line);
        if (words.empty()) continue;
        std::string why;
        const Action* action = FindAction(words, why);
        plan.frames = 0;
        if (action != nullptr) why = Planned(plan, *action, Words(action->pattern, words));
        if (!why.empty()) {
            error = OnLine(plan.line, why);
            steps.clear();
            return false;
        }
        steps.push_back(SortieStep{plan.line, words, action, plan.frames});
    }
    if (steps.empty()) {
        error = "nothing to fly";
        return false;
    }
    return true;
}

bool RunSortie(const std::vector<SortieStep>& steps, const SortiePlatform& platform, std::string& error) {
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

std::string SortieReference() {
    std::string out;
    out += Wrapped(
        "A sortie script is a flight in the simulated game written as a player's actions, one a line. "
        "'#' starts a comment; blank lines are skipped. Words are separated by blanks. A UTF-8 byte-order mark "
        "at the very start (Notepad writes one) is skipped.",
        0, 0);
    out += "\n";
    out += Wrapped(
        "The whole script is checked before anything flies. A line that is malformed, holds a value out of "
        "its range, or needs what the lines before it have not set up is refused as 'SCRIPT: line N: why' "
        "on stderr, exit status 2, and nothing is loaded or written; so is a script with no action "
        "('SCRIPT: nothing to fly'). A failure only flying can find (the game refused what the plug-in did, "
        "or the plug-in never saw a press) ends the flight: the report, then 'SCRIPT: line N: why' on "
        "stderr, exit status 1.",
        0, 0);
    out += "\n";
    const std::string range = PositionRange();
    out += Wrapped(
        "While it flies, an aircraft that goes below the ground under it (hills and the sea bed too) or past the "
        "position range (" + range + " in x or y) is noted on stderr each time it goes there, as 'SCRIPT: line N: "
        "at T ms aircraft H is below the ground (z Z, ground G)' or 'SCRIPT: line N: at T ms aircraft H is past "
        "the position range, " + range + " (x X, y Y)': N is the line flying, T the game clock, H the aircraft's "
        "handle. The flight goes on, and its exit status is what it would be without the note.",
        0, 0);
    out += "\n";
    const std::string perLine = std::to_string(kMostFramesPerLine);
    out += Wrapped("Bounds: a frame lasts " + std::to_string(kLeastFrameMs) + "ms to " + std::to_string(kMostFrameMs) +
                       "ms and an advance, hold or mash at most " + std::to_string(kMostLineMs) +
                       "ms, a press waits at most " + std::to_string(kPressWaitMs) +
                       "ms of game time; so no line flies more than " + perLine + " frames. A world holds at most " +
                       std::to_string(kMostHills) + " hills and " + std::to_string(kMostVehicles) +
                       " vehicles, so each frame's work is bounded too: a script of N lines flies at most " +
                       perLine + " x N frames, and its time and memory are bounded by its length.",
                   0, 0);
    out += "\n";
    out += "Actions (a word in braces is a value, described below the action):\n";
    for (const Action& action : kActions) {
        out += "\n  " + Shown(action) + "\n";
        out += Wrapped(action.help, 6, 6);
        for (const std::string& rule : Rules(action)) out += Wrapped(rule, 6, 6);
        for (const std::string& takes : Takes({&action})) out += Wrapped(takes, 6, 8);
    }
    return out;
}

}  // namespace sim
