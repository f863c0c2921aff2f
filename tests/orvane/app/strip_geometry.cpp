/*
 * Locates the editor's controls in a window capture by colour and proportion. findStrip measures
 * the black strip at the bottom, and its top and unit then place the preset well and the caps at
 * whatever size the window has. findRangeCap needs no strip: it scales its search by the window's
 * width. waitForEditor repeats both on fresh captures until they succeed on the same one.
 */
#include "strip_geometry.h"

#include "jack_server.h"

#include <cmath>

namespace orvane::e2e {

namespace {

constexpr double kStripUnits = 64.0;
// After the browse and previous caps the well is 440 units wide, the next
// cap 40; controls are 38 high from unit 13.
constexpr double kWellLeft = 110.0, kWellRight = 550.0, kNextCentre = 570.0, kPreviousCentre = 90.0,
                 kRowCentre = 32.0;
constexpr uint32_t kCapRed = 0xA33F45;
constexpr double kDesignWidth = 2652.0;

bool isStripBlack(uint32_t p) { return ((p >> 16) & 0xFF) < 0x18 && ((p >> 8) & 0xFF) < 0x18 && (p & 0xFF) < 0x18; }

} // namespace

// A strip 96 pixels high from row 800 has a unit of 1.5, so the next cap's centre (570, 32) is at
// pixel (855, 848).
int StripGeometry::x(double units) const { return int(std::lround(units * unit)); }
int StripGeometry::y(double units) const { return top + int(std::lround(units * unit)); }

StripGeometry findStrip(const WindowProbe::Shot& shot) {
    StripGeometry strip;
    // The strip's left margin holds nothing but its background.
    int row = shot.height - 1;
    while (row > 0 && isStripBlack(shot.at(2, row - 1))) --row;
    // No black above the bottom row means no strip, and a capture shorter than the window may lack
    // it. The unit then stays 0, which found() reports.
    if (row >= shot.height - 1 || shot.height < shot.windowHeight) return strip;
    strip.top = row;
    strip.unit = double(shot.height - row) / kStripUnits;
    return strip;
}

PixelBox presetNameBox(const WindowProbe::Shot& shot, const StripGeometry& strip) {
    PixelBox box;
    if (!strip.found()) return box;
    for (int py = strip.top; py < shot.height; ++py)
        for (int px = strip.x(kWellLeft + 4); px < strip.x(kWellRight - 4); ++px) {
            // Only pixels bright in all three channels count as text; the 4 units left off at each
            // side keep the well's edges out.
            const uint32_t p = shot.at(px, py);
            if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150) box.add(px, py);
        }
    return box;
}

std::vector<uint32_t> presetWellPixels(const WindowProbe::Shot& shot, const StripGeometry& strip) {
    std::vector<uint32_t> pixels;
    if (!strip.found()) return pixels;
    // The controls' 38 units of height and the same inset, row by row. The number of pixels
    // depends on the strip's size, so compare captures of one window size.
    for (int py = strip.y(13); py < strip.y(51); ++py)
        for (int px = strip.x(114); px < strip.x(546); ++px)
            pixels.push_back(shot.at(px, py));
    return pixels;
}

// An unfound strip gives (0, 0), so check found() before clicking there.
void nextPresetCap(const StripGeometry& strip, int& x, int& y) {
    x = strip.x(kNextCentre);
    y = strip.y(kRowCentre);
}

void previousPresetCap(const StripGeometry& strip, int& x, int& y) {
    x = strip.x(kPreviousCentre);
    y = strip.y(kRowCentre);
}

// Red pixels in the slider's column (design x 1885 to 1945 of the panel,
// which spans the window's width).
bool findRangeCap(const WindowProbe::Shot& shot, int& x, int& y) {
    // In a window 1326 wide, half the design, the columns searched are 942 to 972.
    const int left = int(1885.0 / kDesignWidth * shot.windowWidth);
    const int right = int(1945.0 / kDesignWidth * shot.windowWidth);
    long sumX = 0, sumY = 0, count = 0;
    for (int py = 0; py < shot.height; ++py)
        for (int px = left; px <= right; ++px)
            if (nearColour(shot.at(px, py), kCapRed, 14)) {
                sumX += px;
                sumY += py;
                ++count;
            }
    // Fewer than four matches are taken as stray pixels, and x and y stay as they were. Otherwise
    // the mean position of the matches is the centre.
    if (count < 4) return false;
    x = int(sumX / count);
    y = int(sumY / count);
    return true;
}

bool waitForEditor(WindowProbe& probe, const std::string& name, WindowProbe::Shot& shot, int& capX,
                   int& capY) {
    return zrtest::eventually([&] {
        shot = probe.capture(name);
        // The cap's position is written only when the strip is found in the same capture, so after
        // a timeout capX and capY still hold the caller's values.
        return findStrip(shot).found() && findRangeCap(shot, capX, capY);
    });
}

} // namespace orvane::e2e
