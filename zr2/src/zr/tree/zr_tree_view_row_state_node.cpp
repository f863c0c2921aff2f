#include "zr/tree/zr_tree_view.h"
#include "zr/tree/zr_tree_view_row.h"

#include <algorithm>

namespace zr {

namespace {
// The row a node points back at, or null.
ZRVirtualTreeRow* rowOfNode(ListviewTreeState& state, ListviewTreeState::Node node) {
    if (state.isNone(node)) return nullptr;
    return typedCast<ZRVirtualTreeRow>(state.data(node).widget.get());
}

bool sameNode(ListviewTreeState::Node a, ListviewTreeState::Node b) {
    return a.getTree() == b.getTree() && a.getHandle() == b.getHandle();
}
} // namespace

void ZRVirtualTreeRow::linkStateNode(ListviewTreeState::Node node) {
    ListviewTreeState& state = view.getTreeState();
    if (state.isNone(node)) {
        unlinkStateNode();
        return;
    }
    if (sameNode(node, stateNode) && rowOfNode(state, node) == this) return;
    unlinkStateNode();
    // One node, one row: a row still linked to it from before lets go.
    if (ZRVirtualTreeRow* other = rowOfNode(state, node); other != nullptr && other != this)
        other->stateNode = {nullptr, ListviewTreeState::kNone};
    state.data(node).widget = this;
    // Without the pointer back the node's removal could not reach the row,
    // which would keep a handle another item may get: no link then.
    if (state.data(node).widget.get() == this) stateNode = node;
}

void ZRVirtualTreeRow::unlinkStateNode() {
    if (!isLinkedToStateNode()) return;
    ListviewTreeState& state = view.getTreeState();
    if (rowOfNode(state, stateNode) == this) state.data(stateNode).widget = nullptr;
    stateNode = {nullptr, ListviewTreeState::kNone};
}

void ZRVirtualTreeRow::forgetStateNode(ListviewTreeState& state, ListviewTreeState::Node node) {
    if (state.isNone(node)) return;
    // Its handle may come back for another item: the row must not keep it.
    if (ZRVirtualTreeRow* row = rowOfNode(state, node); row != nullptr && sameNode(row->stateNode, node))
        row->stateNode = {nullptr, ListviewTreeState::kNone};
    state.data(node).widget = nullptr;
}

ListviewTreeState::Node ZRVirtualTreeRow::currentStateNode() const {
    if (isLinkedToStateNode()) return stateNode;
    // A node the tree state made after the row was linked (the item was
    // expanded by index) counts before the next build links it.
    return view.getTreeState().findNode(getItemIndex());
}

void ZRVirtualTreeRow::setExpansion(double fraction) {
    ListviewTreeState& state = view.getTreeState();
    const ListviewTreeState::Node node = currentStateNode();
    if (state.isNone(node)) return;
    const double total = state.numVisibleDescendants(getItemIndex());
    setExpansionCount(node, childContainer, std::clamp(fraction, 0.0, 1.0) * total);
}

void ZRVirtualTreeRow::setExpansionCount(ListviewTreeState::Node node, ZRWidget* container, double reveal) {
    ListviewTreeState& state = view.getTreeState();
    if (state.isNone(node)) return;
    // Through the view, which keeps the list of revealing items the builder
    // and the enclosing bands read, and invalidates the view.
    view.setIndexReveal(state.data(node).index, reveal);
    if (container != nullptr) container->invalidateLayout(3);
}

} // namespace zr
