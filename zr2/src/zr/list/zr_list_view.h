/*
 * Declares the view that joins an item source, a selection source and a per-item expansion store
 * to a tree of row widgets. Source notifications come in through the ItemSourceViewer overrides
 * and wait in the modification queue until the private apply functions turn them into widget
 * changes. Input travels the other way: the select functions address the selection source, whose
 * changes return through the ItemSelectionViewer overrides. The Changed event that follows is held
 * as a pending reason until the selection source has finished, because a listener may delete the
 * view.
 */
#pragma once

#include "qk/container/function.h"
#include "zr/list/zr_list_box.h"
#include "zr/list/drag_drop_insert_index.h"
#include "zr/list/item_highlight_context.h"
#include "zr/list/list_drop_marker.h"
#include "zr/list/listview_modifications.h"
#include "zr/list/zr_subtree_layout.h"
#include "zr/model/item_selection_source.h"
#include "zr/model/listview_treestate.h"
#include "zr/model/string_item.h"

namespace zr {

// A list or tree over an item source with one widget subtree an item. The
// source's changes are queued under their parents and applied in one pass
// before the next layout, frame or query, never inside the source's
// notification; expansion state is kept per item so rebuilt rows open again.
class ZRListView : public ZRListBox, public ItemSourceViewer, public ItemSelectionViewer {
    ZR_TYPED_OBJECT(ZRListView, ZRListBox)

public:
    using SelectReason = ItemSelectReason;
    using ItemClickCallback = qk::Function<void(ZRListView*, ItemIndex, bool)>;
    // Says how a selection request combines with the existing selection, while SelectReason says
    // where the request came from. The two travel side by side through selectIndex.
    enum class Select : int32_t { RangeSet = 0, RangeAdd = 1, Single = 2, Toggle = 3 };

    static constexpr uint32_t kDragStartEventId = 0xB2717AF8u;
    static constexpr uint32_t kSelectAllShortcutId = 0xA61C1A5Cu;
    // Aliases the marker's own constant, so the view and the marker cannot end up with different
    // class ids.
    static constexpr uint32_t kDropMarkerClass = ListDropMarker::kCSSClass;

    ZRListView();
    ~ZRListView() override;

    std::string_view cssTypeName() const override { return "ZRListView"; }
    // Hides the base class's static of the same name. Code that holds a base pointer has to call
    // the virtual getTypeProperties to reach this type's table.
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }

    // ---- Structure ------------------------------------------------------------
    virtual void setIsTree(bool tree);
    bool isTree() const { return tree; }
    void validateList();
    void invalidateList();
    ItemIndex getRootIndex() const;
    int getNumChildItemsTopLevel();
    void setRootIndexOverride(const ItemIndex& index, bool notify);
    ZRListBoxLayout* getRowLayout() const { return rowLayout; }
    ZRSubtreeLayout* getSubtreeWidget(const ItemIndex& index, bool create);
    ZRListRow* getRowWidget(const ItemIndex& index);
    ZRSubtreeLayout* getSelectedSubtreeWidget();
    ZRListRow* getSelectedRowWidget();
    // Reads the tracked pointer and nothing else, so queued source changes are not applied first.
    // The result is null when no subtree is focused or the focused one has been destroyed.
    // getHoveredRowWidget works the same way.
    ZRSubtreeLayout* getFocusedSubtreeWidget() const { return focusedSubtree.get(); }
    ItemIndex getHoveredIndex();
    ZRListRow* getHoveredRowWidget() const { return hoveredRow.get(); }
    ItemIndex getIndex(const ZRSubtreeLayout* subtree) const;
    ItemIndex getIndex(const ZRListRow* row) const;
    ZRSubtreeLayout* getSubtreeWidget(const ZRListRow* row) const;
    ItemIndex findItemIndexOfChild(const ZRWidget* widget) const;
    ZRListRow* getRowWidgetAncestor(const ZRWidget* widget) const;
    ZRListRow* getItemRowAncestor(const ZRWidget* widget) const;
    ZRSubtreeLayout* getSubtreeAncestor(const ZRWidget* widget) const;
    ZRSubtreeLayout* getFirstSubtreeWidget() const;
    ZRSubtreeLayout* getLastSubtreeWidget() const;
    static ZRSubtreeLayout* getSubTreeAtRow(ZRWidget* layout, int row);
    static ZRSubtreeLayout* getSubTreeAtRow(ZRSubtreeLayout* subtree, int row);
    ItemIndex getFirstParentIndexVisibleInTree(const ItemIndex& index);
    int getLevelIndentPx(int level) const;
    // Builds the subtrees of parent's children into target's content.
    void addWidgetChildItems(const ItemIndex& parent, ZRWidget* target, int level);
    // Hands out the member itself, as the next two accessors do. Changes made through the
    // reference act on this view directly, and the reference must not outlive the view.
    ListviewTreeState& getTreeState() { return treeState; }
    ItemSelectionSource& getSelection() { return selectionSource; }
    StringItemSource& getItems() { return items; }

    // ---- Expand and collapse --------------------------------------------------
    void expandAllRecursive(bool animate);
    void collapseAllRecursive(bool animate);
    void expandSelectedSubtreeRecursive(bool animate);
    void collapseSelectedSubtreeRecursive(bool animate);
    void expandToSelected(bool collapseOthers, int depth, bool animate);

    // ---- Values ---------------------------------------------------------------
    int getValue() const override;
    void setValue(int row) override;
    // The view reports Null as its sync type even though getValue and setValue exchange a row
    // number, so code that asks for the sync type does not see an integer value here.
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }
    qk::ImmutableString getSelectedItemText();
    ZRID getSelectedID();
    void selectItemWithID(ZRID id);

    // ---- Selection (zr_list_view_select.cpp) ----------------------------------
    bool selectIndex(const ItemIndex& index, SelectReason reason, Select mode);
    bool selectIndex(const ItemIndex& index, ZRSubtreeLayout* subtree, SelectReason reason, Select mode);
    bool selectIndex(ZRSubtreeLayout* subtree, SelectReason reason, Select mode);
    bool selectFirstIndex(SelectReason reason);
    bool selectAll(SelectReason reason);
    // Asks the selection source and not a row widget, so the answer does not depend on whether the
    // item has a widget at the moment.
    bool isSelected(const ItemIndex& index) { return selectionSource.isSelected(index); }
    bool selectFromMousePress(ZRSubtreeLayout* subtree, ModifierKeys modifiers);
    bool selectFromMousePress(const ItemIndex& index, ModifierKeys modifiers);
    bool selectFromKeyPress(ZRSubtreeLayout* subtree, ModifierKeys modifiers);
    bool selectFromKeyPress(const ItemIndex& index, ModifierKeys modifiers);
    void setHoveredRow(ZRListRow* row, bool touch);
    // Hover follows the pointer only; an index cannot take it.
    void setHoveredIndex(const ItemIndex&, bool) {}
    void updateRowSelectionAndFocusState();
    void assignFocusedSubtreeWidget();
    void assignSelectedSubtreeWidget();
    static uint32_t translateSelectReasonToId(SelectReason reason);
    static SelectReason translateIdToSelectReason(uint32_t id);

    // ---- Scrolling ------------------------------------------------------------
    void scrollToSubtree(ZRSubtreeLayout* subtree, bool smooth);
    void scrollToItemRow(ZRSubtreeLayout* subtree, bool smooth);
    // The one-line scroll helpers pass the tracked pointer on untested. With nothing focused,
    // selected or hovered the argument is null, so null is an ordinary input for scrollToItemRow
    // and scrollToSubtree.
    void scrollToFocusedRow(bool smooth) { scrollToItemRow(focusedSubtree.get(), smooth); }
    void scrollToSelectedRow(bool smooth) { scrollToItemRow(selectedSubtree.get(), smooth); }
    void scrollToFocusedSubtree(bool smooth) { scrollToSubtree(focusedSubtree.get(), smooth); }
    void scrollToSelectedSubtree(bool smooth) { scrollToSubtree(selectedSubtree.get(), smooth); }
    // Hover is tracked as a row and not as a subtree, so the row is first mapped to its subtree.
    // This picks the overload that takes a ZRListRow, which is therefore called with null when no
    // row is hovered.
    void scrollToHoveredSubtree(bool smooth) { scrollToSubtree(getSubtreeWidget(hoveredRow.get()), smooth); }
    void scrollToHoveredRow(bool smooth) { scrollToItemRow(getSubtreeWidget(hoveredRow.get()), smooth); }

    // ---- Clicks and events ----------------------------------------------------
    virtual void onItemClick(ZRSubtreeLayout* subtree, ModifierKeys modifiers);
    virtual void onItemDoubleClick(ZRSubtreeLayout* subtree, ModifierKeys modifiers);
    // A separate hook from the ItemSelectionViewer override of the same name below, which also
    // receives the two item sets. A subclass that declares just one of them hides the other from
    // name lookup on the subclass type.
    virtual void onSelectionChanged(SelectReason reason);
    // Empty by default, like onListWidgetsChanged, so an override that derives straight from this
    // class loses nothing by not calling the base version.
    virtual void onHeaderChanged() {}
    virtual bool onKeyOrShortcut(const WidgetEvent& event);
    virtual void startItemDrag(bool touch);
    virtual void onListWidgetsChanged() {}
    bool invokeRowClick(const ItemIndex& index, int clickCount);
    // There is a single slot: a second call replaces the earlier callback and does not add a
    // listener.
    void setItemClickCallback(const ItemClickCallback& fn) { itemClickCallback = fn; }

    // ---- Drag and drop --------------------------------------------------------
    DragDropInsertIndex getDragDropInsertIndex(const WidgetEvent& event);
    void setDragDropTarget(const DragDropInsertIndex& target);
    const DragDropInsertIndex& getDragDropTarget() const { return dropTarget; }
    ZRWidget* getDropMarker() const { return drop.line(); }
    static int getSelectionScrollSpeed(int pos, int top, int bottom, int zone);
    void selectionScrollTick();

    // ---- Highlighting ----------------------------------------------------------
    void setHighlightTermOverride(const qk::ImmutableString& text);
    const ItemHighlightContext& getHighlight() const { return highlight; }

    // ---- Settings (zr_list_view_properties.cpp) -------------------------------
    void setSelectable(bool on);
    bool getSelectable() const { return selectable; }
    // Stores the flag and does nothing more, as the other inline setters for plain flags do.
    // Turning it off does not itself trim a selection that already holds several items; the new
    // value counts from the next time the flag is read.
    void setMultiSelect(bool on) { multiSelect = on; }
    bool getMultiSelect() const { return multiSelect; }
    void setSingleClickExpand(bool on) { singleClickExpand = on; }
    bool getSingleClickExpand() const { return singleClickExpand; }
    void setSelectOnHover(bool on) { selectOnHover = on; }
    bool getSelectOnHover() const { return selectOnHover; }
    void setArrowKeysCycle(bool on) { arrowKeysCycle = on; }
    bool getArrowKeysCycle() const { return arrowKeysCycle; }
    void setGamepadCycle(bool on) { gamepadCycle = on; }
    bool getGamepadCycle() const { return gamepadCycle; }
    void setConsumeArrowKeys(bool on) { consumeArrowKeys = on; }
    bool getConsumeArrowKeys() const { return consumeArrowKeys; }
    void setDrawTreeLines(bool on) { drawTreeLines = on; }
    bool getDrawTreeLines() const { return drawTreeLines; }
    void setIndentFirstLevel(bool on);
    bool getIndentFirstLevel() const { return indentFirstLevel; }
    // The setting lives in the row layout and has no copy in this class. Both accessors
    // dereference rowLayout without a test, so they must not be called before it is assigned.
    void setNoKeyFocusItems(bool on) { rowLayout->setNoKeyFocusChildren(on); }
    bool getNoKeyFocusItems() const { return rowLayout->getNoKeyFocusChildren(); }
    void setPaintRowSpaces(bool on) override;
    void onRowSpacingChanged(int spacing) override;

    // ---- Widget hooks ---------------------------------------------------------
    bool onEvent(const WidgetEvent& event) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    void onProcess(const ProcessProps& props) override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    void onInflate(const InflateInfo& info) override;
    ZRWidget* getWidgetAt(qk::Vec2T<int> point, bool deep, const ZRWidget* exclude) const override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    // ---- Source and selection viewer ------------------------------------------
    ZRWidget* getViewerWidget() override { return this; }
    void onBeforeSourceDelete() override;
    void onBeforeSourceChange() override;
    void onAfterSourceChanged() override;
    // Because changes are queued, the widgets can still show the old rows after one of these
    // notifications returns. Until the queue is applied, a row number taken from the widget tree
    // need not match the same row number in the source.
    void onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) override;
    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) override;
    void onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) override;
    void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) override;
    void onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval& removal) override;
    void onBeforeSourceReset() override;
    void onAfterSourceReset() override;
    // The span does not own its elements. Parents needed after the call returns have to be copied
    // out of it.
    void onBeforeItemsSort(std::span<const SafeItemIndex> parents) override;
    void onAfterItemsSorted(std::span<const SafeItemIndex> parents) override;
    void onSelectionChanged(const ItemSelection& deselected, const ItemSelection& selected,
                            SelectReason reason) override;
    void onFocusedIndexChanged(const ItemIndex& oldFocus, const ItemIndex& newFocus, SelectReason reason) override;
    void onSelectionSourceChanged() override {}

    // Every subtree created by a validation pass is expanded fully.
    bool expandNewItems = false;

private:
    friend class ZRSubtreeLayout;
    // The level is handed down from here to applyInsertions because createSubtreeLayout needs it
    // for new rows. applyRemovals takes no level, since it has no rows to create.
    bool applyNode(ListViewModifications::Node node, ZRWidget* layout, int level);
    void fullReset();
    int applyRemovals(ZRWidget* layout, const RowRemoval& removals);
    void applyInsertions(ZRWidget* layout, const RowInsertion& insertions, int level);
    void applyDataChanges(const ItemIndex& parent, ZRWidget* layout, const RowDataChange& changes);
    void resyncRows(const ItemIndex& parent, ZRWidget* layout, int firstRow);
    ZRSubtreeLayout* createSubtreeLayout(const ItemIndex& index, int level);
    void updateRowLayout(ZRSubtreeLayout* subtree, const ItemIndex& index, uint32_t kind);
    void rebuildCells(ZRSubtreeLayout* subtree, const ItemIndex& index);
    void refreshRowFlags(ZRSubtreeLayout* subtree);
    void relayoutRows();
    bool mayHaveChildren(const ItemIndex& index);
    bool isInteractable(const ItemIndex& index);
    ZRWidget* containerOf(const ItemIndex& parent, bool create);
    void setFocusedSubtree(ZRSubtreeLayout* subtree);
    void dropCachedSubtrees();
    void revealNode(ListviewTreeState::Node node);
    void pointTreeNodeAt(const ItemIndex& index, ZRSubtreeLayout* subtree);
    void sortFromHeaderClick(const WidgetEvent& event);
    bool keyNavigationDown(const WidgetEvent& event, bool down);
    bool keyNavigationLeft(const WidgetEvent& event);
    bool keyNavigationRight(const WidgetEvent& event);
    bool keyNavigationEnter(const WidgetEvent& event);
    bool moveFocusTo(ZRSubtreeLayout* target, const WidgetEvent& event);
    bool scrollByKey(Key key);
    void invokeItemClick(ZRSubtreeLayout* subtree, ModifierKeys modifiers, bool twice);
    // Sends the Changed event a selection change left pending, once the
    // selection source has finished; false when a listener deleted the view.
    bool flushSelectionChanged();
    // Meant for a return statement. The argument is evaluated before the call, so the selection
    // work is complete when the flush runs. A listener may delete the view during the flush, so
    // nothing after it touches a member: result is a by-value parameter and stays valid. For the
    // same reason the caller must not use the view after this returns, as the deletion is not
    // reported.
    bool flushed(bool result) {
        flushSelectionChanged();
        return result;
    }

    // Null until it is assigned; the inline key-focus accessors rely on it being set.
    ZRListBoxLayout* rowLayout = nullptr;
    DragDropInsertIndex dropTarget;
    ListDropMarker drop;
    // Held as a SafeItemIndex, unlike the plain ItemIndex parameters, because it is kept between
    // calls while source rows may be inserted, removed or sorted.
    SafeItemIndex selectedIndex;
    // Rows can be destroyed by a removal or a reset while these pointers still refer to them.
    // Fetch the widget with get() at each use and test it; do not keep the raw pointer across code
    // that may rebuild rows.
    WidgetSafePtrT<ZRSubtreeLayout> focusedSubtree;
    WidgetSafePtrT<ZRSubtreeLayout> selectedSubtree;
    WidgetSafePtrT<ZRSubtreeLayout> selectTargetSubtree;
    WidgetSafePtrT<ZRListRow> hoveredRow;
    ItemSelectionSource selectionSource;
    // Declared after selectionSource, so it is constructed later and destroyed earlier. Reordering
    // the two changes which one is still alive during teardown.
    StringItemSource items;
    SafeItemIndex rootIndexOverride;
    ListViewModifications modifications;
    ListviewTreeState treeState;
    ItemClickCallback itemClickCallback;
    ItemHighlightContext highlight;
    // These initial values also serve as markup defaults: onInflate passes the current field as
    // the fallback for a missing attribute. Changing selectable to false here would also change
    // lists whose markup does not mention it.
    bool selectable = true;
    bool multiSelect = false;
    bool singleClickExpand = false;
    bool selectOnHover = false;
    bool tree = false;
    bool arrowKeysCycle = false;
    bool gamepadCycle = false;
    bool drawTreeLines = false;
    bool indentFirstLevel = true;
    bool consumeArrowKeys = true;
    bool rowStatesDirty = false;
    // Minus one means that no Changed event is waiting; otherwise this holds a selection reason as
    // an integer. There is one slot, so several changes before a flush cannot each keep their own
    // reason.
    int32_t pendingChangedReason = -1;
};

} // namespace zr
