#pragma once

#include "vg/vg_types.h"

// Gradients and image patterns of the current viewport. Each captures the
// transform current at its creation; the tables empty at the next viewport.
// A full table gives an invalid handle.

namespace vg {

GradientHandle createLinearGradient(Context* ctx, float sx, float sy, float ex, float ey, uint32_t innerColor,
                                    uint32_t outerColor);
// At most 8 stops are kept; the end colour is still the last one given.
GradientHandle createLinearGradientStops(Context* ctx, float sx, float sy, float ex, float ey,
                                         const uint32_t* colors, const float* offsets, uint32_t count, bool repeat);
GradientHandle createBoxGradient(Context* ctx, float x, float y, float w, float h, float r, float feather,
                                 uint32_t innerColor, uint32_t outerColor);
GradientHandle createRadialGradient(Context* ctx, float cx, float cy, float innerRadius, float outerRadius,
                                    uint32_t innerColor, uint32_t outerColor);
ImagePatternHandle createImagePattern(Context* ctx, float ox, float oy, float w, float h, float angle,
                                      ImageHandle image);

GradientHandle ctxCreateLinearGradient(Context* ctx, float sx, float sy, float ex, float ey, uint32_t innerColor,
                                       uint32_t outerColor);
GradientHandle ctxCreateBoxGradient(Context* ctx, float x, float y, float w, float h, float r, float feather,
                                    uint32_t innerColor, uint32_t outerColor);
GradientHandle ctxCreateRadialGradient(Context* ctx, float cx, float cy, float innerRadius, float outerRadius,
                                       uint32_t innerColor, uint32_t outerColor);
ImagePatternHandle ctxCreateImagePattern(Context* ctx, float ox, float oy, float w, float h, float angle,
                                         ImageHandle image);

// Takes the next gradient record, zeroed; null when the table is full.
Gradient* takeGradient(Context* ctx, GradientHandle* handle);
// The 3x3 column-major inverse of the current transform times paint.
void storePaintMatrix(Context* ctx, const float paint[6], float matrix[9]);

} // namespace vg
