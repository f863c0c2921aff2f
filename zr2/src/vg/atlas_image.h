#pragma once

#include "vg/vg_types.h"

#include <cstdint>
#include <vector>

struct FonsAtlas;

// Pictures from the texture atlas drawn as screen-aligned textured quads:
// plain, stretched, part of an image, nine-slice and three-slice boxes.
// Quads collect in a pending list; renderTextQuads turns them into
// textured draw commands on the atlas image, so that consecutive pictures
// of one colour become a single draw. Drawing thread only.

namespace vg {

struct Context;

// One picture on screen: two opposite corners, before the state's
// transform is applied, and where it is read from in the atlas (0..1).
struct TextQuad {
    float x0, y0, x1, y1;
    float texU0, texV0, texU1, texV1;
};

// The pending quads, and room for their transformed corners.
struct TextQuadList {
    std::vector<TextQuad> quads;
    std::vector<float> vertexScratch;
};

namespace FlipFlags {
constexpr uint16_t Horizontal = 1;
constexpr uint16_t Vertical = 2;
} // namespace FlipFlags

// Each appends the picture's quads (nothing for a rect handle the atlas does
// not hold) and, with flush, draws every pending quad in colour.
void ctxAtlasImage(Context* ctx, TextQuadList& pending, uint16_t rect, float x, float y, uint32_t color,
                   uint16_t flip, bool flush);
void ctxAtlasImageStretch(Context* ctx, TextQuadList& pending, uint16_t rect, float x, float y, float w, float h,
                          uint32_t color, uint16_t flip, bool flush);
void ctxAtlasImageStretchPart(Context* ctx, TextQuadList& pending, uint16_t rect, float x, float y, float w,
                              float h, float sx, float sy, float sw, float sh, uint32_t color, uint16_t flip,
                              bool flush);
// Nine slices; with border the centre is left out.
void ctxAtlasImageBox(Context* ctx, TextQuadList& pending, uint16_t rect, float x, float y, float w, float h,
                      uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, uint32_t color, bool border,
                      uint16_t flip, bool flush);
// Three slices along x, or along y when vertical.
void ctxAtlasImageBoxAxis(Context* ctx, TextQuadList& pending, uint16_t rect, float x, float y, float w, float h,
                          uint16_t first, uint16_t second, uint32_t color, bool vertical, uint16_t flip, bool flush);

// Draws the first count pending quads in colour (its alpha scaled by the
// state's global alpha; nothing when that truncates to 0) on image, or on
// the current atlas image for kInvalidImage, and removes them.
void renderTextQuads(Context* ctx, TextQuadList& pending, uint32_t count, uint32_t color, ImageHandle image);

// The quads of each operation, for the operations above and their tests.
namespace atlasquads {
bool usable(const FonsAtlas& atlas, uint16_t rect);
void plain(const FonsAtlas& atlas, uint16_t rect, float x, float y, uint16_t flip, std::vector<TextQuad>& out);
void stretch(const FonsAtlas& atlas, uint16_t rect, float x, float y, float w, float h, uint16_t flip,
             std::vector<TextQuad>& out);
void stretchPart(const FonsAtlas& atlas, uint16_t rect, float x, float y, float w, float h, float sx, float sy,
                 float sw, float sh, uint16_t flip, std::vector<TextQuad>& out);
void box(const FonsAtlas& atlas, uint16_t rect, float x, float y, float w, float h, uint16_t left, uint16_t top,
         uint16_t right, uint16_t bottom, bool border, uint16_t flip, std::vector<TextQuad>& out);
void boxAxis(const FonsAtlas& atlas, uint16_t rect, float x, float y, float w, float h, uint16_t first,
             uint16_t second, bool vertical, uint16_t flip, std::vector<TextQuad>& out);
} // namespace atlasquads

} // namespace vg
