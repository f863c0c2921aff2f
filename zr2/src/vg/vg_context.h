#pragma once

#include "vg/vg_allocator.h"

#include <cstdint>
#include <vector>

// The vector renderer's context as the runtime creates and binds it. The
// meaning of each configuration value belongs to the renderer; drawing,
// pools and the tessellator come with the renderer itself.


namespace vg {

struct Context;

constexpr uint16_t kInvalidImage = 0xFFFF;

// One image of the context as the backend sees it.
struct Image {
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t flags = 0;
    uint32_t format = 0;
    void* texture = nullptr; // the backend's texture
    bool used = false;
};

struct MeshData {};

// The glyph texture atlas.
struct FonsAtlas {};

using LayerAcquireCallback = void* (*)(void* user, int width, int height);

struct ContextConfig {
    uint16_t sizes16[8];
    uint32_t sizes32[4];
    float scale;
    uint32_t flags;
    LayerAcquireCallback layerAcquire;
    void* layerAcquireUser;
    uint16_t maxLayers; // clamped to 255
};

// The renderer's calls into the native renderer; user is passed back to each.
struct Backend {
    void* user = nullptr;
    void* (*createTexture)(void* user, const Image& image, const unsigned char* pixels) = nullptr;
    void (*destroyTexture)(void* user, void* texture) = nullptr;
    void (*updateTexture)(void* user, const Image& image, int x, int y, int width, int height, int stride,
                          const unsigned char* pixels) = nullptr;
    int (*getMaxTextureSize)(void* user) = nullptr;
    void (*render)(void* user, Context* context) = nullptr;
    void (*destroyBuffers)(void* user, Context* context) = nullptr;
    void* (*createMesh)(void* user, MeshData& mesh) = nullptr;
    void (*destroyMesh)(void* user, void* mesh) = nullptr;
    void (*runAsync)(void* user, void (*fn)(void* arg), void* arg) = nullptr;
};

struct Context {
    vgu::AllocatorI* allocator = nullptr;
    ContextConfig config{};
    Backend backend;
    LayerAcquireCallback layerAcquire = nullptr;
    void* layerAcquireUser = nullptr;
    bool flippedY = false;
    uint64_t frameCount = 0;
    FonsAtlas atlas;
    std::vector<Image> images; // indexed by image handle
    uint16_t maxImages = 4096;
};

inline uint32_t kAlignedCommandHeaderSize = 8;

inline Context* createContext(vgu::AllocatorI* allocator, const ContextConfig* config) {
    auto* context = new Context;
    context->allocator = allocator;
    context->config = *config;
    if (context->config.maxLayers > 255) context->config.maxLayers = 255;
    context->layerAcquire = config->layerAcquire;
    context->layerAcquireUser = config->layerAcquireUser;
    return context;
}

inline void destroyContext(Context* context) {
    delete context;
}

inline void frame(Context* context) {
    ++context->frameCount;
}

inline void setBackend(Context* context, const Backend* backend) {
    context->backend = *backend;
}

// Images: 16-bit handles, kInvalidImage on failure. The backend creates and
// destroys the texture behind each one.
uint16_t createImage(Context* context, uint16_t width, uint16_t height, uint32_t flags, uint32_t format,
                     const unsigned char* pixels);
void updateImage(Context* context, uint16_t image, int x, int y, int width, int height,
                 const unsigned char* pixels, int stride = 0);
bool destroyImage(Context* context, uint16_t image);
bool isImageValid(Context* context, uint16_t image);
bool getImageSize(Context* context, uint16_t image, uint16_t* width, uint16_t* height);
inline uint16_t maxImages(Context* context) {
    return context->maxImages;
}

// Releases what the backend holds for this context, then unbinds it.
inline void removeBackend(Context* context) {
    for (uint16_t i = 0; i < context->images.size(); ++i) {
        if (context->images[i].used) destroyImage(context, i);
    }
    if (context->backend.destroyBuffers != nullptr)
        context->backend.destroyBuffers(context->backend.user, context);
    context->backend = Backend{};
}

} // namespace vg
