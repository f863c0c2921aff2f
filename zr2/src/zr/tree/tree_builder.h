#pragma once

#include "zr/model/row_changes.h"
#include "zr/model/safe_index.h"
#include "zr/tree/tree_band_geometry.h"
#include "zr/tree/tree_scroll_range.h"
#include "zr/tree/tree_subtree_mutations.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zr {

class ZRTreeView;
class ZRVirtualTreeRow;
class ZRTreeViewContainer;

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
        return windowDirty || layoutDirty || mutationsQueued || scrollInfoDirty || scrollIntoViewDue();
    }
    void updateScrollIntoView(const ItemIndex& index, int padding);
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

    bool windowDirty = true;
    bool layoutDirty = true;
    bool mutationsQueued = false;
    bool fullResetQueued = false;
    bool rowsStale = false;
    bool scrollInfoDirty = false;

    // Rows currently built, in visible pre-order.
    const std::vector<ZRVirtualTreeRow*>& getBuiltRows() const { return built; }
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
    static constexpr size_t kMaxAnchors = 6;
    // An item seen at the top of the viewport before a change, and where.
    struct Anchor {
        SafeItemIndex index;
        int screenY = 0;
    };
    std::vector<Anchor> captureAnchors() const;
    void restoreAnchor(const std::vector<Anchor>& anchors);
    // The last row that starts in the viewport and how far its bottom lies
    // below the viewport's bottom (`screenY`), to keep that distance.
    std::optional<Anchor> captureBottomAnchor() const;
    void restoreBottomAnchor(const Anchor& anchor);
    // Scrolls by `drift` and builds again for the new position.
    void scrollByDrift(int64_t drift);
    void aimAtAnchor(const std::vector<Anchor>& anchors);
    // The end a "stick-to-bottom" or "stick-to-top" view keeps showing;
    // when both apply, "layout-from-bottom" picks the bottom.
    enum class StuckEnd : uint8_t { None, Top, Bottom };
    StuckEnd stuckEnd() const;
    bool heldAtAnEnd() const;
    void build();
    void buildOnce();
    // Items that open when their row is first built: "auto-expand" on, or
    // the source marks them expanded by default.
    bool shouldAutoExpand(const ItemIndex& index) const;
    void autoExpandNewRow(const ItemIndex& index);
    static constexpr int kAutoExpandPasses = 8;
    bool autoExpandedInBuild = false;
    void dropAllRows();
    void closeLimbo();
    void growTrimExtents();
    // Scrolls so that the pinned row is back where it was seen, moved only
    // by the user's scroll since; gives the pin up after a long jump or at
    // the very top, where the content starts at the top.
    void keepPinInPlace();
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
    // Closes the limbo; when ghosts left with its rows, derives the range
    // again without them.
    void closeLimboKeepingRange();
    void rangeWithoutLeftGhosts();
    void placeRows(int firstRow, int firstShown, const std::vector<treeband::HiddenSpan>& spans);
    // The first band row still in the viewport after a scroll that moved
    // less than the band, or null when the rows must be placed anew.
    ZRVirtualTreeRow* translationAnchor(int64_t pos) const;
    // Builds out from the anchor, which keeps its place: rows are placed
    // by their measured heights and only the uncovered edges get new ones.
    // take(index, row) adds a row to the built list; kept(index) says
    // whether the last build had one. Returns the first band row.
    int fillAroundAnchor(ZRVirtualTreeRow* anchor, int64_t pos, const std::function<ZRVirtualTreeRow*(const ItemIndex&, int)>& take,
                         const std::function<bool(const ItemIndex&)>& kept);
    // Moves the content's top to the first row once it is built.
    void settleTranslatedEnds(int firstPre);
    void nestAndTranslate();
    // Clips the child containers of partly revealed subtrees to what they
    // show and moves the rows below up by what the clips cut off, where the
    // partly shown row is at or after `firstRow`: placement counted those above.
    void applyBandClips(int firstRow);
    void updateStickyRows();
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
    // Whether a scroll to `pos` may move the rows by translation (a dragged
    // thumb must land where the estimate puts it); remembers whether the
    // range counts it as a translated scroll.
    bool chooseTranslation(int64_t pos);
    int visibleRowCount() const;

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

    ZRTreeView& view;
    std::vector<ZRVirtualTreeRow*> built;
    std::vector<ZRVirtualTreeRow*> limboRows;
    bool limboOpen = false;
    SafeItemIndex pinIndex;
    int pinY = 0;
    SafeItemIndex scrollIntoViewIndex;
    int scrollIntoViewPadding = 0;
    int64_t lastBuiltPosition = 0;
    // The tree or row sizes changed since the last build: no trim band.
    bool structural = false;
    bool rebuildingForClips = false;
    // The first band row of the last build, below the parents that hold it.
    int bandFirstPre = 0;
};

} // namespace zr
