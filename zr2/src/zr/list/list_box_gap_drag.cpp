/*
 * Lets the pointer resize columns by dragging the gap between them. hitTestGap finds the gap,
 * getHitStatus then claims the point for the list itself, and onEvent turns press, move and
 * release into gapDragStart, gapDragMove and gapDragStop. A move writes only gap scales and marks
 * the columns dirty; the new widths appear after the next column layout. The drag state holds the
 * column left of the gap and the pointer's offset from that column's right edge.
 */
#include "zr/layout/gap_hit_size.h"
#include "zr/layout/layout_processor.h"
#include "zr/list/zr_list_box_base.h"
#include "zr/list/zr_list_box_layout.h"
#include "zr/list/zr_list_row.h"

#include <algorithm>

namespace zr {

namespace {

bool isHeaderMode(ColumnSizing s) {
    return s == ColumnSizing::HeaderAdaptive || s == ColumnSizing::HeaderFixed;
}

bool isPointerDown(EventType t) {
    return t == EventType::MouseDown || t == EventType::TouchDown;
}
bool isPointerMove(EventType t) {
    return t == EventType::MouseMove || t == EventType::TouchMove;
}
bool isPointerUp(EventType t) {
    return t == EventType::MouseUp || t == EventType::TouchUp;
}

// Width of a dragged column: its maximum when the pointer goes past it,
// else at least its minimum; never below 1.
int clampDraggedWidth(const ListColumn& c, int w) {
    // With a minimum of 40 and a maximum of 200, a width of 250 gives 200, 20 gives 40 and 120
    // stays.
    const int v = std::max(c.maxWidth, 1) < w ? c.maxWidth : std::max(w, c.minWidth);
    return std::max(v, 1);
}

} // namespace

bool ZRListBoxBase::hitTestGapCheckWidget(qk::Vec2T<int> point) const {
    const ZRWidget* rows = const_cast<ZRListBoxBase*>(this)->internalGetRowLayout();
    if (rows == nullptr) return false;
    // Empty space, the row layout's own background and widgets that belong to a row let the gap
    // through; another widget on top blocks it.
    ZRWidget* hit = rows->getWidgetAt(point, true, nullptr);
    if (hit == nullptr) return true;
    if (auto* layout = typedCast<ZRListBoxLayout>(hit); layout != nullptr && layout == rows) return true;
    return getParentRowWidget(hit) != nullptr;
}

int ZRListBoxBase::hitTestGap(qk::Vec2T<int> point, bool touch) {
    if (columnSizing == ColumnSizing::Off) return -1;
    if (isHeaderMode(columnSizing)) {
        if (!showHeader || header.getVisibility() == Visibility::Gone) return -1;
        const qk::Vec2T<int> h = convertToWidget(point, &header);
        // Only the height is checked against the header. The horizontal position is compared below
        // with the column positions in the row layout's space.
        if (h.y < 0 || h.y >= header.getRect().h) return -1;
    }
    const int tolerance = gapHitSizePx(touch, dimConv());
    const int s = getCalculatedColumnSpacing();
    ZRWidget* rows = internalGetRowLayout();
    if (rows == nullptr) return -1;
    const qk::Vec2T<int> q = convertToWidget(point, rows);
    if (!hitTestGapCheckWidget(q)) return -1;
    if (columns.count() < 2) return -1;
    const int px = q.x - rows->getPadding().left;
    // Widens narrow gaps evenly on both sides. With tolerance 8 and spacing 4, f is 2, so a column
    // ending at 100 is hit from 98 to 106. Spacing at or above the tolerance gives f 0. Where
    // areas overlap, the lower column wins.
    const int f = std::max(tolerance - s, 0) / 2;
    for (int i = 0; i + 1 < columns.count(); ++i) {
        const ListColumn& c = columns.columns[size_t(i)];
        const int r = c.x + c.width;
        if (r - f <= px && px <= r + s + f) return i;
    }
    return -1;
}

HitStatus ZRListBoxBase::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    const HitStatus base = ZRScrollContainer::getHitStatus(point, touch);
    if (base == HitStatus::None) return base;
    // onEvent starts a drag only if the list itself is captured and is the event's target, so
    // children must not take a press over a gap.
    return const_cast<ZRListBoxBase*>(this)->hitTestGap(point, touch) >= 0 ? HitStatus::HitNoChildren : base;
}

MouseCursor ZRListBoxBase::onGetMouseCursor() {
    // The resize cursor stays during the whole drag, even when the pointer leaves the gap.
    if (gapDragActive) return MouseCursor(int32_t(MouseCursorKind::ColResize));
    ZRWidget* hovered = getHoveredWidget();
    if (getCapturedWidget() == nullptr && getFlag(wflag::kHoverChain) && hovered != nullptr) {
        const qk::Vec2T<int> p = hovered->convertToWidget(getMouseMoveWidgetPos(), this);
        if (hitTestGap(p, false) >= 0) return MouseCursor(int32_t(MouseCursorKind::ColResize));
    }
    return ZRScrollContainer::onGetMouseCursor();
}

void ZRListBoxBase::resetDragState() {
    gapDragActive = false;
    dragColumn = -1;
}

void ZRListBoxBase::gapDragStart(qk::Vec2T<int> point, int column) {
    if (!columns.valid(column) || !columns.columns[size_t(column)].laidOut || columnSizing == ColumnSizing::Off) {
        resetDragState();
        return;
    }
    const ListColumn& c = columns.columns[size_t(column)];
    gapDragActive = true;
    dragColumn = column;
    // Keeps the edge from jumping to the pointer: a press at 103 on an edge at 100 stores 3, and a
    // move to 123 then aims the edge at 120.
    dragOffset = point.x - (c.x + c.width);
}

void ZRListBoxBase::gapDragMove(qk::Vec2T<int> point) {
    gapDragMove(dragColumn, point, dragOffset);
}

void ZRListBoxBase::gapDragMove(int column, qk::Vec2T<int> point, int offset) {
    // Hidden columns are skipped to find the neighbour. The last visible column has none, so its
    // drag ends, in fixed mode as well.
    int next = column + 1;
    while (columns.valid(next) && !columns.columns[size_t(next)].laidOut) ++next;
    if (!columns.valid(column) || !columns.columns[size_t(column)].laidOut || columnSizing == ColumnSizing::Off ||
        !columns.valid(next)) {
        resetDragState();
        return;
    }
    ListColumn& a = columns.columns[size_t(column)];
    ListColumn& b = columns.columns[size_t(next)];
    int target = point.x - offset;
    if (toGapDrag(columnSizing) == LayoutGapDrag::Fixed) {
        const int c = clampDraggedWidth(a, target - a.x);
        // Compares with the stored width, not the laid out one, so a drag that asks for nothing
        // new causes no layout.
        if (c == LayoutProcessor::roundHalfAway(a.gapScale)) return;
        a.gapScale = c;
        setColumnsDirty();
        return;
    }
    const int s = getCalculatedColumnSpacing();
    // Shares are changed by multiplying and the old sizes are divisors, so both must be positive.
    if (!(a.gapScale > 0) || !(b.gapScale > 0) || s + a.width <= 0 || s + b.width <= 0) return;
    target = std::min(target, b.x + b.width - s - b.minWidth);
    int m = clampDraggedWidth(a, target - a.x);
    // The line before protects the neighbour's minimum width; this one leaves it at least one
    // pixel.
    m = std::min(m, std::max(b.x + b.width - s - 1 - a.x, 1));
    if (m == a.width) return;
    // With spacing 4, both columns 96 wide with share 1, dragging to 146 gives 150 / 100 = 1.5 for
    // the left and 50 / 100 = 0.5 for the right. The sum stays 2, so other columns are not
    // affected.
    a.gapScale = a.gapScale * double(s + m) / double(s + a.width);
    b.gapScale = b.gapScale * double(s + a.width + b.width - m) / double(s + b.width);
    setColumnsDirty();
}

void ZRListBoxBase::gapDragStop() {
    resetDragState();
}

bool ZRListBoxBase::onEvent(const WidgetEvent& event) {
    if (getCapturedWidget() == this) {
        const ZRWidget* from = event.target != nullptr ? event.target : this;
        const qk::Vec2T<int> p = from->convertToWidget({event.targetX, event.targetY}, this);
        ZRWidget* rows = internalGetRowLayout();
        if (isPointerDown(event.type) && from == this) {
            const int column = hitTestGap(p, event.touch);
            if (column >= 0) {
                // A found gap implies a row layout, since hitTestGap returns -1 without one.
                gapDragStart(convertToWidget(p, rows), column);
                return true;
            }
        } else if (gapDragActive && isPointerMove(event.type)) {
            gapDragMove(convertToWidget(p, rows));
            return true;
        } else if (gapDragActive && isPointerUp(event.type)) {
            gapDragStop();
            return true;
        }
    }
    return ZRScrollContainer::onEvent(event);
}

} // namespace zr
