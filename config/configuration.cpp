#include <istream>
#include <limits>

#include "host/plugin.h"

namespace {

// The reader's state carries over from one number to the next: once it has
// met the end of the file or a malformed field, later positions stay unread.
enum class ReaderState { Good, AtEnd, Failed };

struct ConfigReader {
    std::istream* source;
    ReaderState state;
};

constexpr int kEnd = std::char_traits<char>::eof();

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Read through the stream, not its buffer: the file buffer throws when the
// system refuses a read (Skyhatch.ini being a directory, say), and the stream
// turns that into its bad state, so an unreadable file reads like an empty one.
int Current(std::istream* source) { return source->peek(); }
int Advance(std::istream* source) {
    source->get();
    return source->peek();
}

// One whitespace-separated decimal integer, clamped to 32 bits.
void ReadNumber(ConfigReader& reader, ControlId& field) {
    if (reader.state != ReaderState::Good || reader.source == nullptr) {
        reader.state = ReaderState::Failed;
        return;
    }
    int c = Current(reader.source);
    while (c != kEnd && IsBlank(c)) c = Advance(reader.source);
    if (c == kEnd) {
        reader.state = ReaderState::Failed;
        return;
    }

    bool negative = false;
    if (c == '+' || c == '-') {
        negative = (c == '-');
        c = Advance(reader.source);
    }
    // Saturate well past the 32-bit range so any run of digits stays exact enough
    // to clamp; leading zeros add nothing.
    constexpr uint64_t kSaturation = uint64_t{1} << 40;
    uint64_t magnitude = 0;
    bool anyDigit = false;
    while (c != kEnd && IsDigit(c)) {
        anyDigit = true;
        if (magnitude < kSaturation) magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
        c = Advance(reader.source);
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
    ConfigReader reader{file.is_open() ? &file : nullptr,
                        file.is_open() ? ReaderState::Good : ReaderState::Failed};

    ReadNumber(reader, plugin.controlToggleBombing);
    LogFormatted("control toggle bombing %i", plugin.controlToggleBombing);
    ReadNumber(reader, plugin.controlChangeCamera);
    LogFormatted("control change camera %i", plugin.controlChangeCamera);
    ReadNumber(reader, plugin.controlChangeBombModel);
    LogFormatted("control change bomb model %i", plugin.controlChangeBombModel);
    ReadNumber(reader, plugin.controlReturnToGameCamera);
    LogFormatted("control return to game camera %i", plugin.controlReturnToGameCamera);
}
