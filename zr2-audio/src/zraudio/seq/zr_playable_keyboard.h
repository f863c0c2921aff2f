#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// An on-screen keyboard played with the pointer; for now a plain widget that
// takes no keyboard focus, as the finished one will not either.
class ZRPlayableKeyboard : public ZRWidget {
    ZR_TYPED_OBJECT(ZRPlayableKeyboard, ZRWidget)

public:
    ZRPlayableKeyboard() { setIsFocusable(false); }
};

} // namespace zr
