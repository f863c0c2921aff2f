/*
 * Numbers both trees in post-order from 1 and runs forestDistance() for each pair of key roots in
 * rising order, so the subtree distances that a later pass needs are already in td. The tables fd,
 * back and cellLink are scratch space that passes overwrite, while td and chainOf keep the result
 * for each pair of subtrees. Call treeEditDistance() with chains on before expandChain().
 * Operations point at nodes of the input trees, so both trees must stay alive and unchanged while
 * a script is in use.
 */
#pragma once

// Ordered-tree edit distance after Zhang and Shasha (key roots and forest
// distances), with back pointers so that the cheapest edit script can be
// read back. A cost model supplies del(node), ins(node) and ren(a, b).

#include "window_manager/ted_operation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ted {

namespace node {

// A node of a temporary labelled tree; children are held by value, so a
// tree must not change once pointers into it are taken.
template <class Label> class Node {
public:
    explicit Node(const Label& label) : label(label) {}

    const Label& getLabel() const { return label; }
    Label& getLabel() { return label; }
    const std::vector<Node>& getChildren() const { return children; }
    void addChild(Node&& child) {
        children.push_back(std::move(child));
        // Resets the cached size of this node only. An ancestor that has already counted keeps its
        // old number, so ask for sizes after the tree is complete.
        size = 0;
    }
    uint32_t getTreeSize() const {
        // Zero can mean "not counted yet" because a tree has at least one node.
        if (size == 0) {
            size = 1;
            for (const Node& c : children) size += c.getTreeSize();
        }
        return size;
    }

private:
    std::vector<Node> children;
    Label label;
    mutable uint32_t size = 0;
};

} // namespace node

template <class Label, class CostModel> class ZhangShasha {
public:
    using Node = node::Node<Label>;

    struct Operation {
        zr::TedOperationKind kind = zr::TedOperationKind::Match;
        const Node* node1 = nullptr;
        const Node* node2 = nullptr;
    };

    struct BackPtr {
        uint8_t step = 0; // 0 origin, 1 delete, 2 insert, 3 rename, 4 subtree
        int32_t prevRow = 0, prevCol = 0;
        Operation op;
        // Used by step 4 only: the pair of subtrees whose own chain replaces this step.
        int32_t subRow = 0, subCol = 0;
    };

    explicit ZhangShasha(CostModel model) : model(std::move(model)) {}

    CostModel& getModel() { return model; }

    double treeEditDistance(const Node& t1, const Node& t2, bool chains) {
        buildChains = chains;
        n1 = int(t1.getTreeSize());
        n2 = int(t2.getTreeSize());
        // Row 0 and column 0 stand for the empty forest, hence one more than the node count.
        cols = n2 + 1;
        const size_t cells = size_t(n1 + 1) * size_t(cols);
        td.assign(cells, 0.0);
        fd.assign(cells, 0.0);
        back.assign(cells, BackPtr());
        chainLinks.clear();
        if (buildChains) {
            cellLink.assign(cells, -1);
            chainOf.assign(cells, -1);
        }
        indexNodes(t1, leftmost1, keyRoots1, nodes1);
        indexNodes(t2, leftmost2, keyRoots2, nodes2);
        for (int k1 : keyRoots1) {
            for (int k2 : keyRoots2) forestDistance(k1, k2);
        }
        return td[at(n1, n2)];
    }

    // The operations of the script ending at tree-distance cell (row, col),
    // in forward order, subtree steps expanded.
    void expandChain(int row, int col, std::vector<Operation>& out) const {
        scratch.clear();
        for (int32_t link = chainOf[at(row, col)]; link >= 0; link = chainLinks[size_t(link)].previous)
            scratch.push_back(link);
        // The recursive call below clears and refills scratch, so this level needs its own copy.
        const std::vector<int32_t> walk = scratch;
        // Links lead from the last step to the first, so walking them from the back gives forward
        // order.
        for (size_t k = walk.size(); k-- > 0;) {
            const BackPtr& bp = chainLinks[size_t(walk[k])].back;
            if (bp.step == 4) expandChain(bp.subRow, bp.subCol, out);
            else out.push_back(bp.op);
        }
    }

    int getSize1() const { return n1; }
    int getSize2() const { return n2; }

private:
    // One entry of a recorded chain: a back pointer and the entry before it.
    struct ChainLink {
        BackPtr back;
        int32_t previous;
    };

    size_t at(int row, int col) const { return size_t(row) * size_t(cols) + size_t(col); }

    static void indexNodes(const Node& root, std::vector<int>& leftmost, std::vector<int>& keyRoots,
                           std::vector<const Node*>& nodes) {
        leftmost.clear();
        keyRoots.clear();
        nodes.clear();
        leftmost.reserve(root.getTreeSize());
        keyRoots.reserve(root.getTreeSize());
        nodes.reserve(root.getTreeSize());
        indexNodesRecursion(root, leftmost, keyRoots, nodes);
        // The root is a key root too, and coming last it is handled after all the others.
        keyRoots.push_back(int(nodes.size()));
    }

    // Post-order ids from 1; returns the node's id.
    static int indexNodesRecursion(const Node& n, std::vector<int>& leftmost, std::vector<int>& keyRoots,
                                   std::vector<const Node*>& nodes) {
        int first = 0;
        bool isFirst = true;
        for (const Node& c : n.getChildren()) {
            const int id = indexNodesRecursion(c, leftmost, keyRoots, nodes);
            // A first child shares its leftmost leaf with its parent, so the parent's pass covers
            // it; only later siblings need a pass of their own. For a root with two leaves, the
            // ids are 1, 2 and 3 for the root, leftmost is 1, 2, 1, and the key roots are 2 and 3.
            if (isFirst) first = id;
            else keyRoots.push_back(id);
            isFirst = false;
        }
        nodes.push_back(&n);
        const int id = int(nodes.size());
        leftmost.push_back(isFirst ? id : leftmost[size_t(first - 1)]);
        return id;
    }

    void setBack(int i, int j, uint8_t step, int pi, int pj, Operation op) {
        BackPtr& bp = back[at(i, j)];
        bp.step = step;
        bp.prevRow = pi;
        bp.prevCol = pj;
        bp.op = op;
        if (buildChains && step != 0) {
            // The entry is copied as it stands, and the cell it came from must already have its
            // link. Cells of step 0 add none, so a chain ends at -1.
            chainLinks.push_back({bp, cellLink[at(pi, pj)]});
            cellLink[at(i, j)] = int32_t(chainLinks.size() - 1);
        }
    }

    void forestDistance(int k1, int k2) {
        using Kind = zr::TedOperationKind;
        const int l1 = leftmost1[size_t(k1 - 1)];
        const int l2 = leftmost2[size_t(k2 - 1)];
        fd[at(l1 - 1, l2 - 1)] = 0;
        for (int i = l1 - 1; i <= k1; ++i) {
            for (int j = l2 - 1; j <= k2; ++j) {
                // Clears what earlier passes left in this range, so no chain runs on into another
                // pass. Their entries in chainLinks stay, since chainOf still points at them.
                back[at(i, j)] = BackPtr();
                if (buildChains) cellLink[at(i, j)] = -1;
            }
        }
        for (int i = l1; i <= k1; ++i) {
            const Node* a = nodes1[size_t(i - 1)];
            // Against an empty forest, deleting is the only choice; the loop below does the same
            // with insertions.
            fd[at(i, l2 - 1)] = fd[at(i - 1, l2 - 1)] + model.del(*a);
            setBack(i, l2 - 1, 1, i - 1, l2 - 1, {Kind::Delete, a, nullptr});
        }
        for (int j = l2; j <= k2; ++j) {
            const Node* b = nodes2[size_t(j - 1)];
            fd[at(l1 - 1, j)] = fd[at(l1 - 1, j - 1)] + model.ins(*b);
            setBack(l1 - 1, j, 2, l1 - 1, j - 1, {Kind::Insert, nullptr, b});
        }
        for (int i = l1; i <= k1; ++i) {
            const Node* a = nodes1[size_t(i - 1)];
            const int li = leftmost1[size_t(i - 1)];
            for (int j = l2; j <= k2; ++j) {
                const Node* b = nodes2[size_t(j - 1)];
                const int lj = leftmost2[size_t(j - 1)];
                const double d = fd[at(i - 1, j)] + model.del(*a);
                const double ins = fd[at(i, j - 1)] + model.ins(*b);
                // True when both forests are single whole trees, so their roots can be paired
                // directly. Otherwise the last subtrees are paired as a unit, using the td value
                // from an earlier pass. In the three-node example, cell (2, 2) of the pass for the
                // roots adds fd(1, 1) and td(2, 2).
                const bool wholeTrees = li == l1 && lj == l2;
                const double other = wholeTrees ? fd[at(i - 1, j - 1)] + model.ren(*a, *b)
                                                : fd[at(li - 1, lj - 1)] + td[at(i, j)];
                const double best = std::min(std::min(d, ins), other);
                fd[at(i, j)] = best;
                // On a tie, deletion wins over insertion and both win over pairing: with delete
                // and insert at 1 and rename at 2, the script deletes and inserts.
                if (d <= best) {
                    setBack(i, j, 1, i - 1, j, {Kind::Delete, a, nullptr});
                } else if (ins <= best) {
                    setBack(i, j, 2, i, j - 1, {Kind::Insert, nullptr, b});
                } else if (wholeTrees) {
                    // If pairing added nothing to the distance, the nodes count as equal.
                    const Kind kind = best == fd[at(i - 1, j - 1)] ? Kind::Match : Kind::Rename;
                    setBack(i, j, 3, i - 1, j - 1, {kind, a, b});
                } else {
                    BackPtr& bp = back[at(i, j)];
                    // Must be set before setBack(), which leaves these two fields alone but copies
                    // the whole entry into the chain.
                    bp.subRow = i;
                    bp.subCol = j;
                    setBack(i, j, 4, li - 1, lj - 1, {Kind::Match, nullptr, nullptr});
                }
                if (wholeTrees) {
                    td[at(i, j)] = best;
                    // Saved now, because a later pass may overwrite cellLink for this cell.
                    if (buildChains) chainOf[at(i, j)] = cellLink[at(i, j)];
                }
            }
        }
    }

    CostModel model;
    bool buildChains = false;
    int n1 = 0, n2 = 0, cols = 0;
    std::vector<double> td, fd;
    std::vector<BackPtr> back;
    std::vector<int> leftmost1, leftmost2, keyRoots1, keyRoots2;
    std::vector<const Node*> nodes1, nodes2;
    // Chains are shared lists: a cell's entry points at the entry of the
    // cell it came from, so recording costs one entry per computed cell.
    std::vector<ChainLink> chainLinks;
    std::vector<int32_t> cellLink;
    std::vector<int32_t> chainOf;
    mutable std::vector<int32_t> scratch;
};

} // namespace ted
