#include "vg/command_list_replay.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/platform/gl_device.h"
#include "zr/platform/present_region.h"
#include "zr/platform/renderer_gl.h"
#include "zr/platform/renderer_gl_records.h"
#include "zr/platform/window_image_sink.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"

#include <cstring>
#include <epoxy/gl.h>

// Viewports: drawing a viewport's draw list into its platform window, and
// reading a viewport back.

namespace zr {

// The renderer's record of a platform window, kept in the viewport.
struct RendererGL::WindowData {
    uintptr_t platformHandle = 0;
    void* layer = nullptr;   // the X window shown
    void* surface = nullptr; // its EGL window surface, unless
    bool throughSink = false; // the sink shows it
    uint16_t target = kInvalid;
    bool pending = false; // drawn, not yet shown
    // What the target holds: the frame of that paint of the viewport,
    // cleared so, and which of its parts were drawn by whom.
    bool holdsFrame = false;
    uint32_t paintSerial = 0;
    uint32_t clearColor = 0;
    bool clear = false;
    vg::DamageTracker damage;
    // What the next swap copies from the target, and the size last shown.
    PresentRegion present;
    qk::Vec2T<int> shownSize;
    // The sink's picture last written: it holds the target's pixels.
    const uint8_t* sinkPixels = nullptr;
};

struct RendererGL::ViewportFrame {
    int width = 0;
    int height = 0;
    uint32_t clearColor = 0;
    bool clear = false;
    vg::CommandListHandle list = kInvalid;
};

RendererGL::ViewportFrame RendererGL::viewportFrame(const Viewport& viewport) {
    ViewportFrame frame;
    frame.width = viewport.framebufferSize.x;
    frame.height = viewport.framebufferSize.y;
    if ((viewport.flags & viewport_flag::kTransparent) != 0) {
        frame.clear = true;
    } else if (viewport.clearColor.a() != 0) {
        frame.clearColor = viewport.clearColor.value;
        frame.clear = true;
    }
    // A record made outside a context (tests, tools) uses the thread's lists.
    DrawListManager* lists =
        viewport.context != nullptr ? &viewport.context->drawLists : DrawListManager::current();
    if (lists != nullptr && lists->isLive(viewport.drawList))
        frame.list = lists->list(viewport.drawList)->commandList;
    return frame;
}

// Draws the frame's list into the open pass; a stale list draws nothing.
void RendererGL::drawViewportFrame(const ViewportFrame& frame) {
    if (vgContext == nullptr || frame.list == kInvalid || !passOpen) return;
    vg::beginViewport(vgContext, uint16_t(frame.width), uint16_t(frame.height), 1.0f);
    vg::submitCommandList(vgContext, frame.list);
    vg::endViewport(vgContext);
}

void RendererGL::renderDrawData(Viewport* viewport) {
    if (viewport != nullptr) drawViewportFrame(viewportFrame(*viewport));
}

void RendererGL::platformCreateWindow(Viewport* viewport) {
    if (viewport == nullptr || viewport->platformHandle == 0) return;
    if (viewport->rendererData == nullptr) viewport->rendererData = new WindowData;
    static_cast<WindowData*>(viewport->rendererData)->platformHandle = viewport->platformHandle;
}

void RendererGL::platformDestroyWindow(Viewport* viewport) {
    if (viewport == nullptr || viewport->rendererData == nullptr) return;
    auto* window = static_cast<WindowData*>(viewport->rendererData);
    if (device != nullptr) {
        device->makeCurrent();
        closeWindowRoad(*window);
        destroyRenderTarget(window->target);
    }
    delete window;
    viewport->rendererData = nullptr;
}

void RendererGL::platformSetWindowSize(Viewport*, qk::Vec2T<int>) {
    // The frame target follows the viewport's size when it is drawn.
}

void RendererGL::renderWindow(Viewport* viewport, void* layer) {
    if (viewport == nullptr || layer == nullptr || device == nullptr || !initialised) return;
    const ViewportFrame frame = viewportFrame(*viewport);
    if (frame.width <= 0 || frame.height <= 0 || frame.width > 0xFFFF || frame.height > 0xFFFF) return;
    if (viewport->rendererData == nullptr) viewport->rendererData = new WindowData;
    auto* window = static_cast<WindowData*>(viewport->rendererData);
    if (window->layer != layer) {
        // A new native window (or the first): a road of its own.
        device->makeCurrent();
        closeWindowRoad(*window);
        if (!openWindowRoad(*window, layer, true)) return;
    }
    const uint16_t width = uint16_t(frame.width), height = uint16_t(frame.height);
    const qk::Vec2T<int> had =
        window->target != kInvalid ? getRenderTargetSize(window->target) : qk::Vec2T<int>{};
    if (window->target == kInvalid) {
        RenderTargetSpec spec;
        spec.width = width;
        spec.height = height;
        spec.stencil = true;
        window->target = createRenderTarget(spec);
    } else if (!resizeRenderTarget(window->target, width, height)) {
        return;
    }
    // The target still shows the viewport's previous paint, as it would be
    // cleared now: only what changed since needs drawing.
    const bool kept = window->holdsFrame && had.x == frame.width && had.y == frame.height &&
                      viewport->paintSerial == window->paintSerial + 1 && window->clear == frame.clear &&
                      window->clearColor == frame.clearColor;
    window->holdsFrame = false;
    // A kept target's stencil is cleared where the frame draws, not whole.
    if (!beginTargetPass(window->target, kept ? 0 : frame.clearColor, frame.clear && !kept, !kept)) return;
    windowFrame =
        WindowFrame{window, kept, uint32_t(viewport->lastPaintFrame), frame.clearColor, frame.clear};
    drawViewportFrame(frame);
    if (!windowFrame.consumed) {
        // Nothing was drawn: the target shows the bare clear.
        if (kept && frame.clear) clearRect({0, 0, frame.width, frame.height}, frame.clearColor);
        window->damage.forget();
        window->present.changed({0, 0, frame.width, frame.height});
        if (vgContext != nullptr) {
            vgContext->liveStats.pixelsDrawn += uint32_t(frame.width * frame.height);
            vgContext->liveStats.pixelsShown += uint32_t(frame.width * frame.height);
        }
    }
    windowFrame = WindowFrame{};
    endTargetPass();
    // A frame the glyph atlas had no room for is not shown: the window keeps
    // the one before, and the viewport paints again, whole, once the atlas
    // has made room.
    if (vgContext != nullptr && vgContext->frameIncomplete) {
        viewport->needsPaint = true;
        ZRSystem::requestImmediateFrames(1);
        return;
    }
    window->holdsFrame = true;
    window->paintSerial = viewport->paintSerial;
    window->clear = frame.clear;
    window->clearColor = frame.clearColor;
    window->pending = true;
}

vg::PixelRect RendererGL::beginWindowDraw(vg::Context* ctx, bool& clearPart) {
    WindowFrame& f = windowFrame;
    clearPart = false;
    const vg::PixelRect whole{0, 0, targetWidth, targetHeight};
    if (f.window == nullptr) return whole;
    if (f.consumed) {
        // A later part of the same frame (the atlas made room) draws whole.
        if (f.kept && ctx->numClipCommands > 0) clearStencilRect(whole);
        return whole;
    }
    f.consumed = true;
    vg::PixelRect part = whole;
    if (ctx->marks.complete) {
        vg::finishMarks(ctx);
        part = f.window->damage.frame(ctx, f.stamp, targetWidth, targetHeight, f.kept);
    } else {
        // Handed over before the frame's marks are all known: drawn whole.
        f.window->damage.forget();
    }
    ctx->liveStats.pixelsDrawn += uint32_t(part.area());
    ctx->liveStats.pixelsShown += uint32_t(whole.area());
    // A target drawn whole was cleared with its pass unless it was kept.
    clearPart = f.clear && f.kept && !part.empty();
    // Only clipped draws read the stencil, and each frame that has them
    // clears it where it draws first.
    if (f.kept && !part.empty() && ctx->numClipCommands > 0) clearStencilRect(part);
    f.window->present.changed(part);
    return part;
}

bool RendererGL::exposeWindow(Viewport* viewport, void* layer, std::span<const qk::RectT<int>> boxes) {
    if (viewport == nullptr || viewport->rendererData == nullptr) return false;
    auto* window = static_cast<WindowData*>(viewport->rendererData);
    if (!window->holdsFrame || window->layer != layer) return false;
    for (const qk::RectT<int>& box : boxes)
        window->present.lost({box.x, box.y, box.x + box.w, box.y + box.h});
    window->pending = true;
    return true;
}

bool RendererGL::presentsWaitForDisplay() const {
    return imageSink == nullptr || device == nullptr || device->swapsTakeBoxes();
}

bool RendererGL::openWindowRoad(WindowData& window, void* layer, bool sinkAllowed) {
    window.present.forget();
    window.throughSink = sinkAllowed && imageSink != nullptr && !device->swapsTakeBoxes();
    if (!window.throughSink)
        window.surface = device->createWindowSurface(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(layer)));
    window.layer = window.throughSink || window.surface != nullptr ? layer : nullptr;
    return window.layer != nullptr;
}

void RendererGL::closeWindowRoad(WindowData& window) {
    device->destroySurface(window.surface);
    window.surface = nullptr;
    if (window.throughSink) imageSink->release(reinterpret_cast<uintptr_t>(window.layer));
    window.sinkPixels = nullptr;
    window.throughSink = false;
    window.layer = nullptr;
}

void RendererGL::readTargetBoxes(uint16_t target, std::span<const vg::PixelRect> boxes, uint8_t* pixels,
                                 size_t stride) {
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFramebuffer(target));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(stride / 4));
    // The target's row 0 is the window's top row, as the picture's is.
    for (const vg::PixelRect& box : boxes)
        glReadPixels(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels + size_t(box.y0) * stride + size_t(box.x0) * 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
}

bool RendererGL::putThroughSink(WindowData& window, qk::Vec2T<int> size) {
    const auto layer = reinterpret_cast<uintptr_t>(window.layer);
    size_t stride = 0;
    uint8_t* pixels = imageSink->pixels(layer, size.x, size.y, &stride);
    if (pixels == nullptr) return false;
    // The picture written last holds the target's pixels: boxes the window
    // lost are put again from it, only what changed is read.
    const bool mirrors = pixels == window.sinkPixels && !window.present.presentsWhole();
    changedReads.clear();
    if (mirrors)
        for (const vg::PixelRect& box : window.present.changedBoxes()) {
            const vg::PixelRect in{std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, size.x),
                                   std::min(box.y1, size.y)};
            if (!in.empty()) changedReads.push_back(in);
        }
    // The window keeps what was put into it, but for the boxes it lost.
    const std::vector<vg::PixelRect>& boxes = window.present.present(1, size.x, size.y);
    readTargetBoxes(window.target, mirrors ? std::span<const vg::PixelRect>(changedReads) : boxes, pixels, stride);
    window.sinkPixels = pixels;
    putBoxes.clear();
    for (const vg::PixelRect& box : boxes)
        putBoxes.push_back({box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0});
    imageSink->put(layer, putBoxes);
    return true;
}

void RendererGL::swapBuffers(Viewport* viewport, void*, bool vsync) {
    if (viewport == nullptr || viewport->rendererData == nullptr) return;
    auto* window = static_cast<WindowData*>(viewport->rendererData);
    if (!window->pending) return;
    window->pending = false;
    if (device == nullptr || window->layer == nullptr) return;
    const qk::Vec2T<int> size = getRenderTargetSize(window->target);
    if (size.x != window->shownSize.x || size.y != window->shownSize.y) window->present.forget();
    window->shownSize = size;
    if (window->throughSink) {
        if (putThroughSink(*window, size)) return;
        // The sink cannot show it: a window surface from now on.
        void* layer = window->layer;
        closeWindowRoad(*window);
        if (!openWindowRoad(*window, layer, false)) return;
    }
    if (!device->makeCurrent(window->surface)) return;
    const std::vector<vg::PixelRect>& boxes =
        window->present.present(device->backBufferAge(window->surface), size.x, size.y);
    // The swap counts boxes from the bottom left.
    presentDamage.clear();
    for (const vg::PixelRect& box : boxes)
        presentDamage.insert(presentDamage.end(), {box.x0, size.y - box.y1, box.x1 - box.x0, box.y1 - box.y0});
    device->setDamageRegion(window->surface, presentDamage);
    if (presentTarget(window->target, 0, size.x, size.y, boxes)) device->swapBuffers(window->surface, vsync, presentDamage);
}

bool RendererGL::readPixels(Viewport* viewport, BitmapData& bitmap) {
    if (viewport == nullptr || device == nullptr || !initialised || passOpen) return false;
    ViewportFrame frame = viewportFrame(*viewport);
    if (frame.width <= 0 || frame.height <= 0 || frame.width > 0xFFFF || frame.height > 0xFFFF) return false;
    if (!frame.clear) {
        frame.clearColor = 0xFF000000u; // nothing to keep: opaque black
        frame.clear = true;
    }
    RenderTargetSpec spec;
    spec.width = uint16_t(frame.width);
    spec.height = uint16_t(frame.height);
    spec.stencil = true;
    const uint16_t target = createRenderTarget(spec);
    if (target == kInvalid) return false;
    bool read = beginTargetPass(target, frame.clearColor, frame.clear);
    if (read) {
        drawViewportFrame(frame);
        endTargetPass();
        read = bitmap.reset({frame.width, frame.height}, BitmapData::None) && readTarget(target, bitmap.pixels);
    }
    destroyRenderTarget(target);
    return read;
}

} // namespace zr
