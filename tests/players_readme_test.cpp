// What the players' README promises, held to the plug-in: the first flight's
// steps flown in the simulated game with the log lines and help box the README
// quotes, what brings the aircraft's gun back after a player left it in
// bombing mode, and the names and ranges the README gives.
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "tests/control_data.h"
#include "tests/sim_fixture.h"

namespace {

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

// Wherever the README or the shipped ini give the range of control numbers,
// it is the name table's; and the files they name are the zip's.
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
                        file == "Skyhatch-LICENSE.txt" || file == "Skyhatch.ini.txt")
                << name << " names " << file;
        }
    }
}

}  // namespace
