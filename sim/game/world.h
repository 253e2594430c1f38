// The simulated game: a scriptable world that answers the plug-in's native
// calls and records every one of them. Written from what the plug-in expects of
// the game, not from the game itself; values not pinned down are our choice.
//
// Index of this file:
//   [SECTION] Values and the natives' signatures (Vec, Arg, Result, NativeSignature, nativeSignatures)
//   [SECTION] The natives' ids and the tables by native (SIM_NATIVES, NativeId, ByNative)
//   [SECTION] The call record (WrittenValue, CallRecord)
//   [SECTION] What the world holds (vehicles, cameras, the help box, terrain, the player's path, shape tests, sounds, waits)
//   [SECTION] What the game records, and how much (FlightCounts, GameCrash, Recording)
//   [SECTION] The world (World, world)
//   [SECTION] Numbers, the trace and the report (ResetWorld, float bits, sine and cosine, DescribeCall, WriteTraceLine, PrintFlightLog)
//   [SECTION] The calling convention, frames and inputs (BeginNative, RunNative, RunGameFrame, RecordWait, PressControl)
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sim {

//-----------------------------------------------------------------------------
// [SECTION] Values and the natives' signatures
//-----------------------------------------------------------------------------

struct Vec {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Argument kinds, the letters of a signature: how the game checks a slot and
// how the trace decodes it.
enum class Arg : char {
    Int = 'i',
    Hash = 'h',
    Float = 'f',
    Bool = 'b',
    Text = 's',
    OutPointer = 'p',
    VectorOut = 'v',  // an out-pointer to a Vector3, whose filler words are checked
};
enum class Result : char { None = '-', Int = 'i', Hash = 'h', Float = 'f', Bool = 'b', Vector = 'v' };

struct NativeSignature {
    const char* name;
    uint64_t hash;
    const char* args;  // one Arg letter per slot
    Result result;
    // Measured once, as the table is compiled: the trace and the checks of
    // every call read them.
    size_t argCount;
    size_t nameLength;

    constexpr NativeSignature(const char* nativeName, uint64_t nativeHash, const char* argLetters,
                              Result nativeResult)
        : name(nativeName),
          hash(nativeHash),
          args(argLetters),
          result(nativeResult),
          argCount(Length(argLetters)),
          nameLength(Length(nativeName)) {}

    size_t ArgCount() const { return argCount; }
    Arg ArgKind(size_t i) const { return static_cast<Arg>(args[i]); }

private:
    static constexpr size_t Length(const char* text) {
        size_t size = 0;
        while (text[size] != '\0') ++size;
        return size;
    }
};

// The game's side of the 42 natives. Kept apart from the plug-in's table on
// purpose: a wrong hash in either shows up as an unknown native.
extern const NativeSignature nativeSignatures[];
extern const int nativeSignatureCount;
int FindNative(uint64_t hash);           // index into nativeSignatures, -1 if unknown

//-----------------------------------------------------------------------------
// [SECTION] The natives' ids and the tables by native
//-----------------------------------------------------------------------------

// The simulated game's own ids for the natives: the rows of nativeSignatures,
// in order (signatures.cpp checks each id against its row's name as it compiles).
// Natives keep their upper-case names here as everywhere.
#define SIM_NATIVES(X)                                     \
    X(PLAYER_PED_ID)                                       \
    X(GET_VEHICLE_PED_IS_IN)                               \
    X(DOES_ENTITY_EXIST)                                   \
    X(GET_ENTITY_BONE_INDEX_BY_NAME)                       \
    X(IS_CONTROL_JUST_PRESSED)                             \
    X(IS_CONTROL_PRESSED)                                  \
    X(ARE_BOMB_BAY_DOORS_OPEN)                             \
    X(GET_HASH_KEY)                                        \
    X(HAS_MODEL_LOADED)                                    \
    X(REQUEST_MODEL)                                       \
    X(HAS_WEAPON_ASSET_LOADED)                             \
    X(REQUEST_WEAPON_ASSET)                                \
    X(BEGIN_TEXT_COMMAND_DISPLAY_HELP)                     \
    X(ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME)            \
    X(END_TEXT_COMMAND_DISPLAY_HELP)                       \
    X(OPEN_BOMB_BAY_DOORS)                                 \
    X(CLOSE_BOMB_BAY_DOORS)                                \
    X(GET_CURRENT_PED_VEHICLE_WEAPON)                      \
    X(DISABLE_VEHICLE_WEAPON)                              \
    X(IS_VEHICLE_WEAPON_DISABLED)                          \
    X(GET_WORLD_POSITION_OF_ENTITY_BONE)                   \
    X(GET_GROUND_Z_FOR_3D_COORD)                           \
    X(GET_WATER_HEIGHT_NO_WAVES)                           \
    X(GET_ENTITY_SPEED)                                    \
    X(GET_ENTITY_FORWARD_VECTOR)                           \
    X(SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW) \
    X(CREATE_CAM)                                          \
    X(ATTACH_CAM_TO_VEHICLE_BONE)                          \
    X(RENDER_SCRIPT_CAMS)                                  \
    X(SET_CAM_ACTIVE)                                      \
    X(DETACH_CAM)                                          \
    X(DESTROY_CAM)                                         \
    X(GET_ENTITY_COORDS)                                   \
    X(GET_ENTITY_MODEL)                                    \
    X(GET_MODEL_DIMENSIONS)                                \
    X(GET_CAM_COORD)                                       \
    X(START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE)    \
    X(GET_SHAPE_TEST_RESULT)                               \
    X(VDIST)                                               \
    X(VMAG)                                                \
    X(GET_ENTITY_HEADING)                                  \
    X(GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS)

enum class NativeId : int {
#define SIM_NATIVE_ID(id) id,
    SIM_NATIVES(SIM_NATIVE_ID)
#undef SIM_NATIVE_ID
};
#define SIM_NATIVE_ONE(id) +1
constexpr int kNativeCount = 0 SIM_NATIVES(SIM_NATIVE_ONE);
#undef SIM_NATIVE_ONE

constexpr int Index(NativeId id) { return static_cast<int>(id); }

// Something for every native, found by its id: the simulated game's answers,
// the random game's. Written as rows that each name their native, so a table
// reads like the list of natives; Complete says every native has one row.
template <typename Entry>
class ByNative {
public:
    struct Row {
        NativeId id;
        Entry entry;
    };
    constexpr ByNative(std::initializer_list<Row> rows) {
        for (const Row& row : rows) {
            entries[Index(row.id)] = row.entry;
            rowsOf[Index(row.id)] += 1;
        }
    }
    constexpr Entry operator[](NativeId id) const { return entries[Index(id)]; }
    constexpr bool Complete() const {
        for (int i = 0; i < kNativeCount; ++i) {
            if (rowsOf[i] != 1) return false;
        }
        return true;
    }

private:
    Entry entries[kNativeCount] = {};
    int rowsOf[kNativeCount] = {};
};

//-----------------------------------------------------------------------------
// [SECTION] The call record
//-----------------------------------------------------------------------------

// What the game wrote through one out-pointer, for the trace: the slot the
// pointer came in, and the value in the slots a result of that kind fills.
struct WrittenValue {
    size_t arg = 0;
    Result kind = Result::None;
    uint64_t slots[3] = {0, 0, 0};
};

struct CallRecord {
    uint64_t sequence = 0;
    uint64_t frame = 0;
    uint64_t clockMs = 0;
    uint64_t flightMs = 0;  // the frames' lengths before this frame, from the first (World::flightMs)
    int native = -1;
    uint64_t hash = 0;
    std::vector<uint64_t> args;
    std::vector<std::string> texts;  // copies of text arguments, taken during the call
    uint64_t result[3] = {0, 0, 0};
    // What the game wrote through out-pointers, for the natives whose written
    // values a reader of the trace needs: the ground height and the water
    // height (when written), and a shape test's hit (1 or 0) and end point.
    std::vector<float> outFloats;
    // Every value the game wrote through an out-pointer, in the order written;
    // a pointer it left alone has none.
    std::vector<WrittenValue> written;

    const char* Name() const;
    NativeId Id() const { return static_cast<NativeId>(native); }  // of a known native
    bool Is(NativeId id) const { return native == Index(id); }
    int32_t Int(size_t i) const { return static_cast<int32_t>(static_cast<uint32_t>(args.at(i))); }
    uint32_t Unsigned(size_t i) const { return static_cast<uint32_t>(args.at(i)); }
    float Float(size_t i) const;
    // A vector passed as three float slots, from slot `first`.
    Vec ArgVec(size_t first) const { return Vec{Float(first), Float(first + 1), Float(first + 2)}; }
    bool Bool(size_t i) const { return args.at(i) == 1; }
    const std::string& Text(size_t i) const { return texts.at(i); }
    template <typename T>
    T* Pointer(size_t i) const {
        return reinterpret_cast<T*>(static_cast<uintptr_t>(args.at(i)));
    }
    float ResultFloat(size_t slot) const;
    Vec ResultVec() const { return Vec{ResultFloat(0), ResultFloat(1), ResultFloat(2)}; }  // the three result slots
    int32_t ResultInt() const { return static_cast<int32_t>(static_cast<uint32_t>(result[0])); }
    const WrittenValue* WrittenThrough(size_t arg) const;  // null when nothing was
};

//-----------------------------------------------------------------------------
// [SECTION] What the world holds
//-----------------------------------------------------------------------------

// A climb or dive at a rate, flown frame by frame: from the height it began
// at toward its altitude, as far as the rate takes it in the time flown.
struct RatedClimb {
    float from = 0.0f;
    float to = 0.0f;
    float rate = 0.0f;  // m/s
    uint64_t flownMs = 0;
};

struct SimVehicle {
    int32_t handle = 0;
    bool exists = true;
    uint32_t model = 0;
    Vec dimensionsMin;
    Vec dimensionsMax;
    Vec position;
    float heading = 0.0f;  // degrees; 0 points along +y, 90 along -x
    float speed = 0.0f;
    bool doorsOpen = false;
    std::map<std::string, int32_t> boneIndices;  // bones the model has
    std::map<int32_t, Vec> boneOffsets;          // bone position in the vehicle's frame
    std::optional<Vec> forwardOverride;          // else derived from the heading
    // The forward vector the heading gave, kept while the heading holds: a
    // flying vehicle moves along it every frame, and the game's own sine and
    // cosine are not cheap.
    struct Forward {
        uint32_t headingBits = 0;
        bool made = false;
        Vec along;
    };
    mutable Forward forward;
    bool flying = false;  // moves along its forward vector at its speed every frame
    std::optional<RatedClimb> climb;  // until it reaches its altitude, flying or not
};

struct SimCam {
    int32_t handle = 0;
    std::string name;
    bool exists = true;
    bool active = false;
    int32_t attachedVehicle = 0;
    Vec rotation;
    Vec offset;
};

struct HelpBox {
    uint64_t frame = 0;
    std::string label;
    std::vector<std::string> components;
    int32_t shape = 0;
    bool loop = false;
    bool beep = false;
    int32_t durationMs = 0;
};

struct GroundAnswer {
    bool found = false;
    std::optional<float> written;  // what the game writes through the pointer
};

struct ProbeAnswer {
    bool hit = false;
    Vec endPoint;
};

struct Hill {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    float height = 0.0f;  // above the base ground height
};

// The ground the script lays out: a flat base with round hills, the sea bed
// past the coast, and water below a level. The game's answers and the
// picture both read it.
struct Terrain {
    float groundBase = 0.0f;
    std::vector<Hill> hills;
    std::optional<float> waterLevel;
    std::optional<float> seaBeyondY;  // the coast: past this y the ground is the sea bed
    float seaBedHeight = -40.0f;

    float Height(float x, float y) const;
};

// Where the player's vehicle went, as the game moved it, thinned as it goes: a
// point where the line turns, climbs or dives, where the speed it moves at
// changes (so where it stops or starts), or at the latest every `longest`
// metres; the last point is where the vehicle is now. Between two kept points
// of a run it moved on one line at one speed, so where it was at a clock is
// read off the two around it. A run ends
// where the player left the vehicle (or it vanished) and the next begins
// where one was entered. At most kMostPathPoints: past that, the points are
// merged again at twice the tolerance and spacing, so a flight of any length
// keeps a bounded path, a little coarser the longer it is.
struct PathPoint {
    uint32_t run = 0;
    Vec position;
    uint64_t clockMs = 0;  // the flight's time (World::flightMs)
    float speed = 0.0f;  // metres a second it moved at to get here (0 standing)
};
// What the world did to a flight that is no call, for the picture to mark
// on the path at its clock: the game shutting the bay doors, the player
// leaving the aircraft, an aircraft noted where no script could place it.
enum class WorldEventKind { DoorsShut, LeftAircraft, BelowGround, BelowWater, PastRange };
struct WorldEvent {
    WorldEventKind kind = WorldEventKind::DoorsShut;
    uint64_t clockMs = 0;  // the flight's time (World::flightMs)
    int32_t vehicle = 0;
    Vec position;  // where the vehicle then was
};
struct PlayerPath {
    static constexpr size_t kMostPathPoints = 4096;
    std::vector<PathPoint> points;
    double tolerance = 0.1;  // metres a point left out may lie off the line kept
    double longest = 200.0;  // metres between two points on a straight line
    double speedTolerance = 0.001;  // metres a second two speeds kept as one may differ
    uint32_t run = 0;  // the run being noted, and the vehicle it follows
    bool inRun = false;
    int32_t vehicle = 0;
};
// Whether c carries on the line from a through b: no farther off it than the
// tolerance, not turned back before b, and no farther from a than the longest
// stretch; standing still at a, any way on carries on. The path thins by it,
// and so does the picture of a long flight.
bool CarriesOn(Vec a, Vec b, Vec c, double tolerance, double longest);

// A line-of-sight probe the game has started: its result can be fetched,
// once, in the frame it was started.
struct ShapeTest {
    int32_t handle = 0;
    ProbeAnswer answer;
};

enum class InputEvent { Press, Release, Tap };

struct SoundCall {
    uint64_t frame = 0;
    uint64_t clockMs = 0;
    uintptr_t name = 0;
    void* module = nullptr;
    uint32_t flags = 0;
};

struct WaitRecord {
    uint64_t frame = 0;
    uint64_t clockMs = 0;
    uint32_t milliseconds = 0;
};

// The filler words of a vector out-parameter, at the address it was passed.
struct VectorFillers {
    uint64_t address = 0;
    uint32_t words[3] = {0, 0, 0};
    bool operator==(const VectorFillers& o) const {
        return address == o.address && words[0] == o.words[0] && words[1] == o.words[1] &&
               words[2] == o.words[2];
    }
};

//-----------------------------------------------------------------------------
// [SECTION] What the game records, and how much
//-----------------------------------------------------------------------------

// The recorded calls and the waits, counted as they come, whether or not
// they are kept.
struct FlightCounts {
    uint64_t calls = 0;
    uint64_t byNative[kNativeCount + 1] = {};  // by id; the last, calls of an unknown hash
    uint64_t waits = 0;
    std::map<uint32_t, uint64_t> waitsByLength;  // milliseconds to waits

    void CountCall(const CallRecord& call);
};

// How the game itself may be made to crash, for the tests of what a crash
// leaves behind: by touching memory that is not there, or by running out of
// the stack it answers on (the script's fibre's).
enum class GameCrash { None, Fault, StackOverflow };

// What the game records of a flight. The waits are counted in every mode
// (the summary's waits are all of the flight's); the calls are counted and
// handed to World::onCall in all but Off.
enum class Recording {
    // The tests: every call and every wait kept, in World::calls and waits.
    Whole,
    // The front ends: no call and no wait kept, so what a flight keeps does
    // not grow with its length; each call goes to World::onCall instead.
    Streamed,
    // The random game and the benchmark: calls are checked and answered, and
    // neither kept, counted nor handed on, and no wait is kept, so the record
    // does not grow (or allocate).
    Off,
};

//-----------------------------------------------------------------------------
// [SECTION] The world
//-----------------------------------------------------------------------------

// A frame's length until a script sets its own: about 60 frames a second.
constexpr uint32_t kDefaultFrameMs = 16;

struct World {
    // Time: the game's clock and frames, and how often the plug-in reads them.
    uint64_t clockMs = 0;
    uint64_t frame = 0;
    uint32_t frameMs = kDefaultFrameMs;
    // The flight's own time, which the picture counts by: the lengths of the
    // frames before this one, from the first, and of every frame run. A
    // script may set the game clock anywhere, and it may wrap.
    uint64_t flightMs = 0;
    uint64_t flownMs = 0;
    uint64_t clockReads = 0;    // GetTickCount64 calls: two per processed tick, one otherwise
    uint64_t ticksStarted = 0;  // PLAYER_PED_ID calls: the plug-in asks once per tick
    uint64_t ProcessedTicks() const { return clockReads - ticksStarted; }

    // The player: the ped, the vehicle it sits in, and every vehicle there is.
    int32_t playerPed = 1;
    int32_t playerVehicle = 0;
    std::map<int32_t, SimVehicle> vehicles;

    // Input: controls on pad 0, and the changes that wait for the next frame.
    std::set<int32_t> held;         // down now
    std::set<int32_t> justPressed;  // of those, the ones that went down this frame
    std::vector<std::pair<InputEvent, int32_t>> pendingInputs;  // as the game samples its pads
    std::vector<int32_t> releaseNextFrame;  // tapped: down for this one frame

    // Weapons: the ped's vehicle weapon and the ones the plug-in disabled.
    bool pedHasVehicleWeapon = true;
    uint32_t pedVehicleWeapon = 0x5D6660ABu;  // the aircraft's own gun
    std::set<std::tuple<uint32_t, int32_t, int32_t>> disabledWeapons;  // weapon, vehicle, ped

    // Cameras: the script cameras made, and whether the game renders them.
    std::map<int32_t, SimCam> cams;
    int32_t nextCamHandle = 0x2A01;
    bool renderingScriptCams = false;
    std::optional<Vec> camCoordOverride;

    // Streaming: the models and weapon assets loaded.
    std::set<uint32_t> loadedModels;
    std::set<uint32_t> loadedWeaponAssets;
    bool loadOnRequest = true;  // a request completes at once

    // Help box: the one being built, and every one shown.
    std::optional<HelpBox> pendingHelp;
    std::vector<HelpBox> helpBoxes;

    // Terrain: the ground, hills, coast and water the script laid out.
    Terrain terrain;
    // The player's vehicle's path, noted every frame.
    PlayerPath playerPath;
    // The first of them: a script that shuts the doors every frame keeps a
    // bounded world.
    static constexpr size_t kMostWorldEvents = 256;
    std::vector<WorldEvent> worldEvents;

    // Scripted answers: taken first, in order, before the terrain is asked.
    std::deque<GroundAnswer> groundAnswers;
    std::deque<std::optional<float>> waterAnswers;
    std::deque<ProbeAnswer> probeAnswers;

    // Shape tests: the probes started this frame and not yet read, fetched by
    // their handle. As in the game, a result is reported once, and a test
    // left unread for a frame is dropped; handles rise and are never reused.
    std::vector<ShapeTest> shapeTests;
    int32_t nextShapeTest = 0x100;

    // Recorded calls: what the plug-in did, for the tests and the trace.
    std::vector<CallRecord> calls;
    std::vector<WaitRecord> waits;
    std::vector<SoundCall> sounds;
    std::vector<std::string> errors;  // anything the plug-in must never do
    // How much of the flight the game records (ResetWorld: the whole record).
    Recording recording = Recording::Whole;
    // Each call recorded, once answered: the trace, written as the flight
    // goes, and the picture's recorder. None in Recording::Off.
    std::function<void(const CallRecord& call)> onCall;
    // What the summary tells, counted as the flight goes.
    FlightCounts counts;

    // The call in progress: what the calling convention carries from nativeInit to nativeCall.
    // In calls when the record is whole, else the one record reused for all,
    // so that its buffers stop allocating.
    CallRecord* current = nullptr;
    CallRecord unrecorded;
    uint64_t nextSequence = 0;
    uint64_t resultSlots[3] = {0, 0, 0};  // what nativeCall hands the plug-in
    // What the game left in the fillers of its latest vector out-parameters: a
    // plug-in that hands a vector back does so within a few calls.
    VectorFillers leftByGame[8];
    size_t leftByGameNext = 0;

    // A switch only the tests of a crash turn: the game crashes as it answers
    // the call of this sequence number.
    GameCrash crash = GameCrash::None;
    uint64_t crashAtCall = 0;

    // Hooks: for tests that need a world changing under the plug-in's feet.
    std::function<void(World&)> onFrame;
    // Runs after each clock reading has been taken: lets time pass between
    // two readings of the same tick.
    std::function<void(World&)> onClockRead;
    // Answers a native in place of the world model (after the argument checks);
    // returning false leaves the call to the model. result holds the three slots.
    std::function<bool(const CallRecord& call, uint64_t* result)> answerNative;

    // The world's geometry and its vehicles.
    SimVehicle& Vehicle(int32_t handle);  // made when there is none
    SimVehicle* FindVehicle(int32_t handle);
    Vec BoneWorldPosition(const SimVehicle& vehicle, int32_t bone) const;
    Vec Forward(const SimVehicle& vehicle) const;
};

extern World world;

//-----------------------------------------------------------------------------
// [SECTION] Numbers, the trace and the report
//-----------------------------------------------------------------------------

void ResetWorld();
// Notes what the world did to a vehicle, where it now is, at the flight's time.
void NoteWorldEvent(WorldEventKind kind, int32_t vehicle);
uint32_t JoaatHash(const std::string& text);  // the game's name hash, case-insensitive
// A float's single-precision bits and back: how a float travels in a slot.
uint32_t FloatBits(float value);
float BitsFloat(uint32_t bits);
// The game's own sine and cosine of an angle in degrees, with which it turns
// its vehicles: made of exact steps and IEEE sums and products alone, not of
// the C library's, so they give the same bits on every platform (NaN for an
// angle that is not finite).
float SineOfDegrees(float degrees);
float CosineOfDegrees(float degrees);

// A ready-made bomber for tests and the demo: both hatch bones, a box of
// max y 10.0 and min z -2.0, flying level along +y.
SimVehicle& AddBomber(int32_t handle, Vec position, float heading, float speed);

// A float in the fewest digits that read back as the same float, without an
// exponent: two floats that differ never print alike.
std::string FloatText(float value);
// One line of the call trace: frame, clock, native, decoded arguments, result.
std::string DescribeCall(const CallRecord& call);
// The start of a trace line, "frame F  T ms  ", as made last: a flight's
// calls come a few to a frame, and a line of each costs less when the start
// is made once for them all.
struct TracePrefix {
    uint64_t frame = 0;
    uint64_t clockMs = 0;
    size_t size = 0;  // none made yet
    char text[64];    // at most 6 + 20 + 2 + 20 + 5 characters
};
// Writes DescribeCall's line and a line end from `at`, straight into the
// caller's buffer; the end of what it wrote, or null (and a line unfinished)
// when it does not fit before `end`.
char* WriteTraceLine(char* at, char* end, TracePrefix& prefix, const CallRecord& call);

// The report of a flight, in two parts with room for a front end's own
// between them: the platform's Skyhatch.log under its name; and the summary
// of what the game counted as the flight went, closed by the front end's
// lines (what it read and wrote). The trace went out call by call, through
// World::onCall.
void PrintFlightLog(std::ostream& out, const std::string& platformName, const std::string& log);
void PrintFlightSummary(std::ostream& out, const std::vector<std::string>& closingLines);

//-----------------------------------------------------------------------------
// [SECTION] The calling convention, frames and inputs
//-----------------------------------------------------------------------------

// The plug-in's native calls arrive here from nativeInit/Push64/Call.
void BeginNative(uint64_t hash);
void PushArgument(uint64_t slot);
uint64_t* RunNative();

// One game frame without the script: clock, vehicles, inputs, the frame hook.
// The stand-in host's AdvanceFrame runs it and then resumes the script.
void RunGameFrame();
void RecordWait(uint32_t milliseconds);  // the script host's scriptWait, counted and perhaps kept
void RecordSound(uintptr_t name, void* module, uint32_t flags);
uint64_t ReadClock();  // the simulated GetTickCount64

// Inputs, applied at the next frame.
void PressControl(int32_t control);    // goes down at the next frame and stays down
void ReleaseControl(int32_t control);  // comes up at the next frame
void TapControl(int32_t control);      // down for exactly one frame

}  // namespace sim
