// What the players' README promises, held to the plug-in: the first flight's
// steps flown in the simulated game with the log lines and help box the README
// quotes, what brings the aircraft's gun back after a player left it in
// bombing mode, and the names and ranges the README gives.
//
// Index of this file (each a [SECTION] below):
//   Reading the README: its lines, its sections, the first flight's steps
//   The first flight
//   "The aircraft's gun does not fire"
//   The ranges and the file names it gives
//   "The bay closed by itself and the keys stopped working"
//   "A press is not seen, or it repeats"
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "tests/control_data.h"
#include "tests/sim_fixture.h"

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Reading the README: its lines, its sections, the first flight's steps
//-----------------------------------------------------------------------------

const std::filesystem::path kSource = SKYHATCH_SOURCE_DIR;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The README's source, which the build only fills with the version.
std::vector<std::string> ReadmeLines() { return Lines(ReadFile(kSource / "release/README.txt.in")); }

// The lines of one section: from its title (underlined with dashes) to the
// next title.
std::vector<std::string> Section(const std::string& title) {
    const std::vector<std::string> lines = ReadmeLines();
    auto isTitle = [&](size_t i) {
        return i + 1 < lines.size() && !lines[i].empty() && lines[i + 1] == std::string(lines[i].size(), '-');
    };
    std::vector<std::string> section;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != title || !isTitle(i)) continue;
        for (size_t j = i + 2; j < lines.size() && !isTitle(j); ++j) section.push_back(lines[j]);
    }
    EXPECT_FALSE(section.empty()) << "the README has no section \"" << title << "\"";
    return section;
}

// One numbered step of the first flight: its words, and the lines it quotes
// (indented under the step), split into the help box's and the log's.
struct QuotedStep {
    std::string prose;
    std::vector<std::string> helpBox;  // "[KEY] words", as the game draws the box
    std::vector<std::string> log;
};

// "12. Press G." starts step 12.
bool StartsStep(const std::string& line, std::string& number, std::string& rest) {
    const size_t digits = line.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos || line.compare(digits, 2, ". ") != 0) return false;
    number = line.substr(0, digits);
    rest = line.substr(digits + 2);
    return true;
}

std::vector<QuotedStep> FirstFlightSteps(std::string& after) {
    const std::string quote(7, ' ');
    std::vector<QuotedStep> steps;
    bool inSteps = false;
    for (const std::string& line : Section("First flight")) {
        std::string number, rest;
        if (StartsStep(line, number, rest)) {
            EXPECT_EQ(number, std::to_string(steps.size() + 1)) << "the steps' numbers run 1, 2, 3...";
            steps.push_back({rest + " ", {}, {}});
            inSteps = true;
        } else if (inSteps && line.rfind(quote, 0) == 0) {
            const std::string quoted = line.substr(quote.size());
            (quoted[0] == '[' ? steps.back().helpBox : steps.back().log).push_back(quoted);
        } else if (inSteps && line.rfind("   ", 0) == 0) {
            steps.back().prose += line.substr(3) + " ";
        } else if (!line.empty() && !steps.empty()) {
            inSteps = false;
            after += line + " ";
        }
    }
    return steps;
}

// A help line as the player sees it: the control between tildes drawn as
// its default key, "[G]", and the line break code gone.
std::string AsDrawn(const std::string& component) {
    static const std::map<std::string, std::string> keyOf = [] {
        std::map<std::string, std::string> keys;
        for (const ControlData& c : ReadControlData()) keys[c.name] = c.keyboard;
        return keys;
    }();
    std::string text = component;
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "~n~") == 0) text.resize(text.size() - 3);
    const size_t open = text.find('~');
    const size_t close = text.find('~', open + 1);
    if (open == std::string::npos || close == std::string::npos) return text;
    const auto key = keyOf.find(text.substr(open + 1, close - open - 1));
    return text.substr(0, open) + "[" + (key != keyOf.end() ? key->second : "?") + "]" + text.substr(close + 1);
}

//-----------------------------------------------------------------------------
// [SECTION] The first flight
//-----------------------------------------------------------------------------

class PlayersReadme : public SimTest {};

// The steps as a player flies them, one row a step of the README.
TEST_F(PlayersReadme, TheFirstFlightLogsWhatEachStepQuotesAndShowsItsHelpBox) {
    const std::string shippedIni = ReadFile(kSource / "release/Skyhatch.ini");
    struct Row {
        const char* player;
        std::function<void()> act;
    };
    const std::vector<Row> flight = {
        {"start the game", [&] { WriteConfig(shippedIni); LoadAndStart(); AdvanceMs(500); }},
        {"sit in a bomber as pilot, flying", [&] { EnterBomber(kBomber, {0.0f, -1400.0f, 300.0f}); AdvanceMs(400); }},
        {"press G", [&] { Press(kToggleBombing); AdvanceMs(400); }},
        {"press the left mouse button", [&] { Press(kVehAttack); AdvanceMs(1000); }},
        {"press H", [&] { Press(kChangeBombModel); AdvanceMs(400); }},
        {"press R", [&] { Press(kChangeCamera); AdvanceMs(400); }},
        {"press C", [&] { Press(kReturnToGameCamera); AdvanceMs(400); }},
        {"press G again", [&] { Press(kToggleBombing); AdvanceMs(400); }},
    };
    std::string after;
    const std::vector<QuotedStep> steps = FirstFlightSteps(after);
    ASSERT_EQ(steps.size(), flight.size()) << "the README's steps and this flight differ";

    size_t logSeen = 0;
    size_t boxesSeen = 0;
    for (size_t i = 0; i < flight.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + flight[i].player);
        flight[i].act();

        // The lines the step wrote, the chase view's aside, are what it quotes.
        const std::vector<std::string> lines = LogLines();
        std::vector<std::string> written;
        for (size_t n = logSeen; n < lines.size(); ++n) {
            if (lines[n].rfind("matrix rotated", 0) != 0) written.push_back(lines[n]);
        }
        logSeen = lines.size();
        EXPECT_EQ(written, steps[i].log);

        // A box of lines the step quotes as drawn; a box of one text, in quotes.
        const auto& boxes = sim::world.helpBoxes;
        std::vector<std::string> drawn;
        for (size_t b = boxesSeen; b < boxes.size(); ++b) {
            if (boxes[b].components.size() == 1) {
                EXPECT_NE(steps[i].prose.find("\"" + boxes[b].components[0] + "\""), std::string::npos)
                    << "the box says \"" << boxes[b].components[0] << "\"";
            } else {
                for (const std::string& component : boxes[b].components) drawn.push_back(AsDrawn(component));
            }
        }
        boxesSeen = boxes.size();
        EXPECT_EQ(drawn, steps[i].helpBox);
    }
    EXPECT_TRUE(sim::world.disabledWeapons.empty()) << "the flight ends with the gun free";
    EXPECT_EQ(sim::world.sounds.size(), 1u);

    // It ends by pointing to an entry that is there.
    EXPECT_NE(after.find("\"Sending a report\""), std::string::npos) << after;
    bool entry = false;
    for (const std::string& line : Section("When something does not work")) entry = entry || line == "Sending a report";
    EXPECT_TRUE(entry);
}

//-----------------------------------------------------------------------------
// [SECTION] "The aircraft's gun does not fire"
//-----------------------------------------------------------------------------

// "The aircraft's gun does not fire": left in bombing mode, the gun stays
// locked until the plug-in closes the bay of that aircraft while it knows
// that gun.
struct GunCase {
    const char* shows;
    bool bayClosedMeanwhile;
    bool otherAircraftOpenedSince;
    int togglePresses;  // back in the aircraft, until the gun is free
};

void PrintTo(const GunCase& c, std::ostream* os) { *os << c.shows; }

class GunLeftLocked : public SimTest, public ::testing::WithParamInterface<GunCase> {};

TEST_P(GunLeftLocked, ComesBackWhenTheToggleClosesTheBayOfThatAircraft) {
    const GunCase& c = GetParam();
    using Lock = std::tuple<uint32_t, int32_t, int32_t>;  // weapon, vehicle, ped
    const uint32_t ownGun = sim::world.pedVehicleWeapon;
    const Lock lockedHere{ownGun, kBomber, 1};
    WriteConfig(kDefaultControls);
    EnterBomber();
    LoadAndStart();
    Press(kToggleBombing);  // open the bay: the gun is locked
    ASSERT_EQ(sim::world.disabledWeapons, std::set<Lock>{lockedHere});

    LeaveAircraft();
    AdvanceMs(400);
    EXPECT_EQ(sim::world.disabledWeapons, std::set<Lock>{lockedHere}) << "leaving frees nothing";
    if (c.bayClosedMeanwhile) {
        sim::world.vehicles[kBomber].doorsOpen = false;
        AdvanceMs(400);
        EXPECT_EQ(sim::world.disabledWeapons, std::set<Lock>{lockedHere}) << "nor does the game closing the bay";
    }
    if (c.otherAircraftOpenedSince) {
        EnterBomber(8, {500.0f, -300.0f, 250.0f});
        sim::world.pedVehicleWeapon = 0x0BADF00Du;  // that aircraft's own gun
        Press(kToggleBombing);
        Press(kToggleBombing);
        LeaveAircraft();
        AdvanceMs(400);
        sim::world.pedVehicleWeapon = ownGun;
    }

    EnterAircraft(kBomber);
    AdvanceMs(400);
    for (int press = 1; press <= c.togglePresses; ++press) {
        EXPECT_EQ(sim::world.disabledWeapons, std::set<Lock>{lockedHere}) << "before press " << press;
        Press(kToggleBombing);
    }
    EXPECT_TRUE(sim::world.disabledWeapons.empty());
    EXPECT_FALSE(sim::world.vehicles[kBomber].doorsOpen);
}

INSTANTIATE_TEST_SUITE_P(
    AfterLeaving, GunLeftLocked,
    ::testing::Values(GunCase{"the bay still open: one press closes it and frees the gun", false, false, 1},
                      GunCase{"the bay closed meanwhile: one press opens it, a second closes it and frees the gun",
                              true, false, 2},
                      GunCase{"another aircraft's bay opened since: the first closing frees nothing, then open "
                              "and close once more",
                              false, true, 3}));

//-----------------------------------------------------------------------------
// [SECTION] The ranges and the file names it gives
//-----------------------------------------------------------------------------

// Wherever the README or the shipped ini give the range of control numbers,
// it is the name table's; and the files they name are the zip's, the sums
// published beside it, the game folder's args.txt, or the file the modders'
// stand-in ScriptHookV.dll writes there.
TEST_F(PlayersReadme, RangesAreTheTablesAndNamesAreTheZips) {
    const std::string range = "0 to " + std::to_string(kControlCount - 1);
    std::string body;  // the README up to the sections on what changed, kept as they were written
    for (const std::string& line : ReadmeLines()) {
        if (line.rfind("What changed in ", 0) == 0) break;
        body += line + "\n";
    }
    const std::string ini = ReadFile(kSource / "release/Skyhatch.ini");
    EXPECT_NE(body.find(range), std::string::npos);
    auto isNameLetter = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    };
    for (const auto& [name, text] : {std::pair{"README", body}, std::pair{"Skyhatch.ini", ini}}) {
        // "0 to " and the number after it, where no digit stands before the 0.
        for (size_t at = text.find("0 to "); at != std::string::npos; at = text.find("0 to ", at + 1)) {
            if (at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]))) continue;
            const size_t end = text.find_first_not_of("0123456789", at + 5);
            EXPECT_EQ(text.substr(at, end - at), range) << name;
        }
        // Every file name ending in ".txt", whole.
        for (size_t at = text.find(".txt"); at != std::string::npos; at = text.find(".txt", at + 1)) {
            size_t begin = at;
            while (begin > 0 && isNameLetter(text[begin - 1])) --begin;
            const std::string file = text.substr(begin, at + 4 - begin);
            EXPECT_TRUE(file == "Skyhatch-README.txt" || file == "Skyhatch-Controls.txt" ||
                        file == "Skyhatch-LICENSE.txt" || file == "Skyhatch.ini.txt" ||
                        file == "Skyhatch-SHA256.txt" || file == "args.txt" ||
                        file == "ScriptHookV-standin.txt")
                << name << " names " << file;
        }
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] "The bay closed by itself and the keys stopped working"
//-----------------------------------------------------------------------------

namespace {

// An entry of "When something does not work": the lines under its title, up
// to the next title, trimmed and joined by single blanks, so that a phrase
// is found wherever it wraps.
std::string Entry(const std::string& title) {
    std::string words;
    bool in = false;
    for (const std::string& line : Section("When something does not work")) {
        if (!line.empty() && line[0] != ' ') {
            in = line == title;
            continue;
        }
        const size_t first = line.find_first_not_of(' ');
        if (in && first != std::string::npos) words += line.substr(first) + " ";
    }
    EXPECT_FALSE(words.empty()) << "no entry \"" << title << "\"";
    return words;
}

bool BomberCameraShown() {
    if (!sim::world.renderingScriptCams) return false;
    for (const auto& [handle, cam] : sim::world.cams) {
        if (cam.exists && cam.active) return true;
    }
    return false;
}

// What the player sees of the aircraft after a step.
struct Seen {
    bool bayOpen;
    bool bomberCamera;
    bool gunLocked;
};

// One step as the entry words it: the player's action and what they then see.
struct Move {
    const char* says;  // the entry's words for it
    std::function<void()> act;
    Seen seen;
    bool helpBox = false;  // a help box comes up
};

struct WayBack {
    const char* shows;
    std::vector<Move> moves;
};

}  // namespace

class BayClosedByItself : public SimTest {
protected:
    void ExpectSeen(const Seen& seen) {
        EXPECT_EQ(sim::world.vehicles[kBomber].doorsOpen, seen.bayOpen) << "the bay";
        EXPECT_EQ(BomberCameraShown(), seen.bomberCamera) << "the bomber camera";
        EXPECT_EQ(!sim::world.disabledWeapons.empty(), seen.gunLocked) << "the gun locked";
    }
};

// "The bay closed by itself and the keys stopped working", flown as the
// player reads it: the bay open with G, the game closes it, Skyhatch's other
// keys do nothing, and each of the three ways back the entry gives.
TEST_F(BayClosedByItself, OnlyTheToggleActsAndEachWayBackDoesWhatTheEntrySays) {
    const std::string entry = Entry("The bay closed by itself and the keys stopped working");
    EXPECT_NE(entry.find("checked in Skyhatch's simulated game only"), std::string::npos) << entry;
    const Seen reopened{true, true, true};
    const std::vector<WayBack> ways = {
        {"G, and G again",
         {{"Press G. The bay opens again, with the help box, and the gun is locked again",
           [&] { Press(kToggleBombing); }, reopened, true},
          {"the other keys work again", [&] { Press(kChangeBombModel); }, reopened, true},
          {"A second G closes the bay, frees the gun and gives the game's camera back",
           [&] { Press(kToggleBombing); }, {false, false, false}}}},
        {"G, then C",
         {{"Press G, then C.", [&] { Press(kToggleBombing); }, reopened, true},
          {"C gives the game's camera back and leaves the bay open", [&] { Press(kReturnToGameCamera); },
           {true, false, true}}}},
        {"leaving the aircraft",
         {{"Leave the aircraft. That ends the bomber camera; the gun stays locked",
           [&] { LeaveAircraft(); AdvanceMs(400); }, {false, false, true}}}},
    };
    for (const WayBack& way : ways) {
        SCOPED_TRACE(way.shows);
        sim::StopScript();
        sim::ResetHost();
        sim::ResetWorld();
        ResetPlugin();
        WriteConfig(kDefaultControls);
        LoadAndStart();
        EnterBomber(kBomber, {0.0f, -1400.0f, 300.0f});
        AdvanceMs(400);
        Press(kToggleBombing);
        ExpectSeen({true, true, true});

        // "The bay closed without a press of G ... The bomber camera stays"
        EXPECT_NE(entry.find("The bomber camera stays"), std::string::npos) << entry;
        sim::world.vehicles[kBomber].doorsOpen = false;
        AdvanceMs(400);
        ExpectSeen({false, true, true});

        // "every Skyhatch key but G does nothing: R, H, C and the bomb keys"
        EXPECT_NE(entry.find("every Skyhatch key but G does nothing: R, H, C and the bomb keys"), std::string::npos)
            << entry;
        const size_t logBefore = LogLines().size();
        const size_t boxesBefore = sim::world.helpBoxes.size();
        const std::map<int32_t, sim::SimCam> camsBefore = sim::world.cams;
        for (int32_t control : {kChangeCamera, kChangeBombModel, kReturnToGameCamera, kJump, kVehAttack, kVehAttack2}) {
            SCOPED_TRACE("control " + std::to_string(control));
            Press(control);
            ExpectSeen({false, true, true});
            EXPECT_EQ(sim::world.cams.size(), camsBefore.size()) << "a camera made or gone";
        }
        EXPECT_EQ(LogLines().size(), logBefore) << "a key acted";
        EXPECT_EQ(sim::world.helpBoxes.size(), boxesBefore);
        EXPECT_TRUE(CallsNamed(kShoot).empty());
        EXPECT_EQ(plugin.currentBombIndex, 0);

        for (const Move& move : way.moves) {
            SCOPED_TRACE(move.says);
            EXPECT_NE(entry.find(move.says), std::string::npos) << entry;
            const size_t boxes = sim::world.helpBoxes.size();
            move.act();
            ExpectSeen(move.seen);
            EXPECT_EQ(sim::world.helpBoxes.size() > boxes, move.helpBox) << "a help box";
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] "A press is not seen, or it repeats"
//-----------------------------------------------------------------------------

namespace {

// How a hold of the toggle came out over every phase against Skyhatch's looks.
enum class Outcome { OnceAtEveryPhase, MissedAtSomePhase, TwiceAtSomePhase };

struct HoldCase {
    const char* says;  // the entry's words it shows
    uint32_t frameMs;
    uint64_t holdMs;
    Outcome outcome;
};

void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.holdMs << "ms at " << c.frameMs << "ms frames: " << c.says;
}

}  // namespace

class PressWindow : public SimTest, public ::testing::WithParamInterface<HoldCase> {};

// "A press is not seen, or it repeats": G held for a while from a closed
// bay, begun at each frame between two of Skyhatch's looks at the keys (a
// look every 13 frames of 16 ms, 7 of 33 ms), and at a few past them.
TEST_P(PressWindow, EachHoldActsAsTheEntrySays) {
    const HoldCase& c = GetParam();
    const std::string entry = Entry("A press is not seen, or it repeats");
    EXPECT_NE(entry.find(c.says), std::string::npos) << entry;
    const uint32_t framesBetweenLooks = 200 / c.frameMs + 1;
    bool missed = false, twice = false, other = false;
    for (uint32_t phase = 0; phase < 2 * framesBetweenLooks; ++phase) {
        sim::StopScript();
        sim::ResetHost();
        sim::ResetWorld();
        ResetPlugin();
        WriteConfig(kDefaultControls);
        sim::world.frameMs = c.frameMs;
        LoadAndStart();
        EnterBomber(kBomber, {0.0f, -1400.0f, 300.0f});
        AdvanceMs(1000);
        for (uint32_t frame = 0; frame < phase; ++frame) sim::AdvanceFrame();
        Hold(kToggleBombing);
        AdvanceMs(c.holdMs);
        LetGo(kToggleBombing);
        AdvanceMs(1000);
        size_t opened = 0, closed = 0;
        for (const std::string& line : LogLines()) {
            opened += line == "open bay doors";
            closed += line == "close bay doors";
        }
        if (opened == 1 && closed == 0) continue;
        missed = missed || (opened == 0 && closed == 0);
        twice = twice || (opened == 1 && closed == 1);
        other = other || !(opened + closed == 0 || (opened == 1 && closed == 1));
        if (c.outcome == Outcome::OnceAtEveryPhase) {
            ADD_FAILURE() << "begun " << phase << " frames on: opened " << opened << ", closed " << closed;
        }
    }
    EXPECT_FALSE(other) << "a hold that acted three times or more";
    EXPECT_EQ(missed, c.outcome == Outcome::MissedAtSomePhase) << "missed at some phase";
    EXPECT_EQ(twice, c.outcome == Outcome::TwiceAtSomePhase) << "acted twice at some phase";
}

INSTANTIATE_TEST_SUITE_P(
    HoldsOfTheToggle, PressWindow,
    ::testing::Values(
        HoldCase{"a hold of a fifth of a second acted exactly once wherever it fell between two looks, at 60 and at "
                 "30 frames a second",
                 16, 200, Outcome::OnceAtEveryPhase},
        HoldCase{"a hold of a fifth of a second acted exactly once wherever it fell between two looks, at 60 and at "
                 "30 frames a second",
                 33, 200, Outcome::OnceAtEveryPhase},
        HoldCase{"holds one frame shorter were sometimes missed", 16, 200 - 16, Outcome::MissedAtSomePhase},
        HoldCase{"holds one frame shorter were sometimes missed", 33, 200 - 33, Outcome::MissedAtSomePhase},
        HoldCase{"holds one frame longer sometimes acted twice", 16, 200 + 16, Outcome::TwiceAtSomePhase},
        HoldCase{"holds one frame longer sometimes acted twice", 33, 200 + 33, Outcome::TwiceAtSomePhase}));
