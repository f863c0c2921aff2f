// Containers that the edit script broke up come back in the output as
// subtrees on their way out, gathered around the kept window worth most;
// their other windows leave doubles there holding the live widgets, and
// the windows' new places are built fresh.
#include "window_manager/zr_windowset_matcher.h"

namespace zr {

using Kind = WindowSetNodeKind;
using Op = TedOperationKind;
using namespace windowset_edit;
namespace match = windowset_match;

namespace {

// Guards every use of opIndex, where -1 means that the node belongs to no operation.
bool validOp(const std::vector<TedOperation>& ops, int i) { return i >= 0 && i < int(ops.size()); }

int opOf(const WindowSetNode& n) { return n.isValid() ? n.data().opIndex : -1; }

// Goes from a source or target node through its operation to the node standing for it in the
// output tree; invalid when there is none.
WindowSetNode outputOf(const std::vector<TedOperation>& ops, const WindowSetNode& n) {
    return validOp(ops, opOf(n)) ? ops[size_t(opOf(n))].output : WindowSetNode();
}

// Kept means neither arriving nor leaving: the node is in both sets.
bool isKept(const WindowSetNode& n) {
    return n.isValid() && (n.data().matchFlags & (match::kNew | match::kDeleted)) == 0;
}

bool isReconstructed(const WindowSetNode& n) { return (n.data().matchFlags & match::kReconstructed) != 0; }

// Moving `node` under or next to `place` would make it its own ancestor.
bool wouldLoop(const WindowSetNode& node, const WindowSetNode& place) { return isAncestorOf(node, place); }

// The output node X gives its live widget to a deleted copy of c, which
// becomes the output of c's operation; X stays as a node to create.
WindowSetNode split(const WindowSetNode& x, const WindowSetNode& c, std::vector<TedOperation>& ops) {
    const WindowSetNode n = newNode(*x.getTree());
    if (!n.isValid()) return n;
    // The copy also takes over c's opIndex, so it can still be traced to the operation whose
    // output it becomes. Its flags are replaced in full.
    n.data() = c.data();
    n.data().matchFlags = match::kDeleted | match::kReconstructed;
    // From here on, looking up c's output yields the leaving copy and no longer x.
    if (validOp(ops, opOf(c))) ops[size_t(opOf(c))].output = n;
    WindowSetNodeData& d = x.data();
    d.widget = nullptr;
    resetExpansion(d);
    d.gapDragScale = d.dragScale;
    d.animValue = 1.0;
    // x now counts as arriving, with no widget and fresh expansion. Without an opIndex it can no
    // longer be led back to the old operation.
    d.matchFlags = uint8_t((d.matchFlags & ~match::kDeleted) | match::kNew | match::kReconstructed);
    d.opIndex = -1;
    return n;
}

} // namespace

// Scores the subtree of x by what it would cost to lose and reports the output node to gather
// around. If x's own output is kept, it is the best and scores its delete cost plus its children's
// sum; otherwise the best child wins alone. A deleted container with windows scoring 100 and
// 100.05 gives 100.05 and the second window.
double WindowSetMatcher::findNodeToKeepRecursive(const WindowSetNode& x, const std::vector<TedOperation>& ops,
                                                 WindowSetNode& best, const WindowSetNode& within, int depth) const {
    const int i = opOf(x);
    // Nodes without an operation score nothing, and the depth limit ends the descent on very deep
    // trees.
    if (!validOp(ops, i) || depth > 63) return 0;
    double largest = 0, sum = 0;
    for (WindowSetNode y = x.first(); y.isValid(); y = y.next()) {
        if (!validOp(ops, opOf(y))) continue;
        // A child whose output lies outside the given subtree is skipped with everything below it.
        if (within.isValid() && !isAncestorOf(within, outputOf(ops, y))) continue;
        WindowSetNode childBest;
        const double h = findNodeToKeepRecursive(y, ops, childBest, within, depth + 1);
        if (h > largest) {
            largest = h;
            best = childBest;
        }
        sum += h;
    }
    const TedOperation& op = ops[size_t(i)];
    const WindowSetNode out = op.output;
    if (!isKept(out) || (within.isValid() && !isAncestorOf(within, out))) return largest;
    best = out;
    // x can come from either set, and handles are meaningful only in their own set, so the cost
    // table is picked by the side x is on.
    const double own = op.from == x ? currentCosts.get(x.getHandle()).deleteCost
                                    : targetCosts.get(op.to.getHandle()).deleteCost;
    return sum + own;
}

// Considers the children, not the node itself. On equal scores the first child stays, and if
// nothing scores above 0 the result is invalid.
WindowSetNode WindowSetMatcher::findNodeToKeep(const WindowSetNode& node, const std::vector<TedOperation>& ops,
                                               const WindowSetNode& within) const {
    WindowSetNode result;
    double top = 0;
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        WindowSetNode best;
        const double score = findNodeToKeepRecursive(c, ops, best, within, 0);
        if (score > top) {
            top = score;
            result = best;
        }
    }
    return result;
}

WindowSetNode WindowSetMatcher::findNodeToKeep(const WindowSetNode& node,
                                               const std::vector<TedOperation>& ops) const {
    return findNodeToKeep(node, ops, WindowSetNode());
}

// Rebuilds the old children of `from` under `output`, in source order. Leaving nodes are moved
// there; kept ones are moved if they are `keep` or splitKept is off, and are otherwise split so
// that only a leaving double comes along.
void WindowSetMatcher::copySubtreeDeleteReconstruct(const WindowSetNode& from, WindowSetNode& output,
                                                    std::vector<TedOperation>& ops, const WindowSetNode& keep,
                                                    bool splitKept) {
    output.data().matchFlags |= match::kReconstructed;
    for (WindowSetNode c = from.first(); c.isValid(); c = c.next()) {
        if (!validOp(ops, opOf(c))) continue;
        // Marked even when the child is skipped below, so that reconstructDeleteSubtrees does not
        // start another rebuild from it.
        ops[size_t(opOf(c))].deleteDone = 1;
        WindowSetNode x = ops[size_t(opOf(c))].output;
        if (!x.isValid() || isNew(x) || wouldLoop(x, output)) continue;
        if (isDeleted(x)) {
            unlink(x);
            appendTo(output, x);
            // The flag is set before descending and tested here, so a subtree that was already
            // rebuilt is moved as it is and not walked twice.
            if (!isReconstructed(x)) {
                x.data().matchFlags |= match::kReconstructed;
                copySubtreeDeleteReconstruct(c, x, ops, keep, splitKept);
            }
        } else if (!splitKept || x == keep) {
            unlink(x);
            appendTo(output, x);
            // A container that now holds a surviving node cannot be leaving, so the deleted mark
            // is cleared on output and all its ancestors.
            for (WindowSetNode a = output; a.isValid(); a = a.parentNode())
                a.data().matchFlags &= uint8_t(~match::kDeleted);
        } else {
            WindowSetNode n = split(x, c, ops);
            if (!n.isValid()) return;
            appendTo(output, n);
            copySubtreeDeleteReconstruct(c, n, ops, keep, splitKept);
        }
    }
}

// Spreads the old children of `from` around `anchor`, the child of `container` in which `keep`
// lives, restoring their old order. For old children [a, keep, b], all with outputs inside the
// anchor, the container ends up with [a', anchor, b'].
void WindowSetMatcher::copySubtreeInsertReconstruct(const WindowSetNode& from, WindowSetNode& container,
                                                    WindowSetNode& anchor, std::vector<TedOperation>& ops,
                                                    const WindowSetNode& keep) {
    WindowSetNode placed;
    for (WindowSetNode c = from.first(); c.isValid(); c = c.next()) {
        const WindowSetNode x = outputOf(ops, c);
        if (!x.isValid()) continue;
        if (anchor.isValid()) {
            // With an anchor, only children whose outputs lie inside it need to come out. Those
            // before the first such child are passed over; once something has been placed, the
            // first one outside ends the run.
            if (!isAncestorOf(anchor, x)) {
                if (!placed.isValid()) continue;
                break;
            }
        } else if (isAncestorOf(container, x)) {
            continue;
        }
        // keep stays inside the anchor. From here on the anchor is the last placed node, so later
        // children land after it and no longer before it.
        if (x == keep) {
            placed = anchor;
            continue;
        }
        if (wouldLoop(x, container) || (anchor.isValid() && wouldLoop(x, anchor))) continue;
        WindowSetNode node = x;
        const bool deleted = isDeleted(x);
        if (deleted) {
            unlink(x);
            x.data().matchFlags |= match::kReconstructed;
        } else {
            node = split(x, c, ops);
            if (!node.isValid()) return;
        }
        if (placed.isValid()) insertAfter(placed, node);
        else if (anchor.isValid()) insertBefore(anchor, node);
        else appendTo(container, node);
        placed = node;
        // A leaving node brings its own subtree along, but a split copy starts empty and needs its
        // children rebuilt.
        if (!deleted) copySubtreeDeleteReconstruct(c, node, ops, keep, true);
    }
}

// Handles deleted containers from the back of the script, leaving out its last entry. deleteDone
// keeps a container rebuilt as part of another from being handled again.
void WindowSetMatcher::reconstructDeleteSubtrees(std::vector<TedOperation>& ops) const {
    const int count = int(ops.size());
    for (int i = count - 2; i >= 0; --i) {
        TedOperation& o = ops[size_t(i)];
        if (o.kind != Op::Delete || o.deleteDone || !o.from.isValid() || o.from.childCount() == 0) continue;
        o.deleteDone = 1;
        const WindowSetNode d = o.from;
        // A container with one child is worth rebuilding only if that child is deleted too; around
        // a single survivor there is nothing to show again.
        if (d.childCount() < 2) {
            const int only = opOf(d.first());
            if (!validOp(ops, only) || ops[size_t(only)].kind != Op::Delete) continue;
        }
        WindowSetNode out = o.output;
        const WindowSetNode keep = findNodeToKeep(d, ops);
        // The leaving container is first put where the kept node is, then the copy step moves that
        // node into it. This way it appears around the window the user still sees.
        if (keep.isValid() && keep.parentNode().isValid() && !wouldLoop(out, keep)) {
            unlink(out);
            insertBefore(keep, out);
        }
        copySubtreeDeleteReconstruct(d, out, ops, keep, true);
    }
}

// Steps through the children of an output node and returns the next old parent, with two or more
// children, that still has to be handled. The caller passes the same cursor back to continue; an
// invalid cursor starts at the first child.
WindowSetNode WindowSetMatcher::nextInsertSourceParent(const WindowSetNode& node, WindowSetNode& cursor,
                                                       const std::vector<TedOperation>& ops) const {
    for (WindowSetNode b = cursor.isValid() ? cursor.next() : node.first(); b.isValid(); b = b.next()) {
        cursor = b;
        const int bi = opOf(b);
        if (!validOp(ops, bi) || ops[size_t(bi)].kind == Op::Insert || isNew(b)) continue;
        const WindowSetNode from = ops[size_t(bi)].from;
        const WindowSetNode p = from.isValid() ? from.parentNode() : WindowSetNode();
        if (p.isValid() && p.childCount() >= 2 && validOp(ops, opOf(p)) && !ops[size_t(opOf(p))].insertDone)
            return p;
    }
    return {};
}

// Tells whether the outputs of a node's children are still held together: each neighbouring pair
// must have a lowest common ancestor on the node's axis. A valid result means there is nothing to
// rebuild. firstInside receives the first child whose output lies in `within`.
WindowSetNode WindowSetMatcher::sameCommonAncestor(const WindowSetNode& node, const std::vector<TedOperation>& ops,
                                                   WindowSetNode& firstInside, const WindowSetNode& within) const {
    WindowSetNode previousOut, previousAncestor;
    bool failed = false;
    int pairs = 0;
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        const WindowSetNode x = outputOf(ops, c);
        if (!firstInside.isValid() && (!within.isValid() || isAncestorOf(within, x))) firstInside = c;
        if (c.prev().isValid()) {
            WindowSetNode ancestor;
            if (previousOut.isValid() && x.isValid() && previousOut.getTree() == x.getTree()) {
                uint16_t a = previousOut.getHandle(), b = x.getHandle();
                const uint16_t h = x.getTree()->lowestCommonAncestorOut(a, b);
                if (h != WindowSet::kNone) ancestor = WindowSetNode(x.getTree(), h);
            }
            const bool bothFull = previousOut.isValid() && x.isValid() &&
                                  previousOut.data().gravity == Gravity::All && x.data().gravity == Gravity::All;
            // A different ancestor from one pair to the next counts as a break only if both
            // outputs have full gravity.
            if (!ancestor.isValid() || ancestor.data().axis != node.data().axis || failed ||
                (pairs > 0 && !(ancestor == previousAncestor) && bothFull)) {
                failed = true;
                // After a failure the walk goes on until firstInside is known, since the caller
                // falls back on it.
                if (firstInside.isValid()) return {};
            }
            previousAncestor = ancestor;
            ++pairs;
        }
        previousOut = x;
    }
    if (failed) return {};
    if (pairs > 0) return previousAncestor;
    // With a single child there is no pair to compare, so the parent of its output is the answer.
    return previousOut.isValid() ? previousOut.parentNode() : WindowSetNode();
}

// Deals with two cases: containers that were paired but changed axis, and inserted containers that
// draw children from old parents whose contents no longer hang together.
void WindowSetMatcher::reconstructInsertSubtrees(std::vector<TedOperation>& ops) const {
    const int count = int(ops.size());
    for (int i = count - 2; i >= 0; --i) {
        TedOperation& o = ops[size_t(i)];
        WindowSetNode n = o.output;
        if (o.insertDone || o.kind == Op::Delete || !n.isValid() || isReconstructed(n)) continue;
        if (o.kind != Op::Insert) {
            const WindowSetNode f = o.from;
            if (n.data().axis == f.data().axis || f.childCount() < 2) continue;
            // With at most one child in the target the new axis shows no difference, so the old
            // one is put back and nothing is rebuilt.
            if (o.to.childCount() <= 1) {
                n.data().axis = f.data().axis;
                continue;
            }
            o.insertDone = 1;
            WindowSetNode keep = findNodeToKeep(f, ops, n);
            if (keep.isValid()) {
                // For an old axis other than X, a layout on that axis goes around n, and the old
                // children are placed before and after n. For X, the layout goes around the kept
                // node inside n instead, and the old children gather there.
                if (f.data().axis != LayoutAxis::X) {
                    WindowSetNode l = adoptNodeAndReplaceInParent(n, f.data().axis, AutoDelete::One);
                    if (l.isValid()) copySubtreeInsertReconstruct(f, l, n, ops, keep);
                } else {
                    WindowSetNode l = adoptNodeAndReplaceInParent(keep, LayoutAxis::X, AutoDelete::One);
                    if (l.isValid()) copySubtreeDeleteReconstruct(f, l, ops, keep, true);
                }
            } else {
                // Nothing inside n survives to gather around, so a leaving copy of the old
                // container is placed next to n and filled. It carries no opIndex, as the
                // operation's output remains n.
                WindowSetNode copy = newNode(*n.getTree());
                if (!copy.isValid()) return;
                copy.data() = f.data();
                copy.data().opIndex = -1;
                copy.data().matchFlags = match::kDeleted;
                insertAfter(n, copy);
                copySubtreeDeleteReconstruct(f, copy, ops, WindowSetNode(), true);
            }
            continue;
        }
        WindowSetNode cursor, previous;
        for (WindowSetNode g = nextInsertSourceParent(n, cursor, ops); g.isValid();
             g = nextInsertSourceParent(n, cursor, ops)) {
            // Neighbouring children often share an old parent, which needs only one look.
            if (g == previous) continue;
            previous = g;
            const int gi = opOf(g);
            if (!validOp(ops, gi) || ops[size_t(gi)].insertDone) continue;
            WindowSetNode firstInside;
            if (sameCommonAncestor(g, ops, firstInside, n).isValid()) continue;
            WindowSetNode v = ops[size_t(gi)].output;
            // A paired parent is searched through its target node and a deleted one through its
            // source node; both lead to outputs by way of their operations.
            const WindowSetNode s = ops[size_t(gi)].to.isValid() ? ops[size_t(gi)].to : g;
            WindowSetNode keep = findNodeToKeep(s, ops, n);
            if (!keep.isValid() && firstInside.isValid()) keep = outputOf(ops, firstInside);
            if (!keep.isValid() || keep == v || !v.isValid()) continue;
            WindowSetNode anchor;
            // Climbs from the kept node to the direct child of v that contains it. If the kept
            // node is not below v, the anchor stays invalid and the old children are appended to
            // v.
            for (WindowSetNode a = keep; a.isValid(); a = a.parentNode()) {
                if (a.parentNode() == v) {
                    anchor = a;
                    break;
                }
            }
            copySubtreeInsertReconstruct(g, v, anchor, ops, keep);
        }
    }
}

// Checks the node and its whole subtree in pre-order, stopping at the next sibling. A node without
// an operation makes the answer false.
bool WindowSetMatcher::doAllNodesHaveOpKind(const WindowSetNode& node, TedOperationKind kind,
                                            const std::vector<TedOperation>& ops) const {
    const uint16_t end = node.next().isValid() ? node.next().getHandle() : WindowSet::kNone;
    WindowSet* set = node.getTree();
    for (uint16_t h = node.getHandle(); h != WindowSet::kNone && h != end; h = set->getNextPreOrder(h, node.getHandle())) {
        const int i = set->getData(h).opIndex;
        if (!validOp(ops, i) || ops[size_t(i)].kind != kind) return false;
    }
    return true;
}

} // namespace zr
