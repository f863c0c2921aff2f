/*
 * Animates the opening and closing of a tree item's rows as a band that reveals a growing or
 * shrinking, fractional number of them. Each run is a record in expandAnims, and the reveal on
 * show is kept in the item's tree node, where bands inside it can move it too. changeExpansion
 * updates the tree state first and then starts an opening run; a collapse goes through
 * animateExpandChange and leaves the state expanded until finishExpandAnim. Progress is a share of
 * the band's pixel height where rows can be measured, and a share of its row count otherwise. A
 * run ends by finishing, by being settled early or by being discarded.
 */
#include "zr/model/item_ancestors.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/tree/tree_container_rows.h"
#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/tree_nested_bands.h"
#include "zr/tree/tree_reveal_table.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Limit for expandAnims and rowAnims together.
constexpr size_t kMaxExpandAnims = 16;

int viewportHeightForAnims(const ZRWidget& view) {
    const int h = view.getPaddingRect().h;
    // Callers divide by this height, so it is at least 1 even for a view not laid out yet.
    return h < 2 ? 1 : h;
}

// A collapsing band takes no input: its rows are on their way out.
void cutBandInput(ZRTreeView& view, const ItemIndex& index, bool cut) {
    ZRVirtualTreeRow* row = index.isValid() ? view.getRowWidget(index) : nullptr;
    if (row == nullptr || row->getChildContainer() == nullptr) return;
    row->getChildContainer()->setIgnoreDirectInput(cut);
    row->getChildContainer()->setNoInputToChildren(cut);
}

ListviewTreeNodeState* nodeStateOf(ListviewTreeState& state, const TreeExpandAnim& anim) {
    if (!anim.index.isValid()) return nullptr;
    // Null means that the item is gone or has no node; callers then fall back on the values in the
    // record.
    const ListviewTreeState::Node node = state.findNode(anim.index.get());
    return state.isNone(node) ? nullptr : &state.data(node);
}

} // namespace

double ZRTreeView::getExpandAnimDurationResolved() const {
    // A duration of zero or less on the view means "use the global option", so it does not turn
    // the animation off by itself.
    return expandAnimDuration > 0 ? expandAnimDuration : ZRSystem::getOptions().treeViewExpandAnimDuration;
}

qk::Easing ZRTreeView::getExpandAnimEasingResolved() const {
    return expandAnimEasing != qk::Easing::Default ? expandAnimEasing
                                                   : ZRSystem::getOptions().treeViewExpandAnimEasing;
}

bool ZRTreeView::shouldAnimateExpansion() const {
    const AnimationManager* manager = AnimationManager::currentOrNull();
    return enableExpandAnim && isTree && !layoutFromBottom && getExpandAnimDurationResolved() > 0 &&
           manager != nullptr && !manager->isBlocked();
}

TreeExpandAnim* ZRTreeView::findExpandAnim(const ItemIndex& index) const {
    // extra is compared on top of ==, so an item that differs only there does not find another
    // item's run.
    for (TreeExpandAnim* a : expandAnims)
        if (a->index.get() == index && a->index.get().extra == index.extra) return a;
    return nullptr;
}

bool ZRTreeView::showsBand(const ItemIndex& index) {
    if (findExpandAnim(index) != nullptr) return true;
    // A collapsed item shows no rows, whatever its node's reveal says.
    if (!index.isValid() || revealing.empty() || !treeState.isExpanded(index)) return false;
    const ListviewTreeState::Node node = treeState.findNode(index);
    return !treeState.isNone(node) && treeState.data(node).reveal != ListviewTreeNodeState::kNotAnimating;
}

bool ZRTreeView::hasExpandAnimRecord(const TreeExpandAnim* anim) const {
    return std::find(expandAnims.begin(), expandAnims.end(), anim) != expandAnims.end();
}

// Very tall subtrees animate only as many rows as fit in a few viewports.
double ZRTreeView::expandRowCap(const ItemIndex& index, int total) {
    // A result of 0 means no cap. With a factor of 3, a viewport of 600 px and rows of 20 px, 90
    // rows fit: a subtree of 50 gets no cap and one of 500 gets a cap of 90. The item's own row
    // stands for the height of the rows below it.
    if (expandAnimMaxHeight <= 0) return 0;
    double rowH = 0;
    if (ZRVirtualTreeRow* row = getRowWidget(index)) rowH = row->innerPrefHeightWithGap();
    if (rowH < 1) rowH = std::max(rowHeightEstimate, 1.0);
    const double fit = std::floor(expandAnimMaxHeight * viewportHeightForAnims(*this) / rowH);
    return total <= fit ? 0.0 : std::max(fit, 1.0);
}

// Expects the item to be expanded in the tree state, for an opening as for a collapse, because the
// rows to animate are counted there. False means that no run was started and the caller has to
// show the change without one.
bool ZRTreeView::startExpandAnim(const ItemIndex& index, bool expand) {
    const int total = treeState.numVisibleDescendants(index);
    if (total < 1) return false;
    if (expandAnims.size() + rowAnims.size() >= kMaxExpandAnims) {
        // Row animations count against the same limit; only expand ones make
        // room, and never a collapse of a band around this item.
        ItemAncestors around(index);
        // Takes the first record that is stale, is opening, or collapses something other than this
        // item and its ancestors. Settling the collapse of an ancestor would close it and hide the
        // very item that is about to animate.
        const auto evict = std::find_if(expandAnims.begin(), expandAnims.end(), [&](TreeExpandAnim* a) {
            const ItemIndex& i = a->index.get();
            return !i.isValid() || a->expanding || !(i == index || around.has(i));
        });
        if (evict == expandAnims.end()) return false;
        settleExpandAnim(*evict);
        // Settling may have freed no place when row animations fill the limit.
        if (expandAnims.size() + rowAnims.size() >= kMaxExpandAnims) return false;
    }
    if (!expand) settleRowAnimsUnder(index);
    auto* anim = new TreeExpandAnim(*this, index);
    anim->startTotal = total;
    anim->rowCap = expandRowCap(index, total);
    anim->expanding = expand;
    anim->generation = structureGeneration;
    // Progress runs from 0 for closed to 1 for open in both directions, so a collapse starts at 1.
    anim->fromProgress = expand ? 0.0 : 1.0;
    expandAnims.push_back(anim);
    anim->reveal = std::clamp(revealFromProgress(*anim, anim->fromProgress), 0.0, fractionalTotal(*anim));
    applyExpandAnimReveal(*anim);
    restartExpandAnim(anim);
    return true;
}

// Starts or restarts a run from fromProgress, which the caller must have set to match the reveal
// on show.
void ZRTreeView::restartExpandAnim(TreeExpandAnim* anim) {
    const double d = getExpandAnimDurationResolved();
    const int viewport = viewportHeightForAnims(*this);
    const double rowH = std::max(rowHeightEstimate, 1.0);
    // Short subtrees open faster, down to half the duration.
    const double scale = std::clamp(anim->startTotal * rowH / viewport, 0.5, 1.0);
    const double target = anim->expanding ? 1.0 : 0.0;
    // Only the distance left is paid for. With d = 200, a full run over 5 rows of 20 px in a 400
    // px viewport gives a scale of 0.25, raised to 0.5, so 100. If the rows really measure 300 px,
    // the pixel rule below gives 300 * 200 / 400 = 150, and the longer time wins.
    double duration = d * std::abs(target - anim->fromProgress) * scale;
    // A band that moves many pixels takes longer, up to the whole duration
    // for a viewport or more.
    treeanim::RevealTable table;
    ListviewTreeNodeState* node = nodeStateOf(treeState, *anim);
    if (d > 0 && anim->rowCap <= 0 &&
        treeanim::collectRevealTable(*this, *anim, node != nullptr && node->revealMode == 1, table)) {
        const double t = fractionalTotal(*anim);
        const double now = treeanim::pixelsForRows(table, std::clamp(currentReveal(*anim), 0.0, t), rowH);
        const double end = anim->expanding ? treeanim::pixelsForRows(table, t, rowH) : 0.0;
        duration = std::max(duration, std::min(std::abs(end - now), double(viewport)) * d / viewport);
    }
    // A band never ends before the bands around it.
    const double renderTime = ZRSystem::getRenderTime();
    const ItemIndex item = anim->index.get();
    ItemAncestors around(item);
    for (TreeExpandAnim* outer : expandAnims) {
        const ItemIndex& o = outer->index.get();
        if (outer == anim || !o.isValid() || !item.isValid() || !around.has(o)) continue;
        // A run that has not had its first update has no start time to count from, so its whole
        // duration is still ahead.
        const double left = outer->startOnFirstUpdate
                                ? outer->duration
                                : std::max(0.0, outer->startTime + outer->duration - renderTime);
        duration = std::max(duration, left);
    }
    // Forgets the last tick, so that the next one works out its starting point from the reveal on
    // show.
    anim->lastTickPixels = -1;
    anim->restarting = true;
    AnimationManager::current().startAnimation(anim, getExpandAnimEasingResolved(), duration);
    anim->restarting = false;
}

// Returns true when the change has been dealt with, including when a run already goes the wanted
// way. False leaves it to the caller: an expansion with no run to reverse, an item that is already
// closed, or no animation possible.
bool ZRTreeView::animateExpandChange(const ItemIndex& index, bool expand) {
    if (TreeExpandAnim* anim = findExpandAnim(index)) {
        if (anim->expanding == expand) return true;
        if (!shouldAnimateExpansion()) {
            // An unanimated toggle drops the run and changes at once.
            discardExpandAnim(anim);
            // Discarding a collapse queues a deferred collapse of the item. changeExpansion takes
            // it out of the queue again, so it has to come second.
            changeExpansion(index, expand);
            return true;
        }
        // A reversal goes back from where the band is now.
        anim->fromProgress = progressFromReveal(*anim, currentReveal(*anim));
        anim->expanding = expand;
        showRowExpanded(index, expand);
        restartExpandAnim(anim);
        return true;
    }
    if (expand || !treeState.isExpanded(index) || !shouldAnimateExpansion()) return false;
    // The tree state stays expanded until the collapse has run.
    if (!startExpandAnim(index, false)) return false;
    // startExpandAnim appends its record, so back() is the run just started. The sticky row's
    // offset is kept for finishExpandAnim, which puts the real row there.
    for (const StickyRow& sticky : stickyRows)
        if (ZRVirtualTreeRow* row = sticky.row.get(); row != nullptr && row->getItemIndex() == index) {
            expandAnims.back()->anchorOnFinish = true;
            expandAnims.back()->anchorY = sticky.offset;
        }
    // Children that arrive late must not open a band on an item that is now closing.
    if (expandQueue.pendingExpand.get() == index) clearPendingExpandAnim();
    showRowExpanded(index, false);
    return true;
}

void ZRTreeView::changeExpansion(const ItemIndex& index, bool expand, bool mayAnimate) {
    std::erase_if(expandQueue.deferredCollapses, [&](const SafeItemIndex& i) { return i.get() == index; });
    if (!expand && expandQueue.pendingExpand.get() == index) clearPendingExpandAnim();
    // Worked out before applyExpanded, which changes the state being compared.
    const bool changes = treeState.isExpanded(index) != expand;
    const bool animate = changes && expand && mayAnimate && shouldAnimateExpansion();
    // An animated expansion grows the bands around it frame by frame.
    applyExpanded(index, expand, !animate);
    if (!changes) showRowExpanded(index, expand);
    if (!animate) return;
    if (startExpandAnim(index, true)) return;
    // No rows to animate because the children are still to come: the run is held back until they
    // arrive.
    if ((getSource()->getFlags(index) & ChildrenUnknown) != 0) {
        setPendingExpandAnim(index);
    } else if (!revealing.empty()) {
        // Nothing moves: rows that are there join the bands at once.
        treenested::shiftEnclosingForExpand(*this, index);
    }
}

void ZRTreeView::expandAtOnce(const ItemIndex& index) {
    if (TreeExpandAnim* anim = findExpandAnim(index)) {
        // A run that is already opening is left to carry on; only a collapse is dropped.
        if (anim->expanding) return;
        discardExpandAnim(anim);
    }
    changeExpansion(index, true, false);
}

// Touches the row widget alone, not the tree state. During a collapse the two differ on purpose:
// the row already shows closed while the state is still expanded.
void ZRTreeView::showRowExpanded(const ItemIndex& index, bool expand) {
    if (ZRVirtualTreeRow* row = getRowWidget(index)) {
        if (row->isExpanded() == expand) return;
        row->setExpandedFlag(expand);
        onRowExpandedChanged(row);
    }
}

void ZRTreeView::applyExpandAnimReveal(const TreeExpandAnim& anim) {
    if (!anim.index.isValid()) return;
    setIndexReveal(anim.index.get(), anim.reveal);
    cutBandInput(*this, anim.index.get(), !anim.expanding);
}

// The number of rows the band reveals when fully open, which may be fractional while bands inside
// it are running.
double ZRTreeView::fractionalTotal(const TreeExpandAnim& anim) {
    if (!anim.index.isValid()) return anim.animatedRows();
    const ListviewTreeState::Node node = treeState.findNode(anim.index.get());
    if (treeState.isNone(node)) return anim.animatedRows();
    const double shown = treeState.fractionalChildren(node);
    if (anim.rowCap <= 0) return shown;
    const double n = treeState.numVisibleDescendants(anim.index.get());
    // The cap follows rows added or removed since the start: a cap of 90 set at 500 rows becomes
    // 100 at 510. It stays between 1 and the present row count.
    return std::min(shown, std::clamp(anim.rowCap + n - anim.startTotal, 1.0, std::max(n, 1.0)));
}

// The node's reveal comes first because inner bands shift it between ticks; the record's own value
// may lag behind.
double ZRTreeView::currentReveal(const TreeExpandAnim& anim) {
    const ListviewTreeNodeState* node = nodeStateOf(treeState, anim);
    return node != nullptr && node->reveal != ListviewTreeNodeState::kNotAnimating ? node->reveal
                                                                                   : anim.reveal;
}

namespace {

// The band's table when the rows' pixels can drive the reveal: no cap and
// rows to measure.
bool pixelTable(ZRTreeView& view, const TreeExpandAnim& anim, treeanim::RevealTable& table) {
    if (anim.rowCap > 0 || view.fractionalTotal(anim) <= 0) return false;
    const ListviewTreeState::Node node = view.getTreeState().findNode(anim.index.get());
    const bool drawer = !view.getTreeState().isNone(node) && view.getTreeState().data(node).revealMode == 1;
    return treeanim::collectRevealTable(view, anim, drawer, table);
}

} // namespace

// Turns a share of the band's height into rows. With rows of 20 and 60 px, p = 0.5 asks for 40 px,
// which reaches into the second row, where half of the row count would stop after the first. Both
// ends skip the measuring, so they give exactly 0 or the full total.
double ZRTreeView::revealFromProgress(const TreeExpandAnim& anim, double p) {
    const double t = fractionalTotal(anim);
    treeanim::RevealTable table;
    if (p <= 0 || p >= 1 || !pixelTable(*this, anim, table)) return t * p;
    const double est = std::max(rowHeightEstimate, 1.0);
    const double full = treeanim::pixelsForRows(table, t, est);
    if (full <= 0) return t * p;
    return treeanim::rowsForPixels(table, p * full, t, est);
}

// The inverse of revealFromProgress, used to restart a run from where its band stands. An empty
// band reports the starting progress of its direction.
double ZRTreeView::progressFromReveal(const TreeExpandAnim& anim, double r) {
    const double t = fractionalTotal(anim);
    if (t <= 0) return anim.expanding ? 0.0 : 1.0;
    treeanim::RevealTable table;
    if (r > 0 && r < t && pixelTable(*this, anim, table)) {
        const double est = std::max(rowHeightEstimate, 1.0);
        const double full = treeanim::pixelsForRows(table, t, est);
        if (full > 0) return std::clamp(treeanim::pixelsForRows(table, r, est) / full, 0.0, 1.0);
    }
    return std::clamp(r / t, 0.0, 1.0);
}

// Steps the band's pixel height evenly from where it is now, so rows of
// any height and reveals moved by inner bands carry on smoothly.
double ZRTreeView::tickRevealFor(TreeExpandAnim& anim, double p) {
    const double t = fractionalTotal(anim);
    const double plain = t * p;
    treeanim::RevealTable table;
    if (p <= 0 || p >= 1 || !pixelTable(*this, anim, table)) {
        anim.lastTickPixels = -1;
        return plain;
    }
    const double est = std::max(rowHeightEstimate, 1.0);
    const double full = treeanim::pixelsForRows(table, t, est);
    if (full <= 0) {
        anim.lastTickPixels = -1;
        return plain;
    }
    const double shown = std::clamp(currentReveal(anim), 0.0, t);
    const double current = shown > 0 ? treeanim::pixelsForRows(table, shown, est) : 0.0;
    // m is the progress this tick sets out from: the previous tick's, or the share of pixels on
    // show when there was none since the restart.
    const double m = anim.lastTickPixels >= 0 ? anim.lastTickProgress : std::clamp(current / full, 0.0, 1.0);
    anim.lastTickProgress = p;
    const double goal = anim.expanding ? 1.0 : 0.0;
    const double goalPx = anim.expanding ? full : 0.0;
    // Covers the same fraction of the remaining pixels as of the remaining progress. Opening to
    // 200 px from 100 px, a tick from 0.5 to 0.6 is 0.1 / 0.5 = 0.2 of the way, so 120 px. Had an
    // inner band pushed it to 110 px, it would go to 128 and still arrive at 200. With no progress
    // left it goes to the goal at once.
    const double step = std::abs(goal - m) > 1e-9 ? (p - m) / (goal - m) : 1.0;
    const double u = std::clamp(current + (goalPx - current) * step, 0.0, full);
    anim.lastTickPixels = u;
    return u <= 0 ? 0.0 : treeanim::rowsForPixels(table, u, t, est);
}

// Adapts a run to a changed number of rows. Returns true if the run was settled or restarted,
// false if it can go on as it is.
bool ZRTreeView::retargetExpandAnim(TreeExpandAnim* anim) {
    anim->generation = structureGeneration;
    if (!anim->index.isValid()) return false;
    const ItemIndex item = anim->index.get();
    const int n = treeState.numVisibleDescendants(item);
    if (n == anim->startTotal) return false;
    if (n < 1) {
        settleExpandAnim(anim);
        return true;
    }
    if (anim->rowCap > 0) anim->rowCap = std::max(n - anim->startTotal + anim->rowCap, 1.0);
    const double end = anim->rowCap > 0 ? std::min(anim->rowCap, double(n)) : double(n);
    const double r = std::clamp(currentReveal(*anim), 0.0, end);
    if (ListviewTreeNodeState* node = nodeStateOf(treeState, *anim);
        node != nullptr && node->reveal != ListviewTreeNodeState::kNotAnimating)
        node->reveal = float(r);
    anim->reveal = r;
    // Set before progressFromReveal, because fractionalTotal adds the growth since startTotal to
    // the cap. With the old value, growth already added to rowCap above would count twice.
    anim->startTotal = n;
    anim->fromProgress = progressFromReveal(*anim, r);
    restartExpandAnim(anim);
    builder.layoutDirty = true;
    invalidateLayout(1);
    return true;
}

void ZRTreeView::finishExpandAnim(TreeExpandAnim* anim) {
    const auto at = std::find(expandAnims.begin(), expandAnims.end(), anim);
    if (at == expandAnims.end()) return;
    // The record goes first, so a second call for the same run finds nothing and returns.
    expandAnims.erase(at);
    const ItemIndex index = anim->index.get();
    if (!index.isValid()) return;
    cutBandInput(*this, index, false);
    // The rows the end shows or hides at once: bands around it take them.
    const double total = treeState.numVisibleDescendants(index);
    const double r = std::clamp(currentReveal(*anim), 0.0, total);
    // Measured while the node still has its reveal and the item is still expanded. An opening at
    // 9.6 of 10 rows jumps by 0.4; a collapse stopped at 0.3 jumps by -0.3.
    const double jump = anim->expanding ? total - r : -r;
    setIndexReveal(index, -1);
    // Reveals are stored as float, so the tolerance grows with the row count; smaller jumps are
    // rounding and would restart outer bands for nothing.
    if (std::abs(jump) > std::max(total * 1.5e-7, 0.001)) remapEnclosingAnims(index, jump);
    if (anim->expanding) return;
    // Only now does the tree state close the item; until here its rows had to exist to be shown
    // shrinking.
    applyExpanded(index, false);
    // Its rows scrolled past under the sticky row; the row goes back where
    // the user saw it.
    if (anim->anchorOnFinish) anchorRowTop(index, anim->anchorY);
}

void ZRTreeView::anchorRowTop(const ItemIndex& index, int y) {
    validateList();
    ZRVirtualTreeRow* row = getRowWidget(index);
    // A row the collapse left above the cache is built where it goes.
    if (row == nullptr) {
        builder.updateAnchorTop(index, y);
        return;
    }
    // Where the row shows now, from its containers.
    const int top = treewalk::yInRoot(*row) + getRootContainer().getChildTranslation1D();
    // A row that shows at 150 and belongs at 30 needs 120 more scroll. Near either end of the list
    // the clamp wins and the row lands as close as it can.
    const int64_t want = std::clamp<int64_t>(getScrollPosition() + top - y, 0, getScrollInfo().y.max);
    if (want == getScrollPosition()) return;
    setScrollPosition(want);
    builder.windowDirty = true;
    validateList();
}

// Jumps a run to its end state. Finishing comes first: it takes the record out, so if the abort
// reports an end as well, finishExpandAnim has nothing left to do.
void ZRTreeView::settleExpandAnim(TreeExpandAnim* anim) {
    finishExpandAnim(anim);
    AnimationManager::current().abortAnimation(anim, true);
}

void ZRTreeView::settleExpandAnims() {
    // Reads the list afresh each time, as settling one run removes it and may restart others.
    while (!expandAnims.empty())
        settleExpandAnim(expandAnims.back());
}

// Drops a run without shifting the bands around it or moving the scroll position, unlike
// settleExpandAnim.
void ZRTreeView::discardExpandAnim(TreeExpandAnim* anim) {
    const auto at = std::find(expandAnims.begin(), expandAnims.end(), anim);
    if (at == expandAnims.end()) return;
    expandAnims.erase(at);
    if (anim->index.isValid()) {
        const ItemIndex index = anim->index.get();
        // The state still says expanded, so the collapse is owed; beforeTreeBuild carries it out
        // unless changeExpansion cancels it first.
        if (!anim->expanding) expandQueue.deferredCollapses.emplace_back(index);
        cutBandInput(*this, index, false);
        setIndexReveal(index, -1);
    }
    AnimationManager::current().abortAnimation(anim, true);
}

} // namespace zr
