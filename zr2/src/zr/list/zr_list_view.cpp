/*
 * Keeps a tree of row widgets in step with an item source. Source callbacks only record what
 * changed, in modifications and treeState, and ask for layout; validateList later replays the
 * records on the widgets, or rebuilds all rows when fullResetPending is set. The validating flag
 * keeps that work from starting again inside itself. Lookups by index validate first, so that
 * widgets and source rows agree. The focused, selected and select-target subtrees are cached and
 * have to be let go when rows are deleted.
 */
#include "zr/list/zr_list_view.h"

#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

constexpr int kLevelIndentDip = 14;

ZRSubtreeLayout* asSubtree(ZRWidget* w) { return w != nullptr ? typedCast<ZRSubtreeLayout>(w) : nullptr; }

} // namespace

ZRListView::ZRListView() : selectionSource(nullptr) {
    // rowLayout is set before anything else because the calls below, and the source callbacks,
    // work through it.
    rowLayout = &getListLayout();
    setScrollAxisOptions(ScrollAxisOptions().withScrollbar(ScrollbarMode::Auto));
    setPaintOverflowFadeout(true);
    setIsFocusable(true);
    setClickByKey(true);
    setNoDrawDefaultFocus(true);
    setScrollPredominantAxis(true);
    setUseCellGravity(false);
    setPaintRowSpaces(false);
    setSelectionSource(&selectionSource);
    rowLayout->setNoKeyFocusChildren(true);
    // The view's own item list goes in last, since the callbacks for a new source use the row
    // layout and the selection source.
    ItemSourceViewer::setSource(&items, nullptr);
}

ZRListView::~ZRListView() {
    // The source-change callbacks still find the view whole.
    ItemSourceViewer::setSource(nullptr, nullptr);
    // selectionSource is a member and is destroyed before the base class, so the base must let go
    // of it here.
    setSelectionSource(nullptr);
}

// ---- Roots and lookups ------------------------------------------------------------

ItemIndex ZRListView::getRootIndex() const {
    // A valid override hides the source's own root, and the view then shows only what lies under
    // that item. Setting an invalid index brings the source's root back.
    if (rootIndexOverride.isValid()) return rootIndexOverride.get();
    ItemSource* s = getSource();
    return s != nullptr ? s->getRootIndex() : ItemIndex::kInvalidIndex;
}

int ZRListView::getNumChildItemsTopLevel() {
    ItemSource* s = getSource();
    return s != nullptr ? s->getNumChildren(getRootIndex()) : 0;
}

void ZRListView::setRootIndexOverride(const ItemIndex& index, bool notify) {
    if (rootIndexOverride.get() == index) return;
    rootIndexOverride = index;
    // Selection, focus and rows all belong to the old root, so they are cleared together and the
    // rows are built again.
    selectionSource.clearSelection(notify);
    selectedIndex.reset();
    invalidateList();
}

bool ZRListView::mayHaveChildren(const ItemIndex& index) {
    if (!index.isValid()) return false;
    // The flag lets a source say that children may exist before it can list them; such an item
    // counts as having children here.
    return index.source->getHasChildren(index) || (index.source->getFlags(index) & kItemMaybeChildrenMask) != 0;
}

bool ZRListView::isInteractable(const ItemIndex& index) {
    return index.isValid() && (index.source->getFlags(index) & kItemNotInteractableMask) == 0;
}

int ZRListView::getLevelIndentPx(int level) const {
    const int unit = dimConv().scaleInt(kLevelIndentDip);
    // With a unit of 14, level 2 gives 28 when the first level is indented and 14 when it is not.
    // The lower bound keeps level 0 from giving -14.
    return unit * (indentFirstLevel ? level : std::max(level - 1, 0));
}

ItemIndex ZRListView::getIndex(const ZRSubtreeLayout* subtree) const {
    // A subtree of another list view, such as one nested in a cell, yields no index, since its
    // index means nothing to this view's source.
    if (subtree == nullptr || subtree->getListView() != this) return ItemIndex::kInvalidIndex;
    return subtree->index;
}

ItemIndex ZRListView::getIndex(const ZRListRow* row) const { return getIndex(getSubtreeWidget(row)); }

ZRSubtreeLayout* ZRListView::getSubtreeWidget(const ZRListRow* row) const {
    return row != nullptr ? asSubtree(row->getParent()) : nullptr;
}

ZRListRow* ZRListView::getRowWidgetAncestor(const ZRWidget* widget) const {
    // Stops at the nearest row of whatever kind, even one of a list nested in a cell.
    // getItemRowAncestor is the one that climbs on to a row of this view.
    for (const ZRWidget* w = widget; w != nullptr && w != this; w = w->getParent())
        if (auto* r = typedCast<ZRListRow>(const_cast<ZRWidget*>(w))) return r;
    return nullptr;
}

ZRListRow* ZRListView::getItemRowAncestor(const ZRWidget* widget) const {
    for (const ZRWidget* w = widget; w != nullptr && w != this; w = w->getParent()) {
        auto* r = typedCast<ZRListRow>(const_cast<ZRWidget*>(w));
        if (r == nullptr) continue;
        ZRSubtreeLayout* s = getSubtreeWidget(r);
        // A row passes only when its parent is a subtree of this view; for other rows the climb
        // goes on.
        if (s != nullptr && s->getListView() == this) return r;
    }
    return nullptr;
}

ZRSubtreeLayout* ZRListView::getSubtreeAncestor(const ZRWidget* widget) const {
    for (const ZRWidget* w = widget; w != nullptr && w != this; w = w->getParent()) {
        ZRSubtreeLayout* s = asSubtree(const_cast<ZRWidget*>(w));
        if (s != nullptr && s->getListView() == this) return s;
    }
    return nullptr;
}

ItemIndex ZRListView::findItemIndexOfChild(const ZRWidget* widget) const {
    // The climb ends at this view, so a widget that is not below it would be followed right up to
    // the root.
    if (widget == nullptr || !isAncestorOf(widget)) return ItemIndex::kInvalidIndex;
    return getIndex(getItemRowAncestor(widget));
}

ZRSubtreeLayout* ZRListView::getFirstSubtreeWidget() const { return asSubtree(rowLayout->getFirstChild()); }
ZRSubtreeLayout* ZRListView::getLastSubtreeWidget() const { return asSubtree(rowLayout->getLastChild()); }

ZRSubtreeLayout* ZRListView::getSubTreeAtRow(ZRWidget* layout, int row) {
    return ListViewModifications::findSubTreeAtRow(layout, row);
}

ZRSubtreeLayout* ZRListView::getSubTreeAtRow(ZRSubtreeLayout* subtree, int row) {
    return subtree != nullptr ? getSubTreeAtRow(subtree->getContent(), row) : nullptr;
}

ItemIndex ZRListView::getFirstParentIndexVisibleInTree(const ItemIndex& index) {
    if (tree) return treeState.getFirstParentVisibleInTree(index);
    if (!index.isValid()) return ItemIndex::kInvalidIndex;
    // A flat list shows only the root's direct children, so an item deeper down has no visible
    // parent to offer.
    return index.source->getIndexParent(index) == getRootIndex() ? index : ItemIndex::kInvalidIndex;
}

// Works in turn with getSubtreeWidget: each asks the other about the next parent up until the root
// is reached. With create set, the levels not yet built are filled on the way back down; without
// it an unbuilt level gives an empty container.
ZRWidget* ZRListView::containerOf(const ItemIndex& parent, bool create) {
    if (parent == getRootIndex()) return rowLayout;
    ZRSubtreeLayout* p = getSubtreeWidget(parent, create);
    if (p == nullptr) return nullptr;
    if (create && !p->getChildrenCreated()) addWidgetChildItems(parent, p, p->getLevel() + 1);
    return p->getContent();
}

ZRSubtreeLayout* ZRListView::getSubtreeWidget(const ItemIndex& index, bool create) {
    // Pending records are applied first, because until then the row numbers in the widgets lag
    // behind the source. During validation this returns at once, and the lookup sees the rows as
    // they are so far.
    if (modifications.fullResetPending || modifications.hasRecords()) validateList();
    if (!index.isValid() || index == getRootIndex() || index.source != getSource()) return nullptr;
    // The cached subtrees are tried before the walk, which is linear in the siblings of each
    // level.
    for (ZRSubtreeLayout* cached : {selectTargetSubtree.get(), focusedSubtree.get(), selectedSubtree.get()})
        if (cached != nullptr && cached->index == index) return cached;
    ZRWidget* container = containerOf(index.source->getIndexParent(index), create);
    if (container == nullptr) return nullptr;
    for (ZRWidget* w = container->getFirstChild(); w != nullptr; w = w->getNextSibling()) {
        ZRSubtreeLayout* s = asSubtree(w);
        if (s == nullptr) continue;
        if (s->index == index) return s;
        // Siblings stand in row order, so once a higher row turns up the wanted one cannot follow.
        if (s->index.row > index.row) break;
    }
    return nullptr;
}

ZRListRow* ZRListView::getRowWidget(const ItemIndex& index) {
    // Builds the levels above the item when needed, so asking for a row can create widgets.
    // getSelectedSubtreeWidget does not, and gives null for a selection in a level not yet built.
    ZRSubtreeLayout* s = getSubtreeWidget(index, true);
    return s != nullptr ? s->getRow() : nullptr;
}

ZRSubtreeLayout* ZRListView::getSelectedSubtreeWidget() {
    validateList();
    return selectedIndex.isValid() ? getSubtreeWidget(selectedIndex.get(), false) : nullptr;
}

ZRListRow* ZRListView::getSelectedRowWidget() {
    ZRSubtreeLayout* s = getSelectedSubtreeWidget();
    return s != nullptr ? s->getRow() : nullptr;
}

ItemIndex ZRListView::getHoveredIndex() {
    validateList();
    return getIndex(hoveredRow.get());
}

// ---- Values -------------------------------------------------------------------------

int ZRListView::getValue() const {
    if (!selectedIndex.isValid()) return -1;
    // A selection deep in a tree is mapped to the root's own rows, so the value is a top-level row
    // number and not the row within the item's parent.
    const ItemIndex top = selectedIndex.get().getRowInAncestor(getRootIndex());
    return top.isValid() ? top.row : -1;
}

void ZRListView::setValue(int row) {
    ItemSource* s = getSource();
    const ItemIndex index =
        row < 0 || s == nullptr ? ItemIndex::kInvalidIndex : s->getIndexChild(row, getRootIndex());
    // A negative row or a missing source passes the invalid index on, which is how the selection
    // is emptied through this call.
    selectionSource.setFocusIndex(index, ItemSelectionSource::SelectOperation::Set, SelectReason(0), false);
    // Reports now; otherwise the change would wait for the next onProcess.
    flushSelectionChanged();
}

qk::ImmutableString ZRListView::getSelectedItemText() {
    return selectedIndex.isValid() ? getSource()->getString(selectedIndex.get(), 0) : qk::ImmutableString();
}

ZRID ZRListView::getSelectedID() { return selectedIndex.isValid() ? getSource()->getID(selectedIndex.get()) : 0; }

void ZRListView::selectItemWithID(ZRID id) {
    ItemSource* s = getSource();
    if (s == nullptr || !selectable) return;
    const ItemIndex index = s->findIndexByID(id);
    // An unknown ID or an item that takes no interaction leaves the selection as it was.
    if (isInteractable(index))
        selectionSource.setFocusIndex(index, ItemSelectionSource::SelectOperation::Set, SelectReason(0), false);
    flushSelectionChanged();
}

// ---- Settings with side effects ----------------------------------------------------

void ZRListView::setIsTree(bool on) {
    if (on == tree) return;
    ItemSource* s = getSource();
    ItemWidgetBuilder* b = getBuilder();
    // The source is taken off and put back around the switch, so the usual callbacks drop the old
    // rows and set up the new mode. It has to be read beforehand, as this call makes the view
    // forget it. The round trip also resets the selected index and the root override.
    ItemSourceViewer::setSource(nullptr, nullptr);
    tree = on;
    ItemSourceViewer::setSource(s, b);
    relayoutRows();
}

void ZRListView::setIndentFirstLevel(bool on) {
    if (on == indentFirstLevel) return;
    indentFirstLevel = on;
    invalidateList();
}

void ZRListView::setSelectable(bool on) {
    if (on == selectable) return;
    selectable = on;
    if (on) return;
    selectedIndex.reset();
    setFocusedSubtree(nullptr);
    selectTargetSubtree = nullptr;
    selectionSource.clearSelection(true);
    // The reason left pending is withdrawn because the change is reported directly below; keeping
    // it could report the same change twice.
    pendingChangedReason = -1;
    if (!isAddRemoveBlocked()) onSelectionChanged(SelectReason(0));
}

void ZRListView::setPaintRowSpaces(bool on) {
    ZRListBox::setPaintRowSpaces(on);
    rowLayout->setPaintSpaces(on);
    // Walks all widgets below the rows with a stack instead of recursion. Subtrees made later copy
    // the setting from rowLayout when they are created.
    std::vector<ZRWidget*> stack{rowLayout};
    while (!stack.empty()) {
        ZRWidget* w = stack.back();
        stack.pop_back();
        for (ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            if (auto* box = typedCast<ZRBoxLayout>(c)) box->setPaintSpaces(on);
            stack.push_back(c);
        }
    }
}

void ZRListView::onRowSpacingChanged(int spacing) {
    ZRListBox::onRowSpacingChanged(spacing);
    // Every box between the rows takes the spacing; rows keep their own.
    std::vector<ZRWidget*> stack{rowLayout};
    while (!stack.empty()) {
        ZRWidget* w = stack.back();
        stack.pop_back();
        for (ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            // Skipping the row also skips everything inside it, so box layouts within cells keep
            // their spacing.
            if (typedCast<ZRListRow>(c) != nullptr) continue;
            if (auto* box = typedCast<ZRBoxLayout>(c)) box->setPixelSpacing(spacing);
            stack.push_back(c);
        }
    }
}

void ZRListView::relayoutRows() { rowLayout->invalidateLayout(3); }

void ZRListView::invalidateList() {
    // A rebuild reads everything from the source again, so the single records are of no more use.
    // The old widgets stay until validateList runs.
    modifications.clearRecords(getSource());
    modifications.fullResetPending = true;
    relayoutRows();
}

// ---- Source callbacks ---------------------------------------------------------------

void ZRListView::onBeforeSourceDelete() {
    modifications.onBeforeSourceDelete();
    // The stored indexes refer to the source and are made invalid while it still exists.
    treeState.invalidateAllIndexes();
    treeState.setSource(nullptr);
}

void ZRListView::onBeforeSourceChange() {
    // The helpers are detached from the old source before it is exchanged, so that none of them
    // follows a source the view no longer shows.
    modifications.setSource(nullptr);
    treeState.setSource(nullptr);
    selectionSource.setSource(nullptr, nullptr);
    invalidate();
    invalidateList();
}

void ZRListView::onAfterSourceChanged() {
    ItemSource* s = getSource();
    // The helpers get the new source before columns are read and rows are asked for, as both lead
    // to code that uses them.
    modifications.setSource(s);
    treeState.setSource(s);
    selectionSource.setSource(s, nullptr);
    selectedIndex.reset();
    setFocusedSubtree(nullptr);
    selectTargetSubtree = nullptr;
    rootIndexOverride.reset();
    resetColumns();
    if (s != nullptr) {
        std::vector<ListColumn::Parameters> params;
        for (int c = 0; c < s->getNumColumns(); ++c) {
            ColumnParameters p;
            s->getColumnParams(c, p);
            params.emplace_back(p);
        }
        setColumnParams(params);
        // Only adaptive sizing lets the gaps between columns scale; for the other kinds the factor
        // is 0.
        const double gapScale = toGapDrag(getColumnSizing()) == LayoutGapDrag::Adaptive ? 1.0 : 0.0;
        for (ListColumn& c : getColumnVector()) c.gapScale = gapScale;
    } else {
        // With no source left, the pending full reset runs at once and the old rows go now instead
        // of at the next layout.
        validateList();
    }
    onHeaderChanged();
    relayoutRows();
}

void ZRListView::onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) {
    // A change reported while rows are being built is dropped, because recording it would alter
    // the records that applyNode is walking.
    if (modifications.validating) return;
    modifications.onAfterItemDataChanged(parent, change);
    relayoutRows();
}

void ZRListView::onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) {
    // The row numbers are recorded while the source still has its old rows. Layout is asked for
    // only in the callback after the change, when the new rows can be read.
    modifications.onBeforeItemsInsert(parent, insertion);
    treeState.onBeforeItemsInsert(parent, insertion);
}

void ZRListView::onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) {
    modifications.onAfterItemsInserted();
    treeState.onAfterItemsInserted(parent, insertion);
    relayoutRows();
}

void ZRListView::onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) {
    // If the item serving as root is removed, or lies under a removed one, the view returns to the
    // source's root before the removal is recorded.
    if (rootIndexOverride.isValid() && removal.containsIndex(parent, rootIndexOverride.get()))
        setRootIndexOverride(ItemIndex::kInvalidIndex, false);
    modifications.onBeforeItemsRemove(parent, removal);
    treeState.onBeforeItemsRemove(parent, removal);
}

void ZRListView::onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval& removal) {
    modifications.onAfterItemsRemoved();
    treeState.onAfterItemsRemoved(parent, removal);
    relayoutRows();
}

void ZRListView::dropCachedSubtrees() {
    setFocusedSubtree(nullptr);
    selectedSubtree = nullptr;
    selectTargetSubtree = nullptr;
}

void ZRListView::onBeforeSourceReset() {
    modifications.onBeforeSourceReset();
    // The cached pointers are dropped before the rows they point at are deleted. Rows go at once
    // here, since their indexes do not carry over a reset.
    dropCachedSubtrees();
    rowLayout->deleteAllChildren();
    invalidateList();
}

void ZRListView::onAfterSourceReset() {
    modifications.onAfterSourceReset();
    treeState.onAfterSourceReset();
    relayoutRows();
}

void ZRListView::onBeforeItemsSort(std::span<const SafeItemIndex> parents) {
    modifications.onBeforeItemsSort(parents);
    treeState.onBeforeItemsSort(parents);
    // A sort is not replayed row by row: all rows are built anew, and treeState then tells which
    // of them were open.
    invalidateList();
}

void ZRListView::onAfterItemsSorted(std::span<const SafeItemIndex> parents) {
    modifications.onAfterItemsSorted();
    treeState.onAfterItemsSorted(parents);
    relayoutRows();
}

// ---- Validation ----------------------------------------------------------------------

void ZRListView::validateList() {
    // Building cells can call back into lookups that validate; this return stops them from
    // changing rows halfway through.
    if (modifications.validating) return;
    if (modifications.fullResetPending) {
        fullReset();
        return;
    }
    if (!modifications.hasRecords()) {
        assignFocusedSubtreeWidget();
        assignSelectedSubtreeWidget();
        if (rowStatesDirty) updateRowSelectionAndFocusState();
        return;
    }
    modifications.validating = true;
    const bool changed = applyNode(modifications.findNode(getRootIndex()), rowLayout, 0);
    modifications.fullResetPending = false;
    modifications.clearRecords(getSource());
    std::vector<WidgetSafePtrT<ZRSubtreeLayout>> created;
    // The list is moved to a local before the loop, as expanding a subtree may build more rows.
    // The pointers are weak, so a subtree deleted meanwhile reads as null.
    created.swap(modifications.newSubtrees);
    for (auto& p : created) {
        ZRSubtreeLayout* s = p.get();
        if (s == nullptr) continue;
        s->isNew = false;
        if (expandNewItems) s->expandRecursive(false, -1, false);
    }
    modifications.validating = false;
    assignSelectedSubtreeWidget();
    assignFocusedSubtreeWidget();
    updateRowSelectionAndFocusState();
    // Told last, with validating off again, so a handler can look up widgets and gets the finished
    // rows.
    if (changed) onListWidgetsChanged();
}

void ZRListView::fullReset() {
    modifications.validating = true;
    // Remembered before the rows are deleted, so that going from some rows to none is still
    // reported while an empty view that stays empty is silent.
    const bool had = rowLayout->getFirstChild() != nullptr;
    rowLayout->deleteAllChildren();
    dropCachedSubtrees();
    modifications.fullResetPending = false;
    modifications.clearRecords(getSource());
    modifications.validating = false;
    ItemSource* s = getSource();
    const ItemIndex root = getRootIndex();
    // The source is asked with validating off; the flag is set again only around the building of
    // rows.
    if (s != nullptr && (s->getHasChildren(root) || mayHaveChildren(root))) {
        modifications.validating = true;
        addWidgetChildItems(root, rowLayout, 0);
        // Rows built here already got their expanded state in addWidgetChildItems, so nothing is
        // left over for the new-row pass of validateList.
        modifications.newSubtrees.clear();
        modifications.validating = false;
        assignSelectedSubtreeWidget();
        assignFocusedSubtreeWidget();
        updateRowSelectionAndFocusState();
        if (had || rowLayout->getFirstChild() != nullptr) onListWidgetsChanged();
        return;
    }
    rowStatesDirty = false;
    if (had) onListWidgetsChanged();
}

// Deletes the subtrees whose rows lie in the ranges, with rows counted as before the removal.
// Ranges 1 to 2 and 5 to 5 on seven rows delete rows 1, 2 and 5 and return 1. The ranges must be
// in ascending order, since rows and ranges are walked side by side. With no ranges the result is
// INT32_MAX.
int ZRListView::applyRemovals(ZRWidget* layout, const RowRemoval& removals) {
    int firstRow = INT32_MAX;
    if (removals.empty()) return firstRow;
    firstRow = removals.ranges[0].first;
    std::vector<ZRWidget*> doomed;
    int row = 0;
    size_t r = 0;
    for (ZRWidget* w = layout->getFirstChild(); w != nullptr && r < removals.ranges.size(); w = w->getNextSibling()) {
        if (asSubtree(w) == nullptr) continue;
        while (r < removals.ranges.size() && removals.ranges[r].last < row) ++r;
        if (r < removals.ranges.size() && removals.ranges[r].first <= row) doomed.push_back(w);
        ++row;
    }
    // Deletion waits until the walk is over, because the walk needs each widget's next sibling.
    for (ZRWidget* w : doomed) delete w;
    return firstRow;
}

void ZRListView::applyInsertions(ZRWidget* layout, const RowInsertion& insertions, int level) {
    if (insertions.empty()) return;
    // References are taken before anything moves: rows count as before.
    std::vector<ZRWidget*> before;
    for (const RowAndCount& e : insertions.entries) before.push_back(getSubTreeAtRow(layout, e.row));
    for (size_t i = 0; i < insertions.entries.size(); ++i) {
        for (int k = 0; k < insertions.entries[i].count; ++k) {
            // The new subtree has no index and no cells yet. resyncRows knows it by the invalid
            // index and fills it.
            auto* s = new ZRSubtreeLayout(this, level, false);
            s->getContent()->setPaintSpaces(rowLayout->getPaintSpaces());
            s->isNew = true;
            // Each new row goes in front of the same reference, so an entry of row 2 and count 3
            // puts three rows, in order, ahead of the old row 2. Without a reference they are
            // appended.
            if (before[i] != nullptr) layout->addChildRelative(s, WidgetZRel::Before, before[i]);
            else layout->addChildRelative(s, WidgetZRel::Before, nullptr);
            modifications.newSubtrees.emplace_back(s);
        }
    }
}

void ZRListView::refreshRowFlags(ZRSubtreeLayout* subtree) {
    subtree->getRow()->setState(WidgetState::Disabled, (subtree->itemFlags & ItemFlags::Disabled) != 0);
    const Visibility v = (subtree->itemFlags & ItemFlags::Hidden) != 0 ? Visibility::Gone : Visibility::Visible;
    subtree->getRow()->setVisibility(v);
    // Hiding the whole subtree and not just its row takes the children out of view as well.
    subtree->setVisibility(v);
}

// Refreshes the cells of a row that already exists. The builder is offered the old widget and may
// return it, in which case it stays in place; another widget takes its position and the old one is
// deleted. If nothing is returned the row ends there, and the cells after it are deleted.
void ZRListView::rebuildCells(ZRSubtreeLayout* subtree, const ItemIndex& index) {
    ZRListRow* cells = subtree->getRow();
    ZRFirstColumnItemWrapper* wrapper = subtree->getWrapper();
    ItemSource* s = getSource();
    const int columns = s->getNumColumns();
    ZRWidget* next = wrapper->getNextSibling();
    for (int c = 0; c < columns;) {
        int span = 1;
        if (c == 0) {
            wrapper->updateExpandButton(subtree->mayHaveChildren());
            // The expand button can be the wrapper's only child; it must not be handed to the
            // builder as an old cell.
            ZRWidget* old = wrapper->getLastChild() != wrapper->getExpandButton() ? wrapper->getLastChild() : nullptr;
            ZRWidget* made = buildItemWidget(index, 0, old, span);
            if (made != old) {
                delete old;
                if (made != nullptr) wrapper->addChildRelative(made, WidgetZRel::Before, nullptr);
            }
            cells->setChildColumnSpan(wrapper, span);
            if (made == nullptr) {
                while (next != nullptr) {
                    ZRWidget* n = next->getNextSibling();
                    delete next;
                    next = n;
                }
                break;
            }
        } else {
            ZRWidget* old = next;
            // Read before the old cell is touched, since that cell may be deleted below.
            next = old != nullptr ? old->getNextSibling() : nullptr;
            ZRWidget* made = buildItemWidget(index, c, old, span);
            if (made != old) {
                if (made != nullptr) {
                    made->setGravity(Gravity::LeftRight);
                    // The new cell goes in front of the old one and so inherits its place; with no
                    // old cell it is appended.
                    cells->addChildRelative(made, WidgetZRel::Before, old);
                }
                delete old;
            }
            if (made != nullptr) cells->setChildColumnSpan(made, span);
            if (made == nullptr) {
                while (next != nullptr) {
                    ZRWidget* n = next->getNextSibling();
                    delete next;
                    next = n;
                }
                break;
            }
        }
        // A span below 1 covers the rest of the row and ends the loop. With four columns, a span
        // of 2 at column 1 leads on to column 3.
        c += span < 1 ? columns : span;
    }
}

// Fills a subtree for the first time. Cells are always made new and appended, so calling it on a
// row that has cells would double them; rows already filled go through rebuildCells.
void ZRListView::updateRowLayout(ZRSubtreeLayout* subtree, const ItemIndex& index, uint32_t kind) {
    subtree->index = index;
    subtree->itemFlags = index.isValid() ? index.source->getFlags(index) : 0;
    subtree->getRow()->setItemIndex(index);
    ZRListRow* row = subtree->getRow();
    const ZRID separatorClass = makeZRID("separator");
    if ((subtree->itemFlags & ItemFlags::Separator) != 0) {
        row->setIgnoreInput(true);
        row->addCSSClass(separatorClass);
    } else {
        row->removeCSSClass(separatorClass);
        if (tree) subtree->updateExpandButton(subtree->mayHaveChildren());
    }
    refreshRowFlags(subtree);
    // A hidden row gets no cells. rebuildCells makes them when a later data change shows the row.
    if ((subtree->itemFlags & ItemFlags::Hidden) != 0) return;
    updateItemRowWidget(kind, index, row);
    ItemSource* s = getSource();
    ZRListRow* cells = subtree->getRow();
    const int columns = s != nullptr ? s->getNumColumns() : 0;
    for (int c = 0; c < columns;) {
        int span = 1;
        ZRWidget* cell = buildItemWidget(index, c, nullptr, span);
        // An empty widget stands in when the builder makes none, so this column still has a cell
        // and the loop goes on to the next one.
        if (cell == nullptr) cell = new ZRWidget();
        cell->setGravity(Gravity::LeftRight);
        if (c == 0) subtree->getWrapper()->addChildRelative(cell, WidgetZRel::Before, nullptr);
        else cells->addChildRelative(cell, WidgetZRel::Before, nullptr);
        // The wrapper is the row's direct child in column 0, and the column layout reads spans
        // from direct children, so the span goes on the wrapper and not on the cell within it.
        cells->setChildColumnSpan(c == 0 ? subtree->getWrapper() : cell, span);
        c += span < 1 ? columns : span;
    }
    if (subtree->getVisibility() == Visibility::Visible && (subtree->itemFlags & ItemFlags::ExpandedByDefault) != 0)
        subtree->setExpanded(true, false);
}

ZRSubtreeLayout* ZRListView::createSubtreeLayout(const ItemIndex& index, int level) {
    auto* s = new ZRSubtreeLayout(this, level, mayHaveChildren(index));
    s->getContent()->setPaintSpaces(rowLayout->getPaintSpaces());
    if (index.isValid()) updateRowLayout(s, index, 15);
    return s;
}

void ZRListView::pointTreeNodeAt(const ItemIndex& index, ZRSubtreeLayout* subtree) {
    const ListviewTreeState::Node n = treeState.findNode(index);
    if (!treeState.isNone(n)) treeState.data(n).widget = subtree;
}

// Builds one level of rows under parent and opens those that should be open, which can build
// further levels in turn. Widgets are also entered in the tree state and the caches, so later
// lookups can skip the walk.
void ZRListView::addWidgetChildItems(const ItemIndex& parent, ZRWidget* target, int level) {
    ItemSource* s = getSource();
    if (!parent.isValid() || s == nullptr) return;
    ListviewTreeState::Node pn = treeState.findOrInsertNode(parent);
    treeState.sortChildNodes(pn);
    // The source is told before its first child is read, so rows it adds in answer are picked up
    // by the loop.
    s->onBeforeAddItemChildWidgets(parent);
    ZRWidget* content = target->getContentRoot();
    for (ItemIndex i = s->getIndexFirstChild(parent); i.isValid(); i = s->getIndexNext(i)) {
        ZRSubtreeLayout* sub = createSubtreeLayout(i, level);
        if (i == selectionSource.focusIndex.get()) setFocusedSubtree(sub);
        if (i == selectedIndex.get()) selectedSubtree = sub;
        content->addChildRelative(sub, WidgetZRel::Before, nullptr);
        const ListviewTreeState::Node n = treeState.findNode(i);
        if (!treeState.isNone(n)) treeState.data(n).widget = sub;
        // A hidden row is never opened here, whatever the tree state remembers.
        if (sub->getVisibility() != Visibility::Visible) continue;
        const bool remembered = !treeState.isNone(n);
        const bool open = remembered && treeState.data(n).expanded;
        // With expandNewItems on, an item the tree state does not know is opened, while a known
        // one keeps its remembered state. With it off, only remembered open items are opened.
        if (expandNewItems ? (!remembered || open) : open) sub->setExpanded(true, false);
    }
    // Marks the level as built, which keeps containerOf from adding the same rows again. The row
    // layout itself is no subtree and needs no mark.
    if (auto* sub = asSubtree(target)) sub->setChildrenCreated();
}

// Walks widgets, source items and tree nodes side by side from the first changed row. After two
// rows are inserted at row 3, the widget of the old row 3 is given the index of row 5 and keeps
// its cells. The tree nodes must be sorted for this.
void ZRListView::resyncRows(const ItemIndex& parent, ZRWidget* layout, int firstRow) {
    ItemSource* s = getSource();
    ListviewTreeState::Node pn = treeState.findOrInsertNode(parent);
    treeState.sortChildNodes(pn);
    ListviewTreeState::Node tn = treeState.firstChildNode(pn);
    while (!treeState.isNone(tn) && treeState.data(tn).index.row < firstRow) tn = treeState.nextSiblingNode(tn);
    ItemIndex si = s->getIndexChild(firstRow, parent);
    for (ZRSubtreeLayout* sub = getSubTreeAtRow(layout, firstRow); sub != nullptr && si.isValid();
         sub = sub->getNextSiblingTree(), si = s->getIndexNext(si)) {
        if (sub->index.isValid() && sub->index != si) {
            sub->index = si;
            sub->getRow()->setItemIndex(si);
            sub->itemFlags = s->getFlags(si);
            updateItemRowWidget(ItemSource::IndexChanged, si, sub->getRow());
            refreshRowFlags(sub);
        } else if (!sub->index.isValid()) {
            updateRowLayout(sub, si, 15);
            sub->updateExpandButton(mayHaveChildren(si));
        }
        // Not every item has a tree node, so the node only moves on when its index matches the
        // item at hand.
        if (!treeState.isNone(tn) && treeState.data(tn).index == si) {
            treeState.data(tn).widget = sub;
            tn = treeState.nextSiblingNode(tn);
        }
    }
}

// Row numbers here count as after the change, so removals and insertions must be applied first, or
// the wrong widgets would be refreshed.
void ZRListView::applyDataChanges(const ItemIndex& parent, ZRWidget* layout, const RowDataChange& changes) {
    ItemSource* s = getSource();
    for (const RowRange& range : changes.ranges) {
        ItemIndex si = s->getIndexChild(range.first, parent);
        ZRSubtreeLayout* sub = getSubTreeAtRow(layout, range.first);
        for (int n = range.last - range.first + 1; n > 0 && sub != nullptr && si.isValid(); --n) {
            // A row inserted in this pass has no cells to refresh; resyncRows fills it with
            // current data.
            if (sub->isNew) {
                sub = sub->getNextSiblingTree();
                si = s->getIndexNext(si);
                continue;
            }
            const uint32_t flags = s->getFlags(si);
            uint32_t kind = flags != sub->itemFlags ? uint32_t(ItemSource::FlagsChanged) : 0u;
            // Rows may have moved through earlier removals or insertions, and resyncRows has not
            // run yet, so the index is corrected here before cells are built from it.
            if (sub->index != si) {
                kind |= ItemSource::IndexChanged;
                sub->index = si;
                sub->getRow()->setItemIndex(si);
            }
            sub->itemFlags = flags;
            if (kind != 0) {
                updateItemRowWidget(kind, si, sub->getRow());
                refreshRowFlags(sub);
            }
            // Rows that are hidden or fully transparent skip the work of building cells.
            if (sub->getVisibility() == Visibility::Visible && sub->getOpacity() > 0) rebuildCells(sub, si);
            sub = sub->getNextSiblingTree();
            si = s->getIndexNext(si);
        }
    }
}

// Applies the records of one parent to its rows, then goes down into the parents below it. Returns
// whether something changed at this level or deeper.
bool ZRListView::applyNode(ListViewModifications::Node node, ZRWidget* layout, int level) {
    if (modifications.isNone(node) || layout == nullptr) return false;
    ZRSubtreeLayout* owner = asSubtree(layout->getParent());
    // Children that were never built need no patching: they are read from the source when the
    // subtree first opens.
    if (owner != nullptr && !owner->getChildrenCreated()) return false;
    const ItemIndex parent = modifications.data(node).index;
    treeState.findOrInsertNode(parent);
    ListMutations& m = modifications.data(node).mutations;
    m.prepare();
    int firstRow = INT32_MAX;
    if (!m.removals.empty()) firstRow = std::min(firstRow, m.removals.ranges[0].first);
    if (!m.insertions.empty()) firstRow = std::min(firstRow, m.insertions.entries[0].row);
    if (!m.dataChanges.empty()) firstRow = std::min(firstRow, m.dataChanges.ranges[0].first);
    bool changed = firstRow != INT32_MAX;
    // The order matters: removals count rows as they were, insertions count what is left after
    // them, and data changes count the final rows.
    applyRemovals(layout, m.removals);
    applyInsertions(layout, m.insertions, level);
    applyDataChanges(parent, layout, m.dataChanges);
    m.clear();
    // A change past the last remaining row, such as removing the tail, shifts no other row, so
    // there is nothing to renumber.
    if (changed && firstRow < layout->getChildCount()) resyncRows(parent, layout, firstRow);
    if (changed && owner != nullptr) {
        // An open subtree that lost its last child hides its empty content, and one that gained
        // children shows it again.
        const bool show = owner->isExpanded() && owner->getFirstChildTree(false) != nullptr;
        owner->getContent()->setVisibility(show ? Visibility::Visible : Visibility::Gone);
        owner->updateExpandButton(mayHaveChildren(parent));
    }
    modifications.sortChildNodes(node);
    // Child records are found by row number, which fits the widgets only once this level's own
    // changes are in.
    for (auto c = modifications.firstChildNode(node); !modifications.isNone(c); c = modifications.nextSiblingNode(c)) {
        ZRSubtreeLayout* sub = getSubTreeAtRow(layout, modifications.data(c).index.row);
        if (sub != nullptr) changed |= applyNode(c, sub->getContent(), level + 1);
    }
    return changed;
}

PreferredSize ZRListView::onCalculatePreferredContentSize(SizeConstraints constraints) {
    // Pending changes are applied before measuring, or the size would be that of the old rows.
    if (!modifications.validating) validateList();
    return ZRListBox::onCalculatePreferredContentSize(constraints);
}

void ZRListView::onProcess(const ProcessProps& props) {
    // Selection changes made on the selection source directly report here.
    if (!flushSelectionChanged()) return;
    // Rows must exist before the scroll step, which may need the selected row's position.
    validateList();
    selectionScrollTick();
    ZRListBox::onProcess(props);
}

void ZRListView::onFocusChanged(bool focused, FocusReason reason) {
    if (ZRSubtreeLayout* s = focusedSubtree.get()) s->getRow()->setState(WidgetState::Focused, focused);
    ZRListBox::onFocusChanged(focused, reason);
}

ZRWidget* ZRListView::getWidgetAt(qk::Vec2T<int> point, bool deep, const ZRWidget* exclude) const {
    ZRWidget* hit = ZRListBox::getWidgetAt(point, deep, exclude);
    ZRSubtreeLayout* s = hit != nullptr ? getSubtreeAncestor(hit) : nullptr;
    if (s == nullptr || (s->itemFlags & ItemFlags::Separator) == 0) return hit;
    // A hit on a separator goes to a neighbouring row instead. For a separator at y 40 with height
    // 8, a point at y 43 picks the row above and one at 44 the row below. Further separators are
    // passed over, and with no other sibling that way the hit is null.
    const qk::RectT<int> r = s->getRectInAncestor(this, false);
    const bool upper = point.y < r.y + r.h / 2;
    for (ZRSubtreeLayout* n = upper ? s->getPrevSiblingTree() : s->getNextSiblingTree(); n != nullptr;
         n = upper ? n->getPrevSiblingTree() : n->getNextSiblingTree())
        if ((n->itemFlags & ItemFlags::Separator) == 0) return n->getRow();
    return nullptr;
}

// ---- Expand and collapse on the whole view ---------------------------------------------

void ZRListView::expandAllRecursive(bool animate) {
    validateList();
    if (!tree) return;
    for (ZRSubtreeLayout* s = getFirstSubtreeWidget(); s != nullptr; s = s->getNextSiblingTree())
        s->expandRecursive(animate, -1, false);
}

void ZRListView::collapseAllRecursive(bool animate) {
    validateList();
    if (!tree) return;
    for (ZRSubtreeLayout* s = getFirstSubtreeWidget(); s != nullptr; s = s->getNextSiblingTree())
        s->collapseRecursive(animate);
}

void ZRListView::expandSelectedSubtreeRecursive(bool animate) {
    validateList();
    // Acts on the focused subtree, which need not be the selected one. Only the expanding call
    // depends on the tree mode.
    if (tree && focusedSubtree.get() != nullptr) focusedSubtree->expandRecursive(animate, -1, false);
}

void ZRListView::collapseSelectedSubtreeRecursive(bool animate) {
    validateList();
    if (focusedSubtree.get() != nullptr) focusedSubtree->collapseRecursive(animate);
}

// Opens an item whose widget may not exist yet. Its parents are opened first, from the top down,
// because opening a level is what builds the rows below it.
void ZRListView::revealNode(ListviewTreeState::Node node) {
    if (treeState.isNone(node)) return;
    auto expandIfShown = [](ZRSubtreeLayout* s) {
        if (s != nullptr && s->getVisibility() == Visibility::Visible) s->setExpanded(true, false);
    };
    if (auto* s = asSubtree(treeState.data(node).widget.get())) {
        expandIfShown(s);
        return;
    }
    const ItemIndex index = treeState.data(node).index;
    const ItemIndex parent = index.isValid() ? index.source->getIndexParent(index) : ItemIndex::kInvalidIndex;
    if (parent.isValid() && parent != getRootIndex()) {
        revealNode(treeState.findOrInsertNode(parent));
        // Opening the parent may just have built this item's widget and entered it in the node, so
        // the node is read a second time.
        if (auto* s = asSubtree(treeState.data(node).widget.get())) {
            expandIfShown(s);
            return;
        }
    }
    // Last resort when the node still has no widget: find it by row number in the parent's
    // content. A lookup that fails gives null, which expandIfShown lets pass.
    ZRWidget* container = parent == getRootIndex() ? rowLayout : nullptr;
    if (container == nullptr) {
        ZRSubtreeLayout* ps = getSubtreeWidget(parent, false);
        container = ps != nullptr ? ps->getContent() : nullptr;
    }
    ZRSubtreeLayout* s = getSubTreeAtRow(container, index.row);
    if (s != nullptr) treeState.data(node).widget = s;
    expandIfShown(s);
}

void ZRListView::expandToSelected(bool collapseOthers, int depth, bool animate) {
    validateList();
    const ItemIndex focus = selectionSource.focusIndex.get();
    if (!tree || !focus.isValid()) return;
    // Without a widget the focused item lies in a level not yet built. The parent is revealed, and
    // then the lookup may create what is still missing.
    if (focusedSubtree.get() == nullptr) {
        const ItemIndex parent = focus.source->getIndexParent(focus);
        if (parent.isValid() && parent != getRootIndex()) revealNode(treeState.findOrInsertNode(parent));
        setFocusedSubtree(getSubtreeWidget(focus, true));
        if (focusedSubtree.get() == nullptr) return;
    }
    ZRSubtreeLayout* f = focusedSubtree.get();
    auto collapseSiblings = [animate](ZRSubtreeLayout* s) {
        for (ZRSubtreeLayout* o = s->getPrevSiblingTree(); o != nullptr; o = o->getPrevSiblingTree())
            o->collapseRecursive(animate);
        for (ZRSubtreeLayout* o = s->getNextSiblingTree(); o != nullptr; o = o->getNextSiblingTree())
            o->collapseRecursive(animate);
    };
    if (collapseOthers) collapseSiblings(f);
    // Opens every visible ancestor. With collapseOthers the siblings at each of these levels are
    // closed too, which leaves only the path to the focused item open.
    for (ZRSubtreeLayout* a = f->getParentTree(); a != nullptr; a = a->getParentTree()) {
        if (a->getVisibility() == Visibility::Visible) a->setExpanded(true, animate);
        if (collapseOthers) collapseSiblings(a);
    }
    // The item's own branch comes last, after the path to it is open, and follows the caller's
    // depth.
    f->expandRecursive(animate, depth, collapseOthers);
    updateRowSelectionAndFocusState();
}

} // namespace zr
