#pragma once

#include "qk/math/gradient.h"

#include <cstdint>

namespace zr::analyzer {

// A gradient stop of a built-in look: position and 0xAARRGGBB colour.
struct LookStop {
    float position;
    uint32_t colour;
};

struct LookStops {
    int count;
    LookStop stops[4];
};

// The spectrum's built-in trace styles; colours 0xAARRGGBB, a clear COLOR
// or PEAK standing for the theme's.
struct SpectrumLook {
    const char* name;
    uint32_t colour;
    LookStops ramp; // none: the ramp follows the colour
    double rampBy, depth, stretch, even, fill, line, width;
    uint32_t peak;
};

// The oscilloscope's built-in phosphor and screen styles; trace colours
// and FACE are opaque 0xRRGGBB, GRID is 0xAARRGGBB, persistence in seconds.
struct OscilloscopeLook {
    const char* name;
    LookStops trace, trace2;
    double beam, gain, persistSeconds, trail, gamma, bloom, glow, radius;
    uint32_t face;
    double lift, vignette, scan, grain, glass, bend, dust, blend;
    uint32_t grid;
};

constexpr int kSpectrumLookCount = 7;
constexpr int kScopeLookCount = 14;
extern const SpectrumLook kSpectrumLooks[kSpectrumLookCount];
extern const OscilloscopeLook kBuiltInLooks[kScopeLookCount];

// The stops as a gradient with midpoints 0.5; opaque sets every alpha to 255.
qk::Gradient lookGradient(const LookStops& stops, bool opaque);
// The PERSIST control value that shows p seconds.
double persistControlValue(double seconds);

} // namespace zr::analyzer
