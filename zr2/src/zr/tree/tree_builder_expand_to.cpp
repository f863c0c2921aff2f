#include "zr/tree/tree_builder.h"
#include "zr/tree/zr_tree_view.h"

#include <vector>

namespace zr {

namespace {

// The built row a node points back at; a ghost of a removed row is none.
ZRVirtualTreeRow* builtRowOf(ListviewTreeState& state, ListviewTreeState::Node node) {
    auto* row = typedCast<ZRVirtualTreeRow>(state.data(node).widget.get());
    return row != nullptr && row->parentContainer() != nullptr ? row : nullptr;
}

ListviewTreeState::Position positionOf(ListviewTreeState& state, const ItemIndex& index, const ItemIndex& parent) {
    ListviewTreeState::Position p;
    p.index = index;
    p.node = state.findNode(index);
    p.parentNode = state.isNone(p.node) ? state.findNode(parent) : state.parentNode(p.node);
    return p;
}

} // namespace

ListviewTreeState::Position TreeBuilder::expandTo(const ItemIndex& index) {
    ItemSource* source = view.getSource();
    const ItemIndex root = view.getRootIndex();
    if (source == nullptr || !index.isValid() || index.source != source || index.id == ItemIndex::kRootId ||
        index == root)
        return {};
    ListviewTreeState& state = view.getTreeState();
    const ItemIndex parent = source->getIndexParent(index);
    if (!view.getIsTree()) {
        if (!(parent == root)) return {};
        ListviewTreeState::Position p;
        p.index = index;
        return p;
    }
    if (parent == root) return positionOf(state, index, parent);
    std::vector<ItemIndex> chain;
    ItemIndex a = parent;
    for (; a.isValid() && !(a == root); a = source->getIndexParent(a)) chain.push_back(a);
    // Not below the view's root: nothing to open shows it.
    if (chain.empty() || !(a == root)) return {};

    ListviewTreeState::Node node = state.findNode(index);
    node = state.isNone(node) ? state.none() : state.parentNode(node);
    if (state.isNone(node)) node = state.findOrInsertNode(parent);
    // Up from the parent: closed nodes with a built row open through it
    // (below, innermost first), the others in the tree state at once. An
    // open node with a row in the build ends the walk: the rest shows.
    std::vector<ZRVirtualTreeRow*> rows;
    for (size_t step = 0; step < chain.size() && !state.isNone(node); ++step) {
        ZRVirtualTreeRow* row = builtRowOf(state, node);
        if (state.data(node).expanded) {
            if (row != nullptr) break;
        } else if (row != nullptr) {
            rows.push_back(row);
        } else {
            view.expandWithoutAnimation(state.data(node).index);
        }
        node = state.parentNode(node);
    }
    for (ZRVirtualTreeRow* row : rows) row->setExpandedInternal(true, false);
    return positionOf(state, index, parent);
}

} // namespace zr
