#pragma once

#include "qk/string/immutable_string.h"
#include "zr/controls/menu/zr_menu_window.h"

namespace zr {

// The menu of a dropdown: remembers what was selected when it opened, so
// that cancelling can go back to it.
class ZRMenuWindowDropDown : public ZRMenuWindow {
    ZR_TYPED_OBJECT(ZRMenuWindowDropDown, ZRMenuWindow)

public:
    using ZRMenuWindow::ZRMenuWindow;

    int32_t openingRow = -1;
    qk::ImmutableString openingText;
};

} // namespace zr
