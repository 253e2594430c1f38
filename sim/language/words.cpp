// The sortie language's words and kinds: how a script's words are read, what
// each kind of placeholder takes, and the patterns compiled from the table.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "sim/language/sortie_parts.h"

namespace sim {

namespace language {

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

namespace {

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

// A duration in another unit as it is written in ms: "1.5s" is "1500ms".
// Empty for a word that is no number and unit, or no whole number of ms.
std::string InMilliseconds(const std::string& word) {
    const struct {
        const char* name;
        double ms;
    } units[] = {{"s", 1e3},     {"sec", 1e3},     {"secs", 1e3},   {"second", 1e3}, {"seconds", 1e3},
                 {"min", 6e4},   {"mins", 6e4},    {"minute", 6e4}, {"minutes", 6e4}, {"h", 3.6e6},
                 {"hour", 3.6e6}, {"hours", 3.6e6}};
    size_t letters = word.size();
    while (letters > 0 && std::isalpha(static_cast<unsigned char>(word[letters - 1]))) --letters;
    const std::string number = word.substr(0, letters);
    const std::string unit = word.substr(letters);
    double value = 0.0;
    if (!IsDecimal(number) || !ReadsAsDouble(number, value) || value < 0) return "";
    for (const auto& known : units) {
        if (unit != known.name) continue;
        const double ms = value * known.ms;
        if (!std::isfinite(ms) || ms != std::floor(ms) || ms > 1e15) return "";
        return std::to_string(static_cast<long long>(ms)) + "ms";
    }
    return "";
}

constexpr double kAnyWhole = 1e308;
// Constant, so that the table's patterns, compiled as the program starts,
// find it filled in whatever order the files start.
constexpr Kind kKinds[] = {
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

}  // namespace

std::string Takes(const Kind& kind) {
    if (kind.least == -kAnyWhole) return kind.what;
    if (kind.shape == Shape::Duration) {
        return std::string(kind.what) + ", " + Whole(kind.least) + "ms to " + Whole(kind.most) + "ms" + kind.note;
    }
    return std::string(kind.what) + ", " + Bound(kind.least) + " to " + Bound(kind.most) + kind.unit + kind.note;
}

std::string Mismatch(const std::string& word, const Kind& kind) {
    std::string shown = "'" + ShownBytes(word) + "'";
    if (kind.shape == Shape::Duration) {
        uint64_t ms = 0;
        bool fits = ReadDuration(word, ms) && ms >= kind.least && ms <= kind.most;
        if (fits) return "";
        const std::string inMs = InMilliseconds(word);
        return shown + " is not " + Takes(kind) + (inMs.empty() ? "" : "; " + ShownBytes(word) + " is written " + inMs);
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

const Kind& PositionKind() {
    static const Kind& position = PlaceholderKind("{position}");
    return position;
}
std::string PositionRange() {
    return Bound(PositionKind().least) + " to " + Bound(PositionKind().most) + PositionKind().unit;
}

// A pattern that names no kind, or begins with a value, is a fault of the
// table, found as the program starts.
Pattern::Pattern(const char* pattern) : written(pattern) {
    for (const std::string& word : Split(pattern)) {
        PatternWord compiled;
        if (IsPlaceholder(word)) {
            compiled.kind = &PlaceholderKind(word);
            compiled.name = PlaceholderName(word);
        } else {
            compiled.literal = word;
        }
        if (!shown.empty()) shown += " ";
        shown += compiled.IsPlaceholder() ? "{" + compiled.name + "}" : word;
        words.push_back(compiled);
    }
    if (words.empty() || words[0].IsPlaceholder()) {
        throw std::logic_error(std::string("a sortie pattern begins with no action's name: ") + pattern);
    }
}

double Words::Number(const char* name) const { return std::strtod(Word(name).c_str(), nullptr); }

uint64_t Words::Duration(const char* name) const {
    uint64_t ms = 0;
    ReadDuration(Word(name), ms);
    return ms;
}

const std::string& Words::Word(const char* name) const {
    for (size_t i = 0; i < pattern.words.size(); ++i) {
        if (pattern.words[i].IsPlaceholder() && pattern.words[i].name == name) return words.at(i);
    }
    throw std::logic_error(std::string("a sortie action reads a word its pattern does not name: ") + name);
}

}  // namespace language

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

}  // namespace sim
