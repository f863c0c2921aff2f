#pragma once

namespace zr {

// Registers the menu button, menu bar and combo box by class name with the
// widget registry and lets text widgets open their context menus; safe to
// call more than once.
void registerMenuWidgets();

} // namespace zr
