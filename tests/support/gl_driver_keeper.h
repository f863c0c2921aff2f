#pragma once

#include "zr/platform/gl_device.h"

#include <dlfcn.h>

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>

namespace zr::test {

// Mesa unloads its GL driver with the process's last EGL display. The leak
// checker can then no longer name the driver's own unfreed blocks, and
// ThreadSanitizer (told to overlook that driver) refuses to see it go. A
// device on a connection of the test's own, never closed, keeps it loaded
// as a host's own drawing would; a global, so the leak checker finds it.
inline GLDevice* keptGlDevice = nullptr;

inline void keepGlDriverLoaded(const char* displayName) {
    if (keptGlDevice != nullptr) return;
    // The EGL dispatcher unloads Mesa's vendor library at exit otherwise.
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    if (Display* own = XOpenDisplay(displayName)) keptGlDevice = GLDevice::openOnX11(own, nullptr).release();
}

} // namespace zr::test
