// What the files of the sortie language share with each other and with no one
// else: the kinds of word, an action's flags, its row in the table and its
// pattern as the table compiled it, the plan the check walks and the flight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sim/game/random_game.h"
#include "sim/game/world.h"
#include "sim/language/sortie.h"

namespace sim::language {

// ---- words and kinds (words.cpp)

// A line's words, as blanks separate them.
std::vector<std::string> Split(const std::string& text);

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

// What a kind takes, as it reads after "is not": "a position, -100000 to 100000 m".
std::string Takes(const Kind& kind);
// Why a word is not what its placeholder takes; empty when it is.
std::string Mismatch(const std::string& word, const Kind& kind);
// Where a script may place things, and "-100000 to 100000 m".
const Kind& PositionKind();
std::string PositionRange();

// A pattern's words are lower-case literals or placeholders {kind:name}, or
// {kind} when the name is the kind's; the name is what the action reads the
// word by and what a script writer is shown. The table compiles each pattern
// once, as the program starts, into its literals and typed placeholders.
struct PatternWord {
    std::string literal;         // empty for a placeholder
    const Kind* kind = nullptr;  // a placeholder's
    std::string name;            // a placeholder's
    bool IsPlaceholder() const { return kind != nullptr; }
};
struct Pattern {
    // Implicit, so that the table writes each pattern as its text.
    Pattern(const char* pattern);
    const char* written;
    std::vector<PatternWord> words;
    std::string shown;  // as a script writer is shown it: placeholders by their names
};

// A step's words, read by the names its action's pattern gives them. The
// check has held each to its kind and range already.
class Words {
public:
    Words(const Pattern& actionPattern, const std::vector<std::string>& stepWords)
        : pattern(actionPattern), words(stepWords) {}
    double Number(const char* name) const;
    float Float(const char* name) const { return static_cast<float>(Number(name)); }
    int32_t Integer(const char* name) const { return static_cast<int32_t>(Number(name)); }
    uint64_t Duration(const char* name) const;

private:
    const std::string& Word(const char* name) const;

    const Pattern& pattern;
    const std::vector<std::string>& words;
};

inline std::string At(int line) { return "line " + std::to_string(line); }
inline std::string OnLine(int line, const std::string& what) { return At(line) + ": " + what; }

// ---- the flags and the plan (check.cpp)

// Each action's flags say what it needs of the lines before it and what it
// changes for the lines after it: whether it may come only once, and which
// states of the flight it needs, begins and ends. One check holds every line
// to its flags and the reference prints them, so the rule a script writer
// reads is the rule applied.
using Flags = unsigned;
constexpr Flags kLoaded = 1;   // the plug-in loaded
constexpr Flags kRunning = 2;  // its script running
constexpr Flags kSeated = 4;   // the player in a vehicle
constexpr size_t kStateCount = 3;
constexpr Flags Needs(Flags states) { return states; }
constexpr Flags Begins(Flags states) { return states << 4; }
constexpr Flags Ends(Flags states) { return states << 8; }
constexpr Flags kOnce = 1 << 12;
inline bool Has(Flags flags, Flags flag) { return (flags & flag) == flag; }

// Where a state stands as the check walks through the script.
struct Held {
    int since = 0;    // the line that began it; 0 while it does not hold
    int endedAt = 0;  // the line that last ended it
};

struct Action;

// The script as the check walks through it.
struct Plan {
    int line = 0;
    Held states[kStateCount];  // loaded, running, seated
    std::map<const Action*, int> firstAt;  // the line each action first stood on
    uint64_t frameMs = kDefaultFrameMs;
    size_t hills = 0;
    std::set<int32_t> vehicles;
    uint64_t frames = 0;  // the most frames the line being checked flies
};

// ---- the flight (flight.cpp)

// Where an aircraft is that no script could have placed it.
struct Strayed {
    bool belowGround = false;
    bool belowWater = false;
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

// The game's frames as the sortie flies them, each watched.
void FlyFrame(Flight& flight);
void FlyFor(Flight& flight, uint64_t ms);

// ---- the action table (actions.cpp)

// A bound on what a script may hold, as the reference and a refusal word it
// ("{}" stands for the number), and what the check counts against it.
struct Limit {
    size_t most;
    size_t (*count)(const Plan& plan);
    const char* rule;
    const char* refusal;
};

// One action of the language: its pattern, what it does, its flags, what it
// plans beyond them (how many frames it may fly, what it counts), and the step
// that flies it, reading the words by the names the pattern gives them.
struct Action {
    Pattern pattern;
    std::string help;
    Flags flags;
    void (*plan)(Plan& plan, const Words& words);
    void (*fly)(Flight& flight, const Words& words);
    const char* again = nullptr;  // with kOnce, the refusal of a second; "{}" stands for the first one's line
    const Limit* limit = nullptr;
};

// Every action, in the order the reference and the refusals list them.
struct ActionTable {
    const Action* first;
    size_t count;
    const Action* begin() const { return first; }
    const Action* end() const { return first + count; }
};
extern const ActionTable kActions;

// ---- the check and the matching (check.cpp), for the reference

// An action's rules as the reference words them, from the flags and limit the
// check holds a line to.
std::vector<std::string> Rules(const Action& action);
// What the placeholders of these actions take, each name once, names of one
// kind together: "{x}, {y}: a position, -100000 to 100000 m".
std::vector<std::string> Takes(const std::vector<const Action*>& actions);

}  // namespace sim::language
