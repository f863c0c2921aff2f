#pragma once

#include "zr/widget/preferred_size.h"

namespace zr {

class ZRTreeView;
class ZRTreeViewContainer;
class ZRVirtualTreeRow;

// Small steps the container walks share: the row children of a container
// and the measuring and placing of one row inside it.
namespace treewalk {

ZRVirtualTreeRow* firstRow(const ZRTreeViewContainer& container);
ZRVirtualTreeRow* lastRow(const ZRTreeViewContainer& container);
ZRVirtualTreeRow* nextRow(const ZRVirtualTreeRow& row);
ZRVirtualTreeRow* prevRow(const ZRVirtualTreeRow& row);

// The view's row constraints: the root container's size.
SizeConstraints rowConstraints(ZRTreeView& view);
// The row's own content (header, companions, gap) as laid out above its
// children; 0 while the header is outside the cache.
int headerHeight(ZRVirtualTreeRow& row);
// The row's height with its built children, measured afresh: a walk
// changed what its child container holds.
int measure(ZRVirtualTreeRow& row);
// Puts the row at y in its container with the given height; a gone row
// takes no room. The child container goes below the header.
void place(ZRVirtualTreeRow& row, int y, int height);
// The row's child container, made when missing, at the rows' width
// before any row goes in: rows follow its width by gravity.
ZRTreeViewContainer& childContainerOf(ZRVirtualTreeRow& row);
// The walks go into a row's children: a tree, the row shown, and open.
bool entersChildren(ZRTreeView& view, ZRVirtualTreeRow& row);
// The row's top in the root container, its translation left out.
int yInRoot(const ZRVirtualTreeRow& row);
// The height of the row's own content (header, gap, companions) as last
// placed, its children left out; 0 when gone or outside the cache.
int ownHeight(const ZRVirtualTreeRow& row);
// While the row's subtree is partly revealed, the height its child
// container shows; -1 otherwise.
int bandClip(const ZRVirtualTreeRow& row);
// The row hangs in the view's root container (not a ghost or pooled).
bool inRoot(ZRTreeView& view, const ZRVirtualTreeRow* row);
// The top of the row's own content in the root container, below the
// ghosts it holds above it; the translation left out.
int headerTopInRoot(ZRVirtualTreeRow& row);
// The preferred height of the companion above the row's header; 0 when
// it has none.
int companionAboveHeight(ZRVirtualTreeRow& row, const SizeConstraints& c);
// The y of a container's origin (its translation left out) in the root
// container, the root's translation left out; 0 for the root.
int originInRoot(const ZRTreeViewContainer& container);

} // namespace treewalk
} // namespace zr
