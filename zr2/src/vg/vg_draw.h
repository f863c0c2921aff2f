#pragma once

#include "vg/stroker.h"
#include "vg/vg_types.h"

// Immediate drawing into the current viewport: building the path, filling
// and stroking it, triangle lists, waveforms and box shadows. Coordinates
// are local; the current state's transform maps them to the canvas.

namespace vg {

void beginPath(Context* ctx);
void moveTo(Context* ctx, float x, float y);
void lineTo(Context* ctx, float x, float y);
void cubicTo(Context* ctx, float c1x, float c1y, float c2x, float c2y, float x, float y);
void quadraticTo(Context* ctx, float cx, float cy, float x, float y);
void arc(Context* ctx, float cx, float cy, float r, float a0, float a1, Winding winding);
void arcTo(Context* ctx, float x1, float y1, float x2, float y2, float radius);
void rect(Context* ctx, float x, float y, float w, float h);
void roundedRect(Context* ctx, float x, float y, float w, float h, float r);
void roundedRectVarying(Context* ctx, float x, float y, float w, float h, float topLeft, float topRight,
                        float bottomRight, float bottomLeft);
void circle(Context* ctx, float cx, float cy, float r);
void ellipse(Context* ctx, float cx, float cy, float rx, float ry);
void polyline(Context* ctx, const float* coords, uint32_t numPoints);
void closePath(Context* ctx);

void fillPath(Context* ctx, uint32_t color, uint32_t fillFlags);
void fillPath(Context* ctx, GradientHandle gradient, uint32_t fillFlags);
void fillPath(Context* ctx, ImagePatternHandle pattern, uint32_t tint, uint32_t fillFlags);
// Draws the fill once per (dx, dy) offset.
void fillPathInstanced(Context* ctx, uint32_t color, uint32_t fillFlags, const float* offsets, uint32_t count);
void strokePath(Context* ctx, uint32_t color, float width, uint32_t strokeFlags);
void strokePath(Context* ctx, GradientHandle gradient, float width, uint32_t strokeFlags);
void strokePath(Context* ctx, ImagePatternHandle pattern, uint32_t tint, float width, uint32_t strokeFlags);
void strokePathDashed(Context* ctx, uint32_t color, float width, uint32_t strokeFlags, const DashParameters& dash);
void strokePathDashed(Context* ctx, GradientHandle gradient, float width, uint32_t strokeFlags,
                      const DashParameters& dash);
void strokePathDashed(Context* ctx, ImagePatternHandle pattern, uint32_t tint, float width, uint32_t strokeFlags,
                      const DashParameters& dash);

// Triangles of the caller's own; an invalid image samples the atlas. colors
// holds one word per vertex or one for all.
void indexedTriList(Context* ctx, const float* positions, const float* uvs, uint32_t numVertices,
                    const uint32_t* colors, uint32_t numColors, const uint16_t* indices, uint32_t numIndices,
                    ImageHandle image);
void ctxIndexedTriList(Context* ctx, const float* positions, const float* uvs, uint32_t numVertices,
                       const uint32_t* colors, uint32_t numColors, const uint16_t* indices, uint32_t numIndices,
                       ImageHandle image);

// A band between two curves: samples are (a, b) pairs, one per column at
// x = first + i * second.
void waveform(Context* ctx, const float* samples, uint32_t count, float first, float second, uint32_t firstColor,
              uint32_t secondColor, bool antiAliased);
void waveform(Context* ctx, const float* samples, uint32_t count, float first, float second,
              GradientHandle gradient, bool antiAliased);
void ctxWaveform(Context* ctx, const float* samples, uint32_t count, float first, float second,
                 uint32_t firstColor, uint32_t secondColor, bool antiAliased);

// A blurred rounded-rect shadow, or an inset one masked to the outer box.
void boxShadow(Context* ctx, float x, float y, float w, float h, float radius, float blur, uint32_t color,
               bool inset, float outerWidth, float outerHeight, float outerRadius, float outerOffsetX,
               float outerOffsetY);
void ctxBoxShadow(Context* ctx, float x, float y, float w, float h, float radius, float blur, uint32_t color,
                  bool inset, float outerWidth, float outerHeight, float outerRadius, float outerOffsetX,
                  float outerOffsetY);

} // namespace vg
