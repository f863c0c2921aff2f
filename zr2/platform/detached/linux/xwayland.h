#pragma once

struct _XDisplay;

namespace detached {

// Whether the X server is Xwayland, as it says of itself: its own
// extension, or (before it had one) the names it gives its monitors.
// There the compositor owns the pointer, and Xwayland keeps a client's
// warp only inside that client's window while the pointer is grabbed
// and the cursor hidden. Main thread.
bool isXwayland(_XDisplay* display);

// Whether a monitor's name is one Xwayland gives: XWAYLAND and a number.
bool isXwaylandMonitorName(const char* name);

} // namespace detached
