#pragma once

#include "qk/math/color.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/render/draw_list.h"

namespace zr {

// A gradient level bar in dB with an overload zone at its far end and an
// optional ruler (a mark every 3 dB, a number every 6 dB). The bar stands
// upright in the bounds: its length runs up the height from the bottom,
// its thickness across the width, with the ruler to its right.
class VolumeMeter {
public:
    void setBounds(float x, float y, float width, float height);
    // Clamped to [minimum, maximum + 10].
    void setCurrentLevel(float dB);
    float getCurrentLevel() const { return level; }
    void setMinDisplayedLevel(float dB) { minLevel = dB; }
    void setMaxDisplayedLevel(float dB) { maxLevel = dB; }
    void setShowRuler(bool on) { showRuler = on; }
    void setFont(const FontPtr& value) { font = value; }

    float getIndicatorWidth() const;
    float getIndicatorHeight() const;
    // Distance from the bar's start, not clamped.
    float dbToPixelPosition(float dB) const;
    // The bar's filled length for the current level.
    float levelLength() const;
    GradientHandle createLevelGradient(DrawList& list) const;

    void drawBackground(DrawList& list) const;
    void drawOverload(DrawList& list) const;
    void drawGradientLevel(DrawList& list) const;
    // label < 0: a mark without a number.
    void drawRulerStroke(DrawList& list, bool major, int label, float position) const;
    // The dB between two numbers of the ruler: 6, or the least multiple of 6
    // that keeps the numbers apart at the bar's length.
    int numberStep() const;
    void drawRuler(DrawList& list) const;
    void draw(DrawList& list) const;

    qk::Color backgroundColor{0x4D, 0x4D, 0x4D};
    qk::Color overloadColor{0x66, 0x66, 0x66};
    qk::Color overloadClipColor{0x1C, 0x1C, 0xFF};
    qk::Color gradientStart{0x86, 0xE3, 0x26};
    qk::Color gradientEnd{0x26, 0x82, 0xFC};
    qk::Color majorMarkColor{0xFF, 0xFF, 0xFF, 0x80};
    qk::Color minorMarkColor{0xFF, 0xFF, 0xFF, 0x4D};
    qk::Color rulerTextColor{0xFF, 0xFF, 0xFF, 0xCC};

private:
    // A span along the bar, measured from the bounds' y in the meter's own
    // frame, as a widget rectangle across [x, x + thickness].
    void fillAlong(DrawList& list, float across, float thickness, float from, float to, qk::Color color) const;
    float widgetY(float along) const;

    float x = 0, y = 0, width = 6, height = 148;
    float level = -60.0f;
    float minLevel = -60.0f;
    float maxLevel = 0.0f;
    bool showRuler = false;
    FontPtr font;
};

} // namespace zr
