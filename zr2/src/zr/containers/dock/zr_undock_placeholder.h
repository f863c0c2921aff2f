#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// Keeps the place of a pane that was dragged out of its layout, and closes
// that gap as it dies.
class ZRUndockAnimationPlaceHolder : public ZRWidget {
    ZR_TYPED_OBJECT(ZRUndockAnimationPlaceHolder, ZRWidget)

public:
    static constexpr ZRID kId = makeZRID("UndockAnimationPlaceHolder");

    ZRUndockAnimationPlaceHolder() { setID(kId); }
    bool startAnimationsDying() override;
};

} // namespace zr
