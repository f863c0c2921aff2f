#pragma once

// Checks the links between a tree view's built rows and the nodes of its
// tree state after a build: a row is linked exactly when its item has a
// node, to that node, and every node points back at no row or at the one
// row linked to it.

#include "zr/tree/zr_tree_view.h"

#include <string>

namespace zr::test {

namespace detail {
inline std::string checkNodeBackLinks(ListviewTreeState& state, ListviewTreeState::Node node) {
    for (ListviewTreeState::Node c = state.firstChildNode(node); !state.isNone(c); c = state.nextSiblingNode(c)) {
        if (ZRWidget* w = state.data(c).widget.get()) {
            auto* row = typedCast<ZRVirtualTreeRow>(w);
            if (row == nullptr) return "a node points at a widget that is no row";
            if (row->getStateNode().getHandle() != c.getHandle()) return "a node points at a row linked elsewhere";
            if (!(row->getItemIndex() == state.data(c).index)) return "a node points at a row of another item";
        }
        if (std::string f = checkNodeBackLinks(state, c); !f.empty()) return f;
    }
    return {};
}
} // namespace detail

inline std::string checkStateNodeLinks(ZRTreeView& view) {
    ListviewTreeState& state = view.getTreeState();
    for (ZRVirtualTreeRow* row : view.getTreeBuilder().getBuiltRows()) {
        const ListviewTreeState::Node node = state.findNode(row->getItemIndex());
        if (state.isNone(node)) {
            if (row->isLinkedToStateNode()) return "a row is linked while its item has no node";
            continue;
        }
        if (!row->isLinkedToStateNode() || row->getStateNode().getHandle() != node.getHandle())
            return "a row is not linked to its item's node";
        if (state.data(node).widget.get() != row) return "a node does not point at its row";
    }
    return detail::checkNodeBackLinks(state, state.rootNode());
}

} // namespace zr::test
