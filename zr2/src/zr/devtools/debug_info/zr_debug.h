#pragma once

namespace zr {

class ZRWidget;
class WidgetEvent;

// Connects the developer shortcuts once per process, to the context current
// at the first call: Shift+Super+I opens "Debug Info" on the main root,
// Shift+Super+S flips the render statistics option. Later calls do nothing.
void installDebugWindowShortcuts();

// What the installed shortcuts do with an event the context dispatches:
// acts on a first press of one of the two keys while handled is false, and
// then sets handled.
void handleDebugShortcut(const WidgetEvent& event, bool& handled);

// Opens a debug window centred on root (the main root when null); nothing
// without either.
void showDebugWindow(ZRWidget* root);

} // namespace zr
