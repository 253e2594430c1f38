// The sortie language's check: which action a line's words are, whether its
// values are what the action takes, and whether it may stand where it does.
#include <algorithm>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "sim/language/sortie_parts.h"

namespace sim {

namespace language {

namespace {

// ---- the order: what a line needs of the lines before it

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
static_assert(std::size(kStates) == kStateCount, "a plan holds each state");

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
        const std::string needs = "'" + action.pattern.words[0].literal + "' needs " + state.what + ": ";
        if (held.endedAt == 0) return needs + state.notYet;
        if (!Has(action.flags, Ends(state.flag))) return needs + state.endedAt + At(held.endedAt);
    }
    auto first = plan.firstAt.find(&action);
    if (!Has(action.flags, kOnce) || first == plan.firstAt.end()) return "";
    if (action.again == nullptr) {
        throw std::logic_error(std::string("a sortie action allowed once says nothing of a second: ") +
                               action.pattern.written);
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

}  // namespace

// "only once, after load and before unload", "at most 100 hills in a world".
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

std::vector<std::string> Takes(const std::vector<const Action*>& actions) {
    std::vector<std::pair<const Kind*, std::vector<std::string>>> byKind;
    for (const Action* action : actions) {
        for (const PatternWord& word : action->pattern.words) {
            if (!word.IsPlaceholder()) continue;
            std::string name = "{" + word.name + "}";
            auto group = byKind.begin();
            while (group != byKind.end() && group->first != word.kind) ++group;
            if (group == byKind.end()) {
                byKind.push_back({word.kind, {name}});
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

namespace {

// "expected 'advance {time}'; {time}: a duration such as 250ms, 0ms to 600000ms"
std::string Expected(const std::vector<const Action*>& actions) {
    std::string why = actions.size() == 1 ? "expected " : "expected one of ";
    for (size_t i = 0; i < actions.size(); ++i) why += (i == 0 ? "'" : ", '") + actions[i]->pattern.shown + "'";
    for (const std::string& takes : Takes(actions)) why += "; " + takes;
    return why;
}

// Whether the words match an action's literals and count; if they do, why
// (empty when it is none) a placeholder's word is not what it takes.
bool MatchesLiterals(const std::vector<std::string>& words, const Pattern& pattern) {
    for (size_t i = 0; i < words.size() && i < pattern.words.size(); ++i) {
        if (!pattern.words[i].IsPlaceholder() && pattern.words[i].literal != words[i]) return false;
    }
    return true;
}
std::string WordMismatch(const std::vector<std::string>& words, const Pattern& pattern) {
    for (size_t i = 0; i < pattern.words.size(); ++i) {
        if (!pattern.words[i].IsPlaceholder()) continue;
        std::string why = Mismatch(words[i], *pattern.words[i].kind);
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
        const Pattern& pattern = action.pattern;
        if (pattern.words[0].literal != words[0]) continue;
        sameFirstWord.push_back(&action);
        if (!MatchesLiterals(words, pattern)) continue;
        close.push_back(&action);
        if (words.size() != pattern.words.size()) continue;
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
            const std::vector<PatternWord>& pattern = candidate->pattern.words;
            size_t i = 1;
            while (i < words.size() && i < pattern.size() &&
                   (pattern[i].IsPlaceholder() || pattern[i].literal == words[i])) {
                ++i;
            }
            shownWords = std::max(shownWords, std::min(i + 1, words.size()));
        }
        std::string action;
        for (size_t i = 0; i < shownWords; ++i) action += (i == 0 ? "" : " ") + words[i];
        why = "unknown action '" + ShownBytes(action) + "'; " + Expected(sameFirstWord);
    } else {
        why = "unknown action '" + ShownBytes(words[0]) + "'; the actions are";
        for (const Action& action : kActions) {
            why += std::string(&action == kActions.begin() ? " '" : ", '") + action.pattern.shown + "'";
        }
    }
    return nullptr;
}

}  // namespace

}  // namespace language

bool ParseSortie(const std::string& text, std::vector<SortieStep>& steps, std::string& error) {
    using namespace language;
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

}  // namespace sim
