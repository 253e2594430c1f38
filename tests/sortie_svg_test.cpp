// The sortie picture: a short flight through the real plug-in, then the
// figure's points and the SVG's aim markers checked against the call trace.
#include "sim/picture/sortie_svg.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <cstring>
#include <sstream>

#include "host/entry.h"
#include "host/natives.h"
#include "sim/language/sortie.h"
#include "tests/sim_fixture.h"

namespace {

// Over a ridge that blocks the chase camera, then out to sea for one stick.
const char* const kSortie = R"(
set frame 16ms
set clock 60000ms
set ground 20
add hill 0 -300 radius 220 height 109.5
set sea beyond 0 depth 40
set water 0
load
start
advance 300ms
enter bomber 7 at 0 -600 130 heading 0 speed 60
advance 300ms
press 47
advance 11000ms
press 69
advance 800ms
press 47
advance 400ms
unload
)";

// Crowds the marks: a slow aircraft, the bay, the views and the bomb types
// switched tick after tick, a turn, sticks, over a ridge by the coast.
const char* const kCrowdedSortie = R"(
set frame 16ms
set clock 60000ms
set ground 20
add hill 0 -100 radius 80 height 100
set sea beyond 60 depth 40
set water 0
load
start
advance 300ms
enter bomber 7 at 0 -300 130 heading 0 speed 20
advance 300ms
press 47
press 74
press 80
press 74
press 80
hold 74 for 1000ms
hold 80 for 1000ms
press 69
press 74
fly heading 30 speed 20
press 80
press 69
advance 2000ms
press 47
press 47
press 69
press 47
press 47
advance 400ms
unload
)";

// Straight and level, the bay open all the way: a short flight and a long
// fast one, drawn at a fine scale and at a coarse one.
const char* const kShortStraightSortie = R"(
set frame 16ms
set clock 60000ms
load
start
advance 300ms
enter bomber 7 at 0 -300 300 heading 0 speed 60
advance 300ms
press 47
advance 8000ms
press 47
advance 400ms
unload
)";
const char* const kLongStraightSortie = R"(
set frame 16ms
set clock 60000ms
load
start
advance 300ms
enter bomber 7 at 0 -9000 300 heading 0 speed 300
advance 300ms
press 47
advance 60000ms
press 47
advance 400ms
unload
)";

std::filesystem::path Source(const char* file) { return std::filesystem::path(SKYHATCH_SOURCE_DIR) / file; }

// Every text in an SVG as the picture's own estimate boxes it.
struct DrawnText {
    std::string text;
    sim::SortieTextBox box;
    std::string cls;
};

std::string Unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), plain);
    }
    return text;
}

// An attribute of the element that begins at the given place.
std::string Attribute(const std::string& svg, size_t element, const std::string& name) {
    size_t close = svg.find('>', element);
    size_t at = svg.find(" " + name + "=\"", element);
    if (at == std::string::npos || at > close) return "";
    at += name.size() + 3;
    return svg.substr(at, svg.find('"', at) - at);
}

std::vector<DrawnText> DrawnTexts(const std::string& svg) {
    std::vector<DrawnText> texts;
    for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        size_t from = svg.find('>', at) + 1;
        std::string text = Unescaped(svg.substr(from, svg.find("</text>", from) - from));
        std::string transform = Attribute(svg, at, "transform");  // rotate(ANGLE X Y)
        double rotate = transform.empty() ? 0.0 : std::stod(transform.substr(7));
        texts.push_back({text, sim::SortieTextExtent(std::stod(Attribute(svg, at, "x")), std::stod(Attribute(svg, at, "y")),
                                                     text, Attribute(svg, at, "class"),
                                                     Attribute(svg, at, "text-anchor"), rotate),
                         Attribute(svg, at, "class")});
    }
    return texts;
}

double Number(const std::string& svg, size_t element, const char* name) {
    return std::stod(Attribute(svg, element, name));
}

// The marks labels keep clear of, each as far as it is drawn: the track's
// points, the time marks, the event rings, the aim points and the sampled
// heights.
std::vector<sim::SortieTextBox> KeptClearMarks(const std::string& svg) {
    std::vector<sim::SortieTextBox> marks;
    for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const std::string cls = Attribute(svg, at, "class");
        if (svg.compare(at, 8, "<circle ") == 0 &&
            (cls == "trackpt" || cls == "aim" || cls.rfind("event-", 0) == 0)) {
            double x = Number(svg, at, "cx"), y = Number(svg, at, "cy"), r = Number(svg, at, "r");
            marks.push_back({x - r, y - r, x + r, y + r});
        } else if (svg.compare(at, 6, "<line ") == 0 && cls == "time") {
            double x1 = Number(svg, at, "x1"), y1 = Number(svg, at, "y1");
            double x2 = Number(svg, at, "x2"), y2 = Number(svg, at, "y2");
            marks.push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
        } else if (svg.compare(at, 9, "<polygon ") == 0 && cls.rfind("sample-", 0) == 0) {
            sim::SortieTextBox box{1e300, 1e300, -1e300, -1e300};
            std::istringstream points(Attribute(svg, at, "points"));
            double x = 0.0, y = 0.0;
            char comma = ',';
            while (points >> x >> comma >> y) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
            marks.push_back(box);
        }
    }
    return marks;
}

// The picture's panels as a reader finds them: a title begins one, and its
// scale lines, axis titles (along the foot, then up the side), the tick
// labels under it and its frame follow; the time marks and labels are those
// drawn inside the frame.
struct PicturePanel {
    std::string title;
    std::vector<std::string> scaleLines;
    std::vector<std::string> axisTitles;
    std::vector<std::string> alongTicks;
    sim::SortieTextBox frame{};
    bool framed = false;
    std::vector<sim::SortieTextBox> timeMarks;  // in the order drawn
    std::vector<std::string> labels;            // in the order placed
};

bool Within(const sim::SortieTextBox& frame, double x, double y) {
    return x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom;
}

std::vector<PicturePanel> Panels(const std::string& svg) {
    std::vector<PicturePanel> panels;
    std::vector<sim::SortieTextBox> times;
    std::vector<DrawnText> labels;
    for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const std::string cls = Attribute(svg, at, "class");
        if (svg.compare(at, 6, "<text ") == 0) {
            size_t from = svg.find('>', at) + 1;
            std::string text = Unescaped(svg.substr(from, svg.find("</text>", from) - from));
            if (cls == "title") {
                panels.emplace_back();
                panels.back().title = text;
            }
            if (cls == "label") {
                labels.push_back({text, sim::SortieTextExtent(Number(svg, at, "x"), Number(svg, at, "y"), text, cls,
                                                              Attribute(svg, at, "text-anchor"), 0.0), cls});
            }
            if (panels.empty() || (panels.back().framed && cls != "axis")) continue;
            if (cls == "scale") panels.back().scaleLines.push_back(text);
            if (cls == "axis") panels.back().axisTitles.push_back(text);
            if (cls == "tick" && Attribute(svg, at, "text-anchor") == "middle") panels.back().alongTicks.push_back(text);
        } else if (svg.compare(at, 6, "<rect ") == 0 && cls == "frame" && !panels.empty()) {
            double x = Number(svg, at, "x"), y = Number(svg, at, "y");
            panels.back().frame = {x, y, x + Number(svg, at, "width"), y + Number(svg, at, "height")};
            panels.back().framed = true;
        } else if (svg.compare(at, 6, "<line ") == 0 && cls == "time") {
            double x1 = Number(svg, at, "x1"), y1 = Number(svg, at, "y1");
            double x2 = Number(svg, at, "x2"), y2 = Number(svg, at, "y2");
            times.push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
        }
    }
    std::erase_if(panels, [](const PicturePanel& panel) { return !panel.framed; });
    for (PicturePanel& panel : panels) {
        for (const sim::SortieTextBox& mark : times) {
            if (Within(panel.frame, (mark.left + mark.right) / 2.0, (mark.top + mark.bottom) / 2.0))
                panel.timeMarks.push_back(mark);
        }
        for (const DrawnText& label : labels) {
            if (Within(panel.frame, (label.box.left + label.box.right) / 2.0, (label.box.top + label.box.bottom) / 2.0))
                panel.labels.push_back(label.text);
        }
    }
    return panels;
}

const PicturePanel* PanelTitled(const std::vector<PicturePanel>& panels, const std::string& start) {
    for (const PicturePanel& panel : panels) {
        if (panel.title.rfind(start, 0) == 0) return &panel;
    }
    return nullptr;
}

// A time mark's label: seconds, perhaps with tenths.
bool IsTime(const std::string& text) {
    size_t digits = text.find_first_not_of("0123456789.");
    return digits != std::string::npos && digits > 0 && text.substr(digits) == " s";
}

void ExpectSame(sim::Vec actual, sim::Vec expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

class SortieSvg : public SimTest {
protected:
    void Fly() {
        WriteConfig(kDefaultControls);
        std::string error;
        ASSERT_TRUE(FlySortie(kSortie, error)) << error;
    }
};

TEST_F(SortieSvg, FigureHoldsTheTracePointsAndTheSvgMarksEveryAim) {
    Fly();
    const sim::SortieFigure figure = sim::ExtractSortieFigure(sim::world.calls);

    // Every shot, salvo by salvo: A and B from the start arguments, T from the end.
    auto shootCalls = CallsNamed(kShoot);
    ASSERT_EQ(shootCalls.size(), 20u);
    ASSERT_EQ(figure.sticks.size(), 1u);
    const sim::SortieStick& stick = figure.sticks[0];
    ASSERT_EQ(stick.salvos.size(), 10u);
    size_t next = 0;
    for (const sim::SortieSalvo& salvo : stick.salvos) {
        ASSERT_EQ(salvo.shots.size(), 2u);
        for (const sim::SortieShot& shot : salvo.shots) {
            const sim::CallRecord& call = *shootCalls[next++];
            EXPECT_EQ(shot.sequence, call.sequence);
            ExpectSame(shot.from, call.ArgVec(0), "release point of shot " + std::to_string(next));
            ExpectSame(shot.to, call.ArgVec(3), "aim point of shot " + std::to_string(next));
        }
    }

    // The ground and water the game wrote agree with what the plug-in went on
    // to pass: the ground as the water query's height, the water as T.z.
    auto water = CallsNamed("GET_WATER_HEIGHT_NO_WAVES");
    ASSERT_EQ(water.size(), 1u);
    ASSERT_TRUE(stick.ground.has_value());
    ASSERT_TRUE(stick.water.has_value());
    EXPECT_EQ(*stick.ground, water[0]->Float(2));
    for (const sim::CallRecord* call : shootCalls) EXPECT_EQ(*stick.water, call->Float(5));

    // The track is every GET_ENTITY_COORDS result.
    auto coords = CallsNamed("GET_ENTITY_COORDS");
    ASSERT_EQ(figure.track.size(), coords.size());
    for (size_t i = 0; i < coords.size(); ++i) {
        const sim::CallRecord& call = *coords[i];
        ExpectSame(figure.track[i].position, call.ResultVec(), "track point " + std::to_string(i));
    }

    // Probe lines: endpoints from the probe's arguments, blocked and hit from
    // the result fetched for that probe's handle.
    std::map<int32_t, const sim::CallRecord*> resultOf;
    for (const sim::CallRecord* call : CallsNamed("GET_SHAPE_TEST_RESULT")) resultOf.emplace(call->Int(0), call);
    auto probeCalls = CallsNamed("START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE");
    ASSERT_EQ(figure.probes.size(), probeCalls.size());
    size_t blocked = 0;
    for (size_t i = 0; i < probeCalls.size(); ++i) {
        const sim::CallRecord& call = *probeCalls[i];
        const sim::SortieProbe& probe = figure.probes[i];
        std::string what = "probe " + std::to_string(i);
        ExpectSame(probe.from, call.ArgVec(0), what + " from");
        ExpectSame(probe.to, call.ArgVec(3), what + " to");
        const sim::CallRecord& result = *resultOf.at(call.ResultInt());
        ASSERT_EQ(result.outFloats.size(), 4u) << what;
        EXPECT_EQ(probe.blocked, result.outFloats[0] == 1.0f) << what;
        if (probe.blocked) {
            ++blocked;
            ExpectSame(probe.hit, {result.outFloats[1], result.outFloats[2], result.outFloats[3]}, what + " hit");
        }
    }
    EXPECT_GT(blocked, 0u) << "the ridge should block the chase camera";
    EXPECT_LT(blocked, probeCalls.size());

    // Re-attachments: the world points handed to GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS.
    auto offsets = CallsNamed("GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS");
    std::vector<sim::Vec> reattached;
    for (const sim::SortiePlacement& p : figure.placements) {
        if (p.kind == sim::CameraPlacement::Reattached) {
            ASSERT_TRUE(p.point.has_value());
            reattached.push_back(*p.point);
        }
    }
    ASSERT_FALSE(offsets.empty());
    ASSERT_EQ(reattached.size(), offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        ExpectSame(reattached[i], offsets[i]->ArgVec(1), "re-attachment " + std::to_string(i));
    }

    // The SVG: an aim marker at each T's place in every view that shows the stick.
    const std::string svg = sim::RenderSortieSvg(figure);
    EXPECT_EQ(svg, sim::RenderSortieSvg(sim::world.calls));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 "), std::string::npos);
    const sim::SortieLayout layout = sim::LayOutSortieFigure(figure);
    ASSERT_TRUE(layout.sticks.size() == 1 && layout.ridge);
    struct View {
        const char* name;
        const sim::SortiePanel& panel;
        bool top;
    } views[] = {{"top", layout.top, true},
                 {"side", layout.side, false},
                 {"stick top", layout.sticks[0].top, true},
                 {"stick side", layout.sticks[0].side, false}};
    for (const View& view : views) {
        for (const sim::CallRecord* call : shootCalls) {
            double x = view.panel.X(call->Float(4));
            double y = view.panel.Y(view.top ? call->Float(3) : call->Float(5));
            EXPECT_TRUE(view.panel.Contains(x, y)) << view.name << " view leaves out shot " << call->sequence;
            std::string marker =
                "<circle class=\"aim\" cx=\"" + sim::SvgNumber(x) + "\" cy=\"" + sim::SvgNumber(y) + "\"";
            EXPECT_NE(svg.find(marker), std::string::npos) << view.name << " view: no " << marker;
        }
    }
}

// What a player sees change, in the order of its calls, each at the
// aircraft's recorded position nearest in time.
TEST_F(SortieSvg, EventsComeFromTheirCallsAtTheRecordedTrack) {
    Fly();
    const sim::SortieFigure figure = sim::ExtractSortieFigure(sim::world);
    using K = sim::SortieEventKind;
    struct Expected {
        K kind;
        const char* call;
    } expected[] = {{K::ChaseView, "ATTACH_CAM_TO_VEHICLE_BONE"},
                    {K::BayOpened, "OPEN_BOMB_BAY_DOORS"},
                    {K::BayClosed, "CLOSE_BOMB_BAY_DOORS"},
                    {K::GameCamera, "RENDER_SCRIPT_CAMS"}};
    ASSERT_EQ(figure.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const sim::SortieEvent& event = figure.events[i];
        EXPECT_EQ(event.kind, expected[i].kind) << i;
        bool fromItsCall = false;
        for (const sim::CallRecord* call : CallsNamed(expected[i].call)) fromItsCall |= call->sequence == event.sequence;
        EXPECT_TRUE(fromItsCall) << i << ": not a " << expected[i].call;
        ASSERT_TRUE(event.position.has_value()) << i;
        bool onTrack = false;
        for (const sim::SortieTrackPoint& p : figure.track) {
            onTrack |= p.position.x == event.position->x && p.position.y == event.position->y &&
                       p.position.z == event.position->z;
        }
        EXPECT_TRUE(onTrack) << i;
    }
    ASSERT_TRUE(figure.terrain.has_value());
    EXPECT_EQ(figure.terrain->groundBase, 20.0f);
    ASSERT_EQ(figure.terrain->hills.size(), 1u);
}

// No text lies over another, every one inside the picture, as their boxes
// are estimated from font size and characters; in the demo, the turn and the
// straight flights no time or event label had to be left out for want of room.
struct Crowd {
    const char* name;
    const char* file;    // under the source tree, or
    const char* script;  // the script itself
    bool everyLabel;
    bool straight;  // the track is straight in the top and the side view
    std::vector<std::string> events;  // the event labels of those views, in order
};
const Crowd kCrowds[] = {
    {"demo", "sim/sorties/demo.sortie", nullptr, true, true,
     {"chase view, bay opened", "bomb type: Cluster", "bay view", "chase view", "bay closed, game camera"}},
    {"turn", "sim/sorties/turn.sortie", nullptr, true, false, {"chase view, bay opened", "bay closed, game camera"}},
    {"crowded", nullptr, kCrowdedSortie, false, false, {}},
    {"short_straight", nullptr, kShortStraightSortie, true, true, {"chase view, bay opened", "bay closed, game camera"}},
    {"long_straight", nullptr, kLongStraightSortie, true, true, {"chase view, bay opened", "bay closed, game camera"}},
};

void PrintTo(const Crowd& row, std::ostream* os) { *os << row.name; }

class SortieSvgLabels : public SimTest, public ::testing::WithParamInterface<Crowd> {
protected:
    // The row's sortie flown, and its picture.
    std::string Picture() {
        const Crowd& row = GetParam();
        WriteConfig(kDefaultControls);
        std::string error;
        EXPECT_TRUE(FlySortie(row.file ? ReadFile(Source(row.file)) : std::string(row.script), error)) << error;
        return sim::RenderSortieSvg(sim::world);
    }
};

TEST_P(SortieSvgLabels, NoTwoTextsOverlap) {
    const Crowd& row = GetParam();
    const std::string svg = Picture();
    const sim::SortieLayout layout = sim::LayOutSortieFigure(sim::ExtractSortieFigure(sim::world));
    const std::vector<DrawnText> texts = DrawnTexts(svg);
    ASSERT_GT(texts.size(), 50u);
    for (size_t i = 0; i < texts.size(); ++i) {
        const sim::SortieTextBox& a = texts[i].box;
        EXPECT_TRUE(a.left >= 0.0 && a.top >= 0.0 && a.right <= layout.width && a.bottom <= layout.height)
            << "'" << texts[i].text << "' leaves the picture";
        for (size_t j = i + 1; j < texts.size(); ++j) {
            EXPECT_FALSE(a.Overlaps(texts[j].box)) << "'" << texts[i].text << "' overlaps '" << texts[j].text << "'";
        }
    }
    if (!row.everyLabel) return;
    // One label per time mark (the legend shows one mark more), and the
    // bay's closing named in the top and the side view.
    size_t marks = 0, timeLabels = 0, closings = 0;
    for (size_t at = svg.find("<line class=\"time\""); at != std::string::npos; at = svg.find("<line class=\"time\"", at + 1))
        ++marks;
    for (const DrawnText& text : texts) {
        timeLabels += IsTime(text.text);
        closings += text.text.find("bay closed") != std::string::npos;
    }
    EXPECT_EQ(timeLabels + 1, marks);
    EXPECT_GE(closings, 2u);
}

// A label goes where it hides none of the marks it names or sits beside:
// the track's points, the time marks, the event rings, the aim points, the
// sampled heights. Only the note that A and B coincide has its one place, at
// the panel's top right corner, whatever lies there.
TEST_P(SortieSvgLabels, LabelsKeepClearOfTheMarks) {
    const std::string svg = Picture();
    const std::vector<sim::SortieTextBox> marks = KeptClearMarks(svg);
    ASSERT_GT(marks.size(), 50u);
    size_t labels = 0;
    for (const DrawnText& text : DrawnTexts(svg)) {
        if (text.cls != "label" || text.text.rfind("A and B coincide", 0) == 0) continue;
        ++labels;
        for (const sim::SortieTextBox& mark : marks) {
            EXPECT_FALSE(text.box.Overlaps(mark))
                << "'" << text.text << "' lies over a mark at " << mark.left << ", " << mark.top;
        }
    }
    EXPECT_GE(labels, 4u);
}

// Time marks stand about 90 px apart: the step of the game clock between
// them (1, 2 or 5 times a power of ten, or 15 s) is the least that sets them
// at least 90 px apart, so they are less than two and a half times that
// apart. On a straight track none is left out: a mark at every multiple of
// the step from the first recorded position to the last.
TEST_P(SortieSvgLabels, TimeMarksStandAbout90PxApartAndAStraightTrackKeepsThemAll) {
    const Crowd& row = GetParam();
    if (!row.straight) return;
    const std::vector<PicturePanel> panels = Panels(Picture());
    const std::vector<const sim::CallRecord*> track = CallsNamed("GET_ENTITY_COORDS");
    ASSERT_FALSE(track.empty());
    for (const char* view : {"Top view", "Side view"}) {
        const PicturePanel* panel = PanelTitled(panels, view);
        ASSERT_NE(panel, nullptr) << view;
        uint64_t step = 0;
        for (const std::string& line : panel->scaleLines) {
            const std::string every = "time marks every ";
            size_t at = line.find(every);
            if (at != std::string::npos) step = std::llround(std::stod(line.substr(at + every.size())) * 1000.0);
        }
        ASSERT_GT(step, 0u) << view << ": no scale line names the time marks";

        std::vector<uint64_t> expected, labelled;
        for (uint64_t ms = (track.front()->clockMs + step - 1) / step * step; ms <= track.back()->clockMs; ms += step)
            expected.push_back(ms);
        for (const std::string& label : panel->labels) {
            if (IsTime(label)) labelled.push_back(std::llround(std::stod(label) * 1000.0));
        }
        ASSERT_GE(expected.size(), 2u) << view;
        EXPECT_EQ(labelled, expected) << view;
        ASSERT_EQ(panel->timeMarks.size(), expected.size()) << view;

        const sim::SortieTextBox &first = panel->timeMarks.front(), &last = panel->timeMarks.back();
        const double dx = (last.left + last.right - first.left - first.right) / 2.0;
        const double dy = (last.top + last.bottom - first.top - first.bottom) / 2.0;
        const double apart = std::sqrt(dx * dx + dy * dy) / static_cast<double>(panel->timeMarks.size() - 1);
        EXPECT_GE(apart, 90.0) << view << ", every " << step << " ms";
        EXPECT_LT(apart, 225.0) << view << ", every " << step << " ms";
    }
}

// "1 px = 2.5 m along y, 1 m in z" speaks of the axes its panel's titles name.
TEST_P(SortieSvgLabels, EachScaleLineNamesItsOwnAxes) {
    const std::vector<PicturePanel> panels = Panels(Picture());
    ASSERT_GE(panels.size(), 2u);
    for (const PicturePanel& panel : panels) {
        ASSERT_EQ(panel.axisTitles.size(), 2u) << panel.title;
        ASSERT_FALSE(panel.scaleLines.empty()) << panel.title;
        const std::string& line = panel.scaleLines[0];
        const char along = panel.axisTitles[0][0], across = panel.axisTitles[1][0];
        EXPECT_EQ(line.rfind("1 px = ", 0), 0u) << panel.title << ": " << line;
        if (line.find(" on both axes") != std::string::npos) {
            EXPECT_NE(across, 'z') << panel.title << ": " << line << ", but it is a side view";
            continue;
        }
        EXPECT_NE(line.find(std::string(" m along ") + along + ", "), std::string::npos) << panel.title << ": " << line;
        EXPECT_NE(line.find(std::string(" m in ") + across), std::string::npos) << panel.title << ": " << line;
    }
}

// Each event is named where it happened, in the top view and the side view;
// events of one place share a label.
TEST_P(SortieSvgLabels, EventsCarryTheirNames) {
    const Crowd& row = GetParam();
    if (row.events.empty()) return;
    const std::vector<PicturePanel> panels = Panels(Picture());
    for (const char* view : {"Top view", "Side view"}) {
        const PicturePanel* panel = PanelTitled(panels, view);
        ASSERT_NE(panel, nullptr) << view;
        size_t next = 0;
        for (const std::string& label : panel->labels) next += next < row.events.size() && label == row.events[next];
        EXPECT_EQ(next, row.events.size()) << view << ": no label '" << row.events[std::min(next, row.events.size() - 1)]
                                           << "' after the ones before it";
    }
}

INSTANTIATE_TEST_SUITE_P(Sorties, SortieSvgLabels, ::testing::ValuesIn(kCrowds),
                         [](const ::testing::TestParamInfo<Crowd>& sortie) { return std::string(sortie.param.name); });

// The top views have one scale on both axes, so a turn of 45 degrees to the
// left is drawn at 45 degrees: north-west is up and to the right.
TEST_F(SortieSvg, TheTurnIsDrawnTrueToItsHeading) {
    WriteConfig(kDefaultControls);
    std::string error;
    ASSERT_TRUE(FlySortie(ReadFile(Source("sim/sorties/turn.sortie")), error)) << error;
    const sim::SortieFigure figure = sim::ExtractSortieFigure(sim::world);
    const sim::SortieLayout layout = sim::LayOutSortieFigure(figure);
    ASSERT_EQ(layout.sticks.size(), 1u);
    for (const sim::SortiePanel* panel : {&layout.top, &layout.sticks[0].top}) {
        EXPECT_EQ(panel->hMetresPerPixel, panel->vMetresPerPixel);
    }
    // After the turn: the track's last points, well past it.
    ASSERT_GT(figure.track.size(), 20u);
    const sim::Vec a = figure.track[figure.track.size() - 20].position, b = figure.track.back().position;
    ASSERT_GT(b.y - a.y, 50.0f);
    const double dx = layout.top.X(b.y) - layout.top.X(a.y), dy = layout.top.Y(b.x) - layout.top.Y(a.x);
    EXPECT_GT(dx, 0.0);
    EXPECT_NEAR(-dy / dx, 1.0, 0.01) << "drawn at the wrong angle: " << dx << ", " << dy;
}

// A track of 2000 m fills the top view's 1000 px at 2 m a pixel exactly:
// the axis is taken as it is, 0 to 2000 m in 1000 px, not widened to the
// next scale.
TEST_F(SortieSvg, AnAxisWhoseDataExactlyFitsIsTakenAsItIs) {
    sim::SimVehicle& bomber = EnterBomber(kBomber, {0.0f, 0.0f, 100.0f});
    GET_ENTITY_COORDS(kBomber, true);
    bomber.position.y = 2000.0f;
    GET_ENTITY_COORDS(kBomber, true);
    const std::vector<PicturePanel> panels = Panels(sim::RenderSortieSvg(sim::world.calls));
    const PicturePanel* top = PanelTitled(panels, "Top view");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->frame.right - top->frame.left, 1000.0);
    ASSERT_FALSE(top->scaleLines.empty());
    EXPECT_EQ(top->scaleLines[0].rfind("1 px = 2 m ", 0), 0u) << top->scaleLines[0];
    ASSERT_FALSE(top->alongTicks.empty());
    EXPECT_EQ(top->alongTicks.front(), "0");
    EXPECT_EQ(top->alongTicks.back(), "2000");
}

// A trace is drawn whatever it holds: a track out to where no scale reaches
// still gives the whole picture, in a bounded time and size.
TEST_F(SortieSvg, ATrackBeyondEveryScaleStillGivesADocument) {
    struct Row {
        const char* what;
        float y;
    } rows[] = {{"more ticks than memory holds", 1.0e20f}, {"wider than a count holds", 3.0e38f}};
    for (const Row& row : rows) {
        sim::World game;
        game.terrain.groundBase = 20.0f;
        for (float y : {0.0f, 500.0f, row.y}) {
            sim::CallRecord call;
            call.native = sim::Index(sim::NativeId::GET_ENTITY_COORDS);
            call.args = {kBomber, 0};
            for (size_t slot = 0; slot < 3; ++slot) call.result[slot] = sim::FloatBits(slot == 1 ? y : 130.0f);
            game.calls.push_back(call);
        }
        const std::string svg = sim::RenderSortieSvg(game);
        EXPECT_LT(svg.size(), 1000000u) << row.what;
        EXPECT_EQ(svg.compare(svg.size() - 7, 7, "</svg>\n"), 0) << row.what;
    }
}

TEST_F(SortieSvg, NumbersAreFixedTwoDecimals) {
    struct Row {
        double value;
        const char* text;
    } rows[] = {
        {0.0, "0.00"},         {-0.004, "0.00"},          {-0.5, "-0.50"},
        {2.5, "2.50"},         {-1400.126, "-1400.13"},   {99.999, "100.00"},
        {std::nan(""), "0.00"}, {1e300, "0.00"},
    };
    for (const Row& row : rows) EXPECT_EQ(sim::SvgNumber(row.value), row.text) << row.value;
}

TEST_F(SortieSvg, AnEmptyTraceStillGivesADocument) {
    const std::string svg = sim::RenderSortieSvg(std::vector<sim::CallRecord>{});
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("No positions were recorded."), std::string::npos);
    EXPECT_EQ(svg.compare(svg.size() - 7, 7, "</svg>\n"), 0);
}

}  // namespace
