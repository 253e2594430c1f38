// The game's side of the natives: their hashes and the kinds of their slots.
#include "sim/game/world.h"

namespace sim {

// Holds the one table of natives the simulated game knows, and finds a native's row from its hash.
// The row index is the currency: it equals the NativeId of the same name, and the trace reads
// names, argument letters and result kinds through it. Compile-time checks tie each row to its id,
// its letters to Arg and its hash to the lookup table built from these rows. A lookup goes from
// FindNative to RowOf, which probes that table and compares full hashes. Adding a native means
// adding a row here and an id at the same place in SIM_NATIVES.
constexpr NativeSignature nativeSignatures[] = {
    {"PLAYER_PED_ID", 0xD80958FC74E988A6ull, "", Result::Int},
    {"GET_VEHICLE_PED_IS_IN", 0x9A9112A0FE9A4713ull, "ib", Result::Int},
    {"DOES_ENTITY_EXIST", 0x7239B21A38F536BAull, "i", Result::Bool},
    {"GET_ENTITY_BONE_INDEX_BY_NAME", 0xFB71170B7E76ACBAull, "is", Result::Int},
    {"IS_CONTROL_JUST_PRESSED", 0x580417101DDB492Full, "ii", Result::Bool},
    {"IS_CONTROL_PRESSED", 0xF3A21BCD95725A4Aull, "ii", Result::Bool},
    {"ARE_BOMB_BAY_DOORS_OPEN", 0xD0917A423314BBA8ull, "i", Result::Bool},
    {"GET_HASH_KEY", 0xD24D37CC275948CCull, "s", Result::Hash},
    {"HAS_MODEL_LOADED", 0x98A4EB5D89A0C952ull, "h", Result::Bool},
    {"REQUEST_MODEL", 0x963D27A58DF860ACull, "h", Result::None},
    {"HAS_WEAPON_ASSET_LOADED", 0x36E353271F0E90EEull, "h", Result::Bool},
    {"REQUEST_WEAPON_ASSET", 0x5443438F033E29C3ull, "hii", Result::None},
    {"BEGIN_TEXT_COMMAND_DISPLAY_HELP", 0x8509B634FBE7DA11ull, "s", Result::None},
    {"ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME", 0x6C188BE134E074AAull, "s", Result::None},
    {"END_TEXT_COMMAND_DISPLAY_HELP", 0x238FFE5C7B0498A6ull, "ibbi", Result::None},
    {"OPEN_BOMB_BAY_DOORS", 0x87E7F24270732CB1ull, "i", Result::None},
    {"CLOSE_BOMB_BAY_DOORS", 0x3556041742A0DC74ull, "i", Result::None},
    {"GET_CURRENT_PED_VEHICLE_WEAPON", 0x1017582BCD3832DCull, "ip", Result::Bool},
    {"DISABLE_VEHICLE_WEAPON", 0xF4FC6A6F67D8D856ull, "bhii", Result::None},
    {"IS_VEHICLE_WEAPON_DISABLED", 0x563B65A643ED072Eull, "hii", Result::Bool},
    {"GET_WORLD_POSITION_OF_ENTITY_BONE", 0x44A8FCB8ED227738ull, "ii", Result::Vector},
    {"GET_GROUND_Z_FOR_3D_COORD", 0xC906A7DAB05C8D2Bull, "fffpbb", Result::Bool},
    {"GET_WATER_HEIGHT_NO_WAVES", 0x8EE6B53CE13A9794ull, "fffp", Result::Bool},
    {"GET_ENTITY_SPEED", 0xD5037BA82E12416Full, "i", Result::Float},
    {"GET_ENTITY_FORWARD_VECTOR", 0x0A794A5A57F8DF91ull, "i", Result::Vector},
    {"SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW", 0xBFE5756E7407064Aull,
     "ffffffibhibbfibbibiii", Result::None},
    {"CREATE_CAM", 0xC3981DCE61D9E13Full, "sb", Result::Int},
    {"ATTACH_CAM_TO_VEHICLE_BONE", 0x8DB3F12A02CAEF72ull, "iiibffffffb", Result::None},
    {"RENDER_SCRIPT_CAMS", 0x07E5B515DB0636FCull, "bbibbi", Result::None},
    {"SET_CAM_ACTIVE", 0x026FB97D0A425F84ull, "ib", Result::None},
    {"DETACH_CAM", 0xA2FABBE87F4BAD82ull, "i", Result::None},
    {"DESTROY_CAM", 0x865908C81A2C22E9ull, "ib", Result::None},
    {"GET_ENTITY_COORDS", 0x3FEF770D40960D5Aull, "ib", Result::Vector},
    {"GET_ENTITY_MODEL", 0x9F47B058362C84B5ull, "i", Result::Hash},
    {"GET_MODEL_DIMENSIONS", 0x03E8D3D5F549087Aull, "hvv", Result::None},
    {"GET_CAM_COORD", 0xBAC038F7459AE5AEull, "i", Result::Vector},
    {"START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE", 0x377906D8A31E5586ull, "ffffffiii",
     Result::Int},
    {"GET_SHAPE_TEST_RESULT", 0x3D87450E15D98694ull, "ipvvp", Result::None},
    {"VDIST", 0x2A488C176D52CCA5ull, "ffffff", Result::Float},
    {"VMAG", 0x652D2EEEF1D3E62Cull, "fff", Result::Float},
    {"GET_ENTITY_HEADING", 0xE83D4F9BA2A38914ull, "i", Result::Float},
    {"GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS", 0x2274BC1C4885E333ull, "ifff", Result::Vector},
};
const int nativeSignatureCount = sizeof nativeSignatures / sizeof nativeSignatures[0];

namespace {

constexpr bool SameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    // The loop stops at the first difference or at the end of a, so the two are equal here only if
    // both ended together; a mere prefix gives false.
    return *a == *b;
}

constexpr bool IsArgLetter(char letter) {
    // There is no default case: a letter that is no Arg, such as 'x', drops out to the false
    // below. A new Arg kind needs its case here before a row may use it.
    switch (static_cast<Arg>(letter)) {
        case Arg::Int:
        case Arg::Hash:
        case Arg::Float:
        case Arg::Bool:
        case Arg::Text:
        case Arg::OutPointer:
        case Arg::VectorOut: return true;
    }
    return false;
}

// An empty argument string passes, as PLAYER_PED_ID's must. ArgKind casts letters unchecked, so
// this is where a mistyped one is caught.
constexpr bool EveryArgKindKnown() {
    for (const NativeSignature& sig : nativeSignatures) {
        for (const char* letter = sig.args; *letter != '\0'; ++letter) {
            if (!IsArgLetter(*letter)) return false;
        }
    }
    return true;
}

}  // namespace

// Each id names its row, so a row moved without its id does not compile.
static_assert(nativeSignatureCount == kNativeCount, "an id for every native");
#define SIM_ID_NAMES_ITS_ROW(id) \
    static_assert(SameName(nativeSignatures[Index(NativeId::id)].name, #id), #id " is not its row");
SIM_NATIVES(SIM_ID_NAMES_ITS_ROW)
#undef SIM_ID_NAMES_ITS_ROW
static_assert(EveryArgKindKnown(), "every argument letter is an Arg");

namespace {

// The rows by hash, laid out as the table compiles: open addressing, a third
// full, so that a call's native is found in a probe or two rather than by
// walking the rows. The hashes are the game's, already well mixed; their two
// halves folded together choose the slot.
constexpr size_t kHashSlots = 128;
// RowOf stops for an unknown hash only at an empty slot; a full table would keep it looping. The
// 42 natives need at least 84 slots.
static_assert(kHashSlots >= 2 * kNativeCount, "room to spare, so a search ends at an empty slot");

constexpr size_t FirstSlot(uint64_t hash) { return static_cast<size_t>(hash ^ (hash >> 32)) % kHashSlots; }

struct RowsByHash {
    int8_t rows[kHashSlots];
};

constexpr RowsByHash LayOutRowsByHash() {
    RowsByHash table{};
    // Zero is a valid row, so empty slots must be marked -1 before any row is placed.
    for (int8_t& row : table.rows) row = -1;
    for (int i = 0; i < nativeSignatureCount; ++i) {
        // Rows that share a first slot move on to the next free one, wrapping at the end.
        // GET_HASH_KEY (row 7) folds to slot 0; GET_WORLD_POSITION_OF_ENTITY_BONE (row 20) does
        // too, and lands in slot 1.
        size_t slot = FirstSlot(nativeSignatures[i].hash);
        while (table.rows[slot] >= 0) slot = (slot + 1) % kHashSlots;
        table.rows[slot] = static_cast<int8_t>(i);
    }
    return table;
}
constexpr RowsByHash rowsByHash = LayOutRowsByHash();

// Must step through slots exactly as LayOutRowsByHash does, or displaced rows are missed.
constexpr int RowOf(uint64_t hash) {
    for (size_t slot = FirstSlot(hash);; slot = (slot + 1) % kHashSlots) {
        const int row = rowsByHash.rows[slot];
        // The emptiness test comes first because -1 must not index the rows; it is also the answer
        // for an unknown hash.
        if (row < 0 || nativeSignatures[row].hash == hash) return row;
    }
}

constexpr bool EveryRowFoundByItsHash() {
    for (int i = 0; i < nativeSignatureCount; ++i) {
        // If two rows shared a hash, the search would stop at the earlier one, and the later row
        // would fail here.
        if (RowOf(nativeSignatures[i].hash) != i) return false;
    }
    return true;
}
static_assert(EveryRowFoundByItsHash(), "each native's hash leads to its row, and no two rows share a hash");

}  // namespace

int FindNative(uint64_t hash) { return RowOf(hash); }

}  // namespace sim
