#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"

#include <cstdint>

namespace zr {
class DrawList;
class BitmapFragment;
class BitmapFragmentManager;
} // namespace zr

namespace zr::css {

struct ComputedStyle;

// Corner radii in the order top-left, top-right, bottom-right, bottom-left.
struct CornerRadii {
    float r[4] = {};
    bool anyPositive() const { return r[0] > 0 || r[1] > 0 || r[2] > 0 || r[3] > 0; }
    float largest() const;
};

struct RadiusBox {
    float x = 0, y = 0, w = 0, h = 0;
    CornerRadii radii;
    bool sameRect(const RadiusBox& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The boxes every painting step works on, computed once per paint.
struct CSSBoxGeometry {
    const ComputedStyle* style = nullptr;
    float scale = 1;
    float x0 = 0, y0 = 0, w = 0, h = 0;
    CornerRadii outer;
    RadiusBox clip;
    RadiusBox origin;
    float averageRadius = 0;
    bool empty = false;
    // Some radius of the style itself is above 0.
    bool styleRadius = false;
};

void computeBoxGeometry(CSSBoxGeometry& g, const qk::RectT<int>& rect, const ComputedStyle& style, float scale);
// A rect or, with style radii, a rounded rect of the box's own radii.
void addBoxPath(DrawList& list, const RadiusBox& box, bool rounded);

// How much of the clip box a blended composite covers: 0 nothing, 1 the
// origin box, 2 the hole rectangle, 3 all of it.
struct BlendedBackground {
    const BitmapFragment* composite = nullptr;
    uint8_t coverage = 0;
    qk::RectT<float> hole;
};

void paintBorderStep(DrawList& list, const CSSBoxGeometry& g, BitmapFragmentManager* manager);
void paintOutlineStep(DrawList& list, const CSSBoxGeometry& g);
void paintGradientStep(DrawList& list, const CSSBoxGeometry& g);
void paintImageLayersStep(DrawList& list, const CSSBoxGeometry& g, BitmapFragmentManager& manager,
                          const BlendedBackground& blend);
BlendedBackground lookupBlendedBackground(DrawList& list, const CSSBoxGeometry& g, BitmapFragmentManager& manager);

// Logs a warning once per flag for the whole process.
void warnOnce(bool& flag, const char* text);


} // namespace zr::css
