#pragma once

namespace zr {

// Lets edit fields open their context menu as a popup menu window; the
// text library sits below the menus and cannot make one itself. Safe to
// call more than once.
void installEditFieldMenu();

} // namespace zr
