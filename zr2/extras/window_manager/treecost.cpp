/*
 * Prices the nodes of a window set and runs a Zhang-Shasha tree edit distance over two of them.
 * TreeCost walks a set once and stores costs by node handle; these are copied into the labels of a
 * separate WNode tree, from which WindowSetCostModel answers the algorithm's delete, insert and
 * rename questions. calculateEdits ties this together and turns the script into TedOperation
 * entries. Each TreeCost must have been calculated for the set its nodes come from, because
 * handles index straight into its vector.
 */
#include "window_manager/treecost.h"

#include "window_manager/zr_window_registry.h"

#include <algorithm>

namespace zr {

using Kind = WindowSetNodeKind;

namespace {

constexpr double kWindowBase = 100.0;
constexpr double kUnknownWindowBase = 100.1;

bool isFixedKind(Kind kind) {
    return kind == Kind::Root || kind == Kind::DockContainer || kind == Kind::DockContainerMain;
}

// A registered id decides the key. Only a layout without one falls back to its gravity, so ren can
// refuse to pair layouts whose keys differ; a gravity not listed gives 0 and pairs with other
// unkeyed layouts.
int32_t typeKeyOf(const WindowSetNodeData& d) {
    if (d.regId != 0 || d.kind != Kind::Layout) return int32_t(d.regId);
    switch (int(d.gravity)) {
    case 7:
    case 13: return int32_t(makeZRID("start"));
    case 11:
    case 14: return int32_t(makeZRID("end"));
    case 15: return int32_t(makeZRID("layout"));
    default: return 0;
    }
}

} // namespace

void TreeCost::calculate(const WindowSet& set, bool ignorePosition, const WindowRegistry& registry) {
    costs.clear();
    // One slot per possible handle, so a node's handle is its index; handles are 16 bits wide,
    // hence the cap.
    costs.resize(size_t(std::min<uint64_t>(set.getStore().getCapacity(), 0xFFFF)));
    auto& tree = const_cast<WindowSet&>(set);
    calculateRecursive(tree.rootNode(), 0.0, ignorePosition, registry);
}

// Returns the summed weight of the windows below the node, which the parent needs for its own
// delete cost. Children are finished first, because the parent reads their stored costs.
double TreeCost::calculateRecursive(const WindowSetNode& node, double position, bool ignorePosition,
                                    const WindowRegistry& registry) {
    Cost& cost = costs[node.getHandle()];
    const WindowSetNodeData& d = node.data();
    if (d.kind == Kind::Window) {
        const WindowRegistry::Handle h = registry.getHandle(d.regId);
        const double base = h != WindowRegistry::kInvalid
                                ? kWindowBase + 0.1 * double(h) / double(std::max(registry.getCount(), 1))
                                : kUnknownWindowBase;
        cost.positionCost = 0.05 * position;
        cost.subtreeDeleteCost = 0;
        cost.deleteCost = base + cost.positionCost;
        cost.weight = base;
        return base;
    }
    cost.positionCost = 0.06 * position;
    const int count = node.childCount();
    double sum = 0, heaviest = 0, subtree = 0;
    int k = 0;
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next(), ++k) {
        // Places are spread evenly over 0 to 1: three children get 0, 0.5 and 1. An only child
        // gets 0, the max keeping the divisor from being zero.
        const double childPosition = ignorePosition ? 0.0 : double(k) / double(std::max(count - 1, 1));
        const double r = calculateRecursive(c, childPosition, ignorePosition, registry);
        sum += r;
        heaviest = std::max(heaviest, r);
        subtree += costs[c.getHandle()].deleteCost + costs[c.getHandle()].subtreeDeleteCost;
    }
    // The vector never grows while costs are computed, so `cost` still holds.
    cost.subtreeDeleteCost = subtree;
    // Deleting a container is charged for all its contents but the heaviest child, plus 1. With
    // children weighing 100 and 100.05 at position 0 that is 200.05 - 100.05 + 1 = 101; with one
    // child it is just 1, so a needless wrapper goes cheaply.
    cost.deleteCost = isFixedKind(d.kind) ? kTedInfinity : (sum - heaviest) + 1 + cost.positionCost;
    cost.weight = sum;
    return sum;
}

namespace {

WLabel labelOf(const WindowSetNode& c, const TreeCost& cost) {
    const TreeCost::Cost& entry = cost.get(c.getHandle());
    const WindowSetNodeData& d = c.data();
    WLabel label;
    label.deleteCost = entry.deleteCost;
    label.weight = entry.weight;
    label.positionCost = entry.positionCost;
    label.node = c;
    label.typeKey = typeKeyOf(d);
    label.kind = uint8_t(d.kind);
    // With fewer than two children the axis has no visible effect, so 0 stands for either axis and
    // ren accepts it against both.
    label.axisState = c.childCount() < 2 ? 0 : (d.axis == LayoutAxis::X ? 1 : 2);
    return label;
}

} // namespace

void addWnodesRecursive(WNode& parent, const WindowSetNode& node, const TreeCost& cost) {
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        WNode child(labelOf(c, cost));
        addWnodesRecursive(child, c, cost);
        parent.addChild(std::move(child));
    }
}

WNode makeWindowSetLabelTree(const WindowSetNode& node, const TreeCost& cost) {
    // The label gets kind Root whatever the node really is, which makes it impossible to delete
    // and free to pair with the other tree's root.
    WLabel rootLabel;
    rootLabel.node = node;
    rootLabel.kind = uint8_t(Kind::Root);
    WNode root(rootLabel);
    addWnodesRecursive(root, node, cost);
    return root;
}

double WindowSetCostModel::del(const WNode& n) const {
    const WLabel& l = n.getLabel();
    return isFixedKind(Kind(l.kind)) ? kTedInfinity : l.deleteCost;
}

double WindowSetCostModel::ren(const WNode& a, const WNode& b) const {
    const WLabel& x = a.getLabel();
    const WLabel& y = b.getLabel();
    if (x.kind != y.kind) return kTedInfinity;
    switch (Kind(x.kind)) {
    case Kind::Window: return x.typeKey == y.typeKey ? 0 : kTedInfinity;
    case Kind::Layout:
        if (x.typeKey != y.typeKey) return kTedInfinity;
        if (x.axisState == 0 || y.axisState == 0 || x.axisState == y.axisState) return 0;
        // Turning a layout costs its heavier side. For two windows of 100 on each side that is
        // 200, just below deleting and inserting the layout at 101 + 101 = 202 for position 0.
        return std::max(x.weight, y.weight);
    case Kind::Tabs: return x.positionCost > y.positionCost ? x.positionCost - y.positionCost
                                                            : y.positionCost - x.positionCost;
    default: return 0;
    }
}

double calculateEdits(const WindowSetNode& from, const WindowSetNode& to, const TreeCost& fromCost,
                      const TreeCost& toCost, std::vector<TedOperation>& out) {
    using Ted = ted::ZhangShasha<WLabel, WindowSetCostModel>;
    const WNode t1 = makeWindowSetLabelTree(from, fromCost);
    const WNode t2 = makeWindowSetLabelTree(to, toCost);
    Ted ted{WindowSetCostModel()};
    const double distance = ted.treeEditDistance(t1, t2, true);
    std::vector<Ted::Operation> script;
    ted.expandChain(ted.getSize1(), ted.getSize2(), script);
    // The entries take window-set nodes out of the labels rather than pointers into t1 and t2,
    // which end with this call. Their output field stays unset here.
    out.assign(script.size(), TedOperation());
    const WindowSetCostModel& model = ted.getModel();
    for (size_t i = 0; i < script.size(); ++i) {
        const Ted::Operation& op = script[i];
        TedOperation& o = out[i];
        o.kind = op.kind;
        if (op.node1 != nullptr) o.from = op.node1->getLabel().node;
        if (op.node2 != nullptr) o.to = op.node2->getLabel().node;
        switch (op.kind) {
        case TedOperationKind::Delete: o.cost = model.del(*op.node1); break;
        case TedOperationKind::Insert: o.cost = model.ins(*op.node2); break;
        default: o.cost = model.ren(*op.node1, *op.node2); break;
        }
    }
    return distance;
}

} // namespace zr
