// The call trace: one line of text per recorded call.
#include <cstdio>
#include <map>
#include <ostream>

#include "sim/game/world.h"

namespace sim {

namespace {

std::string HexSlot(uint64_t slot) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(slot));
    return buffer;
}

std::string DescribeArgument(const CallRecord& call, size_t i, Arg kind) {
    char buffer[160];
    switch (kind) {
        case Arg::Int: std::snprintf(buffer, sizeof buffer, "%d", call.Int(i)); break;
        case Arg::Hash: std::snprintf(buffer, sizeof buffer, "0x%08X", call.Unsigned(i)); break;
        case Arg::Float: std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(call.Float(i))); break;
        case Arg::Bool: std::snprintf(buffer, sizeof buffer, "%s", call.args[i] == 1 ? "true" : "false"); break;
        case Arg::Text: std::snprintf(buffer, sizeof buffer, "\"%s\"", call.texts.size() > i ? call.texts[i].c_str() : "?"); break;
        case Arg::OutPointer:
        case Arg::VectorOut: std::snprintf(buffer, sizeof buffer, "&out"); break;
    }
    return buffer;
}

std::string DescribeResult(const CallRecord& call, Result kind) {
    char buffer[160];
    switch (kind) {
        case Result::Int: std::snprintf(buffer, sizeof buffer, " -> %d", call.ResultInt()); break;
        case Result::Hash: std::snprintf(buffer, sizeof buffer, " -> 0x%08X", static_cast<uint32_t>(call.result[0])); break;
        case Result::Bool: std::snprintf(buffer, sizeof buffer, " -> %s", call.result[0] == 1 ? "true" : "false"); break;
        case Result::Float: std::snprintf(buffer, sizeof buffer, " -> %.3f", static_cast<double>(call.ResultFloat(0))); break;
        case Result::Vector:
            std::snprintf(buffer, sizeof buffer, " -> (%.3f, %.3f, %.3f)", static_cast<double>(call.ResultFloat(0)),
                          static_cast<double>(call.ResultFloat(1)), static_cast<double>(call.ResultFloat(2)));
            break;
        case Result::None: buffer[0] = '\0'; break;
    }
    return buffer;
}

}  // namespace

std::string DescribeCall(const CallRecord& call) {
    std::string line;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "frame %6llu  %8llu ms  %s(",
                  static_cast<unsigned long long>(call.frame),
                  static_cast<unsigned long long>(call.clockMs), call.Name());
    line += buffer;
    const NativeSignature* sig = call.native >= 0 ? &nativeSignatures[call.native] : nullptr;
    const size_t known = sig != nullptr ? sig->ArgCount() : 0;
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) line += ", ";
        line += i < known ? DescribeArgument(call, i, sig->ArgKind(i))
                          : HexSlot(call.args[i]);  // a slot beyond the signature
    }
    line += ")";
    return line + DescribeResult(call, sig != nullptr ? sig->result : Result::None);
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
