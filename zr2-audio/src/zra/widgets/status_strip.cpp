/*
 * Lays out two rows of child widgets in a strip whose height counts as 64 row units, so one unit
 * is height / 64 pixels. Adding a cell, changing a width and resizing the strip all end in
 * layoutRow, which works out the child rectangles again from the two cell lists. The lists hold
 * plain pointers, so a child that leaves the strip must lose its cells before the next layout.
 */
#include "zra/widgets/status_strip.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace kvui {

namespace {

int roundHalfAway(double v) {
    return int(std::lround(v));
}

// The cell's rectangle for a left edge x (row units) at k pixels a unit.
qk::RectT<int> cellRect(double x, double width, double k) {
    // Both edges are rounded and the width is their difference, so cells that touch in row units
    // also touch in pixels. At k = 1.5, x = 25 and width 25 give left 38 (from 37.5), right 75 and
    // so width 37.
    const int left = roundHalfAway(x * k);
    return {left, roundHalfAway(StatusStrip::kTop * k), roundHalfAway((x + width) * k) - left,
            roundHalfAway(StatusStrip::kControlHeight * k)};
}

} // namespace

StatusStrip::StatusStrip() {
    setPaintNoBackground(true);
}

void StatusStrip::add(std::vector<Cell>& row, zr::ZRWidget* widget, double width, double gap) {
    if (widget == nullptr) return;
    if (widget->getParent() != this) addChildRelative(widget, zr::WidgetZRel::Before, nullptr);
    row.push_back({widget, width, gap});
    layoutRow();
}

void StatusStrip::addLeft(zr::ZRWidget* widget, double width, double gap) {
    add(left, widget, width, gap);
}

void StatusStrip::addRight(zr::ZRWidget* widget, double width, double gap) {
    add(right, widget, width, gap);
}

bool StatusStrip::setCellWidth(const zr::ZRWidget* widget, double width) {
    for (std::vector<Cell>* row : {&left, &right})
        for (Cell& cell : *row) {
            if (cell.widget != widget) continue;
            if (cell.width == width) return false;
            cell.width = width;
            layoutRow();
            return true;
        }
    return false;
}

double StatusStrip::roomFor(const zr::ZRWidget* widget) const {
    for (const Cell& cell : left)
        if (cell.widget == widget) return cell.width;
    const double k = double(getRect().h) / kRowUnits;
    double r = k > 0 ? double(getRect().w) / k - kMargin : 0;
    for (size_t i = 0; i < right.size(); ++i) {
        const Cell& cell = right[i];
        if (cell.widget != widget) {
            r -= cell.width + cell.gap;
            continue;
        }
        if (i + 1 < right.size() || k <= 0) return cell.width;
        // The last left cell's gap is left out, as the asking cell's own gap separates the rows.
        // In a 1280 x 64 strip, left cells of 100 and 80 with gaps of 10 end at 214; a lone right
        // cell with gap 12 then has 1256 - 214 - 12 = 1030.
        double leftEnd = kMargin;
        for (size_t j = 0; j < left.size(); ++j)
            leftEnd += left[j].width + (j + 1 < left.size() ? left[j].gap : 0.0);
        return std::max(r - leftEnd - cell.gap, 0.0);
    }
    return 0;
}

void StatusStrip::layoutRow() {
    const double k = double(getRect().h) / kRowUnits;
    // Without a height there is no scale; the cells are placed once onResized brings one.
    if (k <= 0) return;
    double x = kMargin;
    for (const Cell& cell : left) {
        cell.widget->setRect(cellRect(x, cell.width, k));
        x += cell.width + cell.gap;
    }
    double r = double(getRect().w) / k - kMargin;
    // The first right cell is the outermost. At 1280 x 64 the row starts from 1256, so width 100
    // and gap 10 put that cell at 1156 and end the next one at 1146.
    for (const Cell& cell : right) {
        const double cx = r - cell.width;
        cell.widget->setRect(cellRect(cx, cell.width, k));
        r = cx - cell.gap;
    }
}

// The test depends on the template parameter, so a base without getStripScale still compiles and
// yields 0.
template <typename Base> float pinnedScaleOf(const Base& strip) {
    if constexpr (requires { strip.getStripScale(); }) return strip.getStripScale();
    else return 0.0f;
}

float StatusStrip::pinnedScale() const {
    return pinnedScaleOf<StatusStripBase>(*this);
}

float StatusStrip::childUIScale() const {
    const float scale = pinnedScale();
    // With the default factor of about 0.867, a pushed scale of 2 gives about 1.73.
    return (scale > 0 ? scale : uiScale) * float(heightFactor);
}

void StatusStrip::onResized(qk::Vec2T<int> oldSize) {
    StatusStripBase::onResized(oldSize);
    layoutRow();
}

void StatusStrip::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    list->beginPath();
    list->rect(0, 0, float(getRect().w), float(getRect().h));
    list->fillPath(qk::Color(0xFF000000u), 0);
}

void StatusStrip::onChildRemove(zr::ZRWidget* child, zr::InvokeInfo info) {
    // The cells only refer to children: a child that leaves takes its cell.
    auto gone = [child](const Cell& c) { return c.widget == child; };
    left.erase(std::remove_if(left.begin(), left.end(), gone), left.end());
    right.erase(std::remove_if(right.begin(), right.end(), gone), right.end());
    StatusStripBase::onChildRemove(child, info);
}

} // namespace kvui
