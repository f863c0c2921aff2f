/*
 * Handles expansion changes that cannot take effect on the spot, and the questions other code asks
 * while bands are moving. Items that should open by themselves inside a running band, collapses
 * left by discarded runs and an expansion waiting for its children are kept in expandQueue.
 * beforeTreeBuild empties the first two before rows are built, while maybeStartPendingExpandAnim
 * serves the third when rows for a parent arrive. The remaining methods correct the bands around
 * an item and steer navigation past rows that are on their way out.
 */
#include "zr/model/item_ancestors.h"
#include "zr/runtime/zr_system.h"
#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/tree_nested_bands.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr {

// ---- Bands around an item ---------------------------------------------------------------

void ZRTreeView::enclosingAnimModes(const ItemIndex& item, bool& inBand, bool& inDrawer) {
    inBand = inDrawer = false;
    if (expandAnims.empty() || !item.isValid()) return;
    // Starts at the parent, so the item's own run does not count. A single drawer anywhere above
    // is enough to set inDrawer.
    for (ItemIndex p = item.source->getIndexParent(item); p.isValid(); p = p.source->getIndexParent(p)) {
        if (findExpandAnim(p) == nullptr) continue;
        const ListviewTreeState::Node node = treeState.findNode(p);
        if (treeState.isNone(node)) continue;
        inBand = true;
        if (treeState.data(node).revealMode == uint8_t(ExpandRevealMode::Drawer)) inDrawer = true;
    }
}

void ZRTreeView::remapEnclosingAnims(const ItemIndex& item, double delta) {
    if (!item.isValid()) return;
    // The node reveals are shifted first, since the loop below reads them back through
    // currentReveal to work out each new starting progress.
    treenested::shiftEnclosingForJump(*this, item, delta);
    // Every band around the item runs on from its corrected reveal, so it
    // covers the distance that is left.
    ItemAncestors around(item);
    // Walks a copy, so a change to expandAnims during a restart cannot upset the loop.
    for (TreeExpandAnim* e : std::vector<TreeExpandAnim*>(expandAnims)) {
        const ItemIndex& i = e->index.get();
        if (!i.isValid() || !(i == item || around.has(i))) continue;
        e->reveal = currentReveal(*e);
        e->fromProgress = progressFromReveal(*e, e->reveal);
        restartExpandAnim(e);
    }
    builder.layoutDirty = true;
    invalidateLayout(1);
}

// ---- Automatic expansion -----------------------------------------------------------------

void ZRTreeView::noteRowForAutoExpand(const ItemIndex& item) {
    if (expandAnims.empty() || !isTree || !item.isValid() || item.source != getSource()) return;
    // An item with a node already has its expansion decided, by the user or earlier, and is not
    // opened again.
    if (!treeState.isNone(treeState.findNode(item)) || !item.source->getHasChildren(item)) return;
    if (!autoExpand && (item.source->getFlags(item) & ExpandedByDefault) == 0) return;
    if (!shouldAnimateExpansion()) return;
    bool inBand = false, inDrawer = false;
    enclosingAnimModes(item, inBand, inDrawer);
    if (inBand && !autoExpandWantsInstantFlip(item)) queueAutoExpandAnim(item);
}

void ZRTreeView::queueAutoExpandAnim(const ItemIndex& item) {
    for (const SafeItemIndex& q : expandQueue.autoExpands)
        if (q.get() == item && q.get().extra == item.extra) return;
    // Only queued here; the expansion changes the row structure and waits for
    // drainPendingAutoExpandAnims.
    expandQueue.autoExpands.emplace_back(item);
    builder.layoutDirty = true;
    invalidateLayout(1);
}

void ZRTreeView::drainPendingAutoExpandAnims() {
    if (expandQueue.autoExpands.empty() || builder.rowsStale) return;
    std::vector<SafeItemIndex> queued;
    // Swapped out first, so items queued while this loop opens others are kept for the next pass.
    queued.swap(expandQueue.autoExpands);
    for (const SafeItemIndex& q : queued) {
        const ItemIndex item = q.get();
        // One the user toggled meanwhile has a node and is left alone.
        if (!item.isValid() || !treeState.isNone(treeState.findNode(item))) continue;
        bool inBand = false, inDrawer = false;
        if (getRowWidget(item) != nullptr) {
            enclosingAnimModes(item, inBand, inDrawer);
            // Inside top-first bands only, it opens with its own run; a
            // drawer takes its rows at once.
            if (inBand && !inDrawer)
                changeExpansion(item, true);
            else
                applyExpanded(item, true);
            continue;
        }
        // Without a row widget there is nothing to animate or update, so only the state changes.
        // The new generation marks the row structure as changed.
        treeState.setExpanded(item, true);
        ++structureGeneration;
        builder.layoutDirty = true;
        invalidateLayout(1);
    }
}

// ---- Children that arrive late --------------------------------------------------------------

void ZRTreeView::setPendingExpandAnim(const ItemIndex& item) {
    // A window of zero or less turns waiting off. Only one item can wait, and a newer one replaces
    // it.
    if (expandAnimPendingWindow <= 0) return;
    expandQueue.pendingExpand = item;
    expandQueue.pendingDeadline = ZRSystem::getTime() + expandAnimPendingWindow;
}

void ZRTreeView::clearPendingExpandAnim() {
    expandQueue.pendingExpand.reset();
    expandQueue.pendingDeadline = 0;
}

void ZRTreeView::maybeStartPendingExpandAnim(const ItemIndex& parent) {
    // A deadline of 0 means that nothing is waiting.
    if (expandQueue.pendingDeadline == 0) return;
    if (!expandQueue.pendingExpand.isValid()) {
        clearPendingExpandAnim();
        return;
    }
    // With a window of 1 set at time 10, children at 10.4 get a run and children at 11.2 simply
    // appear.
    const bool late = ZRSystem::getTime() > expandQueue.pendingDeadline;
    if (!(expandQueue.pendingExpand.get() == parent)) {
        // Rows for another parent: keep waiting until the window closes.
        if (late) clearPendingExpandAnim();
        return;
    }
    // Cleared before the remaining checks, so the wait is used up even when no run starts.
    clearPendingExpandAnim();
    if (late || !shouldAnimateExpansion() || findExpandAnim(parent) != nullptr) return;
    if (!treeState.isExpanded(parent) || getRowWidget(parent) == nullptr) return;
    startExpandAnim(parent, true);
}

// ---- Collapsing subtrees ------------------------------------------------------------------------

bool ZRTreeView::isIndexExpandedSlow(const ItemIndex& item) {
    // The direction of a run decides, because a collapsing item stays expanded in the tree state
    // until its run ends.
    if (const TreeExpandAnim* anim = findExpandAnim(item)) return anim->expanding;
    return treeState.isExpanded(item);
}

ItemIndex ZRTreeView::collapsingSubtreeRootOf(const ItemIndex& item) {
    if (expandAnims.empty() || !item.isValid()) return ItemIndex::kInvalidIndex;
    const int p = treeState.numVisibleRowsBefore(item);
    ItemIndex best = ItemIndex::kInvalidIndex;
    int bestA = 0;
    for (const TreeExpandAnim* anim : expandAnims) {
        if (anim->expanding || !anim->index.isValid()) continue;
        const int a = treeState.numVisibleRowsBefore(anim->index.get());
        // Rows are compared by their position in the list. A collapsing item with 4 rows before it
        // and a startTotal of 3 covers positions 5 to 7, not its own. The smallest position wins,
        // which gives the outermost collapse: the root of an inner one is vanishing too.
        if (a < p && p <= a + anim->startTotal && (!best.isValid() || a < bestA)) {
            best = anim->index.get();
            bestA = a;
        }
    }
    return best;
}

ItemIndex ZRTreeView::skipCollapsingSubtrees(const ItemIndex& item, bool forward) {
    if (!forward) {
        const ItemIndex root = collapsingSubtreeRootOf(item);
        // Going backward, the collapsing item itself is the nearest row that stays.
        return root.isValid() ? root : item;
    }
    ItemIndex at = item;
    // The row after one collapsing subtree may lie in another, so this repeats, at most once more
    // than there are runs. The result is invalid when no row follows.
    for (size_t k = 0; k <= expandAnims.size() && at.isValid(); ++k) {
        const ItemIndex root = collapsingSubtreeRootOf(at);
        if (!root.isValid()) break;
        at = treeState.nextInteractablePreOrder(treeState.lastInSubtreePreOrder(root));
    }
    return at;
}

// ---- Before each build ------------------------------------------------------------------------

void ZRTreeView::beforeTreeBuild() {
    std::vector<SafeItemIndex> collapses;
    collapses.swap(expandQueue.deferredCollapses);
    for (const SafeItemIndex& c : collapses) {
        // A run that started on it since decides instead.
        if (!c.isValid() || findExpandAnim(c.get()) != nullptr) continue;
        // Sets the state directly, so the generation, the layout flag and the row's own look are
        // brought up to date by hand.
        treeState.setExpanded(c.get(), false);
        ++structureGeneration;
        builder.layoutDirty = true;
        showRowExpanded(c.get(), false);
    }
    drainPendingAutoExpandAnims();
}

} // namespace zr
