#pragma once

#include "zr/input/input_types.h"
#include "zr/widget/item_index.h"
#include "zr/object/typed_object.h"

#include <cstdint>
#include <vector>

namespace zr {
class ZRWidget;
}

namespace zra {

// What the preset browser drags: rows of its list or of its bank tree, in
// the order they were picked up. The rows are looked up again at the drop,
// since the lists may have been rebuilt meanwhile.
class PresetDragData : public zr::TypedObject {
    ZR_TYPED_OBJECT(PresetDragData, zr::TypedObject)

public:
    zr::ZRWidget* source = nullptr; // the list or the tree
    std::vector<zr::ItemIndex> items;
};

// Where a dragged row would land relative to the row under the pointer.
enum class PresetDropPosition { Onto, Before, After };

} // namespace zra
