// The sortie language's reference, as --help and sim/sorties/README.md show
// it: the rules of a script, then every action from the table.
#include <string>

#include "sim/language/sortie_parts.h"

namespace sim {

namespace {

// Words filled into lines of at most 79 columns, the first indented by
// `indent`, the others by `hang`.
std::string Wrapped(const std::string& text, size_t indent, size_t hang) {
    // Blanks and line breaks in the text don't survive: it is split into words and joined again
    // with single blanks. Text without words gives an empty string, not an empty line.
    std::string out;
    std::string line;
    size_t margin = indent;
    for (const std::string& word : language::Split(text)) {
        // The 1 is the blank before the word. With a margin of 6 and 70 characters in the line, a
        // word of 2 still fits (79) and one of 3 starts a new line (80). The check for an empty
        // line lets a word too long for any line stand alone and overrun, instead of putting out a
        // blank line before it.
        if (!line.empty() && margin + line.size() + 1 + word.size() > 79) {
            out += std::string(margin, ' ') + line + "\n";
            line.clear();
            // Only the first line has `indent`; from the first break on, the margin stays at
            // `hang`.
            margin = hang;
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out += std::string(margin, ' ') + line + "\n";
    return out;
}

}  // namespace

// Fixed prose first, then one entry for each row of kActions in table order, so a new action
// appears here without an edit. The prose has no such tie to the code.
std::string SortieReference() {
    using namespace language;
    std::string out;
    out += Wrapped(
        "A sortie script is a flight in the simulated game written as a player's actions, one a line. "
        "'#' starts a comment; blank lines are skipped. Words are separated by blanks, and an action's own "
        "words are lower case. A line ends in a line feed, a carriage return and a line feed, or a carriage "
        "return alone. A script is UTF-8 (a byte-order mark at the very start, which Notepad writes, is "
        "skipped) or UTF-16 behind its byte-order mark (Notepad's 'Unicode'), read as the same text; any other "
        "bytes are taken as they are, and an error shows a byte that is no printable ASCII as \\xNN. A number is written as 60, -1400, 109.5 "
        "or 1e3; a duration in whole milliseconds, as 250ms (a second is 1000ms).",
        0, 0);
    out += "\n";
    // The quoted messages are written out by hand: 'nothing to fly' is ParseSortie's wording and
    // has to change along with it.
    out += Wrapped(
        "The whole script is checked before anything flies. A line that is malformed, holds a value out of "
        "its range, or needs what the lines before it have not set up is refused as 'SCRIPT: line N: why' "
        "on stderr, exit status 2, and nothing is loaded or written (the why names the first word that does "
        "not fit and what belongs there, or, for a word that begins no action, the nearest actions); so is a script with no action "
        "('SCRIPT: nothing to fly'). A failure only flying can find (the game refused what the plug-in did, "
        "or the plug-in never saw a press) ends the flight: the report, then 'SCRIPT: line N: why' on "
        "stderr, exit status 1.",
        0, 0);
    out += "\n";
    const std::string range = PositionRange();
    // These three notes repeat by hand what Watch and Note put together; only the range is shared,
    // through PositionRange.
    out += Wrapped(
        "While it flies, an aircraft that goes below the ground under it (hills and the sea bed too), below the "
        "water surface 'set water' puts over the ground, or past the position range (" + range + " in x or y) is "
        "noted on stderr each time it goes there, as 'SCRIPT: line N: at T ms aircraft H is below the ground (z Z, "
        "ground G)', 'SCRIPT: line N: at T ms aircraft H is below the water (z Z, water W)' or 'SCRIPT: line N: at "
        "T ms aircraft H is past the position range, " + range + " (x X, y Y)': N is the line flying, T the game "
        "clock, H the aircraft's handle. The flight goes on, and its exit status is what it would be without the "
        "note.",
        0, 0);
    out += "\n";
    const std::string perLine = std::to_string(kMostFramesPerLine);
    out += Wrapped("Bounds: a frame lasts " + std::to_string(kLeastFrameMs) + "ms to " + std::to_string(kMostFrameMs) +
                       "ms and an advance, hold or mash at most " + std::to_string(kMostLineMs) +
                       "ms, a press waits at most " + std::to_string(kPressWaitMs) +
                       "ms of game time; so no line flies more than " + perLine + " frames. A world holds at most " +
                       std::to_string(kMostHills) + " hills and " + std::to_string(kMostVehicles) +
                       " vehicles, so each frame's work is bounded too: a script of N lines flies at most " +
                       perLine + " x N frames, and its time and memory are bounded by its length.",
                   0, 0);
    out += "\n";
    out += "Actions (a word in braces is a value, described below the action):\n";
    for (const Action& action : kActions) {
        // The pattern is not wrapped, so it stays on one line whatever its length.
        out += "\n  " + action.pattern.shown + "\n";
        out += Wrapped(action.help, 6, 6);
        // An action with neither order flags nor a limit has no rules and adds nothing here.
        // 'start' gives "only once, after load and before unload".
        for (const std::string& rule : Rules(action)) out += Wrapped(rule, 6, 6);
        // Placeholders of one kind share an entry, as {x} and {y} of 'enter bomber' do. The hang
        // of 8 sets an entry's continuation lines apart from the next entry, which starts at 6.
        for (const std::string& takes : Takes({&action})) out += Wrapped(takes, 6, 8);
    }
    return out;
}

}  // namespace sim
