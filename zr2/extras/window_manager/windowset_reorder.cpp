// After matching: runs of new and deleted siblings put lightest first, and
// the flags and sizes each node learns from its descendants.
#include "window_manager/zr_windowset_matcher.h"

#include <algorithm>

namespace zr {

using Kind = WindowSetNodeKind;
using namespace windowset_edit;
namespace match = windowset_match;

// Adds up deleteCost and weight from first through last, both included. If first is not valid the
// sum is 0.
double WindowSetMatcher::Block::getCost(const TreeCost& costs) const {
    double sum = 0;
    for (WindowSetNode n = first; n.isValid(); n = n.next()) {
        const TreeCost::Cost& c = costs.get(n.getHandle());
        sum += c.deleteCost + c.weight;
        if (n == last) break;
    }
    return sum;
}

// Expects b to follow a directly under the same parent. Only a run of new nodes and a run of
// deleted ones may trade places, and only if a is strictly dearer: costs 5 and 3 turn a1 a2 b1 b2
// into b1 b2 a1 a2, while 3 and 3 change nothing. Afterwards both blocks still name their own
// nodes, but b stands first.
bool WindowSetMatcher::Block::checkAndSwap(Block& a, Block& b, const TreeCost& costs) {
    if (a.empty() || b.empty() || a.cls == 2 || b.cls == 2 || a.cls == b.cls) return false;
    if (!(a.getCost(costs) > b.getCost(costs))) return false;
    // The end is fixed before the first move, because b.last has another next sibling once it is
    // moved. Inserting each node before a.first keeps the order inside b.
    const WindowSetNode stop = b.last.next();
    for (WindowSetNode n = b.first; n.isValid() && !(n == stop);) {
        const WindowSetNode following = n.next();
        unlink(n);
        insertBefore(a.first, n);
        n = following;
    }
    return true;
}

namespace {

// 0 is a new node with nothing older below it, 1 a deleted node, 2 a node that swaps may not move.
// The flag read here must already be up to date for c.
int classOf(const WindowSetNode& c) {
    if (isDeleted(c)) return 1;
    if (isNew(c)) return (c.data().matchFlags & match::kSomeDescendantAlive) != 0 ? 2 : 0;
    return 2;
}

} // namespace

void WindowSetMatcher::reorderWindowSet(WindowSet& set) {
    outputCosts.calculate(set, true, *registry);
    WindowSetNode root = set.rootNode();
    reorderSubtreeRecursive(root);
}

void WindowSetMatcher::reorderSubtreeRecursive(WindowSetNode& node) const {
    Block earlier, currentBlock;
    bool anyPresent = false;
    WindowSetNode recursed;
    for (WindowSetNode c = node.first(); c.isValid();) {
        if (!(c == recursed)) {
            // Children come first because classOf(c) reads the flag that this call writes at its
            // end. recursed stops a second descent when c is looked at again after a swap.
            reorderSubtreeRecursive(c);
            recursed = c;
        }
        const int cls = classOf(c);
        if (cls != 0) anyPresent = true;
        if (currentBlock.empty()) {
            currentBlock = {cls, c, c};
        } else if (cls == currentBlock.cls) {
            currentBlock.last = c;
        } else {
            if (currentBlock.cls != 2 && !earlier.empty() && earlier.cls != 2 &&
                Block::checkAndSwap(earlier, currentBlock, outputCosts)) {
                // The earlier run now stands right before c: c is looked
                // at again against it.
                currentBlock = earlier;
                // With earlier empty, the second look at c cannot swap again, so the walk goes on.
                // For deleted D costing 5, new N costing 2 and deleted E, reaching E gives N D E,
                // and E then joins D's run.
                earlier = Block();
                continue;
            }
            earlier = currentBlock;
            currentBlock = {cls, c, c};
        }
        c = c.next();
    }
    // The loop compares two runs only when a third begins, so the last pair is still open here.
    if (!earlier.empty() && !currentBlock.empty()) Block::checkAndSwap(earlier, currentBlock, outputCosts);
    WindowSetNodeData& d = node.data();
    // Deleted nodes count as present here, whereas updateDescendantsInfoRecursive sets the same
    // flag for children that are not deleted. The pass that ran last decides what the flag means.
    const bool present = anyPresent || isDeleted(node) || (d.kind == Kind::Window && !isNew(node));
    if (present) d.matchFlags |= match::kSomeDescendantAlive;
    else d.matchFlags &= uint8_t(~match::kSomeDescendantAlive);
}

void WindowSetMatcher::updateDescendantsInfoRecursive(WindowSetNode& node) {
    WindowSetNodeData& d = node.data();
    d.matchFlags &= uint8_t(~(match::kSomeDescendantKept | match::kSomeDescendantAlive | match::kOnlyAutoDeleteLeft));
    // Holds until a child that is not deleted disproves it. A leaf therefore keeps the flag, and
    // its parent judges it by autoDelete.
    d.matchFlags |= match::kOnlyAutoDeleteLeft;
    const bool unsetBefore = d.expansionX == WindowSetNodeData::kUnsetExpansion;
    double x = 0, y = 0;
    int sized = 0;
    WindowSetNode lastSized;
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        updateDescendantsInfoRecursive(c);
        const WindowSetNodeData& cd = c.data();
        if ((cd.matchFlags & match::kSomeDescendantKept) != 0 || !isNew(c)) d.matchFlags |= match::kSomeDescendantKept;
        if ((cd.matchFlags & match::kSomeDescendantAlive) != 0 || !isDeleted(c))
            d.matchFlags |= match::kSomeDescendantAlive;
        if (!isDeleted(c) && ((cd.matchFlags & match::kOnlyAutoDeleteLeft) == 0 ||
                              (cd.autoDelete == AutoDelete::Never && cd.kind != Kind::DockContainerMain)))
            d.matchFlags &= uint8_t(~match::kOnlyAutoDeleteLeft);
        // Only a node that came without a size gets one from its children, and unsized children
        // are left out. 100x50 and 80x30 give 100x50 for tabs, 100x80 along Y and 180x50
        // otherwise.
        if (!unsetBefore || cd.expansionX == WindowSetNodeData::kUnsetExpansion) continue;
        if (d.kind == Kind::Tabs) {
            x = std::max(x, cd.expansionX);
            y = std::max(y, cd.expansionY);
        } else if (d.axis == LayoutAxis::Y) {
            x = std::max(x, cd.expansionX);
            y += cd.expansionY;
        } else {
            x += cd.expansionX;
            y = std::max(y, cd.expansionY);
        }
        ++sized;
        lastSized = c;
    }
    if (d.kind == Kind::Root || d.kind == Kind::DockContainer) return;
    if (unsetBefore && sized > 0) {
        d.expansionX = x;
        d.expansionY = y;
        if (sized == 1 || d.kind == Kind::Tabs) {
            WindowSetNodeData& cd = lastSized.data();
            copyExpansion(d, cd);
            cd.animProgress = 0;
            cd.parentAxis = 0;
            cd.animating = cd.animFlag = 0;
            cd.gapDragScale = cd.dragScale;
            cd.animValue = 1.0;
        }
    }
    // Works on flags the children have already settled. A container left with nothing but
    // auto-delete content is marked deleted and loses kNew; otherwise it stays, and is new only if
    // no descendant was kept. Childless nodes keep their marks.
    if (d.autoDelete != AutoDelete::Never && node.childCount() > 0) {
        if ((d.matchFlags & match::kOnlyAutoDeleteLeft) != 0) {
            d.matchFlags |= match::kDeleted;
            d.matchFlags &= uint8_t(~match::kNew);
        } else {
            d.matchFlags &= uint8_t(~match::kDeleted);
            if ((d.matchFlags & match::kSomeDescendantKept) == 0) d.matchFlags |= match::kNew;
            else d.matchFlags &= uint8_t(~match::kNew);
            d.matchFlags &= uint8_t(~match::kOnlyAutoDeleteLeft);
        }
    }
}

} // namespace zr
