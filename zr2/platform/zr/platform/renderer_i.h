#pragma once

#include "qk/math/vec2.h"

#include <cstdint>

namespace vg {
struct Context;
struct Image;
struct MeshData;
} // namespace vg

namespace zr {

class BitmapData;
struct Viewport;

// The native renderer as the runtime sees it: capabilities, the texture,
// mesh and render calls that the vector renderer's backend forwards, and
// drawing and reading back a viewport's draw list.
class RendererI {
public:
    // Bit 2 enables off-screen layers.
    static constexpr uint32_t kCapOffscreenLayers = 4;

    virtual ~RendererI() = default;
    // Draws the viewport's draw list into the pass the caller has open.
    virtual void renderDrawData(Viewport*) {}
    // Once per displayed frame, after every viewport.
    virtual void frame() {}
    virtual uint32_t getCapabilities() const = 0;
    // Draws the viewport off-screen and reads it back as RGBA, top row
    // first; false when it has no size or cannot be read.
    virtual bool readPixels(Viewport*, BitmapData&) { return false; }
    virtual bool renderTargetTextureFlippedY() const { return false; }

    virtual void* createTexture(const vg::Image& image, const unsigned char* pixels) = 0;
    virtual void destroyTexture(void* texture) = 0;
    virtual void updateTexture(const vg::Image& image, int x, int y, int width, int height, int stride,
                               const unsigned char* pixels) = 0;
    virtual int getMaxTextureSize() = 0;
    // Whether the renderer can sample the format (4 is BC7).
    virtual bool supportsTextureFormat(uint32_t format) const = 0;
    virtual void render(vg::Context* context) = 0;
    virtual void destroyBuffers(vg::Context* context) = 0;
    virtual void* createMesh(vg::MeshData& mesh) = 0;
    virtual void destroyMesh(void* mesh) = 0;
};

// The renderer's side of platform windows, called by the native backend:
// each viewport that needs a repaint is rendered, then swapped. The layer
// is the drawing surface the native layer hands over for the window.
class RendererViewportI {
public:
    // Gives a viewport that has a platform window the renderer's record.
    virtual void platformCreateWindow(Viewport* viewport) = 0;
    // Frees the record and whatever the renderer holds for the window.
    virtual void platformDestroyWindow(Viewport* viewport) = 0;
    virtual void platformSetWindowSize(Viewport* viewport, qk::Vec2T<int> size) = 0;
    // Draws the viewport's frame; it shows at the next swapBuffers.
    virtual void renderWindow(Viewport* viewport, void* layer) = 0;
    virtual void swapBuffers(Viewport* viewport, void* layer, bool vsync) = 0;

protected:
    // Not deleted through this interface.
    ~RendererViewportI() = default;
};

} // namespace zr
