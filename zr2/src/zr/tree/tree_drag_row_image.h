#pragma once

#include "zr/controls/zr_label.h"
#include "zr/list/zr_list_row.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A copy of a dragged row to show under the pointer, with "+N" for the
// other rows dragged along.
class ZRTreeDragRowImage : public ZRWidget {
    ZR_TYPED_OBJECT(ZRTreeDragRowImage, ZRWidget)

public:
    ZRTreeDragRowImage();
    ~ZRTreeDragRowImage() override;
    std::string_view cssTypeName() const override { return "ZRTreeDragRowImage"; }
    void onResized(qk::Vec2T<int> oldSize) override;

    ZRListRow row;
    ZRLabel* countLabel = nullptr;
};

} // namespace zr
