// A native call from nativeInit to nativeCall, and the checks the game makes of
// the calling convention on the way: the slots, their count and their fillers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "sim/game/world.h"
#include "sim/game/world_parts.h"

namespace sim {

namespace {

// A call is gathered in steps: BeginNative opens a record, PushArgument appends slots to it, and
// RunNative checks them, has the call answered and closes the record. world.current points at the
// open record in between, and a step out of order is noted in world.errors while the run goes on.
// A refused call is left with a zero result. After an accepted call the fillers in its output
// vectors are remembered, so that later checks accept those vectors when they are passed in again.
VectorFillers ReadFillers(uint64_t pointerSlot) {
    GameVector g;
    std::memcpy(&g, reinterpret_cast<const void*>(static_cast<uintptr_t>(pointerSlot)), sizeof g);
    VectorFillers fillers;
    fillers.address = pointerSlot;
    fillers.words[0] = g.xFiller;
    fillers.words[1] = g.yFiller;
    fillers.words[2] = g.zFiller;
    return fillers;
}

// A vector the plug-in built has zero fillers; one it hands back may keep
// exactly what the game left there.
bool FillersClean(const World& w, uint64_t pointerSlot) {
    // A null pointer has no fillers to read, so it passes.
    if (pointerSlot == 0) return true;
    VectorFillers fillers = ReadFillers(pointerSlot);
    if (fillers.words[0] == 0 && fillers.words[1] == 0 && fillers.words[2] == 0) return true;
    return std::find(std::begin(w.leftByGame), std::end(w.leftByGame), fillers) != std::end(w.leftByGame);
}

void RememberVectorFillers(World& w, const CallRecord& call) {
    const NativeSignature& sig = nativeSignatures[call.native];
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (sig.ArgKind(i) != Arg::VectorOut || call.args[i] == 0) continue;
        w.leftByGame[w.leftByGameNext] = ReadFillers(call.args[i]);
        // The store is a ring: after the last entry the index returns to 0 and the oldest fillers
        // are overwritten, so a vector handed back much later may no longer be recognised.
        w.leftByGameNext = (w.leftByGameNext + 1) % std::size(w.leftByGame);
    }
}

// The slots of a call the game accepts: the number its signature names, a
// string copied while it can still be read, nothing in the high half of a
// value, a BOOL that is 0 or 1, and vectors without fillers of their own. A
// refusal is recorded and not answered.
bool AcceptArguments(World& w, CallRecord& call) {
    // This must come first, since a negative index cannot be used on the signature table.
    if (call.native < 0) {
        char text[64];
        std::snprintf(text, sizeof text, "unknown native hash %016llX", static_cast<unsigned long long>(call.hash));
        w.errors.push_back(text);
        return false;
    }
    const NativeSignature& sig = nativeSignatures[call.native];
    size_t expected = sig.ArgCount();
    // The loop below reads args up to the expected count, so a short call has to be turned away
    // before it.
    if (call.args.size() != expected) {
        w.errors.push_back(std::string(sig.name) + ": wrong number of arguments");
        return false;
    }
    // One entry for each argument, so a text keeps its argument's index; the entries of other
    // kinds stay empty.
    call.texts.resize(expected);
    bool slotsClean = true;
    bool fillersClean = true;
    for (size_t i = 0; i < expected; ++i) {
        uint64_t slot = call.args[i];
        switch (sig.ArgKind(i)) {
            case Arg::Text: {
                const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(slot));
                // A null text is taken as empty, because building a std::string from a null
                // pointer is undefined.
                call.texts[i] = text != nullptr ? text : "";
                break;
            }
            case Arg::OutPointer: break;
            case Arg::VectorOut: fillersClean = fillersClean && FillersClean(w, slot); break;
            case Arg::Bool: slotsClean = slotsClean && slot <= 1; break;
            case Arg::Int:
            case Arg::Hash:
            // An int of -1 must arrive as 0x00000000FFFFFFFF; sign-extended to 0xFFFFFFFFFFFFFFFF
            // it is refused.
            case Arg::Float: slotsClean = slotsClean && (slot >> 32) == 0; break;
        }
    }
    if (!slotsClean) w.errors.push_back(std::string(sig.name) + ": dirty argument slot");
    else if (!fillersClean) w.errors.push_back(std::string(sig.name) + ": dirty vector filler");
    return slotsClean && fillersClean;
}

// A call done with, answered or not: counted and handed on. (In the whole
// record, it is kept from its start.)
void Recorded(const CallRecord& call) {
    if (world.recording == Recording::Off) return;
    world.counts.CountCall(call);
    if (world.onCall) world.onCall(call);
}

// What the tests of a crash make the game do. Read at every step of the
// descent, so that the compiler can neither see it end nor make a loop of it.
volatile bool crashing = true;
// A page no process maps, and not null, which the sanitizers would report
// before the fault could happen.
volatile uintptr_t nowhere = 64;

[[gnu::noinline]] int RunOutOfStack(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (crashing) return RunOutOfStack(depth + 1) + frame[0];
    return frame[0];
}

void Crash(GameCrash how) {
    if (how == GameCrash::Fault) {
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    } else if (how == GameCrash::StackOverflow) {
        RunOutOfStack(0);
    }
}

}  // namespace

const char* CallRecord::Name() const {
    return native >= 0 ? nativeSignatures[native].name : "(unknown native)";
}
float CallRecord::Float(size_t i) const { return BitsFloat(static_cast<uint32_t>(args.at(i))); }
// The cast drops the high half, which holds a filler when the result is a vector.
float CallRecord::ResultFloat(size_t slot) const {
    return BitsFloat(static_cast<uint32_t>(result[slot]));
}
// Null means nothing was written through that argument. The pointer leads into the record's own
// list, so it must not be kept once the record is cleared.
const WrittenValue* CallRecord::WrittenThrough(size_t arg) const {
    for (const WrittenValue& value : written) {
        if (value.arg == arg) return &value;
    }
    return nullptr;
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void BeginNative(uint64_t hash) {
    if (world.current != nullptr) {
        world.errors.push_back("nativeInit before the previous call ran");
        Recorded(*world.current);
    }
    CallRecord& record = world.recording == Recording::Whole ? world.calls.emplace_back() : world.unrecorded;
    record.args.clear();
    record.texts.clear();
    record.outFloats.clear();
    record.written.clear();
    record.sequence = world.nextSequence++;
    record.frame = world.frame;
    record.clockMs = world.clockMs;
    record.flightMs = world.flightMs;
    record.hash = hash;
    record.native = FindNative(hash);
    if (record.Is(NativeId::PLAYER_PED_ID)) world.ticksStarted += 1;
    world.current = &record;
}

void PushArgument(uint64_t slot) {
    if (world.current == nullptr) {
        world.errors.push_back("nativePush64 outside a call");
        return;
    }
    world.current->args.push_back(slot);
}

uint64_t* RunNative() {
    uint64_t* slots = world.resultSlots;
    slots[0] = slots[1] = slots[2] = 0;
    if (world.current == nullptr) {
        world.errors.push_back("nativeCall without nativeInit");
        return slots;
    }
    CallRecord* call = world.current;
    if (world.crash != GameCrash::None && call->sequence == world.crashAtCall) Crash(world.crash);
    call->result[0] = call->result[1] = call->result[2] = 0;
    if (AcceptArguments(world, *call)) {
        bool answered = world.answerNative && world.answerNative(*call, call->result);
        if (!answered) worldAnswers[call->Id()](world, *call);
        RememberVectorFillers(world, *call);
    }
    slots[0] = call->result[0];
    slots[1] = call->result[1];
    slots[2] = call->result[2];
    world.current = nullptr;
    Recorded(*call);
    return slots;
}

void FlightCounts::CountCall(const CallRecord& call) {
    calls += 1;
    byNative[call.native >= 0 ? call.native : kNativeCount] += 1;
}

}  // namespace sim
