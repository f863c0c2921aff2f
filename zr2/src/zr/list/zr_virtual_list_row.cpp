/*
 * Measures a row of a virtual list and places its cells on the list's columns. Measuring reports
 * the cell widths to the list, which holds the shared column widths, and placing reads columns
 * back from it. Cells take one column unless a span is stored for them, and a span below 1 means
 * the rest of the row.
 */
#include "zr/list/zr_virtual_list_row.h"

#include "zr/list/zr_list_view_virtual.h"

#include <algorithm>

namespace zr {

namespace {

// Rows without a measurable cell still get a height a pointer can hit.
constexpr int kMinRowHeightDip = 20;

} // namespace

void ZRVirtualListRow::setChildColumnSpan(ZRWidget* child, int span) {
    for (auto& entry : spans)
        if (entry.first == child) {
            // Setting the same span again does not trigger a new layout.
            if (entry.second != span) invalidateLayout(2);
            entry.second = span;
            return;
        }
    spans.emplace_back(child, span);
    invalidateLayout(2);
}

int ZRVirtualListRow::getChildColumnSpan(const ZRWidget* child) const {
    for (const auto& entry : spans)
        if (entry.first == child) return entry.second;
    return 1;
}

void ZRVirtualListRow::onChildRemoved(ZRWidget* child, InvokeInfo info) {
    // Entries are keyed by pointer, so one left behind could apply its span to a later widget at
    // the same address.
    std::erase_if(spans, [child](const auto& e) { return e.first == child; });
    ZRListRow::onChildRemoved(child, info);
}

void ZRVirtualListRow::clearForReuse() {
    itemIndex = ItemIndex{};
    itemFlags = 0;
    spans.clear();
}

PreferredSize ZRVirtualListRow::onCalculatePreferredContentSize(SizeConstraints) {
    PreferredSize size;
    int height = dimConv().scaleInt(kMinRowHeightDip);
    int column = 0;
    int spanWidth = 0;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->getVisibility() == Visibility::Gone) continue;
        const PreferredSize cs = c->getPreferredSize({});
        const int span = getChildColumnSpan(c);
        // A cell spanning the rest of the row (a separator) sets the height.
        if (span < 1) {
            // Replaces the height found so far, minimum included: a separator 6 high gives a row 6
            // high.
            height = std::max(cs.prefHeight, 1);
            spanWidth = std::max(spanWidth, cs.prefWidth);
            break;
        }
        height = std::max(height, cs.prefHeight);
        // A wider cell is not reported, since its width cannot be credited to one column.
        if (list != nullptr && span == 1) list->setRowColPreferredWidth(column, cs.prefWidth);
        column += span;
    }
    size.minHeight = size.prefHeight = height;
    size.maxHeight = std::max(height, 10000);
    size.minWidth = size.prefWidth = list != nullptr ? std::max(list->getSumColumnsPrefWidth(), spanWidth) : spanWidth;
    return size;
}

void ZRVirtualListRow::onResized(qk::Vec2T<int>) { placeCells(); }

void ZRVirtualListRow::placeCells() {
    int column = 0;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        const int span = getChildColumnSpan(c);
        const int x = list != nullptr ? list->getColumnX(column) : 0;
        // The last cell keeps this width and fills the row. In a row 300 wide, a last cell at x
        // 100 gets 200.
        int w = rect.w - x;
        if (span >= 1 && list != nullptr && c->getNextSibling() != nullptr) {
            w = 0;
            for (int k = 0; k < span; ++k) w += list->getColumnWidth(column + k);
        }
        c->setRect(x, 0, std::max(w, 0), rect.h);
        column += span >= 1 ? span : 1 << 20;
    }
}

} // namespace zr
