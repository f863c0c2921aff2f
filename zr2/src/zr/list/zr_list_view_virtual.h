/*
 * Shows a long item list with a small set of reusable row widgets: item indexes are the lasting
 * identity of a row, and widget pointers are only a passing cache. After setSource binds a root
 * item, the container asks for rows through createRowWidget, refreshes them through
 * updateRowWidget and gives them back through removeRowWidget. Input enters at onEvent and is
 * split among hover, mouse and key handlers; selection changes come back through
 * onSelectionChanged, and their events wait while a batch is open. Inserts, removals, resets and
 * sorts are handled in the Before hooks, while old row numbers still hold.
 */
#pragma once

#include "qk/container/function.h"
#include "zr/list/drag_drop_insert_index.h"
#include "zr/list/item_highlight_context.h"
#include "zr/list/list_drop_marker.h"
#include "zr/list/list_select_reason.h"
#include "zr/list/zr_list_box_base.h"
#include "zr/list/zr_list_view_virtual_container.h"
#include "zr/list/zr_virtual_list_row.h"
#include "zr/model/item_selection_source.h"
#include "zr/model/item_source_viewer.h"
#include "zr/model/string_item.h"
#include "zr/widget/widget_event.h"

#include <vector>

namespace zr {

// The virtualised flat list under every popup menu and dropdown: shows the
// children of one item as rows, but keeps row widgets only for the rows in
// view plus a cache extent (its container lays them out) and recycles them
// through a pool. Holds its own selection; each selection change sends
// Changed with the select reason's fixed id in the event value.
class ZRListViewVirtual : public ZRListBoxBase, public ItemSourceViewer, public ItemSelectionViewer {
    ZR_TYPED_OBJECT(ZRListViewVirtual, ZRListBoxBase)

public:
    using ItemClickCallback = qk::Function<void(ZRListViewVirtual&, const ItemIndex&, bool)>;
    // Pooled rows beyond this are deleted instead.
    static constexpr size_t kMaxPooledRows = 128;
    static constexpr uint32_t kDragStartEventId = 0xB2717AF8;
    static constexpr uint32_t kSelectAllCommandId = 0xA61C1A5C;

    ZRListViewVirtual();
    ~ZRListViewVirtual() override;

    std::string_view cssTypeName() const override { return "ZRListViewVirtual"; }
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }

    // ---- Source and structure -------------------------------------------------
    // Shows the children of root (invalid: the source's root).
    void setSource(ItemSource* source, const ItemIndex& root, ItemWidgetBuilder* builder = nullptr);
    // Forwards to the pointer overload, builder included, so a null builder reaches it unchanged
    // and both forms behave alike.
    void setSource(ItemSource& source, const ItemIndex& root, ItemWidgetBuilder* builder = nullptr) {
        setSource(&source, root, builder);
    }
    ItemIndex getRootIndex() const;
    // The override is held as a SafeItemIndex beside the source, and isMine compares against
    // getRootIndex, so changing the root also changes which source notifications concern this
    // list.
    void setRootIndexOverride(const ItemIndex& root);
    void validateList();
    void invalidateList();
    ItemIndex findItemIndex(const ZRWidget* w);
    int getNumRows() const;
    ZRListViewVirtualContainer& getContainer() { return container; }
    StringItemSource& getStringSource() { return stringSource; }
    // Changes made straight through this reference go past the list's own selectIndex and
    // canSelect calls; the list learns of them through its ItemSelectionViewer hooks.
    ItemSelectionSource& getSelection() { return selection; }

    // Used by the container.
    ZRVirtualListRow* createRowWidget(const ItemIndex& index);
    // The row keeps its identity as a widget while the index says which item it now shows, so the
    // same row can be passed with different indexes over its life.
    void updateRowWidget(ZRVirtualListRow* row, const ItemIndex& index, uint32_t update);
    void updateRowColumns(ZRVirtualListRow* row, const ItemIndex& index);
    void removeColWidget(ZRWidget* widget);
    void removeRowWidget(ZRVirtualListRow* row);
    void deleteOldWidgets();
    // Gives a freshly placed row the selected state from the selection.
    void applySelectedState(ZRVirtualListRow* row);
    // Rows built since the list exists (pool reuse does not count).
    int getRowsAllocated() const { return rowsAllocated; }
    size_t getPoolSize() const { return rowPool.size(); }
    size_t getOldWidgetCount() const { return oldWidgets.size(); }
    // Called after a row's content was built; subclasses decorate it.
    virtual void onCreateRowWidget(ZRVirtualListRow*) {}

    // The value is 16 bits wide, so a counter goes from 65535 back to 0. Test it for inequality
    // with a remembered value, not for being greater.
    uint16_t getColumnLayoutVersion() const { return getColumns().layoutVersion; }
    qk::EdgeInset getScrollPadding() const { return scrollPadding; }
    void setScrollPadding(const qk::EdgeInset& inset);
    // The container owns the vertical range; the bars follow it.
    void setScrollY(const ScrollInfo::Axis& axis) {
        // The axis is stored before the bars are updated, because they are derived from it; in the
        // other order they would show the previous range.
        setScrollAxisY(axis);
        updateScrollBars();
    }

    // ---- Selection --------------------------------------------------------------
    void setSelectMode(ItemSelectMode mode) { selectMode = mode; }
    ItemSelectMode getSelectMode() const { return selectMode; }
    bool canSelect();
    bool canSelect(ItemSelectReason reason);
    bool selectIndex(int row, ItemSelectReason reason);
    bool selectIndex(const ItemIndex& index, ItemSelectReason reason);
    bool selectIndex(const ItemIndex& index, ItemSelectionSource::SelectOperation op,
                     ItemSelectReason reason);
    // Asks the selection and not a row widget, so the answer also holds for items that are
    // scrolled out of view and have no row.
    bool isSelected(const ItemIndex& index) { return selection.isSelected(index); }
    bool selectFirstIndex(ItemSelectReason reason);
    bool selectAll(ItemSelectReason reason);
    bool selectFromKeyPress(const ItemIndex& index, ModifierKeys modifiers);
    bool selectFromMousePress(const ItemIndex& index, ModifierKeys modifiers);
    static uint32_t selectReasonToId(ItemSelectReason reason) { return listSelectReasonToId(reason); }
    static ItemSelectReason idToSelectReason(uint32_t id) { return listIdToSelectReason(id); }
    // Goes through selectIndex, so a value set from outside takes the same path as any other
    // selection, with the reason Unknown. The bool result is dropped: a caller that must know
    // whether the row was accepted should call selectIndex itself.
    void setValue(int row) override { selectIndex(row, ItemSelectReason::Unknown); }
    int getValue() const override;
    ZRValue::Type getSyncType() const override { return ZRValue::Type(4); }
    // The selection's current item and its row widget (menus use these).
    ItemIndex getCurrentIndex() const { return selectedIndex.get(); }
    // Read through a SafeItemIndex, so fetch it again after the source has changed instead of
    // keeping the returned plain index.
    ItemIndex getFocusedIndex() const { return focusedIndex.get(); }
    ItemIndex getHoveredIndex() const { return hoveredIndex.get(); }
    ZRWidget* getCurrentRowWidget();
    ZRVirtualListRow* getRowWidget(int row);
    // The row widget showing index; null while it is out of view.
    ZRVirtualListRow* getRowWidget(const ItemIndex& index);
    // May be null even though getFocusedIndex is valid, since an item out of view has no row. Rows
    // are recycled, so remember the index and not this pointer across a layout.
    ZRVirtualListRow* getFocusedRowWidget() const { return focusedRowWidget; }
    ZRVirtualListRow* getHoveredRowWidget() const { return hoveredRowWidget; }

    // ---- Behaviour switches -------------------------------------------------------
    void setLayoutFromBottom(bool on);
    bool getLayoutFromBottom() const { return container.layoutFromBottom; }
    // Only stores the flag in the container; no layout is requested here, so the setting takes
    // effect when the container next reads it.
    void setStickToBottom(bool on) { container.stickToBottom = on; }
    bool getStickToBottom() const { return container.stickToBottom; }
    void setStickToTop(bool on) { container.stickToTop = on; }
    bool getStickToTop() const { return container.stickToTop; }
    void setCacheExtent(int designUnits) { container.setCacheExtent(designUnits); }
    int getCacheExtent() const { return container.getCacheExtent(); }
    void setConsumeArrowKeys(bool on) { consumeArrowKeys = on; }
    bool getConsumeArrowKeys() const { return consumeArrowKeys; }
    void setArrowKeysCycle(bool on) { arrowKeysCycle = on; }
    bool getArrowKeysCycle() const { return arrowKeysCycle; }
    void setGamepadCycle(bool on) { gamepadCycle = on; }
    bool getGamepadCycle() const { return gamepadCycle; }
    void setSelectOnHover(bool on) { selectOnHover = on; }
    bool getSelectOnHover() const { return selectOnHover; }
    void setSelectOnPageNavigation(bool on) { selectOnPageNavigation = on; }
    bool getSelectOnPageNavigation() const { return selectOnPageNavigation; }
    void setClickMode(ListClickMode mode) { clickMode = mode; }
    ListClickMode getClickMode() const { return clickMode; }
    void setMaxVisibleRows(int rows);
    int getMaxVisibleRows() const { return maxVisibleRows; }
    // The list holds one callback: a new one replaces the old, and passing an empty function
    // removes it.
    void setItemClickCallback(ItemClickCallback callback) { itemClickCallback = std::move(callback); }
    void setHighlightTermOverride(const qk::ImmutableString& text) {
        // Repaints only when setOverride reports a change, so setting the same term again costs
        // nothing.
        if (highlightContext.setOverride(text)) invalidate();
    }
    // The result says whether a context was pushed and must be handed to popHighlightContext. Pair
    // the two calls in the same scope, or the context stays active for whatever is drawn next.
    bool pushHighlightContext() { return highlightContext.push(getSource()); }
    // Static and so independent of the list object: the pop can still run if the list was deleted
    // after the push.
    static void popHighlightContext(bool pushed) { ItemHighlightContext::pop(pushed); }

    // ---- Scrolling ------------------------------------------------------------------
    int64_t calcScrollPosIntoView(const ItemIndex& index, qk::EdgeInset inset);
    bool scrollToIndex(const ItemIndex& index, qk::EdgeInset inset = {});
    // Passes the focused index on without a check, so with no focused item scrollToIndex receives
    // an invalid index and has to cope with it.
    bool scrollToFocusedRow(qk::EdgeInset inset = {}) { return scrollToIndex(focusedIndex.get(), inset); }

    // ---- Input ----------------------------------------------------------------------
    void setHoveredRow(ZRVirtualListRow* row, bool touch);
    bool invokeRowClick(const ItemIndex& index, int clickCount);
    bool handleRowClick(const ItemIndex& index, ZRVirtualListRow* row, int clickCount,
                        ModifierKeys modifiers);

    // ---- Drag and drop ----------------------------------------------------------------
    // Shows where a drop would go. The mark follows the item while rows are
    // recycled and is not shown while the item is out of view.
    void setDragDropTarget(const DragDropInsertIndex& target);
    const DragDropInsertIndex& getDragDropTarget() const { return dropTarget; }
    ZRWidget* getDropMarker() const { return drop.line(); }
    ZRListRow* getDropTargetRow() const { return drop.row(); }
    // The container calls this once it has placed the rows.
    void showDropTarget();

    // ---- Widget, scroll container and viewer hooks -----------------------------
    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    void onPaddingRectChanged(const qk::RectT<int>& old) override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    void onScroll(qk::Vec2T<int64_t> position, qk::Vec2T<int64_t> delta) override;
    void onInflate(const InflateInfo& info) override;
    ZRWidget* getContentRoot() override { return this; }
    ZRWidget* getWidgetAt(qk::Vec2T<int> point, bool deep, const ZRWidget* exclude) const override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    bool getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints constraints,
                                       qk::Vec2T<int>& maxViewport) override;
    void setContentRect(const qk::RectT<int>& r) override;
    void updateScrollInfoLimits(qk::Vec2T<int> contentSize) override;
    qk::Vec2T<int> getContentSize() override;
    // The rows sit one level below the list, in the container, although getContentRoot names the
    // list itself. Code that walks or measures rows needs this widget.
    ZRWidget* internalGetRowLayout() override { return &container; }
    void suspendContentLayout(bool on) override;
    void onRowSpacingChanged(int spacing) override;

    ZRWidget* getViewerWidget() override { return this; }
    void onBeforeSourceDelete() override;
    void onBeforeSourceChange() override;
    void onAfterSourceChanged() override;
    void onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) override;
    // The matching After hook is empty, so all work for an insertion starts here. Row numbers
    // still describe the old state at this point; insertion tells what is about to change.
    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) override;
    void onAfterItemsInserted(const ItemIndex&, const RowInsertion&) override {}
    // Runs while the items about to go still exist, which is the last chance to turn them into
    // rows or indexes; the After hook does nothing.
    void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) override;
    void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override {}
    // Invalidates before the reset, because indexes into the old content mean nothing afterwards.
    void onBeforeSourceReset() override { invalidateList(); }
    void onAfterSourceReset() override {}
    // The span is ignored, so a sort anywhere in the source invalidates the list, even one that
    // does not touch the children of its root.
    void onBeforeItemsSort(std::span<const SafeItemIndex>) override { invalidateList(); }
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override {}

    void onSelectionChanged(const ItemSelection& deselected, const ItemSelection& selected,
                            ItemSelectReason reason) override;
    void onFocusedIndexChanged(const ItemIndex& oldFocus, const ItemIndex& newFocus,
                               ItemSelectReason reason) override;
    void onSelectionSourceChanged() override {}

private:
    // Holds back the Changed events of selection changes the list makes
    // itself until its selection has finished notifying, so a handler may
    // delete the list.
    class SelectionEventBatch {
    public:
        // A depth and not a flag, because batches may nest: with two open the depth is 2, and
        // closing the inner one must leave the outer one still holding events.
        explicit SelectionEventBatch(ZRListViewVirtual& list) : list(list) { ++list.selectionBatchDepth; }
        ~SelectionEventBatch();
        // A copy would skip the increment but still run the destructor, leaving the depth one too
        // low.
        SelectionEventBatch(const SelectionEventBatch&) = delete;
        SelectionEventBatch& operator=(const SelectionEventBatch&) = delete;

    private:
        // The list must be alive when the batch closes. The events sent then may delete it, so
        // code after the batch's scope must not touch members.
        ZRListViewVirtual& list;
    };
    void sendSelectionEvents();

    void forgetRows();
    void assignFocusRow();
    void assignSelectedRow();
    void setRowWidgetSelectState(const ItemSelection& rows, bool selected);
    void applyMutationsAndRows();
    bool isInteractable(const ItemIndex& index);
    // Source notifications arrive for any parent. Only the direct children of the root are rows
    // here, so a change under one of those children does not count as a row change.
    bool isMine(const ItemIndex& parent) const { return parent == getRootIndex(); }
    bool selectRange(const ItemIndex& index, ItemSelectReason reason, bool extend);

    bool handleHoverEvent(const WidgetEvent& event);
    bool handleMouseOrClickEvent(const WidgetEvent& event);
    bool handleDragStart(const WidgetEvent& event, ZRVirtualListRow* row);
    bool handleKeyOrShortcutEvent(const WidgetEvent& event);
    bool keyNavigationStep(bool down, bool gamepad, ModifierKeys modifiers);
    bool keyNavigationPage(bool down);
    bool keyNavigationHome();
    bool keyNavigationEnd();
    bool keyNavigationEnter(const WidgetEvent& event);
    bool multiSelectable();

    // These three pointers cache the rows for the indexes below and do not own them. They must be
    // cleared or reassigned before such a row is pooled or deleted, or they would point at another
    // item's row or at freed memory.
    ZRVirtualListRow* selectedRowWidget = nullptr;
    ZRVirtualListRow* focusedRowWidget = nullptr;
    ZRVirtualListRow* hoveredRowWidget = nullptr;
    SafeItemIndex selectedIndex;
    SafeItemIndex focusedIndex;
    SafeItemIndex hoveredIndex;
    SafeItemIndex rootIndexOverride;
    // Starts without a source, so the selection has nothing to refer to until one is set.
    ItemSelectionSource selection{nullptr};
    ItemHighlightContext highlightContext;
    StringItemSource stringSource;
    ZRListViewVirtualContainer container;
    // Members are destroyed in reverse order, so this vector and rowPool are already gone when the
    // container's destructor runs. Rows must therefore not be handed back to the list at that
    // stage.
    std::vector<ZRWidget*> oldWidgets;
    std::vector<WidgetEvent> heldSelectionEvents;
    int selectionBatchDepth = 0;
    // Holds raw pointers, so clearing the vector frees no rows; they have to be deleted
    // explicitly. With 128 rows pooled, the next one returned is deleted and not added.
    std::vector<ZRVirtualListRow*> rowPool;
    int maxVisibleRows = 0;
    int rowsAllocated = 0;
    qk::EdgeInset scrollPadding{};
    // Changing the mode only overwrites this value. A selection of several rows made under Multi
    // stays as it is until something selects again.
    ItemSelectMode selectMode = ItemSelectMode::Multi;
    ListClickMode clickMode = ListClickMode::ContentDown;
    bool selectOnHover = false;
    bool consumeArrowKeys = true;
    bool arrowKeysCycle = false;
    bool gamepadCycle = false;
    bool selectOnPageNavigation = true;
    ItemClickCallback itemClickCallback;
    // Kept apart from the visible marker, so the target survives while its item has no row and
    // showDropTarget can bring the mark back after a later layout.
    DragDropInsertIndex dropTarget;
    ListDropMarker drop;
};

} // namespace zr
