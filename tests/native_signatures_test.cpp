// Every wrapper against the game's public native database (tests/data): as many
// slots as today's build reads, each of the kind its parameter type needs. A
// slot too few would leave the game reading whatever an earlier call left.
#include <cctype>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/natives.h"
#include "host/platform.h"
#include "tests/sim_fixture.h"

namespace {

// One native as the database gives it. The order of paramTypes is the order of the slots, so its
// size is the number of slots the game reads.
struct DatabaseNative {
    std::string name;
    uint64_t hash = 0;
    std::vector<std::string> paramTypes;  // "float", "BOOL", "Vector3*", ...
};

// Just enough JSON for the database file: objects, arrays and strings.
class JsonReader {
public:
    explicit JsonReader(std::string text) : text_(std::move(text)) {}

    // Goes through the top-level object and collects the entries of "natives". The value of
    // another key must be a string, since String() is what steps over it. Text that ends early
    // throws: Peek is false at the end, so the loop goes on to a String() or Native() whose Expect
    // fails.
    std::vector<DatabaseNative> Natives() {
        std::vector<DatabaseNative> natives;
        Expect('{');
        while (!Peek('}')) {
            std::string key = String();
            Expect(':');
            if (key == "natives") {
                Expect('[');
                while (!Peek(']')) {
                    natives.push_back(Native());
                    // The comma is taken if present and not demanded, so the last element needs no
                    // case of its own.
                    Skip(',');
                }
                Expect(']');
            } else {
                String();
            }
            Skip(',');
        }
        return natives;
    }

private:
    // Reads one object with its keys in whatever order they come. Unknown keys are stepped over as
    // strings, and a missing one leaves the field at its default.
    DatabaseNative Native() {
        DatabaseNative native;
        Expect('{');
        while (!Peek('}')) {
            std::string key = String();
            Expect(':');
            if (key == "params") {
                Expect('[');
                while (!Peek(']')) {
                    std::string param = String();
                    // Cuts the parameter's name off at the last space, not the first, so that
                    // "const char* text" gives "const char*". With no space at all, rfind gives
                    // npos and the whole string is kept as the type.
                    native.paramTypes.push_back(param.substr(0, param.rfind(' ')));
                    Skip(',');
                }
                Expect(']');
            } else if (key == "name") {
                native.name = String();
            } else if (key == "hash") {
                // Base 16 accepts the digits with or without a leading 0x.
                native.hash = std::stoull(String(), nullptr, 16);
            } else {
                String();
            }
            Skip(',');
        }
        Expect('}');
        return native;
    }
    // The cast matters because isspace is undefined for a negative char, which a byte above 0x7F
    // can be.
    void SkipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Moves past white space but leaves the character itself unread, so callers can test for a
    // closing bracket and then Expect it. False at the end of the text.
    bool Peek(char c) {
        SkipSpace();
        return at_ < text_.size() && text_[at_] == c;
    }
    void Skip(char c) {
        if (Peek(c)) ++at_;
    }
    // The one place where malformed text is reported, with the offset at which reading stopped.
    void Expect(char c) {
        if (!Peek(c)) throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(at_));
        ++at_;
    }
    // Takes characters directly, without SkipSpace, so spaces inside the string are kept. A
    // backslash is dropped and the character after it is taken as it stands: \" gives a quote, but
    // \n gives the letter n.
    std::string String() {
        Expect('"');
        std::string value;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\') ++at_;
            value += text_[at_++];
        }
        Expect('"');
        return value;
    }
    std::string text_;
    // Offset of the next unread character. It only moves forward, so each method must leave it
    // just past what it read.
    size_t at_ = 0;
};

std::vector<DatabaseNative> ReadDatabase() {
    const std::filesystem::path source = SKYHATCH_SOURCE_DIR;
    return JsonReader(ReadFile(source / "tests/data/native-signatures.json")).Natives();
}

// What a row hands its wrapper: at position i a value of the kind it asks for
// that no other position shares, so a slot pushed out of place or of another
// kind reads back wrong. Booleans alternate, and flip on the second run, so a
// wrapper pushing a constant in place of its argument is caught as well.
struct Arguments {
    bool flip = false;
    // Where an out-pointer given to a wrapper points, and the size of the type it was made for.
    // Misfit compares the address with the slot and the size with the database's type.
    struct OutTarget {
        const void* address;
        size_t size;
    };
    // Keyed by argument position, so Misfit can tell a pointer in its own slot from one pushed in
    // a neighbour's.
    std::map<size_t, OutTarget> outs;
    // One cell for each out-pointer of a call. The 32 bytes hold the largest type used, the
    // 24-byte Vector3, and the eight cells are more than the four that GET_SHAPE_TEST_RESULT
    // takes.
    alignas(8) unsigned char storage[8][32] = {};
    // Sized once and not grown, because growing would move the strings and could leave slots with
    // stale c_str pointers. The highest position used in the rows is 20.
    std::vector<std::string> texts = std::vector<std::string>(24);

    // The half keeps the values exact in a float: position 4 gives 4.5, position 12 gives 12.5.
    static float F(size_t i) { return 0.5f + static_cast<float>(i); }
    static int32_t I(size_t i) { return 1000 + static_cast<int32_t>(i); }
    // Even positions are true and odd ones false, until flip turns both round. Neighbouring
    // booleans therefore differ, and swapping them shows.
    bool B(size_t i) const { return (i % 2 == 0) != flip; }
    const char* S(size_t i) {
        texts[i] = "text of argument " + std::to_string(i);
        return texts[i].c_str();
    }
    template <typename T>
    T* Out(size_t i) {
        // The cell is chosen by how many were handed out before, not by position. C++ leaves the
        // order of evaluating arguments open, so a cell may belong to any out-position, but no two
        // share one.
        void* address = storage[outs.size()];
        outs[i] = {address, sizeof(T)};
        return static_cast<T*>(address);
    }
};

using A = Arguments;
struct Row {
    const char* name;
    std::function<void(Arguments&)> call;
};

// One row for each native in the database, found by name. Each number must be the argument's own
// position counted from 0, since Misfit works out the expected value from the slot's index; a
// wrong number here reads as a fault of the wrapper.
const Row kRows[] = {
    {"PLAYER_PED_ID", [](A&) { PLAYER_PED_ID(); }},
    {"GET_VEHICLE_PED_IS_IN", [](A& a) { GET_VEHICLE_PED_IS_IN(a.I(0), a.B(1)); }},
    {"DOES_ENTITY_EXIST", [](A& a) { DOES_ENTITY_EXIST(a.I(0)); }},
    {"GET_ENTITY_BONE_INDEX_BY_NAME", [](A& a) { GET_ENTITY_BONE_INDEX_BY_NAME(a.I(0), a.S(1)); }},
    {"IS_CONTROL_JUST_PRESSED", [](A& a) { IS_CONTROL_JUST_PRESSED(a.I(0), a.I(1)); }},
    {"IS_CONTROL_PRESSED", [](A& a) { IS_CONTROL_PRESSED(a.I(0), a.I(1)); }},
    {"ARE_BOMB_BAY_DOORS_OPEN", [](A& a) { ARE_BOMB_BAY_DOORS_OPEN(a.I(0)); }},
    {"GET_HASH_KEY", [](A& a) { GET_HASH_KEY(a.S(0)); }},
    {"HAS_MODEL_LOADED", [](A& a) { HAS_MODEL_LOADED(a.I(0)); }},
    {"REQUEST_MODEL", [](A& a) { REQUEST_MODEL(a.I(0)); }},
    {"HAS_WEAPON_ASSET_LOADED", [](A& a) { HAS_WEAPON_ASSET_LOADED(a.I(0)); }},
    {"REQUEST_WEAPON_ASSET", [](A& a) { REQUEST_WEAPON_ASSET(a.I(0), a.I(1), a.I(2)); }},
    {"BEGIN_TEXT_COMMAND_DISPLAY_HELP", [](A& a) { BEGIN_TEXT_COMMAND_DISPLAY_HELP(a.S(0)); }},
    {"ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME",
     [](A& a) { ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME(a.S(0)); }},
    {"END_TEXT_COMMAND_DISPLAY_HELP",
     [](A& a) { END_TEXT_COMMAND_DISPLAY_HELP(a.I(0), a.B(1), a.B(2), a.I(3)); }},
    {"OPEN_BOMB_BAY_DOORS", [](A& a) { OPEN_BOMB_BAY_DOORS(a.I(0)); }},
    {"CLOSE_BOMB_BAY_DOORS", [](A& a) { CLOSE_BOMB_BAY_DOORS(a.I(0)); }},
    {"GET_CURRENT_PED_VEHICLE_WEAPON",
     [](A& a) { GET_CURRENT_PED_VEHICLE_WEAPON(a.I(0), a.Out<Hash>(1)); }},
    {"DISABLE_VEHICLE_WEAPON",
     [](A& a) { DISABLE_VEHICLE_WEAPON(a.B(0), a.I(1), a.I(2), a.I(3)); }},
    {"IS_VEHICLE_WEAPON_DISABLED",
     [](A& a) { IS_VEHICLE_WEAPON_DISABLED(a.I(0), a.I(1), a.I(2)); }},
    {"GET_WORLD_POSITION_OF_ENTITY_BONE",
     [](A& a) { GET_WORLD_POSITION_OF_ENTITY_BONE(a.I(0), a.I(1)); }},
    {"GET_GROUND_Z_FOR_3D_COORD",
     [](A& a) {
         // Positions 4 and 5 are the two trailing booleans; the first run passes true and then
         // false.
         GET_GROUND_Z_FOR_3D_COORD(a.F(0), a.F(1), a.F(2), a.Out<float>(3), a.B(4), a.B(5));
     }},
    {"GET_WATER_HEIGHT_NO_WAVES",
     [](A& a) { GET_WATER_HEIGHT_NO_WAVES(a.F(0), a.F(1), a.F(2), a.Out<float>(3)); }},
    {"GET_ENTITY_SPEED", [](A& a) { GET_ENTITY_SPEED(a.I(0)); }},
    {"GET_ENTITY_FORWARD_VECTOR", [](A& a) { GET_ENTITY_FORWARD_VECTOR(a.I(0)); }},
    {"SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW",
     [](A& a) {
         // Positions 0 to 20 make 21 slots, the longest list in the table. Runs of one kind, such
         // as the integers 18 to 20, still carry different values, so an exchange inside a run is
         // seen.
         SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW(
             a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.B(7), a.I(8), a.I(9),
             a.B(10), a.B(11), a.F(12), a.I(13), a.B(14), a.B(15), a.I(16), a.B(17), a.I(18),
             a.I(19), a.I(20));
     }},
    {"CREATE_CAM", [](A& a) { CREATE_CAM(a.S(0), a.B(1)); }},
    {"ATTACH_CAM_TO_VEHICLE_BONE",
     [](A& a) {
         ATTACH_CAM_TO_VEHICLE_BONE(a.I(0), a.I(1), a.I(2), a.B(3), a.F(4), a.F(5), a.F(6), a.F(7),
                                    a.F(8), a.F(9), a.B(10));
     }},
    {"RENDER_SCRIPT_CAMS",
     [](A& a) { RENDER_SCRIPT_CAMS(a.B(0), a.B(1), a.I(2), a.B(3), a.B(4), a.I(5)); }},
    {"SET_CAM_ACTIVE", [](A& a) { SET_CAM_ACTIVE(a.I(0), a.B(1)); }},
    {"DETACH_CAM", [](A& a) { DETACH_CAM(a.I(0)); }},
    {"DESTROY_CAM", [](A& a) { DESTROY_CAM(a.I(0), a.B(1)); }},
    {"GET_ENTITY_COORDS", [](A& a) { GET_ENTITY_COORDS(a.I(0), a.B(1)); }},
    {"GET_ENTITY_MODEL", [](A& a) { GET_ENTITY_MODEL(a.I(0)); }},
    {"GET_MODEL_DIMENSIONS",
     [](A& a) { GET_MODEL_DIMENSIONS(a.I(0), a.Out<Vector3>(1), a.Out<Vector3>(2)); }},
    {"GET_CAM_COORD", [](A& a) { GET_CAM_COORD(a.I(0)); }},
    {"START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE",
     [](A& a) {
         START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4),
                                                          a.F(5), a.I(6), a.I(7), a.I(8));
     }},
    {"GET_SHAPE_TEST_RESULT",
     [](A& a) {
         // Four out-pointers of three types: each has its own cell, and the recorded size tells a
         // Vector3 target from a 4-byte one.
         GET_SHAPE_TEST_RESULT(a.I(0), a.Out<int32_t>(1), a.Out<Vector3>(2), a.Out<Vector3>(3),
                               a.Out<Entity>(4));
     }},
    {"VDIST",
     [](A& a) { VDIST(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5)); }},
    {"VMAG", [](A& a) { VMAG(a.F(0), a.F(1), a.F(2)); }},
    {"GET_ENTITY_HEADING", [](A& a) { GET_ENTITY_HEADING(a.I(0)); }},
    {"GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS",
     [](A& a) { GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS(a.I(0), a.F(1), a.F(2), a.F(3)); }},
};

// The size an out-parameter must point at, by the database's pointee type.
size_t PointeeSize(const std::string& type) {
    // A Vector3 is 24 bytes because each of its three floats takes up a whole 8-byte slot, the
    // high half being filler.
    static const std::map<std::string, size_t> sizes = {
        {"float", 4}, {"BOOL", 4}, {"Hash", 4}, {"Entity", 4}, {"Vector3", 24}};
    auto it = sizes.find(type);
    // Zero marks a type missing from the map. Misfit refuses it, so a new pointee type in the
    // database must be entered here before its native can pass.
    return it == sizes.end() ? 0 : it->second;
}

// Why slot i does not fit parameter type `type`, or "" when it does.
std::string Misfit(const std::string& type, size_t i, uint64_t slot, const Arguments& a) {
    // Compares all 64 bits, so a right value with something left in the high half is a misfit too.
    auto expect = [&](uint64_t wanted, const char* kind) -> std::string {
        if (slot == wanted) return "";
        std::ostringstream why;
        why << "slot " << i << " (" << type << ") holds 0x" << std::hex << slot << ", a " << kind
            << " would be 0x" << wanted;
        return why.str();
    };
    // For position 4 the float is 4.5, so the slot must hold 0x40900000.
    if (type == "float") return expect(FloatBits(Arguments::F(i)), "float");
    if (type == "BOOL") return expect(a.B(i) ? 1 : 0, "BOOL");
    // Must come before the test for a trailing '*', which this type would also meet. The text is
    // compared by content, so a null slot has to be ruled out first.
    if (type == "const char*") {
        const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(slot));
        if (text == nullptr || a.texts[i] != text) return "slot " + std::to_string(i) + " is not the text passed";
        return "";
    }
    if (type.back() == '*') {
        auto out = a.outs.find(i);
        // Drops the '*': "Vector3*" looks up "Vector3" and wants 24 bytes.
        size_t wanted = PointeeSize(type.substr(0, type.size() - 1));
        // Passes only if the row handed out a pointer for this very position and the slot holds
        // that address.
        if (out == a.outs.end() || reinterpret_cast<uintptr_t>(out->second.address) != slot) {
            return "slot " + std::to_string(i) + " is not the out-pointer passed";
        }
        if (wanted == 0 || out->second.size != wanted) {
            return "slot " + std::to_string(i) + " points at " + std::to_string(out->second.size) +
                   " bytes, " + type + " needs " + std::to_string(wanted);
        }
        return "";
    }
    // int, handles, Hash and Any: a 32-bit value with the high half zero.
    return expect(static_cast<uint32_t>(Arguments::I(i)), "32-bit value");
}

class NativeSignatures : public SimTest {};

// Runs from the database to the rows, so a native without a row fails. Each row is called twice,
// and every recorded slot is checked against its parameter type.
TEST_F(NativeSignatures, EveryWrapperPushesWhatTodaysGameReads) {
    std::vector<DatabaseNative> database = ReadDatabase();
    ASSERT_EQ(database.size(), static_cast<size_t>(NATIVE_COUNT));
    // Only the slots are under test: answer every call with zeros.
    sim::world.answerNative = [](const sim::CallRecord&, uint64_t*) { return true; };

    for (const DatabaseNative& native : database) {
        const Row* row = nullptr;
        for (const Row& candidate : kRows) {
            if (native.name == candidate.name) row = &candidate;
        }
        ASSERT_NE(row, nullptr) << native.name << " has no row";
        // A wrapper pushing a constant 1 for position 0 passes the first run, where B(0) is true,
        // and fails the second, where it is false.
        for (bool flip : {false, true}) {
            // Leaves calls[0] as the call about to be made and lets the size check below catch a
            // wrapper that calls the game more than once.
            ClearCalls();
            // New for each run, so the out-cells are handed out from the first one again.
            Arguments arguments;
            arguments.flip = flip;
            row->call(arguments);
            ASSERT_EQ(sim::world.calls.size(), 1u) << native.name;
            const sim::CallRecord& call = sim::world.calls[0];
            EXPECT_EQ(call.hash, native.hash) << native.name;
            // An assertion that stops the test, because the loop below uses the slot index on
            // paramTypes as well.
            ASSERT_EQ(call.args.size(), native.paramTypes.size()) << native.name << ": slots pushed";
            for (size_t i = 0; i < call.args.size(); ++i) {
                std::string why = Misfit(native.paramTypes[i], i, call.args[i], arguments);
                EXPECT_EQ(why, "") << native.name;
            }
        }
    }
    // The simulated game reads the same counts and so refused none of them.
    EXPECT_TRUE(sim::world.errors.empty());
}

}  // namespace

namespace {

// The simulated game holds the plug-in to the same counts: the argument lists
// of the older build are refused.
TEST_F(NativeSignatures, TheSimulatedGameRefusesTheOlderArgumentCounts) {
    // Counts one and three short of what the rows above push: 5 against 6, and 18 against 21.
    const struct {
        NativeId native;
        int slots;
    } rows[] = {
        {N_GET_GROUND_Z_FOR_3D_COORD, 5},
        {N_SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW, 18},
    };
    for (const auto& row : rows) {
        // Emptied for each row so that the single error expected below belongs to this call.
        sim::world.errors.clear();
        // Calls the host directly, since the wrappers cannot be made to push a wrong count.
        nativeInit(nativeTable[row.native].hash);
        for (int i = 0; i < row.slots; ++i) nativePush64(0);
        nativeCall();
        ASSERT_EQ(sim::world.errors.size(), 1u) << nativeTable[row.native].name;
        EXPECT_EQ(sim::world.errors[0],
                  std::string(nativeTable[row.native].name) + ": wrong number of arguments");
    }
    // The last refusal was provoked on purpose and must not remain as an error of the simulated
    // world.
    sim::world.errors.clear();
}

}  // namespace
