#pragma once

#include "window_manager/ted.h"
#include "window_manager/ted_operation.h"
#include "window_manager/treecost.h"

#include "qk/container/data_tree.h"

#include <cstdint>
#include <vector>

namespace zr {

class WindowSet;

enum class OuterSide : int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

struct OuterTreeNodeData {
    double cost = 0;
    uint16_t node = 0xFFFF; // the side layout in the window set
    OuterSide side = OuterSide::Left;
};

// The side layouts around a set's main dock layout as a flat list under one
// root, innermost first, the following side before the preceding one.
class OuterTree : public qk::DataTreeOf<OuterTreeNodeData> {
public:
    void init(WindowSet& set, const TreeCost& cost);
    WindowSet* getSet() const { return set; }

private:
    WindowSet* set = nullptr;
};

struct OuterTreeNode {
    const OuterTree* tree = nullptr;
    uint16_t handle = 0xFFFF;
};

using OuterNode = ted::node::Node<OuterTreeNode>;

// Pairs side layouts of the same side by the edit distance of their
// content, cached per pair of set handles.
class OuterCostModel {
public:
    struct CacheEntry {
        uint32_t key;
        double cost;
    };

    OuterCostModel(const TreeCost& fromCost, const TreeCost& toCost) : fromCost(&fromCost), toCost(&toCost) {}
    double del(const OuterNode& n) const;
    double ins(const OuterNode& n) const { return del(n); }
    double ren(const OuterNode& a, const OuterNode& b);

private:
    const TreeCost* fromCost;
    const TreeCost* toCost;
    std::vector<CacheEntry> cache;
};

struct TedOuterOperation {
    OuterTreeNode from;
    OuterTreeNode to;
    TedOperationKind kind = TedOperationKind::Match;
};

void addOuterNodes(OuterNode& root, const OuterTree& tree, const TreeCost& cost);
double calculateOuterEdits(const OuterTree& from, const OuterTree& to, const TreeCost& fromCost,
                           const TreeCost& toCost, std::vector<TedOuterOperation>& out);

} // namespace zr
