#pragma once

#include <vector>

namespace zr {

class ZRTreeViewContainer;
class ZRVirtualTreeRow;

namespace treenest {

// Puts each built row into the container of its parent item's row (the
// root container for top-level rows) and turns the rows' places in the
// root container (builtY, ownHeight) into rects relative to their
// container: a row spans its own content and its built children, and a
// child container starts below its owner's content, translated so that its
// first row sits at 0. Rows come in visible pre-order, every parent before
// its children; a row whose parent row is not among them goes to the root.
// Rows left without built children lose their container. A row with a band
// clip shows only that much of its children: its container is that high.
void nestBuiltRows(ZRTreeViewContainer& root, const std::vector<ZRVirtualTreeRow*>& rows, int width);

} // namespace treenest
} // namespace zr
