#include "zraudio/widgets/value_chip_menu.h"

#include "zraudio/widgets/zr_value_chip.h"

namespace zr {

void ValueChipMenu::onDie() {
    if (auto* chip = typedCast<ZRValueChip>(getTarget())) chip->onMenuClosed();
    ZRMenuWindow::onDie();
}

} // namespace zr
