// Reading the four controls from Skyhatch.ini, whatever the file holds.
#include <istream>
#include <limits>

#include "host/plugin.h"

namespace {

// The reader's state carries over from one number to the next: once it has
// met the end of the file or a malformed field, later positions stay unread.
enum class ReaderState { Good, AtEnd, Failed };

// How the file stores its characters. Editors that save "UTF-8 with BOM" or
// "Unicode" (UTF-16) put a byte-order mark first; the player sees only the
// numbers, so the numbers are what is read.
enum class TextForm { Bytes, Utf16Little, Utf16Big };

struct ConfigReader {
    std::istream* source;
    TextForm form;
    ReaderState state;
    int next;  // the character the next read looks at first
};

constexpr int kEnd = std::char_traits<char>::eof();

// A character outside ASCII is none of these, so it ends a number and is no
// separator, like any other stray character.
bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Read through the stream, not its buffer: the file buffer throws when the
// system refuses a read (Skyhatch.ini being a directory, say), and the stream
// turns that into its bad state, so an unreadable file reads like an empty one.
int ReadCharacter(std::istream* source, TextForm form) {
    const int first = source->get();
    if (form == TextForm::Bytes || first == kEnd) return first;
    const int second = source->get();
    if (second == kEnd) return kEnd;  // half a character at the end is none
    return form == TextForm::Utf16Little ? (second << 8) | first : (first << 8) | second;
}
int Advance(ConfigReader& reader) {
    reader.next = ReadCharacter(reader.source, reader.form);
    return reader.next;
}

// Only the file's very first bytes can be a mark; anywhere else they are
// stray characters.
ConfigReader StartReading(std::ifstream& file) {
    ConfigReader reader{&file, TextForm::Bytes, ReaderState::Good, kEnd};
    const int first = file.get();
    if (first == 0xEF && file.get() == 0xBB && file.get() == 0xBF) {
        Advance(reader);
    } else if ((first == 0xFF && file.get() == 0xFE) || (first == 0xFE && file.get() == 0xFF)) {
        reader.form = first == 0xFF ? TextForm::Utf16Little : TextForm::Utf16Big;
        // Windows' text mode turns the bytes CR LF into LF wherever they stand,
        // and in UTF-16 such a pair is part of a character, not a line end:
        // the rest of the file is read as it is stored.
        file.close();
        file.open("Skyhatch.ini", std::ios::binary);
        file.ignore(2);
        Advance(reader);
    } else {
        // A mark begun but not finished leaves its first byte to be read.
        // Like every byte that is neither a digit, a sign nor white space, it
        // stops the first read, as such a file always has.
        reader.next = first;
    }
    return reader;
}

// One whitespace-separated decimal integer, clamped to 32 bits.
void ReadNumber(ConfigReader& reader, ControlId& field) {
    if (reader.state != ReaderState::Good || reader.source == nullptr) {
        reader.state = ReaderState::Failed;
        return;
    }
    int c = reader.next;
    while (c != kEnd && IsBlank(c)) c = Advance(reader);
    if (c == kEnd) {
        reader.state = ReaderState::Failed;
        return;
    }

    bool negative = false;
    if (c == '+' || c == '-') {
        negative = (c == '-');
        c = Advance(reader);
    }
    // Saturate well past the 32-bit range so any run of digits stays exact enough
    // to clamp; leading zeros add nothing.
    constexpr uint64_t kSaturation = uint64_t{1} << 40;
    uint64_t magnitude = 0;
    bool anyDigit = false;
    while (c != kEnd && IsDigit(c)) {
        anyDigit = true;
        if (magnitude < kSaturation) magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
        c = Advance(reader);
    }
    if (!anyDigit) {
        field = 0;
        reader.state = ReaderState::Failed;
        return;
    }

    constexpr uint64_t kMaxPositive = std::numeric_limits<int32_t>::max();
    constexpr uint64_t kMaxNegative = kMaxPositive + 1;
    if (!negative && magnitude > kMaxPositive) {
        field = std::numeric_limits<int32_t>::max();
        reader.state = ReaderState::Failed;
    } else if (negative && magnitude > kMaxNegative) {
        field = std::numeric_limits<int32_t>::min();
        reader.state = ReaderState::Failed;
    } else {
        field = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                         : static_cast<int32_t>(magnitude);
        if (c == kEnd) reader.state = ReaderState::AtEnd;
    }
}

}  // namespace

void ReadConfiguration() {
    // A second start-up reads afresh: what this file does not supply is 0,
    // not whatever the previous start-up read.
    plugin.controlToggleBombing = 0;
    plugin.controlChangeCamera = 0;
    plugin.controlChangeBombModel = 0;
    plugin.controlReturnToGameCamera = 0;

    std::ifstream file("Skyhatch.ini");
    ConfigReader reader{nullptr, TextForm::Bytes, ReaderState::Failed, kEnd};
    if (file.is_open()) reader = StartReading(file);

    ReadNumber(reader, plugin.controlToggleBombing);
    LogFormatted("control toggle bombing %i", plugin.controlToggleBombing);
    ReadNumber(reader, plugin.controlChangeCamera);
    LogFormatted("control change camera %i", plugin.controlChangeCamera);
    ReadNumber(reader, plugin.controlChangeBombModel);
    LogFormatted("control change bomb model %i", plugin.controlChangeBombModel);
    ReadNumber(reader, plugin.controlReturnToGameCamera);
    LogFormatted("control return to game camera %i", plugin.controlReturnToGameCamera);
}
