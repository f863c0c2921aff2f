#pragma once

#include <string>
#include <vector>

#include "detached/linux/window_ops.h"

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

// The server's monitors, the primary first, each with its DPI. Main thread.
std::vector<Monitor> readMonitors(_XDisplay* display);
// The monitor a window lies on: the smallest one that holds the centre of
// its rectangle, else the first (the primary); null for an empty list.
const Monitor* monitorOfRect(const std::vector<Monitor>& monitors, int x, int y, int width, int height);

// A size in the framework's units made the pixels of the monitor's UI scale
// (unchanged without a monitor). The scale grows it no further than the
// monitor's size, nor shrinks it below the size given.
void scaleToMonitor(const Monitor* monitor, int& width, int& height);

} // namespace detached
