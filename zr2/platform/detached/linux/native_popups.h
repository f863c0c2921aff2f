#pragma once

#include "detached/linux/window_state.h"
#include "zr/platform/message_box_params.h"
#include "zr/platform/native_menu_request.h"

namespace detached {

// Message boxes and popup menus are drawn by the framework on X11; the
// capability bits say so. Should they be asked for anyway, they close at
// once: the message box record carries no button, the menu record row -1.
// The record goes to the handle, or to window 0 for kNoWindow. App thread;
// nothing without a Context.
void showMessageBox(WindowHandle handle, const zr::platform::MessageBoxParams& params);
void showMenu(WindowHandle handle, const zr::platform::NativeMenuRequest& request);

} // namespace detached
