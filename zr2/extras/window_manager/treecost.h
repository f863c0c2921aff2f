#pragma once

#include "window_manager/ted.h"
#include "window_manager/ted_operation.h"
#include "window_manager/zr_windowset.h"

#include <vector>

namespace zr {

class WindowRegistry;

// Per-node costs of a window set for the edit distance: what deleting a
// node alone costs (its children move up), what its windows weigh, and how
// its place among its siblings counts.
class TreeCost {
public:
    struct Cost {
        double deleteCost = 0;
        double weight = 0;
        double subtreeDeleteCost = 0;
        double positionCost = 0;
    };

    void calculate(const WindowSet& set, bool ignorePosition, const WindowRegistry& registry);
    double calculateRecursive(const WindowSetNode& node, double position, bool ignorePosition,
                              const WindowRegistry& registry);
    const Cost& get(uint16_t handle) const { return costs[handle]; }
    const std::vector<Cost>& getCosts() const { return costs; }

private:
    std::vector<Cost> costs;
};

// The label of a window-set node in an edit-distance tree.
struct WLabel {
    double deleteCost = 0;
    double weight = 0;
    double positionCost = 0;
    WindowSetNode node;
    int32_t typeKey = 0;
    uint8_t kind = 0;
    uint8_t axisState = 0;
};

using WNode = ted::node::Node<WLabel>;

struct WindowSetCostModel {
    double del(const WNode& n) const;
    double ins(const WNode& n) const { return del(n); }
    double ren(const WNode& a, const WNode& b) const;
};

struct TedOperation {
    double cost = 0;
    WindowSetNode from;
    WindowSetNode to;
    WindowSetNode output;
    TedOperationKind kind = TedOperationKind::Match;
    uint8_t deleteDone = 0;
    uint8_t insertDone = 0;
};

// The label tree of a window-set subtree; its root label pairs with any
// other root at no cost.
WNode makeWindowSetLabelTree(const WindowSetNode& node, const TreeCost& cost);
void addWnodesRecursive(WNode& parent, const WindowSetNode& node, const TreeCost& cost);

// The distance between two window-set subtrees and its edit script.
double calculateEdits(const WindowSetNode& from, const WindowSetNode& to, const TreeCost& fromCost,
                      const TreeCost& toCost, std::vector<TedOperation>& out);

} // namespace zr
