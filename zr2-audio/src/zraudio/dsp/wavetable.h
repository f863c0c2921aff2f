#pragma once

namespace zr::dsp::synth {

// A wavetable filled by its owner: frames of single cycles at several
// levels (each a power-of-two length), read with 6-point Lagrange
// interpolation and a linear crossfade between frames.
struct Wavetable {
    const float* data = nullptr;
    const float* phaseOffsets = nullptr;
    const int* levelLength = nullptr;
    const int* levelOffset = nullptr;
    int levelCount = 0;
    int frameStride = 0;
    int frameCount = 0;

    // The value at a phase of a level at a frame position; aligned reads
    // each frame at its own phase offset.
    float sampleAtLevel(float phase, int level, float position, bool aligned) const;
};

// The 6-point, 5th-order Lagrange interpolator between s0 and s1 at x.
float lagrange6(const float s[6], float x);

namespace warp {

// A phase 0..1 bent by one of the warp modes; amount 0..1.
float warpPhase(float phase, int mode, float amount);
// A value through one of the wave shapers.
float warpShapeIdeal(float value, int mode);

} // namespace warp

} // namespace zr::dsp::synth
