#pragma once

namespace zr {

class BitmapData;
class RendererI;
struct Viewport;

// Reads what the viewport shows into an RGBA bitmap, top row first, through
// the renderer. False without a renderer or viewport, for a viewport without
// pixels, or when the renderer cannot read it.
bool captureViewport(RendererI* renderer, Viewport* viewport, BitmapData& bitmap);

} // namespace zr
