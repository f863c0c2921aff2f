#include "zr/tree/tree_builder.h"
#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/zr_tree_view.h"

namespace zr {

namespace {

// Whether a built row shows its item open: a running animation's target
// decides, else the node; an item without children never shows open.
bool expandedLook(ZRTreeView& view, const ItemIndex& index, ListviewTreeState::Node node) {
    if (!view.getIsTree() || !index.isValid() || !index.source->getHasChildren(index)) return false;
    if (const TreeExpandAnim* anim = view.findExpandAnim(index)) return anim->expanding;
    ListviewTreeState& state = view.getTreeState();
    return !state.isNone(node) && state.data(node).expanded;
}

} // namespace

ListviewTreeState::Node TreeBuilder::setAndLinkStateNode(ZRVirtualTreeRow* row) {
    if (row->isLinkedToStateNode()) return row->getStateNode();
    ListviewTreeState& state = view.getTreeState();
    const ItemIndex index = row->getItemIndex();
    const ListviewTreeState::Node node = state.findNode(index);
    if (state.isNone(node) && shouldAutoExpand(index) && view.shouldAnimateExpansion() &&
        !view.getExpandAnims().empty()) {
        bool inBand = false, inDrawer = false;
        view.enclosingAnimModes(index, inBand, inDrawer);
        if (inBand && !view.autoExpandWantsInstantFlip(index)) {
            // Opening now would jump inside the moving band: the view
            // opens it with its own animation, the row shows closed.
            view.queueAutoExpandAnim(index);
            row->setExpandedFlag(false);
            return state.none();
        }
    }
    return setAndLinkStateNode(row, node.getTree(), node.getHandle());
}

ListviewTreeState::Node TreeBuilder::setAndLinkStateNode(ZRVirtualTreeRow* row, ListviewTreeState::Tree* pool,
                                                         uint16_t handle) {
    ListviewTreeState& state = view.getTreeState();
    const ItemIndex index = row->getItemIndex();
    ListviewTreeState::Node node(pool, handle);
    if (state.isNone(node)) node = state.findNode(index);
    // Only an item the tree state has never seen opens by itself: a
    // collapse by the user leaves its node behind, and that choice stays.
    if (state.isNone(node) && shouldAutoExpand(index)) {
        view.expandWithoutAnimation(index);
        node = state.findNode(index);
    }
    if (state.isNone(node)) {
        row->unlinkStateNode();
        row->setExpandedFlag(expandedLook(view, index, node));
        return state.none();
    }
    row->linkStateNode(node);
    row->setExpandedFlag(expandedLook(view, index, node));
    return node;
}

void TreeBuilder::linkBuiltRow(ZRVirtualTreeRow* row, bool created) {
    if (created) {
        setAndLinkStateNode(row);
        return;
    }
    ListviewTreeState& state = view.getTreeState();
    const ItemIndex& index = row->getItemIndex();
    ListviewTreeState::Node node = row->getStateNode();
    if (!row->isLinkedToStateNode() || !(state.data(node).index == index)) node = state.findNode(index);
    // A kept row opens nothing by itself; it only takes over a node that
    // appeared for its item since it was linked.
    if (state.isNone(node)) {
        row->unlinkStateNode();
        row->setExpandedFlag(expandedLook(view, index, node));
        return;
    }
    setAndLinkStateNode(row, node.getTree(), node.getHandle());
}

} // namespace zr
