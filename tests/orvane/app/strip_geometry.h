#pragma once

#include "window_probe.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::e2e {

// A rectangle of pixels found in a capture; empty until a pixel is added.
struct PixelBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

// The editor's status strip as captured: the black row along the window's
// bottom, laid out in units of a 64th of its height.
struct StripGeometry {
    int top = 0;
    double unit = 0;
    bool found() const { return unit > 0; }
    // A point of the strip in its units.
    int x(double units) const;
    int y(double units) const;
};

StripGeometry findStrip(const WindowProbe::Shot& shot);
// The bright text in the preset name well; empty when there is none.
PixelBox presetNameBox(const WindowProbe::Shot& shot, const StripGeometry& strip);
// The preset well's pixels, the text the strip shows; empty without a strip.
std::vector<uint32_t> presetWellPixels(const WindowProbe::Shot& shot, const StripGeometry& strip);
// The centre of the next-preset cap, right of the well, in the window.
void nextPresetCap(const StripGeometry& strip, int& x, int& y);
// The centre of the previous-preset cap, left of the well.
void previousPresetCap(const StripGeometry& strip, int& x, int& y);
// The centre of the panel's filter range cap where its value puts it; false
// while it is not drawn.
bool findRangeCap(const WindowProbe::Shot& shot, int& x, int& y);
// Waits (bounded) until the window titled `name` shows its strip and the
// range cap: its first frames are drawn. The last capture in `shot`.
bool waitForEditor(WindowProbe& probe, const std::string& name, WindowProbe::Shot& shot, int& capX,
                   int& capY);

} // namespace orvane::e2e
