#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_container_rows.h"
#include "zr/tree/tree_geometry.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zr {

using treewalk::firstRow;
using treewalk::inRoot;
using treewalk::lastRow;
using treewalk::originInRoot;
using treewalk::yInRoot;

namespace {

ZRTreeViewContainer& rootOf(ZRTreeView& view) { return view.getRootContainer(); }
int translation(ZRTreeView& view) { return rootOf(view).getChildTranslation1D(); }
void moveContent(ZRTreeView& view, int by) { rootOf(view).setChildTranslation(translation(view) + by); }

int topOf(ZRTreeView& view, const ZRVirtualTreeRow& r) { return r.getRect().y + translation(view); }
int bottomOf(ZRTreeView& view, const ZRVirtualTreeRow& r) { return r.getRect().y + r.getRect().h + translation(view); }

// Room between the content's ends and the viewport's padded edges; the
// root has rows.
int gapBelow(ZRTreeView& view) {
    return view.getViewportHeight() - rootOf(view).getScrollPadding().bottom - bottomOf(view, *lastRow(rootOf(view)));
}
int gapAbove(ZRTreeView& view) { return topOf(view, *firstRow(rootOf(view))) - rootOf(view).getScrollPadding().top; }

// Where on screen a container's own coordinates start: the walks get the
// viewport in those coordinates. The root's are the screen's.
int windowOrigin(ZRTreeView& view, const ZRTreeViewContainer& c) {
    return c.isRoot() ? 0 : originInRoot(c) + translation(view);
}

// Rows whose own content meets the viewport, in pre-order: the first one
// or the last one.
void scanInViewport(ZRTreeView& view, ZRTreeViewContainer& c, bool last, ZRVirtualTreeRow*& found) {
    for (ZRVirtualTreeRow* r = firstRow(c); r != nullptr; r = treewalk::nextRow(*r)) {
        if (!last && found != nullptr) return;
        if (!r->isOutsideCache() && r->getVisibility() == Visibility::Visible) {
            const int top = yInRoot(*r) + translation(view);
            if (top + r->innerPrefHeightWithGap() > 0 && top < view.getViewportHeight()) found = r;
            if (!last && found != nullptr) return;
        }
        if (r->isOpen()) scanInViewport(view, *r->getChildContainer(), last, found);
    }
}
ZRVirtualTreeRow* rowInViewport(ZRTreeView& view, bool last) {
    ZRVirtualTreeRow* found = nullptr;
    scanInViewport(view, rootOf(view), last, found);
    return found;
}

} // namespace

bool TreeBuilder::anyRowInViewport() { return rowInViewport(view, false) != nullptr; }

int TreeBuilder::getCacheHeight() const {
    const ZRVirtualTreeRow* first = firstRow(view.getRootContainer());
    const ZRVirtualTreeRow* last = lastRow(view.getRootContainer());
    if (first == nullptr) return 0;
    return last->getRect().y + last->getRect().h - first->getRect().y;
}

bool TreeBuilder::buildFromIndex(BParams& params, const ItemIndex& index, RowAlign align, int offset) {
    const ItemIndex root = view.getRootIndex();
    if (!root.isValid() || view.getSource() == nullptr || !index.isValid() || index.row < 0) return false;
    ListviewTreeState::Position position;
    if (view.getIsTree()) position = view.getTreeState().getPositionInfoFromIndex(index);
    else position.index = index;
    if (!position.index.isValid()) return false;
    ZRVirtualTreeRow* row = createParentRows(params, position, root);
    if (row != nullptr) row = revealedRowOrOwner(row);
    if (row == nullptr) return false;
    const int height = view.getViewportHeight();
    int t = 0;
    switch (align) {
    case RowAlign::Top: t = offset; break;
    case RowAlign::Bottom: t = offset + height - row->innerPrefHeightWithGap(); break;
    case RowAlign::Center: {
        const SizeConstraints c = treewalk::rowConstraints(view);
        const int header = row->getInnerRow().getPreferredSize(c).prefHeight;
        t = offset + (height - header) / 2 - treewalk::companionAboveHeight(*row, c);
        break;
    }
    }
    row->parentContainer()->setChildTranslation(t);
    buildAround(params, row, Direction::Both, 0, height);
    buildCheckFixEdges(params, Direction::Both);
    return true;
}

bool TreeBuilder::buildFromPin(BParams& params) {
    const int64_t pos = view.getScrollPosition();
    pinY += int(lastBuiltPosition - pos);
    const int height = view.getViewportHeight();
    if (std::abs(pos - lastBuiltPosition) > int64_t(targetExtentAbove) + targetExtentBelow + height) {
        pinIndex.reset();
        return false;
    }
    ZRVirtualTreeRow* row = view.getRowWidget(pinIndex.get());
    if (row == nullptr || !inRoot(view, row)) return false;
    rootOf(view).setChildTranslation(pinY - yInRoot(*row));
    const int origin = windowOrigin(view, *row->parentContainer());
    keepExtent = int(treegeom::roundAway(2 * std::max(view.getRowHeightEstimate(), 24.0)));
    const int oldY = yInRoot(*row);
    buildAround(params, row, Direction::Both, -origin, height - origin);
    moveContent(view, oldY - yInRoot(*row));
    keepExtent = 0;
    return true;
}

void TreeBuilder::buildFromScrollPos(BParams& params, bool topDown) {
    ItemSource* source = view.getSource();
    const ItemIndex root = view.getRootIndex();
    if (source == nullptr || !root.isValid()) return;
    ZRTreeViewContainer& rootC = rootOf(view);
    const int treeRows = view.getNumExpandedRows();
    // While bands and animations run the estimate counts the rows that show.
    const bool animating = metricAnimating();
    // A row that has only begun to grow counts by what it shows.
    const double rows = animating ? metricRowsTotal() : double(treeRows);
    if (rows <= 0) {
        rootC.removeAllRowWidgets();
        return;
    }
    const double estimate = view.getRowHeightEstimate();
    const int height = view.getViewportHeight();
    const qk::EdgeInset pad = rootC.getScrollPadding();
    double pitch = 20, scroll = 0;
    if (topDown || estimate > 0) {
        scroll = estimate > 0 ? double(view.getScrollPosition()) : 0;
        pitch = estimate > 0 ? estimate : 20;
    } else {
        // Nothing measured yet: assume 20 pixels a row and start at the end.
        scroll = double(std::max<int64_t>(0, treegeom::roundAway(rows * 20.0) - height + pad.top + pad.bottom));
    }
    pitch = std::max(pitch, 1.0);
    double y = scroll - pad.top, overshoot = 0;
    if (y <= 0) {
        overshoot = y;
        y = 0;
    } else if (const double maxY = double(treegeom::roundAway(pitch * rows) - height); y >= maxY) {
        overshoot = y - maxY;
        y = maxY;
    }
    // Past the content's end the rows go up from its last row, which the
    // edge fix would put at the bottom anyway: rows made from the top
    // down would be pushed out again.
    if (topDown && overshoot > 0) {
        topDown = false;
        overshoot = 0;
    }
    // The row under the middle of the viewport's first (last) pixel line:
    // one that reaches into it by less than half a pixel rounds away.
    const double edge = topDown ? y + 0.5 : y + height - 0.5;
    const double f = std::clamp(edge / pitch, 0.0, std::max(std::ceil(rows) - 1, 0.0));
    int row = int(f);
    double visual = row;
    if (animating) {
        const treeanim::SpanRow at = treeanim::preOrderRowAtVisual(f, treeRows - 1, hiddenSpans(), ghostSpans());
        row = int(at.row);
        visual = at.visual;
    }
    ListviewTreeState::Position position;
    if (view.getIsTree()) position = view.getTreeState().getPositionInfoFromPreOrderRow(row);
    else position.index = source->getIndexChild(row, root);
    ZRVirtualTreeRow* start = position.index.isValid() ? createParentRows(params, position, root) : nullptr;
    if (start == nullptr) {
        rootC.removeAllRowWidgets();
        return;
    }
    const double h = start->innerPrefHeightWithGap();
    const double top = visual * pitch;
    const int t = topDown ? int(treegeom::roundAway((top - y) * h / pitch))
                          : height + int(treegeom::roundAway((top - (y + height)) * h / pitch));
    // The position past an end moves the rows by the overshoot: they are
    // built where that puts them, so none is made only to be trimmed.
    start->parentContainer()->setChildTranslation(t - int(treegeom::roundAway(overshoot)));
    buildAround(params, start, Direction::Both, 0, height);
    buildCheckFixEdges(params, Direction::Both);
}

void TreeBuilder::buildFillEdge(BParams& params, Direction direction, bool keepAnchor) {
    ZRVirtualTreeRow* edge = nullptr;
    // While rows grow and shrink, the first row seen at the top before the
    // change goes back to where it showed.
    int targetY = 0;
    bool target = false;
    if (keepAnchor) {
        edge = takeAnchorRow(targetY);
        target = edge != nullptr;
        if (edge == nullptr) edge = rowInViewport(view, direction == Direction::Down && view.getExpandAnims().empty());
    }
    if (edge == nullptr) edge = rowInViewport(view, direction == Direction::Down);
    // A row its band now hides is no place to build from: its owner is.
    if (edge != nullptr && !target) edge = revealedRowOrOwner(edge);
    if (edge == nullptr) return;
    // The walk covers the viewport around where the row will show.
    if (target) rootOf(view).setChildTranslation(targetY - treewalk::headerTopInRoot(*edge));
    const int origin = windowOrigin(view, *edge->parentContainer());
    const WidgetSafePtrT<ZRVirtualTreeRow> held(edge);
    const int oldY = yInRoot(*edge);
    const int height = view.getViewportHeight();
    buildAround(params, edge, keepAnchor ? Direction::Both : direction, -origin, height - origin);
    // A row that died in the build ends the fill without moving anything.
    if (held.get() == nullptr || !inRoot(view, edge)) return;
    if (!target) {
        moveContent(view, oldY - yInRoot(*edge));
        return;
    }
    rootOf(view).setChildTranslation(targetY - treewalk::headerTopInRoot(*edge));
    keepRow = edge;
    keepRowY = targetY;
    keepRowPending = true;
}

void TreeBuilder::buildTranslateFillEdge(BParams& params, int delta) {
    moveContent(view, -delta);
    const Direction direction = delta <= 0 ? Direction::Up : Direction::Down;
    buildFillEdge(params, direction, layoutDirty);
    buildCheckFixEdges(params, layoutDirty ? Direction::Both : direction);
}

void TreeBuilder::buildCheckFixEdges(BParams& params, Direction direction) {
    ZRTreeViewContainer& root = rootOf(view);
    if (firstRow(root) == nullptr) return;
    const int height = view.getViewportHeight();
    // Close a gap by moving the content over it and filling behind.
    auto pullUpAndFill = [&] {
        moveContent(view, -gapAbove(view));
        buildFillEdge(params, Direction::Down, false);
    };
    auto pushDownAndFill = [&] {
        moveContent(view, gapBelow(view));
        buildFillEdge(params, Direction::Up, false);
    };
    // A trim that moved a band's rows leaves gaps it cannot fill: the top
    // first, which brings the rows in view back where the walk put them,
    // then an end the content no longer reaches.
    auto trimTopNow = [&] {
        trimMovedBandRows = false;
        trimTopRecursive(params, getPaddingShift(), root);
        if (!trimMovedBandRows) return;
        if (gapAbove(view) > 0) pullUpAndFill();
        if (gapBelow(view) > 0) pushDownAndFill();
    };
    auto trimBottomNow = [&] { trimBottomRecursive(params, height + getPaddingShift(), root, nullptr); };
    switch (direction) {
    case Direction::Down:
        if (gapBelow(view) > 0) {
            pushDownAndFill();
            if (gapAbove(view) > 0) {
                moveContent(view, -gapAbove(view));
                return;
            }
        }
        trimTopNow();
        return;
    case Direction::Up:
        if (gapAbove(view) > 0) pullUpAndFill();
        trimBottomNow();
        return;
    case Direction::Both: {
        bool bottomTouched = false, topTouched = false;
        const bool gapsSettled = !view.getExpandAnims().empty() && walkAnimEdges(params, bottomTouched, topTouched);
        if (!gapsSettled && gapBelow(view) > 0) {
            pushDownAndFill();
            bottomTouched = true;
        }
        if (!gapsSettled && gapAbove(view) > 0) {
            pullUpAndFill();
            topTouched = true;
        }
        if (!bottomTouched) trimBottomNow();
        if (!topTouched) trimTopNow();
        return;
    }
    }
}

bool TreeBuilder::walkAnimEdges(BParams& params, bool& bottomTouched, bool& topTouched) {
    ZRTreeViewContainer& root = rootOf(view);
    const ItemIndex end = lastRevealedInSubtree();
    auto lastPre = [&] { return root.lastRowPreOrder(false); };
    // Bands that move under the edges leave room the walks fill from the
    // rows already there.
    if (gapBelow(view) > 0 && lastPre() != nullptr && lastPre()->getItemIndex() != end) {
        Walk down;
        down.bottom = view.getViewportHeight();
        buildTopDownRecursive(params, down, root, lastRow(root), true);
        bottomTouched = true;
    }
    const ZRVirtualTreeRow* first = firstRow(root);
    if (gapAbove(view) > 0 && (first->getItemIndex().row != 0 || first->isOutsideCache())) {
        Walk up;
        up.bottom = view.getViewportHeight();
        buildBottomUpRecursive(params, up, root, firstRow(root));
        topTouched = true;
    }
    // An end that moves with a band, or content that fits, has no gap to close.
    const ZRVirtualTreeRow* last = lastPre();
    if (last == nullptr) return true;
    const ZRTreeViewContainer* own = last->getChildContainer();
    if ((own != nullptr && own->animating) || hasAnimatingAncestor(last)) return true;
    first = firstRow(root);
    return first->getItemIndex().row == 0 && !first->isOutsideCache() && gapAbove(view) >= 0 &&
           last->getItemIndex() == end && gapBelow(view) >= 0;
}

int TreeBuilder::computePaddingShift(const ItemIndex& lastRevealed) {
    ZRTreeViewContainer& root = rootOf(view);
    const ZRVirtualTreeRow* first = firstRow(root);
    if (first == nullptr) return 0;
    const int top = topOf(view, *first);
    if (top > 0 && first->getItemIndex().row == 0 && !first->isOutsideCache()) return top;
    const int bottom = bottomOf(view, *lastRow(root));
    const ZRVirtualTreeRow* lastShown = rowInViewport(view, true);
    if (bottom < view.getViewportHeight() && lastShown != nullptr && lastShown->getItemIndex() == lastRevealed)
        return bottom - view.getViewportHeight();
    return 0;
}

bool TreeBuilder::checkTranslationTop() {
    const ZRVirtualTreeRow* first = firstRow(rootOf(view));
    const int over = first != nullptr ? topOf(view, *first) - rootOf(view).getScrollPadding().top : 0;
    if (over <= 0) return false;
    moveContent(view, -over);
    return true;
}

bool TreeBuilder::checkTranslationBottom() {
    const ZRVirtualTreeRow* last = lastRow(rootOf(view));
    if (last == nullptr) return false;
    const int gap = view.getViewportHeight() - rootOf(view).getScrollPadding().bottom - bottomOf(view, *last);
    if (gap <= 0) return false;
    moveContent(view, gap);
    return true;
}

} // namespace zr
