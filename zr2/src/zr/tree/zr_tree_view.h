#pragma once

#include "zr/list/item_highlight_context.h"
#include "zr/list/zr_list_box_base.h"
#include "zr/model/item_source_viewer.h"
#include "zr/model/item_selection_source.h"
#include "zr/model/listview_treestate.h"
#include "zr/model/string_item.h"
#include "zr/tree/tree_builder.h"
#include "zr/tree/tree_drag_and_drop.h"
#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/tree_row_anim.h"
#include "zr/tree/tree_inline_edit.h"
#include "zr/tree/tree_view_enums.h"
#include "zr/tree/zr_tree_view_row.h"
#include "zr/widget/widget_listener.h"
#include "qk/container/signal.h"
#include "qk/math/easing.h"

#include <vector>

namespace zr {

// A virtualised tree or flat list over any item source: only the rows in
// a band around the viewport exist as widgets, parents of the top row stay
// pinned at the top, and source changes reach the built rows at the next
// frame without a rebuild.
class ZRTreeView : public ZRListBoxBase, public ItemSourceViewer, public ItemSelectionViewer {
    ZR_TYPED_OBJECT(ZRTreeView, ZRListBoxBase)

public:
    static constexpr size_t kRowPoolSize = 128;

    struct StickyRow {
        WidgetSafePtrT<ZRVirtualTreeRow> row;
        int offset = 0;
    };

    ZRTreeView();
    ~ZRTreeView() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRTreeView"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Int; }
    ZRWidget* getViewerWidget() override { return this; }
    ZRWidget* internalGetRowLayout() override { return &rootContainer; }
    void suspendContentLayout(bool suspend) override { getHeader().setNoLayoutOnResize(suspend); }

    // ---- Binding ---------------------------------------------------------------
    void setSource(ItemSource* source, const ItemIndex& rootOverride = ItemIndex::kInvalidIndex,
                   ItemWidgetBuilder* builder = nullptr);
    void setSource(ItemSource& source) { setSource(&source); }
    ItemIndex getRootIndex() const;
    ListviewTreeState& getTreeState() { return treeState; }
    StringItemSource& getItemsSource() { return items; }
    ItemSelectionSource& getSelectionSource() { return selection; }
    int32_t getStructureGeneration() const { return structureGeneration; }

    // ---- Rows --------------------------------------------------------------------
    void invalidateList();
    void purgeRowCache();
    void validateList();
    ZRVirtualTreeRow* createRowWidget(const ItemIndex& index, unsigned level);
    // A row was built (or taken from the pool) for an item.
    virtual void onCreateRowWidget(ZRVirtualTreeRow*) {}
    void updateRowWidget(ZRVirtualTreeRow* row, const ItemIndex& index, uint32_t update);
    // Builds, reuses or drops the widgets shown above and below a row.
    void updateRowCompanions(ZRVirtualTreeRow* row, const ItemIndex& index);
    bool getHasRowCompanions() const { return hasCompanions; }
    void removeRowWidget(ZRVirtualTreeRow* row);
    // Takes a row out of its container and forgets every pointer to it.
    void detachRowWidget(ZRVirtualTreeRow* row);
    void finalizeRemovedRow(ZRVirtualTreeRow* row);
    void removeColWidget(ZRWidget* widget);
    void deleteOldWidgets();
    void deletePooledRows();
    ZRVirtualTreeRow* getRowWidget(const ItemIndex& index) const;
    ZRTreeViewContainer& getRootContainer() { return rootContainer; }
    TreeBuilder& getTreeBuilder() { return builder; }
    size_t getPooledRowCount() const { return rowPool.size(); }
    int getNumExpandedRows();
    const std::vector<StickyRow>& getStickyRows() const { return stickyRows; }
    int getStickyHeaderHeight() const { return stickyHeaderHeight; }
    void setStickyRows(std::vector<StickyRow> rows, int height);

    // ---- Expansion --------------------------------------------------------------
    void setIndexExpanded(const ItemIndex& index, bool expand);
    // Opens the item at once, without an animation (the builder's
    // expansion of rows it builds for the first time).
    void expandWithoutAnimation(const ItemIndex& index) { applyExpanded(index, true); }
    bool isIndexExpanded(const ItemIndex& index) const;
    void expandAllRecursive();
    void collapseAllRecursive();
    virtual void onRowExpandedChanged(ZRVirtualTreeRow* row);
    qk::Signal<const ItemIndex&> expandedChanged;

    // Shows `revealed` of the visible rows below an expanded item, as an
    // expand animation's frame would; a negative value ends the reveal.
    void setIndexReveal(const ItemIndex& index, double revealed);
    const std::vector<SafeItemIndex>& getRevealingIndexes() const { return revealing; }

    // ---- Expand and collapse animation ----------------------------------------------
    bool shouldAnimateExpansion() const;
    double getExpandAnimDurationResolved() const;
    qk::Easing getExpandAnimEasingResolved() const;
    bool startExpandAnim(const ItemIndex& index, bool expand);
    TreeExpandAnim* findExpandAnim(const ItemIndex& index) const;
    // The item's child rows form a band: an expand animation or a reveal set
    // on its tree-state node shows only part of them.
    bool showsBand(const ItemIndex& index);
    const std::vector<TreeExpandAnim*>& getExpandAnims() const { return expandAnims; }
    void restartExpandAnim(TreeExpandAnim* anim);
    void applyExpandAnimReveal(const TreeExpandAnim& anim);
    // Ends a run: the reveal ends and a collapse reaches the tree state.
    void finishExpandAnim(TreeExpandAnim* anim);
    void settleExpandAnim(TreeExpandAnim* anim);
    void settleExpandAnims();
    bool hasExpandAnimRecord(const TreeExpandAnim* anim) const;
    // Ends a run without its target; a collapse reaches the tree state at
    // the next build.
    void discardExpandAnim(TreeExpandAnim* anim);
    // The subtree's row count moved under a run: it goes on from where it
    // is to the new end. True when it changed the run.
    bool retargetExpandAnim(TreeExpandAnim* anim);
    // Progress and reveal map through the rows' pixels when their heights
    // are known, so a band grows by even pixel steps.
    double tickRevealFor(TreeExpandAnim& anim, double progress);
    double revealFromProgress(const TreeExpandAnim& anim, double progress);
    double progressFromReveal(const TreeExpandAnim& anim, double reveal);
    double currentReveal(const TreeExpandAnim& anim);
    // The rows a run animates, an inner band counted by what it shows.
    double fractionalTotal(const TreeExpandAnim& anim);
    // The band a run opens, as it shows now; all zero when its item has no
    // tree-state node.
    ExpandBandReveal animBandReveal(const TreeExpandAnim& anim);
    // Bands around an item, and a band that jumped by delta rows at its end.
    void enclosingAnimModes(const ItemIndex& item, bool& inBand, bool& inDrawer);
    void remapEnclosingAnims(const ItemIndex& item, double delta);
    // Expansions on first sight inside moving bands wait for a drain.
    void noteRowForAutoExpand(const ItemIndex& item);
    // Whether an item seen for the first time inside opening drawers should
    // open at once rather than with a run of its own: it still lies under
    // the part of an ancestor's drawer that has not slid out yet.
    bool autoExpandWantsInstantFlip(const ItemIndex& index) const;
    void queueAutoExpandAnim(const ItemIndex& item);
    void drainPendingAutoExpandAnims();
    // Children that arrive soon after an expand animate in.
    void setPendingExpandAnim(const ItemIndex& item);
    void clearPendingExpandAnim();
    void maybeStartPendingExpandAnim(const ItemIndex& parent);
    const TreeExpandQueue& getExpandQueue() const { return expandQueue; }
    bool isIndexExpandedSlow(const ItemIndex& item);
    ItemIndex collapsingSubtreeRootOf(const ItemIndex& item);
    ItemIndex skipCollapsingSubtrees(const ItemIndex& item, bool forward);
    // Work the builder does before each build: deferred collapses, queued
    // automatic expansions and a scroll-into-view held back by bands.
    void beforeTreeBuild();

    // ---- Row insert and remove animation -----------------------------------------------
    static constexpr size_t kMaxAnims = 16;
    static constexpr size_t kMaxGhosts = 32;
    double getRowAnimDurationResolved() const;
    qk::Easing getRowAnimEasingResolved() const;
    bool shouldAnimateRowChange(bool insert) const;
    const std::vector<TreeRowAnim*>& getRowAnims() const { return rowAnims; }
    bool startInsertAnim(const ItemIndex& first, const ItemIndex& last, int rows);
    // Re-derives an insert run after structure changes; false when its rows
    // are no longer one block of shown rows under one parent.
    bool retargetRowAnim(TreeRowAnim* anim);
    TreeRowAnim* startRemoveAnimRecord(ZRVirtualTreeRow* host, bool below);
    bool captureGhost(TreeRowAnim* anim, ZRVirtualTreeRow* row);
    // Moves the ghosts a removed row hosted on one side into `anim`.
    void adoptGhostsFrom(TreeRowAnim* anim, ZRVirtualTreeRow* removed, bool below);
    void finalizeRemoveAnim(TreeRowAnim* anim);
    // Insert runs under `parent` adapt to a change queued inside them.
    void rebaseInsertAnimsForInsertion(const ItemIndex& parent, const RowInsertion& insertion);
    void rebaseInsertAnimsForRemoval(const ItemIndex& parent, const RowRemoval& removal);
    void rebaseInsertAnimsFor(const ItemIndex& parent, const RowInsertion& insertion) {
        rebaseInsertAnimsForInsertion(parent, insertion);
    }
    void rebaseInsertAnimsFor(const ItemIndex& parent, const RowRemoval& removal) {
        rebaseInsertAnimsForRemoval(parent, removal);
    }
    void applyRowAnimFrame(TreeRowAnim& anim);
    // A frame moved the animation on: the builder re-fits its rows.
    void noteRowAnimTick();
    // Clips each ghost of a remove animation to what it still shows.
    void fitGhostClips(TreeRowAnim& anim);
    void applyRowAnimTarget(TreeRowAnim* anim);
    void finishRowAnim(TreeRowAnim* anim);
    void settleRowAnim(TreeRowAnim* anim);
    void settleRowAnims();
    void discardRowAnims();
    // Ends the runs inside a collapsing subtree and the ghosts on its row.
    void settleRowAnimsUnder(const ItemIndex& index);
    bool hasRowAnimRecord(const TreeRowAnim* anim) const;
    void removeRowAnimRecord(TreeRowAnim* anim);
    TreeRowAnim* findRowAnim(const ItemIndex& first) const;
    void deleteGhosts(TreeRowAnim* anim);
    void dropGhostsOn(ZRVirtualTreeRow* row);
    bool hostsGhosts(const ZRVirtualTreeRow* row) const;
    int ghostHeightsFor(const ZRVirtualTreeRow* row) const;
    void ghostHeightsSplitFor(const ZRVirtualTreeRow* row, int& above, int& below) const;
    void layoutGhostsFor(ZRVirtualTreeRow* row, int yAbove, int yBelow, int width);
    // Clip height of a growing inserted row, −1 when it is not growing;
    // sets the row's effect for the fraction it shows.
    int rowAnimClipSlot(ZRVirtualTreeRow* row, int fullHeight);
    RowAnimEffect rowAnimEffectFor(const ZRVirtualTreeRow* row) const;
    static void applyRowAnimEffect(ZRVirtualTreeRow* row, RowAnimEffect effect, float t);
    static void clearRowAnimEffect(ZRVirtualTreeRow* row);
    // The rows of growing runs that do not show yet take no room.
    void appendRowAnimHiddenSpans(std::vector<treeband::HiddenSpan>& out);
    // Where running row animations make the rows after a row move, for
    // rows of `rowHeight` pixels.
    void appendRowAnimShifts(std::vector<treeanim::RowShift>& out, int rowHeight);
    // Pre-order row of an insert run's first row or of a remove animation's
    // host, cached per structure generation.
    int rowAnimPos(TreeRowAnim* anim);
    // Rows the band needs beyond the estimate's: one for each growing row,
    // and above the viewport those the ghosts' pixels push down.
    void rowAnimBandSlack(int& above, int& below) const;
    // A growing row or a ghosts' host: its height says nothing of its item's.
    static bool isRowAnimShaped(const ZRVirtualTreeRow* row) { return row->clipHeight >= 0 || row->hostsGhosts; }

    // ---- Scrolling ---------------------------------------------------------------
    void scrollToIndex(const ItemIndex& index, int padding);
    void scrollToIndex(const ItemIndex& index) { scrollToIndex(index, getFocusScrollPaddingPx()); }
    // Animated scroll into view through the view's scroller; it follows
    // rows whose heights change on the way.
    void scrollToIndexSmooth(const ItemIndex& index, int padding);
    void scrollToIndexSmooth(const ItemIndex& index) { scrollToIndexSmooth(index, getFocusScrollPaddingPx()); }
    void updateScrollToSmooth();
    void cancelScrollToSmooth();
    bool isSmoothScrollingToIndex();
    int64_t getScrollPosition() const { return getScrollInfo().y.position; }
    void setScrollPosition(int64_t y);
    // The builder owns the vertical range: 0 to max, position clamped.
    void setVerticalRange(int64_t max);
    // Stores the whole vertical axis as it is, without a scroll.
    void setVerticalAxis(const ScrollInfo::Axis& axis);
    int getViewportHeight() const { return rootContainer.getRect().h; }
    double getRowHeightEstimate() const { return rowHeightEstimate; }
    void setRowHeightEstimate(double v) { rowHeightEstimate = v; }
    int64_t getContentHeight() const { return contentHeight; }
    void setContentHeight(int64_t h) { contentHeight = h; }

    // ---- Settings ----------------------------------------------------------------
    virtual void setIsTree(bool on);
    bool getIsTree() const { return isTree; }
    void setRootIndexOverride(const ItemIndex& index);
    void setLayoutFromBottom(bool on) { layoutFromBottom = on; }
    bool getLayoutFromBottom() const { return layoutFromBottom; }
    void setStickToBottom(bool on) { stickToBottom = on; }
    bool getStickToBottom() const { return stickToBottom; }
    void setStickToTop(bool on) { stickToTop = on; }
    bool getStickToTop() const { return stickToTop; }
    void setEnableStickyScroll(bool on);
    bool getEnableStickyScroll() const { return enableStickyScroll; }
    void setStickyScrollMaxRows(int n);
    int getStickyScrollMaxRows() const { return stickyScrollMaxRows; }
    void setCacheExtent(int v);
    int getCacheExtent() const { return cacheExtentMin; }
    void setCacheExtentMin(int v);
    int getCacheExtentMin() const { return cacheExtentMin; }
    void setCacheExtentMax(int v);
    int getCacheExtentMax() const { return cacheExtentMax; }
    int getCacheExtentMinPx() const { return cacheExtentMinPx; }
    int getCacheExtentMaxPx() const { return cacheExtentMaxPx; }
    void setLevelIndent(int v);
    int getLevelIndent() const { return levelIndent; }
    int getLevelIndentPx() const;
    void setExpanderIndent(ExpanderIndent v);
    ExpanderIndent getExpanderIndent() const { return expanderIndent; }
    void setShowExpanderWhenUnknown(bool on);
    bool getShowExpanderWhenUnknown() const { return showExpanderWhenUnknown; }
    void setDrawTreeLines(bool on);
    bool getDrawTreeLines() const { return drawTreeLines; }
    void setIgnoreIsHiddenFlag(bool on);
    bool getIgnoreIsHiddenFlag() const { return ignoreIsHiddenFlag; }
    void setMaxVisibleRows(int n);
    int getMaxVisibleRows() const { return maxVisibleRows; }
    void setFocusScrollPadding(int v) { focusScrollPadding = int16_t(std::clamp(v, 0, 32767)); }
    int getFocusScrollPadding() const { return focusScrollPadding; }
    void setSelectMode(ItemSelectMode m) { selectMode = m; }
    ItemSelectMode getSelectMode() const { return selectMode; }

    // ---- Selection and focus -------------------------------------------------------
    using SelectOperation = ItemSelectionSource::SelectOperation;
    bool canSelect(ItemSelectReason reason) const;
    bool canSelect() const;
    bool selectIndex(int row, ItemSelectReason reason);
    bool selectIndex(const ItemIndex& index, ItemSelectReason reason);
    bool selectIndex(const ItemIndex& index, SelectOperation op, ItemSelectReason reason);
    bool selectItems(const ItemSelection& items, SelectOperation op, ItemSelectReason reason);
    bool selectFirstIndex(ItemSelectReason reason);
    bool selectAll(ItemSelectReason reason);
    bool isSelected(const ItemIndex& index);
    void getSelectedIndices(std::vector<ItemIndex>& out);
    // Selection by a key or a press on an item with the given modifiers.
    bool selectFromKeyPress(const ItemIndex& index, ModifierKeys modifiers);
    bool selectFromMousePress(const ItemIndex& index, ModifierKeys modifiers);
    static uint32_t selectReasonToId(ItemSelectReason reason);
    static ItemSelectReason idToSelectReason(uint32_t id);
    const ItemIndex& getSelectedIndex() const { return selectedIndex.get(); }
    const ItemIndex& getFocusedIndex() const { return focusedIndex.get(); }
    ZRVirtualTreeRow* getFocusRow() const { return focusRow; }
    ZRVirtualTreeRow* getSelectedRow() const { return selectedRow; }
    void assignFocusRow();
    void assignSelectedRow();
    void setRowWidgetSelectState(const ItemSelection& items, bool on);
    void scrollToFocusedRow();
    void scrollToFocusedRow(int padding);
    int getFocusScrollPaddingPx() const;
    void onSelectionChanged(const ItemSelection& deselected, const ItemSelection& selected,
                            ItemSelectReason reason) override;
    void onFocusedIndexChanged(const ItemIndex& oldFocus, const ItemIndex& newFocus, ItemSelectReason reason) override;
    void onSelectionSourceChanged() override {}
    void onFocusChanged(bool focused, FocusReason reason) override;

    // ---- Keys and activation ------------------------------------------------------------
    bool onEvent(const WidgetEvent& event) override;
    bool handleKeyOrShortcutEvent(const WidgetEvent& event);
    // Activates an item: its source first, else a Click to the view's owner.
    bool handleRowClick(const ItemIndex& index, ZRVirtualTreeRow* row, int clickCount, ModifierKeys modifiers);
    ZRVirtualTreeRow* getFirstRowInView();
    ZRVirtualTreeRow* getLastRowInView();
    bool isInteractable(const ItemIndex& index);
    // Presses, clicks and double clicks on rows, by the click mode.
    bool handleMouseOrClickEvent(const WidgetEvent& event);
    struct ClickActions {
        bool select = false, twice = false, single = false;
    };
    ClickActions clickActions(const WidgetEvent& event, bool onRowItself) const;
    // Separator rows hand the point to their nearest other row.
    ZRWidget* getWidgetAt(qk::Vec2T<int> point, bool deep, const ZRWidget* exclude) const override;
    bool handleHoverEvent(const WidgetEvent& event);
    void setHoveredRow(ZRVirtualTreeRow* row, bool touch);
    ZRVirtualTreeRow* getHoveredRow() const { return hoveredRow; }
    const ItemIndex& getHoveredIndex() const { return hoveredIndex.get(); }
    // A column button click cycles the sort: ascending, descending, none.
    bool handleHeaderButtonClick(const WidgetEvent& event);
    // The item of the row that holds a widget of this view, else invalid.
    ItemIndex findItemIndex(const ZRWidget* widget);
    // Activates the built row of an item as a click would.
    bool invokeRowClick(const ItemIndex& index, int clickCount);
    void setClickMode(TreeClickMode m) { clickMode = m; }
    TreeClickMode getClickMode() const { return clickMode; }
    void setExpandRevealMode(ExpandRevealMode m) { revealMode = m; }
    ExpandRevealMode getExpandRevealMode() const { return revealMode; }
    void setRowAnimEffect(RowAnimEffect e) { rowAnimEffect = e; }
    RowAnimEffect getRowAnimEffect() const { return rowAnimEffect; }
    void setExpandAnimDuration(double s) { expandAnimDuration = s; }
    double getExpandAnimDuration() const { return expandAnimDuration; }
    void setExpandAnimMaxHeight(float h) { expandAnimMaxHeight = h; }
    float getExpandAnimMaxHeight() const { return expandAnimMaxHeight; }
    void setExpandAnimPendingWindow(double s) { expandAnimPendingWindow = s; }
    double getExpandAnimPendingWindow() const { return expandAnimPendingWindow; }
    // An animated expand that waits for its children until the deadline.
    void setPendingExpand(const ItemIndex& index, double deadline) {
        pendingExpandIndex = SafeItemIndex(index);
        pendingExpandDeadline = deadline;
    }
    void clearPendingExpand() { setPendingExpand(ItemIndex::kInvalidIndex, 0); }
    const ItemIndex& getPendingExpandIndex() const { return pendingExpandIndex.get(); }
    double getPendingExpandDeadline() const { return pendingExpandDeadline; }
    void setExpandAnimEasing(qk::Easing e) { expandAnimEasing = e; }
    qk::Easing getExpandAnimEasing() const { return expandAnimEasing; }
    void setRowAnimEasing(qk::Easing e) { rowAnimEasing = e; }
    qk::Easing getRowAnimEasing() const { return rowAnimEasing; }
    void setRowAnimDuration(double s) { rowAnimDuration = s; }
    double getRowAnimDuration() const { return rowAnimDuration; }

#define ZR_TREE_FLAG(Name, member)                                                                                     \
    void set##Name(bool on) { member = on; }                                                                           \
    bool get##Name() const { return member; }
    ZR_TREE_FLAG(SelectOnHover, selectOnHover)
    ZR_TREE_FLAG(ConsumeArrowKeys, consumeArrowKeys)
    ZR_TREE_FLAG(ArrowKeysCycle, arrowKeysCycle)
    ZR_TREE_FLAG(GamepadCycle, gamepadCycle)
    ZR_TREE_FLAG(SelectOnPageNavigation, selectOnPageNavigation)
    ZR_TREE_FLAG(AutoExpand, autoExpand)
    ZR_TREE_FLAG(SingleClickExpand, singleClickExpand)
    ZR_TREE_FLAG(DragFromContentOnly, dragFromContentOnly)
    ZR_TREE_FLAG(EditingEnabled, editingEnabled)
    ZR_TREE_FLAG(EnableExpandAnim, enableExpandAnim)
    ZR_TREE_FLAG(EnableInsertAnim, enableInsertAnim)
    ZR_TREE_FLAG(EnableRemoveAnim, enableRemoveAnim)
#undef ZR_TREE_FLAG

    // ---- Inline editing --------------------------------------------------------------
    // Opens the source's editor over a cell; an open edit is committed first.
    bool beginEdit(const ItemIndex& index, int column);
    bool beginEditFirstEditableColumn(const ItemIndex& index);
    void endEdit(bool commit, bool refocus);
    bool isEditing() const { return edit.isOpen(); }
    ZRWidget* getEditor() const { return edit.editor.get(); }
    const ItemIndex& getEditIndex() const { return edit.index.get(); }
    int getEditColumn() const { return edit.column; }
    void setEditOnDoubleClick(bool on) { edit.editOnDoubleClick = on; }
    bool getEditOnDoubleClick() const { return edit.editOnDoubleClick; }
    ZRWidget* getCellWidget(ZRVirtualTreeRow* row, int column) const;
    // Where the editor goes, in the scroll root's coordinates.
    virtual qk::RectT<int> computeInlineEditorRect(ZRVirtualTreeRow* row, int column, ZRWidget* cell);
    void repositionEditor();
    bool handleEditorEvent(const WidgetEvent& event);
    virtual void onEditEnded(const ItemIndex& index, int column, bool committed);

    // ---- Drag and drop ---------------------------------------------------------------
    void setDragAndDrop(TreeDragAndDrop* policy) { drag.policy = policy; }
    TreeDragAndDrop* getDragAndDrop() const { return drag.policy; }
    bool handleDragStart(const WidgetEvent& event, ZRVirtualTreeRow* row);
    bool startTreeDrag(const ItemIndex& pressed, bool unused = false);
    class ZRTreeDragRowImage* createRowDragImage(const ItemIndex& index, int count, qk::Vec2T<int>& offset);
    bool isPointOnRowContent(ZRVirtualTreeRow* row, qk::Vec2T<int> rootPoint);
    bool handleDragOverEvent(const WidgetEvent& event);
    bool handleDropEvent(const WidgetEvent& event);
    bool handleDragLeaveEvent(const WidgetEvent& event);
    void endDragReject(DragDrop* drop);
    void endDrag();
    bool getDropTarget(const WidgetEvent& event, ItemIndex& out, TreeDropPosition& position);
    void setDropFeedback(const ItemIndex& index, TreeDropPosition position);
    void updateDropFeedback(ZRVirtualTreeRow* row, TreeDropPosition position);
    void clearDropFeedback();
    void applyDropTargetHighlight(ZRVirtualTreeRow* row, bool on);
    bool isDragScrollTarget() const;
    void dragAutoScrollTick();
    bool isDragOver() const { return drag.dragOver; }
    ZRVirtualTreeRow* getDropTargetRow() const { return drag.targetRow.get(); }
    ZRWidget* getDropMarker() const { return drag.marker.get(); }
    const ItemIndex& getHoverExpandIndex() const { return drag.hoverExpandIndex.get(); }
    // Set directly by owners.
    int32_t dropPositionMode = 0;
    bool useRowDragImage = false;
    ZRID dragImageClass = 0;

    void setValue(int row) override;
    int getValue() const override;

    // ---- Source callbacks ----------------------------------------------------------
    void onBeforeSourceDelete() override;
    void onBeforeSourceChange() override;
    void onAfterSourceChanged() override;
    void onBeforeSourceReset() override { invalidateList(); }
    void onAfterSourceReset() override;
    void onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) override;
    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) override;
    void onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) override;
    void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) override;
    void onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval& removal) override;
    void onBeforeItemsSort(std::span<const SafeItemIndex> parents) override;
    void onAfterItemsSorted(std::span<const SafeItemIndex> parents) override;

    // ---- Widget overrides --------------------------------------------------------
    void onProcess(const ProcessProps& props) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onScroll(qk::Vec2T<int64_t> position, qk::Vec2T<int64_t> delta) override;
    // Children that grow above the viewport ask for a vertical correction;
    // it is applied at the next drain so the rows stay put on screen.
    bool onScrollCorrection(ZRWidget* widget, qk::Vec2T<int> delta) override;
    void drainScrollCorrection();
    int getPendingScrollCorrection() const { return pendingScrollCorrection; }
    void onProcessAfterChildren() override;
    void onUIScaleChanged(float scale) override;
    void onInflate(const InflateInfo& info) override;
    void setContentRect(const qk::RectT<int>& rect) override;
    qk::Vec2T<int> getContentSize() override;
    bool getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints constraints,
                                       qk::Vec2T<int>& maxSize) override;
    void updateScrollInfoLimits(qk::Vec2T<int> contentSize) override;
    void onRowSpacingChanged(int spacing) override;

private:
    bool applySelectRule(const ItemIndex& index, uint8_t rule, ItemSelectReason reason);
    bool routeEditorEvent(const WidgetEvent& event);
    void runEditorAction();
    bool editCellAt(ZRVirtualTreeRow* row, ZRWidget* target);
    // The row under a drag event and the drop position there.
    ZRVirtualTreeRow* dropRowOf(const WidgetEvent& event, TreeDropPosition& position);
    // What a drag-over or drop event carries and the row under the pointer
    // (null when none shows an item); false when it is no tree drag here.
    struct DropProbe {
        DragDrop* drop = nullptr;
        TreeDragData* data = nullptr;
        TreeDropPosition position = TreeDropPosition::Inside;
        ZRVirtualTreeRow* row = nullptr;
    };
    bool probeDrop(const WidgetEvent& event, DropProbe& probe);
    bool resolveDropTarget(const TreeDragData& data, ItemIndex& index, TreeDropPosition& position,
                           TreeDragOverResult& result);
    void runDragFrame();
    // Cells of built rows move with the columns: when the column layout
    // changed since the rows were placed, they are placed again.
    void followColumnLayout();
    uint16_t seenColumnLayoutVersion = 0;
    bool animateExpandChange(const ItemIndex& index, bool expand);
    void applyExpanded(const ItemIndex& index, bool expand, bool shiftBands = true);
    void showRowExpanded(const ItemIndex& index, bool expand);
    double expandRowCap(const ItemIndex& index, int total);
    const ItemSelection& selectionForNewRows();
    bool keySelectable() const;
    bool routeContextMenu(const WidgetEvent& event);
    ItemIndex stepInteractable(const ItemIndex& from, bool down);
    ItemIndex lastVisibleItem();
    void afterKeyMove(bool moved);
    bool keyNavigationStep(bool down, bool gamepad, ModifierKeys modifiers);
    bool keyNavigationSideways(bool right, ModifierKeys modifiers);
    bool keyNavigationEdge(bool end);
    bool keyNavigationPage(bool down);
    bool keyNavigationEnter(const WidgetEvent& event);
    void structureChanged();
    void refreshCacheExtents();
    void refreshExpanders();
    void unlinkNode(ListviewTreeState::Node node);
    void markRootExpanded();

    ListviewTreeState treeState;
    ItemSelectionSource selection;
    StringItemSource items;
    ZRTreeViewContainer rootContainer;
    TreeBuilder builder;
    std::vector<StickyRow> stickyRows;
    std::vector<ZRWidget*> rowsAwaitingDeletion;
    std::vector<ZRWidget*> cellsAwaitingDeletion;
    std::vector<ZRVirtualTreeRow*> rowPool;
    std::vector<SafeItemIndex> revealing;
    SafeItemIndex rootOverride;
    SafeItemIndex selectedIndex;
    SafeItemIndex focusedIndex;
    SafeItemIndex smoothScrollTarget;
    int smoothScrollPadding = 15;
    // Built rows showing the two indexes; cleared when those rows go.
    ZRVirtualTreeRow* focusRow = nullptr;
    ZRVirtualTreeRow* selectedRow = nullptr;
    ZRVirtualTreeRow* hoveredRow = nullptr;
    SafeItemIndex hoveredIndex;
    ItemSelection newRowSelection;
    bool newRowSelectionValid = false;
    int32_t structureGeneration = 1;
    double expandAnimDuration = 0;
    double expandAnimPendingWindow = 0.3;
    SafeItemIndex pendingExpandIndex;
    double pendingExpandDeadline = 0;
    float expandAnimMaxHeight = 2.0f;
    double rowAnimDuration = 0;
    qk::Easing expandAnimEasing = qk::Easing::Default;
    qk::Easing rowAnimEasing = qk::Easing::Default;
    ExpandRevealMode revealMode = ExpandRevealMode::Drawer;
    RowAnimEffect rowAnimEffect = RowAnimEffect::Collapse;
    double rowHeightEstimate = 0;
    int64_t contentHeight = 0;
    int maxVisibleRows = 0;
    int cacheExtentMinPx = 0, cacheExtentMaxPx = 0;
    int cacheExtentMin = 0, cacheExtentMax = 0;
    int stickyScrollMaxRows = 7;
    int stickyHeaderHeight = 0;
    int pendingScrollCorrection = 0;
    int16_t levelIndent = 20;
    int16_t focusScrollPadding = 0;
    bool selectOnHover = false, consumeArrowKeys = true, arrowKeysCycle = false, gamepadCycle = false;
    bool selectOnPageNavigation = true, layoutFromBottom = false, stickToBottom = false, stickToTop = false;
    bool isTree = true;
    ExpanderIndent expanderIndent = ExpanderIndent::All;
    bool drawTreeLines = false, ignoreIsHiddenFlag = false, enableStickyScroll = true, autoExpand = false;
    bool singleClickExpand = false, enableExpandAnim = false, enableInsertAnim = false, enableRemoveAnim = false;
    bool showExpanderWhenUnknown = false, dragFromContentOnly = false, editingEnabled = false;
    bool hasCompanions = false;
    TreeInlineEdit edit{*this};
    TreeDragState drag;
    std::vector<TreeExpandAnim*> expandAnims;
    TreeExpandQueue expandQueue;
    // Expands or collapses at once or with animation, once no run exists.
    void changeExpansion(const ItemIndex& index, bool expand, bool mayAnimate = true);
    // Scrolls so the item's row starts y pixels below the viewport's top.
    void anchorRowTop(const ItemIndex& index, int y);
    // Opens an item now, ending a collapse that runs on it.
    void expandAtOnce(const ItemIndex& index);
    std::vector<TreeRowAnim*> rowAnims;
    bool captureRowAsGhost(TreeRowAnim* anim, ZRVirtualTreeRow* row, int h, double w);
    // Re-points insert runs whose ends were removed, once the source has.
    void repointInsertAnims(const ItemIndex& parent);
    bool insertRunOf(const TreeRowAnim* anim, const ItemIndex& parent, int32_t& first, int32_t& last) const;
    // The row an insert run covers and the fraction of it shown, or null.
    TreeRowAnim* coveringInsertAnim(const ZRVirtualTreeRow* row, double& fraction) const;
    ItemSelectMode selectMode = ItemSelectMode::Multi;
    TreeClickMode clickMode = TreeClickMode::ContentDown;
};

} // namespace zr
