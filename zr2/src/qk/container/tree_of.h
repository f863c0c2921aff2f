#pragma once

#include "qk/container/block_config.h"
#include "qk/container/stable_dyn_handle_data_allocator.h"
#include "qk/container/tree_node_links.h"

#include <cstdint>

namespace qk {

// The node store of every pooled handle tree.
using TreeNodePool = StableDynHandleDataAllocator<TreeNodeLinks<uint16_t>, uint16_t, BlockConfig{256, 9}>;

// Ordered tree whose nodes are 16-bit handles into a node store; structure
// lives in link records, payload (if any) in parallel arrays indexed by the
// same handle. Derived is the concrete tree class, NodeView its node view.
// Child indices are kept on the cheap paths and otherwise marked stale and
// renumbered lazily. Only the sibling arguments of the insertions and the
// nodes of isAncestorOf/lowestCommonAncestorOut are checked; other
// operations expect live handles in the described state. One thread only.
template <typename Derived, typename NodeView, typename Store = TreeNodePool>
class TreeOf {
public:
    using Handle = uint16_t;
    using Links = TreeNodeLinks<Handle>;
    static constexpr Handle kNone = kInvalidHandle;

    TreeOf() { root = store.alloc(); }

    Handle getRoot() const { return root; }
    NodeView node(Handle h) { return NodeView(static_cast<Derived*>(this), h); }
    NodeView rootNode() { return node(root); }

    Links& links(Handle h) { return store[h]; }
    const Links& links(Handle h) const { return store[h]; }
    bool isLive(Handle h) const { return h != kNone && store.isValid(h); }
    Store& getStore() { return store; }
    const Store& getStore() const { return store; }

    Handle parentOf(Handle h) const { return store[h].parent; }
    Handle firstChildOf(Handle h) const { return store[h].firstChild; }
    Handle lastChildOf(Handle h) const { return store[h].lastChild; }
    Handle nextSiblingOf(Handle h) const { return store[h].nextSibling; }
    Handle prevSiblingOf(Handle h) const { return store[h].prevSibling; }
    uint16_t childCountOf(Handle h) const { return store[h].childCount; }

    // A freshly allocated, unlinked node; kNone when the store is full.
    Handle allocHandle() { return store.alloc(); }

    void clear() {
        if (store.getSize() > 0) store.resetHandles();
        root = store.alloc();
    }

    void insertChildBefore(Handle parent, Handle node, Handle before) {
        if (!isLive(before)) {
            appendChild(parent, node);
            return;
        }
        Links& n = store[node];
        Links& b = store[before];
        Links& p = store[parent];
        const Handle oldPrev = b.prevSibling;
        n.prevSibling = oldPrev;
        n.nextSibling = before;
        n.parent = parent;
        b.prevSibling = node;
        p.stale = 1;
        if (oldPrev == kNone) p.firstChild = node;
        else store[oldPrev].nextSibling = node;
        ++p.childCount;
    }

    void insertChildAfter(Handle parent, Handle node, Handle after) {
        if (!isLive(after)) {
            prependChild(parent, node);
            return;
        }
        Links& n = store[node];
        Links& a = store[after];
        Links& p = store[parent];
        const Handle oldNext = a.nextSibling;
        n.nextSibling = oldNext;
        n.prevSibling = after;
        n.parent = parent;
        a.nextSibling = node;
        if (oldNext == kNone) {
            p.lastChild = node;
            n.indexInParent = p.childCount;
        } else {
            p.stale = 1;
            store[oldNext].prevSibling = node;
        }
        ++p.childCount;
    }

    // Unlinks node from its parent (taken from the node's own link) and its
    // siblings. A parent left with at most one child has valid indices.
    void removeChild(Handle, Handle node) {
        Links& n = store[node];
        const Handle parent = n.parent;
        const Handle prev = n.prevSibling;
        const Handle next = n.nextSibling;
        n.nextSibling = kNone;
        n.prevSibling = kNone;
        n.parent = kNone;
        Links& p = store[parent];
        if (p.firstChild == node) p.firstChild = next;
        else store[prev].nextSibling = next;
        if (p.lastChild == node) {
            p.lastChild = prev;
            if (p.stale && p.childCount <= 2) {
                p.stale = 0;
                if (prev != kNone) store[prev].indexInParent = 0;
            }
        } else {
            store[next].prevSibling = prev;
            if (p.childCount <= 2) {
                p.stale = 0;
                store[next].indexInParent = 0;
            } else {
                p.stale = 1;
            }
        }
        --p.childCount;
    }

    uint16_t getIndexInParent(Handle node) {
        const Handle parent = store[node].parent;
        if (parent == kNone) return 0;
        Links& p = store[parent];
        if (!p.stale) return store[node].indexInParent;
        uint16_t position = 0;
        uint16_t found = 0;
        for (Handle c = p.firstChild; c != kNone; c = store[c].nextSibling) {
            if (c == node) found = position;
            store[c].indexInParent = position++;
        }
        p.stale = 0;
        return found;
    }

    // Pre-order successor that does not leave subtreeRoot's subtree (kNone
    // for the whole tree); node must lie strictly inside that subtree.
    Handle getNextPreOrder(Handle node, Handle subtreeRoot) const {
        const Links& n = store[node];
        if (n.firstChild != kNone) return n.firstChild;
        if (n.nextSibling != kNone) return n.nextSibling;
        Handle up = n.parent;
        while (up != kNone && up != subtreeRoot) {
            const Links& u = store[up];
            if (u.nextSibling != kNone) return u.nextSibling;
            up = u.parent;
        }
        return kNone;
    }

    bool isAncestorOf(Handle ancestor, Handle node) const {
        if (!isLive(ancestor) || !isLive(node)) return false;
        for (Handle walk = node; walk != kNone; walk = store[walk].parent) {
            if (walk == ancestor) return true;
        }
        return false;
    }

    // Deepest node that is an ancestor of both (kNone if they share none).
    // On return a and b hold the child of that node on their own side's
    // path; a side that did not climb at all keeps its input.
    Handle lowestCommonAncestorOut(Handle& a, Handle& b) const {
        if (a == b) return a;
        if (!isLive(a) || !isLive(b)) return kNone;
        Handle x = a, y = b;
        int depthX = depthOf(x), depthY = depthOf(y);
        for (; depthX > depthY; --depthX) {
            a = x;
            x = store[x].parent;
        }
        for (; depthY > depthX; --depthY) {
            b = y;
            y = store[y].parent;
        }
        while (x != y) {
            if (x == kNone || y == kNone) return kNone;
            a = x;
            b = y;
            x = store[x].parent;
            y = store[y].parent;
        }
        return x;
    }

    void deleteAllChildrenRecursive(Handle node) {
        Handle child = store[node].firstChild;
        while (child != kNone) {
            const Handle following = store[child].nextSibling;
            deleteAllChildrenRecursive(child);
            store[child].unlink();
            store.free(child);
            child = following;
        }
        clearChildren(node);
    }

    // Frees node and everything below it.
    void deleteNode(Handle node) {
        Derived& self = static_cast<Derived&>(*this);
        self.deleteAllChildrenRecursive(node);
        if (store[node].parent != kNone) removeChild(store[node].parent, node);
        self.releaseNode(node);
    }

    // Makes the unlinked child the only child of node and moves node's
    // former children, in order, under child.
    void insertAndAdoptChildren(Handle node, Handle child) {
        Links& n = store[node];
        Links& c = store[child];
        c.firstChild = n.firstChild;
        c.lastChild = n.lastChild;
        c.childCount = n.childCount;
        c.parent = node;
        c.indexInParent = 0;
        c.stale = 0;
        n.firstChild = child;
        n.lastChild = child;
        n.childCount = 1;
        n.stale = 0;
        uint16_t index = 0;
        for (Handle g = c.firstChild; g != kNone; g = store[g].nextSibling) {
            store[g].parent = child;
            store[g].indexInParent = index++;
        }
    }

    // How a node leaves the store; data trees also reset its data.
    void releaseNode(Handle node) {
        store[node].unlink();
        store.free(node);
    }

protected:
    void clearChildren(Handle node) {
        Links& n = store[node];
        n.firstChild = kNone;
        n.lastChild = kNone;
        n.childCount = 0;
    }

    Store store;
    Handle root = kNone;

private:
    void appendChild(Handle parent, Handle node) {
        Links& n = store[node];
        Links& p = store[parent];
        const Handle oldLast = p.lastChild;
        n.parent = parent;
        n.prevSibling = oldLast;
        n.indexInParent = p.childCount;
        p.lastChild = node;
        if (oldLast == kNone) p.firstChild = node;
        else store[oldLast].nextSibling = node;
        ++p.childCount;
    }

    void prependChild(Handle parent, Handle node) {
        Links& n = store[node];
        Links& p = store[parent];
        const Handle oldFirst = p.firstChild;
        n.parent = parent;
        n.nextSibling = oldFirst;
        n.indexInParent = 0;
        p.firstChild = node;
        if (oldFirst == kNone) {
            p.lastChild = node;
        } else {
            store[oldFirst].prevSibling = node;
            p.stale = 1;
        }
        ++p.childCount;
    }

    int depthOf(Handle h) const {
        int depth = 0;
        for (Handle up = store[h].parent; up != kNone; up = store[up].parent) ++depth;
        return depth;
    }
};

// A node of a handle tree in object form: the tree and a handle. Concrete
// trees derive their node classes from it; an empty view has no tree.
template <typename Tree, typename Derived>
class TreeNodeOf {
public:
    using Handle = uint16_t;

    TreeNodeOf() = default;
    TreeNodeOf(Tree* tree, Handle handle) : tree(tree), handle(handle) {}

    Tree* getTree() const { return tree; }
    Handle getHandle() const { return handle; }
    bool isValid() const { return tree != nullptr && handle != kInvalidHandle; }

    Derived parent() const { return Derived(tree, tree->parentOf(handle)); }
    Derived firstChild() const { return Derived(tree, tree->firstChildOf(handle)); }
    Derived nextSibling() const { return Derived(tree, tree->nextSiblingOf(handle)); }
    Derived nextPreOrder() const { return Derived(tree, tree->getNextPreOrder(handle, kInvalidHandle)); }

    void insertChildBefore(const Derived& child, const Derived& before) {
        const Handle beforeHandle = before.getTree() != nullptr ? before.getHandle() : kInvalidHandle;
        tree->insertChildBefore(handle, child.getHandle(), beforeHandle);
    }
    void insertAndAdoptChildren(const Derived& child) { tree->insertAndAdoptChildren(handle, child.getHandle()); }

    bool operator==(const TreeNodeOf& other) const { return tree == other.tree && handle == other.handle; }

protected:
    Tree* tree = nullptr;
    Handle handle = kInvalidHandle;
};

} // namespace qk
