#pragma once

#include "zr/controls/zr_toggle_button.h"
#include "zr/list/zr_list_row.h"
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

    void setLevel(unsigned level);
    unsigned getLevel() const { return inner.level; }
    void setExpandedFlag(bool on);
    bool isExpanded() const { return expanded; }
    // Expands or collapses the item through the view.
    void setExpanded(bool on);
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
    // Header height plus the view's row spacing and the companions.
    int innerPrefHeightWithGap();
    // What a sticky row shows: the header and the spacing only.
    int pinnedHeaderPrefHeightWithGap();
    // Where the header starts in the row when it is not sticky.
    int headerTopInRow();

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

    SafeItemIndex tracked;
    // Position in the visible pre-order at the last build.
    int preOrderRow = -1;
    // Where the builder placed the row in the root container, and the height
    // of its own content (header, gap, companions) without its children.
    int builtY = 0;
    int ownHeight = 0;
    // While the item's subtree is partly revealed: the height its child
    // container shows, which clips the rows in it; −1 otherwise.
    int bandClip = -1;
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
    // A growing row or a ghost shows only its clip height of its content.
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;

private:
    void validateLayout();

    ZRTreeView& view;
    ZRVirtualTreeInnerRow inner;
    ZRToggleButton expander;
    ZRWidget* companionAbove = nullptr;
    ZRWidget* companionBelow = nullptr;
    ZRTreeViewContainer* childContainer = nullptr;
    int stickyOffset = 0;
    bool sticky = false;
    bool layoutValid = false;
    bool expanded = false;
    bool outsideCache = false;
};

// Holds a view's rows; its child translation is the scroll offset of the
// built band, so scrolling changes one integer instead of every row.
class ZRTreeViewContainer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRTreeViewContainer, ZRWidget)

public:
    ZRTreeViewContainer(ZRTreeView& view, bool root);
    std::string_view cssTypeName() const override { return "ZRTreeViewContainer"; }
    qk::Vec2T<int> getChildTranslation() const override { return {0, childTranslation}; }
    void setChildTranslation(int y);
    int getChildTranslation1D() const { return childTranslation; }
    bool isRoot() const { return root; }
    // The row whose children this holds; null for the root container.
    ZRVirtualTreeRow* ownerRow() const;

    int firstBuiltRow = -1;
    int lastBuiltRow = -1;
    // The built rows are not one unbroken run of the parent's children.
    bool sparse = false;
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
    // Level of the rows it holds: 0 in the root, the owner's level + 1 below.
    int level = 0;
    // A partly revealed subtree: its rows are clipped to the container.
    bool animating = false;
    // The builder's record of source changes queued for these rows, 0xFFFF
    // for none; freed before the container goes.
    uint16_t mutationHandle = 0xFFFF;

    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;

private:
    ZRTreeView& view;
    int childTranslation = 0;
    bool root = false;
};

} // namespace zr
