#pragma once

#include "zr/controls/menu/zr_menu_window.h"

namespace zr {

// The value chip's choice menu. Closing it in any way but a click on a row
// gives the chip back the value it had when the menu opened.
class ValueChipMenu : public ZRMenuWindow {
    ZR_TYPED_OBJECT(ValueChipMenu, ZRMenuWindow)

public:
    using ZRMenuWindow::ZRMenuWindow;

    void onDie() override;
};

} // namespace zr
