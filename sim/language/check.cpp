// The sortie language's check: which action a line's words are, whether its
// values are what the action takes, and whether it may stand where it does.
#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Whether the words match an action's literals as far as both go.
bool MatchesLiterals(const std::vector<std::string>& words, const Pattern& pattern) {
    for (size_t i = 0; i < words.size() && i < pattern.words.size(); ++i) {
        if (!pattern.words[i].IsPlaceholder() && pattern.words[i].literal != words[i]) return false;
    }
    return true;
}

// A line that stops at a word no action has there, or ends too soon: shown
// the actions it comes closest to, those whose words it has so far, else
// every action of its first word, else the names of all actions.
std::string Expectation(const std::vector<std::string>& words) {
    std::vector<const Action*> sameFirstWord;
    std::vector<const Action*> close;
    for (const Action& action : kActions) {
        const Pattern& pattern = action.pattern;
        if (pattern.words[0].literal != words[0]) continue;
        sameFirstWord.push_back(&action);
        if (MatchesLiterals(words, pattern)) close.push_back(&action);
    }
    if (sameFirstWord.size() == 1) return Expected(sameFirstWord);
    if (!close.empty()) return Expected(close);
    if (!sameFirstWord.empty()) {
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
        return "unknown action '" + ShownBytes(action) + "'; " + Expected(sameFirstWord);
    }
    std::string why = "unknown action '" + ShownBytes(words[0]) + "'; the actions are";
    for (const Action& action : kActions) {
        why += std::string(&action == kActions.begin() ? " '" : ", '") + action.pattern.shown + "'";
    }
    return why;
}

// How far a line's words go along an action's pattern, and why they stop:
// the first word that does not fit. At one word, a stop later in this list
// is the nearer: words that fit, then a value that does not, then words
// past the pattern's end.
enum class Stop { Literal, Missing, Extra, Value, Fits };
struct Attempt {
    const Action* action = nullptr;
    size_t at = 0;
    Stop stop = Stop::Fits;
    std::string why;  // a value's
    bool Nearer(const Attempt& other) const { return at != other.at ? at > other.at : stop > other.stop; }
    bool Ties(const Attempt& other) const { return at == other.at && stop == other.stop; }
};

// A point written as other tools write one, "0,0,200", where x y z stand.
std::string ValueMismatch(const std::vector<std::string>& words, const Pattern& pattern, size_t at) {
    const std::string& word = words[at];
    const std::string why = Mismatch(word, *pattern.words[at].kind);
    if (why.empty() || word.find(',') == std::string::npos) return why;
    std::string names;
    for (size_t i = at; i < pattern.words.size() && pattern.words[i].IsPlaceholder(); ++i) {
        names += (names.empty() ? "" : " ") + pattern.words[i].name;
    }
    const std::string shown = "'" + ShownBytes(word) + "' is not a position: ";
    if (names == "x y z") return shown + "x y z, three numbers";
    if (names == "x y") return shown + "x y, two numbers";
    return why;
}

Attempt Try(const std::vector<std::string>& words, const Action& action) {
    const std::vector<PatternWord>& pattern = action.pattern.words;
    Attempt attempt;
    attempt.action = &action;
    for (size_t i = 0; i < pattern.size(); ++i) {
        attempt.at = i;
        if (i >= words.size()) {
            attempt.stop = Stop::Missing;
            return attempt;
        }
        if (!pattern[i].IsPlaceholder()) {
            if (pattern[i].literal == words[i]) continue;
            attempt.stop = Stop::Literal;
            return attempt;
        }
        attempt.why = ValueMismatch(words, action.pattern, i);
        if (!attempt.why.empty()) {
            attempt.stop = Stop::Value;
            return attempt;
        }
    }
    attempt.at = pattern.size();
    attempt.stop = words.size() > pattern.size() ? Stop::Extra : Stop::Fits;
    return attempt;
}

// The attempts that come nearest, in the table's order.
std::vector<Attempt> Nearest(const std::vector<Attempt>& attempts) {
    std::vector<Attempt> nearest;
    for (const Attempt& attempt : attempts) {
        if (!nearest.empty() && nearest[0].Nearer(attempt)) continue;
        if (!nearest.empty() && !nearest[0].Ties(attempt)) nearest.clear();
        nearest.push_back(attempt);
    }
    return nearest;
}

std::string Lower(std::string word) {
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
}

// Letters left out, added, changed, or two side by side swapped, each one.
size_t Distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The actions a word that stopped these attempts was meant for, if it is one
// of their words misspelt (a slip in a short word, two in a longer) or in the
// wrong case: those that the line, so mended, fits nearest. "did you mean
// 'press {control}'?", or empty when none is that near. A word with bytes
// that are no printable ASCII is no slip of the keys but text in some other
// form, and is shown as it is.
std::string DidYouMean(const std::vector<std::string>& words, const std::vector<Attempt>& stopped, bool& caseOnly) {
    const size_t at = stopped[0].at;
    const std::string typed = Lower(words[at]);
    for (unsigned char c : typed) {
        if (c < 0x20 || c >= 0x7F) return "";
    }
    size_t least = std::string::npos;
    std::vector<Attempt> mended;
    for (const Attempt& attempt : stopped) {
        const std::string& literal = attempt.action->pattern.words[at].literal;
        if (typed.size() > literal.size() + 2) continue;  // two slips or more, at any length
        const size_t distance = Distance(typed, literal);
        if (distance > (literal.size() <= 4 ? 1u : 2u) || distance > least) continue;
        if (distance < least) mended.clear();
        least = distance;
        std::vector<std::string> corrected = words;
        for (size_t i = at; i < corrected.size(); ++i) corrected[i] = Lower(corrected[i]);
        corrected[at] = literal;
        mended.push_back(Try(corrected, *attempt.action));
    }
    if (mended.empty()) return "";
    caseOnly = least == 0;
    const std::vector<Attempt> nearest = Nearest(mended);
    std::string mean = nearest.size() > 2 ? "did you mean one of " : "did you mean ";
    for (size_t i = 0; i < nearest.size(); ++i) {
        const char* between = i == 0 ? "'" : nearest.size() == 2 ? " or '" : ", '";
        mean += between + nearest[i].action->pattern.shown + "'";
    }
    return mean + "?";
}

std::string Joined(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string joined;
    for (size_t i = from; i < to && i < words.size(); ++i) joined += (i == from ? "" : " ") + words[i];
    return joined;
}

// The action a line's words are, or none and why: the first word that does
// not fit the actions it comes nearest, and what belongs there.
const Action* FindAction(const std::vector<std::string>& words, std::string& why) {
    why.clear();
    std::vector<Attempt> attempts;
    for (const Action& action : kActions) attempts.push_back(Try(words, action));
    const std::vector<Attempt> nearest = Nearest(attempts);
    const Attempt& first = nearest.front();
    if (first.stop == Stop::Fits) return first.action;
    if (first.stop == Stop::Value) {
        why = first.why;
    } else if (first.stop == Stop::Extra) {
        why = std::string(words.size() - first.at == 1 ? "extra word" : "extra words") + " after '" +
              first.action->pattern.shown + "': '" + ShownBytes(Joined(words, first.at, words.size())) + "'";
    } else {
        bool caseOnly = false;
        const std::string mean = first.stop == Stop::Literal ? DidYouMean(words, nearest, caseOnly) : "";
        why = mean.empty() ? Expectation(words)
                           : "unknown action '" + ShownBytes(Joined(words, 0, first.at + 1)) + "'; " +
                                 (caseOnly ? "actions are written in lower case; " : "") + mean;
    }
    return nullptr;
}

}  // namespace

}  // namespace language

namespace {

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 as the UTF-8 the language reads. What is no character (half of a
// surrogate pair, an odd last byte) is U+FFFD, as editors show it.
std::string FromUtf16(const std::string& bytes, bool bigEndian) {
    auto unit = [&](size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<uint32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    constexpr uint32_t kNoCharacter = 0xFFFD;
    std::string text;
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const uint32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            AppendUtf8(text, 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00));
            i += 2;
        } else {
            AppendUtf8(text, c >= 0xD800 && c < 0xE000 ? kNoCharacter : c);
        }
    }
    if (i < bytes.size()) AppendUtf8(text, kNoCharacter);
    return text;
}

// A script's bytes as text. Notepad opens a UTF-8 file with a byte-order
// mark, and saves "Unicode" as UTF-16 behind one; a mark begun but not
// finished, or anywhere but at the very start, is no mark and its bytes are
// kept, where they are no word of the language.
std::string ScriptText(const std::string& bytes) {
    auto begins = [&bytes](const char* mark) { return bytes.compare(0, std::strlen(mark), mark) == 0; };
    if (begins("\xFF\xFE")) return FromUtf16(bytes.substr(2), false);
    if (begins("\xFE\xFF")) return FromUtf16(bytes.substr(2), true);
    if (begins("\xEF\xBB\xBF")) return bytes.substr(3);
    return bytes;
}

// Lines as any editor ends them: a line feed, a carriage return and line
// feed, or a carriage return alone.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

bool ParseSortie(const std::string& text, std::vector<SortieStep>& steps, std::string& error) {
    using namespace language;
    steps.clear();
    Plan plan;
    for (std::string line : Lines(ScriptText(text))) {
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
