/*
 * Removes built rows that lie further outside the window than the target extents allow, from the
 * top or from the bottom. Both directions start at the root container and shift the window's edge
 * by the child translation, so positions compare in the container's own row coordinates. Whole
 * rows past the boundary go first; a row that straddles it is then trimmed through its child
 * container and sized anew. A top trim keeps that row's bottom in place, a bottom trim its top.
 */
#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_container_rows.h"
#include "zr/tree/zr_tree_view.h"

namespace zr {

using treewalk::firstRow;
using treewalk::headerHeight;
using treewalk::lastRow;
using treewalk::measure;
using treewalk::place;

namespace {
bool opensChildren(ZRTreeView& view, const ZRVirtualTreeRow& row) {
    // A collapsed row still counts as open while its container animates, so a closing band is
    // trimmed like an open one.
    const ZRTreeViewContainer* c = row.getChildContainer();
    return view.getIsTree() && c != nullptr && (row.isExpanded() || c->animating);
}
// A row whose children were all trimmed keeps no container.
void dropIfEmpty(ZRVirtualTreeRow& row) {
    ZRTreeViewContainer* c = row.getChildContainer();
    if (c != nullptr && !c->animating && firstRow(*c) == nullptr) row.deleteChildContainer();
}
} // namespace

bool TreeBuilder::trimTopRecursive(BParams& params, int top, ZRTreeViewContainer& container) {
    const int translation = container.getChildTranslation1D();
    // With top 400, translation -100 and 200 kept above, the boundary is 300: a row from 260 to
    // 300 goes, one from 280 to 320 stays and may be trimmed inside.
    const int boundary = top - translation - targetExtentAbove;
    bool removed = false;
    while (ZRVirtualTreeRow* r = firstRow(container)) {
        if (r->getRect().y + r->getRect().h > boundary) break;
        removeRowTree(r);
        removed = true;
    }
    ZRVirtualTreeRow* row = firstRow(container);
    if (row != nullptr && row->getRect().y < boundary && boundary < row->getRect().y + row->getRect().h &&
        opensChildren(view, *row)) {
        ZRTreeViewContainer& child = *row->getChildContainer();
        const int oldHeader = headerHeight(*row);
        const qk::RectT<int> old = row->getRect();
        // Inside the header the row stays whole.
        if (row->isOutsideCache() || boundary >= old.y + oldHeader) {
            const int childTop = top - translation - old.y - child.getRect().y;
            const int oldChildrenY = old.y + oldHeader + child.getChildTranslation1D();
            row->setInnerRowOutsideCache(true);
            trimTopRecursive(params, childTop, child);
            dropIfEmpty(*row);
            // dropIfEmpty may have deleted the container, so child must not be used from here on.
            ZRTreeViewContainer* kept = row->getChildContainer();
            // A band was cut for the rows it held: cut again for the rows
            // left, it ends where its reveal does. The window's bottom goes
            // in the band's row coordinates.
            const bool band = kept != nullptr && kept->animating;
            if (band) {
                const int windowBottom = childTop + view.getViewportHeight() - kept->getChildTranslation1D();
                stampAnimBandGeometry(*kept, windowBottom, EdgeLay{});
            }
            const int h = measure(*row);
            // The bottom stays; what went from the top moves the children,
            // which a band's stamp has placed already.
            if (kept != nullptr && !band && (h != old.h || oldHeader > 0))
                kept->setChildTranslation(kept->getChildTranslation1D() + oldHeader + (h - old.h));
            place(*row, old.y + (old.h - h), h);
            // The old clip also counted rows above a header a walk had
            // hidden: cut again, the band's rows moved.
            if (band && row->getRect().y + headerHeight(*row) + kept->getChildTranslation1D() != oldChildrenY)
                trimMovedBandRows = true;
        }
    }
    if (removed) container.noteBuiltRows();
    container.built = true;
    return removed;
}

bool TreeBuilder::trimBottomRecursive(BParams& params, int bottom, ZRTreeViewContainer& container,
                                      ZRVirtualTreeRow* owner) {
    const int translation = container.getChildTranslation1D();
    const int slack = animDrawerWindowSlack(&container);
    const int boundary = targetExtentBelow + slack + bottom - translation;
    bool removed = false;
    const ZRVirtualTreeRow* last = lastRow(container);
    if (last != nullptr && last->getRect().y + last->getRect().h > boundary) {
        while (ZRVirtualTreeRow* r = lastRow(container)) {
            if (r->getRect().y < boundary) break;
            removeRowTree(r);
            removed = true;
        }
        ZRVirtualTreeRow* row = lastRow(container);
        if (row != nullptr && row->getRect().y + row->getRect().h > boundary && opensChildren(view, *row)) {
            ZRTreeViewContainer& child = *row->getChildContainer();
            const int childBottom = bottom - translation - row->getRect().y - child.getRect().y + slack;
            // The call stands first because removed in front would skip the nested trim once rows
            // had gone at this level.
            removed = trimBottomRecursive(params, childBottom, child, row) || removed;
            dropIfEmpty(*row);
        }
        if (removed) container.noteBuiltRows();
    }
    if (owner != nullptr && removed) {
        // Cleared before measuring, so the owner isn't sized from the extent its removed rows had.
        container.setFlag(wflag::kPrefSizeValid, false);
        place(*owner, owner->getRect().y, measure(*owner));
    }
    container.built = true;
    return removed;
}

void TreeBuilder::trimTop(BParams& params, int offset) { trimTopRecursive(params, offset, view.getRootContainer()); }

void TreeBuilder::trimBottom(BParams& params, int offset) {
    trimBottomRecursive(params, offset + view.getViewportHeight(), view.getRootContainer(), nullptr);
}

} // namespace zr
