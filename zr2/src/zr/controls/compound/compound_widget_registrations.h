#pragma once

namespace zr {

// Registers the spin box and the easing select by class name (and the menu
// and edit field classes they are built from); safe to call more than once.
void registerCompoundWidgets();

} // namespace zr
