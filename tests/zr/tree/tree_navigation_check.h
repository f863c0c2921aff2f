#pragma once

// Checks the widget-tree navigation of a tree view's rows against the
// builder's list of built rows, which is in visible pre-order: walking the
// containers forward and back visits exactly that list, and every row is
// found in its container by its item.

#include "zr/tree/zr_tree_view.h"

#include <string>
#include <vector>

namespace zr::test {

inline std::string checkRowNavigation(ZRTreeView& view) {
    const std::vector<ZRVirtualTreeRow*>& rows = view.getTreeBuilder().getBuiltRows();
    ZRTreeViewContainer& root = view.getRootContainer();
    std::vector<ZRVirtualTreeRow*> forward;
    for (auto* r = typedCast<ZRVirtualTreeRow>(root.getFirstChild()); r != nullptr && forward.size() <= rows.size();
         r = r->nextRowPreOrder(false))
        forward.push_back(r);
    if (forward != rows) return "forward navigation differs from the built rows";
    std::vector<ZRVirtualTreeRow*> backward;
    ZRVirtualTreeRow* last = nullptr;
    if (auto* tail = typedCast<ZRVirtualTreeRow>(root.getLastChild()))
        last = tail->lastRowPreOrder(false) != nullptr ? tail->lastRowPreOrder(false) : tail;
    for (ZRVirtualTreeRow* r = last; r != nullptr && backward.size() <= rows.size(); r = r->prevRowPreOrder(false))
        backward.insert(backward.begin(), r);
    if (backward != rows) return "backward navigation differs from the built rows";
    for (ZRVirtualTreeRow* r : rows) {
        ZRTreeViewContainer* c = r->parentContainer();
        if (c == nullptr || c->getRowWidget(r->getItemIndex()) != r) return "row not found in its container";
        if (!(c->parentIndex() == r->getItemIndex().source->getIndexParent(r->getItemIndex())))
            return "container's parent index is not the row's parent";
    }
    return {};
}

} // namespace zr::test
