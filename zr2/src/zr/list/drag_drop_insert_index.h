#pragma once

#include "zr/widget/item_index.h"

#include <cstdint>

namespace zr {

// Where a drop goes: into an item (appended as its last child) or before it.
struct DragDropInsertIndex {
    enum Position : int32_t { None = 0, Into = 1, Before = 2 };
    ItemIndex index = ItemIndex::kInvalidIndex;
    int32_t position = None;
    bool operator==(const DragDropInsertIndex&) const = default;
};

} // namespace zr
