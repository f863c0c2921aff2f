#pragma once

#include "zr/list/zr_list_row.h"
#include "zr/widget/widget_listener.h"

namespace zr {

// What a list shows of a pending drop: the row a drop would go into takes
// the drop-target state; a drop between rows shows a thin "drop-marker"
// widget on the row's top or bottom edge inside the list's scroll root.
class ListDropMarker {
public:
    static constexpr uint32_t kCSSClass = 0x8B070FB1u;
    static_assert(makeZRID("drop-marker") == kCSSClass);

    // The line is a child of the scroll root and goes with it; the owner
    // clears the marker while both still live.
    // The row that shows the drop-target state; null for none.
    void markRow(ZRListRow* row);
    // The line on the top (or bottom) edge of row; null hides it.
    void placeLine(ZRWidget* scrollRoot, ZRListRow* row, bool below);
    void removeLine();
    void clear() {
        markRow(nullptr);
        removeLine();
    }
    ZRWidget* line() const { return marker.get(); }
    ZRListRow* row() const { return targetRow.get(); }
    bool active() const { return marker.get() != nullptr || targetRow.get() != nullptr; }

private:
    WidgetSafePtr marker;
    WidgetSafePtrT<ZRListRow> targetRow;
};

} // namespace zr
