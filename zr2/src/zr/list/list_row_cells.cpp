/*
 * Measures a row's cells and places them on the list box's columns. calculatePrefSizes reports the
 * widths of single-column cells to the box, and applyColumnLayout later reads the column geometry
 * from the box to set each cell's rectangle. Both walk the children in order and advance a column
 * counter by the cell's span, so child order decides the column. The word in a child's layout data
 * carries its span in and its column and visibility out.
 */
#include "zr/list/list_cell_value.h"
#include "zr/list/zr_list_box_base.h"
#include "zr/list/zr_list_row.h"

#include <algorithm>

namespace zr {

namespace {

constexpr int kTop = 4, kBottom = 8;

int cellHeight(const PreferredSize& ps, int gravity, CrossAxisSize crossSize, int available) {
    // Gravity 12 is the top and bottom bits together, which here means fill rather than centre.
    const bool fill =
        crossSize == CrossAxisSize::Available || (crossSize == CrossAxisSize::Gravity && (gravity & 12) == 12);
    return std::min(fill ? ps.maxHeight : ps.prefHeight, available);
}

int cellY(int gravity, CrossAxisAlign align, int top, int available, int height) {
    const int bottom = top + available;
    switch (align) {
    case CrossAxisAlign::Start: return top;
    case CrossAxisAlign::End: return bottom - height;
    case CrossAxisAlign::Center: return top + (available - height) / 2;
    case CrossAxisAlign::Gravity: break;
    }
    const int vertical = gravity & (kTop | kBottom);
    if (vertical == kBottom) return bottom - height;
    // With top 10, available 30 and height 20 the cell lands at 10 + 10 / 2 = 15.
    if (vertical == (kTop | kBottom)) return top + (available - height) / 2;
    return top;
}

// The last laid-out column in (c, e), searching down; c when there is none.
int lastLaidOutBefore(const ListColumns& cols, int c, int e) {
    for (int k = e - 1; k > c; --k)
        if (cols.columns[size_t(k)].laidOut) return k;
    return c;
}

int reduce(int constraint, int by) {
    // A constraint at or above kNone passes unchanged, since subtracting could turn it into a real
    // limit. The others stop at 0, which keeps the callers' cast to uint16_t from wrapping.
    return constraint >= SizeConstraints::kNone ? constraint : std::max(0, constraint - by);
}

} // namespace

void ZRListRow::applyColumnLayout(ZRWidget* container, ZRListBoxBase* box, SizeConstraints constraints,
                                  const qk::EdgeInset& insets, int offset, CrossAxisSize crossSize,
                                  CrossAxisAlign crossAlign, int extendLeft, int extendRight) {
    if (container->getFirstChild() == nullptr || box == nullptr || box->getNumColumns() == 0) return;
    const ListColumns& cols = box->getColumns();
    const int n = cols.count();
    const qk::RectT<int> pad = container->getPaddingRect();
    int c = 0;
    for (ZRWidget* child = container->getFirstChild(); child != nullptr && c < n; child = child->getNextSibling()) {
        ListCellValue v = ListCellValue::read(child->getLayoutData());
        // An excluded child takes no column, and its rectangle is left alone.
        if (v.excluded()) continue;
        const Visibility vis = child->getVisibility();
        v.setColumn(c);
        // Gone is not recorded, because this method itself sets it on cells of columns that are
        // not laid out; recording it would lose whether the cell had been invisible.
        if (vis != Visibility::Gone) v.setWasInvisible(vis == Visibility::Invisible);
        v.writeTo(child->getLayoutData());
        const int span = v.span();
        // With 4 columns, span 2 at column 1 ends at 3, while span 0, or span 5, ends at 4.
        const int e = span >= 1 && c + span < n ? c + span : n;
        const ListColumn& first = cols.columns[size_t(c)];
        // The first column alone decides: the cell goes even when its span covers later columns
        // that are laid out.
        if (!first.laidOut) {
            child->setVisibility(Visibility::Gone);
            c = e;
            continue;
        }
        const int l = lastLaidOutBefore(cols, c, e);
        const ListColumn& last = cols.columns[size_t(l)];
        const PreferredSize ps = child->getPreferredSize(constraints);
        const int gravity = int(child->getGravity());
        const int h = cellHeight(ps, gravity, crossSize, pad.h);
        const int y = cellY(gravity, crossAlign, pad.y, pad.h, h);
        int x = first.x - offset;
        // A spanning cell includes the gaps between its columns: first.x 10, last.x 120 and
        // last.width 50 give 160.
        int w = l != c ? last.x + last.width - first.x : first.width;
        // Cells at the row's outer edges give up the inset there; on inner sides they grow by the
        // extension instead. Moving x and w together keeps the right edge in place.
        if (c == cols.firstLaidOutColumn) {
            x += insets.left;
            w -= insets.left;
        } else {
            x -= extendLeft;
            w += extendLeft;
        }
        w += l >= cols.lastLaidOutColumn ? -insets.right : extendRight;
        child->setOuterRect({x, y, std::max(w, 0), h});
        // Brings a cell back after its column returns, as invisible if it was so before.
        child->setVisibility(v.wasInvisible() ? Visibility::Invisible : Visibility::Visible);
        c = e;
    }
}

PreferredSize ZRListRow::calculatePrefSizes(ZRWidget* container, ZRListBoxBase* box, SizeConstraints constraints,
                                            const qk::EdgeInset& insets, int offset) {
    const int d = box->getCalculatedColumnSpacing();
    const SizeConstraints cellConstraints{uint16_t(reduce(constraints.width, insets.left + insets.right)),
                                          uint16_t(reduce(constraints.height, insets.top + insets.bottom))};
    // The outermost shown cells must be known before the main pass, because their reported widths
    // include the row's insets.
    ZRWidget* firstShown = nullptr;
    ZRWidget* lastShown = nullptr;
    for (ZRWidget* child = container->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getVisibility() == Visibility::Gone) continue;
        if (firstShown == nullptr) firstShown = child;
        lastShown = child;
    }
    const int leftExtra = insets.left + (offset != kUnset ? offset : 0);

    int sumMin = 0, sumPref = 0, sumMax = 0, minH = 0, prefH = 0, maxH = 0;
    uint32_t dependency = 0;
    bool consumed = false, counted = false;
    int c = 0;
    for (ZRWidget* child = container->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const bool gone = child->getVisibility() == Visibility::Gone;
        PreferredSize ps;
        if (!gone) {
            ps = child->getPreferredSize(cellConstraints);
            sumMin += ps.minWidth + d;
            sumPref += ps.prefWidth + d;
            sumMax += ps.maxWidth + d;
            minH = std::max(minH, ps.minHeight);
            prefH = std::max(prefH, ps.prefHeight);
            maxH = std::max(maxH, ps.maxHeight);
            dependency |= ps.dependency;
            counted = true;
        }
        const ListCellValue v = ListCellValue::read(child->getLayoutData());
        // Excluded children have already counted towards the row's own size, but report to no
        // column.
        if (v.excluded()) continue;
        const int span = v.span();
        // A wider cell's size cannot be assigned to one column, so it is not reported. Gone cells
        // still advance c, which keeps later cells on their columns.
        if (!gone && span == 1) {
            const int extra = (child == firstShown ? leftExtra : 0) + (child == lastShown ? insets.right : 0);
            box->setRowColPreferredSize(c, ps.minWidth + extra, ps.prefWidth + extra, ps.maxWidth + extra,
                                        child->getGravity());
        }
        consumed = true;
        // Such a cell runs to the last column, so the children after it are neither measured nor
        // reported.
        if (span <= 0) break;
        c += span;
    }
    // The spacing after the last cell goes, off the maximum after it was
    // raised to the floor.
    const int trailing = consumed && counted ? d : 0;
    PreferredSize out;
    // Two cells of minimum 20 and 30 with spacing 4 sum to 58, which leaves 54.
    out.minWidth = sumMin - trailing;
    out.prefWidth = std::max(sumPref, sumMin) - trailing;
    out.maxWidth = std::max(sumMax, 10000) - trailing;
    out.minHeight = minH;
    out.prefHeight = std::max(prefH, minH);
    out.maxHeight = std::max(maxH, out.prefHeight);
    out.dependency = dependency;
    return out;
}

} // namespace zr
