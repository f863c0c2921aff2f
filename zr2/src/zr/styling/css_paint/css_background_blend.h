#pragma once

#include "qk/math/color.h"
#include "qk/math/vec2.h"

#include <cstdint>
#include <vector>

namespace zr {
class BitmapFragment;
class BitmapFragmentManager;
class DrawList;
} // namespace zr

namespace zr::css {

struct ComputedStyle;
struct GradientStop;

// The CSS blend modes in their keyword order.
enum class BackgroundBlend : uint8_t {
    Normal = 0,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    HardLight,
    SoftLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
};

// One channel (0..1) of a separable blend.
float blendChannel(BackgroundBlend mode, float backdrop, float source);
// The source composited over the backdrop with the blend mode; shortcut
// lets an opaque source win outright whatever the mode.
qk::Color blendPixel(BackgroundBlend mode, qk::Color backdrop, qk::Color source, bool shortcut);
bool isNonSeparableBlend(BackgroundBlend mode);
// The least common multiple when it and both inputs fit the limit, else 0.
int boundedCommonMultiple(int a, int b, int limit);

// Blends the style's image layers over its background colour into one
// picture of at most 512 x 512 pixels. False when a layer cannot be read.
bool compositeBackgroundStack(const ComputedStyle* style, BitmapFragmentManager& manager,
                              std::vector<uint32_t>& pixels, qk::Vec2T<int>& size);
// The cached composite of the style, built and registered with the manager
// on first use and pinned by the draw list; null while it cannot be had.
const BitmapFragment* getOrBuildBlendedBackground(const ComputedStyle* style, BitmapFragmentManager& manager,
                                                  DrawList* list);
// The gradient stops pre-blended against the background colour, or null
// when the gradient does not blend.
const GradientStop* getOrBuildBlendedGradientStops(const ComputedStyle* style, uint8_t& count);

// Drops the pins a draw list holds on the composites.
void releaseCompositePins(uint16_t& mask);
// Forgets every composite and failed build of a manager.
void forgetBlendFailures(const BitmapFragmentManager* manager);

} // namespace zr::css
