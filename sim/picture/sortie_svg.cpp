#include "sim/picture/sortie_svg.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace sim {

namespace {

Vec ArgVec(const CallRecord& call, size_t first) {
    return Vec{call.Float(first), call.Float(first + 1), call.Float(first + 2)};
}
Vec ResultVec(const CallRecord& call) {
    return Vec{call.ResultFloat(0), call.ResultFloat(1), call.ResultFloat(2)};
}
bool SameVec(Vec a, Vec b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A value read from the trace, if it has been read yet.
struct Seen {
    Vec value;
    bool known = false;
    void Set(Vec v) { value = v, known = true; }
    void Reset() { known = false; }
    std::optional<Vec> Get() const { return known ? std::optional<Vec>(value) : std::nullopt; }
};

// Only calls the game accepted with the arguments its signature names.
bool Complete(const CallRecord& call) {
    return call.native >= 0 && call.args.size() == nativeSignatures[call.native].ArgCount();
}

// A bay placement in world terms: the offset is relative to the aircraft, whose
// sideways axis is the line from the left hatch to the right one.
std::optional<Vec> BayPoint(Vec vehicle, Vec left, Vec right, Vec offset) {
    double rx = static_cast<double>(right.x) - left.x;
    double ry = static_cast<double>(right.y) - left.y;
    double length = std::sqrt(rx * rx + ry * ry);
    if (!(length > 0.0)) return std::nullopt;
    rx /= length;
    ry /= length;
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
    SortieFigure figure;

    void Read(const CallRecord& call) {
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
            case NativeId::OPEN_BOMB_BAY_DOORS: AddEvent(call, SortieEventKind::BayOpened); break;
            case NativeId::CLOSE_BOMB_BAY_DOORS: AddEvent(call, SortieEventKind::BayClosed); break;
            case NativeId::RENDER_SCRIPT_CAMS:
                if (!call.Bool(0)) AddEvent(call, SortieEventKind::GameCamera);
                break;
            case NativeId::BEGIN_TEXT_COMMAND_DISPLAY_HELP: help = Help{true, call.Text(0), {}}; break;
            case NativeId::ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME:
                if (help.open) help.texts.push_back(call.Text(0));
                break;
            case NativeId::END_TEXT_COMMAND_DISPLAY_HELP: ShowHelp(call); break;
            default: break;  // nothing to draw
        }
    }

private:
    // A camera start: the calls from CREATE_CAM to the attach that places the
    // new camera. Only a bay start reads the hatch positions, as the bay
    // view's offset is made from them; a chase start asks for the model's box.
    struct CameraStart {
        bool open = false;
        Seen left, right, vehicle;
        bool ReadHatches() const { return left.known && right.known; }
    };

    std::map<int32_t, HatchSide> boneSides;
    Seen salvoLeft, salvoRight;  // hatch positions read since the last shot
    bool hatchesSinceShot = true;
    CameraStart start;
    Seen offsetPoint, offsetResult;  // the latest GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS
    std::map<int32_t, size_t> placementOfCam;
    std::map<int32_t, size_t> probeOfHandle;
    // The help box being put together, BEGIN_... to END_TEXT_COMMAND_DISPLAY_HELP.
    struct Help {
        bool open = false;
        std::string label;
        std::vector<std::string> texts;
    } help;

    void AddEvent(const CallRecord& call, SortieEventKind kind, const std::string& text = std::string()) {
        SortieEvent event;
        event.sequence = call.sequence;
        event.frame = call.frame;
        event.clockMs = call.clockMs;
        event.kind = kind;
        event.text = text;
        figure.events.push_back(event);
    }

    // "STRING" takes exactly one text: the bomb type's name. The list of
    // controls is another label.
    void ShowHelp(const CallRecord& call) {
        if (help.open && help.label == "STRING" && help.texts.size() == 1)
            AddEvent(call, SortieEventKind::BombType, help.texts[0]);
        help = Help{};
    }

    void ReadBoneIndex(const CallRecord& call) {
        if (call.Text(1) == "door_hatch_l") boneSides[call.ResultInt()] = HatchSide::Left;
        if (call.Text(1) == "door_hatch_r") boneSides[call.ResultInt()] = HatchSide::Right;
    }

    void ReadHatch(const CallRecord& call) {
        auto side = boneSides.find(call.Int(1));
        SortieHatch hatch{call.sequence, side != boneSides.end() ? side->second : HatchSide::Unknown,
                          ResultVec(call)};
        figure.hatches.push_back(hatch);
        if (hatch.side == HatchSide::Left) salvoLeft.Set(hatch.position);
        if (hatch.side == HatchSide::Right) salvoRight.Set(hatch.position);
        if (start.open && hatch.side == HatchSide::Left) start.left.Set(hatch.position);
        if (start.open && hatch.side == HatchSide::Right) start.right.Set(hatch.position);
        hatchesSinceShot = true;
    }

    // A release probes the ground first, perhaps again and again: the first
    // probe after a stick's salvos begins the next stick.
    void ReadGround(const CallRecord& call) {
        if (figure.sticks.empty() || !figure.sticks.back().salvos.empty() || !figure.sticks.back().probed)
            figure.sticks.emplace_back();
        SortieStick& stick = figure.sticks.back();
        if (!stick.probed) {
            stick.probed = true;
            stick.probeX = call.Float(0);
            stick.probeY = call.Float(1);
        }
        stick.groundAttempts += 1;
        if (call.outFloats.size() == 1) stick.ground = call.outFloats[0];
    }

    void ReadWater(const CallRecord& call) {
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
        if (figure.sticks.empty()) figure.sticks.emplace_back();
        SortieStick& stick = figure.sticks.back();
        if (stick.salvos.empty() || hatchesSinceShot) {
            stick.salvos.emplace_back();
            stick.salvos.back().left = salvoLeft.Get();
            stick.salvos.back().right = salvoRight.Get();
            salvoLeft.Reset();
            salvoRight.Reset();
        }
        stick.salvos.back().shots.push_back(SortieShot{call.sequence, ArgVec(call, 0), ArgVec(call, 3)});
        hatchesSinceShot = false;
    }

    void ReadAircraftPosition(const CallRecord& call) {
        figure.track.push_back(SortieTrackPoint{call.sequence, call.Int(0), ResultVec(call), call.frame, call.clockMs});
        if (start.open) start.vehicle.Set(ResultVec(call));
    }

    void BeginCameraStart() {
        start = CameraStart{};
        start.open = true;
    }

    void ReadProbe(const CallRecord& call) {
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
        if (it == probeOfHandle.end() || call.outFloats.size() != 4) return;
        SortieProbe& probe = figure.probes[it->second];
        if (probe.resultSeen) return;
        probe.resultSeen = true;
        probe.blocked = call.outFloats[0] == 1.0f;
        probe.hit = Vec{call.outFloats[1], call.outFloats[2], call.outFloats[3]};
    }

    void ReadOffset(const CallRecord& call) {
        offsetPoint.Set(ArgVec(call, 1));
        offsetResult.Set(ResultVec(call));
    }

    void ReadPlacement(const CallRecord& call) {
        SortiePlacement placement;
        placement.sequence = call.sequence;
        placement.cam = call.Int(0);
        Vec offset = ArgVec(call, 7);
        if (offsetResult.known && SameVec(offsetResult.value, offset)) {
            placement.kind = CameraPlacement::Reattached;
            placement.point = offsetPoint.value;
        } else if (start.open && start.ReadHatches()) {
            placement.kind = CameraPlacement::Bay;
            if (start.vehicle.known)
                placement.point = BayPoint(start.vehicle.value, start.left.value, start.right.value, offset);
        }
        if (placement.kind != CameraPlacement::Reattached) {
            // Switching views stops the old camera before starting the new one.
            if (!figure.events.empty() && figure.events.back().kind == SortieEventKind::GameCamera &&
                figure.events.back().frame == call.frame)
                figure.events.pop_back();
            AddEvent(call, placement.kind == CameraPlacement::Bay ? SortieEventKind::BayView
                                                                   : SortieEventKind::ChaseView);
        }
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
        auto it = placementOfCam.find(call.Int(0));
        if (it != placementOfCam.end()) {
            SortiePlacement& placement = figure.placements[it->second];
            fix.placement = placement.kind;
            if (placement.kind == CameraPlacement::Chase && !placement.point) placement.point = fix.position;
        }
        figure.cameraFixes.push_back(fix);
    }
};

}  // namespace

namespace {

// The recorded aircraft position nearest in time to an event: the track runs
// in call order, so the points just before and just after it are the
// candidates, the earlier one on a tie.
std::optional<Vec> PositionAt(const std::vector<SortieTrackPoint>& track, const SortieEvent& event) {
    auto after = std::lower_bound(track.begin(), track.end(), event.sequence,
                                  [](const SortieTrackPoint& p, uint64_t sequence) { return p.sequence < sequence; });
    const SortieTrackPoint* best = nullptr;
    if (after != track.begin()) best = &*(after - 1);
    if (after != track.end()) {
        auto gap = [&](const SortieTrackPoint& p) {
            return p.clockMs > event.clockMs ? p.clockMs - event.clockMs : event.clockMs - p.clockMs;
        };
        if (best == nullptr || gap(*after) < gap(*best)) best = &*after;
    }
    if (best == nullptr) return std::nullopt;
    return best->position;
}

}  // namespace

SortieFigure ExtractSortieFigure(const std::vector<CallRecord>& calls) {
    FigureReader reader;
    for (const CallRecord& call : calls) reader.Read(call);
    SortieFigure figure = std::move(reader.figure);
    for (SortieEvent& event : figure.events) event.position = PositionAt(figure.track, event);
    return figure;
}

SortieFigure ExtractSortieFigure(const World& game) {
    SortieFigure figure = ExtractSortieFigure(game.calls);
    figure.terrain = game.terrain;
    return figure;
}

// ---------------------------------------------------------------- numbers

namespace {

std::string FormatFixed(double value, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    if (!std::isfinite(value) || std::fabs(value) > 1e12) value = 0.0;
    long long n = std::llround(value * static_cast<double>(scale));
    bool negative = n < 0;
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(n)
                                            : static_cast<unsigned long long>(n);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / static_cast<unsigned long long>(scale));
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % static_cast<unsigned long long>(scale));
        text += "." + std::string(static_cast<size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
}

// Decimals enough to print multiples of this step exactly.
int DecimalsFor(double step) {
    int decimals = 0;
    double scaled = step;
    while (decimals < 4 && std::fabs(scaled - std::round(scaled)) > 1e-9) {
        scaled *= 10.0;
        ++decimals;
    }
    return decimals;
}

std::string Metres(double value, double step) { return FormatFixed(value, DecimalsFor(step)); }

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += static_cast<unsigned char>(c) < 0x20 ? '?' : c; break;  // XML refuses them
        }
    }
    return out;
}

bool Finite(Vec v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

std::string SvgNumber(double value) { return FormatFixed(value, 2); }

// ---------------------------------------------------------------- text boxes

namespace {

// Each text class's font size, and whether it is bold.
struct Font {
    const char* cls;
    double size;
    bool bold;
};
const Font kFonts[] = {
    {"heading", 18.0, true}, {"subheading", 12.0, false}, {"title", 14.0, true}, {"scale", 11.0, false},
    {"tick", 10.0, false},   {"axis", 11.0, false},       {"label", 10.0, false}, {"legend", 11.0, false},
};
constexpr double kAscent = 0.8;   // of the font size, above the baseline
constexpr double kDescent = 0.22;  // below it

const Font& FontOf(const std::string& cls) {
    for (const Font& font : kFonts) {
        if (cls == font.cls) return font;
    }
    return kFonts[6];
}

// A text's width from its characters, each as wide as the widest of its
// kind in the sans-serif face the picture asks for (in ems): spaces, capitals,
// digits and the rest. A character, not a byte: the arrows and the times sign
// take three.
double TextWidth(const std::string& text, const Font& font) {
    double ems = 0.0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        ems += c == ' ' ? 0.32 : (c >= 'A' && c <= 'Z') ? 0.72 : (c >= '0' && c <= '9') ? 0.64 : 0.6;
    }
    return ems * font.size * (font.bold ? 1.12 : 1.0);
}

}  // namespace

SortieTextBox SortieTextExtent(double x, double y, const std::string& text, const std::string& cls,
                               const std::string& anchor, double rotate) {
    const Font& font = FontOf(cls);
    double width = TextWidth(text, font);
    double start = anchor == "middle" ? -width / 2.0 : anchor == "end" ? -width : 0.0;  // along the text
    double up = font.size * kAscent, down = font.size * kDescent;
    if (rotate == 0.0) return SortieTextBox{x + start, y - up, x + start + width, y + down};
    // Turned a quarter anticlockwise: the text runs up the page, its top to the left.
    return SortieTextBox{x - up, y - start - width, x + down, y - start};
}

// ---------------------------------------------------------------- layout

namespace {

// Metres per pixel and tick steps: 1, 2, 2.5 and 5 times a power of ten,
// written out so every platform picks the same numbers.
const double kScales[] = {0.001, 0.002, 0.0025, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5,
                          1.0,   2.0,   2.5,    5.0,   10.0, 20.0, 25.0,  50.0, 100.0, 200.0, 250.0,
                          500.0, 1000.0, 2000.0, 2500.0, 5000.0, 10000.0, 20000.0, 25000.0, 50000.0};
const double kTicks[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,    0.2,    0.5,    1.0,
                         2.0,   5.0,   10.0,  20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0,
                         5000.0, 10000.0, 20000.0, 50000.0, 100000.0, 200000.0, 500000.0, 1000000.0};

struct Axis {
    double low, high, metresPerPixel, tick;
};

void Sanitize(double& low, double& high) {
    if (!std::isfinite(low) || !std::isfinite(high)) low = 0.0, high = 1.0;
    if (!(high > low)) low -= 0.5, high += 0.5;
}

// The axis at one scale: ticks at least minTickPixels apart, ends on ticks.
Axis AxisAt(double low, double high, double scale, double minTickPixels) {
    double tick = kTicks[sizeof kTicks / sizeof kTicks[0] - 1];
    for (double t : kTicks) {
        if (t >= minTickPixels * scale) {
            tick = t;
            break;
        }
    }
    double a = std::floor(low / tick) * tick;
    double b = std::ceil(high / tick) * tick;
    if (b <= a) b = a + tick;
    return Axis{a, b, scale, tick};
}

bool Fits(const Axis& axis, double maxPixels) { return (axis.high - axis.low) / axis.metresPerPixel <= maxPixels + 1e-9; }

// The finest scale at which the axis fits.
Axis ChooseAxis(double low, double high, double maxPixels, double minTickPixels) {
    Sanitize(low, high);
    Axis axis{low, high, kScales[0], kTicks[0]};
    for (double scale : kScales) {
        axis = AxisAt(low, high, scale, minTickPixels);
        if (Fits(axis, maxPixels)) break;
    }
    return axis;
}

// A top view's two axes, at one scale so that headings and distances read
// true: the finest at which both fit, the across axis at least minHeight
// pixels tall and centred on its points.
std::pair<Axis, Axis> ChooseEqualAxes(double hLow, double hHigh, double vLow, double vHigh, double maxWidth,
                                      double maxHeight, double minHeight, double hMinTick, double vMinTick) {
    Sanitize(hLow, hHigh);
    Sanitize(vLow, vHigh);
    std::pair<Axis, Axis> axes;
    for (double scale : kScales) {
        double centre = (vLow + vHigh) / 2.0;
        double half = std::max((vHigh - vLow) / 2.0, minHeight * scale / 2.0);
        axes = {AxisAt(hLow, hHigh, scale, hMinTick), AxisAt(centre - half, centre + half, scale, vMinTick)};
        if (Fits(axes.first, maxWidth) && Fits(axes.second, maxHeight)) break;
    }
    return axes;
}

struct Box {
    double hLow = std::numeric_limits<double>::infinity();
    double hHigh = -std::numeric_limits<double>::infinity();
    double vLow = std::numeric_limits<double>::infinity();
    double vHigh = -std::numeric_limits<double>::infinity();
    bool Empty() const { return !(hHigh >= hLow); }
    void Add(double h, double v) {
        if (!std::isfinite(h) || !std::isfinite(v)) return;
        hLow = std::min(hLow, h);
        hHigh = std::max(hHigh, h);
        vLow = std::min(vLow, v);
        vHigh = std::max(vHigh, v);
    }
    void Pad(double h, double v) {
        hLow -= h;
        hHigh += h;
        vLow -= v;
        vHigh += v;
    }
};

// The ground's height where the picture asks, as the simulated game has it.
double GroundAt(const Terrain& terrain, double x, double y) {
    return terrain.Height(static_cast<float>(x), static_cast<float>(y));
}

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
        if (probe.blocked) AddPoint(box, topView, probe.hit);
    }
    for (const SortiePlacement& p : figure.placements) {
        if (p.point) AddPoint(box, topView, *p.point);
    }
    for (const SortieCameraFix& fix : figure.cameraFixes) AddPoint(box, topView, fix.position);
    // From the side, the ground under the track and any water over it.
    if (!topView && figure.terrain) {
        for (const SortieTrackPoint& p : figure.track) {
            if (!Finite(p.position)) continue;
            double z = GroundAt(*figure.terrain, p.position.x, p.position.y);
            box.Add(p.position.y, z);
            if (figure.terrain->waterLevel && z < *figure.terrain->waterLevel)
                box.Add(p.position.y, *figure.terrain->waterLevel);
        }
    }
    return box;
}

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
    panel.width = (h.high - h.low) / h.metresPerPixel;
    panel.height = (v.high - v.low) / v.metresPerPixel;
    return panel;
}

constexpr double kMarginLeft = 90.0;
constexpr double kPanelHeader = 58.0;  // title and two lines of scales above a panel
constexpr double kPanelFooter = 46.0;  // tick labels and axis title below it
constexpr double kLegendGap = 40.0;
constexpr double kLegendWidth = 520.0;
constexpr double kLegendRow = 21.0;

const char* const kAbout[] = {
    "Every mark is a value from the recorded native calls: a result the game returned, a value it wrote through a "
    "pointer, or an argument the plug-in passed.",
    "Behind them, faintly, the world the script set."};

size_t LegendRows(const SortieFigure& figure) { return figure.terrain ? 19 : 18; }

}  // namespace

SortieLayout LayOutSortieFigure(const SortieFigure& figure) {
    SortieLayout layout;
    Box top = FigureBox(figure, true);
    Box side = FigureBox(figure, false);
    if (!side.Empty()) side.Pad(0.0, (side.vHigh - side.vLow) * 0.04);  // a level flight off the frame
    auto [along, across] = ChooseEqualAxes(side.hLow, side.hHigh, top.vLow, top.vHigh, 1000.0, 400.0, 140.0, 70.0, 28.0);
    layout.top = MakePanel(kMarginLeft, 70.0 + kPanelHeader, along, across, true);
    layout.side = MakePanel(kMarginLeft, layout.top.top + layout.top.height + kPanelFooter + kPanelHeader, along,
                            ChooseAxis(side.vLow, side.vHigh, 320.0, 36.0), false);

    double legendLeft = layout.side.left + layout.side.width + kLegendGap;
    double legendBottom = layout.top.top + 10.0 + static_cast<double>(LegendRows(figure)) * kLegendRow;
    double rowTop = std::max(layout.side.top + layout.side.height + kPanelFooter, legendBottom) + kPanelHeader + 16.0;
    double right = legendLeft + kLegendWidth;
    double bottom = rowTop;
    double next = kMarginLeft;

    Box ridge = RidgeBox(figure);
    if (!ridge.Empty()) {
        ridge.Pad(5.0, 1.0);
        layout.ridge = MakePanel(next, rowTop, ChooseAxis(ridge.hLow, ridge.hHigh, 440.0, 60.0),
                                 ChooseAxis(ridge.vLow, ridge.vHigh, 260.0, 30.0), false);
        next = layout.ridge->left + layout.ridge->width + 140.0;
        right = std::max(right, layout.ridge->left + layout.ridge->width + 40.0);
        bottom = std::max(bottom, layout.ridge->top + layout.ridge->height);
    }
    if (const SortieStick* stick = FirstStick(figure)) {
        Box stickTop, stickSide;
        AddStick(stickTop, true, *stick);
        AddStick(stickSide, false, *stick);
        stickTop.Pad(4.0, 0.3);
        stickSide.Pad(4.0, 4.0);
        auto [stickAlong, stickAcross] =
            ChooseEqualAxes(std::min(stickTop.hLow, stickSide.hLow), std::max(stickTop.hHigh, stickSide.hHigh),
                            stickTop.vLow, stickTop.vHigh, 480.0, 200.0, 80.0, 60.0, 24.0);
        layout.stickTop = MakePanel(next, rowTop, stickAlong, stickAcross, true);
        layout.stickSide = MakePanel(next, layout.stickTop->top + layout.stickTop->height + kPanelFooter + kPanelHeader,
                                     stickAlong, ChooseAxis(stickSide.vLow, stickSide.vHigh, 260.0, 30.0), false);
        right = std::max(right, layout.stickSide->left + layout.stickSide->width + 40.0);
        bottom = std::max(bottom, layout.stickSide->top + layout.stickSide->height);
    }
    for (const char* line : kAbout) right = std::max(right, kMarginLeft + TextWidth(line, FontOf("subheading")) + 20.0);
    layout.width = std::ceil(right);
    layout.height = std::ceil(bottom + kPanelFooter + 40.0);
    return layout;
}

// ---------------------------------------------------------------- drawing

namespace {

struct Pixel {
    double x, y;
};

bool Overlap(const SortieTextBox& a, const SortieTextBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class Svg {
public:
    std::string out;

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
        out += "<rect class=\"" + std::string(cls) + "\" x=\"" + SvgNumber(x) + "\" y=\"" + SvgNumber(y) +
               "\" width=\"" + SvgNumber(std::max(w, 0.0)) + "\" height=\"" + SvgNumber(std::max(h, 0.0)) + "\"/>\n";
    }
    // Every text is kept as a box, so that labels placed later keep clear of it.
    void Text(double x, double y, const std::string& text, const char* cls, const char* anchor = "start",
              double rotate = 0.0) {
        out += "<text class=\"" + std::string(cls) + "\" x=\"" + SvgNumber(x) + "\" y=\"" + SvgNumber(y) +
               "\" text-anchor=\"" + anchor + "\"";
        if (rotate != 0.0) {
            out += " transform=\"rotate(" + SvgNumber(rotate) + " " + SvgNumber(x) + " " + SvgNumber(y) + ")\"";
        }
        out += ">" + Escape(text) + "</text>\n";
        texts.push_back(SortieTextExtent(x, y, text, cls, anchor, rotate));
    }

    // Markers, centred on a point; sizes in pixels.
    void Square(Pixel c, double half, const char* cls) { Rect(c.x - half, c.y - half, 2 * half, 2 * half, cls); }
    void Diamond(Pixel c, double r, const char* cls) {
        Polygon({{c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}}, cls);
    }
    void Triangle(Pixel c, double r, bool up, const char* cls) {
        double s = up ? 1.0 : -1.0;
        Polygon({{c.x, c.y - s * r}, {c.x + r * 0.9, c.y + s * r * 0.7}, {c.x - r * 0.9, c.y + s * r * 0.7}}, cls);
    }
    void Cross(Pixel c, double r, const char* cls) {
        Line({c.x - r, c.y - r}, {c.x + r, c.y + r}, cls);
        Line({c.x - r, c.y + r}, {c.x + r, c.y - r}, cls);
    }

    // A mark that labels would rather not cover.
    void KeepClear(Pixel c, double r) { marks.push_back(SortieTextBox{c.x - r, c.y - r, c.x + r, c.y + r}); }

    // A label at the first of the candidate places (each its box's top left
    // corner) that covers no text, and if it can, no kept-clear mark either.
    // A place is moved sideways into the bounds, never up or down; a label
    // set off from its anchor gets a leader line. False when none is free.
    bool Label(const SortieTextBox& bounds, Pixel anchor, const std::vector<Pixel>& places, const std::string& text) {
        const Font& font = FontOf("label");
        const double width = TextWidth(text, font), height = font.size * (kAscent + kDescent);
        const double pad = 1.5;
        for (int pass = 0; pass < 2; ++pass) {
            for (Pixel place : places) {
                double left = std::min(std::max(place.x, bounds.left), bounds.right - width);
                if (left < bounds.left || place.y < bounds.top || place.y + height > bounds.bottom) continue;
                SortieTextBox box{left - pad, place.y - pad, left + width + pad, place.y + height + pad};
                if (Covers(box, texts) || (pass == 0 && Covers(box, marks))) continue;
                Pixel near{std::min(std::max(anchor.x, left), left + width),
                           std::min(std::max(anchor.y, place.y), place.y + height)};
                double dx = near.x - anchor.x, dy = near.y - anchor.y;
                if (dx * dx + dy * dy > 12.0 * 12.0) Line(anchor, near, "leader");
                Text(left, place.y + font.size * kAscent, text, "label");
                return true;
            }
        }
        return false;
    }

private:
    std::vector<SortieTextBox> texts;
    std::vector<SortieTextBox> marks;

    static bool Covers(const SortieTextBox& box, const std::vector<SortieTextBox>& taken) {
        for (const SortieTextBox& other : taken) {
            if (Overlap(box, other)) return true;
        }
        return false;
    }
    void Points(const char* element, const std::vector<Pixel>& points, const char* cls) {
        out += "<" + std::string(element) + " class=\"" + cls + "\" points=\"";
        for (size_t i = 0; i < points.size(); ++i) {
            if (i > 0) out += " ";
            out += SvgNumber(points[i].x) + "," + SvgNumber(points[i].y);
        }
        out += "\"/>\n";
    }
};

// Places for a label of this size around a mark of this radius: close by
// first, the preferred side (above or below) before the other, then farther
// out in rows.
std::vector<Pixel> Around(Pixel p, double radius, const std::string& text, bool below, bool rightFirst = false) {
    const Font& font = FontOf("label");
    const double w = TextWidth(text, font), h = font.size * (kAscent + kDescent);
    const double gap = radius + 3.0, row = h + 3.0;
    std::vector<Pixel> places;
    for (int k = 0; k < 8; ++k) {
        for (int side = 0; side < 2; ++side) {
            bool down = (side == 0) == below;
            double y = down ? p.y + gap + k * row : p.y - gap - h - k * row;
            if (rightFirst) places.push_back({p.x + gap, y});
            places.push_back({p.x - w / 2.0, y});
            if (!rightFirst) places.push_back({p.x + gap, y});
            places.push_back({p.x - gap - w, y});
            if (k >= 2) {
                places.push_back({p.x + 2.0 * gap + w, y});
                places.push_back({p.x - 2.0 * gap - 2.0 * w, y});
            }
        }
        if (k == 0) {
            places.push_back({p.x + gap + 3.0, p.y - h / 2.0});
            places.push_back({p.x - gap - 3.0 - w, p.y - h / 2.0});
        }
    }
    return places;
}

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
    ".grid{stroke:#000;stroke-opacity:0.09;stroke-width:1}\n"
    ".inset{fill:none;stroke:#555;stroke-width:1;stroke-dasharray:4 3}\n"
    ".leader{stroke:#777;stroke-width:0.6}\n"
    ".world-land{fill:#f6f1e6}\n"
    ".world-ground{fill:none;stroke:#d9c9a6;stroke-width:1}\n"
    ".world-hill{fill:#ede3cc;stroke:#ddd0b4;stroke-width:0.8}\n"
    ".world-water{fill:#e8f2fa}\n"
    ".world-coast{stroke:#9dbdd5;stroke-width:1;stroke-dasharray:6 3}\n"
    ".track{fill:none;stroke:#222;stroke-width:1.2}\n"
    ".trackpt{fill:#222}\n"
    ".time{stroke:#222;stroke-width:1.6}\n"
    ".event-bay{fill:none;stroke:#D55E00;stroke-width:1.8}\n"
    ".event-view{fill:none;stroke:#0072B2;stroke-width:1.8}\n"
    ".event-bomb{fill:none;stroke:#882255;stroke-width:1.8}\n"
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

struct View {
    const SortiePanel& panel;
    bool topView;
    bool Inside(Pixel a) const {
        return a.x >= panel.left && a.x <= panel.left + panel.width && a.y >= panel.top &&
               a.y <= panel.top + panel.height;
    }
    // Where labels may go: inside the frame.
    SortieTextBox Bounds() const {
        return SortieTextBox{panel.left + 3.0, panel.top + 3.0, panel.left + panel.width - 3.0,
                             panel.top + panel.height - 3.0};
    }
    Pixel P(Vec p) const { return Pixel{panel.X(p.y), panel.Y(topView ? p.x : p.z)}; }
    Pixel P(double h, double v) const { return Pixel{panel.X(h), panel.Y(v)}; }
    // Worth drawing: near the panel (the clip path trims the rest).
    bool Near(Pixel a) const { return Near(a, a); }
    bool Near(Pixel a, Pixel b) const {
        const double m = 12.0;
        return std::max(a.x, b.x) >= panel.left - m && std::min(a.x, b.x) <= panel.left + panel.width + m &&
               std::max(a.y, b.y) >= panel.top - m && std::min(a.y, b.y) <= panel.top + panel.height + m;
    }
};

// A label wanted in a panel; placed once the panel's marks are all drawn.
struct PendingLabel {
    Pixel anchor;
    std::string text;
    std::vector<Pixel> places;
};

const char* PlacementClass(CameraPlacement kind, bool fix) {
    switch (kind) {
        case CameraPlacement::Bay: return fix ? "cam-bay" : "place-bay";
        case CameraPlacement::Reattached: return fix ? "cam-reattached" : "place-reattached";
        case CameraPlacement::Chase: break;
    }
    return fix ? "cam-chase" : "place-chase";
}

// ---- the world behind

// The track's x where it passes a given y, between the recorded points on
// either side of it along y: a side view shows the ground under the aircraft.
class TrackAcross {
public:
    explicit TrackAcross(const std::vector<SortieTrackPoint>& track) {
        for (const SortieTrackPoint& p : track) {
            if (Finite(p.position)) points.push_back({p.position.y, p.position.x});
        }
        std::stable_sort(points.begin(), points.end(),
                         [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
                             return a.first < b.first;
                         });
    }
    double X(double y) const {
        if (points.empty()) return 0.0;
        auto it = std::lower_bound(points.begin(), points.end(), y,
                                   [](const std::pair<double, double>& p, double v) { return p.first < v; });
        if (it == points.end()) return points.back().second;
        if (it == points.begin() || it->first == (it - 1)->first) return it->second;
        const auto& a = *(it - 1);
        return a.second + (it->second - a.second) * (y - a.first) / (it->first - a.first);
    }

private:
    std::vector<std::pair<double, double>> points;  // y, x
};

// Drops the points of a run that lie on the level between their neighbours.
std::vector<Pixel> Simplified(const std::vector<Pixel>& run) {
    std::vector<Pixel> out;
    for (size_t i = 0; i < run.size(); ++i) {
        bool level = i > 0 && i + 1 < run.size() && run[i - 1].y == run[i].y && run[i + 1].y == run[i].y;
        if (!level) out.push_back(run[i]);
    }
    return out;
}

// From above: the land, the hills standing out of any water over it, and the
// sea past the coast. From the side: the ground under the track, with the
// water over it. Opaque and faint, under everything else.
void DrawWorld(Svg& svg, const View& view, const Terrain& t, const std::vector<SortieTrackPoint>& track) {
    const SortiePanel& panel = view.panel;
    const double left = panel.left, top = panel.top, right = panel.left + panel.width,
                 bottom = panel.top + panel.height;
    const std::optional<float> water = t.waterLevel;
    if (view.topView) {
        bool flooded = water && t.groundBase < *water;
        double coast = t.seaBeyondY ? std::min(std::max(panel.X(*t.seaBeyondY), left), right) : right;
        svg.Rect(left, top, coast - left, panel.height, flooded ? "world-water" : "world-land");
        for (const Hill& hill : t.hills) {
            if (!(hill.height > 0.0f) || !(hill.radius > 0.0f)) continue;
            double radius = hill.radius;
            if (flooded) {
                double drowned = (static_cast<double>(*water) - t.groundBase) / hill.height;
                if (drowned >= 1.0) continue;
                radius *= std::sqrt(1.0 - drowned);  // where the dome rises out of the water
            }
            Pixel c = view.P(hill.y, hill.x);
            double r = radius / panel.hMetresPerPixel;
            if (c.x + r >= left && c.x - r <= right && c.y + r >= top && c.y - r <= bottom)
                svg.Circle(c, r, "world-hill");
        }
        if (t.seaBeyondY && coast < right) {
            bool sea = water && t.seaBedHeight < *water;
            svg.Rect(coast, top, right - coast, panel.height, sea ? "world-water" : "world-land");
            if (coast > left) svg.Line({coast, top}, {coast, bottom}, "world-coast");
        }
        return;
    }
    TrackAcross across(track);
    std::vector<std::pair<double, double>> profile;  // h, z
    const long long columns = std::min(4000ll, static_cast<long long>(std::ceil(panel.width)));
    for (long long i = 0; i <= columns; ++i) {
        double h = std::min(panel.hLow + static_cast<double>(i) * panel.hMetresPerPixel, panel.hHigh);
        // The coast is a step: its edge stands upright.
        if (t.seaBeyondY && !profile.empty() && profile.back().first <= *t.seaBeyondY && *t.seaBeyondY < h) {
            double coast = *t.seaBeyondY;
            profile.push_back({coast, GroundAt(t, across.X(coast), coast)});
            profile.push_back({coast, t.seaBedHeight});
        }
        profile.push_back({h, GroundAt(t, across.X(h), h)});
    }
    const double below = bottom + 2.0;
    std::vector<Pixel> land;
    for (const auto& [h, z] : profile) land.push_back({panel.X(h), std::min(panel.Y(z), below)});
    land = Simplified(land);
    std::vector<Pixel> surface = land;
    land.push_back({land.back().x, below});
    land.push_back({land.front().x, below});
    svg.Polygon(land, "world-land");
    if (water) {
        std::vector<Pixel> sea{{panel.X(profile.front().first), panel.Y(*water)}};
        bool any = false;
        for (const auto& [h, z] : profile) {
            any = any || z < *water;
            sea.push_back({panel.X(h), std::min(panel.Y(std::min(z, static_cast<double>(*water))), below)});
        }
        sea.push_back({panel.X(profile.back().first), panel.Y(*water)});
        if (any) svg.Polygon(Simplified(sea), "world-water");
    }
    svg.Polyline(surface, "world-ground");
}

// ---- marks from the calls

// The stretch along y from the sample point to the aim points, either way.
std::pair<double, double> StickSpan(const SortieStick& stick) {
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
void DrawSample(Svg& svg, const View& view, const SortieStick& stick, std::vector<PendingLabel>& labels) {
    const double sample = stick.probeY;
    if (view.topView) {
        Pixel s = view.P(stick.probeY, stick.probeX);
        if (view.Near(s)) svg.Diamond(s, 5.0, "sample-ground");
        svg.KeepClear(s, 5.0);
        return;
    }
    const auto [from, to] = StickSpan(stick);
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
            svg.KeepClear(view.P(sample, *stick.ground), 5.0);
        }
    }
    if (stick.water) {
        Pixel a = view.P(from, *stick.water), b = view.P(to, *stick.water);
        if (view.Near(a, b)) {
            svg.Line(a, b, "water");
            svg.Diamond(view.P(sample, *stick.water), 4.0, "sample-water");
            svg.KeepClear(view.P(sample, *stick.water), 4.0);
        }
    }
    if (stick.water && view.Inside(view.P(sample, *stick.water))) {
        std::string text = "water " + SvgNumber(*stick.water) + " m";
        Pixel a = view.P(sample, *stick.water);
        labels.push_back({a, text, Around(a, 5.0, text, false, true)});
    }
    if (stick.ground && view.Inside(view.P(sample, *stick.ground))) {
        std::string text = "ground " + SvgNumber(*stick.ground) + " m";
        Pixel a = view.P(sample, *stick.ground);
        labels.push_back({a, text, Around(a, 5.0, text, false, true)});
    }
}

// Where probes were blocked, as far as the game said finitely.
std::vector<Vec> BlockedPoints(const SortieFigure& figure) {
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
    std::stable_sort(sorted.begin(), sorted.end(), [](Vec a, Vec b) { return a.y < b.y; });
    std::vector<Pixel> run{view.P(sorted[0])};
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
        if (view.Near(h, b)) svg.Line(h, b, "probe-beyond");
        if (view.Near(a, h)) svg.Line(a, h, "probe-blocked");
    }
}

// The aircraft's track, one line per entity asked for.
void DrawTrack(Svg& svg, const View& view, const SortieFigure& figure) {
    std::vector<Pixel> run;
    for (size_t i = 0; i <= figure.track.size(); ++i) {
        bool breakHere = i == figure.track.size() || (i > 0 && figure.track[i].entity != figure.track[i - 1].entity);
        if (breakHere) {
            if (run.size() > 1) svg.Polyline(run, "track");
            run.clear();
        }
        if (i < figure.track.size() && Finite(figure.track[i].position)) run.push_back(view.P(figure.track[i].position));
    }
    for (const SortieTrackPoint& point : figure.track) {
        Pixel p = view.P(point.position);
        if (!view.Near(p)) continue;
        svg.Circle(p, 1.3, "trackpt");
        svg.KeepClear(p, 2.0);
    }
}

// ---- times

// Steps of the game clock between time marks, in ms.
const uint64_t kTimeSteps[] = {100,   200,   500,    1000,   2000,   5000,    10000,   15000,
                               30000, 60000, 120000, 300000, 600000, 1800000, 3600000, 36000000};

bool SameRun(const std::vector<SortieTrackPoint>& track, size_t a, size_t b) {
    return track[a].entity == track[b].entity && Finite(track[a].position) && Finite(track[b].position);
}

// The step that sets the marks some 90 pixels apart along the track as the
// panel shows it; 0 when the track does not move through the panel.
uint64_t ChooseTimeStep(const View& view, const std::vector<SortieTrackPoint>& track) {
    double pixels = 0.0;
    uint64_t ms = 0;
    for (size_t i = 1; i < track.size(); ++i) {
        if (!SameRun(track, i - 1, i)) continue;
        Pixel a = view.P(track[i - 1].position), b = view.P(track[i].position);
        if (!view.Inside(a) || !view.Inside(b) || track[i].clockMs < track[i - 1].clockMs) continue;
        pixels += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        ms += track[i].clockMs - track[i - 1].clockMs;
    }
    if (ms == 0 || !(pixels >= 1.0)) return 0;
    const double perMs = pixels / static_cast<double>(ms);
    for (uint64_t step : kTimeSteps) {
        if (static_cast<double>(step) * perMs >= 90.0) return step;
    }
    return kTimeSteps[sizeof kTimeSteps / sizeof kTimeSteps[0] - 1];
}

std::string Seconds(uint64_t ms, uint64_t step) {
    std::string text = std::to_string(ms / 1000);
    if (step % 1000 != 0) text += "." + std::to_string(ms % 1000 / 100);
    return text + " s";
}

// A mark across the track at the first recorded position at or after each
// multiple of the step, if it came within half a step of it.
void DrawTimes(Svg& svg, const View& view, const std::vector<SortieTrackPoint>& track, uint64_t step,
               std::vector<PendingLabel>& labels) {
    if (step == 0) return;
    std::optional<Pixel> last;
    for (size_t i = 0; i < track.size(); ++i) {
        if (!Finite(track[i].position)) continue;
        const bool first = i == 0 || !SameRun(track, i - 1, i);
        const uint64_t clock = track[i].clockMs;
        const uint64_t mark = clock / step * step;
        if (clock - mark >= step / 2) continue;
        if (first ? mark != clock : !(mark > track[i - 1].clockMs)) continue;
        Pixel p = view.P(track[i].position);
        if (!view.Inside(p)) continue;
        if (last && std::fabs(last->x - p.x) < 12.0 && std::fabs(last->y - p.y) < 12.0) continue;
        last = p;
        // Across the track: square to the line through the neighbouring points.
        Pixel a = first ? p : view.P(track[i - 1].position);
        Pixel b = i + 1 < track.size() && SameRun(track, i, i + 1) ? view.P(track[i + 1].position) : p;
        double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
        Pixel across = length > 0.01 ? Pixel{-dy / length, dx / length} : Pixel{0.0, 1.0};
        svg.Line({p.x - 6.0 * across.x, p.y - 6.0 * across.y}, {p.x + 6.0 * across.x, p.y + 6.0 * across.y}, "time");
        svg.KeepClear(p, 6.0);
        std::string text = Seconds(mark, step);
        labels.push_back({p, text, Around(p, 6.0, text, true)});
    }
}

// ---- events

const char* EventClass(SortieEventKind kind) {
    switch (kind) {
        case SortieEventKind::BayOpened:
        case SortieEventKind::BayClosed: return "event-bay";
        case SortieEventKind::BombType: return "event-bomb";
        default: return "event-view";
    }
}

std::string EventName(const SortieEvent& event) {
    switch (event.kind) {
        case SortieEventKind::BayOpened: return "bay opened";
        case SortieEventKind::BayClosed: return "bay closed";
        case SortieEventKind::ChaseView: return "chase view";
        case SortieEventKind::BayView: return "bay view";
        case SortieEventKind::GameCamera: return "game camera";
        case SortieEventKind::BombType: return "bomb type: " + event.text;
    }
    return "";
}

// Events of one frame share a place: one ring each, one label for them all.
void DrawEvents(Svg& svg, const View& view, const std::vector<SortieEvent>& events, std::vector<PendingLabel>& labels) {
    for (size_t i = 0; i < events.size();) {
        size_t end = i + 1;
        while (end < events.size() && events[end].frame == events[i].frame && events[i].position &&
               events[end].position && SameVec(*events[end].position, *events[i].position))
            ++end;
        if (events[i].position && Finite(*events[i].position) && view.Inside(view.P(*events[i].position))) {
            Pixel p = view.P(*events[i].position);
            std::string text;
            for (size_t j = i; j < end; ++j) {
                svg.Circle(p, 4.5 + 2.5 * static_cast<double>(j - i), EventClass(events[j].kind));
                text += (j > i ? ", " : "") + EventName(events[j]);
            }
            const double radius = 4.5 + 2.5 * static_cast<double>(end - i - 1);
            svg.KeepClear(p, radius);
            labels.push_back({p, text, Around(p, radius, text, false)});
        }
        i = end;
    }
}

// Camera positions the game reported, then the placements.
void DrawCameras(Svg& svg, const View& view, const SortieFigure& figure) {
    for (const SortieCameraFix& fix : figure.cameraFixes) {
        Pixel p = view.P(fix.position);
        if (view.Near(p)) svg.Circle(p, 2.5, PlacementClass(fix.placement, true));
    }
    for (const SortiePlacement& placement : figure.placements) {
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
void NoteReleasePointsTogether(const View& view, const SortieFigure& figure, std::vector<PendingLabel>& labels) {
    bool abApart = false, anyPair = false;
    for (const SortieStick& stick : figure.sticks) {
        for (const SortieSalvo& salvo : stick.salvos) {
            if (salvo.shots.size() < 2) continue;
            Pixel a = view.P(salvo.shots[0].from), b = view.P(salvo.shots[1].from);
            anyPair = true;
            abApart = abApart || std::fabs(a.x - b.x) >= 1.0 || std::fabs(a.y - b.y) >= 1.0;
        }
    }
    if (anyPair && !abApart) {
        std::string text = "A and B coincide in this view: they lie side by side across the track";
        const double right = view.panel.left + view.panel.width;
        labels.push_back({{right, view.panel.top}, text, {{right, view.panel.top + 4.0}}});
    }
}

// One salvo: each shot's line, its release point, and the aim points, these
// numbered (from 1) when asked.
void DrawSalvo(Svg& svg, const View& view, const SortieSalvo& salvo, size_t number, bool numberSalvos,
               std::vector<PendingLabel>& labels) {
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
        bool seen = false;
        for (Vec t : aims) seen = seen || SameVec(t, shot.to);
        if (!seen) aims.push_back(shot.to);
    }
    for (Vec t : aims) {
        Pixel p = view.P(t);
        if (!view.Near(p)) continue;
        svg.Circle(p, 3.5, "aim");
        svg.KeepClear(p, 3.5);
        if (numberSalvos && view.Inside(p)) {
            std::string text = std::to_string(number);
            labels.push_back({p, text, Around(p, 3.5, text, !view.topView)});
        }
    }
}

// Blocked points go last, on top; the side views name the lowest one.
void DrawHits(Svg& svg, const View& view, const std::vector<Vec>& hits, std::vector<PendingLabel>& labels) {
    const Vec* lowest = nullptr;
    for (const Vec& hit : hits) {
        Pixel p = view.P(hit);
        if (view.Near(p)) svg.Cross(p, 3.5, "hit");
        if (lowest == nullptr || hit.z < lowest->z) lowest = &hit;
    }
    if (!view.topView && lowest != nullptr && view.Inside(view.P(*lowest))) {
        Pixel p = view.P(*lowest);
        std::string text = "ridge: probes blocked here";
        labels.push_back({p, text, Around(p, 3.5, text, true, true)});
    }
}

// Everything from the calls in one panel, in drawing order; the clip path
// keeps it inside. The labels it wants come back in the order they are
// placed: the heights sampled, the ridge, the salvos, the events, the times.
std::vector<PendingLabel> DrawContent(Svg& svg, const View& view, const SortieFigure& figure, bool numberSalvos,
                                      uint64_t timeStep) {
    std::vector<PendingLabel> labels, events, times, salvos;
    for (const SortieStick& stick : figure.sticks) {
        if (stick.probed || stick.waterAsked) DrawSample(svg, view, stick, labels);
    }
    const std::vector<Vec> hits = BlockedPoints(figure);
    DrawTerrain(svg, view, hits);
    DrawProbes(svg, view, figure);
    DrawTrack(svg, view, figure);
    DrawTimes(svg, view, figure.track, timeStep, times);
    DrawCameras(svg, view, figure);
    DrawHatches(svg, view, figure);
    if (numberSalvos) NoteReleasePointsTogether(view, figure, labels);
    for (const SortieStick& stick : figure.sticks) {
        for (size_t s = 0; s < stick.salvos.size(); ++s)
            DrawSalvo(svg, view, stick.salvos[s], s + 1, numberSalvos, salvos);
    }
    DrawEvents(svg, view, figure.events, events);
    DrawHits(svg, view, hits, labels);
    for (auto* group : {&salvos, &events, &times}) labels.insert(labels.end(), group->begin(), group->end());
    return labels;
}

// ---- panels

// A ratio of two of the scales, in as few decimals as it needs.
std::string Ratio(double ratio) {
    std::string text = FormatFixed(ratio, 4);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string Metres(double value) { return Metres(value, value); }

// How the panel's metres map to its pixels, and, for a side view, how much
// it stretches height.
std::string ScaleLine(const SortiePanel& panel) {
    if (panel.vDown && panel.hMetresPerPixel == panel.vMetresPerPixel)
        return "1 px = " + Metres(panel.hMetresPerPixel) + " m on both axes: true to scale, so headings read true";
    std::string line = "1 px = " + Metres(panel.hMetresPerPixel) + " m along y, " + Metres(panel.vMetresPerPixel) +
                       " m in " + (panel.vDown ? "x" : "z");
    if (panel.vDown) return line + " (not equal)";
    if (panel.hMetresPerPixel == panel.vMetresPerPixel) return line + ": height true to scale";
    return line + ": height \u00D7" + Ratio(panel.hMetresPerPixel / panel.vMetresPerPixel);
}

struct PanelPlan {
    PanelPlan(const SortiePanel& drawn, bool fromAbove, std::string name)
        : panel(drawn), topView(fromAbove), title(std::move(name)) {}
    const SortiePanel& panel;
    bool topView;
    std::string title;
    const SortiePanel* zoomedFrom = nullptr;  // an inset: the view it zooms in on
    std::string zoomedFromName;
    bool numberSalvos = false;
    std::vector<std::pair<const SortiePanel*, std::string>> insets;  // regions to outline
};

void DrawFrame(Svg& svg, const PanelPlan& plan, const std::string& second) {
    const SortiePanel& panel = plan.panel;
    svg.Text(panel.left, panel.top - 42.0, plan.title, "title");
    svg.Text(panel.left, panel.top - 26.0, ScaleLine(panel), "scale");
    if (!second.empty()) svg.Text(panel.left, panel.top - 11.0, second, "scale");

    const double right = panel.left + panel.width, bottom = panel.top + panel.height;
    int hDecimals = DecimalsFor(panel.hTick), vDecimals = DecimalsFor(panel.vTick);
    long long hCount = std::llround((panel.hHigh - panel.hLow) / panel.hTick);
    for (long long i = 0; i <= hCount; ++i) {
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
    svg.Text(panel.left + panel.width / 2.0, bottom + 34.0, "y (m), north \u2192", "axis", "middle");
    svg.Text(panel.left - 52.0, panel.top + panel.height / 2.0, plan.topView ? "x (m), east \u2193" : "z (m), height",
             "axis", "middle", -90.0);
}

// Outlines an inset's region in a main view; its name goes above the outline
// while there is room inside the panel, else just inside it.
void MarkRegion(Svg& svg, const View& view, const SortiePanel& inset, const std::string& name,
                std::vector<PendingLabel>& labels) {
    const SortiePanel& main = view.panel;
    Pixel a = view.P(inset.hLow, view.topView ? inset.vLow : inset.vHigh);
    Pixel b = view.P(inset.hHigh, view.topView ? inset.vHigh : inset.vLow);
    double x = std::max(a.x, main.left), y = std::max(a.y, main.top);
    double w = std::min(b.x, main.left + main.width) - x, h = std::min(b.y, main.top + main.height) - y;
    svg.Rect(x, y, std::max(w, 2.0), std::max(h, 2.0), "inset");
    const double width = TextWidth(name, FontOf("label")), height = FontOf("label").size * (kAscent + kDescent);
    const double middle = x + w / 2.0 - width / 2.0;
    labels.push_back({{x + w / 2.0, y}, name,
                      {{middle, y - 4.0 - height}, {x + w + 4.0, y + 3.0}, {x - 4.0 - width, y + 3.0},
                       {middle, y + h + 4.0}, {x + 4.0, y + 3.0}}});
}

void DrawPanel(Svg& svg, const PanelPlan& plan, int clipId, const SortieFigure& figure) {
    const SortiePanel& panel = plan.panel;
    const View view{panel, plan.topView};
    const std::string clip = "url(#clip" + std::to_string(clipId) + ")";
    svg.Raw("<clipPath id=\"clip" + std::to_string(clipId) + "\"><rect x=\"" + SvgNumber(panel.left) + "\" y=\"" +
            SvgNumber(panel.top) + "\" width=\"" + SvgNumber(panel.width) + "\" height=\"" +
            SvgNumber(panel.height) + "\"/></clipPath>\n");
    if (figure.terrain) {
        svg.Raw("<g clip-path=\"" + clip + "\">\n");
        DrawWorld(svg, view, *figure.terrain, figure.track);
        svg.Raw("</g>\n");
    }
    const uint64_t timeStep = ChooseTimeStep(view, figure.track);
    std::string second;
    if (plan.zoomedFrom) second = "zoom \u00D7" + Ratio(plan.zoomedFrom->hMetresPerPixel / panel.hMetresPerPixel) +
                                  " on the " + plan.zoomedFromName;
    if (timeStep != 0) {
        second += second.empty() ? "time marks" : "; time marks";
        second += " every " + Seconds(timeStep, timeStep) + " of the game clock";
    }
    DrawFrame(svg, plan, second);
    svg.Raw("<g clip-path=\"" + clip + "\">\n");
    std::vector<PendingLabel> regions;
    std::vector<PendingLabel> labels = DrawContent(svg, view, figure, plan.numberSalvos, timeStep);
    svg.Raw("</g>\n");
    for (const auto& [inset, name] : plan.insets) MarkRegion(svg, view, *inset, name, regions);
    labels.insert(labels.begin(), regions.begin(), regions.end());
    for (const PendingLabel& label : labels) svg.Label(view.Bounds(), label.anchor, label.places, label.text);
}

struct Counts {
    size_t salvos = 0, shots = 0, blocked = 0, reattached = 0;
};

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
    // As many rows as LegendRows counts, which the layout leaves room for.
    double y = top + 10.0;
    auto row = [&](const std::string& text) {
        svg.Text(left + 34.0, y + 4.0, text, "legend");
        y += kLegendRow;
    };
    auto at = [&](double dx) { return Pixel{left + dx, y}; };

    svg.Line(at(2), at(26), "track");
    svg.Circle(at(14), 1.3, "trackpt");
    row("aircraft track (GET_ENTITY_COORDS)");
    svg.Line(at(2), at(26), "track");
    svg.Line({left + 14.0, y - 6.0}, {left + 14.0, y + 6.0}, "time");
    row("time mark: the game clock, where the aircraft then was");
    svg.Circle(at(14), 4.5, "event-bay");
    row("bay opened / closed (OPEN_ / CLOSE_BOMB_BAY_DOORS)");
    svg.Circle(at(14), 4.5, "event-view");
    row("view switched (CREATE_CAM ... ATTACH_CAM_..., RENDER_SCRIPT_CAMS off)");
    svg.Circle(at(14), 4.5, "event-bomb");
    row("bomb type changed, as the help named it (..._DISPLAY_HELP \"STRING\")");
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
    if (figure.terrain) {
        svg.Rect(left + 2.0, y - 6.0, 8.0, 12.0, "world-land");
        svg.Rect(left + 10.0, y - 6.0, 8.0, 12.0, "world-hill");
        svg.Rect(left + 18.0, y - 6.0, 8.0, 12.0, "world-water");
        row("behind: the world the script set: ground, hills, coast, water");
    }
}

}  // namespace

std::string RenderSortieSvg(const SortieFigure& figure) {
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
    svg.Text(kMarginLeft, 48.0, kAbout[0], "subheading");
    if (figure.terrain) svg.Text(kMarginLeft, 63.0, kAbout[1], "subheading");

    PanelPlan top{layout.top, true, "Top view, seen from above (north to the right)"};
    PanelPlan side{layout.side, false, "Side view, seen from the east"};
    if (layout.ridge) side.insets.push_back({&*layout.ridge, "inset 1"});
    if (layout.stickTop && layout.stickSide) {
        top.insets.push_back({&*layout.stickTop, "inset 2"});
        side.insets.push_back({&*layout.stickSide, "inset 2"});
    }
    DrawPanel(svg, top, 1, figure);
    DrawPanel(svg, side, 2, figure);
    DrawLegend(svg, layout.side.left + layout.side.width + kLegendGap, layout.top.top, figure);
    int clip = 3;
    if (layout.ridge) {
        PanelPlan ridge{*layout.ridge, false, "Inset 1: the ridge and the chase camera"};
        ridge.zoomedFrom = &layout.side;
        ridge.zoomedFromName = "side view";
        DrawPanel(svg, ridge, clip++, figure);
    }
    if (layout.stickTop && layout.stickSide) {
        PanelPlan stickTop{*layout.stickTop, true, "Inset 2: the stick, top view (salvos numbered)"};
        stickTop.zoomedFrom = &layout.top;
        stickTop.zoomedFromName = "top view";
        stickTop.numberSalvos = true;
        DrawPanel(svg, stickTop, clip++, figure);
        PanelPlan stickSide{*layout.stickSide, false, "Inset 2: the stick, side view"};
        stickSide.zoomedFrom = &layout.side;
        stickSide.zoomedFromName = "side view";
        stickSide.numberSalvos = true;
        DrawPanel(svg, stickSide, clip++, figure);
    }
    if (figure.track.empty() && figure.sticks.empty() && figure.probes.empty()) {
        svg.Text(layout.side.left + 10.0, layout.side.top + 20.0, "No positions were recorded.", "axis");
    }
    svg.Raw("</svg>\n");
    return svg.out;
}

std::string RenderSortieSvg(const std::vector<CallRecord>& calls) {
    return RenderSortieSvg(ExtractSortieFigure(calls));
}

std::string RenderSortieSvg(const World& game) { return RenderSortieSvg(ExtractSortieFigure(game)); }

}  // namespace sim
