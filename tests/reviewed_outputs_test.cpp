// The outputs people read, held to copies that were looked at: the pictures,
// logs and summaries of the flights tests/data/reviewed/flights names, and
// skyhatch_sortie's --help, byte for byte as the tool writes them. A layout
// or wording that changes on purpose is refreshed with `./dev refresh` in the
// same commit, its diff reviewed like code and its pictures looked at; one
// that changes by mistake fails here. The Wine checks hold the runner's to
// the same copies.
#include <fstream>
#include <sstream>

#include "tests/sortie_tool.h"

namespace {

const std::filesystem::path kReviewed = std::filesystem::path(SKYHATCH_SOURCE_DIR) / "tests/data/reviewed";

// A line of tests/data/reviewed/flights.
struct HeldFlight {
    std::string name;    // its copies' names begin with it
    std::string script;  // from the top of the tree
    bool trace = false;  // its trace is held too, by its digest
};
void PrintTo(const HeldFlight& flight, std::ostream* os) { *os << flight.name; }

std::vector<HeldFlight> HeldFlights() {
    std::vector<HeldFlight> flights;
    std::istringstream list(ReadFile(kReviewed / "flights"));
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        HeldFlight flight;
        std::string trace;
        if (!(words >> flight.name) || flight.name[0] == '#') continue;
        words >> flight.script >> trace;
        flight.trace = trace == "trace";
        flights.push_back(flight);
    }
    return flights;
}

std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// Where an output first parts from its copy: the line, as each has it.
std::string FirstDifference(const std::string& made, const std::string& held) {
    std::istringstream a(made), b(held);
    std::string left, right;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(a, left)), moreHeld = static_cast<bool>(std::getline(b, right));
        if (!more && !moreHeld) return "only in the line ends";
        if (left != right || more != moreHeld) {
            return "line " + std::to_string(line) + " is\n  " + (more ? left.substr(0, 300) : "(no line)") +
                   "\nwhere the copy has\n  " + (moreHeld ? right.substr(0, 300) : "(no line)");
        }
    }
}

// The Linux tool run as the tool's own tests run it.
class ReviewedOutputs : public SortieTool {
protected:
    static void ExpectHeld(const std::string& made, const std::string& copy) {
        const std::string held = ReadFile(kReviewed / copy);
        ASSERT_FALSE(held.empty()) << "no copy tests/data/reviewed/" << copy << " (./dev refresh writes it)";
        if (made != held) {
            ADD_FAILURE() << "not as its reviewed copy tests/data/reviewed/" << copy << ": "
                          << FirstDifference(made, held)
                          << "\n(a change meant: ./dev refresh writes the copies anew, to be reviewed)";
        }
    }
};

class ReviewedFlight : public ReviewedOutputs, public ::testing::WithParamInterface<HeldFlight> {};

TEST_P(ReviewedFlight, DrawsLogsAndSumsUpWhatItsCopiesHold) {
    const HeldFlight& flight = GetParam();
    std::string arguments = "\"" SKYHATCH_SOURCE_DIR "/";  // appended to, as GCC 12 warns falsely of "\"" + a string
    arguments += flight.script;
    arguments += "\" --svg sortie.svg --trace trace.txt --log Skyhatch.log";
    ASSERT_EQ(Run(arguments), 0) << err;
    EXPECT_EQ(err, "");
    ExpectHeld(ReadFile(scratch / "sortie.svg"), flight.name + ".svg");
    ExpectHeld(WithoutCarriageReturns(ReadFile(scratch / "Skyhatch.log")), flight.name + ".log");
    const std::string heading = "=== summary ===\n";
    const size_t summary = out.find(heading);
    ASSERT_NE(summary, std::string::npos) << out;
    ExpectHeld(out.substr(summary + heading.size()), flight.name + ".summary");
    if (flight.trace) {
        const std::string digest = "cd \"" + scratch.string() + "\" && sha256sum <trace.txt | cut -c1-64 >digest.txt";
        ASSERT_EQ(std::system(digest.c_str()), 0);
        ExpectHeld(ReadFile(scratch / "digest.txt"), flight.name + ".trace.sha256");
    }
}

INSTANTIATE_TEST_SUITE_P(Flights, ReviewedFlight, ::testing::ValuesIn(HeldFlights()),
                         [](const ::testing::TestParamInfo<HeldFlight>& row) { return row.param.name; });

TEST_F(ReviewedOutputs, TheHelpIsItsCopy) {
    ASSERT_EQ(Run("--help"), 0) << err;
    EXPECT_EQ(err, "");
    ExpectHeld(out, "skyhatch_sortie-help.txt");
}

}  // namespace
