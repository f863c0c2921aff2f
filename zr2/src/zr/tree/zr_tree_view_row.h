#pragma once

#include "zr/controls/zr_toggle_button.h"
#include "zr/list/zr_list_row.h"
#include "zr/model/listview_treestate.h"
#include "zr/model/safe_index.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class ZRTreeView;
class ZRTreeViewContainer;

// The header line of a tree row: the expander, then the cells in columns.
class ZRVirtualTreeInnerRow : public ZRListRow {
    ZR_TYPED_OBJECT(ZRVirtualTreeInnerRow, ZRListRow)

public:
    std::string_view cssTypeName() const override { return "ZRVirtualTreeInnerRow"; }
    uint32_t appliedFlags = 0;
    uint16_t level = 0;
};

// One built item of a tree view. It follows its item through source
// changes with a safe index, so a row survives inserts and removals
// elsewhere and is renumbered instead of rebuilt.
class ZRVirtualTreeRow : public ZRWidget {
    ZR_TYPED_OBJECT(ZRVirtualTreeRow, ZRWidget)

public:
    explicit ZRVirtualTreeRow(ZRTreeView& view);
    ~ZRVirtualTreeRow() override;

    std::string_view cssTypeName() const override { return "ZRVirtualTreeRow"; }
    ZRTreeView& tree() const { return view; }
    ItemIndex onGetItemIndex() override { return inner.getItemIndex(); }
    const ItemIndex& getItemIndex() const { return inner.getItemIndex(); }
    ZRVirtualTreeInnerRow& getInnerRow() { return inner; }
    ZRToggleButton& getExpander() { return expander; }
    // Shows the expander when the item has children now (or, with
    // "show-expander-when-unknown", when the source does not know them
    // yet); gone without an expander indent.
    void refreshExpanderVisibility();

    void setLevel(unsigned level);
    unsigned getLevel() const { return inner.level; }
    void setExpandedFlag(bool on);
    bool isExpanded() const { return expanded; }
    // Expands or collapses the item through the view, animated when the
    // view animates expansion.
    void setExpanded(bool on);
    // An item without children (known or still to come) stays collapsed
    // and loses its container. An animated expand of an item whose
    // children are not known yet is remembered by the view for a while.
    void setExpandedInternal(bool expand, bool animate);
    // The header moves to y within the row; the row keeps its place.
    void setSticky(int y);
    void setNotSticky();
    bool isSticky() const { return sticky; }
    // A row built only to hold rows of its children that show, while a
    // band hides its own header: the header and companions are laid out
    // far above the view and the row's own content counts no pixels.
    // Changing it also re-measures the containers above, up to the root.
    void setInnerRowOutsideCache(bool on);
    void setOutsideCache(bool on) { setInnerRowOutsideCache(on); }
    bool isOutsideCache() const { return outsideCache; }
    int getStickyOffset() const { return stickyOffset; }

    // Space before the first cell: the level's indent and, unless a leaf
    // may reclaim it, the expander's width.
    int leafAwarePadStart();
    int getLeftLevelPadding() const;
    // The expander's width (or x) plus the level's indent; 0 in a flat list.
    int getFullLeftPadding();
    int getFullLeftPadding(int x) const;
    // Header, the view's row spacing and the companions, measured in the
    // view's row constraints; the capped one shrinks to a growing row's slot
    // and adds the ghosts the row carries.
    int uncappedPrefHeightWithGap();
    int innerPrefHeightWithGap();
    // The same from the laid-out widgets; the row's height while in a slot.
    int innerHeightWithGap() const;
    // What a sticky row shows: the header and the spacing only.
    int pinnedHeaderPrefHeightWithGap();
    // Where the header starts in the row when it is not sticky.
    int headerTopInRow();
    // Where the child container starts in the row: below the full content,
    // ghosts and spacing, whatever slot the row shows; at 0 while the
    // header is outside the cache.
    int childContainerTop();

    // Companions are extra widgets of the item above and below its header;
    // the row owns them. Returns the widget the slot held before.
    ZRWidget* setCompanion(uint32_t which, ZRWidget* widget);
    ZRWidget* getCompanion(uint32_t which) const;
    bool isCompanionTarget(const ZRWidget* widget) const;

    // Resets what the row showed before it goes to the pool.
    void resetForPool();

    // The rows of the item's built children live in this container, below
    // the header; null while no child row is built.
    ZRTreeViewContainer* getChildContainer() const { return childContainer; }
    ZRTreeViewContainer& allocChildContainer();
    // Drops the container; rows still in it are detached, not deleted (the
    // view owns every row through its built list, limbo or pool).
    void deleteChildContainer();
    // The container holding the row and the row owning that, or null.
    ZRTreeViewContainer* parentContainer() const;
    ZRVirtualTreeRow* parentRow() const;
    // Shows the row collapsed without touching the tree state: its child
    // rows leave and its container is hidden.
    void setWidgetsCollapsed();

    // Walks over the built rows. Only open rows (expanded, or with a band
    // running on their children) are entered; `notGone` passes over gone
    // children, `shown` keeps to siblings one can see.
    ZRVirtualTreeRow* firstChildRow(bool notGone) const;
    ZRVirtualTreeRow* lastChildRow(bool notGone) const;
    ZRVirtualTreeRow* nextVisibleRow() const;
    ZRVirtualTreeRow* prevVisibleRow() const;
    ZRVirtualTreeRow* nextRowPreOrder(bool shown) const;
    ZRVirtualTreeRow* prevRowPreOrder(bool shown) const;
    // The last built descendant, or null without an open child container.
    ZRVirtualTreeRow* lastRowPreOrder(bool notGone) const;
    bool isOpen() const;
    // The row's item with its own tree-state node (none while it has none)
    // and the node of its parent: the node's parent, else the parent row's,
    // else the view root's.
    ListviewTreeState::Position getTreeStatePosition() const;

    // The item's node in the view's tree state, which points back at the
    // row; none while the row is not linked. One node has at most one row.
    ListviewTreeState::Node getStateNode() const { return stateNode; }
    bool isLinkedToStateNode() const { return stateNode.getTree() != nullptr && stateNode.getHandle() != ListviewTreeState::kNone; }
    // Links the row and the node both ways; a different row linked to the
    // node loses its link, and so does the row's previous node.
    void linkStateNode(ListviewTreeState::Node node);
    // Clears the link and the node's pointer back when it points here.
    void unlinkStateNode();
    // The node leaves the tree state: the row linked to it forgets it.
    static void forgetStateNode(ListviewTreeState& state, ListviewTreeState::Node node);
    // The linked node, else the node the tree state has for the item now.
    ListviewTreeState::Node currentStateNode() const;

    // Sets how much of the item's children show without an animation:
    // a fraction of its visible descendants, or a count of rows for the
    // given node, whose rows the container holds.
    void setExpansion(double fraction);
    void setExpansionCount(ListviewTreeState::Node node, ZRWidget* container, double reveal);

    SafeItemIndex tracked;
    // While the row grows in, or as a ghost shrinking out: the height it
    // shows; −1 when it is not clipped.
    int clipHeight = -1;
    // Ghosts of removed rows hang below or above this row.
    bool hostsGhosts = false;

    void onProcess(const ProcessProps& props) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    bool onEvent(const WidgetEvent& event) override;
    // Lines joining the row to its parent, to later siblings of its
    // ancestors and, while open, to its children.
    void paintTreeLines(DrawList* list, const PaintProps& props);
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    // Lays out header, companions, expander and ghosts once per change.
    void validateLayout();

    // A row in an insert or remove slot, or carrying ghosts, clips what it
    // paints to its own height.
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;

private:
    void syncPadStart();
    int slotClippedHeight(int full);
    void syncExpander();
    bool canExpand() const;
    void rememberLateChildren(bool animate);
    // The CSS row rule in the spacing below the row's content.
    void paintSeparator(DrawList* list);

    ZRTreeView& view;
    ZRVirtualTreeInnerRow inner;
    ZRToggleButton expander;
    ZRWidget* companionAbove = nullptr;
    ZRWidget* companionBelow = nullptr;
    ZRTreeViewContainer* childContainer = nullptr;
    ListviewTreeState::Node stateNode{nullptr, ListviewTreeState::kNone};
    int stickyOffset = 0;
    bool sticky = false;
    bool layoutValid = false;
    bool expanded = false;
    bool outsideCache = false;
    bool syncingExpander = false;
};

// Holds a view's rows; its child translation is the scroll offset of the
// built band, so scrolling changes one integer instead of every row.
class ZRTreeViewContainer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRTreeViewContainer, ZRWidget)

public:
    ZRTreeViewContainer(ZRTreeView& view, bool root);
    std::string_view cssTypeName() const override { return "ZRTreeViewContainer"; }
    // The scroll translation and, at the root, the view's vertical
    // alignment of content shorter than the viewport.
    qk::Vec2T<int> getChildTranslation() const override;
    void setChildTranslation(int y);
    int getChildTranslation1D() const { return childTranslation; }
    bool isRoot() const { return root; }
    // The row whose children this holds; null for the root container.
    ZRVirtualTreeRow* ownerRow() const;

    int firstBuiltRow = -1;
    int lastBuiltRow = -1;
    // Handle of the subtree mutations queued for this container's parent
    // item; kNoMutations when none are queued.
    static constexpr uint16_t kNoMutations = 0xFFFF;
    uint16_t mutationHandle = kNoMutations;
    // The built rows are not one unbroken run of the parent's children.
    bool sparse = false;
    // Rows were placed in it since its rows were last cleared.
    bool built = false;
    // Neither it nor an enclosing container is an animating band.
    bool settled = true;
    // The row showing the item's child at `row`, or null when none is built.
    ZRVirtualTreeRow* getRowWidget(int row) const;
    // The same for an index; the row must show exactly that index.
    ZRVirtualTreeRow* getRowWidget(const ItemIndex& index) const;
    // Within the built range: the row at or, when that one is not built,
    // after `row`.
    ZRVirtualTreeRow* getRowWidgetOrNext(int row) const;
    ZRVirtualTreeRow* getRowWidgetOrNext(const ItemIndex& index) const { return getRowWidgetOrNext(index.row); }
    // Row number of the first child row, 0 when there is none.
    int firstRowIdx() const;
    ZRVirtualTreeRow* firstNonHiddenRow() const;
    ZRVirtualTreeRow* lastNonHiddenRow() const;
    // The last shown child, followed down through open rows.
    ZRVirtualTreeRow* lastRowPreOrder(bool notGone) const;
    // The item whose children the rows show.
    ItemIndex parentIndex() const;
    // Takes every child row out of the build: translation 0, range empty.
    void removeAllRowWidgets();
    // Records the built range and the sparse flag from the children.
    void noteBuiltRows();
    // Level of the rows it holds: 0 in the root, the owner's level + 1 below.
    int level = 0;
    // A partly revealed subtree: its rows are clipped to the container.
    bool animating = false;

    // While animating, the height to report instead of the one computed
    // from the reveal; −1 computes it.
    int revealHeight = -1;
    // Cleared on resize and on layout changes that can change the size.
    bool sizeValid = false;
    // The view's padding around the rows, top and bottom not negative; 0
    // below the root.
    qk::EdgeInset getScrollPadding() const;

    void onProcess(const ProcessProps& props) override;
    void onProcessAfterChildren() override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    // Rows coming and going change the sum of their heights.
    void onChildAdded(ZRWidget* child, InvokeInfo info) override;
    void onChildRemoved(ZRWidget* child, InvokeInfo info) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;

private:
    // Sticky headers over the rows, which are clipped below the stack.
    void paintStickyRows(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip, int slack);
    int revealedHeight() const;
    void paintChildrenIn(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip, ZRWidget* firstChild,
                         const qk::RectT<int>& band);

    ZRTreeView& view;
    int childTranslation = 0;
    bool root = false;
};

} // namespace zr
