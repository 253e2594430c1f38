/*
 * Turns the recorded native calls of a flight into an SVG drawing, in three stages. FigureReader
 * goes through the calls once, in the order they were made, and sorts what they show into sticks,
 * salvos, probes, hatches, track and camera marks. LayOutSortieFigure then takes the extent of
 * those points and picks a scale, ticks and a place on the page for each panel. RenderSortieSvg
 * draws the panels from figure and layout, using a View to turn metres into pixels and an Svg to
 * collect the text. Nothing is kept between two renderings, but inside the reader the order of the
 * calls decides the result.
 */
#include "sim/sortie_svg.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace sim {

namespace {

// Takes three neighbouring arguments, so `first` + 2 must still be an argument. The readers below
// get here only after Complete has compared the count with the signature.
Vec ArgVec(const CallRecord& call, size_t first) {
    return Vec{call.Float(first), call.Float(first + 1), call.Float(first + 2)};
}
Vec ResultVec(const CallRecord& call) {
    return Vec{call.ResultFloat(0), call.ResultFloat(1), call.ResultFloat(2)};
}
// Compares exactly, with no tolerance: it finds values that were passed on unchanged, not points
// that lie close. A vector with a NaN in it equals nothing, not even itself.
bool SameVec(Vec a, Vec b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A value read from the trace, if it has been read yet.
struct Seen {
    // Still holds the old vector after Reset, so look at `known` before using it directly, or go
    // through Get.
    Vec value;
    bool known = false;
    void Set(Vec v) { value = v, known = true; }
    void Reset() { known = false; }
    std::optional<Vec> Get() const { return known ? std::optional<Vec>(value) : std::nullopt; }
};

// Only calls the game accepted with the arguments its signature names.
bool Complete(const CallRecord& call) {
    // The sign is tested first because a negative number must not index the signature table.
    return call.native >= 0 && call.args.size() == nativeSignatures[call.native].ArgCount();
}

// A bay placement in world terms: the offset is relative to the aircraft, whose
// sideways axis is the line from the left hatch to the right one.
std::optional<Vec> BayPoint(Vec vehicle, Vec left, Vec right, Vec offset) {
    // Only x and y of the hatches count, so a height difference between them does not tilt the
    // sideways axis. The subtraction is done in double because world coordinates are large beside
    // the distance between two hatches.
    double rx = static_cast<double>(right.x) - left.x;
    double ry = static_cast<double>(right.y) - left.y;
    double length = std::sqrt(rx * rx + ry * ry);
    // Written as a negation so that a NaN length is refused too. Hatches at one spot give no
    // direction, and dividing by their zero length would spoil the point.
    if (!(length > 0.0)) return std::nullopt;
    rx /= length;
    ry /= length;
    // Example: hatches at (0, 0) and (2, 0) give sideways (1, 0) and forward (0, 1). An aircraft
    // at (100, 200, 50) with the offset (1, -3, -2) then puts the camera at (101, 197, 48).
    double fx = -ry;  // forward: the sideways axis turned a quarter to the left
    double fy = rx;
    return Vec{static_cast<float>(vehicle.x + offset.x * rx + offset.y * fx),
               static_cast<float>(vehicle.y + offset.x * ry + offset.y * fy),
               static_cast<float>(static_cast<double>(vehicle.z) + offset.z)};
}

// Reads the recorded calls, in order, into the figure. What a call shows can
// hang on the calls before it: which bone index is which hatch, which hatch
// positions a salvo was fired from, whether a camera start read the hatches.
class FigureReader {
public:
    // The result, filled by Read and taken out by ExtractSortieFigure. The maps below hold
    // positions in its vectors, so entries may be added but not removed or reordered while
    // reading.
    SortieFigure figure;

    void Read(const CallRecord& call) {
        // An incomplete call is dropped before it can change any state. The methods below rely on
        // this when they fetch arguments by position.
        if (!Complete(call)) return;
        switch (call.Id()) {
            case NativeId::GET_ENTITY_BONE_INDEX_BY_NAME: ReadBoneIndex(call); break;
            case NativeId::GET_WORLD_POSITION_OF_ENTITY_BONE: ReadHatch(call); break;
            case NativeId::GET_GROUND_Z_FOR_3D_COORD: ReadGround(call); break;
            case NativeId::GET_WATER_HEIGHT_NO_WAVES: ReadWater(call); break;
            case NativeId::SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW: ReadShot(call); break;
            case NativeId::GET_ENTITY_COORDS: ReadAircraftPosition(call); break;
            case NativeId::CREATE_CAM: BeginCameraStart(); break;
            case NativeId::START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE: ReadProbe(call); break;
            case NativeId::GET_SHAPE_TEST_RESULT: ReadProbeResult(call); break;
            case NativeId::GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS: ReadOffset(call); break;
            case NativeId::ATTACH_CAM_TO_VEHICLE_BONE: ReadPlacement(call); break;
            case NativeId::GET_CAM_COORD: ReadCameraFix(call); break;
            default: break;  // nothing to draw
        }
    }

private:
    // A camera start: the calls from CREATE_CAM to the attach that places the
    // new camera. Only a bay start reads the hatch positions, as the bay
    // view's offset is made from them; a chase start asks for the model's box.
    struct CameraStart {
        // Set by CREATE_CAM and cleared by the next attach. Positions read while it is false
        // belong to no camera start and are not kept here.
        bool open = false;
        Seen left, right, vehicle;
        bool ReadHatches() const { return left.known && right.known; }
    };

    // From bone index to hatch, learned from the lookups by name. A later lookup that returns the
    // same index replaces the side.
    std::map<int32_t, HatchSide> boneSides;
    Seen salvoLeft, salvoRight;  // hatch positions read since the last shot
    // True once a hatch has been read after the latest shot, which makes the next shot open a new
    // salvo.
    bool hatchesSinceShot = true;
    // The camera start in progress; closed when none is.
    CameraStart start;
    Seen offsetPoint, offsetResult;  // the latest GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS
    // Index into figure.placements of the latest placement of each camera. An index stays good
    // when the vector grows, where a pointer would not.
    std::map<int32_t, size_t> placementOfCam;
    // Index into figure.probes by the handle the probe call returned. If a handle comes again, it
    // stands for the newer probe.
    std::map<int32_t, size_t> probeOfHandle;

    void ReadBoneIndex(const CallRecord& call) {
        // Two separate tests, not an either-or: the argument can match one name at most, and other
        // bone names are ignored.
        if (call.Text(1) == "door_hatch_l") boneSides[call.ResultInt()] = HatchSide::Left;
        if (call.Text(1) == "door_hatch_r") boneSides[call.ResultInt()] = HatchSide::Right;
    }

    void ReadHatch(const CallRecord& call) {
        // A bone index that was never looked up by a hatch name still gives a mark, of side
        // Unknown, but it feeds neither the salvo nor the camera start.
        auto side = boneSides.find(call.Int(1));
        SortieHatch hatch{call.sequence, side != boneSides.end() ? side->second : HatchSide::Unknown,
                          ResultVec(call)};
        figure.hatches.push_back(hatch);
        if (hatch.side == HatchSide::Left) salvoLeft.Set(hatch.position);
        if (hatch.side == HatchSide::Right) salvoRight.Set(hatch.position);
        // The same reading can serve a salvo and a camera start, so both are kept, each with its
        // own moment of being cleared.
        if (start.open && hatch.side == HatchSide::Left) start.left.Set(hatch.position);
        if (start.open && hatch.side == HatchSide::Right) start.right.Set(hatch.position);
        hatchesSinceShot = true;
    }

    // A release probes the ground first, perhaps again and again: the first
    // probe after a stick's salvos begins the next stick.
    void ReadGround(const CallRecord& call) {
        // Three cases begin a stick: there is none yet, the last one has already dropped
        // something, or the last one was opened by a water query and not by a probe. Example:
        // probe, probe, water, shot, shot, probe makes two sticks, the first with two ground
        // attempts, its water height and one salvo.
        if (figure.sticks.empty() || !figure.sticks.back().salvos.empty() || !figure.sticks.back().probed)
            figure.sticks.emplace_back();
        SortieStick& stick = figure.sticks.back();
        // The first probe fixes the sample position, and repeated probes only raise the attempt
        // count.
        if (!stick.probed) {
            stick.probed = true;
            stick.probeX = call.Float(0);
            stick.probeY = call.Float(1);
        }
        stick.groundAttempts += 1;
        // The height is taken only when the call wrote one. An attempt that wrote nothing leaves
        // an earlier height in place, and a later written one replaces it.
        if (call.outFloats.size() == 1) stick.ground = call.outFloats[0];
    }

    void ReadWater(const CallRecord& call) {
        // A water query normally joins the stick that the ground probe opened and leaves its
        // sample position alone. Only when it has to open a stick itself does it supply the
        // position, and `probed` then stays false.
        if (figure.sticks.empty() || !figure.sticks.back().salvos.empty()) {
            figure.sticks.emplace_back();
            figure.sticks.back().probeX = call.Float(0);
            figure.sticks.back().probeY = call.Float(1);
        }
        SortieStick& stick = figure.sticks.back();
        stick.waterAsked = true;
        if (call.outFloats.size() == 1) stick.water = call.outFloats[0];
    }

    // The shots after one reading of the hatches make a salvo.
    void ReadShot(const CallRecord& call) {
        // Shots without any probe before them still need a stick to live in. It has no sample
        // position, which AddStick and DrawContent check through `probed` and `waterAsked`.
        if (figure.sticks.empty()) figure.sticks.emplace_back();
        SortieStick& stick = figure.sticks.back();
        // Example: left, right, shot, shot, left, right, shot, shot gives two salvos of two shots.
        // The first shot of a stick opens a salvo even if no hatch was read since the last shot.
        if (stick.salvos.empty() || hatchesSinceShot) {
            stick.salvos.emplace_back();
            // A side that was not read for this salvo stays empty. Both are reset once taken, so
            // that the next salvo cannot inherit old hatch positions.
            stick.salvos.back().left = salvoLeft.Get();
            stick.salvos.back().right = salvoRight.Get();
            salvoLeft.Reset();
            salvoRight.Reset();
        }
        stick.salvos.back().shots.push_back(SortieShot{call.sequence, ArgVec(call, 0), ArgVec(call, 3)});
        // Makes the next shot join this salvo unless a hatch is read in between.
        hatchesSinceShot = false;
    }

    void ReadAircraftPosition(const CallRecord& call) {
        // Positions of every entity asked for go into one list in call order; DrawTrack separates
        // them by the entity number.
        figure.track.push_back(SortieTrackPoint{call.sequence, call.Int(0), ResultVec(call)});
        // Each later reading replaces the former, so the bay point is built from the last aircraft
        // position before the attach.
        if (start.open) start.vehicle.Set(ResultVec(call));
    }

    void BeginCameraStart() {
        // Throws away a start that never reached its attach, so its hatch readings cannot turn the
        // new camera into a bay view.
        start = CameraStart{};
        start.open = true;
    }

    void ReadProbe(const CallRecord& call) {
        // Stored before the push, when the size is just the index that the new probe is about to
        // get.
        probeOfHandle[call.ResultInt()] = figure.probes.size();
        SortieProbe probe;
        probe.sequence = call.sequence;
        probe.from = ArgVec(call, 0);
        probe.to = ArgVec(call, 3);
        figure.probes.push_back(probe);
    }

    // Only the first result fetched for a probe's handle counts.
    void ReadProbeResult(const CallRecord& call) {
        auto it = probeOfHandle.find(call.Int(0));
        // A result counts only with all four values written: the hit flag, then the hit point. A
        // fetch that wrote fewer returns before `resultSeen` is set, so a later fetch for the same
        // handle can still supply the result.
        if (it == probeOfHandle.end() || call.outFloats.size() != 4) return;
        SortieProbe& probe = figure.probes[it->second];
        // Keeps the first full result. A handle fetched again would otherwise overwrite the hit
        // point.
        if (probe.resultSeen) return;
        probe.resultSeen = true;
        probe.blocked = call.outFloats[0] == 1.0f;
        probe.hit = Vec{call.outFloats[1], call.outFloats[2], call.outFloats[3]};
    }

    void ReadOffset(const CallRecord& call) {
        // The world point and the offset the game returned for it are kept as a pair:
        // ReadPlacement recognises the attach by the offset and draws the point.
        offsetPoint.Set(ArgVec(call, 1));
        offsetResult.Set(ResultVec(call));
    }

    void ReadPlacement(const CallRecord& call) {
        SortiePlacement placement;
        placement.sequence = call.sequence;
        placement.cam = call.Int(0);
        Vec offset = ArgVec(call, 7);
        // An attach that passes on exactly the offset last converted is a re-attachment, and the
        // converted world point is where the camera sits. This test comes before the bay test, so
        // it wins when both would match. A placement that fits neither keeps the kind it was
        // created with.
        if (offsetResult.known && SameVec(offsetResult.value, offset)) {
            placement.kind = CameraPlacement::Reattached;
            placement.point = offsetPoint.value;
        } else if (start.open && start.ReadHatches()) {
            placement.kind = CameraPlacement::Bay;
            // Without an aircraft position the offset cannot be put into the world. The placement
            // is still counted, but it has no point and is not drawn.
            if (start.vehicle.known)
                placement.point = BayPoint(start.vehicle.value, start.left.value, start.right.value, offset);
        }
        // An attach uses up the camera start and the conversion. Left standing, either could be
        // matched with a later attach that has nothing to do with it.
        start = CameraStart{};
        offsetPoint.Reset();
        offsetResult.Reset();
        placementOfCam[placement.cam] = figure.placements.size();
        figure.placements.push_back(placement);
    }

    // The first fix after a chase start is where the game put the camera.
    void ReadCameraFix(const CallRecord& call) {
        SortieCameraFix fix;
        fix.sequence = call.sequence;
        fix.position = ResultVec(call);
        // A fix from a camera with no recorded placement keeps the placement kind it was created
        // with and is drawn all the same.
        auto it = placementOfCam.find(call.Int(0));
        if (it != placementOfCam.end()) {
            SortiePlacement& placement = figure.placements[it->second];
            fix.placement = placement.kind;
            // Only a chase placement that has no point yet takes one from here, so later fixes of
            // the same camera do not move its start mark.
            if (placement.kind == CameraPlacement::Chase && !placement.point) placement.point = fix.position;
        }
        figure.cameraFixes.push_back(fix);
    }
};

}  // namespace

SortieFigure ExtractSortieFigure(const std::vector<CallRecord>& calls) {
    // A new reader for each call, so no bone index or handle carries over from another recording.
    FigureReader reader;
    for (const CallRecord& call : calls) reader.Read(call);
    return reader.figure;
}

// ---------------------------------------------------------------- numbers

namespace {

std::string FormatFixed(double value, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // NaN, infinity and anything beyond 1e12 are printed as zero, which keeps such words out of
    // the SVG. The limit also keeps llround in range: 1e12 with four decimals is 1e16, well within
    // a long long.
    if (!std::isfinite(value) || std::fabs(value) > 1e12) value = 0.0;
    long long n = std::llround(value * static_cast<double>(scale));
    bool negative = n < 0;
    // The sign is removed in unsigned arithmetic, where negating cannot overflow.
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(n)
                                            : static_cast<unsigned long long>(n);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / static_cast<unsigned long long>(scale));
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % static_cast<unsigned long long>(scale));
        // Pads the fraction on the left: 0.05 gives the remainder 5, which must become "05" and
        // not "5".
        text += "." + std::string(static_cast<size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
}

// Decimals enough to print multiples of this step exactly.
int DecimalsFor(double step) {
    // Multiplies by ten until the step is whole: 0.25 goes to 2.5 and 25, so two decimals. The
    // small tolerance takes up rounding errors in the products, and the limit of four is enough
    // for the finest scale, 0.0025.
    int decimals = 0;
    double scaled = step;
    while (decimals < 4 && std::fabs(scaled - std::round(scaled)) > 1e-9) {
        scaled *= 10.0;
        ++decimals;
    }
    return decimals;
}

std::string Metres(double value, double step) { return FormatFixed(value, DecimalsFor(step)); }

// Svg::Text sends its text through here. Class names and whatever goes to Raw are written as they
// are, so they must already be valid in XML.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c; break;
        }
    }
    return out;
}

bool Finite(Vec v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Coordinates and sizes are written through this, so the same figure gives the same text to a
// hundredth of a pixel.
std::string SvgNumber(double value) { return FormatFixed(value, 2); }

// ---------------------------------------------------------------- layout

namespace {

// Metres per pixel and tick steps: 1, 2, 2.5 and 5 times a power of ten,
// written out so every platform picks the same numbers.
const double kScales[] = {0.001, 0.002, 0.0025, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5,
                          1.0,   2.0,   2.5,    5.0,   10.0, 20.0, 25.0,  50.0, 100.0, 200.0, 250.0,
                          500.0, 1000.0, 2000.0, 2500.0, 5000.0, 10000.0, 20000.0, 25000.0, 50000.0};
// Must stay in ascending order, like the scales: ChooseAxis takes the first entry that is large
// enough.
const double kTicks[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,    0.2,    0.5,    1.0,
                         2.0,   5.0,   10.0,  20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0,
                         5000.0, 10000.0, 20000.0, 50000.0, 100000.0, 200000.0, 500000.0, 1000000.0};

// An axis as ChooseAxis returns it runs from one whole tick to another, so the grid starts and
// ends on the frame.
struct Axis {
    double low, high, metresPerPixel, tick;
};

// Tries the scales from the finest up and takes the first at which the range, widened to whole
// ticks, fits in `maxPixels`. Example: 3 to 47 m in 100 pixels with ticks at least 28 apart. At
// 0.5 m per pixel the tick is 20 and 0 to 60 needs 120 pixels, too many. At 1 m per pixel the tick
// is 50 and 0 to 50 needs 50 pixels, so that is chosen.
Axis ChooseAxis(double low, double high, double maxPixels, double minTickPixels) {
    // An empty Box arrives here with infinite limits and becomes the range 0 to 1, so a figure
    // without points still gets a panel.
    if (!std::isfinite(low) || !std::isfinite(high)) low = 0.0, high = 1.0;
    // A single value is widened by half a metre on both sides, since a range of zero would give a
    // panel without size.
    if (!(high > low)) low -= 0.5, high += 0.5;
    Axis axis{low, high, kScales[0], kTicks[0]};
    for (double scale : kScales) {
        // The largest tick is the fallback for the coarsest scales, where no entry reaches the
        // wanted spacing.
        double tick = kTicks[sizeof kTicks / sizeof kTicks[0] - 1];
        for (double t : kTicks) {
            if (t >= minTickPixels * scale) {
                tick = t;
                break;
            }
        }
        double a = std::floor(low / tick) * tick;
        double b = std::ceil(high / tick) * tick;
        // Guards against both ends rounding to the same tick, which would leave the panel with no
        // extent.
        if (b <= a) b = a + tick;
        axis = Axis{a, b, scale, tick};
        // The small allowance keeps a range that fits exactly from being refused over a rounding
        // error. If no scale fits, the coarsest one remains and the panel is larger than
        // `maxPixels`.
        if ((b - a) / scale <= maxPixels + 1e-9) break;
    }
    return axis;
}

// Starts inside out, with low at plus and high at minus infinity, so the first point added sets
// all four limits. Add changes both directions together, which is why Empty needs to look at only
// one.
struct Box {
    double hLow = std::numeric_limits<double>::infinity();
    double hHigh = -std::numeric_limits<double>::infinity();
    double vLow = std::numeric_limits<double>::infinity();
    double vHigh = -std::numeric_limits<double>::infinity();
    bool Empty() const { return !(hHigh >= hLow); }
    void Add(double h, double v) {
        // One bad coordinate drops the whole point, as a half-added one would stretch the box to a
        // place where nothing is drawn.
        if (!std::isfinite(h) || !std::isfinite(v)) return;
        hLow = std::min(hLow, h);
        hHigh = std::max(hHigh, h);
        vLow = std::min(vLow, v);
        vHigh = std::max(vHigh, v);
    }
    // Leaves an empty box empty, because infinity stays infinity.
    void Pad(double h, double v) {
        hLow -= h;
        hHigh += h;
        vLow -= v;
        vHigh += v;
    }
};

// The figure's points seen from above (v = x) or from the side (v = z).
void AddPoint(Box& box, bool topView, Vec p) { box.Add(p.y, topView ? p.x : p.z); }

void AddStick(Box& box, bool topView, const SortieStick& stick) {
    for (const SortieSalvo& salvo : stick.salvos) {
        for (const SortieShot& shot : salvo.shots) {
            AddPoint(box, topView, shot.from);
            AddPoint(box, topView, shot.to);
        }
        if (salvo.left) AddPoint(box, topView, *salvo.left);
        if (salvo.right) AddPoint(box, topView, *salvo.right);
    }
    // A stick opened by a shot has no sample position, and adding its unset one would stretch the
    // box. From the side the sample needs a height, so it counts only as far as the game wrote
    // one.
    if (stick.probed || stick.waterAsked) {
        if (topView) box.Add(stick.probeY, stick.probeX);
        if (!topView && stick.ground) box.Add(stick.probeY, *stick.ground);
        if (!topView && stick.water) box.Add(stick.probeY, *stick.water);
    }
}

Box FigureBox(const SortieFigure& figure, bool topView) {
    Box box;
    for (const SortieTrackPoint& p : figure.track) AddPoint(box, topView, p.position);
    for (const SortieHatch& h : figure.hatches) AddPoint(box, topView, h.position);
    for (const SortieStick& stick : figure.sticks) AddStick(box, topView, stick);
    for (const SortieProbe& probe : figure.probes) {
        AddPoint(box, topView, probe.from);
        AddPoint(box, topView, probe.to);
        // The hit point has a meaning only for a blocked probe.
        if (probe.blocked) AddPoint(box, topView, probe.hit);
    }
    for (const SortiePlacement& p : figure.placements) {
        if (p.point) AddPoint(box, topView, *p.point);
    }
    for (const SortieCameraFix& fix : figure.cameraFixes) AddPoint(box, topView, fix.position);
    return box;
}

// The extent of the ridge inset, in side view only: blocked probes and the points where a camera
// was re-attached. When there are neither, the box stays empty and the layout leaves the inset
// out.
Box RidgeBox(const SortieFigure& figure) {
    Box box;
    for (const SortieProbe& probe : figure.probes) {
        if (!probe.blocked) continue;
        AddPoint(box, false, probe.from);
        AddPoint(box, false, probe.to);
        AddPoint(box, false, probe.hit);
    }
    for (const SortiePlacement& p : figure.placements) {
        if (p.kind == CameraPlacement::Reattached && p.point) AddPoint(box, false, *p.point);
    }
    return box;
}

// The stick the second inset shows. Probes that led to no shot leave a stick without salvos, which
// is passed over. The pointer leads into `figure` and lasts only as long as that vector is left
// alone.
const SortieStick* FirstStick(const SortieFigure& figure) {
    for (const SortieStick& stick : figure.sticks) {
        if (!stick.salvos.empty()) return &stick;
    }
    return nullptr;
}

SortiePanel MakePanel(double left, double top, Axis h, Axis v, bool vDown) {
    SortiePanel panel;
    panel.left = left;
    panel.top = top;
    panel.hLow = h.low;
    panel.hHigh = h.high;
    panel.hMetresPerPixel = h.metresPerPixel;
    panel.hTick = h.tick;
    panel.vLow = v.low;
    panel.vHigh = v.high;
    panel.vMetresPerPixel = v.metresPerPixel;
    panel.vTick = v.tick;
    panel.vDown = vDown;
    // The size follows from the range and the scale, so 50 m at 0.5 m per pixel makes 100 pixels.
    // Changing the width without the scale would put the marks out of step with the frame.
    panel.width = (h.high - h.low) / h.metresPerPixel;
    panel.height = (v.high - v.low) / v.metresPerPixel;
    return panel;
}

// Has to hold the tick labels and the turned axis title, which DrawFrame puts up to 52 pixels left
// of the panel.
constexpr double kMarginLeft = 90.0;
constexpr double kPanelHeader = 44.0;  // title and scale line above a panel
constexpr double kPanelFooter = 46.0;  // tick labels and axis title below it
constexpr double kLegendWidth = 450.0;

}  // namespace

// Stacks the top view over the side view, puts the insets in a row below them and leaves a column
// for the legend on the right. The page size is found last, from whatever reaches furthest. Each
// panel's position builds on the size of those placed before it, so the order of the steps
// matters.
SortieLayout LayOutSortieFigure(const SortieFigure& figure) {
    SortieLayout layout;
    Box top = FigureBox(figure, true);
    Box side = FigureBox(figure, false);
    // Both main views share this axis, so a point of the track stands at the same horizontal place
    // in each.
    Axis along = ChooseAxis(side.hLow, side.hHigh, 1000.0, 70.0);
    layout.top = MakePanel(kMarginLeft, 70.0 + kPanelHeader, along, ChooseAxis(top.vLow, top.vHigh, 140.0, 28.0), true);
    layout.side = MakePanel(kMarginLeft, layout.top.top + layout.top.height + kPanelFooter + kPanelHeader, along,
                            ChooseAxis(side.vLow, side.vHigh, 320.0, 36.0), false);

    double rowTop = layout.side.top + layout.side.height + kPanelFooter + kPanelHeader + 16.0;
    double right = layout.side.left + layout.side.width + 40.0 + kLegendWidth;
    double bottom = rowTop;
    // Where the next inset starts. Without a ridge inset the stick insets move to the left margin.
    double next = kMarginLeft;

    Box ridge = RidgeBox(figure);
    if (!ridge.Empty()) {
        // Room around the outermost points, so that their markers and labels are not cut off at
        // the frame.
        ridge.Pad(5.0, 1.0);
        layout.ridge = MakePanel(next, rowTop, ChooseAxis(ridge.hLow, ridge.hHigh, 440.0, 60.0),
                                 ChooseAxis(ridge.vLow, ridge.vHigh, 260.0, 30.0), false);
        // The gap leaves space for the next inset's tick labels and axis title, which lie left of
        // its frame.
        next = layout.ridge->left + layout.ridge->width + 140.0;
        bottom = std::max(bottom, layout.ridge->top + layout.ridge->height);
    }
    if (const SortieStick* stick = FirstStick(figure)) {
        Box stickTop, stickSide;
        AddStick(stickTop, true, *stick);
        AddStick(stickSide, false, *stick);
        stickTop.Pad(4.0, 0.3);
        stickSide.Pad(4.0, 4.0);
        // The union of both ranges is needed because the sample point is in the top box even when
        // no height was written, while the side box has it only with one. The shared axis keeps
        // the two stick insets aligned.
        Axis stickAlong = ChooseAxis(std::min(stickTop.hLow, stickSide.hLow), std::max(stickTop.hHigh, stickSide.hHigh),
                                     480.0, 60.0);
        layout.stickTop = MakePanel(next, rowTop, stickAlong, ChooseAxis(stickTop.vLow, stickTop.vHigh, 160.0, 24.0), true);
        layout.stickSide = MakePanel(next, layout.stickTop->top + layout.stickTop->height + kPanelFooter + kPanelHeader,
                                     stickAlong, ChooseAxis(stickSide.vLow, stickSide.vHigh, 260.0, 30.0), false);
        right = std::max(right, layout.stickSide->left + layout.stickSide->width + 40.0);
        bottom = std::max(bottom, layout.stickSide->top + layout.stickSide->height);
    }
    if (layout.ridge) right = std::max(right, layout.ridge->left + layout.ridge->width + 40.0);
    layout.width = std::ceil(right);
    layout.height = std::ceil(bottom + kPanelFooter + 40.0);
    return layout;
}

// ---------------------------------------------------------------- drawing

namespace {

struct Pixel {
    double x, y;
};

// Collects the drawing as text. SVG paints in document order, so whatever is added later covers
// what came before, and the draw functions below depend on that.
class Svg {
public:
    std::string out;

    // Nothing is escaped here, so this is for finished markup only.
    void Raw(const std::string& text) { out += text; }
    void Line(Pixel a, Pixel b, const char* cls) {
        out += "<line class=\"" + std::string(cls) + "\" x1=\"" + SvgNumber(a.x) + "\" y1=\"" + SvgNumber(a.y) +
               "\" x2=\"" + SvgNumber(b.x) + "\" y2=\"" + SvgNumber(b.y) + "\"/>\n";
    }
    void Circle(Pixel c, double r, const char* cls) {
        out += "<circle class=\"" + std::string(cls) + "\" cx=\"" + SvgNumber(c.x) + "\" cy=\"" + SvgNumber(c.y) +
               "\" r=\"" + SvgNumber(r) + "\"/>\n";
    }
    void Polygon(const std::vector<Pixel>& points, const char* cls) { Points("polygon", points, cls); }
    void Polyline(const std::vector<Pixel>& points, const char* cls) { Points("polyline", points, cls); }
    void Rect(double x, double y, double w, double h, const char* cls) {
        // A negative width or height is not valid in SVG, so such a size becomes zero.
        out += "<rect class=\"" + std::string(cls) + "\" x=\"" + SvgNumber(x) + "\" y=\"" + SvgNumber(y) +
               "\" width=\"" + SvgNumber(std::max(w, 0.0)) + "\" height=\"" + SvgNumber(std::max(h, 0.0)) + "\"/>\n";
    }
    void Text(double x, double y, const std::string& text, const char* cls, const char* anchor = "start",
              double rotate = 0.0) {
        out += "<text class=\"" + std::string(cls) + "\" x=\"" + SvgNumber(x) + "\" y=\"" + SvgNumber(y) +
               "\" text-anchor=\"" + anchor + "\"";
        // Turns the text about its own anchor point, so x and y mean the same place with and
        // without rotation.
        if (rotate != 0.0) {
            out += " transform=\"rotate(" + SvgNumber(rotate) + " " + SvgNumber(x) + " " + SvgNumber(y) + ")\"";
        }
        out += ">" + Escape(text) + "</text>\n";
    }

    // Markers, centred on a point; sizes in pixels.
    void Square(Pixel c, double half, const char* cls) { Rect(c.x - half, c.y - half, 2 * half, 2 * half, cls); }
    void Diamond(Pixel c, double r, const char* cls) {
        Polygon({{c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}}, cls);
    }
    // Pixel y grows downwards, so the tip of an upright triangle lies at y minus r. With `up`
    // false the same shape is mirrored about its centre.
    void Triangle(Pixel c, double r, bool up, const char* cls) {
        double s = up ? 1.0 : -1.0;
        Polygon({{c.x, c.y - s * r}, {c.x + r * 0.9, c.y + s * r * 0.7}, {c.x - r * 0.9, c.y + s * r * 0.7}}, cls);
    }
    void Cross(Pixel c, double r, const char* cls) {
        Line({c.x - r, c.y - r}, {c.x + r, c.y + r}, cls);
        Line({c.x - r, c.y + r}, {c.x + r, c.y - r}, cls);
    }

private:
    void Points(const char* element, const std::vector<Pixel>& points, const char* cls) {
        out += "<" + std::string(element) + " class=\"" + cls + "\" points=\"";
        for (size_t i = 0; i < points.size(); ++i) {
            if (i > 0) out += " ";
            out += SvgNumber(points[i].x) + "," + SvgNumber(points[i].y);
        }
        out += "\"/>\n";
    }
};

// The class names used by the draw functions must be listed here; with an unlisted one, a line has
// no stroke and does not show at all. The sheet goes into the file unescaped, so it must not
// contain "<" or "&".
const char* kStyle =
    "text{font-family:'DejaVu Sans',Arial,sans-serif;fill:#222}\n"
    ".heading{font-size:18px;font-weight:bold}\n"
    ".subheading{font-size:12px;fill:#444}\n"
    ".title{font-size:14px;font-weight:bold}\n"
    ".scale{font-size:11px;fill:#444}\n"
    ".tick{font-size:10px;fill:#333}\n"
    ".axis{font-size:11px}\n"
    ".label{font-size:10px;paint-order:stroke;stroke:#fff;stroke-width:3px;stroke-linejoin:round}\n"
    ".legend{font-size:11px}\n"
    ".frame{fill:none;stroke:#444;stroke-width:1}\n"
    ".grid{stroke:#e6e6e6;stroke-width:1}\n"
    ".inset{fill:none;stroke:#555;stroke-width:1;stroke-dasharray:4 3}\n"
    ".track{fill:none;stroke:#222;stroke-width:1.2}\n"
    ".trackpt{fill:#222}\n"
    ".probe-clear{stroke:#009E73;stroke-width:0.8;stroke-opacity:0.6}\n"
    ".probe-blocked{stroke:#CC79A7;stroke-width:2}\n"
    ".probe-beyond{stroke:#CC79A7;stroke-width:1;stroke-dasharray:3 3}\n"
    ".hit{stroke:#000;stroke-width:1.4}\n"
    ".terrain{fill:none;stroke:#8B5A2B;stroke-width:2.5}\n"
    ".cam-chase{fill:none;stroke:#555;stroke-width:0.8}\n"
    ".cam-reattached{fill:none;stroke:#CC79A7;stroke-width:1.2}\n"
    ".cam-bay{fill:none;stroke:#0072B2;stroke-width:1.2}\n"
    ".place-chase{fill:#009E73;stroke:#000;stroke-width:0.8}\n"
    ".place-bay{fill:#56B4E9;stroke:#000;stroke-width:0.8}\n"
    ".place-reattached{fill:#CC79A7;stroke:#000;stroke-width:0.8}\n"
    ".hatch-left{fill:#E69F00;stroke:#000;stroke-width:0.5}\n"
    ".hatch-right{fill:#F0E442;stroke:#000;stroke-width:0.5}\n"
    ".hatch-unknown{fill:#999;stroke:#000;stroke-width:0.5}\n"
    ".shot-a{stroke:#D55E00;stroke-width:0.9}\n"
    ".shot-b{stroke:#0072B2;stroke-width:0.9}\n"
    ".shot-other{stroke:#777;stroke-width:0.9}\n"
    ".release-a{fill:#D55E00;stroke:#000;stroke-width:0.4}\n"
    ".release-b{fill:#0072B2;stroke:#000;stroke-width:0.4}\n"
    ".release-other{fill:#777;stroke:#000;stroke-width:0.4}\n"
    ".aim{fill:#fff;stroke:#000;stroke-width:1.5}\n"
    ".sea{fill:#56B4E9;fill-opacity:0.3}\n"
    ".water{stroke:#0072B2;stroke-width:2}\n"
    ".ground{stroke:#8B5A2B;stroke-width:2}\n"
    ".sample-ground{fill:#8B5A2B;stroke:#000;stroke-width:0.6}\n"
    ".sample-water{fill:#0072B2;stroke:#000;stroke-width:0.6}\n";

// One panel together with the direction it is seen from. It only refers to the panel, so the panel
// must outlive the view.
struct View {
    const SortiePanel& panel;
    bool topView;
    bool Inside(Pixel a) const {
        return a.x >= panel.left && a.x <= panel.left + panel.width && a.y >= panel.top &&
               a.y <= panel.top + panel.height;
    }
    // A label inside the panel, moved left or right as far as it must to fit.
    void Label(Svg& svg, double x, double y, const std::string& text) const {
        // The width is an estimate of six pixels a character, so 30 characters count as 180. The
        // right edge is applied first and the left edge last: a text too long for the panel starts
        // at the left and runs out on the right.
        double width = 6.0 * static_cast<double>(text.size());
        x = std::min(x, panel.left + panel.width - width - 4.0);
        x = std::max(x, panel.left + 4.0);
        svg.Text(x, y, text, "label");
    }
    // World y is the horizontal axis in every panel; the view decides whether x or z goes on the
    // other one.
    Pixel P(Vec p) const { return Pixel{panel.X(p.y), panel.Y(topView ? p.x : p.z)}; }
    Pixel P(double h, double v) const { return Pixel{panel.X(h), panel.Y(v)}; }
    // Worth drawing: near the panel (the clip path trims the rest).
    bool Near(Pixel a) const { return Near(a, a); }
    // Compares the box around both ends with the panel, widened by 12 pixels so that a marker
    // centred just outside still shows its edge. A slanting line may pass without touching the
    // panel, which costs one clipped element. A single point with a NaN coordinate fails the
    // comparisons and is left out.
    bool Near(Pixel a, Pixel b) const {
        const double m = 12.0;
        return std::max(a.x, b.x) >= panel.left - m && std::min(a.x, b.x) <= panel.left + panel.width + m &&
               std::max(a.y, b.y) >= panel.top - m && std::min(a.y, b.y) <= panel.top + panel.height + m;
    }
};

// With `fix` it gives the ring for a position the game reported, otherwise the filled marker for a
// placement.
const char* PlacementClass(CameraPlacement kind, bool fix) {
    switch (kind) {
        case CameraPlacement::Bay: return fix ? "cam-bay" : "place-bay";
        case CameraPlacement::Reattached: return fix ? "cam-reattached" : "place-reattached";
        case CameraPlacement::Chase: break;
    }
    return fix ? "cam-chase" : "place-chase";
}

// The stretch along y from the sample point to the aim points, either way.
std::pair<double, double> StickSpan(const SortieStick& stick) {
    // Example: a sample at y 100 with aim points at 90 and 130 gives 90 to 130. A stick without
    // shots gives a span of zero length at the sample.
    double low = stick.probeY, high = stick.probeY;
    for (const SortieSalvo& salvo : stick.salvos) {
        for (const SortieShot& shot : salvo.shots) {
            if (!std::isfinite(shot.to.y)) continue;
            low = std::min(low, static_cast<double>(shot.to.y));
            high = std::max(high, static_cast<double>(shot.to.y));
        }
    }
    return {low, high};
}

// Sea and ground as a release sampled them, over the stretch of its stick:
// from above just the sample point, from the side the heights, named at the
// sample when the sample is in sight.
void DrawSample(Svg& svg, const View& view, const SortieStick& stick) {
    const double sample = stick.probeY;
    if (view.topView) {
        Pixel s = view.P(stick.probeY, stick.probeX);
        if (view.Near(s)) svg.Diamond(s, 5.0, "sample-ground");
        return;
    }
    const auto [from, to] = StickSpan(stick);
    // Sea is drawn only where the ground lies below the water. The order of the corners matters:
    // in the side view greater heights are further up, so water is the upper edge and the
    // rectangle gets a positive height.
    if (stick.water && stick.ground && *stick.ground < *stick.water) {
        Pixel a = view.P(from, *stick.water);
        Pixel b = view.P(to, *stick.ground);
        if (view.Near(a, b)) svg.Rect(a.x, a.y, b.x - a.x, b.y - a.y, "sea");
    }
    if (stick.ground) {
        Pixel a = view.P(from, *stick.ground), b = view.P(to, *stick.ground);
        if (view.Near(a, b)) {
            svg.Line(a, b, "ground");
            svg.Diamond(view.P(sample, *stick.ground), 5.0, "sample-ground");
        }
    }
    if (stick.water) {
        Pixel a = view.P(from, *stick.water), b = view.P(to, *stick.water);
        if (view.Near(a, b)) {
            svg.Line(a, b, "water");
            svg.Diamond(view.P(sample, *stick.water), 4.0, "sample-water");
        }
    }
    // The labels follow after all lines so that none is drawn across them. They ask for Inside and
    // not Near, as Label would otherwise pull the name of a sample out of sight into the panel.
    if (stick.water && view.Inside(view.P(sample, *stick.water))) {
        Pixel a = view.P(sample, *stick.water);
        view.Label(svg, a.x + 8.0, a.y - 5.0, "water " + SvgNumber(*stick.water) + " m");
    }
    if (stick.ground && view.Inside(view.P(sample, *stick.ground))) {
        Pixel a = view.P(sample, *stick.ground);
        view.Label(svg, a.x + 8.0, a.y - 5.0, "ground " + SvgNumber(*stick.ground) + " m");
    }
}

// Where probes were blocked, as far as the game said finitely.
std::vector<Vec> BlockedPoints(const SortieFigure& figure) {
    // Filtered here once, so DrawTerrain can sort and DrawHits can compare heights without meeting
    // a NaN.
    std::vector<Vec> hits;
    for (const SortieProbe& probe : figure.probes) {
        if (probe.blocked && Finite(probe.hit)) hits.push_back(probe.hit);
    }
    return hits;
}

// The terrain where probes were blocked, seen from the side: the hit points
// joined where they lie close along the track.
void DrawTerrain(Svg& svg, const View& view, const std::vector<Vec>& hits) {
    if (view.topView || hits.empty()) return;
    std::vector<Vec> sorted = hits;
    // Stable, so hits at the same y stay in recorded order and the line comes out the same each
    // time.
    std::stable_sort(sorted.begin(), sorted.end(), [](Vec a, Vec b) { return a.y < b.y; });
    std::vector<Pixel> run{view.P(sorted[0])};
    // Runs one step past the end so that the last run is written too; the test for the end comes
    // first and guards the indexing. Example: hits at y 0, 10, 40 and 50 give two lines, since the
    // gap of 30 is more than 25 m. A hit on its own gives no line, only the cross from DrawHits.
    for (size_t i = 1; i <= sorted.size(); ++i) {
        if (i == sorted.size() || sorted[i].y - sorted[i - 1].y > 25.0f) {
            if (run.size() > 1) svg.Polyline(run, "terrain");
            run.clear();
        }
        if (i < sorted.size()) run.push_back(view.P(sorted[i]));
    }
}

// Probe lines: clear ones under the blocked ones.
void DrawProbes(Svg& svg, const View& view, const SortieFigure& figure) {
    for (const SortieProbe& probe : figure.probes) {
        if (probe.blocked) continue;
        Pixel a = view.P(probe.from), b = view.P(probe.to);
        if (view.Near(a, b)) svg.Line(a, b, "probe-clear");
    }
    for (const SortieProbe& probe : figure.probes) {
        if (!probe.blocked) continue;
        Pixel a = view.P(probe.from), h = view.P(probe.hit), b = view.P(probe.to);
        // The part past the hit point goes in first, so the solid line up to the hit lies over it
        // where they meet.
        if (view.Near(h, b)) svg.Line(h, b, "probe-beyond");
        if (view.Near(a, h)) svg.Line(a, h, "probe-blocked");
    }
}

// The aircraft's track, one line per entity asked for.
void DrawTrack(Svg& svg, const View& view, const SortieFigure& figure) {
    std::vector<Pixel> run;
    for (size_t i = 0; i <= figure.track.size(); ++i) {
        // A change of entity ends the line, as joining two entities would draw a flight that
        // nobody made. The step past the end writes out the last line.
        bool breakHere = i == figure.track.size() || (i > 0 && figure.track[i].entity != figure.track[i - 1].entity);
        if (breakHere) {
            if (run.size() > 1) svg.Polyline(run, "track");
            run.clear();
        }
        // A position that is not finite is skipped without breaking the line, so its neighbours
        // are joined directly.
        if (i < figure.track.size() && Finite(figure.track[i].position)) run.push_back(view.P(figure.track[i].position));
    }
    for (const SortieTrackPoint& point : figure.track) {
        Pixel p = view.P(point.position);
        if (view.Near(p)) svg.Circle(p, 1.3, "trackpt");
    }
}

// Camera positions the game reported, then the placements.
void DrawCameras(Svg& svg, const View& view, const SortieFigure& figure) {
    for (const SortieCameraFix& fix : figure.cameraFixes) {
        Pixel p = view.P(fix.position);
        if (view.Near(p)) svg.Circle(p, 2.5, PlacementClass(fix.placement, true));
    }
    for (const SortiePlacement& placement : figure.placements) {
        // No point means that the recording gave no place for it: a bay start without an aircraft
        // position, or a chase start with no camera fix after it.
        if (!placement.point) continue;
        Pixel p = view.P(*placement.point);
        if (!view.Near(p)) continue;
        const char* cls = PlacementClass(placement.kind, false);
        if (placement.kind == CameraPlacement::Reattached) svg.Diamond(p, 5.0, cls);
        else if (placement.kind == CameraPlacement::Bay) svg.Triangle(p, 6.0, false, cls);
        else svg.Square(p, 4.0, cls);
    }
}

void DrawHatches(Svg& svg, const View& view, const SortieFigure& figure) {
    for (const SortieHatch& hatch : figure.hatches) {
        Pixel p = view.P(hatch.position);
        if (!view.Near(p)) continue;
        const char* cls = hatch.side == HatchSide::Left    ? "hatch-left"
                          : hatch.side == HatchSide::Right ? "hatch-right"
                                                           : "hatch-unknown";
        svg.Square(p, 2.5, cls);
    }
}

// Seen from above, the two release points of a salvo lie side by side across
// the track; a view that shows them as one says so.
void NoteReleasePointsTogether(Svg& svg, const View& view, const SortieFigure& figure) {
    bool abApart = false, anyPair = false;
    for (const SortieStick& stick : figure.sticks) {
        for (const SortieSalvo& salvo : stick.salvos) {
            if (salvo.shots.size() < 2) continue;
            Pixel a = view.P(salvo.shots[0].from), b = view.P(salvo.shots[1].from);
            anyPair = true;
            // Two points are apart from one pixel on in either direction. A single salvo that
            // shows them apart is enough to leave out the note for the whole panel.
            abApart = abApart || std::fabs(a.x - b.x) >= 1.0 || std::fabs(a.y - b.y) >= 1.0;
        }
    }
    if (anyPair && !abApart) {
        // Asks for the right edge on purpose: Label moves the text back until it fits, which sets
        // it against the right side of the panel.
        view.Label(svg, view.panel.left + view.panel.width, view.panel.top + 13.0,
                   "A and B coincide in this view: they lie side by side across the track");
    }
}

// One salvo: each shot's line, its release point, and the aim points, these
// numbered (from 1) when asked.
void DrawSalvo(Svg& svg, const View& view, const SortieSalvo& salvo, size_t number, bool numberSalvos) {
    // Three passes over the salvo: lines first, release points over them, aim points on top. The
    // first shot is drawn as A and the second as B by their order alone, and further shots share
    // one neutral style.
    for (size_t i = 0; i < salvo.shots.size(); ++i) {
        Pixel a = view.P(salvo.shots[i].from), b = view.P(salvo.shots[i].to);
        if (view.Near(a, b)) svg.Line(a, b, i == 0 ? "shot-a" : i == 1 ? "shot-b" : "shot-other");
    }
    for (size_t i = 0; i < salvo.shots.size(); ++i) {
        Pixel a = view.P(salvo.shots[i].from);
        if (view.Near(a)) svg.Triangle(a, 4.0, i != 1, i == 0 ? "release-a" : i == 1 ? "release-b" : "release-other");
    }
    std::vector<Vec> aims;
    for (const SortieShot& shot : salvo.shots) {
        // Shots with the same aim point give one circle and one number; drawn twice, the number
        // would be painted over itself.
        bool seen = false;
        for (Vec t : aims) seen = seen || SameVec(t, shot.to);
        if (!seen) aims.push_back(shot.to);
    }
    for (Vec t : aims) {
        Pixel p = view.P(t);
        if (!view.Near(p)) continue;
        svg.Circle(p, 3.5, "aim");
        if (numberSalvos) {
            // The number goes above the aim point from the top and below it from the side.
            double dy = view.topView ? -7.0 : 16.0;
            svg.Text(p.x, p.y + dy, std::to_string(number), "label", "middle");
        }
    }
}

// Blocked points go last, on top; the side views name the lowest one.
void DrawHits(Svg& svg, const View& view, const std::vector<Vec>& hits) {
    // The lowest of all hits is sought, even of those outside this panel, and the label appears
    // only when that one is inside. Of equal heights the first recorded wins.
    const Vec* lowest = nullptr;
    for (const Vec& hit : hits) {
        Pixel p = view.P(hit);
        if (view.Near(p)) svg.Cross(p, 3.5, "hit");
        if (lowest == nullptr || hit.z < lowest->z) lowest = &hit;
    }
    if (!view.topView && lowest != nullptr && view.Inside(view.P(*lowest))) {
        Pixel p = view.P(*lowest);
        view.Label(svg, p.x + 6.0, p.y + 15.0, "ridge: probes blocked here");
    }
}

// Everything in one panel, in drawing order; the clip path keeps it inside.
void DrawContent(Svg& svg, const View& view, const SortieFigure& figure, bool numberSalvos) {
    // From bottom to top: samples, terrain, probes, track, cameras, hatches, salvos, hits. Each
    // step may cover the ones before it, so moving one changes what can be seen. Every stick is
    // drawn in every panel, and those outside are dropped by Near or cut by the clip path.
    for (const SortieStick& stick : figure.sticks) {
        if (stick.probed || stick.waterAsked) DrawSample(svg, view, stick);
    }
    const std::vector<Vec> hits = BlockedPoints(figure);
    DrawTerrain(svg, view, hits);
    DrawProbes(svg, view, figure);
    DrawTrack(svg, view, figure);
    DrawCameras(svg, view, figure);
    DrawHatches(svg, view, figure);
    if (numberSalvos) NoteReleasePointsTogether(svg, view, figure);
    for (const SortieStick& stick : figure.sticks) {
        // Numbers start again at 1 for each stick.
        for (size_t s = 0; s < stick.salvos.size(); ++s) DrawSalvo(svg, view, stick.salvos[s], s + 1, numberSalvos);
    }
    DrawHits(svg, view, hits);
}

void DrawFrame(Svg& svg, const SortiePanel& panel, int clipId, const std::string& title, const std::string& hName,
               const std::string& vName) {
    svg.Text(panel.left, panel.top - 26.0, title, "title");
    std::string scale = "1 px = " + Metres(panel.hMetresPerPixel, panel.hMetresPerPixel) + " m along y; 1 px = " +
                        Metres(panel.vMetresPerPixel, panel.vMetresPerPixel) + " m in " + (panel.vDown ? "x" : "z");
    // An exact comparison is enough here, because both scales come from the same table.
    if (panel.hMetresPerPixel != panel.vMetresPerPixel) scale += " (not equal)";
    svg.Text(panel.left, panel.top - 10.0, scale, "scale");

    const double right = panel.left + panel.width, bottom = panel.top + panel.height;
    int hDecimals = DecimalsFor(panel.hTick), vDecimals = DecimalsFor(panel.vTick);
    // The range is a whole number of ticks, and rounding removes what the division left over. A
    // range of 0.2 to 0.8 with ticks of 0.2 gives 3, and so four grid lines.
    long long hCount = std::llround((panel.hHigh - panel.hLow) / panel.hTick);
    for (long long i = 0; i <= hCount; ++i) {
        // Worked out afresh from the low end each time, since adding up the tick would also add up
        // its rounding errors.
        double h = panel.hLow + static_cast<double>(i) * panel.hTick;
        double x = panel.X(h);
        svg.Line({x, panel.top}, {x, bottom}, "grid");
        svg.Line({x, bottom}, {x, bottom + 4.0}, "frame");
        svg.Text(x, bottom + 16.0, FormatFixed(h, hDecimals), "tick", "middle");
    }
    long long vCount = std::llround((panel.vHigh - panel.vLow) / panel.vTick);
    for (long long i = 0; i <= vCount; ++i) {
        double v = panel.vLow + static_cast<double>(i) * panel.vTick;
        double y = panel.Y(v);
        svg.Line({panel.left, y}, {right, y}, "grid");
        svg.Line({panel.left - 4.0, y}, {panel.left, y}, "frame");
        svg.Text(panel.left - 7.0, y + 3.5, FormatFixed(v, vDecimals), "tick", "end");
    }
    svg.Rect(panel.left, panel.top, panel.width, panel.height, "frame");
    svg.Text(panel.left + panel.width / 2.0, bottom + 34.0, hName, "axis", "middle");
    svg.Text(panel.left - 52.0, panel.top + panel.height / 2.0, vName, "axis", "middle", -90.0);
    // DrawPanel refers to this path by its number, so `clipId` must be different for each panel in
    // the document.
    svg.Raw("<clipPath id=\"clip" + std::to_string(clipId) + "\"><rect x=\"" + SvgNumber(panel.left) + "\" y=\"" +
            SvgNumber(panel.top) + "\" width=\"" + SvgNumber(panel.width) + "\" height=\"" +
            SvgNumber(panel.height) + "\"/></clipPath>\n");
}

void DrawPanel(Svg& svg, const SortiePanel& panel, bool topView, int clipId, const std::string& title,
               const SortieFigure& figure, bool numberSalvos) {
    DrawFrame(svg, panel, clipId, title, "y (m), north \u2192",
              topView ? "x (m), east \u2193" : "z (m), height");
    // Only the content is inside the clipped group. The frame's tick marks and labels lie outside
    // the panel and would vanish in it.
    svg.Raw("<g clip-path=\"url(#clip" + std::to_string(clipId) + ")\">\n");
    DrawContent(svg, View{panel, topView}, figure, numberSalvos);
    svg.Raw("</g>\n");
}

// Outlines an inset's region in a main view.
void MarkRegion(Svg& svg, const SortiePanel& main, const SortiePanel& inset, bool topView, const std::string& name) {
    View view{main, topView};
    // The upper left corner on the page: in the top view x grows downwards, so the low value is at
    // the top, while from the side the high one is. The second corner is the opposite one.
    Pixel a = view.P(inset.hLow, topView ? inset.vLow : inset.vHigh);
    Pixel b = view.P(inset.hHigh, topView ? inset.vHigh : inset.vLow);
    // The outline is drawn outside the clipped group, so it has to be cut to the panel here.
    double x = std::max(a.x, main.left), y = std::max(a.y, main.top);
    double w = std::min(b.x, main.left + main.width) - x, h = std::min(b.y, main.top + main.height) - y;
    // At least two pixels each way, so a small region stays visible: 80 m at 50 m per pixel would
    // be only 1.6 pixels wide.
    svg.Rect(x, y, std::max(w, 2.0), std::max(h, 2.0), "inset");
    // Above the box while there is room inside the panel, else just inside it.
    if (y - main.top >= 14.0) svg.Text(x + w / 2.0, y - 4.0, name, "label", "middle");
    else svg.Text(x + 4.0, y + 13.0, name, "label");
}

struct Counts {
    size_t salvos = 0, shots = 0, blocked = 0, reattached = 0;
};

// Counts over all sticks, so the legend can name more salvos than the stick insets number.
Counts Count(const SortieFigure& figure) {
    Counts c;
    for (const SortieStick& stick : figure.sticks) {
        c.salvos += stick.salvos.size();
        for (const SortieSalvo& salvo : stick.salvos) c.shots += salvo.shots.size();
    }
    for (const SortieProbe& probe : figure.probes) c.blocked += probe.blocked ? 1 : 0;
    for (const SortiePlacement& p : figure.placements) c.reattached += p.kind == CameraPlacement::Reattached ? 1 : 0;
    return c;
}

void DrawLegend(Svg& svg, double left, double top, const SortieFigure& figure) {
    Counts counts = Count(figure);
    svg.Text(left, top - 10.0, "Legend (source call in brackets)", "title");
    double y = top + 10.0;
    // Writes the text and then moves `y` down to the next row. `at` reads the same `y`, so the
    // symbols of a row must be drawn before its `row` call.
    auto row = [&](const std::string& text) {
        svg.Text(left + 34.0, y + 4.0, text, "legend");
        y += 21.0;
    };
    auto at = [&](double dx) { return Pixel{left + dx, y}; };

    svg.Line(at(2), at(26), "track");
    svg.Circle(at(14), 1.3, "trackpt");
    row("aircraft track (GET_ENTITY_COORDS)");
    svg.Square(at(9), 2.5, "hatch-left");
    svg.Square(at(19), 2.5, "hatch-right");
    row("left / right hatch (GET_WORLD_POSITION_OF_ENTITY_BONE)");
    svg.Line(at(4), at(26), "shot-a");
    svg.Triangle(at(6), 4.0, true, "release-a");
    row("release point A and its shot, left bomb");
    svg.Line(at(4), at(26), "shot-b");
    svg.Triangle(at(6), 4.0, false, "release-b");
    row("release point B and its shot, right bomb");
    svg.Circle(at(14), 3.5, "aim");
    row("aim point T: " + std::to_string(counts.salvos) + " salvos, " + std::to_string(counts.shots) +
        " shots (SHOOT_SINGLE_BULLET_...)");
    svg.Diamond(at(14), 5.0, "sample-ground");
    svg.Line(at(2), at(9), "ground");
    row("ground height written (GET_GROUND_Z_FOR_3D_COORD)");
    svg.Rect(left + 2.0, y - 5.0, 24.0, 10.0, "sea");
    svg.Line(at(2), at(26), "water");
    row("water surface written (GET_WATER_HEIGHT_NO_WAVES)");
    svg.Line(at(2), at(26), "probe-clear");
    row("clear line-of-sight probe (..._LOS_PROBE)");
    svg.Line(at(2), at(16), "probe-blocked");
    svg.Line(at(16), at(28), "probe-beyond");
    svg.Cross(at(16), 3.5, "hit");
    row("blocked probe and its hit point (GET_SHAPE_TEST_RESULT): " + std::to_string(counts.blocked));
    svg.Line(at(2), at(26), "terrain");
    row("terrain through neighbouring hit points");
    svg.Circle(at(9), 2.5, "cam-chase");
    svg.Circle(at(19), 2.5, "cam-reattached");
    row("camera position, chase / re-attached (GET_CAM_COORD)");
    svg.Square(at(14), 4.0, "place-chase");
    row("chase view started (first GET_CAM_COORD after it)");
    svg.Triangle(at(14), 6.0, false, "place-bay");
    row("bay view started (aircraft + attach offset)");
    svg.Diamond(at(14), 5.0, "place-reattached");
    row("re-attachment point: " + std::to_string(counts.reattached) + " (GET_OFFSET_FROM_ENTITY_...)");
}

}  // namespace

std::string RenderSortieSvg(const SortieFigure& figure) {
    // The layout has to be complete before anything is written, because the root element carries
    // the page size.
    SortieLayout layout = LayOutSortieFigure(figure);
    Svg svg;
    std::string w = SvgNumber(layout.width), h = SvgNumber(layout.height);
    svg.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg.Raw("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
            "\" viewBox=\"0 0 " + w + " " + h + "\">\n");
    svg.Raw("<title>Skyhatch sortie: top and side view from the recorded native calls</title>\n");
    svg.Raw("<style>\n" + std::string(kStyle) + "</style>\n");
    svg.Raw("<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#fff\"/>\n");
    svg.Text(kMarginLeft, 30.0, "Skyhatch sortie", "heading");
    svg.Text(kMarginLeft, 50.0,
             "Every mark is a value from the recorded native calls: a result the game returned, a value it wrote "
             "through a pointer, or an argument the plug-in passed.",
             "subheading");

    DrawPanel(svg, layout.top, true, 1, "Top view, seen from above (north to the right)", figure, false);
    DrawPanel(svg, layout.side, false, 2, "Side view, seen from the east", figure, false);
    // The main views have the clip numbers 1 and 2. The insets take the next free ones, so the
    // stick insets get 4 and 5 after a ridge inset, and 3 and 4 without one.
    int clip = 3;
    if (layout.ridge) {
        // Marked after the main panel is drawn, so that the outline and its name lie over the
        // panel's content.
        MarkRegion(svg, layout.side, *layout.ridge, false, "inset 1");
        DrawPanel(svg, *layout.ridge, false, clip++, "Inset 1: the ridge and the chase camera", figure,
                  false);
    }
    // The layout sets both stick insets or neither; both are tested because both are dereferenced.
    if (layout.stickTop && layout.stickSide) {
        MarkRegion(svg, layout.top, *layout.stickTop, true, "inset 2");
        MarkRegion(svg, layout.side, *layout.stickSide, false, "inset 2");
        DrawPanel(svg, *layout.stickTop, true, clip++, "Inset 2: the stick, top view (salvos numbered)", figure, true);
        DrawPanel(svg, *layout.stickSide, false, clip++, "Inset 2: the stick, side view", figure, true);
    }
    DrawLegend(svg, layout.side.left + layout.side.width + 40.0, layout.top.top, figure);
    // Without points the panels show the fallback range of 0 to 1, and this text says why they are
    // bare.
    if (figure.track.empty() && figure.sticks.empty() && figure.probes.empty()) {
        svg.Text(layout.side.left + 10.0, layout.side.top + 20.0, "No positions were recorded.", "axis");
    }
    svg.Raw("</svg>\n");
    return svg.out;
}

std::string RenderSortieSvg(const std::vector<CallRecord>& calls) {
    return RenderSortieSvg(ExtractSortieFigure(calls));
}

}  // namespace sim
