#pragma once

#include "qk/math/color.h"
#include "zr/styling/css/css_vocabulary.h"
#include "zr/styling/css/easing_keywords.h"
#include "zr/styling/css/style_sheet.h"

#include <cstdint>
#include <span>

namespace zr::css {

struct ComputedStyle;

enum PropertyValueKind : uint8_t { kValueNone = 0, kValueColor = 1, kValueFloat = 2, kValueShadowList = 3 };

// Box-shadow lists take part in interpolation with at most this many layers.
constexpr uint8_t kMaxAnimatedShadows = 4;

// The working store of one animated box-shadow list.
struct AnimatableShadowBuffer {
    void reset() { *this = AnimatableShadowBuffer{}; }

    ShadowSpec fromLayers[kMaxAnimatedShadows] = {};
    ShadowSpec toLayers[kMaxAnimatedShadows] = {};
    ShadowSpec outLayers[kMaxAnimatedShadows] = {};
    uint8_t fromCount = 0, toCount = 0, outCount = 0;
    // Keyframe stops whose lists the from and to layers hold.
    uint16_t lastFromStop = 0xFFFF, lastToStop = 0xFFFF;
};

bool isAnimatableProperty(PropertyID p);
PropertyValueKind animatableKind(PropertyID p);
// The animatable properties in the order transitions on "all" and keyframe
// animations walk them.
std::span<const PropertyID> animatableProperties();

qk::Color readColor(const ComputedStyle& style, PropertyID p);
void writeColor(ComputedStyle& style, PropertyID p, qk::Color value);
bool writeColorWouldChange(const ComputedStyle& style, PropertyID p, qk::Color value);

float readFloat(const ComputedStyle& style, PropertyID p);
bool readFloatPercent(const ComputedStyle& style, PropertyID p);
void writeFloatPercent(ComputedStyle& style, PropertyID p, bool percent);
void writeFloat(ComputedStyle& style, PropertyID p, float value);
bool writeFloatWouldChange(const ComputedStyle& style, PropertyID p, float value, bool percent);

uint8_t snapshotShadows(const ComputedStyle& style, ShadowSpec* out);
bool shadowsInterpolable(const ComputedStyle& style);
bool shadowsEqual(const ComputedStyle& a, const ComputedStyle& b);

uint8_t lerpByte(uint8_t a, uint8_t b, double t);
qk::Color lerpColor(qk::Color a, qk::Color b, double t);
int16_t lerpInt16(int16_t a, int16_t b, double t);
void lerpShadows(AnimatableShadowBuffer& buffer, double t);

// The eased progress of a timing function; kind 0 (a preset) passes t on.
double remapEasing(EasingKind kind, StepsPosition position, uint16_t steps, float x1, float y1, float x2, float y2,
                   double t);
// The same, with kind 0 meaning the preset curve of qk::Easing preset.
double remapEasingPreset(EasingKind kind, uint8_t preset, StepsPosition position, uint16_t steps, float x1, float y1,
                         float x2, float y2, double t);

} // namespace zr::css
