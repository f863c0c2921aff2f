#pragma once

#include <cstdint>

namespace vg {
struct Context;
struct Image;
struct MeshData;
} // namespace vg

namespace zr {

// The native renderer as the runtime sees it: capabilities and the texture,
// mesh and render calls that the vector renderer's backend forwards.
class RendererI {
public:
    // Bit 2 enables off-screen layers.
    static constexpr uint32_t kCapOffscreenLayers = 4;

    virtual ~RendererI() = default;
    virtual uint32_t getCapabilities() const = 0;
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

} // namespace zr
