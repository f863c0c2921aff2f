#pragma once

#include "zr/containers/popup_alignment.h"
#include "zr/widget/item_index.h"

#include <cstdint>

namespace zr {

class ItemSource;

// What ZRMenuWindow::show needs: where, which rows, which row first.
struct ShowMenuParams {
    // A negative maxWidth takes the context's menu width limit.
    PopupAlignment alignment;
    // The invalid index shows the source's top level.
    ItemIndex rootIndex = ItemIndex::kInvalidIndex;
    ItemSource* source = nullptr;
    int32_t maxVisibleRows = 0;
    // -1: no row selected.
    int32_t selectIndex = -1;
    bool focusList = false;
    bool forwardInput = false;
};

} // namespace zr
