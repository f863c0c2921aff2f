/*
 * Builds the rows around a window by walking the item source down or up from a row or from a
 * container's end. A walk reuses the built rows it meets, makes missing ones, descends into open
 * rows and stacks the results without gaps; rows left over past its end are kept on a budget or
 * removed. buildAround does this in the start row's container and then climbs owner by owner to
 * the root, converting the window at each level. Walk carries the window in and the edges of an
 * animated band out, and the band is stamped with them once its rows are placed.
 */
#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_container_rows.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace zr {

using treewalk::entersChildren;
using treewalk::firstRow;
using treewalk::headerHeight;
using treewalk::lastRow;
using treewalk::measure;
using treewalk::nextRow;
using treewalk::place;
using treewalk::prevRow;

// Fetched on first use and once per BParams. A stable selection is used by pointer; without one
// the source fills own, so the returned reference is good while this object and that selection
// live.
const ItemSelection& TreeBuilder::BParams::selection() {
    if (!fetched) {
        fetched = true;
        committed = view.getSelectionSource().getStableSelection();
        if (committed == nullptr) view.getSelectionSource().getSelection(own);
    }
    return committed != nullptr ? *committed : own;
}

// Takes the item's row from limbo if there is one, else makes a new widget, then puts it in front
// of before and links it as built. The selection is looked up for a new widget alone.
ZRVirtualTreeRow* TreeBuilder::createWalkRow(BParams& params, ItemSelection::Cursor& cursor,
                                             ZRTreeViewContainer& container, const ItemIndex& index,
                                             ZRVirtualTreeRow* before) {
    ZRVirtualTreeRow* row = takeLimboRow(index);
    const bool created = row == nullptr;
    if (!created) {
        ++rowsReusedLastBuild;
        row->refreshExpanderVisibility();
    } else {
        row = view.createRowWidget(index, unsigned(container.level));
        ++rowsCreatedLastBuild;
        row->getInnerRow().setState(WidgetState::Selected,
                                    params.selection().containsRow(container.parentIndex(), index.row, cursor));
    }
    if (ZRWidget* p = row->getParent()) p->removeChild(row, InvokeInfo::Internal);
    container.addChildRelative(row, WidgetZRel::Before, before, InvokeInfo::Internal);
    row->setLevel(unsigned(container.level));
    linkBuiltRow(row, created);
    // A negative revealHeight means that no clip is set yet, so the walk that follows doesn't cut
    // this band by an old one.
    if (view.showsBand(index)) treewalk::childContainerOf(*row).revealHeight = -1;
    return row;
}

// The hidden spans are collected at the first question and kept in params, so one BParams must not
// outlive a change of the runs. Both ends of a span count: one from 5 to 8 hides the items with 5,
// 6, 7 or 8 plain rows before them.
bool TreeBuilder::growingRunHides(BParams& params, const ItemIndex& item) {
    if (view.getRowAnims().empty()) return false;
    if (!params.runsFetched) {
        view.appendRowAnimHiddenSpans(params.runHidden);
        params.runsFetched = true;
    }
    if (params.runHidden.empty()) return false;
    const int pre = plainRowsBefore(item);
    return std::any_of(params.runHidden.begin(), params.runHidden.end(),
                       [pre](const treeband::HiddenSpan& h) { return pre >= h.first && pre <= h.last; });
}

namespace {

// A collapsed row keeps no child rows, and no container without rows.
void dropChildRows(ZRVirtualTreeRow& row) {
    ZRTreeViewContainer* c = row.getChildContainer();
    if (c == nullptr || c->animating) return;
    if (firstRow(*c) != nullptr) c->removeAllRowWidgets();
    row.deleteChildContainer();
}

using treeband::hidesHead;
using treeband::hidesTail;

// The band's last revealed row: the child walk's when it found one, else
// the row's own header.
void takeTail(TreeBuilder::Walk& walk, const TreeBuilder::Walk* child, ZRVirtualTreeRow& row, int rowsBeforeRow) {
    if (child != nullptr && child->tailHeight >= 0) {
        walk.tailHeight = child->tailHeight;
        walk.tailRowsBefore = child->tailRowsBefore;
    } else {
        walk.tailHeight = row.innerPrefHeightWithGap();
        walk.tailRowsBefore = rowsBeforeRow;
    }
}

} // namespace

// Compares the count of plain rows before the item with the bound of its container. With upper 4
// and lower 9 both in force, rows 4 to 9 show while 3 and 10 are hidden. Rows of the root
// container are never hidden.
bool TreeBuilder::bandHidesRow(const ZRVirtualTreeRow& row) {
    const ZRTreeViewContainer* container = row.parentContainer();
    if (container == nullptr || container->isRoot()) return false;
    // The row's own line, not its subtree: a parent whose header a drawer
    // hides may still hold shown children.
    const treeband::Bound bound = animBoundFor(container);
    if (!hidesHead(bound) && !hidesTail(bound)) return false;
    const int at = plainRowsBefore(row.getItemIndex());
    return (hidesHead(bound) && at < bound.upper) || (hidesTail(bound) && at > bound.lower);
}

ZRVirtualTreeRow* TreeBuilder::revealedRowOrOwner(ZRVirtualTreeRow* row) {
    // A row's bound counts every band up the chain, so the first line up
    // from the row that shows is the place: a drawer that hides a parent's
    // header still shows the children below it.
    for (ZRVirtualTreeRow* r = row; r != nullptr;) {
        if (!bandHidesRow(*r)) return r;
        const ZRTreeViewContainer* c = r->parentContainer();
        r = c != nullptr && !c->isRoot() ? c->ownerRow() : nullptr;
    }
    return nullptr;
}

ZRVirtualTreeRow* TreeBuilder::dropRowOf(ZRVirtualTreeRow* next, const ItemIndex& item, Direction direction) {
    if (next == nullptr || next->getItemIndex() != item) return next;
    // The neighbour is read first, since a removed row can no longer lead to it.
    ZRVirtualTreeRow* after = direction == Direction::Down ? nextRow(*next) : prevRow(*next);
    removeRowTree(next);
    return after;
}

// Matches against next alone, without a search, so a walk must keep next at the nearest built row
// on from item. On a mismatch the result is null and the walk makes a row beside next.
ZRVirtualTreeRow* TreeBuilder::reuseRowOf(ZRVirtualTreeRow* next, const ItemIndex& item) {
    if (next == nullptr || next->getItemIndex() != item) return nullptr;
    // What a kept row shows of its item's expansion follows its node.
    next->refreshExpanderVisibility();
    linkBuiltRow(next, false);
    ++rowsReusedLastBuild;
    return next;
}

void TreeBuilder::removeRowsFrom(ZRVirtualTreeRow* row, Direction direction) {
    while (row != nullptr) row = dropRowOf(row, row->getItemIndex(), direction);
}

void TreeBuilder::buildTopDownRecursive(BParams& params, Walk& walk, ZRTreeViewContainer& container,
                                        ZRVirtualTreeRow* start, bool descend) {
    ItemSelection::Cursor cursor;
    buildTopDownRecursive(params, cursor, walk, container, start, descend);
}

// Without a start the walk enters the container at its first revealed child and y 0; with one it
// goes on from that row's place. Rows are stacked downwards, and walk.head and the tail values
// report the band's edges to the level above.
void TreeBuilder::buildTopDownRecursive(BParams& params, ItemSelection::Cursor& cursor, Walk& walk,
                                        ZRTreeViewContainer& container, ZRVirtualTreeRow* start, bool descend) {
    ItemSource* source = view.getSource();
    if (source == nullptr) return;
    const ItemIndex parent = container.parentIndex();
    const treeband::Bound bound = animBoundFor(&container);
    ItemIndex item;
    ZRVirtualTreeRow* next = nullptr;
    int y = 0;
    ItemIndex partlyHiddenItem;
    if (start != nullptr) {
        item = start->getItemIndex();
        y = start->getRect().y;
        next = start;
    } else {
        item = source->getIndexChild(0, parent);
        container.setChildTranslation(0);
        if (hidesHead(bound)) {
            // Rows the bands hide at the head are not built.
            item = firstRevealedDirectChild(parent, bound.upper);
            // Rows in front of the first revealed child go before the walk, or next would lag
            // behind item and not match. With no child revealed, all of them go.
            while (ZRVirtualTreeRow* r = firstRow(container)) {
                if (item.isValid() && r->getItemIndex().row >= item.row) break;
                removeRowTree(r);
            }
            // The child's own line is hidden though rows under it show: with upper 7 and 5 plain
            // rows before the item, its header is hidden, but its descendants from 7 on are not.
            if (item.isValid() && plainRowsBefore(item) < bound.upper) partlyHiddenItem = item;
            if (container.animating) container.setChildTranslation(-animBandHidePx(container));
        }
        next = firstRow(container);
    }
    const int translation = container.getChildTranslation1D();
    const int limit = walk.bottom - translation;
    const int stop = limit + targetExtentBelow;
    // There are two limits: with limit 600, 300 kept below and a cache minimum of 100, built rows
    // are reused while y is under 900, but a missing row is made only while y is under 700.
    const int createLimit = limit + view.getCacheExtentMinPx();
    int lastAllowed = INT_MAX;
    if (hidesTail(bound)) {
        const ItemIndex last = lastRevealedDirectChild(parent, bound.lower);
        // With no child revealed, -1 lies before the first row: the loop makes nothing and the
        // rows left are removed.
        lastAllowed = last.isValid() ? last.row : -1;
    }
    const bool headOpen = start == nullptr && hidesHead(bound);
    while (y < stop && item.isValid() && item.row <= lastAllowed) {
        if (growingRunHides(params, item)) {
            // A row hidden by a growing run takes no space: y stays, and the next item gets its
            // place.
            next = dropRowOf(next, item, Direction::Down);
            item = source->getIndexNext(item);
            continue;
        }
        ZRVirtualTreeRow* row = reuseRowOf(next, item);
        if (row == nullptr) {
            if (y >= createLimit) break;
            // The first child always goes to the front.
            row = createWalkRow(params, cursor, container, item, item.row == 0 ? firstRow(container) : next);
        }
        // A first revealed row with hidden rows of its own above the bound
        // shows from its children on. The start row keeps its state: one
        // level up it is the owner whose header the level below decided.
        if (row != start) row->setInnerRowOutsideCache(item == partlyHiddenItem);
        Walk child;
        bool walked = false;
        if (entersChildren(view, *row) && (row != start || descend)) {
            const int hh = headerHeight(*row);
            child.top = walk.top - translation - y - hh;
            ZRTreeViewContainer& cc = treewalk::childContainerOf(*row);
            // The window's bottom in the children's coordinates: with limit 600, a row at 500 and
            // a header of 20 it is 80, plus the drawer's slack.
            child.bottom = animDrawerWindowSlack(&cc) + limit - y - hh;
            buildTopDownRecursive(params, child, cc, nullptr, true);
            if (firstRow(cc) == nullptr && !cc.animating) row->deleteChildContainer();
            // The container test has to come first, because the line above may have deleted what
            // cc refers to.
            if (row->getChildContainer() != nullptr && cc.animating && cc.revealHeight >= 0) {
                if (child.tailHeight >= 0) {
                    const ZRVirtualTreeRow* last = lastRow(cc);
                    // How far the last child reaches below the clip. A last row from 80 to 100
                    // with translation -30 and a reveal of 60 sticks out by 10, so a tail of 20 is
                    // cut to 10.
                    const int below = last != nullptr ? last->getRect().y + last->getRect().h + cc.getChildTranslation1D() - cc.revealHeight : 0;
                    child.tailHeight = std::max(0, child.tailHeight - std::max(below, 0));
                }
                clipEdgeHeadThroughBand(child.head, cc);
            }
            walked = row->getChildContainer() != nullptr;
        } else if (!row->isExpanded()) {
            dropChildRows(*row);
        }
        const int h = row->getVisibility() == Visibility::Gone ? 0 : measure(*row);
        place(*row, y, h);
        // Band edges: the first revealed row of a band and its last one.
        if (headOpen && walk.head.height < 0) {
            const int rb = plainRowsBefore(item);
            // The edge is this row's own header, unless that is hidden and the child walk found
            // the first revealed row deeper down; then its y is moved into this container's
            // coordinates.
            if (!walked || child.head.height < 0 || rb >= bound.upper) {
                const int hh = row->innerPrefHeightWithGap();
                walk.head = {hh, y + hh, rb};
            } else {
                walk.head = child.head;
                walk.head.y = y + child.head.y + headerHeight(*row) + row->getChildContainer()->getChildTranslation1D();
            }
        }
        if (item.row == lastAllowed) {
            takeTail(walk, walked ? &child : nullptr, *row, plainRowsBefore(item));
        }
        y += h;
        item = source->getIndexNext(item);
        next = nextRow(*row);
    }
    // When start lies at or beyond stop, the loop has not run. The build is made around this row,
    // so it is stepped over here and not removed below.
    if (next != nullptr && next == start) {
        y += next->getRect().h;
        next = nextRow(*next);
    }
    // keepExtent is a budget shared by the walks of all levels and both directions. With 50 left
    // and rows of 20, three more rows are kept; a row without height still costs 1, so such rows
    // use it up too.
    while (keepExtent > 0 && next != nullptr && next->getItemIndex().row <= lastAllowed) {
        const int h = next->getRect().h;
        place(*next, y, h);
        y += h;
        keepExtent -= std::max(h, 1);
        next = nextRow(*next);
    }
    removeRowsFrom(next, Direction::Down);
    container.noteBuiltRows();
    // A walk that began at a row may have covered just a part of the container; climbToOwner
    // stamps the band after its walks.
    if (start == nullptr && container.animating) stampAnimBandGeometry(container, limit, walk.head);
}

void TreeBuilder::buildBottomUpRecursive(BParams& params, Walk& walk, ZRTreeViewContainer& container,
                                         ZRVirtualTreeRow* start) {
    ItemSelection::Cursor cursor;
    buildBottomUpRecursive(params, cursor, walk, container, start);
}

// Rows are stacked upwards, so y is the bottom of the row to come. Without a start the last child
// ends at 0, and rows of 20 lie at -20, -40 and -60 until the translation shifts them into place.
// Children are walked before the row's header is decided, because that depends on how far up they
// reach.
void TreeBuilder::buildBottomUpRecursive(BParams& params, ItemSelection::Cursor&, Walk& walk,
                                         ZRTreeViewContainer& container, ZRVirtualTreeRow* start) {
    ItemSource* source = view.getSource();
    if (source == nullptr) return;
    const ItemIndex parent = container.parentIndex();
    const treeband::Bound bound = animBoundFor(&container);
    ItemIndex item;
    ZRVirtualTreeRow* next = nullptr;
    ZRVirtualTreeRow* below = start;
    int y = 0;
    if (start != nullptr) {
        y = start->getRect().y;
        // When the start's header is itself outside the cache, nothing in front of it is needed:
        // no rows are made, and the walk goes straight to clearing what lies above.
        item = start->isOutsideCache() ? ItemIndex::kInvalidIndex : source->getIndexPrev(start->getItemIndex());
        next = prevRow(*start);
    } else {
        item = source->getIndexChild(source->getNumChildren(parent) - 1, parent);
        // A moving band keeps its translation, from which the caller works out the shown height
        // before and after this walk.
        if (!container.animating) container.setChildTranslation(0);
        if (hidesTail(bound)) {
            item = lastRevealedDirectChild(parent, bound.lower);
            while (ZRVirtualTreeRow* r = lastRow(container)) {
                if (item.isValid() && r->getItemIndex().row <= item.row) break;
                removeRowTree(r);
            }
        }
        next = lastRow(container);
    }
    int firstAllowed = INT_MIN;
    if (hidesHead(bound)) {
        const ItemIndex first = firstRevealedDirectChild(parent, bound.upper);
        firstAllowed = first.isValid() ? first.row : INT_MAX;
    }
    const int translation = container.getChildTranslation1D();
    const int top = walk.top - translation;
    const int keepTop = top - targetExtentAbove;
    // The top below which rows may be made, when a walk around sets one.
    const int createFrom = walk.createTop == Walk::kNoLimit ? Walk::kNoLimit : walk.createTop - translation;
    const int createTop = std::max(top, createFrom) - view.getCacheExtentMinPx();
    const bool tailOpen = start == nullptr && hidesTail(bound);
    while (keepTop < y && item.isValid() && item.row >= firstAllowed) {
        if (growingRunHides(params, item)) {
            next = dropRowOf(next, item, Direction::Up);
            item = source->getIndexPrev(item);
            continue;
        }
        ZRVirtualTreeRow* row = reuseRowOf(next, item);
        if (row == nullptr) {
            if (!(createTop < y)) break;
            ItemSelection::Cursor fresh;
            row = createWalkRow(params, fresh, container, item, below);
        }
        Walk child;
        bool walked = false;
        if (entersChildren(view, *row)) {
            ZRTreeViewContainer& cc = treewalk::childContainerOf(*row);
            // The row ends where the band's clip does, at its shown height
            // in the container, which the child walk reads through the
            // band's translation: a clipped last row ends below the row.
            // A band left without rows starts over from the row's bottom.
            auto shownOf = [&] {
                if (!cc.animating) return 0;
                const int t = cc.getChildTranslation1D();
                if (firstRow(cc) == nullptr) return t;
                return cc.revealHeight < 0 ? 0 : std::min(cc.revealHeight, t);
            };
            auto walkBand = [&](int clip, bool firstPass) {
                Walk w;
                // y is the row's bottom, where the children end: with top 100 and y 300 the child
                // window starts at -200, or at -150 under a clip of 50.
                w.top = top - y + clip;
                if (createFrom != Walk::kNoLimit) w.createTop = createFrom - y + clip;
                // The first walk makes no rows above the band's full
                // translation: a clip that grows on stamping would drop them.
                if (firstPass) w.createTop = std::max(w.createTop, top - y + cc.getChildTranslation1D());
                w.bottom = animDrawerWindowSlack(&cc) + walk.bottom - y - translation;
                buildBottomUpRecursive(params, w, cc, nullptr);
                return w;
            };
            const int shown = shownOf();
            child = walkBand(shown, cc.animating && cc.revealHeight >= 0 && firstRow(cc) != nullptr);
            // A clip the walk stamped anew can end above its last rows
            // (a top-first band cut inside rows it had not built): once
            // more with that clip, so the rows above reach the window.
            if (const int now = shownOf(); now != shown && firstRow(cc) != nullptr) child = walkBand(now, false);
            if (firstRow(cc) == nullptr && !cc.animating) row->deleteChildContainer();
            ZRTreeViewContainer* kept = row->getChildContainer();
            if (kept != nullptr && cc.animating && cc.revealHeight >= 0) clipEdgeHeadThroughBand(child.head, cc);
            walked = kept != nullptr;
            // The header shows when the children reach its place.
            const ZRVirtualTreeRow* first = kept != nullptr ? firstRow(*kept) : nullptr;
            int content = 0;
            if (first != nullptr) {
                // The topmost child's distance above 0 is the height of the rows built: with it at
                // -60, a translation of 60 puts it at the container's top.
                content = -first->getRect().y;
                if (!kept->animating) kept->setChildTranslation(content);
            }
            bool outside = false;
            if (first != nullptr) {
                if (kept->animating && animBottomAnchored(kept) && kept->revealHeight >= 0)
                    // A drawer's header ends where the band it shows starts.
                    outside = y - kept->revealHeight <= keepTop;
                else if (first->getItemIndex().row == 0 || (kept->animating && animBottomAnchored(kept)))
                    outside = y - content <= keepTop;
                else
                    outside = true;
            }
            // A header the band hides only holds its shown children.
            row->setInnerRowOutsideCache(outside || bandHidesRow(*row));
        } else {
            row->setInnerRowOutsideCache(false);
            if (!row->isExpanded()) dropChildRows(*row);
        }
        const int h = row->getVisibility() == Visibility::Gone ? 0 : measure(*row);
        // The bottom stays at y, so a header just hidden or shown changes the top alone.
        place(*row, y - h, h);
        y -= h;
        if (tailOpen && walk.tailHeight < 0) {
            takeTail(walk, walked ? &child : nullptr, *row, plainRowsBefore(item));
        }
        if (item.row == firstAllowed && walk.head.height < 0) {
            if (walked && child.head.height >= 0) {
                walk.head = child.head;
                walk.head.y += y + headerHeight(*row) + row->getChildContainer()->getChildTranslation1D();
            } else {
                walk.head = drawerHeadOf(*row);
            }
        }
        below = row;
        item = source->getIndexPrev(item);
        next = prevRow(*row);
    }
    // The same budget as in the walk down; when both directions run, climbToOwner lets this one
    // draw on it first.
    while (keepExtent > 0 && next != nullptr && next->getItemIndex().row >= firstAllowed) {
        const int h = next->getRect().h;
        place(*next, y - h, h);
        y -= h;
        keepExtent -= std::max(h, 1);
        next = prevRow(*next);
    }
    removeRowsFrom(next, Direction::Up);
    container.noteBuiltRows();
    if (start == nullptr && container.animating) stampAnimBandGeometry(container, walk.bottom - translation, walk.head);
}

// After a walk in one direction the rows on the other side still have their old places, so they
// are closed up against row. After a walk down with row at 100, a row of 30 above it goes to 70.
// Direction::Both needs nothing, as both walks have placed their rows.
void TreeBuilder::repackSiblings(ZRVirtualTreeRow& row, Direction direction) {
    if (direction == Direction::Down) {
        int y = row.getRect().y;
        for (ZRVirtualTreeRow* r = prevRow(row); r != nullptr; r = prevRow(*r)) {
            y -= r->getRect().h;
            place(*r, y, r->getRect().h);
        }
    } else if (direction == Direction::Up) {
        int y = row.getRect().y + row.getRect().h;
        for (ZRVirtualTreeRow* r = nextRow(row); r != nullptr; r = nextRow(*r)) {
            place(*r, y, r->getRect().h);
            y += r->getRect().h;
        }
    }
}

// top and bottom give the window before the child translation of start's container is taken off.
// The row's children are walked at the first level alone; higher up the row is an owner whose
// children the level below has just built.
void TreeBuilder::buildAround(BParams& params, ZRVirtualTreeRow* start, Direction direction, int top, int bottom) {
    if (start == nullptr || start->parentContainer() == nullptr) return;
    start->setInnerRowOutsideCache(false);
    ZRVirtualTreeRow* row = start;
    EdgeLay head;
    for (bool first = true; row != nullptr; first = false) climbToOwner(params, row, direction, top, bottom, head, first);
}

// Handles one level: walks from row, sizes the owner around the result, and turns row, top, bottom
// and head into the owner's terms for the next call. row becomes null at the root, which ends the
// loop in buildAround.
void TreeBuilder::climbToOwner(BParams& params, ZRVirtualTreeRow*& row, Direction direction, int& top, int& bottom,
                               EdgeLay& head, bool first) {
    ZRTreeViewContainer& container = *row->parentContainer();
    ZRVirtualTreeRow* owner = container.ownerRow();
    const int oldHeader = owner != nullptr ? headerHeight(*owner) : 0;
    const int t = container.getChildTranslation1D();
    Walk up, down;
    up.top = down.top = top;
    up.bottom = down.bottom = bottom;
    // A walk down from inside drawers reaches as far below the window as
    // one that entered them from above.
    for (const ZRTreeViewContainer* c = &container; c != nullptr && !c->isRoot();) {
        down.bottom += animDrawerWindowSlack(c);
        const ZRVirtualTreeRow* o = c->ownerRow();
        c = o != nullptr ? o->parentContainer() : nullptr;
    }
    if (direction != Direction::Down) buildBottomUpRecursive(params, up, container, row);
    if (direction != Direction::Up) buildTopDownRecursive(params, down, container, row, first);
    const EdgeLay below = head;
    head = down.head.height > up.head.height ? down.head : up.head;
    // A walk down from a given row doesn't look for the head, yet that row may be the first
    // revealed one. Its own header is then the edge, unless it is hidden and the level below has
    // already found one.
    if (container.animating && head.height < 0 && row == firstRow(container) &&
        row->getVisibility() == Visibility::Visible && row->getOpacity() > 0) {
        const treeband::Bound bound = animBoundFor(&container);
        const int rb = plainRowsBefore(row->getItemIndex());
        if (below.height >= 0 && bound.upper > rb) head = below;
        else if (hidesHead(bound)) head = drawerHeadOf(*row);
    }
    repackSiblings(*row, direction);
    if (owner == nullptr) {
        row = nullptr;
        return;
    }
    const ZRVirtualTreeRow* firstChild = firstRow(container);
    const int minExtent = view.getCacheExtentMinPx();
    const bool fromStart = container.firstBuiltRow <= 0;
    const bool drawerReveal = container.animating && animBottomAnchored(&container);
    if (fromStart && !drawerReveal) {
        const int firstTop = firstChild != nullptr ? firstChild->getRect().y : 0;
        // The header is dropped once the children's top is a cache minimum above the window: top
        // 500, minimum 100 and a first child at 380 with translation 0 give 380 <= 400.
        owner->setInnerRowOutsideCache(firstTop + t <= top - minExtent);
    } else if (!drawerReveal) {
        owner->setInnerRowOutsideCache(true);
    }
    if (!container.animating) container.setChildTranslation(firstChild != nullptr ? -firstChild->getRect().y : 0);
    else stampAnimBandGeometry(container, bottom - t, head);
    const int dT = container.getChildTranslation1D() - t;
    // The drawer's rows slide out from under the header, whose bottom is
    // the container's top, where the rows' move by dT puts it.
    if (drawerReveal) owner->setInnerRowOutsideCache(-dT <= top - minExtent);
    // A header an outer band hides only holds its shown children.
    if (bandHidesRow(*owner)) owner->setInnerRowOutsideCache(true);
    const int newHeader = headerHeight(*owner);
    const int h = measure(*owner);
    // The owner makes up for the header change and for dT, so the children don't move on screen.
    // With the owner at 100, a header of 20 now hidden and a first child moved from 40 to 0, dT is
    // -40 and the owner goes to 100 + 20 - 0 + 40 = 160, just where that child was.
    place(*owner, owner->getRect().y + oldHeader - newHeader - dT, h);
    // The window in the owner's container's coordinates: the rows stay
    // where they were on screen while the translation moved by dT.
    ZRTreeViewContainer* outer = owner->parentContainer();
    const int shift = container.getRect().y + owner->getRect().y +
                      (outer != nullptr ? outer->getChildTranslation1D() : 0) + dT;
    top += shift;
    bottom += shift;
    // The clip is applied while head is still in this container's coordinates, so it has to come
    // before head.y is moved to the owner's level.
    if (container.animating) clipEdgeHeadThroughBand(head, container);
    if (head.height >= 0) head.y += container.getRect().y + owner->getRect().y + container.getChildTranslation1D();
    row = outer != nullptr ? owner : nullptr;
}

} // namespace zr
