#include "zr/containers/dock/zr_dock_window.h"

#include "zr/containers/window_settings.h"

namespace zr {

void ZRDockWindow::setDockedState(bool docked) { setWindowSetting(window_setting::kDocked, docked); }

bool ZRDockWindow::isDocked() const { return (getWindowSettings() & window_setting::kDocked) != 0; }

void ZRDockWindow::checkStoreRestoreRect() {
    if (isDocked()) return;
    restoreRect = getRect();
    restoreRectStored = true;
}

} // namespace zr
