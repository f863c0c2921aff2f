#pragma once

#include "zr/list/zr_list_view.h"

#include <vector>

namespace zr {

// The first selected row of a list, invalid without a selection.
inline ItemIndex firstSelectedIndex(ZRListView& list) {
    std::vector<ItemIndex> picked;
    list.getSelection().getSelectedIndices(picked);
    return picked.empty() ? ItemIndex::kInvalidIndex : picked.front();
}

} // namespace zr
