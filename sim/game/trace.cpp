// The call trace: one line of text per recorded call.
#include <charconv>
#include <cstdio>
#include <map>
#include <ostream>

#include "sim/game/world.h"

namespace sim {

namespace {

// Turns recorded calls and the flight's counters into text. DescribeCall looks up the native's
// signature and has each argument worded by its kind, with DescribeValue shared between arguments,
// written outputs and results; HexSlot serves the slots that no signature explains.
// PrintFlightSummary reads the global world, so it must run before that world is reset.
std::string HexSlot(uint64_t slot) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(slot));
    return buffer;
}

// The cast drops the high half, which is not part of the float.
float SlotFloat(uint64_t slot) { return BitsFloat(static_cast<uint32_t>(slot)); }

// A value as a result of its kind fills the slots: a 32-bit value in the low half.
std::string DescribeValue(Result kind, const uint64_t* slots) {
    char buffer[16];
    switch (kind) {
        // Cut to the low half first, then read as signed: 0x00000000FFFFFFFF prints as -1.
        case Result::Int: return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(slots[0])));
        case Result::Hash:
            std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<uint32_t>(slots[0]));
            return buffer;
        case Result::Bool: return slots[0] == 1 ? "true" : "false";
        case Result::Float: return FloatText(SlotFloat(slots[0]));
        case Result::Vector:
            return "(" + FloatText(SlotFloat(slots[0])) + ", " + FloatText(SlotFloat(slots[1])) + ", " +
                   FloatText(SlotFloat(slots[2])) + ")";
        case Result::None: break;
    }
    return "";
}

// The by-value kinds take one slot, so a pointer to that slot is enough; DescribeValue reads three
// slots only for Vector, which is not asked for directly here.
std::string DescribeArgument(const CallRecord& call, size_t i, Arg kind) {
    const uint64_t* slot = &call.args[i];
    switch (kind) {
        case Arg::Int: return DescribeValue(Result::Int, slot);
        case Arg::Hash: return DescribeValue(Result::Hash, slot);
        case Arg::Float: return DescribeValue(Result::Float, slot);
        case Arg::Bool: return DescribeValue(Result::Bool, slot);
        // A call recorded without its text shows "?" instead of reading past the end of texts.
        case Arg::Text: return "\"" + (call.texts.size() > i ? call.texts[i] : std::string("?")) + "\"";
        case Arg::OutPointer:
        case Arg::VectorOut: break;
    }
    // What the game wrote there, if it wrote anything.
    const WrittenValue* written = call.WrittenThrough(i);
    // The kind comes from the recorded write, not the signature, as an output letter does not say
    // what was written. A plain &out means no write was recorded.
    return written != nullptr ? "&out=" + DescribeValue(written->kind, written->slots) : "&out";
}

}  // namespace

// The standard library makes the digits itself (not printf), so every
// platform prints the same.
std::string FloatText(float value) {
    char buffer[64];  // the longest, the smallest subnormal's -0.000...1, takes 48
    std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // to_chars adds no terminating zero, so the end pointer sets the length.
    return std::string(buffer, end.ptr);
}

std::string DescribeCall(const CallRecord& call) {
    std::string line;
    // Large enough for two 20-digit numbers and the longest name in the table, 52 letters: 106
    // characters with the fixed text.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "frame %6llu  %8llu ms  %s(",
                  static_cast<unsigned long long>(call.frame),
                  static_cast<unsigned long long>(call.clockMs), call.Name());
    line += buffer;
    // A negative native has no signature: known stays 0, so its arguments all print as hex, and no
    // result is shown.
    const NativeSignature* sig = call.native >= 0 ? &nativeSignatures[call.native] : nullptr;
    const size_t known = sig != nullptr ? sig->ArgCount() : 0;
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) line += ", ";
        line += i < known ? DescribeArgument(call, i, sig->ArgKind(i))
                          : HexSlot(call.args[i]);  // a slot beyond the signature
    }
    line += ")";
    const Result result = sig != nullptr ? sig->result : Result::None;
    return result != Result::None ? line + " -> " + DescribeValue(result, call.result) : line;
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
