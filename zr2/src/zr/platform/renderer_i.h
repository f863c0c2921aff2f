#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"

#include <cstdint>
#include <span>

namespace vg {
struct Context;
struct Image;
struct MeshData;
} // namespace vg

namespace zr {

class BitmapData;
class DrawList;
struct RenderTargetSpec;
struct Viewport;

// What a post shader is built from: one text holding both stages, in the
// language shaderLanguage names.
struct PostShaderSpec {
    const char* source = nullptr;
    uint32_t sourceLength = 0;
    const char* vertexEntry = nullptr;
    const char* fragmentEntry = nullptr;
    uint8_t textureCount = 0;
    uint8_t bufferCount = 0;
    uint16_t uniformSize = 0;
    uint32_t format = 1;
    uint8_t blendMode = 1; // 0 off, 2 additive, 3 scale by source alpha, else over
    bool premultiplied = false;
    uint8_t bufferStage = 0; // 1: buffers feed the vertex stage
};

struct PostShaderApply {
    uint16_t shader = 0xFFFF;
    uint16_t target = 0xFFFF; // 0 or 0xFFFF: the pass being drawn
    const uint16_t* images = nullptr;
    uint8_t imageCount = 0;
    const uint16_t* buffers = nullptr;
    uint8_t bufferCount = 0;
    const void* uniforms = nullptr;
    uint16_t uniformSize = 0;
    uint8_t primitive = 0; // 1 triangle strip, else triangles
    uint32_t vertexCount = 0;
    uint32_t clearColor = 0; // RGBA bytes, red lowest; 0 keeps the contents
};

struct ComputeShaderSpec {
    const char* source = nullptr;
    uint32_t sourceLength = 0;
    const char* entry = nullptr;
    uint8_t textureCount = 0;
    uint8_t bufferCount = 0;
};

struct ComputeDispatch {
    uint16_t shader = 0xFFFF;
    const uint16_t* images = nullptr;
    uint8_t imageCount = 0;
    const uint16_t* buffers = nullptr;
    uint8_t bufferCount = 0;
    uint32_t groups[3] = {1, 1, 1};
};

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

    // Off-screen render targets, sampled through a vector renderer image.
    // Handles are 16 bits; 0 and 0xFFFF name nothing, creation gives 0xFFFF
    // on failure. A renderer without them refuses every call.
    virtual uint16_t createRenderTarget(const RenderTargetSpec&) { return 0xFFFF; }
    virtual bool destroyRenderTarget(uint16_t) { return false; }
    virtual bool resizeRenderTarget(uint16_t, uint16_t, uint16_t) { return false; }
    virtual qk::Vec2T<int> getRenderTargetSize(uint16_t) const { return {0, 0}; }
    virtual uint16_t getRenderTargetTexture(uint16_t) const { return 0xFFFF; }
    // The shading language of post and compute shader texts (4: GLSL 4.30
    // core); 0 when the renderer takes none.
    virtual int shaderLanguage() const { return 0; }
    // Draws a draw list into a target at a size (the target's own when not
    // positive), clearing it first when asked or when the colour is not 0.
    virtual void renderDrawListToTarget(DrawList*, uint16_t, qk::Vec2T<int>, float, qk::Color, bool) {}

    virtual uint16_t createPostShader(const PostShaderSpec&) { return 0xFFFF; }
    virtual bool destroyPostShader(uint16_t) { return false; }
    virtual void applyPostShader(const PostShaderApply&) {}
    virtual uint16_t createGpuBuffer(uint32_t) { return 0xFFFF; }
    virtual bool destroyGpuBuffer(uint16_t) { return false; }
    virtual void updateGpuBuffer(uint16_t, const void*, uint32_t, uint32_t) {}
    virtual uint16_t createComputeShader(const ComputeShaderSpec&) { return 0xFFFF; }
    virtual bool destroyComputeShader(uint16_t) { return false; }
    virtual void dispatchCompute(const ComputeDispatch&) {}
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
    // Whether showing a window with vsync waits for the display's refresh;
    // false where windows are shown without a swap that could.
    virtual bool presentsWaitForDisplay() const { return true; }
    // Boxes of the window (its pixels, from the top left) that the window
    // system lost: the next swapBuffers shows them again from the picture
    // last drawn, without drawing. False when no picture is kept for it.
    virtual bool exposeWindow(Viewport* viewport, void* layer, std::span<const qk::RectT<int>> boxes) {
        (void)viewport, (void)layer, (void)boxes;
        return false;
    }

protected:
    // Not deleted through this interface.
    ~RendererViewportI() = default;
};

} // namespace zr
