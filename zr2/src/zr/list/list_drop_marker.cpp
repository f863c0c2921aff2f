/*
 * Shows a pending drop by a state on one row and by a line widget over a row edge, each held
 * through a safe pointer and changed independently.
 */
#include "zr/list/list_drop_marker.h"

namespace zr {

namespace {

constexpr int kDropLineDip = 5;

} // namespace

void ListDropMarker::markRow(ZRListRow* row) {
    // Marking the same row again must not switch its state off first.
    if (ZRListRow* old = targetRow.get(); old != nullptr && old != row) old->setState(WidgetState::DropTarget, false);
    targetRow = row;
    if (row != nullptr) row->setState(WidgetState::DropTarget, true);
}

void ListDropMarker::removeLine() {
    if (ZRWidget* m = marker.get()) m->die();
    marker = nullptr;
}

void ListDropMarker::placeLine(ZRWidget* scrollRoot, ZRListRow* row, bool below) {
    if (row == nullptr || scrollRoot == nullptr) {
        removeLine();
        return;
    }
    ZRWidget* m = marker.get();
    if (m == nullptr) {
        m = new ZRWidget();
        m->setIgnoreInput(true);
        m->addCSSClass(ZRID(kCSSClass));
        scrollRoot->addChildRelative(m, WidgetZRel::Before, nullptr);
        marker = m;
    }
    const qk::RectT<int> r = row->getRectInAncestor(scrollRoot, false);
    const int h = row->dimConv().scaleInt(kDropLineDip);
    // Centres the line on the edge: h 5 under a row at y 40 with height 30 gives 40 + 30 - 2 = 68.
    m->setRect(r.x, r.y + (below ? r.h : 0) - h / 2, r.w, h);
}

} // namespace zr
