/*
 * Ties an item source to a scrolling list of row widgets, with tree state, selection and a row
 * builder kept in step. Source notices go to the tree state and are queued in the builder; the
 * changes are carried out later in validateList(), which each onProcess() calls. Rows come from a
 * pool and go back to it, and widgets taken out are deleted at the end of a frame. Changes mostly
 * just set dirty flags: windowDirty after scrolling, layoutDirty after size or expansion changes,
 * and a full reset when the rows no longer fit the items.
 */
#include "zr/tree/zr_tree_view.h"

#include "zr/animation/widget_scrolling.h"
#include "zr/tree/tree_nested_bands.h"
#include "zr/tree/tree_row_churn.h"

#include "zr/containers/zr_scroll_container_root.h"

#include <algorithm>

namespace zr {

namespace {
constexpr Gravity kFill = Gravity(15);
} // namespace

// The root container, selection, tree state and builder are members that are also handed out by
// pointer or reference, so the destructor has to unhook them in a fixed order.
ZRTreeView::ZRTreeView() : selection(nullptr), rootContainer(*this, true), builder(*this) {
    rootContainer.setGravity(kFill);
    rootContainer.setRect(getPaddingRect());
    setContent(&rootContainer);
    // The scroll root must not move the content vertically: rootContainer stays as tall as the
    // viewport, and its rows are shifted through its child translation instead.
    if (auto* scrollRootWidget = typedCast<ZRScrollContainerRoot>(scrollRoot)) scrollRootWidget->setLockY(true);
    ScrollAxisOptions axis;
    axis.scrollbar = ScrollbarMode::Auto;
    setScrollAxisOptions(axis);
    setPaintOverflowFadeout(true);
    setScrollPredominantAxis(true);
    setIsFocusable(true);
    setClickByKey(true);
    setSelectionSource(&selection);
    // A node may disappear by removal or by deletion; both break the link between it and its row,
    // so the row does not keep a handle to a node that is gone.
    treeState.setOnNodeRemove([this](ListviewTreeState::Node n) { unlinkNode(n); });
    treeState.setOnNodeDelete([this](ListviewTreeState::Node n) { unlinkNode(n); });
    resolveInitialSpacing();
}

// Editing and animations end first, while rows and source are still bound. Then the base, the
// selection and the tree state let go of the source, and the rows are deleted last.
ZRTreeView::~ZRTreeView() {
    endEdit(false, false);
    settleExpandAnims();
    discardRowAnims();
    setSelectionSource(nullptr);
    // rootContainer is a member, so it leaves its parent here instead of staying listed as a child
    // of it.
    if (ZRWidget* p = rootContainer.getParent()) p->removeChild(&rootContainer);
    // The qualified call skips this class's own setSource() with its change hooks.
    ItemSourceViewer::setSource(nullptr, nullptr, false);
    selection.ItemSourceViewer::setSource(nullptr, nullptr, false);
    treeState.setSource(nullptr);
    purgeRowCache();
}

void ZRTreeView::unlinkNode(ListviewTreeState::Node node) { ZRVirtualTreeRow::forgetStateNode(treeState, node); }

// An override that is still valid wins, then the source's own root. Without either the result is
// the invalid index.
ItemIndex ZRTreeView::getRootIndex() const {
    if (rootOverride.isValid()) return rootOverride.get();
    if (ItemSource* s = getSource()) return s->getRootIndex();
    return ItemIndex::kInvalidIndex;
}

// ---- Binding ------------------------------------------------------------------------

void ZRTreeView::setSource(ItemSource* source, const ItemIndex& override, ItemWidgetBuilder* widgetBuilder) {
    // Binding the same three things again keeps selection, scroll position and rows.
    if (source == getSource() && override == rootOverride.get() && widgetBuilder == getBuilder()) return;
    // Has to run while getSource() still returns the old source, because settling edits and
    // animations works on its items.
    onBeforeSourceChange();
    ItemSourceViewer::setSource(source, widgetBuilder, false);
    // Assigned after onBeforeSourceChange(), which resets the override, and before
    // onAfterSourceChanged(), which passes it to the tree state.
    rootOverride = override;
    onAfterSourceChanged();
}

void ZRTreeView::onBeforeSourceChange() {
    selectedIndex.reset();
    // Cleared for the time between two sources; onAfterSourceChanged() asks again once the new one
    // is bound.
    hasCompanions = false;
    invalidateList();
    treeState.setSource(nullptr);
    selection.ItemSourceViewer::setSource(nullptr, nullptr, false);
    rootOverride.reset();
    // invalidateList() merely queues the reset, so the rows are removed and deleted here, before
    // their items' source goes.
    purgeRowCache();
}

void ZRTreeView::onBeforeSourceDelete() {
    selectedIndex.reset();
    invalidateList();
    treeState.setSource(nullptr);
    selection.ItemSourceViewer::setSource(nullptr, nullptr, false);
    rootOverride.reset();
    purgeRowCache();
}

// The root's expanded state is what lets the top-level items count as visible. The source is told
// as well, so that it can prepare the root's children.
void ZRTreeView::markRootExpanded() {
    ItemSource* source = getSource();
    if (source == nullptr) return;
    treeState.setExpanded(getRootIndex(), true);
    source->onBeforeAddItemChildWidgets(getRootIndex());
}

void ZRTreeView::onAfterSourceChanged() {
    resetColumns();
    ItemSource* source = getSource();
    if (source == nullptr) {
        validateList();
        return;
    }
    // A negative column count becomes 0 here; converted to size_t directly, -1 would ask for a
    // huge vector.
    std::vector<ListColumn::Parameters> params(size_t(std::max(source->getNumColumns(), 0)));
    for (size_t i = 0; i < params.size(); ++i) {
        ColumnParameters p;
        source->getColumnParams(int(i), p);
        params[i].name = p.name;
        params[i].flags = p.flags;
    }
    if (!params.empty()) setColumnParams(params);
    // The tree state needs its source before it gets a root override, and both before
    // markRootExpanded() opens the root.
    treeState.setSource(source);
    treeState.setRootOverride(rootOverride.isValid() ? rootOverride.get() : ItemIndex::kInvalidIndex);
    selection.ItemSourceViewer::setSource(source, nullptr, false);
    hasCompanions = hasRowCompanions();
    markRootExpanded();
}

void ZRTreeView::onAfterSourceReset() {
    treeState.onAfterSourceReset();
    markRootExpanded();
}

// ---- Changes -------------------------------------------------------------------------

const ItemSelection& ZRTreeView::selectionForNewRows() {
    // The result refers either to the selection's own committed set or to the cached member copy,
    // so use it at once and do not keep it across a change.
    if (const ItemSelection* committed = selection.getStableSelection()) return *committed;
    // A range being extended is not committed yet: new rows read a copy of
    // the effective selection, made once until the selection changes.
    if (!newRowSelectionValid) {
        newRowSelection.clear();
        selection.getSelection(newRowSelection);
        newRowSelectionValid = true;
    }
    return newRowSelection;
}

// Common end of inserts, removals and sorts. The cached selection copy is dropped because its
// indexes may now mean other items, and the new generation number marks the old structure as
// outdated.
void ZRTreeView::structureChanged() {
    newRowSelectionValid = false;
    ++structureGeneration;
    builder.queueMutations();
    invalidateLayout(1);
}

// No row moves, so the structure generation and the cached selection stay as they are.
void ZRTreeView::onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) {
    builder.queueDataChange(parent, change);
    invalidateLayout(1);
}

// Queued before the source changes, while indexes still have their old meaning.
void ZRTreeView::onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) {
    builder.queueRowInsertion(parent, insertion);
    builder.queueMutations();
    treeState.onBeforeItemsInsert(parent, insertion);
}

void ZRTreeView::onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) {
    // Goes first: the band shift and the pending animation below look at a tree state that must
    // already contain the new rows.
    treeState.onAfterItemsInserted(parent, insertion);
    if (!revealing.empty()) treenested::shiftEnclosingForInsert(*this, parent, insertion);
    structureChanged();
    // A node that was expanded while still loading gets its children this way, and may now animate
    // open.
    maybeStartPendingExpandAnim(parent);
}

void ZRTreeView::onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) {
    // When the overriding root is itself removed, the view falls back to the source's root and
    // starts again from the top.
    if (rootOverride.isValid() && removal.containsIndex(parent, rootOverride.get())) {
        rootOverride.reset();
        treeState.setRootOverride(ItemIndex::kInvalidIndex);
        invalidateList();
    }
    // The edit is only marked here. onProcessAfterChildren() runs the editor action, outside the
    // source's removal notice.
    if (edit.isOpen() && edit.index.isValid() && removal.containsIndex(parent, edit.index.get()))
        edit.pending = TreeEditAction::CancelInPlace;
    builder.queueRowRemoval(parent, removal);
    builder.queueMutations();
    treeState.onBeforeItemsRemove(parent, removal);
}

void ZRTreeView::onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval& removal) {
    // Done before the tree state drops the removed nodes, and skipped when no row animation is
    // running.
    if (!rowAnims.empty()) repointInsertAnims(parent);
    treeState.onAfterItemsRemoved(parent, removal);
    structureChanged();
}

void ZRTreeView::onBeforeItemsSort(std::span<const SafeItemIndex> parents) {
    // After a sort an index can stand for another item, so all rows are dropped; the view also
    // returns to the top.
    invalidateList();
    treeState.onBeforeItemsSort(parents);
}

void ZRTreeView::onAfterItemsSorted(std::span<const SafeItemIndex> parents) {
    treeState.onAfterItemsSorted(parents);
    structureChanged();
}

// ---- Rows ------------------------------------------------------------------------------

void ZRTreeView::invalidateList() {
    // Edits and animations refer to rows and nodes, so they finish before the reset is queued. The
    // rows themselves stay until the builder's next update.
    if (edit.isOpen()) endEdit(false, false);
    settleExpandAnims();
    clearPendingExpandAnim();
    settleRowAnims();
    cancelScrollToSmooth();
    builder.queueFullReset();
    setStickyRows({}, 0);
    // A range of 0 clamps the position to 0 as well; the call below then scrolls there through the
    // normal path.
    setVerticalRange(0);
    setScrollPosition(0);
    invalidateLayout(1);
}

// Unlike invalidateList(), removes the rows at once. Removal can fill the pool and the deletion
// lists, so both are emptied afterwards.
void ZRTreeView::purgeRowCache() {
    rootContainer.setChildTranslation(0);
    builder.queueFullReset();
    setStickyRows({}, 0);
    builder.removeAllRows();
    deleteOldWidgets();
    deletePooledRows();
}

void ZRTreeView::validateList() {
    // The selection source does not report every source change: read back
    // where its first selected and focused items went.
    if (!(selection.firstSelectedIndex.get() == selectedIndex.get())) selectedIndex = selection.firstSelectedIndex.get();
    if (!(selection.focusIndex.get() == focusedIndex.get())) focusedIndex = selection.focusIndex.get();
    // The update may remove the focus row or the selected row, which clears those pointers, so
    // both are assigned again after it.
    if (builder.anyDirty()) builder.update();
    assignFocusRow();
    assignSelectedRow();
}

// Takes a pooled row if there is one. Its content may belong to another item, which is why it gets
// a Full update and its selected state is set anew.
ZRVirtualTreeRow* ZRTreeView::createRowWidget(const ItemIndex& index, unsigned level) {
    ZRVirtualTreeRow* row = nullptr;
    if (!rowPool.empty()) {
        row = rowPool.back();
        rowPool.pop_back();
    } else {
        row = new ZRVirtualTreeRow(*this);
    }
    detail::treeRowChurnOnCreate(index);
    row->setLevel(level);
    rootContainer.addChildRelative(row, WidgetZRel::Before, nullptr);
    updateRowWidget(row, index, ItemSource::Full);
    row->getInnerRow().setState(WidgetState::Selected, selectionForNewRows().containsIndex(index));
    onCreateRowWidget(row);
    return row;
}

// Brings a row in line with its item. Index, flags, expander and visibility are refreshed on each
// call, while companions and cells are touched just for Full or DataChanged.
void ZRTreeView::updateRowWidget(ZRVirtualTreeRow* row, const ItemIndex& index, uint32_t update) {
    ItemSource* source = getSource();
    if (row == nullptr || source == nullptr) return;
    ZRVirtualTreeInnerRow& inner = row->getInnerRow();
    const bool full = (update & ItemSource::Full) != 0;
    if (full) noteRowForAutoExpand(index);
    row->tracked = index;
    inner.setItemIndex(index);
    const uint32_t flags = source->getFlags(index);
    inner.appliedFlags = flags;
    row->refreshExpanderVisibility();
    // With ignoreIsHiddenFlag on, the Hidden flag is read in a Full update only; a later flag
    // change leaves the row's visibility alone.
    if (!ignoreIsHiddenFlag || full) row->setVisibility((flags & Hidden) ? Visibility::Gone : Visibility::Visible);
    ItemSourceViewer::updateItemRowWidget(update, index, &inner);
    // A change of flags alone ends here, which lets refreshExpanders() run over the built rows
    // without rebuilding cells.
    if (!full && (update & ItemSource::DataChanged) == 0) return;
    // A pooled row may still hold companions of a source that had them.
    const bool holdsCompanions = row->getCompanion(ItemSource::Above) != nullptr ||
                                 row->getCompanion(ItemSource::Below) != nullptr;
    if ((hasCompanions && row->getVisibility() == Visibility::Visible) || holdsCompanions)
        updateRowCompanions(row, index);
    // Cells: reuse what the builder hands back, discard what it replaces.
    std::vector<ZRWidget*> current;
    // Copied into a list first because the loop below adds and removes children. The expander is a
    // child of the inner row too, but not a cell.
    for (ZRWidget* c = inner.getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (c != &row->getExpander()) current.push_back(c);
    const int n = source->getNumColumns();
    size_t k = 0;
    // c counts columns and k counts cells. With 4 columns and spans 2, 1, 1, c takes the values 0,
    // 2, 3 while k ends at 3. A span below 1 takes all remaining columns.
    for (int c = 0; c < n;) {
        ZRWidget* reuse = k < current.size() ? current[k] : nullptr;
        int span = 1;
        ZRWidget* cell = buildItemWidget(index, c, reuse, span);
        if (cell == nullptr) break;
        // The new cell is inserted in front of the old one before that is removed, so it lands in
        // the same place among the cells.
        if (cell != reuse) {
            inner.addChildRelative(cell, WidgetZRel::Before, reuse);
            if (reuse != nullptr) removeColWidget(reuse);
        }
        ++k;
        inner.setChildColumnSpan(cell, span);
        c += span < 1 ? n : span;
    }
    // Old cells without a successor: if the row had 3 cells and 2 were built, the third is
    // removed. The same happens to the rest after a null cell.
    for (; k < current.size(); ++k) removeColWidget(current[k]);
}

// A side that is no longer wanted gets null, which takes its old widget off the row. Replaced
// widgets wait for deleteOldWidgets() like old cells.
void ZRTreeView::updateRowCompanions(ZRVirtualTreeRow* row, const ItemIndex& index) {
    const uint32_t wanted = getRowCompanions(index);
    for (uint32_t which : {uint32_t(ItemSource::Above), uint32_t(ItemSource::Below)}) {
        ZRWidget* current = row->getCompanion(which);
        ZRWidget* next = (wanted & which) != 0 ? buildRowCompanionWidget(index, which, current) : nullptr;
        if (next == current) continue;
        if (ZRWidget* old = row->setCompanion(which, next)) cellsAwaitingDeletion.push_back(old);
    }
}

// Takes the widget out of the tree now but deletes it later, so code still running on it in this
// frame does not lose it.
void ZRTreeView::removeColWidget(ZRWidget* widget) {
    if (widget == nullptr) return;
    if (ZRWidget* p = widget->getParent()) p->removeChild(widget);
    cellsAwaitingDeletion.push_back(widget);
}

void ZRTreeView::detachRowWidget(ZRVirtualTreeRow* row) {
    detail::treeRowChurnOnRemove(row->getItemIndex());
    if (ZRWidget* p = row->getParent()) p->removeChild(row);
    // The sticky entry stays in the list with an empty row, which setStickyRows() skips; the
    // focus, selected and hovered pointers are cleared below.
    for (StickyRow& s : stickyRows)
        if (s.row.get() == row) s.row = nullptr;
    if (focusRow == row) focusRow = nullptr;
    if (selectedRow == row) selectedRow = nullptr;
    if (hoveredRow == row) hoveredRow = nullptr;
}

void ZRTreeView::removeRowWidget(ZRVirtualTreeRow* row) {
    if (row == nullptr) return;
    row->unlinkStateNode();
    detachRowWidget(row);
    // While the builder's limbo is open it holds the row; otherwise the row is cleaned and pooled
    // at once.
    if (builder.isLimboOpen()) builder.parkInLimbo(row);
    else finalizeRemovedRow(row);
}

void ZRTreeView::finalizeRemovedRow(ZRVirtualTreeRow* row) {
    // A pooled row comes back for another item: it must not stay the drop target.
    if (drag.targetRow.get() == row) drag.targetRow = nullptr;
    applyDropTargetHighlight(row, false);
    // Ghosts and the drop highlight belong to the item the row showed, so they go before the
    // reset.
    dropGhostsOn(row);
    row->resetForPool();
    // The pool holds at most kRowPoolSize rows; the surplus is deleted with the other old widgets.
    if (rowPool.size() < kRowPoolSize) rowPool.push_back(row);
    else rowsAwaitingDeletion.push_back(row);
}

void ZRTreeView::deleteOldWidgets() {
    std::vector<ZRWidget*> rows, cells;
    // Swapped into locals first, so a widget queued by one of the destructors goes to the emptied
    // member lists and not into the vector being walked.
    rows.swap(rowsAwaitingDeletion);
    cells.swap(cellsAwaitingDeletion);
    for (ZRWidget* w : rows) delete w;
    for (ZRWidget* w : cells) delete w;
}

void ZRTreeView::deletePooledRows() {
    std::vector<ZRVirtualTreeRow*> rows;
    rows.swap(rowPool);
    for (ZRVirtualTreeRow* r : rows) delete r;
}

// Searches the built rows one by one. Null also results for an item that exists but has no row at
// the moment.
ZRVirtualTreeRow* ZRTreeView::getRowWidget(const ItemIndex& index) const {
    if (!index.isValid()) return nullptr;
    for (ZRVirtualTreeRow* row : builder.getBuiltRows())
        if (row->getItemIndex() == index) return row;
    return nullptr;
}

int ZRTreeView::getNumExpandedRows() {
    ItemSource* source = getSource();
    if (source == nullptr) return 0;
    // Counts the descendants visible through open parents; a flat list has just the root's
    // children.
    if (isTree) return treeState.numVisibleDescendants(getRootIndex());
    return source->getNumChildren(getRootIndex());
}

void ZRTreeView::setStickyRows(std::vector<StickyRow> rows, int height) {
    // Rows that are not in the new set go back to their normal place before the set is replaced.
    // The rest are moved below: at scroll position 500, a header with offset 20 and a row built at
    // 300 shifts by 500 + 20 - 300 = 220.
    for (StickyRow& s : stickyRows) {
        ZRVirtualTreeRow* r = s.row.get();
        if (r == nullptr) continue;
        bool kept = false;
        for (const StickyRow& n : rows) kept = kept || n.row.get() == r;
        if (!kept) r->setNotSticky();
    }
    stickyRows = std::move(rows);
    stickyHeaderHeight = height;
    // A sticky header shows at its offset below the viewport top, moved
    // within its row, which keeps its place among the rows.
    for (StickyRow& s : stickyRows)
        if (ZRVirtualTreeRow* r = s.row.get()) r->setSticky(int(getScrollPosition()) + s.offset - builder.builtTop(*r));
}

// ---- Expansion -----------------------------------------------------------------------------

void ZRTreeView::setIndexExpanded(const ItemIndex& index, bool expand) {
    if (!isTree || !index.isValid() || index.source != getSource()) return;
    // True means the animation code has taken the change over; otherwise it is applied at once.
    if (animateExpandChange(index, expand)) return;
    changeExpansion(index, expand);
}

void ZRTreeView::applyExpanded(const ItemIndex& index, bool expand, bool shiftBands) {
    if (treeState.isExpanded(index) == expand) return;
    // Insert and remove animations below a closing item are finished first, since their rows are
    // about to go.
    if (!expand) settleRowAnimsUnder(index);
    // The source can add the children before the tree state opens the item.
    if (expand) getSource()->onBeforeAddItemChildWidgets(index);
    treeState.setExpanded(index, expand);
    if (expand && shiftBands && !revealing.empty()) treenested::shiftEnclosingForExpand(*this, index);
    ++structureGeneration;
    builder.layoutDirty = true;
    invalidateLayout(1);
    // An item without a built row changes its state too, but expandedChanged is not emitted for it
    // here.
    if (ZRVirtualTreeRow* row = getRowWidget(index)) {
        row->setExpandedFlag(expand);
        onRowExpandedChanged(row);
    }
}

// A value of 0 or more sets how much of the subtree is uncovered; a negative one ends the
// animation.
void ZRTreeView::setIndexReveal(const ItemIndex& index, double revealed) {
    if (!isTree || !index.isValid() || index.source != getSource()) return;
    ListviewTreeState::Node node = treeState.findNode(index);
    if (treeState.isNone(node)) return;
    ListviewTreeNodeState& d = treeState.data(node);
    // Enclosing animated subtrees follow by the difference: going from 40 to 55 passes 15 on. The
    // first step has no earlier value, so it passes nothing.
    if (revealed >= 0 && d.reveal != ListviewTreeNodeState::kNotAnimating)
        treenested::nudgeEnclosing(*this, index, revealed - d.reveal);
    // Removing the old entry first keeps an item from being listed twice; entries whose item is
    // gone are dropped along the way.
    std::erase_if(revealing, [&](const SafeItemIndex& i) { return !i.isValid() || i.get() == index; });
    if (revealed < 0) {
        d.reveal = ListviewTreeNodeState::kNotAnimating;
    } else {
        d.reveal = float(revealed);
        d.revealMode = uint8_t(revealMode);
        revealing.emplace_back(index);
    }
    builder.spanCacheDirty = true;
    builder.layoutDirty = true;
    invalidateLayout(1);
}

bool ZRTreeView::isIndexExpanded(const ItemIndex& index) const {
    if (!index.isValid()) return false;
    // During an animation the answer is its goal: an item that is closing already counts as
    // collapsed, whatever the tree state says.
    if (const TreeExpandAnim* anim = findExpandAnim(index)) return anim->expanding;
    return treeState.isExpanded(index);
}

void ZRTreeView::onRowExpandedChanged(ZRVirtualTreeRow* row) {
    if (row != nullptr) expandedChanged.emit(row->getItemIndex());
}

namespace {
template <class F>
void forEachItem(ItemSource& source, const ItemIndex& parent, F&& f) {
    // Visits a parent before its children and skips items without children, since those have
    // nothing to open.
    for (ItemIndex i = source.getIndexFirstChild(parent); i.isValid(); i = source.getIndexNext(i)) {
        if (!source.getHasChildren(i)) continue;
        f(i);
        forEachItem(source, i, f);
    }
}
} // namespace

void ZRTreeView::expandAllRecursive() {
    if (!isTree || getSource() == nullptr) return;
    // Changes the tree state directly, without animation and without emitting expandedChanged.
    forEachItem(*getSource(), getRootIndex(), [this](const ItemIndex& i) { treeState.setExpanded(i, true); });
    ++structureGeneration;
    builder.layoutDirty = true;
}

void ZRTreeView::collapseAllRecursive() {
    if (!isTree || getSource() == nullptr) return;
    std::vector<ItemIndex> open;
    forEachItem(*getSource(), getRootIndex(), [&](const ItemIndex& i) {
        if (treeState.isExpanded(i)) open.push_back(i);
    });
    // The list has parents before children, so walking it backwards closes the deepest items
    // first: A, A1, B closes as B, A1, A.
    for (size_t k = open.size(); k-- > 0;) treeState.setExpanded(open[k], false);
    ++structureGeneration;
    builder.layoutDirty = true;
}

// ---- Scrolling and sizes -----------------------------------------------------------------

void ZRTreeView::scrollToIndex(const ItemIndex& index, int padding) {
    validateList();
    // Only an item the parents' opening reaches is scrolled to.
    if (!(builder.expandTo(index).index == index)) return;
    // A running scroll would otherwise pull the view away from the position set below.
    deleteScroller(this);
    smoothScrollTarget.reset();
    builder.updateScrollIntoView(index, padding);
}

void ZRTreeView::scrollToIndexSmooth(const ItemIndex& index, int padding) {
    validateList();
    // Only an item the parents' opening reaches is scrolled to.
    if (!(builder.expandTo(index).index == index)) return;
    smoothScrollTarget.reset();
    // Opening the parents may have changed the rows, so they are updated before the scroll range
    // is read.
    validateList();
    const ScrollInfo info = getScrollInfo();
    if (info.y.max <= info.y.min) return;
    Scroller* scroller = getOrCreateScroller(this);
    if (scroller == nullptr) return;
    smoothScrollTarget = index;
    smoothScrollPadding = padding;
    scroller->onScrollTo(std::clamp(info.x.position, info.x.min, info.x.max),
                         builder.calcScrollToTargetPos(index, padding));
}

void ZRTreeView::updateScrollToSmooth() {
    // Runs each frame. The target position is calculated again because it can move while rows are
    // built or resized, and the scroller is redirected only if it differs.
    if (!smoothScrollTarget.isValid()) return;
    Scroller* scroller = getScroller(this);
    // Another scroll took the scroller over, or it arrived and stopped.
    if (scroller == nullptr || scroller->getState() != ScrollerState::SmoothScrolling) {
        smoothScrollTarget.reset();
        return;
    }
    const ScrollInfo info = getScrollInfo();
    const int64_t y = builder.calcScrollToTargetPos(smoothScrollTarget.get(), smoothScrollPadding);
    if (scroller->getTargetScrollPos().y != y) scroller->onScrollTo(std::clamp(info.x.position, info.x.min, info.x.max), y);
}

void ZRTreeView::cancelScrollToSmooth() {
    if (!smoothScrollTarget.isValid()) return;
    // Deletes the scroller only while it is in a smooth scroll; in another state just the target
    // is forgotten.
    if (Scroller* scroller = getScroller(this); scroller != nullptr && scroller->getState() == ScrollerState::SmoothScrolling)
        deleteScroller(this);
    smoothScrollTarget.reset();
}

// Also clears a target whose scroll has ended, so this is more than a plain query.
bool ZRTreeView::isSmoothScrollingToIndex() {
    if (!smoothScrollTarget.isValid()) return false;
    Scroller* scroller = getScroller(this);
    if (scroller != nullptr && scroller->getState() == ScrollerState::SmoothScrolling) return true;
    smoothScrollTarget.reset();
    return false;
}

void ZRTreeView::setScrollPosition(int64_t y) { scrollTo({getScrollInfo().x.position, y}, true); }

void ZRTreeView::onScroll(qk::Vec2T<int64_t> position, qk::Vec2T<int64_t> delta) {
    ZRListBoxBase::onScroll(position, delta);
    if (delta.y != 0) {
        // Vertical movement changes which rows are needed; horizontal movement does not.
        builder.windowDirty = true;
        invalidateLayout(1);
    }
}

void ZRTreeView::setVerticalRange(int64_t max) {
    ScrollInfo::Axis& axis = getScrollInfoMutable().y;
    axis.min = 0;
    axis.max = std::max<int64_t>(0, max);
    // A range that shrinks takes the position with it: position 900 with a new maximum of 600
    // becomes 600.
    axis.position = std::clamp<int64_t>(axis.position, 0, axis.max);
    updateScrollBars();
}

void ZRTreeView::setVerticalAxis(const ScrollInfo::Axis& axis) {
    setScrollAxisY(axis);
    updateScrollBars();
}

void ZRTreeView::onProcess(const ProcessProps& props) {
    ZRListBoxBase::onProcess(props);
    // Pending source changes are applied first, so columns, dragging and scrolling work with
    // current rows. Deletion comes last, when those steps are done with the widgets.
    validateList();
    followColumnLayout();
    runDragFrame();
    updateScrollToSmooth();
    deleteOldWidgets();
}

bool ZRTreeView::onScrollCorrection(ZRWidget*, qk::Vec2T<int> delta) {
    if (delta.x != 0) return false;
    // Corrections are summed up and applied together in drainScrollCorrection(), after the
    // children have been processed.
    pendingScrollCorrection += delta.y;
    return true;
}

void ZRTreeView::drainScrollCorrection() {
    const int c = pendingScrollCorrection;
    if (c == 0) return;
    pendingScrollCorrection = 0;
    const ScrollInfo::Axis& axis = getScrollInfo().y;
    const int64_t clamped = std::clamp(axis.position, axis.min, std::max(axis.min, axis.max));
    // A view that sticks to the bottom and is already there drops the correction. With a maximum
    // of 1000 and a bottom padding of 8, that holds from position 992 on.
    if (stickToBottom && clamped >= axis.max - std::max(0, int(getPadding().bottom))) return;
    ScrollInfo::Axis& y = getScrollInfoMutable().y;
    // Position and child translation move by the same amount in opposite directions: a correction
    // of 12 adds 12 to the position and shifts the rows up by 12 before the next layout.
    y.position += c;
    rootContainer.setChildTranslation(rootContainer.getChildTranslation1D() - c);
    if (scrollRoot != nullptr) scrollRoot->invalidateLayout(3);
    builder.windowDirty = true;
    updateScrollBars();
}

void ZRTreeView::onProcessAfterChildren() {
    drainScrollCorrection();
    runEditorAction();
    ZRListBoxBase::onProcessAfterChildren();
}

void ZRTreeView::onResized(qk::Vec2T<int> oldSize) {
    builder.layoutDirty = true;
    ZRListBoxBase::onResized(oldSize);
}

void ZRTreeView::onUIScaleChanged(float scale) {
    ZRListBoxBase::onUIScaleChanged(scale);
    // The pixel extents are derived from logical values, so they are calculated again for the new
    // scale.
    refreshCacheExtents();
    // Rows are built again from the scroll position, so that the rows kept
    // and the row height estimated from them are those of a tree made at
    // this scale; a row being edited or animated stays, and the estimate
    // then comes to the new rows over the next frames.
    if (!edit.isOpen() && expandAnims.empty() && rowAnims.empty()) builder.queueFullReset();
}

void ZRTreeView::setContentRect(const qk::RectT<int>& r) {
    const qk::RectT<int> viewport = scrollRoot != nullptr ? scrollRoot->getPaddingRect() : r;
    // Takes x and width from the content but y and height from the viewport, so columns can scroll
    // sideways while the container stays one viewport tall.
    const qk::RectT<int> next(r.x, viewport.y, r.w, viewport.h);
    if (next == rootContainer.getRect()) return;
    rootContainer.setRect(next);
    builder.layoutDirty = true;
}

qk::Vec2T<int> ZRTreeView::getContentSize() {
    // contentHeight has 64 bits and is capped at the largest int here; vertical scrolling has its
    // own 64-bit range.
    return {rootContainer.getRect().w, int(std::min<int64_t>(contentHeight, 2147483647))};
}

bool ZRTreeView::getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints, qk::Vec2T<int>& maxSize) {
    const ListColumns::SumPrefSize sum = getSumColumnsPrefSize();
    out.minWidth = sum.min;
    out.prefWidth = sum.pref;
    out.maxWidth = sum.max;
    const int h = int(std::clamp<int64_t>(contentHeight, 0, 2147483647));
    out.minHeight = out.prefHeight = out.maxHeight = h;
    // Adding 0.5 rounds to the nearest pixel: 10 rows estimated at 24.25 give 242.5 + 0.5 = 243.
    if (maxVisibleRows > 0) maxSize.y = int(rowHeightEstimate * maxVisibleRows + 0.5);
    return true;
}

void ZRTreeView::updateScrollInfoLimits(qk::Vec2T<int> contentSize) {
    // The base sets limits from the int content size, so the vertical axis is saved and put back;
    // its range comes from setVerticalRange() and setVerticalAxis().
    const ScrollInfo::Axis keep = getScrollInfo().y;
    ZRListBoxBase::updateScrollInfoLimits(contentSize);
    getScrollInfoMutable().y = keep;
}

void ZRTreeView::onRowSpacingChanged(int) {
    for (ZRVirtualTreeRow* row : builder.getBuiltRows()) row->invalidateLayout(3);
    // Pooled rows come back measured with the old spacing otherwise.
    for (ZRVirtualTreeRow* row : rowPool) row->invalidateLayout(3);
    builder.layoutDirty = true;
}

// ---- Settings -----------------------------------------------------------------------------

void ZRTreeView::setIsTree(bool on) {
    if (on == isTree) return;
    // Selection and rows are cleared while the old mode still applies. The tree state is then
    // reset, which is why the root has to be expanded again at the end.
    selection.clearSelection(false);
    selectedIndex.reset();
    invalidateList();
    treeState.onAfterSourceReset();
    isTree = on;
    markRootExpanded();
}

void ZRTreeView::setRootIndexOverride(const ItemIndex& index) {
    if (index == rootOverride.get()) return;
    invalidateList();
    selection.clearSelection(false);
    selectedIndex.reset();
    // Set after invalidateList(), so edits and animations end under the old root.
    rootOverride = index;
    treeState.setRootOverride(index);
    markRootExpanded();
}

void ZRTreeView::setEnableStickyScroll(bool on) {
    if (on == enableStickyScroll) return;
    enableStickyScroll = on;
    builder.layoutDirty = true;
}

void ZRTreeView::setStickyScrollMaxRows(int n) {
    n = std::max(n, 1);
    if (n == stickyScrollMaxRows) return;
    stickyScrollMaxRows = n;
    builder.layoutDirty = true;
}

void ZRTreeView::refreshCacheExtents() {
    cacheExtentMinPx = dimConv().scaleInt(cacheExtentMin);
    cacheExtentMaxPx = dimConv().scaleInt(cacheExtentMax);
}

void ZRTreeView::setCacheExtent(int v) {
    if (v == cacheExtentMin && v == cacheExtentMax) return;
    cacheExtentMin = cacheExtentMax = v;
    refreshCacheExtents();
    builder.windowDirty = true;
}

void ZRTreeView::setCacheExtentMin(int v) {
    // The second test is needed because an unchanged minimum could still lie above the maximum.
    // With extents 100 and 200, a new minimum of 300 gives 300 and 300.
    if (v == cacheExtentMin && cacheExtentMax >= v) return;
    cacheExtentMin = v;
    cacheExtentMax = std::max(cacheExtentMax, v);
    refreshCacheExtents();
    builder.windowDirty = true;
}

void ZRTreeView::setCacheExtentMax(int v) {
    const int m = std::max(cacheExtentMin, v);
    if (m == cacheExtentMax) return;
    cacheExtentMax = m;
    refreshCacheExtents();
    builder.windowDirty = true;
}

int ZRTreeView::getLevelIndentPx() const { return dimConv().scaleInt(levelIndent); }

void ZRTreeView::setLevelIndent(int v) {
    // The upper bound is the largest value that fits the int16_t field.
    v = std::clamp(v, 0, 32767);
    if (v == levelIndent) return;
    levelIndent = int16_t(v);
    onRowSpacingChanged(0);
    invalidate();
}

void ZRTreeView::refreshExpanders() {
    // Pending changes go first, so the rows' indexes are current when their flags are read.
    validateList();
    ItemSource* source = getSource();
    for (ZRVirtualTreeRow* row : builder.getBuiltRows())
        if (source != nullptr) updateRowWidget(row, row->getItemIndex(), ItemSource::FlagsChanged);
}

void ZRTreeView::setExpanderIndent(ExpanderIndent v) {
    if (v == expanderIndent) return;
    expanderIndent = v;
    refreshExpanders();
    onRowSpacingChanged(0);
}

void ZRTreeView::setShowExpanderWhenUnknown(bool on) {
    if (on == showExpanderWhenUnknown) return;
    showExpanderWhenUnknown = on;
    refreshExpanders();
}

void ZRTreeView::setDrawTreeLines(bool on) {
    if (on == drawTreeLines) return;
    drawTreeLines = on;
    // Lines are only painted and take no room, so a repaint is enough.
    rootContainer.invalidate();
}

void ZRTreeView::setIgnoreIsHiddenFlag(bool on) {
    if (on == ignoreIsHiddenFlag) return;
    ignoreIsHiddenFlag = on;
    // Visibility has to be decided again for all rows, and a Full update does that in either mode.
    builder.queueFullReset();
}

void ZRTreeView::setMaxVisibleRows(int n) {
    if (n == maxVisibleRows) return;
    maxVisibleRows = n;
    invalidateLayout(3);
}

void ZRTreeView::setValue(int row) { selectIndex(row, ItemSelectReason::Unknown); }

// The row number comes from the selected index alone, without its parent; -1 means nothing is
// selected.
int ZRTreeView::getValue() const { return selectedIndex.isValid() ? selectedIndex.get().row : -1; }

} // namespace zr
