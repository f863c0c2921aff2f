#include "zr/tree/zr_tree_view.h"

namespace zr {

// Building measures the cells, which may widen the columns after this
// frame's column layout ran; the rows are processed after the view, so
// laying the columns out again here places new rows right in this frame.
// Rows placed earlier hold no flag that makes them process again, so they
// are invalidated when the version moved.
void ZRTreeView::followColumnLayout() {
    validateColumnLayout();
    const uint16_t version = getColumns().layoutVersion;
    if (version == seenColumnLayoutVersion) return;
    seenColumnLayoutVersion = version;
    for (ZRVirtualTreeRow* row : builder.getBuiltRows()) row->getInnerRow().invalidateLayout(2);
}

} // namespace zr
