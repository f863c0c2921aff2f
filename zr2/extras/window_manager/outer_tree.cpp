/*
 * Finds the cheapest edits that turn the side layouts around one set's main dock layout into those
 * of another. OuterTree::init() flattens a set into records of handle, side and removal cost, and
 * calculateOuterEdits() wraps two such lists as labelled trees for the edit distance. To price a
 * pair on the same side, OuterCostModel runs a second edit distance over the layouts' content. The
 * records refer to their window set by pointer, so the sets must outlive the trees' use.
 */
#include "window_manager/outer_tree.h"

#include "window_manager/zr_windowset.h"

namespace zr {

namespace {

bool isOuterRoot(const OuterTreeNode& n) { return n.tree != nullptr && n.handle == n.tree->getRoot(); }

// The side layout's node in its set, or an invalid reference when the
// layout is gone.
WindowSetNode liveSetNode(const OuterTreeNode& n) {
    if (n.tree == nullptr || n.tree->getSet() == nullptr) return {};
    const uint16_t h = n.tree->getData(n.handle).node;
    WindowSet* set = n.tree->getSet();
    // The tree keeps bare handles, and a layout may have been removed from its set since init().
    if (h == 0xFFFF || !set->isLive(h)) return {};
    return WindowSetNode(set, h);
}

} // namespace

void OuterTree::init(WindowSet& windowSet, const TreeCost& cost) {
    clear();
    set = &windowSet;
    const uint16_t dock = windowSet.getDockContainer();
    // Climbs from the main node to the dock container; neighbours on each level become side
    // layouts, with the parent's axis telling top and bottom from left and right.
    for (WindowSetNode d = windowSet.dockContainerMainNode(); d.isValid() && d.getHandle() != dock;
         d = d.parentNode()) {
        const WindowSetNode parent = d.parentNode();
        const bool y = parent.isValid() && parent.data().axis == LayoutAxis::Y;
        auto add = [&](const WindowSetNode& side, OuterSide which) {
            const uint16_t h = allocNode();
            const TreeCost::Cost& c = cost.get(side.getHandle());
            // Removing a side layout means removing its content too, so both costs are added.
            getData(h) = {c.deleteCost + c.subtreeDeleteCost, side.getHandle(), which};
            insertChildBefore(getRoot(), h, kNone);
        };
        if (const WindowSetNode next = d.next(); next.isValid()) add(next, y ? OuterSide::Bottom : OuterSide::Right);
        if (const WindowSetNode prev = d.prev(); prev.isValid()) add(prev, y ? OuterSide::Top : OuterSide::Left);
    }
}

void addOuterNodes(OuterNode& root, const OuterTree& tree, const TreeCost& cost) {
    (void)cost;
    for (uint16_t h = tree.firstChildOf(tree.getRoot()); h != OuterTree::kNone; h = tree.nextSiblingOf(h))
        root.addChild(OuterNode(OuterTreeNode{&tree, h}));
}

double OuterCostModel::del(const OuterNode& n) const {
    const OuterTreeNode& l = n.getLabel();
    // An infinite cost forces the two artificial roots to be paired with each other.
    if (isOuterRoot(l)) return kTedInfinity;
    const OuterTreeNodeData& d = l.tree->getData(l.handle);
    return d.node == 0xFFFF ? 0 : d.cost;
}

double OuterCostModel::ren(const OuterNode& a, const OuterNode& b) {
    const OuterTreeNode& x = a.getLabel();
    const OuterTreeNode& y = b.getLabel();
    if (isOuterRoot(x)) return isOuterRoot(y) ? 0 : kTedInfinity;
    const WindowSetNode from = liveSetNode(x);
    const WindowSetNode to = liveSetNode(y);
    // A layout that is gone pairs only with another one that is gone, at no cost.
    if (from.isValid() != to.isValid()) return kTedInfinity;
    if (!from.isValid()) return 0;
    if (x.tree->getData(x.handle).side != y.tree->getData(y.handle).side) return kTedInfinity;
    // Handles have 16 bits, so both fit one key: 3 and 5 give 0x00030005.
    const uint32_t key = (uint32_t(from.getHandle()) << 16) | to.getHandle();
    for (const CacheEntry& entry : cache) {
        if (entry.key == key) return entry.cost;
    }
    const WNode t1 = makeWindowSetLabelTree(from, *fromCost);
    const WNode t2 = makeWindowSetLabelTree(to, *toCost);
    ted::ZhangShasha<WLabel, WindowSetCostModel> ted{WindowSetCostModel()};
    const double distance = ted.treeEditDistance(t1, t2, false);
    cache.push_back({key, distance});
    return distance;
}

double calculateOuterEdits(const OuterTree& from, const OuterTree& to, const TreeCost& fromCost,
                           const TreeCost& toCost, std::vector<TedOuterOperation>& out) {
    using Ted = ted::ZhangShasha<OuterTreeNode, OuterCostModel>;
    OuterNode t1(OuterTreeNode{&from, from.getRoot()});
    OuterNode t2(OuterTreeNode{&to, to.getRoot()});
    addOuterNodes(t1, from, fromCost);
    addOuterNodes(t2, to, toCost);
    Ted ted{OuterCostModel(fromCost, toCost)};
    const double distance = ted.treeEditDistance(t1, t2, true);
    std::vector<Ted::Operation> script;
    ted.expandChain(ted.getSize1(), ted.getSize2(), script);
    out.assign(script.size(), TedOuterOperation());
    for (size_t i = 0; i < script.size(); ++i) {
        out[i].kind = script[i].kind;
        // A deletion has no second node and an insertion no first, so that side keeps its default
        // with a null tree.
        if (script[i].node1 != nullptr) out[i].from = script[i].node1->getLabel();
        if (script[i].node2 != nullptr) out[i].to = script[i].node2->getLabel();
    }
    return distance;
}

} // namespace zr
