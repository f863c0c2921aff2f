/*
 * Answers questions of order and ancestry about item indexes by asking their sources for parents,
 * siblings and children. The walks are stateless: each step reads the source again, and an invalid
 * index marks both a bad argument and the end of a walk. Pre-order steps are the base of the
 * interactable searches, and lowestCommonAncestorOut is the base of comesAfter. Most steps go
 * through the source of the index just reached, not that of the starting item.
 */
#include "zr/model/item_source.h"

namespace zr {

namespace {

ItemIndex parentOf(const ItemIndex& i) {
    return i.isValid() ? i.source->getIndexParent(i) : ItemIndex::kInvalidIndex;
}

// The deepest last descendant of index, or index itself without children.
ItemIndex deepestLast(ItemIndex index) {
    for (ItemIndex c = index.source->getIndexLastChild(index); c.isValid(); c = c.source->getIndexLastChild(c))
        index = c;
    return index;
}

// Needs a valid index, as the source is used unchecked; callers test isValid first.
bool interactable(const ItemIndex& i) { return (i.source->getFlags(i) & kItemNotInteractableMask) == 0; }

// Counts ancestors: 0 for an item without a parent, 1 for its children.
int depthOf(const ItemIndex& i) {
    int d = 0;
    for (ItemIndex p = parentOf(i); p.isValid(); p = parentOf(p)) ++d;
    return d;
}

} // namespace

// Tries the first child, then the next sibling, then the next sibling of the nearest ancestor that
// has one. In a root with A (children A1, A2) and B, the step from A2 climbs to A and gives B;
// from B it reaches the root and gives A if wrap is set, else nothing.
ItemIndex ItemIndex::getNextPreOrder(bool wrap) const {
    if (!isValid()) return kInvalidIndex;
    ItemSource* s = source;
    const ItemIndex child = s->getIndexFirstChild(*this);
    if (child.isValid()) return child;
    const ItemIndex next = s->getIndexNext(*this);
    if (next.isValid()) return next;
    for (ItemIndex p = s->getIndexParent(*this);;) {
        if (p.isRoot() && p.source == s)
            return wrap ? s->getIndexFirstChild(s->getRootIndex()) : kInvalidIndex;
        if (!p.isValid()) return kInvalidIndex;
        const ItemIndex pn = p.source->getIndexNext(p);
        if (pn.isValid()) return pn;
        p = p.source->getIndexParent(p);
    }
}

// Mirrors getNextPreOrder: with the same tree, B leads to A2, A1 to A, and A with wrap to B.
ItemIndex ItemIndex::getPrevPreOrder(bool wrap) const {
    if (!isValid()) return kInvalidIndex;
    ItemSource* s = source;
    const ItemIndex prev = s->getIndexPrev(*this);
    if (prev.isValid()) return deepestLast(prev);
    const ItemIndex p = s->getIndexParent(*this);
    if (!(p.isRoot() && p.source == s)) return p;
    if (!wrap) return kInvalidIndex;
    const ItemIndex last = deepestLast(p);
    // deepestLast returns the root itself when it has no children, and the root is not a stop on
    // this walk.
    return last == p ? kInvalidIndex : last;
}

ItemIndex ItemIndex::getLastDescendantPreOrder() const {
    if (!isValid()) return kInvalidIndex;
    const ItemIndex last = deepestLast(*this);
    return last == *this ? kInvalidIndex : last;
}

ItemIndex ItemIndex::getNextInteractable() const {
    if (!isValid()) return kInvalidIndex;
    for (ItemIndex i = source->getIndexNext(*this); i.isValid(); i = i.source->getIndexNext(i))
        if (interactable(i)) return i;
    return kInvalidIndex;
}

ItemIndex ItemIndex::getPrevInteractable() const {
    if (!isValid()) return kInvalidIndex;
    for (ItemIndex i = source->getIndexPrev(*this); i.isValid(); i = i.source->getIndexPrev(i))
        if (interactable(i)) return i;
    return kInvalidIndex;
}

ItemIndex ItemIndex::getNextInteractablePreOrder(bool wrap) const {
    if (!isValid()) return kInvalidIndex;
    // Meeting the starting item ends a wrapped walk that has come full circle, so the item itself
    // is never the answer.
    for (ItemIndex i = getNextPreOrder(wrap); i.isValid() && !(i == *this); i = i.getNextPreOrder(wrap))
        if (interactable(i)) return i;
    return kInvalidIndex;
}

ItemIndex ItemIndex::getPrevInteractablePreOrder(bool wrap) const {
    if (!isValid()) return kInvalidIndex;
    for (ItemIndex i = getPrevPreOrder(wrap); i.isValid() && !(i == *this); i = i.getPrevPreOrder(wrap))
        if (interactable(i)) return i;
    return kInvalidIndex;
}

ItemIndex ItemIndex::getFirstInteractableChild() const {
    if (!isValid()) return kInvalidIndex;
    const ItemIndex first = source->getIndexFirstChild(*this);
    if (!first.isValid() || interactable(first)) return first;
    return first.getNextInteractable();
}

ItemIndex ItemIndex::getLastInteractableChild() const {
    if (!isValid()) return kInvalidIndex;
    const ItemIndex last = source->getIndexLastChild(*this);
    if (!last.isValid() || interactable(last)) return last;
    return last.getPrevInteractable();
}

ItemIndex ItemIndex::lowestCommonAncestor(ItemIndex a, ItemIndex b) { return lowestCommonAncestorOut(a, b); }

// Besides the ancestor, leaves in a and b the last items on each path below it. For A2 and B it
// returns the root with a = A and b = B; for A2 and A it returns A with a = A2 and b still A.
ItemIndex ItemIndex::lowestCommonAncestorOut(ItemIndex& a, ItemIndex& b) {
    if (!a.isValid() || !b.isValid() || a.source != b.source) return kInvalidIndex;
    if (a.id == b.id && a.row == b.row && a.extra == b.extra) return a;
    int da = depthOf(a);
    int db = depthOf(b);
    ItemIndex x = a;
    ItemIndex y = b;
    // Brings both sides to the same depth, so that the loop below can climb them in step and meet
    // at the first shared item.
    for (; da > db; --da) {
        a = x;
        x = parentOf(x);
    }
    for (; db > da; --db) {
        b = y;
        y = parentOf(y);
    }
    while (!(x == y)) {
        if (!x.isValid() || !y.isValid()) return kInvalidIndex;
        a = x;
        b = y;
        x = parentOf(x);
        y = parentOf(y);
    }
    return x.isValid() ? x : kInvalidIndex;
}

// Gives the child of ancestor whose subtree holds this item, which is the item itself if it is a
// direct child. The ancestor itself yields an invalid index.
ItemIndex ItemIndex::getRowInAncestor(const ItemIndex& ancestor) const {
    if (!isValid() || !ancestor.isValid()) return kInvalidIndex;
    for (ItemIndex i = *this; i.isValid();) {
        const ItemIndex p = parentOf(i);
        if (p == ancestor) return i;
        i = p;
    }
    return kInvalidIndex;
}

// Row of the top-level item above this one, or its own row at top level; -1 for the root.
int ItemIndex::getRowInRoot() const {
    if (!isValid() || isRoot()) return -1;
    ItemIndex i = *this;
    for (ItemIndex p = parentOf(i); p.isValid() && !p.isRoot(); p = parentOf(p)) i = p;
    return i.row;
}

bool ItemIndex::comesAfter(const ItemIndex& other) const {
    if (*this == other) return false;
    ItemIndex a = *this;
    ItemIndex b = other;
    const ItemIndex l = lowestCommonAncestorOut(a, b);
    // If a is still the common ancestor, this item contains other and so comes before it; in the
    // reverse case below it comes after. Otherwise a and b are siblings and their rows decide.
    if (!l.isValid() || a == l) return false;
    if (b == l) return true;
    return a.row > b.row;
}

ItemIndex ItemIndex::getInputIndex(bool recursive) const {
    if (!isValid()) return kInvalidIndex;
    ItemIndex current = source->getInputIndex(*this);
    while (recursive && current.isValid()) {
        const ItemIndex next = current.source->getInputIndex(current);
        // A source that maps an index to itself ends the chain; without this test the loop would
        // not stop there.
        if (next == current) break;
        current = next;
    }
    return current;
}

bool ItemIndex::maybeHasChildren() const {
    return isValid() && (source->getHasChildren(*this) || (source->getFlags(*this) & kItemMaybeChildrenMask) != 0);
}

} // namespace zr
