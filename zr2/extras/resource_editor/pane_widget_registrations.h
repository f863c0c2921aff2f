#pragma once

namespace zr {

// Makes the widget classes the editor's panes are built from creatable by
// name. Safe to call more than once.
void registerPaneWidgets();

} // namespace zr
