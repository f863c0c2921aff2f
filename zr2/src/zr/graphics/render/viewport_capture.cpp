/*
 * Refuses a missing renderer or viewport and an empty framebuffer before handing the read, and its
 * result, to the renderer.
 */
#include "zr/graphics/render/viewport_capture.h"

#include "zr/platform/renderer_i.h"
#include "zr/runtime/viewport.h"

namespace zr {

bool captureViewport(RendererI* renderer, Viewport* viewport, BitmapData& bitmap) {
    if (renderer == nullptr || viewport == nullptr) return false;
    if (viewport->framebufferSize.x <= 0 || viewport->framebufferSize.y <= 0) return false;
    return renderer->readPixels(viewport, bitmap);
}

} // namespace zr
