#pragma once

#include "zr/model/h_index_map.h"
#include "zr/model/zr_item_selection.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

#include <functional>

namespace zr {

// What a tree view keeps per expanded item.
struct ListviewTreeNodeState {
    static constexpr float kNotAnimating = -1e30f;
    static constexpr uint16_t kNoChild = 0xFFFF;

    WidgetSafePtrT<ZRWidget> widget;
    int32_t numChildren = 0;
    // Rows contributed by expanded child nodes.
    int32_t nestedRows = 0;
    // Rows of the subtree an expand or collapse animation shows now.
    float reveal = kNotAnimating;
    // Rows the expanded earlier sibling nodes add; right only for nodes up
    // to the parent's countedChild.
    int32_t rowsBefore = 0;
    // The last child node whose rowsBefore is right (kNoChild: none). The
    // counts before it hold while the child nodes keep their order, so they
    // are extended lazily and cut back from the first child that changes.
    uint16_t countedChild = kNoChild;
    // The child node the last count ended on, at or before countedChild:
    // the next one asked for is usually a step or two from it.
    uint16_t askedChild = kNoChild;
    uint8_t revealMode = 0;
    bool expanded = false;
};

// One view's expansion state over a source: which items are expanded and how
// many visible rows each expanded subtree adds, kept up to date as the
// source changes, so that rows and items convert along one path without
// walking the rows. The owner forwards the source's change calls in pairs.
class ListviewTreeState : public HIndexMapT<ListviewTreeNodeState> {
public:
    // An item, with the nodes of its parent and of itself when it has them.
    struct Position {
        ItemIndex index = ItemIndex::kInvalidIndex;
        Node parentNode{nullptr, kNone};
        Node node{nullptr, kNone};
    };

    // How much of an animating subtree shows.
    struct RevealInfo {
        int32_t row = 0;
        int32_t totalRows = 0;
        float reveal = 0.0f;
        int32_t firstRow = 0;
        int32_t lastRow = -1;
        float edgeFraction = 1.0f;
        bool fromEnd = false;
        bool valid = false;
    };

    using NodeFn = std::function<void(Node)>;

    ListviewTreeState() = default;
    ~ListviewTreeState() override;

    void onNodeInserted(Node n) override;
    void onNodeRemove(Node n) override;
    void onNodeDelete(Node n) override;
    void onChildOrderChanged(Node parent) override;

    void setSource(ItemSource* source);
    void clear();
    int initRoot();
    void setRootOverride(const ItemIndex& index);
    ItemIndex getRootIndex() const;
    bool isEffectiveRoot(const ItemIndex& index) const;

    Node setExpanded(const ItemIndex& index, bool expanded);
    void setExpanded(Node n, bool expanded);
    bool isExpanded(const ItemIndex& index) const;
    void setNumChildren(Node n, int count);
    void childCountChanged(Node n, int delta);
    static int32_t countForParent(const NodeData& d) { return d.expanded ? d.numChildren + d.nestedRows : 0; }

    void setOnNodeRemove(NodeFn fn) { onNodeRemoveFn = std::move(fn); }
    void setOnNodeDelete(NodeFn fn) { onNodeDeleteFn = std::move(fn); }

    // Change calls the owner forwards (the before-calls are the map's).
    void onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion);
    void onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval& removal);
    void onAfterItemsSorted(std::span<const SafeItemIndex> parents);
    void onAfterSourceReset() { clear(); }

    // ---- Visible rows -----------------------------------------------------------
    int numVisibleRows();
    int numVisibleDescendants(const ItemIndex& index);
    int numVisibleRowsBefore(const ItemIndex& index);
    int numVisibleRowsBefore(Node parentNode, const ItemIndex& index);
    // Whether n's pre-order row is surely not among the rows under subtree:
    // subtree shows expanded and n is not below it, both hanging in the nodes
    // as their items do in the source. False when the nodes cannot tell.
    bool isSurelyOutside(Node subtree, Node n);
    // Whether no other node can stand for a row under subtree: it shows
    // expanded and has no child nodes, and every node hangs as its item does.
    bool isSurelyBare(Node subtree);
    int numVisibleRowsAfter(const ItemIndex& index);
    int numVisibleRowsInRange(const ItemIndex& a, const ItemIndex& b);
    int numVisibleRowBefore(const Position& p);
    int numVisibleRowAfter(const Position& p);
    int numVisibleRowsInRange(const Position& a, const Position& b);
    Position getPositionInfoFromIndex(const ItemIndex& index);
    Position getPositionInfoFromPreOrderRow(int row);
    ItemIndex getItemIndexFromPreOrderRow(int row) { return getPositionInfoFromPreOrderRow(row).index; }
    Position parentPosition(const Position& p);

    ItemIndex nextPreOrder(const ItemIndex& index);
    ItemIndex prevPreOrder(const ItemIndex& index);
    ItemIndex lastInSubtreePreOrder(const ItemIndex& index);
    ItemIndex nextInteractablePreOrder(const ItemIndex& index);
    ItemIndex prevInteractablePreOrder(const ItemIndex& index);
    ItemIndex getFirstParentVisibleInTree(const ItemIndex& index);

    bool addToSelectionRecursive(Node n, ItemSelection& out, const ItemIndex& stop);
    bool addToSelectionRecursive(Node n, ItemSelection& out, const ItemIndex& stop, const ItemIndex& stopParent);
    void buildSelection(const ItemIndex& a, const ItemIndex& b, ItemSelection& out);
    void buildSelectionAll(ItemSelection& out);

    RevealInfo getRevealInfo(Node n);
    double fractionalChildren(Node n);
    double physicalReveal(Node n, double amount, bool* inAnimating = nullptr);
    double physicalRevealDir(Node n, bool fromEnd, bool inherited, bool* inAnimating, double amount);

private:
    // Adds delta to the nested rows of from's parent and of its expanded
    // ancestors, dropping the running counts it makes wrong.
    void propagate(Node from, int32_t delta);
    void uncountAfter(Node parent, Node child);
    template <typename Key> Node lastChildBelow(Node parent, int32_t target, Key key);
    Node lastChildBefore(Node parent, int32_t row);
    bool showsExpanded(Node subtree);
    void addAllRows(Node n, ItemSelection& out) { addToSelectionRecursive(n, out, ItemIndex::kInvalidIndex, ItemIndex::kInvalidIndex); }
    void appendRange(ItemSelection& out, const ItemIndex& parent, int32_t a, int32_t b);
    bool isRootOverride(const ItemIndex& index) const { return rootOverride.isValid() && index == rootOverride.get(); }
    bool isTop(const ItemIndex& index) const { return index.id == ItemIndex::kRootId || isRootOverride(index); }
    ItemIndex parentOf(const ItemIndex& index) const {
        return index.isValid() ? index.source->getIndexParent(index) : ItemIndex::kInvalidIndex;
    }
    int rowsBeforeIn(Node parent, int32_t row);

    NodeFn onNodeRemoveFn;
    NodeFn onNodeDeleteFn;
    SafeItemIndex rootOverride;
    SafeItemIndex lastInSubtreeKey;
    SafeItemIndex lastInSubtreeValue;
};

} // namespace zr
