/*
 * Turns plain row counts from the tree state into the fractional counts that show while bands and
 * row runs animate. Running animations are reduced to hidden spans, which take rows away, and
 * ghost spans, which stand for removed rows still shown. Both lists sit in member arrays that are
 * rebuilt when marked dirty or when the structure generation changes. The metric functions start
 * from a plain count and correct it with the two lists, or return it as it is when nothing
 * animates.
 */
#include "zr/tree/tree_builder.h"
#include "zr/tree/tree_container_rows.h"
#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/tree_geometry.h"
#include "zr/tree/tree_row_anim.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr {

namespace {

// An expand band as the row metric sees it: the rows it shows, the rows it
// animates and the subtree's rows.
struct BandRecord {
    // These are counts of rows, fractions allowed. bandRows equals total unless a row cap cuts it,
    // and capped is set just when it really is smaller.
    double reveal = 0;
    double bandRows = 0;
    double total = 0;
    bool drawer = true;
    bool capped = false;
};

// Returns false for an index with no moving band, and out is then not to be used. The checks run
// before out is written.
bool bandRecordOf(ZRTreeView& view, const ItemIndex& index, BandRecord& out) {
    ListviewTreeState& state = view.getTreeState();
    if (!index.isValid() || !state.isExpanded(index)) return false;
    // Under a collapsed parent the subtree has no rows to hide.
    if (!(state.getFirstParentVisibleInTree(index) == index)) return false;
    const ListviewTreeState::Node node = state.findNode(index);
    if (state.isNone(node)) return false;
    const ListviewTreeNodeState& d = state.data(node);
    if (d.reveal == ListviewTreeNodeState::kNotAnimating) return false;
    out.reveal = state.physicalReveal(node, d.reveal);
    out.total = state.numVisibleDescendants(index);
    out.bandRows = out.total;
    out.drawer = d.revealMode == 1;
    // With a rowCap of 20, a startTotal of 100 and 103 rows now, the cap becomes 23 and the band
    // is capped. If the subtree shrinks to 15 rows, the clamp gives 1 and bandRows is 1. The lower
    // bound of 1 keeps a band from dropping to nothing when many rows go.
    if (const TreeExpandAnim* anim = view.findExpandAnim(index); anim != nullptr && anim->rowCap > 0) {
        // The cap follows rows that came or went under the run.
        const double cap =
            std::clamp(anim->rowCap + out.total - anim->startTotal, 1.0, std::max(out.total, 1.0));
        out.bandRows = std::min(cap, out.total);
        out.capped = out.bandRows < out.total;
    }
    return true;
}

} // namespace

bool TreeBuilder::metricAnimating() const {
    return !view.getRevealingIndexes().empty() || !view.getRowAnims().empty() ||
           !view.getExpandAnims().empty();
}

// An invalid index counts as 0, the same as the first row. In list mode the row number already is
// the count.
int TreeBuilder::plainRowsBefore(const ItemIndex& index) const {
    if (!index.isValid()) return 0;
    return view.getIsTree() ? view.getTreeState().numVisibleRowsBefore(index) : index.row;
}

// For ghosts below a host, a rowAnimPos of 4 and 3 visible descendants give 4 + 1 + 3 = 8.
int TreeBuilder::rowAnimPosA(TreeRowAnim* anim) {
    const int pos = view.rowAnimPos(anim);
    // Ghosts below their host sit after the host's shown subtree.
    if (anim->isRemove && anim->ghostsBelow && anim->firstIndex.isValid())
        return pos + 1 +
               (view.getIsTree() ? view.getTreeState().numVisibleDescendants(anim->firstIndex.get()) : 0);
    return pos;
}

// Writes at most max spans to out and returns how many are left after merging. Positions are plain
// rows, so this must not call the corrected metrics, which would come back here through the cache.
int TreeBuilder::collectHiddenSpans(treeanim::HiddenSpan* out, int max) {
    int count = 0;
    const int64_t pixels = treegeom::roundAway(view.getRowHeightEstimate());
    for (const SafeItemIndex& s : view.getRevealingIndexes()) {
        if (count >= max) break;
        BandRecord band;
        if (!bandRecordOf(view, s.get(), band)) continue;
        const double a = plainRowsBefore(s.get());
        double f = std::clamp(band.reveal, 0.0, band.bandRows);
        // The reveal as the rows show it, on whole pixels.
        if (pixels > 0)
            f = std::clamp(double(treegeom::roundAway(f * double(pixels))) / double(pixels), 0.0,
                           band.bandRows);
        // A drawer hides the head of its band, other modes hide the tail. With a = 5, 10 rows and
        // f = 4, a drawer hides 6 rows from 6 on, while the other mode hides 6 rows from 10 on.
        const double length = (band.drawer ? band.bandRows : band.total) - f;
        if (length > 0)
            count = treeanim::insertHiddenSpan(out, count, max, {a + 1 + (band.drawer ? 0 : f), length});
        // A drawer's first span ends at the cap, so the rows past it need their own. With a = 5,
        // bandRows 10 and total 30 that is 20 rows from 16 on. The other mode measured its span
        // from total and already covers them.
        if (band.drawer && band.capped)
            count = treeanim::insertHiddenSpan(out, count, max,
                                               {a + 1 + band.bandRows, band.total - band.bandRows});
    }
    for (TreeRowAnim* anim : view.getRowAnims()) {
        if (count >= max) break;
        // Just growing runs hide rows: 5 rows with 2 shown hide 3, starting 2 after the run's
        // position. Removals are handled as ghosts.
        if (anim->isRemove || !anim->firstIndex.isValid() || anim->rows - anim->shownRows <= 0) continue;
        count = treeanim::insertHiddenSpan(
            out, count, max, {rowAnimPosA(anim) + anim->shownRows, anim->rows - anim->shownRows});
    }
    return treeanim::mergeHiddenSpans(out, count);
}

// Tests against the hiddenSpanCache member, so the hidden spans must be stored there before this
// runs.
int TreeBuilder::collectGhostSpans(treeanim::GhostSpan* out, int max) {
    int count = 0;
    for (TreeRowAnim* anim : view.getRowAnims()) {
        if (count >= max) break;
        if (!anim->isRemove || anim->shownRows <= 0 || !anim->firstIndex.isValid()) continue;
        const double pos = rowAnimPosA(anim);
        const treeanim::GhostSpan span{pos, anim->shownRows, anim->ghostsBelow ? pos - 1 : pos};
        // Ghosts where a band hides rows do not show either.
        if (treeanim::ghostsHidden(span, {hiddenSpanCache.data(), hiddenSpanCount})) continue;
        count = treeanim::insertGhostSpan(out, count, max, span);
    }
    return count;
}

// The order matters: the ghost pass reads the hidden spans and their count stored by the line
// before it.
void TreeBuilder::rebuildSpanCache() {
    hiddenSpanCount = collectHiddenSpans(hiddenSpanCache.data(), treeanim::kMaxHiddenSpans);
    ghostSpanCount = collectGhostSpans(ghostSpanCache.data(), treeanim::kMaxGhostSpans);
    wholeRowSpanCache =
        view.getSource() != nullptr ? collectWholeHiddenRows() : std::vector<treeband::HiddenSpan>();
    spanCacheGeneration = view.getStructureGeneration();
    spanCacheDirty = false;
}

// The generation check catches a structure change even if nobody set the dirty flag.
void TreeBuilder::refreshSpanCache() {
    if (spanCacheDirty || spanCacheGeneration != view.getStructureGeneration()) rebuildSpanCache();
}

// The list is made from a pointer into the member array, so use it before the next rebuild writes
// there again.
treeanim::SpanList<treeanim::HiddenSpan> TreeBuilder::hiddenSpans() {
    refreshSpanCache();
    return {hiddenSpanCache.data(), hiddenSpanCount};
}

treeanim::SpanList<treeanim::GhostSpan> TreeBuilder::ghostSpans() {
    refreshSpanCache();
    return {ghostSpanCache.data(), ghostSpanCount};
}

double TreeBuilder::metricRowsTotal() {
    const double rows = visibleRowCount();
    if (!metricAnimating()) return rows;
    return treeanim::correctedTotal(rows, hiddenSpans(), ghostSpans());
}

// The shown total plus a remainder for capped bands and for capped row runs that have not
// finished. Without a cap it equals metricRowsTotal.
double TreeBuilder::metricRowsTotalScroll() {
    double rows = metricRowsTotal();
    for (const TreeExpandAnim* anim : view.getExpandAnims()) {
        BandRecord band;
        // bandRecordOf has to come before the test of band.capped, since it fills the record.
        if (anim->rowCap <= 0 || !bandRecordOf(view, anim->index.get(), band) || !band.capped) continue;
        rows += treeanim::cappedRemainder(band.bandRows, band.reveal, band.total);
    }
    for (const TreeRowAnim* anim : view.getRowAnims()) {
        if (anim->rowCap <= 0 || anim->progress >= 1) continue;
        rows += treeanim::cappedRemainder(std::min(anim->rowCap, anim->rows), anim->shownRows, anim->rows);
    }
    return rows;
}

double TreeBuilder::metricRowsBefore(const ItemIndex& index) {
    const int r = plainRowsBefore(index);
    if (!metricAnimating()) return r;
    return treeanim::correctedRowsBefore(r, hiddenSpans(), ghostSpans());
}

// Both ends count: rows 3 to 5 are 3 rows when nothing animates.
double TreeBuilder::metricRowsInRowRange(int ra, int rb) {
    if (!metricAnimating()) return rb - ra + 1;
    return treeanim::correctedRowsInRange(ra, rb, hiddenSpans(), ghostSpans());
}

double TreeBuilder::metricRowsInRange(const ListviewTreeState::Position& a,
                                      const ListviewTreeState::Position& b) {
    ListviewTreeState& state = view.getTreeState();
    return metricRowsInRowRange(state.numVisibleRowBefore(a), state.numVisibleRowBefore(b));
}

double TreeBuilder::metricRowsInRange(const ItemIndex& a, const ItemIndex& b) {
    return metricRowsInRowRange(plainRowsBefore(a), plainRowsBefore(b));
}

// A row 120 high whose children take 96 has a pitch of 24, or 28 if its own preferred height with
// gap is 28. Clipped rows and rows outside the cache use the preferred height, as their rect does
// not tell the slot.
int TreeBuilder::metricRowSlotPitch(ZRVirtualTreeRow* row) {
    const int inner = row->innerPrefHeightWithGap();
    if (row->clipHeight >= 0 || row->isOutsideCache()) return inner;
    int height = row->getRect().h;
    // The row's own slot, without the rows nested below it.
    const ZRTreeViewContainer* children = row->getChildContainer();
    // The children's height comes off while the row is expanded, clipped by a band or not settled.
    // A closed row at rest keeps its full height.
    if (children != nullptr && children->getVisibility() != Visibility::Gone &&
        (row->isExpanded() || treewalk::bandClip(*row) >= 0 || !children->settled))
        height -= children->getRect().h;
    return std::max(height, inner);
}

} // namespace zr
