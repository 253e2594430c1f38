// The call trace: one line of text per recorded call.
#include <charconv>
#include <cstring>
#include <map>
#include <ostream>

#include "sim/game/world.h"

namespace sim {

namespace {

float SlotFloat(uint64_t slot) { return BitsFloat(static_cast<uint32_t>(slot)); }

void AppendText(std::string& out, const char* text, size_t size) { out.append(text, size); }
template <size_t N>
void AppendLiteral(std::string& out, const char (&text)[N]) {
    out.append(text, N - 1);
}

char* PutText(char* at, const char* text, size_t size) {
    std::memcpy(at, text, size);
    return at + size;
}

// Decimal, right-aligned in `width` characters as printf's %*llu puts it.
char* PutNumber(char* at, uint64_t value, size_t width) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    const size_t size = static_cast<size_t>(end.ptr - digits);
    for (size_t pad = size; pad < width; ++pad) *at++ = ' ';
    return PutText(at, digits, size);
}

void AppendSigned(std::string& out, int32_t value) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    AppendText(out, digits, static_cast<size_t>(end.ptr - digits));
}

// "0x" and upper-case hex digits, at least `least` of them, as %0*llX.
void AppendHex(std::string& out, uint64_t value, size_t least) {
    static const char kDigits[] = "0123456789ABCDEF";
    char digits[16];
    size_t size = 0;
    do {
        digits[sizeof digits - 1 - size++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    AppendLiteral(out, "0x");
    if (size < least) out.append(least - size, '0');
    AppendText(out, digits + sizeof digits - size, size);
}

// The standard library makes the digits itself (not printf), so every
// platform prints the same.
void AppendFloat(std::string& out, float value) {
    char buffer[64];  // the longest, the smallest subnormal's -0.000...1, takes 48
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    AppendText(out, buffer, static_cast<size_t>(end.ptr - buffer));
}

// A value as a result of its kind fills the slots: a 32-bit value in the low half.
void AppendValue(std::string& out, Result kind, const uint64_t* slots) {
    switch (kind) {
        case Result::Int: AppendSigned(out, static_cast<int32_t>(static_cast<uint32_t>(slots[0]))); return;
        case Result::Hash: AppendHex(out, static_cast<uint32_t>(slots[0]), 8); return;
        case Result::Bool:
            if (slots[0] == 1) AppendLiteral(out, "true");
            else AppendLiteral(out, "false");
            return;
        case Result::Float: AppendFloat(out, SlotFloat(slots[0])); return;
        case Result::Vector:
            out += '(';
            AppendFloat(out, SlotFloat(slots[0]));
            AppendLiteral(out, ", ");
            AppendFloat(out, SlotFloat(slots[1]));
            AppendLiteral(out, ", ");
            AppendFloat(out, SlotFloat(slots[2]));
            out += ')';
            return;
        case Result::None: return;
    }
}

void AppendArgument(std::string& out, const CallRecord& call, size_t i, Arg kind) {
    const uint64_t* slot = &call.args[i];
    switch (kind) {
        case Arg::Int: AppendValue(out, Result::Int, slot); return;
        case Arg::Hash: AppendValue(out, Result::Hash, slot); return;
        case Arg::Float: AppendValue(out, Result::Float, slot); return;
        case Arg::Bool: AppendValue(out, Result::Bool, slot); return;
        case Arg::Text:
            out += '"';
            if (call.texts.size() > i) out += call.texts[i];
            else out += '?';
            out += '"';
            return;
        case Arg::OutPointer:
        case Arg::VectorOut: break;
    }
    // What the game wrote there, if it wrote anything.
    const WrittenValue* written = call.WrittenThrough(i);
    if (written == nullptr) {
        AppendLiteral(out, "&out");
        return;
    }
    AppendLiteral(out, "&out=");
    AppendValue(out, written->kind, written->slots);
}

// All of a line but its frame and clock.
void AppendCallBody(std::string& out, const CallRecord& call) {
    const NativeSignature* sig = call.native >= 0 ? &nativeSignatures[call.native] : nullptr;
    if (sig != nullptr) AppendText(out, sig->name, sig->nameLength);
    else AppendLiteral(out, "(unknown native)");
    out += '(';
    const size_t known = sig != nullptr ? sig->ArgCount() : 0;
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) AppendLiteral(out, ", ");
        if (i < known) AppendArgument(out, call, i, sig->ArgKind(i));
        else AppendHex(out, call.args[i], 1);  // a slot beyond the signature
    }
    out += ')';
    const Result result = sig != nullptr ? sig->result : Result::None;
    if (result == Result::None) return;
    AppendLiteral(out, " -> ");
    AppendValue(out, result, call.result);
}

}  // namespace

std::string FloatText(float value) {
    std::string text;
    AppendFloat(text, value);
    return text;
}

// "frame %6llu  %8llu ms  ", made again only when the frame or the clock moves.
void AppendTraceLine(std::string& out, TracePrefix& prefix, const CallRecord& call) {
    if (prefix.size == 0 || call.frame != prefix.frame || call.clockMs != prefix.clockMs) {
        char* at = prefix.text;
        at = PutText(at, "frame ", 6);
        at = PutNumber(at, call.frame, 6);
        at = PutText(at, "  ", 2);
        at = PutNumber(at, call.clockMs, 8);
        at = PutText(at, " ms  ", 5);
        prefix.size = static_cast<size_t>(at - prefix.text);
        prefix.frame = call.frame;
        prefix.clockMs = call.clockMs;
    }
    AppendText(out, prefix.text, prefix.size);
    AppendCallBody(out, call);
    out += '\n';
}

std::string DescribeCall(const CallRecord& call) {
    TracePrefix prefix;
    std::string line;
    AppendTraceLine(line, prefix, call);
    line.pop_back();
    return line;
}

void PrintFlightLog(std::ostream& out, const std::string& platformName, const std::string& log) {
    out << "=== Skyhatch.log (" << platformName << ") ===\n";
    out << log;
}

void PrintFlightSummary(std::ostream& out, const std::vector<std::string>& closingLines) {
    const FlightCounts& counts = world.counts;
    std::map<std::string, uint64_t> byName;
    for (int native = 0; native <= kNativeCount; ++native) {
        if (counts.byNative[native] == 0) continue;
        byName[native < kNativeCount ? nativeSignatures[native].name : "(unknown native)"] = counts.byNative[native];
    }
    out << "=== summary ===\n";
    out << "frames            " << world.frame << "\n";
    out << "ticks             " << world.ticksStarted << "\n";
    out << "processed ticks   " << world.ProcessedTicks() << "\n";
    out << "native calls      " << counts.calls << "\n";
    for (const auto& [name, count] : byName) out << "  " << name << " " << count << "\n";
    out << "shots             " << counts.byNative[Index(NativeId::SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW)]
        << "\n";
    out << "waits            ";
    for (const auto& [ms, count] : counts.waitsByLength) out << " " << count << " x " << ms << " ms;";
    out << "\n";
    out << "sound calls       " << world.sounds.size() << "\n";
    for (const std::string& line : closingLines) out << line << "\n";
}

}  // namespace sim
