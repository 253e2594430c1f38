// make_controls_list CONTROLS.tsv OUTPUT.txt -- Skyhatch-Controls.txt for
// players: the game's input controls with their default keys, so that a player
// can choose the numbers for Skyhatch.ini, and indexes from each key and each
// pad button to its controls.
//
// The input is config/game-controls.tsv: comment lines starting with "#" (the
// first says where the data comes from), the header "id name keyboard pad"
// and one control a line, tab-separated, numbered 0, 1, 2, ... in order. A
// keyboard cell names one key or several joined by " / "; "(NONE)" means the
// control has no default key, "(NOT PUBLISHED)" that no public list gives it.
//
// The output is plain ASCII with CR LF line ends, as players open it on
// Windows, and depends on nothing but the input, so builds stay reproducible.
// A malformed input stops the build with the line at fault: a list that does
// not match the plug-in's own numbers is worse than none.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Spellings the data uses for one key. The index lists the key once, under
// the first spelling, and names the others the data uses after it. "~" and
// "`" are the shifted and plain characters of one key.
const std::vector<std::vector<std::string>> kSameKey = {
    {"LEFT CTRL", "LEFT CONTROL"},
    {"PAGE UP", "PAGEUP"},
    {"PAGE DOWN", "PAGEDOWN"},
    {"NUMPAD +", "NUMPAD+"},
    {"NUMPAD -", "NUMPAD-"},
    {"~", "`"},
};

const char* const kNoKey = "(NONE)";
const char* const kKeyNotPublished = "(NOT PUBLISHED)";
const char* const kHeader = "id\tname\tkeyboard\tpad";
constexpr std::size_t kWidth = 78;

struct Control {
    int id;
    std::string name, keyboard, pad;
};

struct Data {
    std::string source;  // the first comment line, without its "# "
    std::vector<Control> controls;
};

struct Failure {
    std::string what;
};

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + separator.size();
    }
}

Data Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Failure{path + ": cannot be read"};
    Data data;
    bool headerSeen = false;
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        auto fail = [&](const std::string& why) {
            return Failure{path + ":" + std::to_string(lineNumber) + ": " + why};
        };
        for (char c : line) {
            if (c != '\t' && (c < ' ' || c > '~')) throw fail("a byte that is not printable ASCII");
        }
        if (!line.empty() && line[0] == '#') {
            if (data.source.empty()) data.source = line.substr(line.rfind("# ", 0) == 0 ? 2 : 1);
            continue;
        }
        if (!headerSeen) {
            if (line != kHeader) throw fail("expected the header line \"id<TAB>name<TAB>keyboard<TAB>pad\"");
            headerSeen = true;
            continue;
        }
        const std::vector<std::string> cells = Split(line, "\t");
        if (cells.size() != 4) throw fail(std::to_string(cells.size()) + " cells, expected 4");
        const Control control{static_cast<int>(data.controls.size()), cells[1], cells[2], cells[3]};
        if (cells[0] != std::to_string(control.id)) {
            throw fail("control \"" + cells[0] + "\" where " + std::to_string(control.id) + " comes next");
        }
        if (control.name.rfind("INPUT_", 0) != 0 || control.name.find(' ') != std::string::npos) {
            throw fail("\"" + control.name + "\" is not a control name");
        }
        if (control.keyboard.empty() || control.pad.empty()) throw fail("an empty key cell");
        data.controls.push_back(control);
    }
    if (data.controls.empty()) throw Failure{path + ": no controls"};
    return data;
}

// Digits compare as numbers, so F2 comes before F10 and NUMPAD 4 before NUMPAD 5.
bool KeyOrder(const std::string& a, const std::string& b) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t iEnd = i, jEnd = j;
            while (iEnd < a.size() && isDigit(a[iEnd])) ++iEnd;
            while (jEnd < b.size() && isDigit(b[jEnd])) ++jEnd;
            const std::string x = a.substr(i, iEnd - i), y = b.substr(j, jEnd - j);
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = iEnd;
            j = jEnd;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;
}

struct KeyEntry {
    std::set<std::string> otherSpellings;
    std::set<int> ids;
};

using KeyIndex = std::map<std::string, KeyEntry, decltype(&KeyOrder)>;

// One column's index: every key its cells name, with the controls that name
// it. The pad column spells each button one way, so it needs no kSameKey.
KeyIndex BuildIndex(const std::vector<Control>& controls, std::string Control::*column,
                    const std::vector<std::vector<std::string>>& sameKey) {
    std::map<std::string, std::string> spellingOf;
    for (const auto& spellings : sameKey) {
        for (const std::string& spelling : spellings) spellingOf[spelling] = spellings.front();
    }
    KeyIndex index(&KeyOrder);
    for (const Control& control : controls) {
        for (const std::string& key : Split(control.*column, " / ")) {
            if (key == kNoKey || key == kKeyNotPublished) continue;
            const auto known = spellingOf.find(key);
            const std::string& shown = known != spellingOf.end() ? known->second : key;
            KeyEntry& entry = index[shown];
            if (key != shown) entry.otherSpellings.insert(key);
            entry.ids.insert(control.id);
        }
    }
    return index;
}

// Greedy word wrap; a word longer than the line stands alone on its own line.
std::vector<std::string> Wrap(const std::string& text, std::size_t width, const std::string& indent) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += line.empty() ? indent + word : " " + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string Padded(std::string text, std::size_t width, bool right = false) {
    const std::string fill(text.size() < width ? width - text.size() : 0, ' ');
    return right ? fill + text : text + fill;
}

void AddIndex(std::vector<std::string>& out, const std::string& title, const std::string& intro,
              const KeyIndex& index) {
    out.push_back(title);
    out.push_back(std::string(title.size(), '-'));
    for (const std::string& line : Wrap(intro, kWidth, "")) out.push_back(line);
    out.push_back("");
    for (const auto& [key, entry] : index) {
        std::string line = key;
        if (!entry.otherSpellings.empty()) {
            std::string others;
            for (const std::string& spelling : entry.otherSpellings) others += (others.empty() ? "" : ", ") + spelling;
            line += " (also " + others + ")";
        }
        std::string ids;
        for (int id : entry.ids) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
        out.push_back(line + ": " + ids);
    }
}

std::vector<std::string> Render(const Data& data) {
    const std::vector<Control>& controls = data.controls;
    std::vector<std::string> out = {
        "Skyhatch: the game's input controls",
        "===================================",
        "",
    };
    // The player came for the list: a few words on how to read it, then the
    // list and its indexes, and where the data comes from at the end.
    const std::string intro =
        "Skyhatch.ini takes four numbers from this list (Skyhatch-README.txt says which is which). "
        "Each line gives a control's number, its name and the key or button the game binds to it "
        "by default, on keyboard and mouse and on the pad; (NONE) means it has none there, and "
        "(NOT PUBLISHED) that no public list gives it. If you have changed the game's key "
        "bindings, the help box in the game shows your own keys. After the list, two indexes "
        "name the controls of each key and of each pad button; where the list comes from, and "
        "which game builds number the controls so, is at the end.";
    for (const std::string& line : Wrap(intro, kWidth, "")) out.push_back(line);
    out.push_back("");
    out.push_back("");

    const std::string headings[4] = {"number", "name", "keyboard/mouse", "pad"};
    std::size_t width[3] = {headings[0].size(), headings[1].size(), headings[2].size()};
    for (const Control& control : controls) {
        width[0] = std::max(width[0], std::to_string(control.id).size());
        width[1] = std::max(width[1], control.name.size());
        width[2] = std::max(width[2], control.keyboard.size());
    }
    auto row = [&](const std::string& number, const std::string& name, const std::string& keyboard,
                   const std::string& pad, bool numberRight) {
        return Padded(number, width[0], numberRight) + "  " + Padded(name, width[1]) + "  " +
               Padded(keyboard, width[2]) + "  " + pad;
    };
    out.push_back(row(headings[0], headings[1], headings[2], headings[3], false));
    out.push_back(row(std::string(width[0], '-'), std::string(width[1], '-'), std::string(width[2], '-'),
                      std::string(headings[3].size(), '-'), false));
    for (const Control& control : controls) {
        out.push_back(row(std::to_string(control.id), control.name, control.keyboard, control.pad, true));
    }
    out.push_back("");
    out.push_back("");

    AddIndex(out, "Controls by key",
             "Each key and mouse button of the keyboard/mouse column, with the numbers of the "
             "controls the game binds to it by default. A key the list spells in more than one "
             "way stands here once, its other spellings in brackets. Controls without a default "
             "key, or whose default key is not published, are not in the index.",
             BuildIndex(controls, &Control::keyboard, kSameKey));
    out.push_back("");
    out.push_back("");
    AddIndex(out, "Controls by pad button",
             "Each button and stick of the pad column, with the numbers of the controls the game "
             "binds to it by default. Controls without a default button, or whose default button "
             "is not published, are not in the index.",
             BuildIndex(controls, &Control::pad, {}));
    out.push_back("");
    out.push_back("");
    // The data's first line, whole: which game builds number the controls so,
    // and the source of each part.
    const std::string sourceTitle = "Where the list comes from";
    out.push_back(sourceTitle);
    out.push_back(std::string(sourceTitle.size(), '-'));
    for (const std::string& line : Wrap(data.source, kWidth, "")) out.push_back(line);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_controls_list CONTROLS.tsv OUTPUT.txt\n");
        return 2;
    }
    std::string text;
    try {
        for (const std::string& line : Render(Read(argv[1]))) text += line + "\r\n";
    } catch (const Failure& failure) {
        std::fprintf(stderr, "make_controls_list: %s\n", failure.what.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_controls_list: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
