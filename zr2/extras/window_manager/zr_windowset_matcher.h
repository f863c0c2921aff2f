#pragma once

#include "window_manager/outer_tree.h"
#include "window_manager/treecost.h"
#include "window_manager/zr_windowset.h"

#include <vector>

namespace zr {

class WindowRegistry;

// Switches of the matcher; all on unless a program turns them off.
extern bool g_windowmatch_del_recon;
extern bool g_windowmatch_ins_recon;
extern bool g_windowmatch_reorder;

// Turns the current arrangement into a target one: the output has the
// target's shape, its kept nodes carry the live widgets of the current
// nodes they were paired with, and nodes to create or remove are flagged.
// Works on copies; only deleting a node that still owns a widget touches
// a live widget.
class WindowSetMatcher {
public:
    using AutoDelete = WindowSetNodeData::AutoDelete;

    explicit WindowSetMatcher(const WindowRegistry& registry) : registry(&registry) {}
    WindowSetMatcher(const WindowSet& current, const WindowSet& target, const WindowRegistry& registry);

    void init(const WindowSet& current, const WindowSet& target);
    void clear();

    // Both copies can be walked once brought into shape: a dock container
    // under the root holding the main area, windows without children. A
    // set that cannot (one read only in part, say) is refused:
    // computeTransform then leaves the output alone and answers -1. Sets
    // that merely break the stored form's rules (layouts that never delete
    // themselves, as a program makes them) are matched.
    bool isAccepted() const { return accepted; }
    // Whether a matcher would accept the set; no widget of it is touched.
    static bool accepts(const WindowSet& set);

    double computeTransform(WindowSet& output, bool keepEmpty);
    double transformSubtree(const WindowSetNode& from, const WindowSetNode& to, WindowSetNode& output);
    double transformSubtree(const WindowSetNode& from, const WindowSetNode& to, WindowSetNode& output,
                            std::vector<TedOperation>& ops);
    void transformOuterLayouts(WindowSet& output);
    void reorderWindowSet(WindowSet& set);
    void reorderSubtreeRecursive(WindowSetNode& node) const;
    void reorderDeleteInsert(std::vector<TedOperation>&) const {}

    const std::vector<TedOperation>& getOperations() const { return operations; }
    WindowSet& getCurrent() { return current; }
    WindowSet& getTarget() { return target; }

    // ---- Canonical shape and tidying, on any set ----
    static void normalize(WindowSet& set);
    static void cleanup(WindowSet& set);
    static void cleanupRecursive(WindowSetNode& node);
    static void nodeAutoDelete(WindowSetNode& node);
    static void deleteNode(WindowSetNode& node);
    static WindowSetNode insertIntoAndTakeChildren(WindowSetNode& node, LayoutAxis axis, AutoDelete autoDelete);
    static WindowSetNode adoptNodeAndReplaceInParent(WindowSetNode& node, LayoutAxis axis, AutoDelete autoDelete);

    static void updateOutputNode(const WindowSetNode& from, const WindowSetNode& to, WindowSetNode& output);
    static void copyAsDeleteRecursive(const WindowSetNode& from, WindowSetNode& output);
    static void copyAsInsertRecursive(const WindowSetNode& to, WindowSetNode& output);
    static void insertNodeOrderOperationId(WindowSetNode& parent, WindowSetNode& node);
    static void updateDescendantsInfoRecursive(WindowSetNode& node);

    // ---- Reconstruction of containers the script took apart ----
    void reconstructDeleteSubtrees(std::vector<TedOperation>& ops) const;
    void reconstructInsertSubtrees(std::vector<TedOperation>& ops) const;
    WindowSetNode findNodeToKeep(const WindowSetNode& node, const std::vector<TedOperation>& ops) const;
    WindowSetNode findNodeToKeep(const WindowSetNode& node, const std::vector<TedOperation>& ops,
                                 const WindowSetNode& within) const;
    double findNodeToKeepRecursive(const WindowSetNode& node, const std::vector<TedOperation>& ops,
                                   WindowSetNode& best, const WindowSetNode& within, int depth) const;
    static void copySubtreeDeleteReconstruct(const WindowSetNode& from, WindowSetNode& output,
                                             std::vector<TedOperation>& ops, const WindowSetNode& keep,
                                             bool splitKept);
    static void copySubtreeInsertReconstruct(const WindowSetNode& from, WindowSetNode& container,
                                             WindowSetNode& anchor, std::vector<TedOperation>& ops,
                                             const WindowSetNode& keep);
    WindowSetNode nextInsertSourceParent(const WindowSetNode& node, WindowSetNode& cursor,
                                         const std::vector<TedOperation>& ops) const;
    WindowSetNode sameCommonAncestor(const WindowSetNode& node, const std::vector<TedOperation>& ops,
                                     WindowSetNode& firstInside, const WindowSetNode& within) const;
    bool doAllNodesHaveOpKind(const WindowSetNode& node, TedOperationKind kind,
                              const std::vector<TedOperation>& ops) const;

    // Consecutive siblings of one class, for reordering.
    struct Block {
        int cls = 0; // 0 new, 1 deleted, 2 existing
        WindowSetNode first, last;
        bool empty() const { return !first.isValid(); }
        static bool checkAndSwap(Block& a, Block& b, const TreeCost& costs);
        double getCost(const TreeCost& costs) const;
    };

private:
    WindowSet current;
    WindowSet target;
    TreeCost currentCosts;
    TreeCost targetCosts;
    TreeCost outputCosts;
    OuterTree currentOuter;
    OuterTree targetOuter;
    std::vector<TedOperation> operations;
    const WindowRegistry* registry;
    bool accepted = false;
};

// Small edits on set nodes shared by the matcher's parts.
namespace windowset_edit {
// A new node of the set, not linked anywhere, with a default record.
WindowSetNode newNode(WindowSet& set);
void resetExpansion(WindowSetNodeData& d);
void copyExpansion(WindowSetNodeData& to, const WindowSetNodeData& from);
void unlink(const WindowSetNode& node);
void appendTo(const WindowSetNode& parent, const WindowSetNode& node);
void prependTo(const WindowSetNode& parent, const WindowSetNode& node);
void insertBefore(const WindowSetNode& sibling, const WindowSetNode& node);
void insertAfter(const WindowSetNode& sibling, const WindowSetNode& node);
bool isAncestorOf(const WindowSetNode& ancestor, const WindowSetNode& node);
bool isNew(const WindowSetNode& n);
bool isDeleted(const WindowSetNode& n);
} // namespace windowset_edit

} // namespace zr
