/*
 * Keeps a sparse tree of nodes over an item source and answers which row an item is shown on and
 * which item a row shows. Each node stores its child count and, in nestedRows, the rows its child
 * nodes add; an item without a node is taken as collapsed. Changes to expansion or child counts
 * travel upwards through propagate, while row queries climb from an item or descend from the
 * effective root, which is no row itself. rowsBefore holds running counts that are right only up
 * to countedChild and are extended on demand, so child nodes must be sorted before they are read.
 */
#include "zr/model/listview_treestate.h"

#include "zr/model/temp_std_allocator.h"

#include <algorithm>
#include <cmath>

namespace zr {

using Node = ListviewTreeState::Node;

ListviewTreeState::~ListviewTreeState() {
    lastInSubtreeValue.reset();
    lastInSubtreeKey.reset();
    rootOverride.reset();
    // Both callbacks go before internalClear, so that onNodeRemove and onNodeDelete, should
    // clearing reach them, find nothing to call.
    onNodeRemoveFn = nullptr;
    onNodeDeleteFn = nullptr;
    // The map's own clean-up must not call back into this part.
    internalClear(nullptr);
}

// ---- Hooks ------------------------------------------------------------------------

void ListviewTreeState::onNodeInserted(Node n) {
    NodeData& d = data(n);
    // A node may arrive with child nodes already below it, so nestedRows is gathered from them;
    // numChildren comes from the source, or is 0 for an invalid index.
    d.numChildren = d.index.isValid() ? d.index.source->getNumChildren(d.index) : 0;
    for (Node c = firstChildNode(n); !isNone(c); c = nextSiblingNode(c)) d.nestedRows += countForParent(data(c));
    if (d.index.id == ItemIndex::kRootId) d.expanded = true;
}

// The callback runs first, while the counts still include n. Then its rows are taken off the
// ancestors that count them, and last the running counts of its siblings are cut back.
void ListviewTreeState::onNodeRemove(Node n) {
    if (isNone(n) || n.getHandle() == tree.getRoot()) return;
    if (onNodeRemoveFn) onNodeRemoveFn(n);
    const int32_t count = countForParent(data(n));
    if (count != 0) propagate(n, -count);
    // The siblings after n count without it: the running counts stay right
    // up to the one before it.
    const Node parent = parentNode(n);
    if (isNone(parent)) return;
    uncountAfter(parent, n);
    NodeData& p = data(parent);
    if (p.countedChild == n.getHandle()) {
        const Node prev = prevSiblingNode(n);
        // uncountAfter may have made n itself the counted child, and n is going away. Both marks
        // step back to the sibling before it, or to kNoChild when n was the first.
        p.countedChild = isNone(prev) ? ListviewTreeNodeState::kNoChild : prev.getHandle();
        p.askedChild = p.countedChild;
    }
}

void ListviewTreeState::onNodeDelete(Node n) {
    if (onNodeDeleteFn) onNodeDeleteFn(n);
}

void ListviewTreeState::onChildOrderChanged(Node parent) {
    data(parent).countedChild = ListviewTreeNodeState::kNoChild;
    data(parent).askedChild = ListviewTreeNodeState::kNoChild;
}

// The first collapsed ancestor is still updated, but the walk ends there, as it shows none of its
// rows to its own parent. Its nestedRows is thus right when it is expanded later.
void ListviewTreeState::propagate(Node from, int32_t delta) {
    for (Node n = parentNode(from); !isNone(n); from = n, n = parentNode(n)) {
        NodeData& d = data(n);
        d.nestedRows += delta;
        uncountAfter(n, from);
        if (n.getHandle() == tree.getRoot() || !d.expanded) return;
    }
}

// child's count changed: the running counts of the siblings after it are wrong.
void ListviewTreeState::uncountAfter(Node parent, Node child) {
    NodeData& p = data(parent);
    if (p.countedChild == ListviewTreeNodeState::kNoChild || p.countedChild == child.getHandle()) return;
    const int32_t counted = data(node(p.countedChild)).index.row;
    const int32_t changed = data(child).index.row;
    // The child's own running count depends only on the siblings before it, so it stays right and
    // the child becomes the last counted one. If counting had reached row 9 and row 4 changes, row
    // 4 and earlier ones are kept.
    if (counted > changed) p.countedChild = child.getHandle();
    // Equal rows leave their order unknown.
    else if (counted == changed) p.countedChild = ListviewTreeNodeState::kNoChild;
    else return;
    // askedChild must not lie beyond countedChild, since a walk that starts there may read its
    // rowsBefore.
    p.askedChild = p.countedChild;
}

// ---- Root and binding ------------------------------------------------------------------

int ListviewTreeState::initRoot() {
    NodeData& r = data(rootNode());
    r.numChildren = source != nullptr ? source->getNumChildren(source->getRootIndex()) : 0;
    r.expanded = true;
    return r.numChildren;
}

void ListviewTreeState::setSource(ItemSource* newSource) {
    // With the same source the nodes and their expansion stay; only the override and the cached
    // subtree end are dropped. Nothing else here assigns source, so initRoot relies on
    // internalClear having taken newSource over.
    if (newSource != source) internalClear(newSource);
    rootOverride.reset();
    lastInSubtreeKey.reset();
    if (source != nullptr) initRoot();
}

void ListviewTreeState::clear() {
    internalClear(source);
    lastInSubtreeKey.reset();
    if (source == nullptr) return;
    initRoot();
    // Unlike setSource, this keeps the override. Its node went with the others, and rows are
    // counted from that node, so it is put back expanded.
    if (rootOverride.isValid()) setExpanded(findOrInsertNode(rootOverride.get()), true);
}

void ListviewTreeState::setRootOverride(const ItemIndex& index) {
    rootOverride = index;
    lastInSubtreeKey.reset();
    if (rootOverride.isValid() && source != nullptr) setExpanded(findOrInsertNode(rootOverride.get()), true);
}

ItemIndex ListviewTreeState::getRootIndex() const {
    if (rootOverride.isValid()) return rootOverride.get();
    return source != nullptr ? source->getRootIndex() : ItemIndex::kInvalidIndex;
}

bool ListviewTreeState::isEffectiveRoot(const ItemIndex& index) const {
    return index.id == ItemIndex::kRootId || isRootOverride(index);
}

// ---- Expansion ----------------------------------------------------------------------

Node ListviewTreeState::setExpanded(const ItemIndex& index, bool expanded) {
    Node n = findNode(index);
    if (isNone(n)) {
        // No node already means collapsed, so collapsing such an item creates nothing and returns
        // none.
        if (!expanded) return n;
        n = insertNode(index);
    }
    setExpanded(n, expanded);
    return n;
}

void ListviewTreeState::setExpanded(Node n, bool expanded) {
    if (isNone(n) || data(n).expanded == expanded) return;
    lastInSubtreeKey.reset();
    NodeData& d = data(n);
    // The count is taken on both sides of the change, so propagate carries just the difference.
    // The tree's root has no ancestors to tell.
    const int32_t before = countForParent(d);
    d.expanded = expanded;
    const int32_t after = countForParent(d);
    if (n.getHandle() != tree.getRoot()) propagate(n, after - before);
}

bool ListviewTreeState::isExpanded(const ItemIndex& index) const {
    const Node n = findNode(index);
    return !isNone(n) && const_cast<ListviewTreeState*>(this)->data(n).expanded;
}

void ListviewTreeState::setNumChildren(Node n, int count) {
    if (isNone(n)) return;
    lastInSubtreeKey.reset();
    NodeData& d = data(n);
    const int32_t old = d.numChildren;
    d.numChildren = count;
    // A collapsed node only stores the new count: its ancestors don't include its rows, and
    // setExpanded hands them over later.
    if (n.getHandle() != tree.getRoot() && d.expanded) propagate(n, count - old);
}

void ListviewTreeState::childCountChanged(Node n, int delta) {
    if (isNone(n)) return;
    NodeData& d = data(n);
    // Which child changed is not known: every running count under n goes.
    d.countedChild = ListviewTreeNodeState::kNoChild;
    d.askedChild = ListviewTreeNodeState::kNoChild;
    d.nestedRows += delta;
    if (n.getHandle() != tree.getRoot() && d.expanded) propagate(n, delta);
}

void ListviewTreeState::onAfterItemsInserted(const ItemIndex& parent, const RowInsertion&) {
    lastInSubtreeKey.reset();
    // The base call comes first so that parent is looked up after the map has adjusted itself. The
    // row details are unused: the count is read afresh, so the source must already report the new
    // one.
    HIndexMapT::onAfterItemsInserted();
    const Node pn = findNode(parent);
    if (!isNone(pn)) setNumChildren(pn, source != nullptr && parent.isValid() ? source->getNumChildren(parent) : 0);
}

void ListviewTreeState::onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval&) {
    lastInSubtreeKey.reset();
    HIndexMapT::onAfterItemsRemoved();
    const Node pn = findNode(parent);
    if (!isNone(pn)) setNumChildren(pn, source != nullptr && parent.isValid() ? source->getNumChildren(parent) : 0);
}

void ListviewTreeState::onAfterItemsSorted(std::span<const SafeItemIndex>) {
    lastInSubtreeKey.reset();
    HIndexMapT::onAfterItemsSorted();
}

// ---- Rows ------------------------------------------------------------------------------

int ListviewTreeState::numVisibleRows() {
    const ItemIndex root = getRootIndex();
    if (!root.isValid()) return 0;
    const Node n = findNode(root);
    // Without a node for the root nothing below it is expanded, so its direct children are the
    // only rows.
    if (isNone(n)) return source->getNumChildren(root);
    return data(n).numChildren + data(n).nestedRows;
}

// The item's own expanded flag is not looked at: a collapsed node returns the rows it would show
// once expanded.
int ListviewTreeState::numVisibleDescendants(const ItemIndex& index) {
    const Node n = findNode(index);
    if (isNone(n)) return index.isValid() ? index.source->getNumChildren(index) : 0;
    return data(n).numChildren + data(n).nestedRows;
}

// The last child node of a sorted parent whose key is below target, its
// running count right; key grows along the child nodes and may read the
// running count. The walk starts from the counted child or from where the
// last walk that did not start there ended, whichever is nearer, and going
// past the counted child extends the counts: asking for siblings in order,
// even along two runs at once, costs a step or two each.
template <typename Key>
Node ListviewTreeState::lastChildBelow(Node parent, int32_t target, Key key) {
    constexpr uint16_t kNoChild = ListviewTreeNodeState::kNoChild;
    const Node first = firstChildNode(parent);
    if (isNone(first)) return first;
    if (data(parent).countedChild == kNoChild) {
        // The first child has no siblings before it, so counting starts there at 0. With child
        // nodes at rows 2, 5 and 9 adding 3, 0 and 4 rows, rowsBefore becomes 0, 3 and 3.
        data(first).rowsBefore = 0;
        data(parent).countedChild = first.getHandle();
        data(parent).askedChild = first.getHandle();
    }
    const Node counted = node(data(parent).countedChild);
    Node c = node(data(parent).askedChild);
    const bool fromCounted = std::abs(key(data(counted)) - target) < std::abs(key(data(c)) - target);
    if (fromCounted) c = counted;
    if (key(data(c)) < target) {
        for (Node k = nextSiblingNode(c); !isNone(k); k = nextSiblingNode(k)) {
            // c is the sibling just before k, so its running count plus its own rows gives k's.
            // This has to happen before key reads k, since a key may use rowsBefore.
            if (c.getHandle() == data(parent).countedChild) {
                data(k).rowsBefore = data(c).rowsBefore + countForParent(data(c));
                data(parent).countedChild = k.getHandle();
            }
            if (key(data(k)) >= target) break;
            c = k;
        }
    } else if (target <= key(data(c)) - target) {
        // Nearer to the first child than back from the start.
        c = none();
        // With the start at key 10, a target of 4 is walked from the first child (4 <= 6) and a
        // target of 7 backwards from the start. c stays none if even the first child is not below
        // target.
        for (Node k = first; !isNone(k) && key(data(k)) < target; k = nextSiblingNode(k)) c = k;
    } else {
        while (!isNone(c) && key(data(c)) >= target) c = prevSiblingNode(c);
    }
    // A walk from the counted child leaves askedChild alone, so a second run of questions
    // elsewhere keeps its place. When nothing was found the first child is stored, as the mark
    // must name a node.
    if (!fromCounted) data(parent).askedChild = isNone(c) ? first.getHandle() : c.getHandle();
    return c;
}

Node ListviewTreeState::lastChildBefore(Node parent, int32_t row) {
    return lastChildBelow(parent, row, [](const NodeData& d) { return d.index.row; });
}

// Rows under parent's children before child row `row`, the child's own rows
// not counted: row itself plus what the expanded earlier siblings add.
int ListviewTreeState::rowsBeforeIn(Node parent, int32_t row) {
    sortChildNodes(parent);
    const Node k = lastChildBefore(parent, row);
    // With child nodes at rows 2 and 5 adding 3 and 4 rows, child row 7 has 7 + 3 + 4 = 14 rows
    // before it.
    return isNone(k) ? row : row + data(k).rowsBefore + countForParent(data(k));
}

int ListviewTreeState::numVisibleRowsBefore(const ItemIndex& index) {
    if (!index.isValid() || isTop(index)) return 0;
    // An item with a node hangs under its parent's node: no climb through the source.
    if (index.source == source) {
        const Node own = findNode(index);
        // A node marked strayParent can't be placed by the node it hangs under, so the climb below
        // goes by the source instead.
        if (!isNone(own) && !data(own).strayParent) return numVisibleRowsBefore(parentNode(own), index);
    }
    ItemIndex item = index;
    ItemIndex p = parentOf(item);
    // Climbs to the nearest ancestor that has a node. item ends as the child of p on that path, so
    // an item hidden under a collapsed ancestor without a node gets that ancestor's row.
    while (isNone(findNode(p)) && p.isValid() && p.id != ItemIndex::kRootId) {
        if (isRootOverride(p)) break;
        item = p;
        p = parentOf(p);
    }
    return numVisibleRowsBefore(findNode(p), item);
}

int ListviewTreeState::numVisibleRowsBefore(Node n, const ItemIndex& item) {
    if (isNone(n)) return 0;
    ItemIndex t = item;
    // Each level adds the parent's own row, and the start at -1 cancels the root, which is no row.
    // With nothing else expanded, child 2 of a node at row 3 gives -1 + 3 + 4 = 6. A collapsed
    // node throws away what was found below it, leaving the node's own row.
    int result = -1;
    for (;;) {
        const NodeData& d = data(n);
        const bool top = isTop(d.index);
        if (!top && !d.expanded) result = -1;
        else result += rowsBeforeIn(n, t.row) + 1;
        const Node up = parentNode(n);
        if (top || isNone(up)) return result;
        t = d.index;
        n = up;
    }
}

// Subtree and every node above it expanded, hanging as their items do, and
// the rows counted from the source's root.
bool ListviewTreeState::showsExpanded(Node subtree) {
    const Handle root = tree.getRoot();
    if (rootOverride.isValid() || isNone(subtree) || subtree.getHandle() == root) return false;
    for (Handle s = subtree.getHandle(); s != root; s = tree.parentOf(s)) {
        if (s == kNone) return false;
        const NodeData& d = tree.getData(s);
        if (!d.expanded || d.strayParent) return false;
    }
    return true;
}

// Only true is an answer; false means the nodes can't prove it. A stray node on the way up ends
// the search, as its place says nothing sure about where its item is.
bool ListviewTreeState::isSurelyOutside(Node subtree, Node n) {
    if (isNone(n) || !showsExpanded(subtree)) return false;
    const Handle root = tree.getRoot();
    for (Handle m = n.getHandle(); m != root; m = tree.parentOf(m))
        if (m == kNone || m == subtree.getHandle() || tree.getData(m).strayParent) return false;
    return true;
}

// A stray node could belong to an item below subtree while hanging elsewhere, so the mere chance
// of one rules out a yes.
bool ListviewTreeState::isSurelyBare(Node subtree) {
    return !mayHaveStrayNodes() && isNone(firstChildNode(subtree)) && showsExpanded(subtree);
}

int ListviewTreeState::numVisibleRowsAfter(const ItemIndex& index) {
    if (!index.isValid() || isTop(index)) return 0;
    const int n = numVisibleRows();
    if (n <= 1) return 0;
    return n - 1 - numVisibleRowsBefore(index);
}

// Both ends count: rows 4 and 9 span 6. The root is no row, so a range from it starts at row 0. If
// b comes before a the result is 0.
int ListviewTreeState::numVisibleRowsInRange(const ItemIndex& a, const ItemIndex& b) {
    if (!a.isValid() || !b.isValid() || isTop(b)) return 0;
    if (a == b) return 1;
    if (isTop(a)) return numVisibleRowsBefore(b) + 1;
    const int before = numVisibleRowsBefore(b) - numVisibleRowsBefore(a);
    return before < 0 ? 0 : before + 1;
}

ListviewTreeState::Position ListviewTreeState::getPositionInfoFromIndex(const ItemIndex& index) {
    if (!index.isValid() || index.source != source) return {};
    const Node n = findNode(index);
    if (!isNone(n)) return {index, parentNode(n), n};
    return {index, findNode(parentOf(index)), none()};
}

ListviewTreeState::Position ListviewTreeState::getPositionInfoFromPreOrderRow(int row) {
    const ItemIndex root = getRootIndex();
    if (row < 0 || !root.isValid()) return {};
    Node d = findNode(root);
    if (isNone(d)) {
        const ItemIndex child = row < source->getNumChildren(root) ? source->getIndexChild(row, root) : ItemIndex::kInvalidIndex;
        return {child, none(), none()};
    }
    // A child node's offset under its parent: its row plus what the
    // expanded nodes before it add.
    const auto offset = [](const NodeData& x) { return x.index.row + x.rowsBefore; };
    int c = row;
    for (;;) {
        sortChildNodes(d);
        const Node m = lastChildBelow(d, c + 1, offset);
        int added = 0;
        if (!isNone(m)) {
            const NodeData& md = data(m);
            const int at = offset(md);
            if (at == c) return {md.index, d, m};
            const int32_t count = countForParent(md);
            // The row lies in this child's subtree, so the search goes on there with c counted
            // from its first child. With a single node, at child row 1 and showing 3 rows, c = 3
            // becomes 1. For c = 6 the 3 rows are taken off instead, giving child row 3.
            if (c <= at + count) {
                c -= at + 1;
                d = m;
                continue;
            }
            added = md.rowsBefore + count;
        }
        // A row between child nodes.
        const int diff = c - added;
        const ItemIndex& parent = data(d).index;
        // Past the last row the index is invalid, but the parent node is still reported.
        if (diff >= data(d).numChildren) return {ItemIndex::kInvalidIndex, d, none()};
        return {parent.source->getIndexChild(diff, parent), d, none()};
    }
}

ListviewTreeState::Position ListviewTreeState::parentPosition(const Position& p) {
    if (isNone(p.parentNode)) return {};
    return {data(p.parentNode).index, parentNode(p.parentNode), p.parentNode};
}

// Climbs by nodes alone. Unlike the version that takes an index, a collapsed node below the root
// gives 0 here instead of that node's own row.
int ListviewTreeState::numVisibleRowBefore(const Position& p) {
    if (isNone(p.parentNode)) return 0;
    int result = rowsBeforeIn(p.parentNode, p.index.row);
    for (Node q = p.parentNode;;) {
        const Node up = parentNode(q);
        const NodeData& d = data(q);
        if (isNone(up) || isTop(d.index)) return result;
        if (!d.expanded) return 0;
        result += rowsBeforeIn(up, d.index.row) + 1;
        q = up;
    }
}

int ListviewTreeState::numVisibleRowAfter(const Position& p) {
    if (!p.index.isValid() || isTop(p.index)) return 0;
    const int n = numVisibleRows();
    if (n <= 1) return 0;
    return n - 1 - numVisibleRowBefore(p);
}

int ListviewTreeState::numVisibleRowsInRange(const Position& a, const Position& b) {
    if (!a.index.isValid() || !b.index.isValid()) return 0;
    if (a.index == b.index) return 1;
    if (!isNone(a.parentNode) && a.parentNode == b.parentNode) {
        // For siblings only the nodes from a up to but not including b are summed. Rows 2 and 5
        // with 4 rows shown under child 3 give 3 + 4 + 1 = 8; rows under b are not in the range.
        sortChildNodes(a.parentNode);
        int sum = std::abs(b.index.row - a.index.row);
        Node k = isNone(a.node) ? firstChildNode(a.parentNode) : a.node;
        for (; !isNone(k); k = nextSiblingNode(k)) {
            const int32_t r = data(k).index.row;
            if (r >= b.index.row) break;
            if (r >= a.index.row) sum += countForParent(data(k));
        }
        return sum + 1;
    }
    const int diff = numVisibleRowBefore(b) - numVisibleRowBefore(a);
    return diff < 0 ? 0 : diff + 1;
}

// ---- Walks --------------------------------------------------------------------------

ItemIndex ListviewTreeState::nextPreOrder(const ItemIndex& index) {
    if (!index.isValid()) return ItemIndex::kInvalidIndex;
    ItemSource* s = index.source;
    // The order is first child if expanded, next sibling, then the next sibling of the nearest
    // ancestor that has one. The top item can be left only downwards, so the walk stays within its
    // subtree.
    if (isExpanded(index)) {
        const ItemIndex child = s->getIndexFirstChild(index);
        if (child.isValid()) return child;
    }
    if (isTop(index)) return ItemIndex::kInvalidIndex;
    const ItemIndex next = s->getIndexNext(index);
    if (next.isValid()) return next;
    for (ItemIndex p = parentOf(index); p.isValid() && !isTop(p); p = parentOf(p)) {
        const ItemIndex pn = s->getIndexNext(p);
        if (pn.isValid()) return pn;
    }
    return ItemIndex::kInvalidIndex;
}

ItemIndex ListviewTreeState::prevPreOrder(const ItemIndex& index) {
    if (!index.isValid() || isTop(index)) return ItemIndex::kInvalidIndex;
    const ItemIndex prev = index.source->getIndexPrev(index);
    if (prev.isValid()) {
        // The row before is the last one shown under the previous sibling. An invalid result means
        // that sibling is collapsed or has no children, so it is the row itself.
        const ItemIndex last = lastInSubtreePreOrder(prev);
        return last.isValid() ? last : prev;
    }
    const ItemIndex p = parentOf(index);
    if (p.isValid() && !isTop(p)) return p;
    return ItemIndex::kInvalidIndex;
}

ItemIndex ListviewTreeState::lastInSubtreePreOrder(const ItemIndex& index) {
    if (!index.isValid()) return ItemIndex::kInvalidIndex;
    // One answer is kept, and it is tested before the expanded flag. A change of expansion must
    // therefore reset lastInSubtreeKey, or a collapsed item would still get its old last row.
    if (lastInSubtreeKey.get() == index && lastInSubtreeValue.isValid()) return lastInSubtreeValue.get();
    if (!isExpanded(index)) return ItemIndex::kInvalidIndex;
    ItemIndex result = ItemIndex::kInvalidIndex;
    for (ItemIndex x = index.source->getIndexLastChild(index); x.isValid();) {
        result = x;
        if (!isExpanded(x)) break;
        x = x.source->getIndexLastChild(x);
    }
    if (result.isValid()) {
        lastInSubtreeKey = index;
        lastInSubtreeValue = result;
    }
    return result;
}

ItemIndex ListviewTreeState::nextInteractablePreOrder(const ItemIndex& index) {
    ItemIndex x = nextPreOrder(index);
    while (x.isValid() && !(x == index) && (x.source->getFlags(x) & kItemNotInteractableMask) != 0) x = nextPreOrder(x);
    return x;
}

ItemIndex ListviewTreeState::prevInteractablePreOrder(const ItemIndex& index) {
    ItemIndex x = prevPreOrder(index);
    while (x.isValid() && !(x == index) && (x.source->getFlags(x) & kItemNotInteractableMask) != 0) x = prevPreOrder(x);
    return x.id == ItemIndex::kRootId ? ItemIndex::kInvalidIndex : x;
}

ItemIndex ListviewTreeState::getFirstParentVisibleInTree(const ItemIndex& index) {
    if (!index.isValid()) return ItemIndex::kInvalidIndex;
    ItemIndex candidate = index;
    for (ItemIndex p = parentOf(index); p.isValid(); p = parentOf(p)) {
        Node n = findNode(p);
        if (isNone(n)) {
            candidate = p;
            continue;
        }
        // Going on to the top lets the outermost collapsed node win: with a collapsed A above an
        // expanded B, items under B yield A. If no ancestor is collapsed, index itself is
        // returned.
        for (; !isNone(n); n = parentNode(n)) {
            const NodeData& d = data(n);
            if (isTop(d.index)) break;
            if (!d.expanded) candidate = d.index;
        }
        return candidate;
    }
    return candidate;
}

// ---- Ranges of visible rows -----------------------------------------------------------------

void ListviewTreeState::appendRange(ItemSelection& out, const ItemIndex& parent, int32_t a, int32_t b) {
    out.ranges.emplace_back(parent, a, b);
    out.needsSort = true;
}

bool ListviewTreeState::addToSelectionRecursive(Node n, ItemSelection& out, const ItemIndex& stop) {
    return addToSelectionRecursive(n, out, stop, parentOf(stop));
}

bool ListviewTreeState::addToSelectionRecursive(Node n, ItemSelection& out, const ItemIndex& stop,
                                                const ItemIndex& stopParent) {
    if (isNone(n)) return false;
    const ItemIndex index = data(n).index;
    // False means stop has been reached; each caller then ends its own range at the child that
    // held it. Rows under stop itself are left out.
    if (index == stop) return false;
    if (!data(n).expanded || !index.isValid()) return true;
    const ItemIndex first = index.source->getIndexFirstChild(index);
    if (!first.isValid()) return true;
    sortChildNodes(n);
    // stop may have no node, so it is recognised by its parent rather than met in the walk over
    // child nodes.
    if (stop.isValid() && stopParent == index) {
        appendRange(out, index, first.row, stop.row);
        for (Node h = firstChildNode(n); !isNone(h) && data(h).index.row < stop.row; h = nextSiblingNode(h))
            addAllRows(h, out);
        return false;
    }
    for (Node h = firstChildNode(n); !isNone(h); h = nextSiblingNode(h)) {
        if (!addToSelectionRecursive(h, out, stop, stopParent)) {
            appendRange(out, index, first.row, data(h).index.row);
            return false;
        }
    }
    appendRange(out, index, first.row, index.source->getIndexLastChild(index).row);
    return true;
}

void ListviewTreeState::buildSelection(const ItemIndex& a0, const ItemIndex& b0, ItemSelection& out) {
    out.clear();
    // Items of another source count as invalid. With one usable end, or two equal ones, the
    // selection is that single row.
    ItemIndex a = a0.source == source ? a0 : ItemIndex::kInvalidIndex;
    ItemIndex b = b0.source == source ? b0 : ItemIndex::kInvalidIndex;
    if (!a.isValid() || !b.isValid() || a == b) {
        const ItemIndex& one = a.isValid() ? a : b;
        if (one.isValid()) appendRange(out, parentOf(one), one.row, one.row);
        out.needsSort = true;
        out.sortAndMerge();
        return;
    }
    ItemIndex ac = a;
    ItemIndex bc = b;
    // ac and bc are used below as the children of l on the way to a and b; their rows decide which
    // end comes first.
    const ItemIndex l = ItemIndex::lowestCommonAncestorOut(ac, bc);
    if (!l.isValid()) return;
    if (l == a || l == b) {
        // One end lies above the other: its row is taken, then the shown rows beneath it down to
        // the lower end.
        appendRange(out, parentOf(l), l.row, l.row);
        const Node ln = findNode(l);
        if (!isNone(ln)) addToSelectionRecursive(ln, out, l == a ? b : a);
        return;
    }
    if (bc.row < ac.row) {
        std::swap(a, b);
        std::swap(ac, bc);
    }
    const ItemIndex pa = parentOf(a);
    if (pa == parentOf(b)) {
        appendRange(out, pa, a.row, b.row);
        const Node pn = findNode(pa);
        if (isNone(pn)) return;
        sortChildNodes(pn);
        for (Node k = firstChildNode(pn); !isNone(k); k = nextSiblingNode(k)) {
            const int32_t r = data(k).index.row;
            if (r >= b.row) break;
            if (r >= a.row) addAllRows(k, out);
        }
        return;
    }
    ItemIndex cur = a;
    bool firstStep = true;
    for (ItemIndex p = pa; p.isValid() && !(cur == l); p = parentOf(p)) {
        // The first step starts at a itself, later ones after the branch already handled. If a is
        // row 2 of X, X is row 1 of l and b lies under row 5 of l, this gives X 2..last, then l
        // 2..5, then the rows under row 5 down to b.
        const ItemIndex next = firstStep ? cur : cur.source->getIndexNext(cur);
        firstStep = false;
        if (!next.isValid()) {
            cur = p;
            continue;
        }
        const Node pn = findNode(p);
        if (isNone(pn)) break;
        sortChildNodes(pn);
        if (p == l) {
            appendRange(out, l, next.row, bc.row);
            for (Node k = firstChildNode(pn); !isNone(k); k = nextSiblingNode(k)) {
                const int32_t r = data(k).index.row;
                if (r > bc.row) break;
                if (data(k).index == bc) {
                    addToSelectionRecursive(k, out, b);
                    break;
                }
                if (r >= next.row) addAllRows(k, out);
            }
        } else {
            appendRange(out, p, next.row, p.source->getIndexLastChild(p).row);
            for (Node k = firstChildNode(pn); !isNone(k); k = nextSiblingNode(k))
                if (data(k).index.row >= next.row) addAllRows(k, out);
        }
        cur = p;
    }
}

void ListviewTreeState::buildSelectionAll(ItemSelection& out) {
    out.clear();
    const ItemIndex root = getRootIndex();
    if (!root.isValid()) return;
    const ItemIndex first = root.source->getIndexFirstChild(root);
    if (!first.isValid()) return;
    // The root itself is not selected. The ranges are left unmerged, with needsSort set by
    // appendRange.
    appendRange(out, root, first.row, root.source->getIndexLastChild(root).row);
    const Node rn = findNode(root);
    if (isNone(rn)) return;
    for (Node k = firstChildNode(rn); !isNone(k); k = nextSiblingNode(k)) addAllRows(k, out);
}

// ---- Reveal of animating subtrees -------------------------------------------------------------

ListviewTreeState::RevealInfo ListviewTreeState::getRevealInfo(Node n) {
    RevealInfo info;
    if (isNone(n) || data(n).reveal == ListviewTreeNodeState::kNotAnimating) return info;
    const NodeData& d = data(n);
    info.valid = true;
    info.fromEnd = d.revealMode == 1;
    info.row = numVisibleRowsBefore(d.index);
    info.totalRows = d.numChildren + d.nestedRows;
    info.reveal = std::clamp(d.reveal, 0.0f, float(info.totalRows));
    double f = 0;
    if (info.fromEnd) {
        // t is the number of rows still hidden. For an item at row 5 with 10 rows below it and a
        // reveal of 3.25, t = 6.75 gives rows 12..15 and an edge fraction of 0.25 for row 12.
        // Revealed from the start it would be rows 6..9, with the fraction on row 9.
        const double t = double(info.totalRows) - double(info.reveal);
        info.firstRow = info.row + int32_t(std::floor(t)) + 1;
        info.lastRow = info.row + info.totalRows;
        f = t - std::floor(t);
    } else {
        const double up = std::ceil(double(info.reveal));
        info.firstRow = info.row + 1;
        info.lastRow = info.row + int32_t(up);
        f = up != double(info.reveal) ? up - double(info.reveal) : 0.0;
    }
    info.edgeFraction = float(1.0 - f);
    return info;
}

double ListviewTreeState::fractionalChildren(Node n) {
    if (isNone(n)) return 0;
    // Each child has its own row, and expanded ones add the rows shown below them. An animating
    // child adds its reveal, which covers its whole subtree, so there is no recursion into it. 5
    // children, one with 2.5 rows revealed and one at rest showing 3, give 10.5.
    double total = data(n).numChildren;
    for (Node c = firstChildNode(n); !isNone(c); c = nextSiblingNode(c)) {
        const NodeData& d = data(c);
        if (!d.expanded) continue;
        if (d.reveal != ListviewTreeNodeState::kNotAnimating)
            total += std::clamp(double(d.reveal), 0.0, double(d.numChildren + d.nestedRows));
        else
            total += fractionalChildren(c);
    }
    return total;
}

// Turns an amount measured in rows as shown now, where animating children are cut short, into one
// measured with their rows at full length. If nothing is cut short the two are equal, and an
// amount beyond the shown rows is added one to one.
double ListviewTreeState::physicalReveal(Node n, double amount, bool* inAnimating) {
    if (inAnimating != nullptr) *inAnimating = false;
    if (isNone(n) || amount <= 0) return amount;
    const double shown = fractionalChildren(n);
    if (shown >= double(data(n).numChildren + data(n).nestedRows)) return amount;
    return physicalRevealDir(n, data(n).revealMode == 1, false, inAnimating, std::min(amount, shown)) +
           std::max(amount - shown, 0.0);
}

double ListviewTreeState::physicalRevealDir(Node n, bool fromEnd, bool inherited, bool* inAnimating, double x) {
    auto setOut = [inAnimating](bool v) {
        if (inAnimating != nullptr) *inAnimating = v;
    };
    TempVector<Node> kids;
    for (Node c = firstChildNode(n); !isNone(c); c = nextSiblingNode(c))
        if (data(c).expanded) kids.push_back(c);
    const int32_t count = data(n).numChildren;
    // pos is the next child row not yet passed, x the amount still to use up and sum the
    // full-length rows passed so far.
    double pos = fromEnd ? count - 1 : 0;
    double sum = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        const Node k = fromEnd ? kids[kids.size() - 1 - i] : kids[i];
        const NodeData& d = data(k);
        const double r = d.index.row;
        const double plain = fromEnd ? pos - r : r - pos;
        if (x <= plain) {
            setOut(inherited);
            return x + sum;
        }
        const double full = d.numChildren + d.nestedRows;
        const bool animates = d.reveal != ListviewTreeNodeState::kNotAnimating;
        const double shown = animates ? std::clamp(double(d.reveal), 0.0, full) : fractionalChildren(k);
        x -= plain;
        sum += plain;
        // k takes shown + 1 rows now, its own row included, but full + 1 at full length. With 4
        // children and child 1 revealing 2 of its 5 rows, x = 4.5 from the start becomes 7.5: 2
        // child rows, 5 nested ones and half of child 2.
        if (x < shown + 1) {
            const bool flag = animates ? true : inherited;
            if (fromEnd) {
                // From the end, the subtree of k comes before its own row. An x beyond shown thus
                // falls in that row, and the hidden part, full - shown, has to be added.
                if (x > shown) {
                    setOut(flag);
                    return x + sum + full - shown;
                }
                return sum + physicalRevealDir(k, true, flag, inAnimating, x);
            }
            if (x > 1) return sum + 1 + physicalRevealDir(k, false, flag, inAnimating, x - 1);
            setOut(flag);
            return x + sum;
        }
        x -= shown + 1;
        sum += 1 + full;
        pos = fromEnd ? r - 1 : r + 1;
    }
    setOut(inherited);
    return x + sum;
}

} // namespace zr
