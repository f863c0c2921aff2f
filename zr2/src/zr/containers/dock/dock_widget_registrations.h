#pragma once

namespace zr {

// Registers the dock container by class name with the widget registry;
// safe to call more than once.
void registerDockWidgets();

} // namespace zr
