#pragma once

namespace zr {

// Registers the tab container and the document tab bar by class name with the widget registry; safe
// to call more than once.
void registerTabWidgets();

} // namespace zr
