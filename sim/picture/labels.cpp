// Places the labels a drawn scene wants, clear of the texts and marks before them.
#include "sim/picture/labels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace sim {

namespace picture {

namespace {

constexpr double kLabelPad = 1.5;    // around a label's box, kept free too
constexpr double kLeaderFrom = 12.0;  // a label farther than this from its anchor gets a leader line
// The steps of the search across a panel, for a label with no free place
// near its mark: across and down.
constexpr double kSearchStepX = 5.0, kSearchStepY = 3.0;
// Farther from its mark than this a label would be read as another's.
constexpr double kReach = 160.0;

struct Segment {
    Pixel a, b;
};

// Whether the line from a to b passes through the box: what is left of it
// once cut to each of the box's sides in turn.
bool Crosses(const TextBox& box, Pixel a, Pixel b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double from = 0.0, to = 1.0;
    // The part of the line on the inner side of one edge: p * t <= q.
    auto inside = [&](double p, double q) {
        if (p == 0.0) return q >= 0.0;
        const double t = q / p;
        if (p < 0.0) from = std::max(from, t);
        else to = std::min(to, t);
        return from <= to;
    };
    return inside(-dx, a.x - box.left) && inside(dx, box.right - a.x) && inside(-dy, a.y - box.top) &&
           inside(dy, box.bottom - a.y);
}

// Leaders that start this close together fan out from one mark: where they
// cross, they cross on it.
constexpr double kOneStart = 3.0;

// Whether two leaders cross, not merely meet at an end they share or fan out
// from one mark: each one's ends lie on either side of the other.
bool Cross(const Segment& p, const Segment& q) {
    if (std::hypot(p.a.x - q.a.x, p.a.y - q.a.y) < kOneStart) return false;
    auto side = [](Pixel a, Pixel b, Pixel c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    const double d1 = side(q.a, q.b, p.a), d2 = side(q.a, q.b, p.b);
    const double d3 = side(p.a, p.b, q.a), d4 = side(p.a, p.b, q.b);
    return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

TextBox Extent(const Segment& s) {
    return {std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y)};
}
bool Touches(const TextBox& a, const TextBox& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Boxes or lines filed by the square cells of the page they reach, so that a
// label tried in many places looks only at what lies near each. What reaches
// over very many cells (a long line, a mark far off the page) is looked at
// every time instead.
template <typename Item>
class Buckets {
public:
    void Add(const Item& item, const TextBox& extent) {
        const uint32_t index = static_cast<uint32_t>(items.size());
        items.push_back(item);
        extents.push_back(extent);
        const CellRange range = Cells(extent);
        if (!range.valid || range.Count() > kMostCells) {
            wide.push_back(index);
            return;
        }
        for (int64_t y = range.top; y <= range.bottom; ++y) {
            for (int64_t x = range.left; x <= range.right; ++x) cells[Key(x, y)].push_back(index);
        }
    }

    // Whether any item whose extent touches the box answers yes.
    template <typename Test>
    bool Any(const TextBox& box, Test test) const {
        for (uint32_t index : wide) {
            if (Touches(extents[index], box) && test(items[index])) return true;
        }
        const CellRange range = Cells(box);
        if (!range.valid) return false;
        for (int64_t y = range.top; y <= range.bottom; ++y) {
            for (int64_t x = range.left; x <= range.right; ++x) {
                const auto found = cells.find(Key(x, y));
                if (found == cells.end()) continue;
                for (uint32_t index : found->second) {
                    if (Touches(extents[index], box) && test(items[index])) return true;
                }
            }
        }
        return false;
    }

private:
    static constexpr double kCell = 32.0;
    static constexpr int64_t kMostCells = 256;
    struct CellRange {
        bool valid = false;
        int64_t left = 0, top = 0, right = 0, bottom = 0;
        int64_t Count() const { return (right - left + 1) * (bottom - top + 1); }
    };
    static CellRange Cells(const TextBox& box) {
        constexpr double kFar = 1.0e7;  // pixels: farther off, a box is no page's
        if (!(std::fabs(box.left) < kFar && std::fabs(box.right) < kFar && std::fabs(box.top) < kFar &&
              std::fabs(box.bottom) < kFar))
            return {};
        auto cell = [](double v) { return static_cast<int64_t>(std::floor(v / kCell)); };
        return {true, cell(box.left), cell(box.top), cell(box.right), cell(box.bottom)};
    }
    static uint64_t Key(int64_t x, int64_t y) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    }

    std::vector<Item> items;
    std::vector<TextBox> extents;
    std::vector<uint32_t> wide;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
};

// What a label must keep clear of: every text so far, the marks, and the
// leaders of the labels before it, which no other leader crosses.
struct Taken {
    Buckets<TextBox> texts;
    Buckets<TextBox> marks;
    Buckets<Segment> lines;  // marks drawn as lines, and the leaders
    std::vector<Segment> leaders;

    void AddText(const TextBox& box) { texts.Add(box, box); }
    void AddLine(const Segment& line) { lines.Add(line, Extent(line)); }

    bool CoversText(const TextBox& box) const {
        return texts.Any(box, [&](const TextBox& other) { return box.Overlaps(other); });
    }
    bool CoversMark(const TextBox& box) const {
        return marks.Any(box, [&](const TextBox& other) { return box.Overlaps(other); }) ||
               lines.Any(box, [&](const Segment& line) { return Crosses(box, line.a, line.b); });
    }
    bool LeaderCrossesLeader(const Segment& leader) const {
        for (const Segment& other : leaders) {
            if (Cross(leader, other)) return true;
        }
        return false;
    }
    bool LeaderCrossesText(const Segment& leader) const {
        return texts.Any(Extent(leader), [&](const TextBox& box) { return Crosses(box, leader.a, leader.b); });
    }
};

// The places across the bounds a label of this size may take within reach
// of its anchor, nearest first: for a label whose own places are all taken.
std::vector<Pixel> PlacesAcross(const TextBox& bounds, Pixel anchor, double width, double height) {
    std::vector<std::pair<double, Pixel>> places;
    const double top = std::max(bounds.top, anchor.y - kReach - height), bottom = std::min(bounds.bottom, anchor.y + kReach + height);
    const double left = std::max(bounds.left, anchor.x - kReach - width), right = std::min(bounds.right, anchor.x + kReach + width);
    for (double y = top; y + height <= bottom; y += kSearchStepY) {
        for (double x = left; x + width <= right; x += kSearchStepX) {
            const double dx = anchor.x - std::clamp(anchor.x, x, x + width);
            const double dy = anchor.y - std::clamp(anchor.y, y, y + height);
            const double distance = dx * dx + dy * dy;
            if (distance <= kReach * kReach) places.push_back({distance, {x, y}});
        }
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Pixel> ordered;
    ordered.reserve(places.size());
    for (const auto& place : places) ordered.push_back(place.second);
    return ordered;
}

// How strict a place is taken: a label never covers a text or a mark, and
// its leader never crosses another leader; at first its leader crosses no
// text either, then it may pass under texts (leaders are drawn below the
// labels, whose halo hides them).
enum class Strictness { Clear, LeaderUnderTexts };

// The label at the first of its places free at the first strictness; else
// at the nearest place inside the bounds and within reach of its anchor
// free at the first strictness that has one. A place is moved sideways into
// the bounds, never up or down; a label set off from its anchor gets a
// leader line. Nothing when no place is free: a label left out hides no mark.
void Place(const WantedLabel& label, const TextBox& bounds, Taken& taken, std::vector<SvgElement>& leaders,
           std::vector<SvgElement>& out) {
    const double width = TextWidth(label.text, TextClass::Label), height = LineHeight(TextClass::Label);
    auto tryAt = [&](Pixel place, Strictness strictness) {
        double left = std::min(std::max(place.x, bounds.left), bounds.right - width);
        if (left < bounds.left || place.y < bounds.top || place.y + height > bounds.bottom) return false;
        TextBox box{left - kLabelPad, place.y - kLabelPad, left + width + kLabelPad, place.y + height + kLabelPad};
        if (taken.CoversText(box) || taken.CoversMark(box)) return false;
        const Pixel anchor = label.anchor;
        Pixel near{std::min(std::max(anchor.x, left), left + width),
                   std::min(std::max(anchor.y, place.y), place.y + height)};
        double dx = near.x - anchor.x, dy = near.y - anchor.y;
        const Segment line{anchor, near};
        const bool leader = dx * dx + dy * dy > kLeaderFrom * kLeaderFrom;
        if (leader && strictness == Strictness::Clear && taken.LeaderCrossesText(line)) return false;
        if (leader && taken.LeaderCrossesLeader(line)) return false;
        if (leader) {
            leaders.emplace_back(SvgLine{anchor, near, ClassName(MarkClass::Leader)});
            taken.leaders.push_back(line);
            taken.AddLine(line);
        }
        SvgText text{{left, place.y + Ascent(TextClass::Label)}, label.text, ClassName(TextClass::Label),
                     Anchor::Start, 0.0};
        taken.AddText(MeasureText(text));
        out.emplace_back(std::move(text));
        return true;
    };
    for (Pixel place : label.places) {
        if (tryAt(place, Strictness::Clear)) return;
    }
    const std::vector<Pixel> across = PlacesAcross(bounds, label.anchor, width, height);
    for (Strictness strictness : {Strictness::Clear, Strictness::LeaderUnderTexts}) {
        for (Pixel place : across) {
            if (tryAt(place, strictness)) return;
        }
    }
}

}  // namespace

std::vector<Pixel> PlacesAround(Pixel mark, double radius, const std::string& text, Side first, RowStart start) {
    const bool below = first == Side::Below, rightFirst = start == RowStart::Right;
    const double w = TextWidth(text, TextClass::Label), h = LineHeight(TextClass::Label);
    const double gap = radius + 3.0, row = h + 3.0;
    std::vector<Pixel> places;
    for (int k = 0; k < 8; ++k) {
        for (int side = 0; side < 2; ++side) {
            bool down = (side == 0) == below;
            double y = down ? mark.y + gap + k * row : mark.y - gap - h - k * row;
            if (rightFirst) places.push_back({mark.x + gap, y});
            places.push_back({mark.x - w / 2.0, y});
            if (!rightFirst) places.push_back({mark.x + gap, y});
            places.push_back({mark.x - gap - w, y});
            if (k >= 2) {
                places.push_back({mark.x + 2.0 * gap + w, y});
                places.push_back({mark.x - 2.0 * gap - 2.0 * w, y});
            }
        }
        if (k == 0) {
            places.push_back({mark.x + gap + 3.0, mark.y - h / 2.0});
            places.push_back({mark.x - gap - 3.0 - w, mark.y - h / 2.0});
        }
    }
    return places;
}

std::vector<SvgElement> PlaceLabels(const Scene& scene) {
    std::vector<SvgElement> out;
    Taken taken;
    for (const Scene::Item& item : scene.Items()) {
        if (const SvgElement* element = std::get_if<SvgElement>(&item)) {
            if (const SvgText* text = std::get_if<SvgText>(element)) taken.AddText(MeasureText(*text));
            out.push_back(*element);
        } else if (const Scene::KeptClear* mark = std::get_if<Scene::KeptClear>(&item)) {
            taken.marks.Add(mark->box, mark->box);
        } else if (const Scene::KeptClearLine* line = std::get_if<Scene::KeptClearLine>(&item)) {
            taken.AddLine({line->from, line->to});
        } else if (const Scene::LabelGroup* group = std::get_if<Scene::LabelGroup>(&item)) {
            // A group's leaders go under all of its labels.
            std::vector<SvgElement> leaders, labels;
            for (const WantedLabel& label : group->labels) Place(label, group->bounds, taken, leaders, labels);
            out.insert(out.end(), leaders.begin(), leaders.end());
            out.insert(out.end(), labels.begin(), labels.end());
        }
    }
    return out;
}

}  // namespace picture

}  // namespace sim
