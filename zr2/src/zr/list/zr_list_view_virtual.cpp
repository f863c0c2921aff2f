/*
 * Runs a flat list over the children of one root index, with row widgets that are pooled and
 * reused for other items. Source callbacks for inserted, removed or changed rows only queue
 * records in the container; applyMutationsAndRows works them off and then finds the focused and
 * selected row widgets again, so methods that hand out rows call it first. Selection callbacks
 * update the rows directly unless structural changes are waiting, and their Changed events are
 * held back while a SelectionEventBatch lives. Removed widgets are parked in oldWidgets and
 * deleted at the end of onProcess.
 */
#include "zr/list/zr_list_view_virtual.h"

#include "zr/containers/zr_scroll_container_root.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zr {

namespace {

constexpr ZRID kSeparatorClass = makeZRID("separator");

} // namespace

ZRListViewVirtual::ZRListViewVirtual() : container(*this, true) {
    // The container places rows from the scroll position itself.
    if (auto* root = typedCast<ZRScrollContainerRoot>(getScrollRoot())) root->setLockY(true);
    setContent(&container);
    const ScrollAxisOptions axis = ScrollAxisOptions()
                                       .withScrollbar(ScrollbarMode::Auto)
                                       .withAlignContent(AlignContent::Start)
                                       .withAdaptContent(AdaptContent::Grow)
                                       .withAdaptToContent(AdaptToContent::None)
                                       .withOverlay(false)
                                       .withAutoHide(false);
    setScrollAxisOptionsX(axis);
    setScrollAxisOptionsY(axis);
    setPaintOverflowFadeout(true);
    setIsFocusable(true);
    setClickByKey(true);
    setSelectionSource(&selection);
}

ZRListViewVirtual::~ZRListViewVirtual() {
    // The selection and the source are detached first, so that their callbacks don't reach a list
    // that is being torn down.
    setSelectionSource(nullptr);
    ItemSourceViewer::setSource(nullptr, nullptr, false);
    selection.setSource(nullptr, nullptr, false);
    // The container is a member and not a heap object, so it is taken out of its parent before the
    // members are destroyed.
    if (ZRWidget* parent = container.getParent()) parent->removeChild(&container);
    for (ZRVirtualListRow* row : rowPool)
        delete row;
    rowPool.clear();
    deleteOldWidgets();
}

// ---- Source and structure ----------------------------------------------------------

void ZRListViewVirtual::setSource(ItemSource* source, const ItemIndex& root, ItemWidgetBuilder* builder) {
    // The source's own root is no override: it needs no tracking.
    const bool overrides = source != nullptr && root.isValid() && root.source == source && !root.isRoot();
    const ItemIndex wanted = overrides ? root : ItemIndex::kInvalidIndex;
    if (source == getSource() && builder == getBuilder() && rootIndexOverride.get() == wanted) return;
    doBeforeSourceChange();
    ItemSourceViewer::setSource(source, builder, false);
    // onBeforeSourceChange clears the override, so the wanted root is worked out before the swap
    // and stored only after it, in time for the callbacks that follow.
    rootIndexOverride = wanted;
    doAfterSourceChanged();
}

ItemIndex ZRListViewVirtual::getRootIndex() const {
    if (rootIndexOverride.isValid()) return rootIndexOverride.get();
    ItemSource* source = getSource();
    return source != nullptr ? source->getRootIndex() : ItemIndex::kInvalidIndex;
}

// Drops the links between rows and items and queues a full reset. No row is rebuilt here; that
// waits for the next applyMutationsAndRows.
void ZRListViewVirtual::forgetRows() {
    container.resetRowIndexes();
    selectedRowWidget = focusedRowWidget = hoveredRowWidget = nullptr;
    container.getMutations().setFullReset();
    container.invalidateLayout(3);
}

void ZRListViewVirtual::setRootIndexOverride(const ItemIndex& root) {
    if (rootIndexOverride == root) return;
    forgetRows();
    // Clearing the selection may send Changed events. The batch holds them until the method ends,
    // when the new root is in place and handlers see a consistent list.
    SelectionEventBatch batch(*this);
    selection.clearSelection(true);
    selectedIndex.reset();
    focusedIndex.reset();
    hoveredIndex.reset();
    rootIndexOverride = root;
}

void ZRListViewVirtual::invalidateList() {
    forgetRows();
}

void ZRListViewVirtual::applyMutationsAndRows() {
    // The order matters: working off the queue may remove or renumber rows, so the focused and
    // selected widgets are looked up only after it.
    container.processListMutations();
    assignFocusRow();
    assignSelectedRow();
}

void ZRListViewVirtual::validateList() {
    applyMutationsAndRows();
}

int ZRListViewVirtual::getNumRows() const {
    ItemSource* source = getSource();
    const ItemIndex root = getRootIndex();
    return source != nullptr && root.isValid() ? source->getNumChildren(root) : 0;
}

ItemIndex ZRListViewVirtual::findItemIndex(const ZRWidget* w) {
    const ZRVirtualListRow* row = nullptr;
    for (const ZRWidget* p = w; p != nullptr && p != this; p = p->getParent())
        if ((row = typedCast<ZRVirtualListRow>(p)) != nullptr) break;
    // With nested lists the nearest row may belong to another list, whose index would mean nothing
    // here.
    if (row == nullptr || row->list != this) return ItemIndex::kInvalidIndex;
    // Applying queued changes may remove the row or recycle it for another item.
    WidgetSafePtrT<ZRWidget> watch(const_cast<ZRVirtualListRow*>(row));
    const ItemIndex before = row->itemIndex;
    applyMutationsAndRows();
    // Being alive isn't enough, as a pooled row lives on without a parent and a reused one holds a
    // different item. The index counts only if the row is still in the container with the item it
    // had before.
    if (watch.get() == nullptr || row->getParent() != &container || !(row->itemIndex == before))
        return ItemIndex::kInvalidIndex;
    return row->itemIndex;
}

ZRVirtualListRow* ZRListViewVirtual::getRowWidget(int row) {
    applyMutationsAndRows();
    return container.getRowWidget(row);
}

ZRVirtualListRow* ZRListViewVirtual::getRowWidget(const ItemIndex& index) {
    applyMutationsAndRows();
    return container.getRowWidget(index);
}

ZRWidget* ZRListViewVirtual::getCurrentRowWidget() {
    applyMutationsAndRows();
    return selectedRowWidget;
}

// ---- Row widgets -------------------------------------------------------------------

ZRVirtualListRow* ZRListViewVirtual::createRowWidget(const ItemIndex& index) {
    ZRVirtualListRow* row = nullptr;
    if (!rowPool.empty()) {
        row = rowPool.back();
        rowPool.pop_back();
    } else {
        row = new ZRVirtualListRow();
        ++rowsAllocated;
    }
    row->itemIndex = index;
    row->setGravity(Gravity(7));
    row->list = this;
    row->setListBox(this);
    // A row without an item is handed out blank, so cells left from an earlier use are removed.
    if (!index.isValid()) {
        while (ZRWidget* c = row->getFirstChild())
            removeColWidget(c);
        return row;
    }
    if (focusedIndex == index) {
        focusedRowWidget = row;
        row->setState(WidgetState::Focused, getFocusedWidget() == this);
    }
    // This covers only the current item; with several rows selected, applySelectedState consults
    // the whole selection.
    if (selectedIndex == index) {
        selectedRowWidget = row;
        row->setState(WidgetState::Selected, true);
    }
    if (hoveredIndex == index) {
        hoveredRowWidget = row;
        row->setState(WidgetState::Hovered, true);
    }
    ItemSource* source = getSource();
    row->itemFlags = source->getFlags(index);
    // Both cases are written out because a pooled row may still carry the class from the item it
    // showed last.
    if (row->itemFlags & ItemFlags::Separator)
        row->addCSSClass(kSeparatorClass);
    else
        row->removeCSSClass(kSeparatorClass);
    row->setState(WidgetState::Disabled, (row->itemFlags & ItemFlags::Disabled) != 0);
    if (row->itemFlags & ItemFlags::Hidden) {
        // A pooled row may still hold the cells of its last item.
        while (ZRWidget* c = row->getFirstChild())
            removeColWidget(c);
        row->setVisibility(Visibility::Gone);
        return row;
    }
    updateItemRowWidget(15, index, row);
    updateRowColumns(row, index);
    onCreateRowWidget(row);
    return row;
}

void ZRListViewVirtual::updateRowWidget(ZRVirtualListRow* row, const ItemIndex& index, uint32_t update) {
    ItemSource* source = getSource();
    const uint32_t flags = index.isValid() && source != nullptr ? source->getFlags(index) : 0;
    // The XOR is nonzero only if the Hidden bit differs from the stored flags, so it has to come
    // before itemFlags is overwritten below. A row that becomes hidden also gets height 0, so it
    // takes up no space.
    if ((flags ^ row->itemFlags) & ItemFlags::Hidden) {
        if (flags & ItemFlags::Hidden) {
            row->setVisibility(Visibility::Gone);
            qk::RectT<int> r = row->getRect();
            r.h = 0;
            row->setRect(r);
        } else {
            row->setVisibility(Visibility::Visible);
        }
    }
    // Changes found here are added to the caller's update bits, so updateItemRowWidget learns of
    // them even if the caller didn't ask for them.
    if (!(row->itemIndex == index)) {
        row->itemIndex = index;
        update |= ItemSource::IndexChanged;
    }
    if (flags != row->itemFlags) {
        row->itemFlags = flags;
        update |= ItemSource::FlagsChanged;
    }
    row->setState(WidgetState::Disabled, (flags & ItemFlags::Disabled) != 0);
    updateItemRowWidget(update, index, row);
    // Cells are brought up to date only for a row that can be seen; a hidden one keeps its old
    // cells for now.
    if (row->getVisibility() == Visibility::Visible && row->getOpacity() > 0) updateRowColumns(row, index);
}

void ZRListViewVirtual::updateRowColumns(ZRVirtualListRow* row, const ItemIndex& index) {
    ItemSource* source = getSource();
    const int n = source != nullptr ? source->getNumColumns() : 0;
    ZRWidget* existing = row->getFirstChild();
    int i = 0;
    while (i < n) {
        int span = 1;
        // The child at the current place is offered for reuse. If the same widget comes back, the
        // walk steps past it; if a new one comes back, it goes in before the old one, which is
        // then removed. A null cell ends the row early, and the loop below clears what remains.
        ZRWidget* cell = buildItemWidget(index, i, existing, span);
        if (cell == nullptr) break;
        if (cell != existing) {
            // Children are only added by the container's pass or here.
            row->addChildRelative(cell, WidgetZRel::Before, existing);
            if (existing != nullptr) {
                ZRWidget* next = existing->getNextSibling();
                removeColWidget(existing);
                existing = next;
            }
        } else {
            existing = existing->getNextSibling();
        }
        row->setChildColumnSpan(cell, span);
        // A span below 1 takes all remaining columns. With 4 columns, a span of 2 at column 1
        // leads on to column 3.
        i = span < 1 ? n : i + span;
    }
    while (existing != nullptr) {
        ZRWidget* next = existing->getNextSibling();
        removeColWidget(existing);
        existing = next;
    }
}

void ZRListViewVirtual::removeColWidget(ZRWidget* widget) {
    if (ZRWidget* parent = widget->getParent()) parent->removeChild(widget);
    // The widget is detached now but deleted later, so code further up the call chain may still
    // hold its pointer.
    oldWidgets.push_back(widget);
}

void ZRListViewVirtual::removeRowWidget(ZRVirtualListRow* row) {
    if (row->getParent() != nullptr) row->getParent()->removeChild(row);
    if (selectedRowWidget == row) selectedRowWidget = nullptr;
    if (focusedRowWidget == row) focusedRowWidget = nullptr;
    if (hoveredRowWidget == row) hoveredRowWidget = nullptr;
    row->reset();
    row->clearForReuse();
    // createRowWidget hides a row for a hidden item but doesn't make one visible again, so rows go
    // back to the pool visible.
    row->setVisibility(Visibility::Visible);
    row->setState(WidgetState::Disabled, false);
    // The pool has a fixed limit; rows beyond it are parked for deletion.
    if (rowPool.size() < kMaxPooledRows)
        rowPool.push_back(row);
    else
        oldWidgets.push_back(row);
}

void ZRListViewVirtual::deleteOldWidgets() {
    std::vector<ZRWidget*> doomed;
    // The list is swapped out first, so that a destructor which parks further widgets doesn't
    // change the vector being walked.
    doomed.swap(oldWidgets);
    for (ZRWidget* w : doomed)
        delete w;
}

void ZRListViewVirtual::applySelectedState(ZRVirtualListRow* row) {
    if (!row->itemIndex.isValid()) return;
    // The stable selection can be read in place. If there is none, a copy is made, which has to
    // outlive the reference taken below.
    const ItemSelection* stable = selection.getStableSelection();
    ItemSelection copy;
    if (stable == nullptr) selection.getSelection(copy);
    const ItemSelection& s = stable != nullptr ? *stable : copy;
    row->setState(WidgetState::Selected, s.containsRow(getRootIndex(), row->itemIndex.row));
}

// ---- Columns and spacing -------------------------------------------------------------

void ZRListViewVirtual::suspendContentLayout(bool on) {
    getHeader().setNoLayoutOnResize(on);
    container.setNoLayoutOnResize(on);
}

void ZRListViewVirtual::onRowSpacingChanged(int spacing) {
    ZRListBoxBase::onRowSpacingChanged(spacing);
    container.invalidateLayout(3);
}

void ZRListViewVirtual::setScrollPadding(const qk::EdgeInset& inset) {
    scrollPadding = inset;
    container.invalidateLayout(3);
}

void ZRListViewVirtual::setLayoutFromBottom(bool on) {
    container.layoutFromBottom = on;
}

void ZRListViewVirtual::setMaxVisibleRows(int rows) {
    if (rows == maxVisibleRows) return;
    maxVisibleRows = rows;
    // Only the list's own preferred size depends on this limit, so the container's rows aren't
    // laid out again.
    invalidateLayout(3);
}

// ---- Focused and selected rows -----------------------------------------------------

void ZRListViewVirtual::assignFocusRow() {
    // Nothing to do if the remembered widget still shows the focused item; otherwise the old row
    // loses its state before another gets it.
    if (focusedIndex.isValid() && focusedRowWidget != nullptr &&
        focusedRowWidget->itemIndex == focusedIndex.get())
        return;
    if (focusedRowWidget != nullptr) focusedRowWidget->setState(WidgetState::Focused, false);
    focusedRowWidget = container.getRowWidget(focusedIndex.get());
    if (focusedRowWidget != nullptr)
        focusedRowWidget->setState(WidgetState::Focused, getFocusedWidget() == this);
}

void ZRListViewVirtual::assignSelectedRow() {
    selectedRowWidget = container.getRowWidget(selectedIndex.get());
}

void ZRListViewVirtual::setRowWidgetSelectState(const ItemSelection& rows, bool selected) {
    const ItemIndex root = getRootIndex();
    bool seenRoot = false;
    for (const ItemIndexRange& range : rows.ranges) {
        // Stops at the first range of another parent after the root's ranges, which relies on
        // ranges of the same parent standing next to each other.
        if (!(range.parent.get() == root)) {
            if (seenRoot) break;
            continue;
        }
        seenRoot = true;
        // Only rows that have widgets are touched: a range of 0 to 999 with widgets for rows 40 to
        // 60 visits 21 rows.
        const int from = std::max(range.first, container.getFirstRowIdx());
        const int to = std::min(range.last, container.getLastRowIdx());
        for (int r = from; r <= to && from >= 0; ++r)
            if (ZRVirtualListRow* row = container.getRowWidget(r))
                row->setState(WidgetState::Selected, selected);
    }
}

void ZRListViewVirtual::onFocusChanged(bool focused, FocusReason reason) {
    ZRListBoxBase::onFocusChanged(focused, reason);
    if (focusedRowWidget != nullptr) focusedRowWidget->setState(WidgetState::Focused, focused);
}

void ZRListViewVirtual::onFocusedIndexChanged(const ItemIndex&, const ItemIndex& newFocus, ItemSelectReason) {
    if (selection.getSource() != getSource()) return;
    if (focusedIndex != newFocus) focusedIndex = newFocus;
    // While structural changes wait, widgets may not match the source's rows. The lookup is left
    // to applyMutationsAndRows, which runs it after the queue is worked off.
    if (!container.hasStructuralMutations()) assignFocusRow();
}

void ZRListViewVirtual::onSelectionChanged(const ItemSelection& deselected, const ItemSelection& selected,
                                           ItemSelectReason reason) {
    if (selection.getSource() != getSource()) return;
    const bool pending = container.hasStructuralMutations();
    // The selected index follows the focus index of the selection, so with several rows selected
    // it is the one focused last.
    if (selectedIndex != selection.focusIndex.get()) {
        selectedIndex = selection.focusIndex.get();
        if (!pending) assignSelectedRow();
    }
    const auto r = int32_t(reason);
    // Reasons 4 to 6 move the index but leave the row states alone and send no event.
    if (r >= 4 && r <= 6) return;
    if (!pending) {
        // Deselected rows come first, so a row that is in both sets ends up selected.
        setRowWidgetSelectState(deselected, false);
        setRowWidgetSelectState(selected, true);
    }
    WidgetEvent changed(EventType::Changed, selectedIndex.get());
    changed.value = listSelectReasonToValue(reason);
    if (selectionBatchDepth > 0)
        heldSelectionEvents.push_back(changed);
    else
        invokeEvent(changed);
}

ZRListViewVirtual::SelectionEventBatch::~SelectionEventBatch() {
    // Batches may nest; only the end of the outermost one sends the held events.
    if (--list.selectionBatchDepth == 0) list.sendSelectionEvents();
}

void ZRListViewVirtual::sendSelectionEvents() {
    std::vector<WidgetEvent> events;
    events.swap(heldSelectionEvents);
    // A handler may delete the list, so sending stops then. The events sit in a local vector,
    // which outlives the list and isn't touched when a handler queues more.
    WidgetAliveWatch self(this);
    for (WidgetEvent& e : events) {
        invokeEvent(e);
        if (!self) return;
    }
}

// ---- Selection ---------------------------------------------------------------------

bool ZRListViewVirtual::canSelect() {
    return canSelectItems(getSource(), &selection, selectMode);
}

bool ZRListViewVirtual::canSelect(ItemSelectReason reason) {
    return canSelectItems(getSource(), &selection, selectMode, reason);
}

bool ZRListViewVirtual::selectIndex(int row, ItemSelectReason reason) {
    if (!canSelect(reason)) return false;
    ItemSource* source = getSource();
    const ItemIndex root = getRootIndex();
    // A row outside the list is not refused but becomes the invalid index: with 5 rows, both 5 and
    // -1 are passed on that way.
    const ItemIndex index =
        row >= 0 && row < getNumRows() ? source->getIndexChild(row, root) : ItemIndex::kInvalidIndex;
    return selectIndex(index, reason);
}

bool ZRListViewVirtual::selectIndex(const ItemIndex& index, ItemSelectReason reason) {
    return selectIndex(index, ItemSelectionSource::SelectOperation::Set, reason);
}

bool ZRListViewVirtual::selectIndex(const ItemIndex& index, ItemSelectionSource::SelectOperation op,
                                    ItemSelectReason reason) {
    // The result is fixed before the batch ends, so handlers run only after the selection has
    // finished its change.
    SelectionEventBatch batch(*this);
    return selection.setFocusIndex(index, op, reason, false);
}

int ZRListViewVirtual::getValue() const {
    return selectedIndex.isValid() ? selectedIndex.get().row : -1;
}

bool ZRListViewVirtual::isInteractable(const ItemIndex& index) {
    ItemSource* source = getSource();
    return index.isValid() && source != nullptr && (source->getFlags(index) & kItemNotInteractableMask) == 0;
}

bool ZRListViewVirtual::selectFirstIndex(ItemSelectReason reason) {
    if (!canSelect(reason)) return false;
    const ItemIndex first = getRootIndex().getFirstInteractableChild();
    // The result tells whether there is an item to select, not whether the selection changed.
    selectIndex(first, reason);
    return first.isValid();
}

bool ZRListViewVirtual::selectAll(ItemSelectReason reason) {
    if (!canSelect(reason)) return false;
    ItemSource* source = getSource();
    const ItemIndex root = getRootIndex();
    if (selectMode == ItemSelectMode::Multi) {
        // An empty list is refused, since its range would run from 0 to -1.
        if (!source->getIndexFirstChild(root).isValid() || !source->getIndexLastChild(root).isValid())
            return false;
        SelectionEventBatch batch(*this);
        selection.select(ItemIndexRange(root, 0, source->getNumChildren(root) - 1),
                         ItemSelectionSource::SelectOperation::Set, reason, false);
        return true;
    }
    if (selectMode == ItemSelectMode::Single || selectMode == ItemSelectMode::SingleNoDeselect) {
        // A single selection is filled only if it is empty; an existing choice isn't replaced.
        if (!selection.empty()) return false;
        selectIndex(root.getFirstInteractableChild(), reason);
        return true;
    }
    return false;
}

// ---- Scrolling -----------------------------------------------------------------------

int64_t ZRListViewVirtual::calcScrollPosIntoView(const ItemIndex& index, qk::EdgeInset inset) {
    const ScrollInfo::Axis y = getScrollInfo().y;
    int64_t pos = std::clamp(y.position, y.min, std::max(y.min, y.max));
    if (!index.isValid()) return pos;
    const int v = container.viewportHeight();
    double top = inset.top, bottom = inset.bottom;
    // Insets that fill the view are shrunk in proportion, leaving one pixel between them. In a
    // view of 100, insets of 80 and 40 are scaled by 99/120 to 66 and 33.
    if (top + bottom >= v) {
        const double k = double(v - 1) / (top + bottom);
        top *= k;
        bottom *= k;
    }
    const qk::EdgeInset pad = container.getScrollPadding();
    const double avg = container.getAvgRowHeight();
    // A row with a widget has an exact place, so the position moves just by what sticks out. In a
    // view of 200 without insets, a row at 190 with height 30 moves it by 20.
    if (ZRVirtualListRow* row = container.getRowWidget(index)) {
        const int o = row->getRect().y + container.getTranslation();
        const int h = row->getRect().h;
        if (o < top)
            pos += int64_t(o - top);
        else if (o + h > v - bottom)
            pos += int64_t(o + h + bottom - v);
    } else if (index.row < container.getFirstRowIdx()) {
        // Without a widget the place is estimated from the average height. With 24 and no padding
        // or insets, row 10 above the built rows gives 240. Row 50 below them gives 51 * 24 - 200
        // = 1024 in a view of 200, which puts it at the bottom edge.
        pos = std::llround(avg * index.row) + pad.top - int64_t(top);
    } else {
        pos = std::llround(avg * (index.row + 1)) + pad.top - int64_t(v - bottom);
    }
    return std::clamp<int64_t>(pos, 0, std::max<int64_t>(0, container.getContentHeight() - v));
}

bool ZRListViewVirtual::scrollToIndex(const ItemIndex& index, qk::EdgeInset inset) {
    // While structural changes wait, row places can't be worked out, so the call gives false.
    // Otherwise the result is true even if the row was already in view.
    if (!index.isValid() || index.source != getSource() || container.hasStructuralMutations()) return false;
    const int64_t pos = calcScrollPosIntoView(index, inset);
    const ScrollInfo info = getScrollInfo();
    // A jump: the smooth scroller settles a pixel short of its target,
    // which leaves the row cut at the edge it was scrolled to.
    if (pos != info.y.position) scrollTo({info.x.position, pos}, false);
    return true;
}

// ---- Layout hooks --------------------------------------------------------------------

void ZRListViewVirtual::onProcess(const ProcessProps& props) {
    applyMutationsAndRows();
    ZRListBoxBase::onProcess(props);
    // Deleting comes last, after the base class has finished its pass over the widgets.
    deleteOldWidgets();
}

void ZRListViewVirtual::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                        ZRWidget* firstChild) {
    const bool pushed = pushHighlightContext();
    ZRListBoxBase::onPaintChildren(list, props, clip, firstChild);
    popHighlightContext(pushed);
}

void ZRListViewVirtual::onPaddingRectChanged(const qk::RectT<int>& old) {
    ZRListBoxBase::onPaddingRectChanged(old);
    container.invalidateLayout(3);
}

void ZRListViewVirtual::onScroll(qk::Vec2T<int64_t> position, qk::Vec2T<int64_t> delta) {
    ZRListBoxBase::onScroll(position, delta);
    const ScrollInfo::Axis y = getScrollInfo().y;
    const int64_t clamped = std::clamp(y.position, y.min, std::max(y.min, y.max));
    // Rows are placed anew only if the position differs from the one last laid out and no relayout
    // is already due, which would cover it anyway.
    if (clamped != container.getLayoutScrollPos() && !container.getNeedsRelayout()) container.scrolled();
}

void ZRListViewVirtual::setContentRect(const qk::RectT<int>& r) {
    const qk::RectT<int> pad = getScrollRoot()->getPaddingRect();
    // Vertically the container stays on the view's padding rect instead of moving with the scroll
    // position, since it shifts its rows itself. Position and width along x still come from the
    // caller.
    container.setOuterRect({r.x, pad.y, r.w, pad.h});
}

qk::Vec2T<int> ZRListViewVirtual::getContentSize() {
    // The container's height is 64 bits wide, so a very long list is cut to INT_MAX instead of
    // overflowing.
    return {container.getRect().w, int(std::min<int64_t>(container.getContentHeight(), INT_MAX))};
}

void ZRListViewVirtual::updateScrollInfoLimits(qk::Vec2T<int> contentSize) {
    // The vertical axis is saved and put back, so the base class changes only the horizontal
    // limits from the content size.
    const ScrollInfo::Axis y = getScrollInfo().y;
    ZRListBoxBase::updateScrollInfoLimits(contentSize);
    setScrollAxisY(y);
}

bool ZRListViewVirtual::getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints,
                                                      qk::Vec2T<int>& maxViewport) {
    const ListColumns::SumPrefSize sum = getSumColumnsPrefSize();
    out.minWidth = sum.min;
    out.prefWidth = sum.pref;
    out.maxWidth = sum.max;
    const qk::EdgeInset pad = container.getScrollPadding();
    const int h = int(std::clamp<int64_t>(container.getContentHeight() - pad.top - pad.bottom, 0, INT_MAX));
    out.minHeight = out.prefHeight = out.maxHeight = h;
    // A limit of 0 or less means none. With an average height of 24, a limit of 10 rows gives a
    // viewport of 240.
    if (maxVisibleRows > 0) maxViewport.y = int(std::llround(container.getAvgRowHeight() * maxVisibleRows));
    return true;
}

PreferredSize ZRListViewVirtual::onCalculatePreferredContentSize(SizeConstraints constraints) {
    applyMutationsAndRows();
    // The queue has to be worked off and the rows laid out first, because the preferred height is
    // taken from the container's content height.
    container.processLayout();
    return ZRListBoxBase::onCalculatePreferredContentSize(constraints);
}

// ---- Source callbacks ------------------------------------------------------------------

void ZRListViewVirtual::onBeforeSourceChange() {
    selectedIndex.reset();
    focusedIndex.reset();
    hoveredIndex.reset();
    forgetRows();
    selection.setSource(nullptr, nullptr, false);
    rootIndexOverride.reset();
}

void ZRListViewVirtual::onBeforeSourceDelete() {
    onBeforeSourceChange();
    // The source is about to go away, so the list's own pointer to it is dropped as well, not only
    // the selection's.
    ItemSourceViewer::setSource(nullptr, nullptr, false);
}

void ZRListViewVirtual::onAfterSourceChanged() {
    resetColumns();
    if (ItemSource* source = getSource()) {
        std::vector<ListColumn>& columns = getColumnVector();
        // There is at least one column, even if the source reports none.
        columns.resize(size_t(std::max(source->getNumColumns(), 1)));
        const double gapWeight = toGapDrag(getColumnSizing()) == LayoutGapDrag::Adaptive ? 1.0 : 0.0;
        for (size_t i = 0; i < columns.size(); ++i) {
            ColumnParameters params;
            source->getColumnParams(int(i), params);
            columns[i].params = params;
            columns[i].gapScale = gapWeight;
        }
        setColumnsDirty();
        // The selection joins the new source only now; until then the callbacks above ignore it,
        // as the two sources differ.
        selection.setSource(source, nullptr, false);
        return;
    }
    applyMutationsAndRows();
}

void ZRListViewVirtual::onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) {
    if (!isMine(parent)) return;
    container.getMutations().addDataChange(change);
    container.invalidateLayout(3);
}

void ZRListViewVirtual::onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) {
    if (!isMine(parent)) return;
    // The callback runs before the source changes, so the insertion is only recorded. Its effect
    // on the rows waits until the queue is worked off.
    container.getMutations().addRowInsertion(insertion);
    container.invalidateLayout(3);
}

void ZRListViewVirtual::onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) {
    // The removal takes away the very item whose children are shown. The list falls back to the
    // source's own root, and the override is cleared between the two reset callbacks so that the
    // second one already sees the new root.
    if (rootIndexOverride.isValid() && removal.containsIndex(parent, rootIndexOverride.get())) {
        onBeforeSourceReset();
        rootIndexOverride.reset();
        onAfterSourceReset();
        return;
    }
    if (!isMine(parent)) return;
    container.getMutations().addRowRemoval(removal);
    container.invalidateLayout(3);
}

} // namespace zr
