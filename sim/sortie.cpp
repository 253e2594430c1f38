#include "sim/sortie.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

#include "sim/host.h"
#include "sim/random_game.h"
#include "sim/world.h"

namespace sim {

namespace {

// One action of the language: its words, the number of words it takes, and
// what the words after the first must be.
//   n: number   d: duration such as 250ms   c: control number   w: a literal word
struct Action {
    const char* pattern;  // words; lower-case literals, or {n} {d} {c} {h} placeholders
    const char* help;
};

const Action kActions[] = {
    {"load", "load the plug-in as the game does"},
    {"start", "the host starts the plug-in's script"},
    {"unload", "unload the plug-in"},
    {"advance {d}", "let the game run on"},
    {"press {c}", "hold a control until the plug-in has seen it, then let go"},
    {"hold {c} for {d}", "hold a control down for a while"},
    {"tap {c}", "a control down for a single frame"},
    {"enter bomber {h} at {n} {n} {n} heading {n} speed {n}", "sit in a bomber (both hatches), flying"},
    {"enter car {h} at {n} {n} {n}", "sit in a vehicle without a bomb bay"},
    {"leave", "get out of the vehicle"},
    {"fly heading {n} speed {n}", "change the aircraft's heading and speed"},
    {"climb to {n}", "change the aircraft's altitude"},
    {"set ground {n}", "the height of the flat ground"},
    {"set water {n}", "the water surface height, over ground below it"},
    {"set water none", "no water anywhere"},
    {"set sea beyond {n} depth {n}", "past this y the land ends and the sea bed lies that deep"},
    {"add hill {n} {n} radius {n} height {n}", "a round hill standing on the ground"},
    {"set doors open", "the game opens the bomb-bay doors by itself"},
    {"set doors closed", "the game closes the bomb-bay doors by itself"},
    {"set weapon none", "the pilot has no vehicle weapon"},
    {"set frame {d}", "the length of a game frame"},
    {"set clock {d}", "the game clock"},
    {"set answers random {h}",
     "from now on the game answers every native at random, from this seed (calls are checked, not kept)"},
    {"mash controls for {d}",
     "a random player works the controls, frames of random length (in a random game its moods change too)"},
};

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

// Matches the words against one action's pattern; on a near miss says why.
bool Matches(const std::vector<std::string>& words, const Action& action, std::string& why) {
    std::vector<std::string> pattern = Split(action.pattern);
    if (words.size() != pattern.size()) {
        why = "expected '" + std::string(action.pattern) + "'";
        return false;
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
        const std::string& p = pattern[i];
        const std::string& w = words[i];
        double number;
        uint64_t ms;
        int32_t integer;
        if (p == "{n}") {
            if (!ParseNumber(w, number)) return why = "'" + w + "' is not a number", false;
        } else if (p == "{d}") {
            if (!ParseDuration(w, ms)) return why = "'" + w + "' is not a duration such as 250ms", false;
        } else if (p == "{c}" || p == "{h}") {
            if (!ParseInteger(w, integer)) return why = "'" + w + "' is not a whole number", false;
        } else if (p != w) {
            why = "expected '" + std::string(action.pattern) + "'";
            return false;
        }
    }
    return true;
}

double Number(const SortieStep& step, size_t i) { return std::strtod(step.words[i].c_str(), nullptr); }
float Float(const SortieStep& step, size_t i) { return static_cast<float>(Number(step, i)); }
int32_t Integer(const SortieStep& step, size_t i) { return static_cast<int32_t>(Number(step, i)); }
uint64_t Duration(const SortieStep& step, size_t i) {
    uint64_t ms = 0;
    ParseDuration(step.words[i], ms);
    return ms;
}

SimVehicle* PlayerVehicle() {
    auto it = world.vehicles.find(world.playerVehicle);
    return it == world.vehicles.end() ? nullptr : &it->second;
}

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
        bool matched = false;
        for (const Action& action : kActions) {
            if (Split(action.pattern)[0] != words[0]) continue;
            std::string attempt;
            if (Matches(words, action, attempt)) {
                matched = true;
                break;
            }
            if (why.empty() || attempt.find("is not") != std::string::npos) why = attempt;
        }
        if (!matched) {
            if (why.empty()) why = "unknown action '" + words[0] + "'";
            error = "line " + std::to_string(number) + ": " + why;
            steps.clear();
            return false;
        }
        steps.push_back(SortieStep{number, words});
    }
    return true;
}

bool RunSortie(const std::vector<SortieStep>& steps, const SortiePlatform& platform, std::string& error) {
    // The random game and its player; it answers only after `set answers random`.
    auto random = std::make_shared<RandomGame>(0);
    for (const SortieStep& step : steps) {
        const std::vector<std::string>& w = step.words;
        const std::string& verb = w[0];
        if (verb == "load") {
            platform.load();
        } else if (verb == "start") {
            StartScript();
        } else if (verb == "unload") {
            platform.unload();
            StopScript();
        } else if (verb == "advance") {
            AdvanceMs(Duration(step, 1));
        } else if (verb == "press") {
            // Held until the plug-in has had a processed tick with it down,
            // as a player holds a key until something happens.
            PressControl(Integer(step, 1));
            uint64_t processedBefore = world.ProcessedTicks();
            for (uint64_t frames = 0; world.ProcessedTicks() == processedBefore; ++frames) {
                if (frames > 100000) {
                    error = "line " + std::to_string(step.line) + ": the plug-in never ran a processed tick";
                    return false;
                }
                AdvanceFrame();
            }
            ReleaseControl(Integer(step, 1));
            AdvanceFrame();
        } else if (verb == "hold") {
            PressControl(Integer(step, 1));
            AdvanceMs(Duration(step, 3));
            ReleaseControl(Integer(step, 1));
        } else if (verb == "mash") {
            // The frames are the player's while it lasts; afterwards they are
            // as long as before and every control is let go of.
            uint32_t frameMs = world.frameMs;
            uint64_t until = world.clockMs + Duration(step, 3);
            while (world.clockMs < until) {
                random->BeforeFrame();
                AdvanceFrame();
            }
            world.frameMs = frameMs;
            for (int32_t control : world.held) ReleaseControl(control);
        } else if (verb == "tap") {
            TapControl(Integer(step, 1));
            AdvanceFrame();
        } else if (verb == "enter") {
            int32_t handle = Integer(step, 2);
            Vec at{Float(step, 4), Float(step, 5), Float(step, 6)};
            if (w[1] == "bomber") {
                SimVehicle& v = AddBomber(handle, at, Float(step, 8), Float(step, 10));
                v.flying = true;
            } else {
                SimVehicle& v = world.Vehicle(handle);
                v.model = JoaatHash("issi2");
                v.position = at;
                v.dimensionsMin = Vec{-0.9f, -1.8f, -0.6f};
                v.dimensionsMax = Vec{0.9f, 1.8f, 0.9f};
            }
            world.playerVehicle = handle;
        } else if (verb == "leave") {
            world.playerVehicle = 0;
        } else if (verb == "fly" || verb == "climb") {
            SimVehicle* v = PlayerVehicle();
            if (v == nullptr) {
                error = "line " + std::to_string(step.line) + ": the player sits in no vehicle";
                return false;
            }
            if (verb == "fly") {
                v->heading = Float(step, 2);
                v->speed = Float(step, 4);
            } else {
                v->position.z = Float(step, 2);
            }
        } else if (verb == "add") {
            world.hills.push_back(Hill{Float(step, 2), Float(step, 3), Float(step, 5), Float(step, 7)});
        } else if (verb == "set") {
            const std::string& what = w[1];
            if (what == "ground") {
                world.groundBase = Float(step, 2);
            } else if (what == "water") {
                if (w[2] == "none") world.waterLevel.reset();
                else world.waterLevel = Float(step, 2);
            } else if (what == "sea") {
                world.seaBeyondY = Float(step, 3);
                world.seaBedHeight = -Float(step, 5);
            } else if (what == "doors") {
                SimVehicle* v = PlayerVehicle();
                if (v != nullptr) v->doorsOpen = (w[2] == "open");
            } else if (what == "weapon") {
                world.pedHasVehicleWeapon = false;
            } else if (what == "frame") {
                world.frameMs = static_cast<uint32_t>(Duration(step, 2));
            } else if (what == "clock") {
                world.clockMs = Duration(step, 2);
            } else if (what == "answers") {
                // A random game's trace is noise, and a long flight through it
                // must not grow the record: calls are checked but not kept.
                // At every frame, before the script runs, the script is parked
                // in its wait and must have finished whatever it began.
                random = std::make_shared<RandomGame>(static_cast<uint32_t>(Integer(step, 3)));
                world.answerNative = [random](const CallRecord& call, uint64_t* result) {
                    return random->Answer(call, result);
                };
                world.onFrame = [random](World& game) {
                    std::string open = random->Unsettled();
                    if (!open.empty() && game.errors.empty()) {
                        game.errors.push_back(open + " (before frame " + std::to_string(game.frame) + ")");
                    }
                };
                world.recordCalls = false;
            }
        }
        if (!world.errors.empty()) {
            error = "line " + std::to_string(step.line) + ": the game refused: " + world.errors.front();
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
    for (const CallRecord& call : world.calls) {
        out << DescribeCall(call) << "\n";
        byName[call.Name()] += 1;
    }
    std::map<uint32_t, uint64_t> waits;
    for (const WaitRecord& wait : world.waits) waits[wait.milliseconds] += 1;

    out << "=== summary ===\n";
    out << "frames            " << world.frame << "\n";
    out << "ticks             " << world.ticksStarted << "\n";
    out << "processed ticks   " << world.ProcessedTicks() << "\n";
    out << "native calls      " << world.calls.size() << "\n";
    for (const auto& [name, count] : byName) out << "  " << name << " " << count << "\n";
    out << "shots             " << byName["SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW"] << "\n";
    out << "waits            ";
    for (const auto& [ms, count] : waits) out << " " << count << " x " << ms << " ms;";
    out << "\n";
    out << "sound calls       " << world.sounds.size() << "\n";
}

}  // namespace sim
