#pragma once

#include "zr/model/listview_treestate.h"
#include "zr/model/row_changes.h"
#include "zr/model/zr_item_selection.h"
#include "zr/model/safe_index.h"
#include "zr/tree/tree_band_geometry.h"
#include "zr/tree/tree_scroll_range.h"
#include "zr/tree/tree_span_cache.h"
#include "zr/tree/tree_subtree_mutations.h"
#include "zr/widget/zr_widget.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zr {

class ZRTreeView;
class ZRVirtualTreeRow;
class ZRTreeViewContainer;
class TreeRowAnim;

// Builds a tree view's rows for the band around its viewport, once a
// frame and only when a dirty flag asks: rows whose item is still in the
// band keep their widget (renumbered after source changes), rows that
// leave go to a limbo for the rest of the build and then to the pool.
class TreeBuilder {
public:
    explicit TreeBuilder(ZRTreeView& view) : view(view) {}
    ~TreeBuilder();
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    void update();
    // Removes every built row now (no limbo): they go to the pool.
    void removeAllRows() { dropAllRows(); }
    void queueFullReset();
    void queueMutations() { mutationsQueued = true; rowsStale = true; }
    bool anyDirty() const {
        return windowDirty || layoutDirty || mutationsQueued || scrollInfoDirty || animTickPending ||
               scrollIntoViewDue();
    }
    void updateScrollIntoView(const ItemIndex& index, int padding);
    // Builds the rows around the item's row with its top at `y` in the
    // viewport, built or not before.
    void updateAnchorTop(const ItemIndex& index, int y);
    // The scroll position that shows the item below the sticky headers.
    int64_t calcScrollToTargetPos(const ItemIndex& index, int padding);
    // Source changes under a parent, filed under the container showing its
    // children and applied at the next update; changes under a subtree
    // without built rows only mark the layout stale.
    using SubtreeMutations = zr::SubtreeMutations;
    void queueDataChange(const ItemIndex& parent, const RowDataChange& change);
    void queueRowRemoval(const ItemIndex& parent, const RowRemoval& removal);
    void queueRowInsertion(const ItemIndex& parent, const RowInsertion& insertion);
    void noteUnqueuedStructuralChange(const ItemIndex& parent);
    SubtreeMutations* allocSubtreeMutation(const ItemIndex& parent);
    void freeSubtreeMutations(uint16_t handle);
    void resetMutations();
    const SubtreeMutationPool& getMutationPool() const { return mutationPool; }
    void flushLimbo() { closeLimbo(); }
    // Applies and frees every record, newest first; the first step of update().
    void applySubtreeMutations();
    // Removes a row with its built descendants from the build, children
    // first. Not for a build walk that holds rows aside meanwhile.
    void removeRowTree(ZRVirtualTreeRow* row);
    // Brings a kept row's expanded look back in line with the tree state.
    void syncKeptRowFromState(ZRVirtualTreeRow* row);
    // Expected height of the sticky headers above an item.
    int predictedStickyHeight(const ItemIndex& index) const;
    // The row-height estimate, at least 1; before any row is measured, the
    // height of `near`, a row at hand that stands for the others.
    double rowHeightGuess(ZRVirtualTreeRow* near) const;

    // Links a new row to its item's tree-state node. An item without a
    // node that opens on first sight is expanded now (or, inside a moving
    // band, queued to open with its own animation while the row shows
    // collapsed); any other stays without a node and shows collapsed.
    ListviewTreeState::Node setAndLinkStateNode(ZRVirtualTreeRow* row);
    // Links the row to the node (looked up when `handle` is none); the
    // row's expanded look follows the node, or a running animation's target.
    ListviewTreeState::Node setAndLinkStateNode(ZRVirtualTreeRow* row, ListviewTreeState::Tree* pool, uint16_t handle);
    // Opens the collapsed parents of an item, built rows through their
    // widgets, others in the tree state; the position reached, empty
    // when the item cannot be shown in the view.
    ListviewTreeState::Position expandTo(const ItemIndex& index);

    // ---- Building by containers ----------------------------------------------------------
    // A build grows from one row: its siblings first, in the direction
    // asked, the children of open rows on the way, then the same one
    // container higher, until the root; every level on that chain is whole.
    enum class Direction : uint8_t { Both = 0, Up = 1, Down = 2 };
    enum class RowAlign : uint8_t { Top = 0, Center = 1, Bottom = 2 };
    // A row at an edge of an animating band: its height (-1: none), the y
    // of its bottom in the container walked, the visible rows above it.
    struct EdgeLay {
        int32_t height = -1;
        int32_t y = 0;
        int32_t rowsBefore = -1;
    };
    // The window (viewport top and bottom) in the walked container's
    // coordinates, and the band edges the walk found.
    struct Walk {
        int32_t top = 0;
        int32_t bottom = 0;
        EdgeLay head;
        int32_t tailHeight = -1;
        int32_t tailRowsBefore = -1;
        // Rows are made only below this top, when set.
        static constexpr int32_t kNoLimit = INT32_MIN;
        int32_t createTop = kNoLimit;
    };
    // What one build shares: the committed selection, read once when the
    // first row is created.
    struct BParams {
        explicit BParams(ZRTreeView& view) : view(view) {}
        BParams(const BParams&) = delete;
        BParams& operator=(const BParams&) = delete;
        const ItemSelection& selection();
        ZRTreeView& view;
        const ItemSelection* committed = nullptr;
        ItemSelection own;
        bool fetched = false;
        // Whole rows that growing runs do not show yet, read once.
        std::vector<treeband::HiddenSpan> runHidden;
        bool runsFetched = false;
    };
    // The item's row belongs to a growing run and shows nothing yet.
    bool growingRunHides(BParams& params, const ItemIndex& item);
    // The row's band (or one enclosing it) no longer reveals it.
    bool bandHidesRow(const ZRVirtualTreeRow& row);
    // The row, or its nearest owner row that a band still reveals.
    ZRVirtualTreeRow* revealedRowOrOwner(ZRVirtualTreeRow* row);
    // Steps both walks share: the row `next` goes when it is the item's
    // (the walk goes on from its neighbour), is kept for it, and the rows
    // from `row` on go.
    ZRVirtualTreeRow* dropRowOf(ZRVirtualTreeRow* next, const ItemIndex& item, Direction direction);
    ZRVirtualTreeRow* reuseRowOf(ZRVirtualTreeRow* next, const ItemIndex& item);
    void removeRowsFrom(ZRVirtualTreeRow* row, Direction direction);
    void buildAround(BParams& params, ZRVirtualTreeRow* start, Direction direction, int top, int bottom);
    void buildTopDownRecursive(BParams& params, ItemSelection::Cursor& cursor, Walk& walk,
                               ZRTreeViewContainer& container, ZRVirtualTreeRow* start, bool descend);
    void buildTopDownRecursive(BParams& params, Walk& walk, ZRTreeViewContainer& container, ZRVirtualTreeRow* start,
                               bool descend);
    void buildBottomUpRecursive(BParams& params, ItemSelection::Cursor& cursor, Walk& walk,
                                ZRTreeViewContainer& container, ZRVirtualTreeRow* start);
    void buildBottomUpRecursive(BParams& params, Walk& walk, ZRTreeViewContainer& container, ZRVirtualTreeRow* start);
    bool trimTopRecursive(BParams& params, int top, ZRTreeViewContainer& container);
    bool trimBottomRecursive(BParams& params, int bottom, ZRTreeViewContainer& container, ZRVirtualTreeRow* owner);
    void trimTop(BParams& params, int offset);
    void trimBottom(BParams& params, int offset);
    ZRVirtualTreeRow* createParentRows(BParams& params, const ListviewTreeState::Position& position,
                                       const ItemIndex& root);
    ZRVirtualTreeRow* createParentRowsRecursive(BParams& params, const ListviewTreeState::Position& position,
                                                const ItemIndex& root, bool innermost);
    // The built rows read back from the containers, in pre-order, with
    // the origin that puts their tops in content coordinates.
    void collectBuiltRows();

    // ---- Expand-animation bands seen by the walks ----------------------------------------
    // Visible-row bounds the enclosing bands hide: rows before `upper` and
    // from `lower` on.
    treeband::Bound animBoundFor(const ZRTreeViewContainer* container);
    // The first child whose subtree reaches visible row `bound`, the last
    // child starting at or before it; invalid when none.
    ItemIndex firstRevealedDirectChild(const ItemIndex& parent, int bound);
    ItemIndex lastRevealedDirectChild(const ItemIndex& parent, int bound);
    // The head record of a drawer band's first row: where its header lies,
    // also when the header and the rows just below it are not built.
    EdgeLay drawerHeadOf(ZRVirtualTreeRow& row);
    // A band's clip height and translation from its rows and head row.
    void stampAnimBandGeometry(ZRTreeViewContainer& container, int limit, const EdgeLay& head);
    void clipEdgeHeadThroughBand(EdgeLay& head, const ZRTreeViewContainer& container);
    // Pixels a drawer band's partly hidden first row is pushed up by.
    int animBandHidePx(const ZRTreeViewContainer& container);
    // Extra window a drawer band is walked with: its hidden head row.
    int animDrawerWindowSlack(const ZRTreeViewContainer* container);
    // The first row a walk down the band builds.
    ItemIndex bandHeadItem(const ZRTreeViewContainer& container);
    bool animBottomAnchored(const ZRTreeViewContainer* container);
    ZRTreeViewContainer* animatingAncestorBand(const ZRVirtualTreeRow* row, bool expandingOnly);
    bool hasAnimatingAncestor(const ZRVirtualTreeRow* row) { return animatingAncestorBand(row, false) != nullptr; }
    // The last row of the root's subtree the tree shows now.
    ItemIndex lastRevealedInSubtree();

    // ---- Build strategies on the containers -------------------------------------------------
    // Places the item by the alignment (`offset` moves it) and builds around it.
    bool buildFromIndex(BParams& params, const ItemIndex& index, RowAlign align, int offset);
    // Builds around the pinned row kept where it was seen; false when the
    // scroll went too far for that.
    bool buildFromPin(BParams& params);
    // Builds from the row the row estimate puts at the scroll position.
    void buildFromScrollPos(BParams& params, bool topDown);
    // Builds from the edge row toward an edge of the viewport.
    void buildFillEdge(BParams& params, Direction direction, bool keepAnchor);
    // A scroll by `delta` moving the rows by translation, then the edges.
    void buildTranslateFillEdge(BParams& params, int delta);
    // Closes gaps at the viewport's ends and trims what lies beyond the band.
    void buildCheckFixEdges(BParams& params, Direction direction);
    // While bands open or close: walks the root's ends toward the viewport's
    // edges; true when the end moves with a band or the content fits.
    bool walkAnimEdges(BParams& params, bool& bottomTouched, bool& topTouched);
    // Space above the content (positive) or below it (negative), else 0.
    int computePaddingShift(const ItemIndex& lastRevealed);
    int getPaddingShift() { return computePaddingShift(lastRevealedInSubtree()); }
    bool checkTranslationTop();
    bool checkTranslationBottom();
    // From the first built row's top to the last one's bottom in the root.
    int getCacheHeight() const;
    // A row's own content meets the viewport.
    bool anyRowInViewport();

    bool windowDirty = true;
    bool layoutDirty = true;
    bool mutationsQueued = false;
    bool fullResetQueued = false;
    bool rowsStale = false;
    bool scrollInfoDirty = false;

    // ---- Row metrics and span caches --------------------------------------------
    using RowCacheInfo = treescroll::RowCacheInfo;
    // Visible rows corrected for what bands and growing runs do not show
    // yet and for what ghosts still show; plain tree-state counts while no
    // animation runs.
    double metricRowsTotal();
    // The total for the scroll range: capped animations count the rows
    // beyond their cap by the share they show.
    double metricRowsTotalScroll();
    double metricRowsBefore(const ItemIndex& index);
    // Rows from the first through the second inclusive.
    double metricRowsInRange(const ListviewTreeState::Position& a, const ListviewTreeState::Position& b);
    double metricRowsInRange(const ItemIndex& a, const ItemIndex& b);
    // The height a row counts with in the metric: its own slot without its children.
    int metricRowSlotPitch(ZRVirtualTreeRow* row);
    // Pre-order row of a row animation: the run's first row, the host, or
    // the row after a host's subtree for ghosts below it.
    int rowAnimPosA(TreeRowAnim* anim);
    int collectHiddenSpans(treeanim::HiddenSpan* out, int max);
    int collectGhostSpans(treeanim::GhostSpan* out, int max);
    void rebuildSpanCache();
    // The caches, rebuilt first when marked dirty or the structure changed.
    treeanim::SpanList<treeanim::HiddenSpan> hiddenSpans();
    treeanim::SpanList<treeanim::GhostSpan> ghostSpans();
    bool spanCacheDirty = true;
    // Stores the vertical axis (the scroll bars follow when it changed) and
    // the position the rows are built for, `offset` pixels above it.
    void setScrollInfo(const ScrollInfo::Axis& axis, int offset);
    // Keeps the first item from being cut at the top: at the top of the
    // range, or while bands move, its row starts no higher than the content.
    void clampContentTopOverflow();

    // Row animation frames (tree_builder_row_anim.cpp). A frame in which
    // only row animations moved re-fits their rows where they stand and
    // closes the edges; otherwise it marks the layout for a build. Without
    // `params` (a build that is not on the containers) it only marks.
    // applyRowAnimDelta() is false when the animation needs a build.
    struct TickParams {
        bool edgeFix = true;
        int deltas = 0;
    };
    bool animTickPending = false;
    void applyAnimTicks(BParams* params);
    bool applyRowAnimDelta(TickParams& params, TreeRowAnim* anim);
    // Starts the animations of a queued change while it is applied: ghosts
    // for removed rows on screen, growth for rows inserted next to them.
    void startRemoveAnims(ZRTreeViewContainer& container, const RowRemoval& removals);
    void maybeStartInsertAnims(ZRTreeViewContainer& container, const ItemIndex& parent,
                               const RowInsertion& insertions);
    // Where a built row's top shows in the viewport for the scroll position.
    int64_t screenTopOf(const ZRVirtualTreeRow& row) const;
    // Where the cached spans of hidden and ghost rows go stale.
    void markSpansDirty() { spanCacheDirty = true; }

    // Rows currently built, in visible pre-order.
    const std::vector<ZRVirtualTreeRow*>& getBuiltRows() const { return built; }
    // A built row's top in content coordinates, for the scroll position
    // the rows were last collected at (moved with them since).
    int64_t builtTop(const ZRVirtualTreeRow& row) const;
    // A row's place in the visible pre-order. It is read from the tree
    // state on each call, so it also holds for rows a walk has just placed
    // and not collected yet.
    int preOrderOf(const ZRVirtualTreeRow& row) const;
    struct RowInPreOrder {
        ZRVirtualTreeRow* row = nullptr;
        int preOrder = -1;
    };
    // The rows a container holds now, with those of its open rows, each
    // with its preOrderOf(), sorted by it; for a band a walk is filling.
    std::vector<RowInPreOrder> rowsInPreOrder(ZRTreeViewContainer& container) const;
    // While one is open, rows the builder removes wait in the limbo and
    // can come back for their item in the same build; the scope that
    // opened it hands the rest to the view when it closes. A scope opens
    // nothing when one is open already or a full reset is queued.
    class LimboScope {
    public:
        explicit LimboScope(TreeBuilder& builder);
        ~LimboScope();
        LimboScope(const LimboScope&) = delete;
        LimboScope& operator=(const LimboScope&) = delete;

    private:
        TreeBuilder& builder;
        bool owns;
    };
    bool isLimboOpen() const { return limboOpen; }
    void parkInLimbo(ZRVirtualTreeRow* row) { limboRows.push_back(row); }
    // Forgets a built row that now belongs to someone else (a ghost).
    void releaseRow(ZRVirtualTreeRow* row) { std::erase(built, row); }
    // A row removed earlier in this build that showed the item, or null.
    ZRVirtualTreeRow* takeLimboRow(const ItemIndex& index);
    // Counters of the last build, for checking that only the band was made.
    int rowsCreatedLastBuild = 0;
    int rowsReusedLastBuild = 0;
    // What the scroll range keeps between updates.
    treescroll::State scrollState;

    // The pin: a row that keeps its place on screen while expand
    // animations run (rows are built around it). Rows inside an animating
    // band are not pinned. syncPinY() refreshes the place from the built
    // row, or drops the pin when its row is gone.
    void setPin(ZRVirtualTreeRow* row);
    void syncPinY();
    bool pinValid() const;
    const ItemIndex& getPinIndex() const { return pinIndex.get(); }
    // The pinned row's top relative to the viewport top at the last build.
    int getPinY() const { return pinY; }

    // Pixels of built rows kept above and below the viewport after the last
    // update, and the ones the current build keeps: they grow by the
    // scrolled distance on the side scrolled away from, between the
    // minimum and the maximum cache extent.
    int extentAbove = 0;
    int extentBelow = 0;
    int targetExtentAbove = 0;
    int targetExtentBelow = 0;

private:
    // Items that open when their row is first built: "auto-expand" on, or
    // the source marks them expanded by default.
    bool shouldAutoExpand(const ItemIndex& index) const;
    // A row the build takes: a new one is linked and may open at once, a
    // kept one takes over the item's node when it has none yet.
    void linkBuiltRow(ZRVirtualTreeRow* row, bool created);
    // The end a "stick-to-bottom" or "stick-to-top" view keeps showing;
    // when both apply, "layout-from-bottom" picks the bottom.
    enum class StuckEnd : uint8_t { None, Top, Bottom };
    StuckEnd stuckEnd() const;
    bool heldAtAnEnd() const;
    void dropAllRows();
    void closeLimbo();
    void growTrimExtents();
    // While expand animations run, a scroll to a row that is not built or
    // moves with a band waits until they have settled; true when deferred.
    bool deferScrollIntoView(const ItemIndex& index, int padding);
    bool scrollIntoViewDue() const;
    void applyDeferredScrollIntoView();
    void noteTrimExtents();
    // Index in `built` of the band's first row: the band is the run of rows
    // that ends at the last one, and the parents of its first row come
    // before it. 0 when nothing is built.
    size_t bandStart() const;
    // Closes the limbo; when ghosts left with its rows, the next update
    // measures the rows again.
    void closeLimboKeepingRange();
    void updateStickyRows();
    // Where a parent's header would start, in content coordinates.
    int64_t stickyHeaderTop(ZRVirtualTreeRow* row) const;
    using ScrollFacts = treescroll::BuildFacts;
    // Measures the built band, moves the row-height estimate and sets the
    // content height, the range and the position. `moved`: the rows' places
    // moved with the position (they must be nested again); `uncovered`: the
    // band no longer covers the viewport at the new estimate.
    struct ScrollUpdate {
        bool moved = false;
        bool uncovered = false;
    };
    ScrollUpdate updateScrollInfo(const ScrollFacts& facts);
    // While row animations alone run: the shown rows above the viewport's
    // top, read at the first row in view, or at the next built row when
    // that one grows or shrinks itself; the header's place on screen counts
    // where ghosts make the slot taller than a row.
    double rowAnimRowsAbove(ZRVirtualTreeRow& first, double estimate);
    int visibleRowCount() const;
    bool rowAnimEdgeFixAllowed() const;
    bool shownRowsBuilt(const ZRVirtualTreeRow& first, double shownRows, int count) const;
    bool lastBuiltInPreOrder(const ZRVirtualTreeRow& row) const;

    void processSubtreeMutations(SubtreeMutations* record);
    void applyStructural(ZRTreeViewContainer& container, const ItemIndex& parent, const RowRemoval& removals,
                         const RowInsertion& insertions);
    void applyDataChanged(ZRTreeViewContainer& container, const ItemIndex& parent, const RowDataChange& changes);
    void updateRowIndex(ZRVirtualTreeRow* row, const ItemIndex& index);
    ItemIndex containerParentIndex(const ZRTreeViewContainer& container) const;
    ZRVirtualTreeRow* builtRowTracking(const ItemIndex& index) const;
    bool countsParent(const ItemIndex& parent) const;
    void markQueued();
    template <typename Change, typename Add>
    void queueStructural(const ItemIndex& parent, const Change& change, Add add);
    SubtreeMutationPool mutationPool;

    // Span caches and what they were built for.
    bool metricAnimating() const;
    int plainRowsBefore(const ItemIndex& index) const;
    double metricRowsInRowRange(int ra, int rb);
    void refreshSpanCache();
    std::array<treeanim::HiddenSpan, treeanim::kMaxHiddenSpans> hiddenSpanCache{};
    std::array<treeanim::GhostSpan, treeanim::kMaxGhostSpans> ghostSpanCache{};
    int hiddenSpanCount = 0;
    int ghostSpanCount = 0;
    int32_t spanCacheGeneration = 0;
    // Whole rows the bands and growing runs hide, for placing rows.
    std::vector<treeband::HiddenSpan> wholeRowSpanCache;
    std::vector<treeband::HiddenSpan> collectWholeHiddenRows();
    const std::vector<treeband::HiddenSpan>& placementSpans() {
        refreshSpanCache();
        return wholeRowSpanCache;
    }
    // What the range is taken from: rows and rows before a pre-order row
    // as they show, bands' hidden rows left out.
    treescroll::BuildFacts rangeFacts(int firstPre);
    // Set while the range measures rows the containers placed: their
    // screen places come from the root translation.
    bool rangeEndOnScreen = false;

    ZRTreeView& view;
    std::vector<ZRVirtualTreeRow*> built;
    std::vector<ZRVirtualTreeRow*> limboRows;
    bool limboOpen = false;
    SafeItemIndex pinIndex;
    int pinY = 0;
    SafeItemIndex scrollIntoViewIndex;
    int scrollIntoViewPadding = 0;
    int64_t lastBuiltPosition = 0;
    // The root container's origin in content coordinates when the rows
    // were last collected: what their tops in it add to.
    int64_t builtOrigin = 0;
    // The first band row of the last build, below the parents that hold it.
    int bandFirstPre = 0;

    // Pixels of old rows a walk keeps past its window (only while a build
    // holds a row in place).
    int keepExtent = 0;
    // A top trim cut a band again and its shown rows moved: the edges may
    // show gaps the trim cannot fill.
    bool trimMovedBandRows = false;
    // Top scroll padding at the last update.
    int lastPadTop = 0;
    // An elastic overscroll shows through the root translation: the walks
    // work on the translation without it, and it goes back on at the end.
    int appliedOverscroll = 0;
    int64_t clampedPosition() const;
    // A row for the item from the limbo or the view, in `container` before
    // `before` (last when null), its selection and expansion read.
    ZRVirtualTreeRow* createWalkRow(BParams& params, ItemSelection::Cursor& cursor, ZRTreeViewContainer& container,
                                    const ItemIndex& index, ZRVirtualTreeRow* before);
    // Places the rows of a one-sided build next to the start row.
    void repackSiblings(ZRVirtualTreeRow& row, Direction direction);
    void climbToOwner(BParams& params, ZRVirtualTreeRow*& row, Direction direction, int& top, int& bottom,
                      EdgeLay& head, bool first);
    // Rows at the top of the viewport before queued changes apply, and
    // where they showed; a fill while row animations run puts the first
    // survivor back there (the keep row), and the measure checks it stayed.
    static constexpr size_t kMaxAnchorRows = 6;
    std::array<WidgetSafePtrT<ZRVirtualTreeRow>, kMaxAnchorRows> anchorRows;
    std::array<int32_t, kMaxAnchorRows> anchorRowY{};
    int anchorRowCount = 0;
    bool anchorRowsValid = false;
    WidgetSafePtrT<ZRVirtualTreeRow> keepRow;
    int keepRowY = 0;
    bool keepRowPending = false;
    void captureAnchorRows(bool reset);
    // The first captured row still shown in the root container, once per
    // update and only while row animations run; null when none.
    ZRVirtualTreeRow* takeAnchorRow(int& y);
    void checkKeepRow();
    // After a build that put the item's row at y: builds again so that its
    // header, below a companion, is what lands there.
    void keepHeaderAt(BParams& params, const ItemIndex& index, int y);
    // The per-frame update: queued changes, animation ticks, a walk of the
    // containers where needed, the range and the sticky rows.
    void updateByContainers();
    void chooseAndBuild(BParams& params, bool reset, bool structure);
    // Reads the built rows back, derives the scroll range from them and
    // keeps them where they are on screen.
    void measureBuiltRows(bool afterBuild);
    // The rows of a layout from the bottom kept at their distance from it.
    bool buildKeepingBottom(BParams& params);
    // Rows built but none in the viewport: from the estimate, else from the top.
    void rebuildWhenNothingShows(BParams& params);
    // Containers of rows whose expand animation runs are bands.
    void markBands();
    // Visible rows before the tree's last row, for the structure generation.
    int lastRowsBefore = -1;
    int32_t lastRowsBeforeGeneration = 0;
};

} // namespace zr
