#pragma once

#include <cstdint>

#include "vg/glyph_types.h"

namespace zr {
class Font;
} // namespace zr

namespace vg {

struct Context;

// Draws a run of glyphs of font with its origin at (x, y) as textured quads
// on the atlas image. Glyphs missing from the atlas are baked on the spot,
// or on a worker with the closest size already baked standing in. Colour
// glyphs are drawn white, the others in color (alpha scaled by the state's
// global alpha). Leaves no quad pending. Drawing thread only.
void ctxPosText(Context* ctx, zr::Font* font, const PositionedGlyph* glyphs, uint32_t count, float x,
                float y, uint32_t color);

// Makes the room in the atlas that a run inside a layer wanted and could
// not have then; beginViewport calls it before anything is drawn.
void prepareGlyphAtlas(Context* ctx);

} // namespace vg
