#include "sim/sortie.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "sim/host.h"
#include "sim/random_game.h"
#include "sim/world.h"

namespace sim {

namespace {

// ---- words

bool ParseNumber(const std::string& word, double& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(word.c_str(), &end);
    return errno == 0 && end == word.c_str() + word.size();
}

bool ParseDuration(const std::string& word, uint64_t& ms) {
    if (word.size() < 3 || word.compare(word.size() - 2, 2, "ms") != 0) return false;
    std::string digits = word.substr(0, word.size() - 2);
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    if (digits.size() > 9) return false;
    ms = std::strtoull(digits.c_str(), nullptr, 10);
    return true;
}

bool ParseInteger(const std::string& word, int32_t& value) {
    double d;
    if (!ParseNumber(word, d) || d != static_cast<double>(static_cast<int32_t>(d))) return false;
    value = static_cast<int32_t>(d);
    return true;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// A pattern's words are lower-case literals or placeholders {kind:name}, the
// kind one of
//   n: number   d: duration such as 250ms   c: control number   h: whole number
// and the name what the action reads the word by.
bool IsPlaceholder(const std::string& word) {
    return word.size() >= 5 && word.front() == '{' && word[2] == ':' && word.back() == '}';
}
char PlaceholderKind(const std::string& word) { return word[1]; }
std::string PlaceholderName(const std::string& word) { return word.substr(3, word.size() - 4); }

// A pattern as a script writer is shown it: placeholders by their kind alone.
std::string Shown(const char* pattern) {
    std::string shown;
    for (const std::string& word : Split(pattern)) {
        if (!shown.empty()) shown += " ";
        shown += IsPlaceholder(word) ? std::string("{") + PlaceholderKind(word) + "}" : word;
    }
    return shown;
}

// Why a word is not of its placeholder's kind; empty when it is.
std::string Mismatch(const std::string& word, char kind) {
    double number;
    uint64_t ms;
    int32_t integer;
    switch (kind) {
        case 'n': return ParseNumber(word, number) ? "" : "'" + word + "' is not a number";
        case 'd': return ParseDuration(word, ms) ? "" : "'" + word + "' is not a duration such as 250ms";
        default: return ParseInteger(word, integer) ? "" : "'" + word + "' is not a whole number";
    }
}

// ---- flying

// A sortie in flight: what its steps share.
struct Flight {
    const SortiePlatform& platform;
    // The random game and its player; it answers only after `set answers random`.
    std::shared_ptr<RandomGame> random;
    std::string refusal;  // set by a step that cannot be flown
    void Refuse(const std::string& why) { refusal = why; }
};

// A step's words, read by the names its action's pattern gives them.
class Words {
public:
    Words(const char* actionPattern, const std::vector<std::string>& stepWords)
        : pattern(Split(actionPattern)), words(stepWords) {}
    float Float(const char* name) const { return static_cast<float>(Number(name)); }
    int32_t Integer(const char* name) const { return static_cast<int32_t>(Number(name)); }
    uint64_t Duration(const char* name) const {
        uint64_t ms = 0;
        ParseDuration(Word(name), ms);
        return ms;
    }

private:
    double Number(const char* name) const { return std::strtod(Word(name).c_str(), nullptr); }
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

// ---- the actions, in the order of the table below

void Load(Flight& flight, const Words&) { flight.platform.load(); }
void Start(Flight&, const Words&) { StartScript(); }
void Unload(Flight& flight, const Words&) {
    flight.platform.unload();
    StopScript();
}

void Advance(Flight&, const Words& words) { AdvanceMs(words.Duration("time")); }

// Held until the plug-in has had a processed tick with it down, as a player
// holds a key until something happens.
void Press(Flight& flight, const Words& words) {
    int32_t control = words.Integer("control");
    PressControl(control);
    uint64_t processedBefore = world.ProcessedTicks();
    for (uint64_t frames = 0; world.ProcessedTicks() == processedBefore; ++frames) {
        if (frames > 100000) return flight.Refuse("the plug-in never ran a processed tick");
        AdvanceFrame();
    }
    ReleaseControl(control);
    AdvanceFrame();
}

void Hold(Flight&, const Words& words) {
    PressControl(words.Integer("control"));
    AdvanceMs(words.Duration("time"));
    ReleaseControl(words.Integer("control"));
}

void Tap(Flight&, const Words& words) {
    TapControl(words.Integer("control"));
    AdvanceFrame();
}

Vec Position(const Words& words) { return Vec{words.Float("x"), words.Float("y"), words.Float("z")}; }

void EnterBomber(Flight&, const Words& words) {
    int32_t handle = words.Integer("handle");
    SimVehicle& v = AddBomber(handle, Position(words), words.Float("heading"), words.Float("speed"));
    v.flying = true;
    world.playerVehicle = handle;
}

void EnterCar(Flight&, const Words& words) {
    int32_t handle = words.Integer("handle");
    SimVehicle& v = world.Vehicle(handle);
    v.model = JoaatHash("issi2");
    v.position = Position(words);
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
}

void SetGround(Flight&, const Words& words) { world.groundBase = words.Float("height"); }
void SetWater(Flight&, const Words& words) { world.waterLevel = words.Float("height"); }
void SetNoWater(Flight&, const Words&) { world.waterLevel.reset(); }

void SetSea(Flight&, const Words& words) {
    world.seaBeyondY = words.Float("y");
    world.seaBedHeight = -words.Float("depth");
}

void AddHill(Flight&, const Words& words) {
    world.hills.push_back(Hill{words.Float("x"), words.Float("y"), words.Float("radius"), words.Float("height")});
}

void SetDoors(bool open) {
    if (SimVehicle* v = PlayerVehicle()) v->doorsOpen = open;
}
void SetDoorsOpen(Flight&, const Words&) { SetDoors(true); }
void SetDoorsClosed(Flight&, const Words&) { SetDoors(false); }

void SetNoWeapon(Flight&, const Words&) { world.pedHasVehicleWeapon = false; }
void SetFrame(Flight&, const Words& words) { world.frameMs = static_cast<uint32_t>(words.Duration("length")); }
void SetClock(Flight&, const Words& words) { world.clockMs = words.Duration("time"); }

// A random game's trace is noise, and a long flight through it must not grow
// the record: calls are checked but not kept. At every frame, before the
// script runs, the script is parked in its wait and must have finished
// whatever it began.
void SetRandomAnswers(Flight& flight, const Words& words) {
    auto random = std::make_shared<RandomGame>(static_cast<uint32_t>(words.Integer("seed")));
    flight.random = random;
    world.answerNative = [random](const CallRecord& call, uint64_t* result) { return random->Answer(call, result); };
    world.onFrame = [random](World& game) {
        std::string open = random->Unsettled();
        if (!open.empty() && game.errors.empty()) {
            game.errors.push_back(open + " (before frame " + std::to_string(game.frame) + ")");
        }
    };
    world.recordCalls = false;
}

// The frames are the player's while it lasts; afterwards they are as long as
// before and every control is let go of.
void MashControls(Flight& flight, const Words& words) {
    uint32_t frameMs = world.frameMs;
    uint64_t until = world.clockMs + words.Duration("time");
    while (world.clockMs < until) {
        flight.random->BeforeFrame();
        AdvanceFrame();
    }
    world.frameMs = frameMs;
    for (int32_t control : world.held) ReleaseControl(control);
}

// One action of the language: its pattern, what it does, and the step that
// flies it, reading the words by the names the pattern gives them.
struct Action {
    const char* pattern;
    const char* help;
    void (*fly)(Flight& flight, const Words& words);
};

const Action kActions[] = {
    {"load", "load the plug-in as the game does", Load},
    {"start", "the host starts the plug-in's script", Start},
    {"unload", "unload the plug-in", Unload},
    {"advance {d:time}", "let the game run on", Advance},
    {"press {c:control}", "hold a control until the plug-in has seen it, then let go", Press},
    {"hold {c:control} for {d:time}", "hold a control down for a while", Hold},
    {"tap {c:control}", "a control down for a single frame", Tap},
    {"enter bomber {h:handle} at {n:x} {n:y} {n:z} heading {n:heading} speed {n:speed}",
     "sit in a bomber (both hatches), flying", EnterBomber},
    {"enter car {h:handle} at {n:x} {n:y} {n:z}", "sit in a vehicle without a bomb bay", EnterCar},
    {"leave", "get out of the vehicle", Leave},
    {"fly heading {n:heading} speed {n:speed}", "change the aircraft's heading and speed", Fly},
    {"climb to {n:altitude}", "change the aircraft's altitude", Climb},
    {"set ground {n:height}", "the height of the flat ground", SetGround},
    {"set water {n:height}", "the water surface height, over ground below it", SetWater},
    {"set water none", "no water anywhere", SetNoWater},
    {"set sea beyond {n:y} depth {n:depth}", "past this y the land ends and the sea bed lies that deep", SetSea},
    {"add hill {n:x} {n:y} radius {n:radius} height {n:height}", "a round hill standing on the ground", AddHill},
    {"set doors open", "the game opens the bomb-bay doors by itself", SetDoorsOpen},
    {"set doors closed", "the game closes the bomb-bay doors by itself", SetDoorsClosed},
    {"set weapon none", "the pilot has no vehicle weapon", SetNoWeapon},
    {"set frame {d:length}", "the length of a game frame", SetFrame},
    {"set clock {d:time}", "the game clock", SetClock},
    {"set answers random {h:seed}",
     "from now on the game answers every native at random, from this seed (calls are checked, not kept)",
     SetRandomAnswers},
    {"mash controls for {d:time}",
     "a random player works the controls, frames of random length (in a random game its moods change too)",
     MashControls},
};

// ---- matching

// Matches the words against one action's pattern; on a near miss says why.
bool Matches(const std::vector<std::string>& words, const Action& action, std::string& why) {
    std::vector<std::string> pattern = Split(action.pattern);
    if (words.size() != pattern.size()) {
        why = "expected '" + Shown(action.pattern) + "'";
        return false;
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (IsPlaceholder(pattern[i])) {
            why = Mismatch(words[i], PlaceholderKind(pattern[i]));
            if (!why.empty()) return false;
        } else if (pattern[i] != words[i]) {
            why = "expected '" + Shown(action.pattern) + "'";
            return false;
        }
    }
    return true;
}

// The action a line's words are, or none and why: among the actions of its
// first word, the first near miss, unless a later one finds a word that is not
// of its kind.
const Action* FindAction(const std::vector<std::string>& words, std::string& why) {
    why.clear();
    for (const Action& action : kActions) {
        if (Split(action.pattern)[0] != words[0]) continue;
        std::string attempt;
        if (Matches(words, action, attempt)) return &action;
        if (why.empty() || attempt.find("is not") != std::string::npos) why = attempt;
    }
    if (why.empty()) why = "unknown action '" + words[0] + "'";
    return nullptr;
}

std::string OnLine(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

}  // namespace

bool ParseSortie(const std::string& text, std::vector<SortieStep>& steps, std::string& error) {
    steps.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::vector<std::string> words = Split(line);
        if (words.empty()) continue;
        std::string why;
        if (FindAction(words, why) == nullptr) {
            error = OnLine(number, why);
            steps.clear();
            return false;
        }
        steps.push_back(SortieStep{number, words});
    }
    return true;
}

bool RunSortie(const std::vector<SortieStep>& steps, const SortiePlatform& platform, std::string& error) {
    Flight flight{platform, std::make_shared<RandomGame>(0), std::string()};
    for (const SortieStep& step : steps) {
        std::string why;
        const Action* action = FindAction(step.words, why);
        if (action == nullptr) {
            error = OnLine(step.line, why);
            return false;
        }
        action->fly(flight, Words(action->pattern, step.words));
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

void PrintSortieReport(std::ostream& out, const SortiePlatform& platform) {
    out << "=== Skyhatch.log (" << platform.name << ") ===\n";
    out << platform.readLog();
    out << "=== native calls ===\n";
    std::map<std::string, uint64_t> byName;
    uint64_t shots = 0;
    for (const CallRecord& call : world.calls) {
        out << DescribeCall(call) << "\n";
        byName[call.Name()] += 1;
        shots += call.Is(NativeId::SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW) ? 1 : 0;
    }
    std::map<uint32_t, uint64_t> waits;
    for (const WaitRecord& wait : world.waits) waits[wait.milliseconds] += 1;

    out << "=== summary ===\n";
    out << "frames            " << world.frame << "\n";
    out << "ticks             " << world.ticksStarted << "\n";
    out << "processed ticks   " << world.ProcessedTicks() << "\n";
    out << "native calls      " << world.calls.size() << "\n";
    for (const auto& [name, count] : byName) out << "  " << name << " " << count << "\n";
    out << "shots             " << shots << "\n";
    out << "waits            ";
    for (const auto& [ms, count] : waits) out << " " << count << " x " << ms << " ms;";
    out << "\n";
    out << "sound calls       " << world.sounds.size() << "\n";
}

}  // namespace sim
