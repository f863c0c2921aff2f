#pragma once

namespace zr {

// Hands the vector renderer the font operations it needs to draw positioned
// text: glyph records, baking on workers, closest baked sizes and
// rasterising. Call once fonts are set up, on the UI thread.
void installFontGlyphBaker();

} // namespace zr
