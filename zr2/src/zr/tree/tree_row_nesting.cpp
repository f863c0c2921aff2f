#include "zr/tree/tree_row_nesting.h"

#include "zr/model/item_source.h"
#include "zr/tree/zr_tree_view_row.h"

#include <algorithm>

namespace zr::treenest {

namespace {

// Moves the row into the container right after `previous` (first when
// null) unless it is there already: child rows stay in row order, which
// lookups by row number and the queued changes rely on.
void placeIn(ZRTreeViewContainer& container, ZRVirtualTreeRow* row, ZRVirtualTreeRow*& previous) {
    const bool inPlace = row->getParent() == &container &&
                         row->getPrevSibling() == static_cast<ZRWidget*>(previous);
    if (!inPlace) {
        if (ZRWidget* p = row->getParent()) p->removeChild(row, InvokeInfo::Internal);
        container.addChildRelative(row, WidgetZRel::After, previous, InvokeInfo::Internal);
    }
    previous = row;
}

} // namespace

void nestBuiltRows(ZRTreeViewContainer& root, const std::vector<ZRVirtualTreeRow*>& rows, int width) {
    const size_t n = rows.size();
    // The parent of each row among the rows, found with a stack of the
    // rows whose subtrees are still open in the pre-order.
    std::vector<int> parent(n, -1);
    std::vector<int> open;
    for (size_t i = 0; i < n; ++i) {
        const ItemIndex& index = rows[i]->getItemIndex();
        const ItemIndex up = index.isValid() ? index.source->getIndexParent(index) : ItemIndex::kInvalidIndex;
        while (!open.empty() && !(rows[size_t(open.back())]->getItemIndex() == up)) open.pop_back();
        parent[i] = open.empty() ? -1 : open.back();
        open.push_back(int(i));
    }
    // Bottom of each row's subtree, children before parents.
    std::vector<int> bottom(n);
    for (size_t i = 0; i < n; ++i) bottom[i] = rows[i]->builtY + rows[i]->ownHeight;
    for (size_t i = n; i-- > 0;) {
        // A partly revealed subtree ends where its band's clip does.
        if (rows[i]->bandClip >= 0) bottom[i] = rows[i]->builtY + rows[i]->ownHeight + rows[i]->bandClip;
        if (parent[i] >= 0) bottom[size_t(parent[i])] = std::max(bottom[size_t(parent[i])], bottom[i]);
    }
    std::vector<int> firstChild(n, -1);
    for (size_t i = 0; i < n; ++i)
        if (parent[i] >= 0 && firstChild[size_t(parent[i])] < 0) firstChild[size_t(parent[i])] = int(i);

    // Each container's built range of child rows.
    auto noteRow = [](ZRTreeViewContainer& c, int row) {
        if (c.firstBuiltRow < 0) {
            c.firstBuiltRow = c.lastBuiltRow = row;
            return;
        }
        c.sparse = c.sparse || row != c.lastBuiltRow + 1;
        c.firstBuiltRow = std::min(c.firstBuiltRow, row);
        c.lastBuiltRow = std::max(c.lastBuiltRow, row);
    };
    root.firstBuiltRow = root.lastBuiltRow = -1;
    root.sparse = false;
    root.built = true;
    // Containers first: rows follow their container's width by gravity, so
    // a container sized after its rows would stretch them.
    for (size_t i = 0; i < n; ++i) {
        ZRVirtualTreeRow* row = rows[i];
        if (firstChild[i] < 0) {
            row->deleteChildContainer();
            continue;
        }
        ZRTreeViewContainer& container = row->allocChildContainer();
        container.animating = row->bandClip >= 0;
        const ZRTreeViewContainer* outer = parent[i] >= 0 ? rows[size_t(parent[i])]->getChildContainer() : &root;
        container.settled = !container.animating && outer->settled;
        container.built = true;
        container.firstBuiltRow = container.lastBuiltRow = -1;
        container.sparse = false;
        const int top = row->builtY + row->ownHeight;
        container.setRect(0, row->ownHeight, width, std::max(0, bottom[i] - top));
        container.setChildTranslation(rows[size_t(firstChild[i])]->builtY - top);
    }
    // The row placed last in each row's container, and in the root.
    std::vector<ZRVirtualTreeRow*> lastPlaced(n, nullptr);
    ZRVirtualTreeRow* lastInRoot = nullptr;
    for (size_t i = 0; i < n; ++i) {
        ZRVirtualTreeRow* row = rows[i];
        const int p = parent[i];
        if (p < 0) {
            placeIn(root, row, lastInRoot);
            noteRow(root, row->getItemIndex().row);
            row->setRect(0, row->builtY, width, bottom[i] - row->builtY);
            continue;
        }
        placeIn(*rows[size_t(p)]->getChildContainer(), row, lastPlaced[size_t(p)]);
        noteRow(*rows[size_t(p)]->getChildContainer(), row->getItemIndex().row);
        const int origin = rows[size_t(firstChild[size_t(p)])]->builtY;
        row->setRect(0, row->builtY - origin, width, bottom[i] - row->builtY);
    }
}

} // namespace zr::treenest
