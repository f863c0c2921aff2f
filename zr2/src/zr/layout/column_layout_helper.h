#pragma once

#include "zr/layout/layout_processor.h"
#include "zr/list/list_column.h"

#include <algorithm>

namespace zr {

// The layout processor's view of a list box's columns, walked as pointers
// into the column vector: hidden columns take no part, and the pass writes
// each column's x and width (the rectangle's x and width, which are the
// column's own whichever the axis).
struct ColumnLayoutHelper {
    // Set by the list box: the cells' gravity counts. Otherwise an
    // expanding column grows (and has no maximum) and the others keep
    // their preferred width.
    bool useColumnGravity = false;

    bool takesPart(const ListColumn* c) const { return !c->getHidden(); }
    int gravity(const ListColumn* c) const {
        if (useColumnGravity) return c->gravity;
        return c->getExpand() ? int(Gravity::Left) | int(Gravity::Right) : int(Gravity::Left);
    }
    PreferredSize measure(const ListColumn* c, SizeConstraints) const {
        const int max = !useColumnGravity && c->getExpand() ? std::max(c->maxWidth, 10000) : c->maxWidth;
        return {c->minWidth, c->prefWidth, max, 0, 0, 10000, 0};
    }
    double gapDragValue(const ListColumn* c) const { return c->gapScale; }
    void place(ListColumn* c, const qk::RectT<int>& r) const {
        c->x = r.x;
        c->width = r.w;
    }
};

} // namespace zr
