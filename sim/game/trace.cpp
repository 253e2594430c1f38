// The call trace: one line of text per recorded call.
#include <charconv>
#include <cstring>
#include <map>
#include <ostream>

#include "sim/game/world.h"

namespace sim {

namespace {

// The cast drops the high half, which is not part of the float.
float SlotFloat(uint64_t slot) { return BitsFloat(static_cast<uint32_t>(slot)); }

// Where a line is written: straight into the caller's buffer, each piece
// only if it fits; one that does not leaves the line unfinished, and says so.
struct Cursor {
    char* at;
    char* end;
    bool full = false;

    void Put(const char* text, size_t size) {
        if (static_cast<size_t>(end - at) < size) {
            full = true;
            return;
        }
        std::memcpy(at, text, size);
        at += size;
    }
    template <size_t N>
    void Put(const char (&text)[N]) {
        Put(text, N - 1);
    }
    void Put(char c) { Put(&c, 1); }
    void Repeat(char c, size_t count) {
        for (size_t i = 0; i < count; ++i) Put(c);
    }
};

// Decimal, right-aligned in `width` characters as printf's %*llu puts it.
void PutNumber(Cursor& out, uint64_t value, size_t width) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    const size_t size = static_cast<size_t>(end.ptr - digits);
    if (size < width) out.Repeat(' ', width - size);
    out.Put(digits, size);
}

void PutSigned(Cursor& out, int32_t value) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.Put(digits, static_cast<size_t>(end.ptr - digits));
}

// "0x" and upper-case hex digits, at least `least` of them, as %0*llX.
void PutHex(Cursor& out, uint64_t value, size_t least) {
    static const char kDigits[] = "0123456789ABCDEF";
    char digits[16];
    size_t size = 0;
    do {
        digits[sizeof digits - 1 - size++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    out.Put("0x");
    if (size < least) out.Repeat('0', least - size);
    out.Put(digits + sizeof digits - size, size);
}

// The standard library makes the digits itself (not printf), so every
// platform prints the same.
void PutFloat(Cursor& out, float value) {
    char buffer[64];  // the longest, the smallest subnormal's -0.000...1, takes 48
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.Put(buffer, static_cast<size_t>(end.ptr - buffer));
}

// A value as a result of its kind fills the slots: a 32-bit value in the low half.
void PutValue(Cursor& out, Result kind, const uint64_t* slots) {
    switch (kind) {
        case Result::Int: PutSigned(out, static_cast<int32_t>(static_cast<uint32_t>(slots[0]))); return;
        case Result::Hash: PutHex(out, static_cast<uint32_t>(slots[0]), 8); return;
        case Result::Bool:
            if (slots[0] == 1) out.Put("true");
            else out.Put("false");
            return;
        case Result::Float: PutFloat(out, SlotFloat(slots[0])); return;
        case Result::Vector:
            out.Put('(');
            PutFloat(out, SlotFloat(slots[0]));
            out.Put(", ");
            PutFloat(out, SlotFloat(slots[1]));
            out.Put(", ");
            PutFloat(out, SlotFloat(slots[2]));
            out.Put(')');
            return;
        case Result::None: return;
    }
}

void PutArgument(Cursor& out, const CallRecord& call, size_t i, Arg kind) {
    const uint64_t* slot = &call.args[i];
    switch (kind) {
        case Arg::Int: PutValue(out, Result::Int, slot); return;
        case Arg::Hash: PutValue(out, Result::Hash, slot); return;
        case Arg::Float: PutValue(out, Result::Float, slot); return;
        case Arg::Bool: PutValue(out, Result::Bool, slot); return;
        case Arg::Text:
            out.Put('"');
            if (call.texts.size() > i) out.Put(call.texts[i].data(), call.texts[i].size());
            else out.Put('?');
            out.Put('"');
            return;
        case Arg::OutPointer:
        case Arg::VectorOut: break;
    }
    // What the game wrote there, if it wrote anything.
    const WrittenValue* written = call.WrittenThrough(i);
    if (written == nullptr) {
        out.Put("&out");
        return;
    }
    out.Put("&out=");
    PutValue(out, written->kind, written->slots);
}

// "frame %6llu  %8llu ms  ", made again only when the frame or the clock moves.
void PutPrefix(Cursor& out, TracePrefix& prefix, const CallRecord& call) {
    if (prefix.size == 0 || call.frame != prefix.frame || call.clockMs != prefix.clockMs) {
        Cursor made{prefix.text, prefix.text + sizeof prefix.text};
        made.Put("frame ");
        PutNumber(made, call.frame, 6);
        made.Put("  ");
        PutNumber(made, call.clockMs, 8);
        made.Put(" ms  ");
        prefix.size = static_cast<size_t>(made.at - prefix.text);
        prefix.frame = call.frame;
        prefix.clockMs = call.clockMs;
    }
    out.Put(prefix.text, prefix.size);
}

void PutCall(Cursor& out, const CallRecord& call) {
    const NativeSignature* sig = call.native >= 0 ? &nativeSignatures[call.native] : nullptr;
    if (sig != nullptr) out.Put(sig->name, sig->nameLength);
    else out.Put("(unknown native)");
    out.Put('(');
    const size_t known = sig != nullptr ? sig->ArgCount() : 0;
    for (size_t i = 0; i < call.args.size() && !out.full; ++i) {
        if (i > 0) out.Put(", ");
        if (i < known) PutArgument(out, call, i, sig->ArgKind(i));
        else PutHex(out, call.args[i], 1);  // a slot beyond the signature
    }
    out.Put(')');
    const Result result = sig != nullptr ? sig->result : Result::None;
    if (result == Result::None) return;
    out.Put(" -> ");
    PutValue(out, result, call.result);
}

}  // namespace

std::string FloatText(float value) {
    char buffer[64];
    Cursor out{buffer, buffer + sizeof buffer};
    PutFloat(out, value);
    return std::string(buffer, out.at);
}

char* WriteTraceLine(char* at, char* end, TracePrefix& prefix, const CallRecord& call) {
    Cursor out{at, end};
    PutPrefix(out, prefix, call);
    PutCall(out, call);
    out.Put('\n');
    return out.full ? nullptr : out.at;
}

// Made in a buffer as large as the line needs: a line is a few hundred
// characters at the most but for its texts.
std::string DescribeCall(const CallRecord& call) {
    std::vector<char> buffer(1024);
    for (const std::string& text : call.texts) buffer.resize(buffer.size() + text.size());
    for (;;) {
        TracePrefix prefix;
        char* end = WriteTraceLine(buffer.data(), buffer.data() + buffer.size(), prefix, call);
        if (end != nullptr) return std::string(buffer.data(), end - 1);
        buffer.resize(buffer.size() * 2);
    }
}

void PrintFlightLog(std::ostream& out, const std::string& platformName, const std::string& log) {
    out << "=== Skyhatch.log (" << platformName << ") ===\n";
    out << log;
}

void PrintFlightSummary(std::ostream& out, const std::vector<std::string>& closingLines) {
    const FlightCounts& counts = world.counts;
    std::map<std::string, uint64_t> byName;
    // The loop runs one past the table on purpose: the counter at kNativeCount is for natives that
    // are not in it.
    for (int native = 0; native <= kNativeCount; ++native) {
        if (counts.byNative[native] == 0) continue;
        byName[native < kNativeCount ? nativeSignatures[native].name : "(unknown native)"] = counts.byNative[native];
    }
    out << "=== summary ===\n";
    out << "frames            " << world.frame << "\n";
    out << "ticks             " << world.ticksStarted << "\n";
    out << "processed ticks   " << world.ProcessedTicks() << "\n";
    out << "native calls      " << counts.calls << "\n";
    // The map is ordered by name, so moving rows in the table does not reorder this list.
    for (const auto& [name, count] : byName) out << "  " << name << " " << count << "\n";
    out << "shots             " << counts.byNative[Index(NativeId::SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW)]
        << "\n";
    out << "waits            ";
    // Three waits of 0 ms print as "3 x 0 ms;".
    for (const auto& [ms, count] : counts.waitsByLength) out << " " << count << " x " << ms << " ms;";
    out << "\n";
    out << "sound calls       " << world.sounds.size() << "\n";
    for (const std::string& line : closingLines) out << line << "\n";
}

}  // namespace sim
