#include "zr/controls/menu/zr_menu_button.h"
#include "zr/controls/menu/zr_menu_window.h"

namespace zr {

void ZRMenuWindow::onHoverCandidate(ZRWidget* w, bool& take) {
    if (take || w == nullptr || getParent() == nullptr || isDying()) return;
    // What lies behind a shown menu does not light up under the pointer;
    // the menus themselves, the buttons that switch between them and the
    // target's own parts do.
    if (w == getCapturedWidget() || typedCast<ZRMenuButton>(w) != nullptr || isFromSameMenu(w)) return;
    if (w != getTarget() && isChildOfTarget(w)) return;
    take = true;
}

void ZRMenuWindow::takeHoverFromWidgetBehind() {
    ZRWidget* hovered = getHoveredWidget();
    if (hovered == nullptr) return;
    bool take = false;
    onHoverCandidate(hovered, take);
    if (take) setHoveredWidget(nullptr, false);
}

} // namespace zr
