// Places the labels a drawn scene wants, clear of the texts and marks before them.
#include "sim/picture/labels.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace picture {

namespace {

constexpr double kLabelPad = 1.5;    // around a label's box, kept free too
constexpr double kLeaderFrom = 12.0;  // a label farther than this from its anchor gets a leader line

bool Covers(const TextBox& box, const std::vector<TextBox>& taken) {
    for (const TextBox& other : taken) {
        if (box.Overlaps(other)) return true;
    }
    return false;
}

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

// What a label must keep clear of: every text so far, and the marks.
struct Taken {
    std::vector<TextBox> texts;
    std::vector<TextBox> marks;
    std::vector<std::pair<Pixel, Pixel>> lines;

    bool CoversMark(const TextBox& box) const {
        if (Covers(box, marks)) return true;
        for (const auto& [a, b] : lines) {
            if (Crosses(box, a, b)) return true;
        }
        return false;
    }
};

// The label at the first of its places that covers no text, and if it can,
// no mark either. A place is moved sideways into the bounds, never up or
// down; a label set off from its anchor gets a leader line. Nothing when no
// place is free.
void Place(const WantedLabel& label, const TextBox& bounds, Taken& taken, std::vector<SvgElement>& out) {
    const double width = TextWidth(label.text, TextClass::Label), height = LineHeight(TextClass::Label);
    for (int pass = 0; pass < 2; ++pass) {
        for (Pixel place : label.places) {
            double left = std::min(std::max(place.x, bounds.left), bounds.right - width);
            if (left < bounds.left || place.y < bounds.top || place.y + height > bounds.bottom) continue;
            TextBox box{left - kLabelPad, place.y - kLabelPad, left + width + kLabelPad,
                              place.y + height + kLabelPad};
            if (Covers(box, taken.texts) || (pass == 0 && taken.CoversMark(box))) continue;
            const Pixel anchor = label.anchor;
            Pixel near{std::min(std::max(anchor.x, left), left + width),
                       std::min(std::max(anchor.y, place.y), place.y + height)};
            double dx = near.x - anchor.x, dy = near.y - anchor.y;
            if (label.leader && dx * dx + dy * dy > kLeaderFrom * kLeaderFrom)
                out.emplace_back(SvgLine{anchor, near, ClassName(MarkClass::Leader)});
            SvgText text{{left, place.y + Ascent(TextClass::Label)}, label.text, ClassName(TextClass::Label),
                         Anchor::Start, 0.0};
            taken.texts.push_back(MeasureText(text));
            out.emplace_back(std::move(text));
            return;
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
            if (const SvgText* text = std::get_if<SvgText>(element)) taken.texts.push_back(MeasureText(*text));
            out.push_back(*element);
        } else if (const Scene::KeptClear* mark = std::get_if<Scene::KeptClear>(&item)) {
            taken.marks.push_back(mark->box);
        } else if (const Scene::KeptClearLine* line = std::get_if<Scene::KeptClearLine>(&item)) {
            taken.lines.emplace_back(line->from, line->to);
        } else if (const Scene::LabelGroup* group = std::get_if<Scene::LabelGroup>(&item)) {
            for (const WantedLabel& label : group->labels) Place(label, group->bounds, taken, out);
        }
    }
    return out;
}

}  // namespace picture

}  // namespace sim
