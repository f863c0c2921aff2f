// Bringing window sets into one shape before matching, tidying them after,
// and the small structural edits both use.
#include "window_manager/zr_windowset_matcher.h"

#include "zr/widget/zr_widget.h"

namespace zr {

using Kind = WindowSetNodeKind;
using namespace windowset_edit;

namespace {

constexpr ZRID kOuterId = makeZRID("Outer");

bool isContainerKind(Kind k) {
    return k == Kind::DockContainer || k == Kind::DockContainerMain || k == Kind::ContainerWindow ||
           k == Kind::Layout;
}

// The new layout is not linked anywhere yet, and is invalid when the set has no node left; callers
// test for that before touching its data.
WindowSetNode makeLayout(WindowSet& set, LayoutAxis axis, WindowSetNodeData::AutoDelete autoDelete) {
    const WindowSetNode l = newNode(set);
    if (!l.isValid()) return l;
    WindowSetNodeData& d = l.data();
    d.kind = Kind::Layout;
    d.autoDelete = autoDelete;
    d.gravity = Gravity::All;
    d.axis = axis;
    return l;
}

// Moves every child of `from`, in order, to the end of `to`.
void moveChildrenToEnd(const WindowSetNode& from, const WindowSetNode& to) {
    // The next sibling is read before the child is unlinked, since afterwards the child no longer
    // leads to it.
    for (WindowSetNode c = from.first(); c.isValid();) {
        const WindowSetNode following = c.next();
        unlink(c);
        appendTo(to, c);
        c = following;
    }
}

// Frees a node and its subtree without touching any widget.
void dropNode(const WindowSetNode& node) { node.getTree()->deleteSubtree(node); }

} // namespace

namespace windowset_edit {

// Gives the slot default data whatever it held before. The node has no parent until the caller
// links it.
WindowSetNode newNode(WindowSet& set) {
    const uint16_t h = set.allocNode();
    if (h == WindowSet::kNone) return {};
    set.getData(h) = WindowSetNodeData();
    return WindowSetNode(&set, h);
}

void resetExpansion(WindowSetNodeData& d) {
    d.expansionX = d.expansionY = WindowSetNodeData::kUnsetExpansion;
    d.gapDragScale = d.animValue = 1.0;
    d.animProgress = 0;
    d.parentAxis = 0;
    d.animating = d.animFlag = 0;
}

void copyExpansion(WindowSetNodeData& to, const WindowSetNodeData& from) {
    to.expansionX = from.expansionX;
    to.expansionY = from.expansionY;
    to.gapDragScale = from.gapDragScale;
    to.animValue = from.animValue;
    to.animProgress = from.animProgress;
    to.parentAxis = from.parentAxis;
    to.animating = from.animating;
    to.animFlag = from.animFlag;
}

// Does nothing for a node without a parent. The insert helpers below do not unlink, so a node that
// already has a place goes through here first.
void unlink(const WindowSetNode& node) {
    WindowSet* set = node.getTree();
    const uint16_t parent = set->parentOf(node.getHandle());
    if (parent != WindowSet::kNone) set->removeChild(parent, node.getHandle());
}

// With kNone as the sibling, inserting "before" means at the end of the list, and in prependTo
// inserting "after" means at the start.
void appendTo(const WindowSetNode& parent, const WindowSetNode& node) {
    parent.getTree()->insertChildBefore(parent.getHandle(), node.getHandle(), WindowSet::kNone);
}

void prependTo(const WindowSetNode& parent, const WindowSetNode& node) {
    parent.getTree()->insertChildAfter(parent.getHandle(), node.getHandle(), WindowSet::kNone);
}

void insertBefore(const WindowSetNode& sibling, const WindowSetNode& node) {
    sibling.getTree()->insertChildBefore(sibling.parentNode().getHandle(), node.getHandle(), sibling.getHandle());
}

void insertAfter(const WindowSetNode& sibling, const WindowSetNode& node) {
    sibling.getTree()->insertChildAfter(sibling.parentNode().getHandle(), node.getHandle(), sibling.getHandle());
}

bool isAncestorOf(const WindowSetNode& ancestor, const WindowSetNode& node) {
    return ancestor.isValid() && node.isValid() && ancestor.getTree() == node.getTree() &&
           node.getTree()->isAncestorOf(ancestor.getHandle(), node.getHandle());
}

bool isNew(const WindowSetNode& n) { return (n.data().matchFlags & windowset_match::kNew) != 0; }
bool isDeleted(const WindowSetNode& n) { return (n.data().matchFlags & windowset_match::kDeleted) != 0; }

} // namespace windowset_edit

// Puts a layout between the node and its children: node [a, b] becomes node [layout [a, b]]. The
// layout starts with the node's expansion so that it fills the same share.
WindowSetNode WindowSetMatcher::insertIntoAndTakeChildren(WindowSetNode& node, LayoutAxis axis,
                                                          AutoDelete autoDelete) {
    WindowSet& set = *node.getTree();
    const WindowSetNode l = makeLayout(set, axis, autoDelete);
    if (!l.isValid()) return l;
    l.data().expansionX = node.data().expansionX;
    l.data().expansionY = node.data().expansionY;
    node.insertAndAdoptChildren(l);
    return l;
}

// Wraps one node in a layout that takes over its place, rectangle, drag scale and expansion state.
// Siblings [a, node, b] become [a, layout [node], b].
WindowSetNode WindowSetMatcher::adoptNodeAndReplaceInParent(WindowSetNode& node, LayoutAxis axis,
                                                            AutoDelete autoDelete) {
    WindowSet& set = *node.getTree();
    const WindowSetNode l = makeLayout(set, axis, autoDelete);
    if (!l.isValid()) return l;
    WindowSetNodeData& n = node.data();
    l.data().rect = n.rect;
    l.data().dragScale = n.dragScale;
    copyExpansion(l.data(), n);
    n.dragScale = 1.0;
    // The reset clears the animation and gap state that has moved to the layout, but the node's
    // own expansion is carried across it.
    const double x = n.expansionX, y = n.expansionY;
    resetExpansion(n);
    n.expansionX = x;
    n.expansionY = y;
    // The layout goes in while the node is still linked, because insertAfter finds the parent
    // through the node. Unlinking first would lose the place.
    insertAfter(node, l);
    unlink(node);
    appendTo(l, node);
    return l;
}

void WindowSetMatcher::deleteNode(WindowSetNode& node) {
    if (ZRWidget* widget = node.data().widget.get()) {
        widget->die();
        // Still there (kept for a fade, say): it goes now, so no widget
        // outlives its node. A deletion queue holds it weakly.
        if (ZRWidget* survivor = node.data().widget.get()) delete survivor;
    }
    dropNode(node);
}

// Applies the node's autoDelete rule, which covers layouts and tabs that have a parent. An empty
// one goes unless it is set to Never; one with a single child also stays under Zero, and is
// otherwise replaced by that child.
void WindowSetMatcher::nodeAutoDelete(WindowSetNode& node) {
    const WindowSetNodeData& d = node.data();
    if (d.kind != Kind::Layout && d.kind != Kind::Tabs) return;
    if (!node.parentNode().isValid() || d.autoDelete == AutoDelete::Never) return;
    const int count = node.childCount();
    if (!(count == 0 || (count == 1 && d.autoDelete != AutoDelete::Zero))) return;
    if (count == 1) {
        // The child steps into the node's place and inherits its expansion and drag scale. It has
        // to be moved out before deleteNode, which frees the whole subtree.
        const WindowSetNode only = node.first();
        unlink(only);
        insertBefore(node, only);
        copyExpansion(only.data(), d);
        only.data().dragScale = d.dragScale;
    }
    deleteNode(node);
}

void WindowSetMatcher::cleanup(WindowSet& set) {
    WindowSetNode root = set.rootNode();
    cleanupRecursive(root);
}

// Works bottom up: each child is cleaned, then possibly removed, and only then is the node checked
// for a single layout child it can absorb.
void WindowSetMatcher::cleanupRecursive(WindowSetNode& node) {
    WindowSetNode k = node.first();
    while (k.isValid()) {
        // Read now because nodeAutoDelete may free k.
        WindowSetNode s = k.next();
        cleanupRecursive(k);
        if (s.isValid() && k.kind() == Kind::Window && s.kind() == Kind::Window &&
            k.data().regId == s.data().regId) {
            // A window leaving right beside a new one with the same id is really the same window
            // staying. The leaving node is kept, its deleted mark cleared, and the new node
            // dropped, so the widget it may hold survives.
            if (isDeleted(k) && isNew(s) && !isDeleted(s)) {
                k.data().matchFlags &= uint8_t(~windowset_match::kDeleted);
                const WindowSetNode following = s.next();
                dropNode(s);
                s = following;
            } else if (isDeleted(s) && isNew(k) && !isDeleted(k)) {
                s.data().matchFlags &= uint8_t(~windowset_match::kDeleted);
                dropNode(k);
                // k has just been freed, so the loop goes straight on with s and must not reach
                // nodeAutoDelete for k.
                k = s;
                continue;
            }
        }
        nodeAutoDelete(k);
        k = s;
    }
    if (node.childCount() != 1) return;
    WindowSetNode only = node.first();
    const bool dockNode = node.kind() == Kind::DockContainer || node.kind() == Kind::DockContainerMain;
    // A dock node keeps a layout that holds several children, the shape normalize gives it; other
    // nodes absorb their only layout.
    if (only.kind() != Kind::Layout || (dockNode && only.childCount() > 1)) return;
    // The axis moves up with the children, or they would be laid out along the wrong one.
    node.data().axis = only.data().axis;
    moveChildrenToEnd(only, node);
    deleteNode(only);
}

// Brings a set into one shape in three steps: contents of containers go into layouts, the dock
// containers are created and the layouts between them are flattened, and finally both dock
// containers get a layout along X as their only child.
void WindowSetMatcher::normalize(WindowSet& set) {
    for (uint16_t h = set.getRoot(); h != WindowSet::kNone; h = set.getNextPreOrder(h, WindowSet::kNone)) {
        WindowSetNode node(&set, h);
        WindowSetNodeData& d = node.data();
        if (d.kind > Kind::Window) continue;
        if (isContainerKind(d.kind) && node.childCount() > 0) {
            if (d.kind == Kind::Layout && d.gravity == Gravity::All) {
                // A full-gravity layout with several children is the one container whose axis
                // matters, so it is left alone. The other nodes this pass handles end with axis X,
                // which keeps meaningless axis differences out of the comparison.
                if (node.childCount() > 1) continue;
            } else if (!(node.childCount() == 1 && node.first().kind() == Kind::Layout)) {
                // The old axis is handed to the new layout before the node's own is reset. The
                // walk is pre-order, so it meets that layout next and keeps its axis if it has
                // several children.
                insertIntoAndTakeChildren(node, d.axis, AutoDelete::One);
            }
        }
        node.data().axis = LayoutAxis::X;
    }
    auto addDockNode = [&](const WindowSetNode& parent, Kind kind) {
        const WindowSetNode n = newNode(set);
        WindowSetNodeData& d = n.data();
        d.kind = kind;
        d.autoDelete = AutoDelete::Never;
        d.gravity = Gravity::All;
        d.matchFlags = windowset_match::kNew;
        appendTo(parent, n);
        return n;
    };
    // The order matters: a missing main container is added under the dock container, which
    // therefore has to exist first.
    if (set.getDockContainer() == WindowSet::kNone) set.setDockContainer(addDockNode(set.rootNode(), Kind::DockContainer));
    if (set.getDockContainerMain() == WindowSet::kNone)
        set.setDockContainerMain(addDockNode(set.dockContainerNode(), Kind::DockContainerMain));

    // Layouts enclosing the main container share one id, so they pair with their counterparts in
    // another set and not with ordinary layouts.
    for (WindowSetNode p = set.dockContainerMainNode().parentNode(); p.isValid() && p.kind() == Kind::Layout;
         p = p.parentNode())
        p.data().regId = kOuterId;

    const WindowSetNode dock = set.dockContainerNode();
    WindowSetNode d = set.dockContainerMainNode();
    // Climbs from the main container to the dock container, looking at d, its parent p and its
    // grandparent g, and removes levels that add nothing.
    for (;;) {
        WindowSetNode p = d.parentNode();
        if (!p.isValid() || p == dock) break;
        const WindowSetNode g = p.parentNode();
        if (!g.isValid()) break;
        if (p.data().axis == g.data().axis) {
            // With p and g on the same axis, g [side, p [d, x]] becomes g [p [side, d, x]]. The
            // order on screen is the same, but the neighbour now sits beside d, and g may be left
            // with p alone. The other branch mirrors this for a neighbour after p.
            if (d == p.first() && d.next().isValid() && p.prev().isValid() && !p.next().isValid()) {
                const WindowSetNode side = p.prev();
                unlink(side);
                prependTo(p, side);
            } else if (d == p.last() && d.prev().isValid() && p.next().isValid() && !p.prev().isValid()) {
                const WindowSetNode side = p.next();
                unlink(side);
                appendTo(p, side);
            }
        }
        // An only child p is folded into g, which takes its children and axis. The dock container
        // does not absorb a p with several children. After folding, d stays put, as it now has g
        // as its parent and must be looked at again.
        if (g.childCount() == 1 && !(g == dock && p.childCount() != 1)) {
            moveChildrenToEnd(p, g);
            g.data().axis = p.data().axis;
            dropNode(p);
            continue;
        }
        d = p;
    }

    for (WindowSetNode n : {set.dockContainerNode(), set.dockContainerMainNode()}) {
        const bool outer = n == set.dockContainerNode();
        if (n.childCount() > 1) {
            const WindowSetNode l = insertIntoAndTakeChildren(n, n.data().axis, AutoDelete::One);
            if (outer && l.isValid()) l.data().regId = kOuterId;
        }
        // Also reached after the step above, which leaves one child. If that is not a layout along
        // X it gets one around it, so a layout on the other axis ends up as dock [X layout
        // [layout]].
        if (n.childCount() == 1) {
            WindowSetNode c = n.first();
            if (!(c.kind() == Kind::Layout && c.data().axis == LayoutAxis::X)) {
                const WindowSetNode l = adoptNodeAndReplaceInParent(c, LayoutAxis::X, AutoDelete::One);
                if (outer && l.isValid()) l.data().regId = kOuterId;
            }
        }
    }
}

} // namespace zr
