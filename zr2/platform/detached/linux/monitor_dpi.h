#pragma once

#include <string>

struct _XDisplay;

namespace detached {

// The DPI a monitor gets, in the steps the framework's scale factors use
// (96 per step of 1): the user's Xft.dpi setting when there is one, else
// the monitor's pixel density from its physical width rounded to a whole
// scale (a missing or absurd width counts as scale 1).
int monitorDpi(int xftDpi, int widthPixels, int widthMillimetres);

// Xft.dpi from resource text as xrdb stores it; 0 when unset or unusable.
int xftDpiFromResources(const std::string& resources);
// The Xft.dpi of the server's current resources. Main thread.
int readXftDpi(_XDisplay* display);

} // namespace detached
