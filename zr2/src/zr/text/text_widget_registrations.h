#pragma once

namespace zr {

// Registers the text area, the scrolling text area and the text select
// area by class name with the widget registry; safe to call more than once.
// The text library sits above the framework's default set, so its classes
// are registered here.
void registerTextWidgets();

} // namespace zr
