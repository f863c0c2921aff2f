/*
 * Works out how to turn a current window set into a target one and writes the answer as a single
 * output tree, with nodes flagged as new or deleted where they are not matched. init stores,
 * tidies and checks both sets; computeTransform then edits the main area first and wraps the side
 * layouts around the result, working outward. Within one transformSubtree run, opIndex ties
 * source, target and output nodes to their entry in the operation list, so the list and these
 * indices must change together.
 */
#include "window_manager/zr_windowset_matcher.h"

#include <algorithm>

namespace zr {

bool g_windowmatch_del_recon = true;
bool g_windowmatch_ins_recon = true;
// Governs two steps: moving deletions forward in the operation list in transformSubtree, and the
// reordering of the finished tree in computeTransform.
bool g_windowmatch_reorder = true;

using Kind = WindowSetNodeKind;
using Op = TedOperationKind;
using namespace windowset_edit;

namespace {

constexpr ZRID kOuterId = makeZRID("Outer");

// Gives an invalid node for an index of -1 or one past the list, so callers test the result before
// using it.
WindowSetNode outputOf(const std::vector<TedOperation>& ops, const WindowSetNode& node) {
    const int i = node.data().opIndex;
    return i >= 0 && i < int(ops.size()) ? ops[size_t(i)].output : WindowSetNode();
}

int opOf(const WindowSetNode& node) { return node.isValid() ? node.data().opIndex : -1; }

// Ignoring invalid nodes lets callers pass both sides of an operation, even when an insert has no
// source or a delete has no target.
void setOpIndex(const WindowSetNode& node, int i) {
    if (node.isValid()) node.data().opIndex = i;
}

// Both steps change the set in place, so callers hand in their own copy and leave the caller's set
// alone.
void bringIntoShape(WindowSet& set) {
    WindowSetMatcher::cleanup(set);
    WindowSetMatcher::normalize(set);
}

// What the edits need of a set brought into shape: one dock container, a
// child of the root, with the one main area below it (the side layouts are
// found on the way up from the main area to the dock, and the output is
// built along that path), no other node of those fixed kinds or of the
// root's (the script can neither delete nor move one, and nothing would
// build it), and windows that hold nothing. How its layouts delete
// themselves or where they lean is the set's own business: the edits take
// those values as they come.
bool walkable(WindowSet& set) {
    const WindowSetNode root = set.rootNode();
    const WindowSetNode dock = set.dockContainerNode();
    const WindowSetNode main = set.dockContainerMainNode();
    if (root.kind() != Kind::Root || !dock.isValid() || dock.kind() != Kind::DockContainer) return false;
    if (!(dock.parentNode() == root)) return false;
    if (!main.isValid() || main.kind() != Kind::DockContainerMain || main == dock || !isAncestorOf(dock, main))
        return false;
    for (WindowSetNode n = root.first(); n.isValid(); n = n.nextPreOrder()) {
        switch (n.kind()) {
        // The walk starts below the root, so a Root met here is a second one.
        case Kind::Root: return false;
        case Kind::DockContainer:
            if (!(n == dock)) return false;
            break;
        case Kind::DockContainerMain:
            if (!(n == main)) return false;
            break;
        case Kind::Window:
            if (n.childCount() != 0) return false;
            break;
        default: break;
        }
    }
    return true;
}

} // namespace

// Keeps just the address of the registry, which must therefore outlive the matcher;
// computeTransform reads it again for the costs.
WindowSetMatcher::WindowSetMatcher(const WindowSet& currentSet, const WindowSet& targetSet,
                                   const WindowRegistry& registry)
    : registry(&registry) {
    init(currentSet, targetSet);
}

// Also withdraws acceptance, so computeTransform returns -1 until init has taken in two usable
// sets.
void WindowSetMatcher::clear() {
    current.clear();
    target.clear();
    currentCosts = TreeCost();
    targetCosts = TreeCost();
    outputCosts = TreeCost();
    currentOuter.clear();
    targetOuter.clear();
    operations.clear();
    accepted = false;
}

// The members are cleared before the arguments are read, so neither argument may be this matcher's
// own current or target set.
void WindowSetMatcher::init(const WindowSet& currentSet, const WindowSet& targetSet) {
    clear();
    current = currentSet;
    target = targetSet;
    bringIntoShape(current);
    bringIntoShape(target);
    // Normalization completes a set that merely lacks its dock nodes; a set
    // the edits still cannot walk would send them through nodes that are
    // not there.
    accepted = walkable(current) && walkable(target);
}

// Applies to one set the test that init applies to both, so a caller can ask beforehand. A pair is
// accepted when each of its sets passes.
bool WindowSetMatcher::accepts(const WindowSet& set) {
    WindowSet copy = set;
    // Tidying deletes nodes, and with them their widgets: the copy has none.
    for (WindowSetNode n = copy.rootNode(); n.isValid(); n = n.nextPreOrder()) n.data().widget = nullptr;
    bringIntoShape(copy);
    return walkable(copy);
}

// Fills one output node from a pair. A live target supplies the data, and the source, if there is
// one, its widget; a source without a live target is copied and flagged deleted. With neither,
// output stays as it was.
void WindowSetMatcher::updateOutputNode(const WindowSetNode& from, const WindowSetNode& to, WindowSetNode& output) {
    WindowSetNodeData& o = output.data();
    if (to.isValid() && !isDeleted(to)) {
        o = to.data();
        resetExpansion(o);
        o.opIndex = -1;
        o.matchFlags = 0;
        if (!from.isValid()) {
            o.matchFlags |= windowset_match::kNew;
            return;
        }
        o.widget = from.data().widget.get();
        // A source still flagged new keeps that flag in the output and passes on its widget, but
        // its expansion is not taken over, so the reset values stand.
        if (isNew(from)) o.matchFlags |= windowset_match::kNew;
        else copyExpansion(o, from.data());
    } else if (from.isValid()) {
        o = from.data();
        o.opIndex = -1;
        o.matchFlags = windowset_match::kDeleted;
    }
}

namespace {

// Copies what lies below source, not source itself: output must already stand for it. If no node
// can be created, the copy at this level ends early.
void copyRecursive(const WindowSetNode& source, WindowSetNode& output, uint8_t flags) {
    for (WindowSetNode c = source.first(); c.isValid(); c = c.next()) {
        WindowSetNode n = newNode(*output.getTree());
        if (!n.isValid()) return;
        n.data() = c.data();
        n.data().opIndex = -1;
        n.data().matchFlags = flags;
        appendTo(output, n);
        copyRecursive(c, n, flags);
    }
}

} // namespace

void WindowSetMatcher::copyAsInsertRecursive(const WindowSetNode& to, WindowSetNode& output) {
    copyRecursive(to, output, windowset_match::kNew);
}

void WindowSetMatcher::copyAsDeleteRecursive(const WindowSetNode& from, WindowSetNode& output) {
    copyRecursive(from, output, windowset_match::kDeleted);
}

// Keeps siblings ascending by opIndex, provided they already are. Among children 2 and 5, a node
// with index 4 lands between them, and one with index 5 goes after the existing 5.
void WindowSetMatcher::insertNodeOrderOperationId(WindowSetNode& parent, WindowSetNode& node) {
    for (WindowSetNode c = parent.first(); c.isValid(); c = c.next()) {
        if (c.data().opIndex > node.data().opIndex) {
            insertBefore(c, node);
            return;
        }
    }
    appendTo(parent, node);
}

// Returns -1 without touching output if the sets were not accepted. Otherwise the result is the
// distance for the main area alone; edits to the side layouts are not added to it.
double WindowSetMatcher::computeTransform(WindowSet& output, bool keepEmpty) {
    if (!accepted) return -1;
    output.setName(target.getName().view());
    currentCosts.calculate(current, false, *registry);
    targetCosts.calculate(target, false, *registry);
    // The outer trees are built from the costs, so both cost tables have to be calculated first.
    currentOuter.init(current, currentCosts);
    targetOuter.init(target, targetCosts);
    WindowSetNode dock = newNode(output);
    updateOutputNode(current.dockContainerNode(), target.dockContainerNode(), dock);
    appendTo(output.rootNode(), dock);
    output.setDockContainer(dock);
    WindowSetNode main = newNode(output);
    updateOutputNode(current.dockContainerMainNode(), target.dockContainerMainNode(), main);
    // The main node needs its parent before transformOuterLayouts runs, because the first wrapper
    // takes its place in that parent.
    appendTo(dock, main);
    output.setDockContainerMain(main);
    const double distance =
        transformSubtree(current.dockContainerMainNode(), target.dockContainerMainNode(), main, operations);
    transformOuterLayouts(output);
    outputCosts.calculate(output, true, *registry);
    WindowSetNode root = output.rootNode();
    if (g_windowmatch_reorder) reorderSubtreeRecursive(root);
    if (!keepEmpty) cleanupRecursive(root);
    updateDescendantsInfoRecursive(root);
    return distance;
}

// For callers that don't need the operations. The list is dropped on return, so indices left in
// the nodes no longer lead to a list the caller can reach.
double WindowSetMatcher::transformSubtree(const WindowSetNode& from, const WindowSetNode& to, WindowSetNode& output) {
    std::vector<TedOperation> ops;
    return transformSubtree(from, to, output, ops);
}

// If one side is missing, the other is copied whole and the distance is 0. Otherwise a first pass
// builds matched and inserted nodes in target order, and a second fits the deleted ones in between
// them.
double WindowSetMatcher::transformSubtree(const WindowSetNode& from, const WindowSetNode& to, WindowSetNode& output,
                                          std::vector<TedOperation>& ops) {
    if (!from.isValid()) {
        copyAsInsertRecursive(to, output);
        return 0;
    }
    if (!to.isValid()) {
        copyAsDeleteRecursive(from, output);
        return 0;
    }
    const double distance = calculateEdits(from, to, currentCosts, targetCosts, ops);
    if (ops.empty()) return distance;
    WindowSet& out = *output.getTree();
    const int count = int(ops.size());
    // The last operation stands for the pair from and to themselves, and its output is the node
    // the caller passed in. Both passes therefore start at count - 2.
    setOpIndex(from, count - 1);
    setOpIndex(to, count - 1);
    setOpIndex(output, count - 1);
    ops.back().output = output;

    // Running downward relies on a parent's operation coming after those of its children, so that
    // the parent's output exists when a child looks it up. Prepending then restores sibling order:
    // child 1 goes in first, and child 0 lands before it.
    for (int i = count - 2; i >= 0; --i) {
        TedOperation& op = ops[size_t(i)];
        const WindowSetNode n = newNode(out);
        if (!n.isValid()) return distance;
        op.output = n;
        WindowSetNodeData& d = n.data();
        // A deleted node has no parent in the target, so it stays unattached until the second
        // pass.
        if (op.kind == Op::Delete) {
            d = op.from.data();
            d.matchFlags = windowset_match::kDeleted;
            d.opIndex = i;
            setOpIndex(op.from, i);
        } else {
            d = op.to.data();
            d.opIndex = -1;
            d.matchFlags = 0;
            if (op.kind == Op::Insert) {
                resetExpansion(d);
                d.widget = nullptr;
                d.matchFlags = windowset_match::kNew;
            } else {
                d.widget = op.from.data().widget.get();
                copyExpansion(d, op.from.data());
                setOpIndex(op.from, i);
                // With fewer than two children the target's axis arranges nothing, while the
                // output may still receive deleted siblings. If three children shrink to one, the
                // source's axis keeps them lined up as before.
                if (op.to.childCount() < 2 && op.from.childCount() > 1) d.axis = op.from.data().axis;
            }
            d.opIndex = i;
            setOpIndex(op.to, i);
            const WindowSetNode parent = outputOf(ops, op.to.parentNode());
            if (parent.isValid()) prependTo(parent, n);
        }
        if (d.kind == Kind::DockContainerMain) out.setDockContainerMain(n);
    }

    for (int i = count - 2; i >= 0; --i) {
        if (ops[size_t(i)].kind != Op::Delete) continue;
        WindowSetNode n = ops[size_t(i)].output;
        const WindowSetNode fromParent = ops[size_t(i)].from.parentNode();
        const int parentOp = opOf(fromParent);
        if (parentOp < 0 || parentOp >= count) continue;
        WindowSetNode t0 = ops[size_t(parentOp)].output;
        // Children of a deleted node are placed beside it, under its output parent, rather than
        // inside it.
        if (ops[size_t(parentOp)].kind == Op::Delete && t0.parentNode().isValid()) t0 = t0.parentNode();
        WindowSetNode t = t0;
        // Finds the nearest earlier operation that is not a delete, and uses its parent if that
        // lies deeper than t0. With 0 = match a, 1 = delete b, 2 = insert P around a, 3 = root, b
        // goes into P right after a instead of under the root.
        int j = i - 1;
        while (j >= 0 && ops[size_t(j)].kind == Op::Delete) --j;
        int place = -1;
        if (j >= 0) {
            WindowSetNode m = ops[size_t(j)].output.parentNode();
            if (m.isValid() && opOf(m) < opOf(t)) {
                t = m;
                const int mOp = opOf(m);
                if (ops[size_t(j)].kind == Op::Insert && mOp >= 0 && mOp < count &&
                    ops[size_t(mOp)].kind == Op::Insert) {
                    bool mark = false;
                    // The neighbour is an inserted node in an inserted parent, so the deleted node
                    // should not split that new group. The search runs back to where the inserted
                    // run begins, climbing to outer parents on the way but no higher than t0, and
                    // place becomes the index just after the operation that ends it.
                    for (int k = j - 1;; --k) {
                        if (k < 0) {
                            place = 0;
                            break;
                        }
                        if (ops[size_t(k)].kind == Op::Delete) {
                            place = k + 1;
                            break;
                        }
                        const WindowSetNode u = ops[size_t(k)].output.parentNode();
                        if (opOf(m) < opOf(u)) {
                            m = opOf(u) < opOf(t0) ? u : t0;
                            if (m == t0 || ops[size_t(k)].kind != Op::Insert) {
                                place = k + 1;
                                break;
                            }
                            mark = true;
                        } else if (ops[size_t(k)].kind != Op::Insert) {
                            if (mark || opOf(u) < opOf(m)) place = k + 1;
                            break;
                        }
                    }
                    t = m;
                }
            }
        }
        if (place >= 0 && place < i && g_windowmatch_reorder) {
            // Moves the deletion to place and shifts those between up by one, so all their indices
            // are rewritten. With 0 = insert x, 1 = delete b, 2 = insert P around x, 3 = root, b
            // moves to 0 and x to 1; when b comes up again it has no earlier neighbour and lands
            // under the root before P.
            std::rotate(ops.begin() + place, ops.begin() + i, ops.begin() + i + 1);
            for (int q = place; q <= i; ++q) {
                const TedOperation& moved = ops[size_t(q)];
                setOpIndex(moved.output, q);
                setOpIndex(moved.from, q);
                setOpIndex(moved.to, q);
            }
            ++i; // the operation now at i is handled next
            continue;
        }
        insertNodeOrderOperationId(t, n);
    }
    if (g_windowmatch_del_recon) reconstructDeleteSubtrees(ops);
    if (g_windowmatch_ins_recon) reconstructInsertSubtrees(ops);
    return distance;
}

void WindowSetMatcher::transformOuterLayouts(WindowSet& output) {
    std::vector<TedOuterOperation> ops;
    calculateOuterEdits(currentOuter, targetOuter, currentCosts, targetCosts, ops);
    // The last operation is not laid out by the loop below, so a list of one leaves nothing to
    // place.
    if (ops.size() < 2) return;
    WindowSetNode wrapper;
    int previousSide = -1;
    int previousAxis = -1;
    // Maps an outer tree node back to its window set node; a missing tree, set or handle (0xFFFF)
    // gives an invalid node, which the calls below read as "no such side".
    auto setNodeOf = [](const OuterTreeNode& n) {
        if (n.tree == nullptr || n.handle == 0xFFFF || n.tree->getSet() == nullptr) return WindowSetNode();
        const uint16_t h = n.tree->getData(n.handle).node;
        return h == 0xFFFF ? WindowSetNode() : WindowSetNode(n.tree->getSet(), h);
    };
    for (size_t i = 0; i + 1 < ops.size(); ++i) {
        const TedOuterOperation& op = ops[i];
        WindowSetNode n = newNode(output);
        if (!n.isValid()) return;
        const WindowSetNode from = setNodeOf(op.from);
        const WindowSetNode to = setNodeOf(op.to);
        updateOutputNode(from, to, n);
        const OuterTreeNode& sideNode = op.to.tree != nullptr ? op.to : op.from;
        const OuterSide side = sideNode.tree->getData(sideNode.handle).side;
        const int axis = side == OuterSide::Top || side == OuterSide::Bottom ? 1 : 0;
        // A wrapper holds the core and at most one layout on either side of it. Left, Right, Top
        // gives one wrapper with left, main, right, then a second along the other axis with top
        // above the first. A repeated side also opens a new wrapper, further out.
        if (!wrapper.isValid() || axis != previousAxis || int(side) == previousSide || wrapper.childCount() >= 3) {
            WindowSetNode core = wrapper.isValid() ? wrapper : output.dockContainerMainNode();
            wrapper = adoptNodeAndReplaceInParent(core, LayoutAxis(axis), AutoDelete::One);
            if (!wrapper.isValid()) return;
            wrapper.data().regId = kOuterId;
        }
        previousAxis = axis;
        previousSide = int(side);
        n.data().opIndex = -1;
        // The operation's kind has the last word here and replaces the flags updateOutputNode set.
        n.data().matchFlags = op.kind == Op::Insert   ? windowset_match::kNew
                              : op.kind == Op::Delete ? windowset_match::kDeleted
                                                      : 0;
        // The core is already in the wrapper, so appending puts a layout to its right or below,
        // and prepending to its left or above.
        if (side == OuterSide::Right || side == OuterSide::Bottom) appendTo(wrapper, n);
        else prependTo(wrapper, n);
        // Each side layout gets its own operation list, so its indices start from 0 again and are
        // unrelated to those of the main area.
        transformSubtree(from, to, n);
    }
}

} // namespace zr
