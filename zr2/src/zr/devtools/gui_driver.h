#pragma once

namespace zr {

// The GUI automation driver. None is built: nothing enables it, so starting
// it never starts anything.
class GUIDriver {
public:
    static bool startIfEnabled();
};

// The developer shortcuts (Shift+Super+I, Shift+Super+S) open the debug
// inspector pages, which are not built; installing them does nothing yet.
void installDebugWindowShortcuts();

} // namespace zr
