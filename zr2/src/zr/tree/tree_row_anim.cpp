/*
 * Turns an animation's progress into the number of rows that show, for runs growing in and for
 * ghosts shrinking out. Each update stores that number and tells the view; when the tree's
 * structure has changed, the view first retargets the run or settles it. The two rebase methods
 * record the current progress and shown rows as a new starting point, from which shownRowsAt
 * carries on without a jump.
 */
#include "zr/tree/tree_row_anim.h"

#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr {

TreeRowAnim::TreeRowAnim(ZRTreeView& view) : viewRef(&view) {}

TreeRowAnim::~TreeRowAnim() = default;

double TreeRowAnim::shownRowsAt(double x) const {
    const double a = animatedRows();
    if (isRemove) return std::clamp(a - x * a, 0.0, a);
    if (rebaseProgress > 0) {
        // After the run grew mid-way, the rest grows from what showed then.
        const double e = rebaseProgress >= 1 ? 1.0 : std::clamp((x - rebaseProgress) / (1 - rebaseProgress), 0.0, 1.0);
        // With 10 rows, a rebase at progress 0.5 and 4 rows shown then, progress 0.75 gives e =
        // 0.5 and 4 + 6 * 0.5 = 7 rows.
        return rebaseShown + (a - rebaseShown) * e;
    }
    return std::clamp(a * x, 0.0, a);
}

bool TreeRowAnim::rebaseForInsertion(int32_t f, int32_t l, const RowInsertion& insertion) {
    double total = 0, revealed = 0;
    for (const RowAndCount& e : insertion.entries) {
        if (e.row <= f || e.row > l) continue;
        total += e.count;
        // With f = 10 and 3 rows shown, rows inserted at 12 appear at once, while rows inserted at
        // 13 still have to grow.
        if (shownRows > e.row - f) revealed += e.count;
    }
    if (total <= 0) return false;
    rebaseShown = shownRows + revealed;
    rebaseProgress = std::clamp(progress, 0.0, 1.0);
    rows += total;
    shownRows = rebaseShown;
    return true;
}

void TreeRowAnim::rebaseForRemoval(int32_t f, int32_t l, const RowRemoval& removal) {
    const auto removed = [&](int32_t r) {
        for (const RowRange& range : removal.ranges)
            if (r >= range.first && r <= range.last) return true;
        return false;
    };
    const auto removedBefore = [&](int32_t r) {
        int32_t n = 0;
        for (const RowRange& range : removal.ranges)
            if (range.first < r) n += std::min(range.last, r - 1) - range.first + 1;
        return n;
    };
    int32_t kept = 0, first = -1, last = -1;
    double shownKept = 0;
    for (int32_t r = f; r <= l; ++r) {
        if (removed(r)) continue;
        ++kept;
        if (first < 0) first = r;
        last = r;
        // Each survivor keeps its own share: 2.5 shown rows count as 1, 1, 0.5, so losing the
        // second row leaves 1.5.
        shownKept += std::clamp(shownRows - (r - f), 0.0, 1.0);
    }
    if (kept == l - f + 1) return;
    if (kept == 0) {
        rows = shownRows = 0;
        return;
    }
    pendingFirstRow = first - removedBefore(first);
    pendingLastRow = last - removedBefore(last);
    const double h = std::min(shownKept, rowCap > 0 ? std::min(double(kept), rowCap) : double(kept));
    rebaseShown = h;
    rebaseProgress = std::clamp(progress, 0.0, 1.0);
    rows = kept;
    shownRows = h;
}

double TreeRowAnim::ghostFraction(size_t i) const {
    double before = 0;
    for (size_t k = 0; k < i; ++k) before += ghosts[k].weight;
    const double w = ghosts[i].weight;
    // Shown rows are handed out from the first ghost on, so the last shrinks first: weights 1, 1,
    // 0.5 with 1.25 rows shown give 1, 0.25 and 0.
    return w > 0 ? std::clamp((shownRows - before) / w, 0.0, 1.0) : 0.0;
}

void TreeRowAnim::onAnimationUpdate(double x) {
    ZRTreeView* view = viewRef.get();
    if (view == nullptr) return;
    // After structure changes an insert run that is no longer one
    // contiguous block of shown rows ends at its full size.
    if (generation != uint32_t(view->getStructureGeneration()) && !view->retargetRowAnim(this)) {
        view->settleRowAnim(this);
        return;
    }
    progress = x;
    shownRows = shownRowsAt(x);
    view->noteRowAnimTick();
}

void TreeRowAnim::onAnimationStop(bool aborted) {
    // An abort that is part of a restart must not finish the animation in the view.
    if (aborted && restarting) return;
    ZRTreeView* view = viewRef.get();
    if (view == nullptr) return;
    if (aborted && !view->hasRowAnimRecord(this)) return;
    view->finishRowAnim(this);
}

} // namespace zr
