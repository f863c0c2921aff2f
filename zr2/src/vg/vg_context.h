#pragma once

#include "vg/atlas_image.h"
#include "vg/util/fons_atlas.h"
#include "vg/vg_allocator.h"
#include "vg/vg_buffers.h"
#include "vg/vg_handle_allocator.h"
#include "vg/vg_marks.h"
#include "vg/vg_types.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// The vector renderer's root object: memory pools, image table, render-state
// stack, the viewport's draw data for the back end, the glyph atlas and the
// statistics. One context per process, driven from one drawing thread.

namespace vg {

struct Tessellator;
struct CommandList;
struct CommandListCache;
struct Layer;

// A layer opened by replay, closed by the matching EndLayer.
struct LayerScope {
    ClipState clip;
    uint16_t roundedRectClip;
    uint32_t roundedRectClipDepth;
    uint8_t layer;
    uint8_t direct; // 1: drawn straight into the parent, no target
};
constexpr uint32_t kMaxLayerScopes = 8;

// Finds an off-screen target for a layer: true with the target, its image
// and whether it still holds the layer's content from an earlier frame.
using LayerAcquireCallback = bool (*)(void* user, uint16_t width, uint16_t height, uint32_t flags, uint64_t key,
                                      uint16_t* target, uint16_t* image, bool* reused);

struct ContextConfig {
    uint16_t maxGradients = 64;
    uint16_t maxImagePatterns = 64;
    uint16_t reserved0 = 8;
    uint16_t maxStateStackSize = 32;
    uint16_t maxImages = 16;
    uint16_t maxCommandLists = 256;
    uint16_t fontAtlasSize = 256;
    uint32_t maxVBVertices = 65536;
    uint32_t fontAtlasImageFlags = 0xA6;
    uint32_t maxCommandListDepth = 16;
    uint8_t reserved1 = 1;
    uint8_t alphaOnlyFontAtlas = 0;
    float cacheScaleTolerance = 1.1f;
    uint32_t maxSyncCacheBuildsPerFrame = 0;
    LayerAcquireCallback layerAcquire = nullptr;
    void* layerAcquireUser = nullptr;
    uint16_t maxLayers = 16;
    uint8_t renderTargetFlippedY = 0;
};

// The calls into the platform renderer; userData is passed back to each.
// createTexture, updateTexture, getMaxTextureSize and render are required
// once a back end is set; the others may be null.
struct Backend {
    void* userData = nullptr;
    void* (*createTexture)(void* user, const Image& image, const uint8_t* pixels) = nullptr;
    void (*destroyTexture)(void* user, void* texture) = nullptr;
    bool (*updateTexture)(void* user, const Image& image, int x, int y, int width, int height, int rowPitch,
                          const uint8_t* data) = nullptr;
    uint32_t (*getMaxTextureSize)(void* user) = nullptr;
    void (*render)(void* user, Context* ctx) = nullptr;
    void (*destroyBuffers)(void* user, Context* ctx) = nullptr;
    void* (*createMesh)(void* user, MeshData& data) = nullptr;
    void (*destroyMesh)(void* user, void* mesh) = nullptr;
    void (*runAsync)(void* user, void (*fn)(void*), void* argument) = nullptr;
};

struct Stats {
    uint32_t cmdListBytes;
    uint32_t cmdListUsedBytes;
    uint32_t vertexPoolBytes;
    uint32_t vertexUploadBytes;
    uint32_t indexBufferBytes;
    uint32_t indexUploadBytes;
    uint32_t drawCommands;
    uint32_t triangles;
    uint32_t cacheRebuilds;
    uint32_t residentUploadBytes;
    uint32_t residentBytes;
    uint32_t residentDraws;
    uint32_t staleCacheDraws;
    uint32_t cachedMeshBytes;
    uint32_t cachedCommandsDrawn;
    uint32_t asyncJobs;
    uint32_t asyncBuilds;
    uint32_t cacheTableBytes;
    uint32_t scratchBytes;
    // Pixels of the back end's kept window targets drawn in the frame, and
    // the pixels of those targets: a frame that drew only what changed draws
    // fewer than it shows.
    uint32_t pixelsDrawn;
    uint32_t pixelsShown;
};

// Bytes of a command header in command lists; the runtime widens it to 16.
inline uint32_t kAlignedCommandHeaderSize = 8;

// Frames a condition must hold before pools shrink or scratch is released.
constexpr uint32_t kMaintenanceFrames = 120;
constexpr uint32_t kMaxRoundedRectClips = 16;

struct Context {
    ContextConfig config;
    Backend backend;
    Stats liveStats{};
    Stats stats{};
    vgu::AllocatorI* allocator = nullptr;
    uint32_t frameIndex = 0;

    uint16_t canvasWidth = 0;
    uint16_t canvasHeight = 0;
    float devicePixelRatio = 1.0f;
    float tessTolerance = 0.25f;
    float fringeWidth = 1.0f;

    Tessellator* tessellator = nullptr;

    // Viewport geometry and its pools.
    VertexBuffer* vertexBuffers = nullptr;
    uint32_t numVertexBuffers = 0;
    uint32_t vertexBufferCapacity = 0;
    void** backendVertexBuffers = nullptr; // the back end's record per vertex buffer
    VertexPool pools[3];
    IndexBuffer* indexBuffers = nullptr;
    uint32_t numIndexBuffers = 0;
    void** backendIndexBuffers = nullptr;
    uint16_t currentIndexBuffer = 0;
    std::mutex* poolMutex = nullptr;
    std::mutex* jobMutex = nullptr;
    std::atomic<uint32_t>* pendingJobs = nullptr;

    Image* images = nullptr;
    uint32_t imageTableSize = 0;
    uint32_t lastImageSerial = 0;
    HandleAllocator imageHandles;
    HandleAllocator commandListHandles;

    // Per-viewport paint tables and render state.
    Gradient* gradients = nullptr;
    uint16_t numGradients = 0;
    ImagePattern* imagePatterns = nullptr;
    uint16_t numImagePatterns = 0;
    State* states = nullptr;
    uint32_t stateIndex = 0;
    ClipState clip;
    RoundedRectClip* roundedRectClips = nullptr;
    uint32_t numRoundedRectClips = 0;
    uint32_t roundedRectClipCapacity = 0;
    uint16_t roundedRectClipStack[kMaxRoundedRectClips] = {};
    uint32_t roundedRectClipDepth = 0;
    uint16_t currentRoundedRectClip = 0;

    DrawCommand* drawCommands = nullptr;
    uint32_t numDrawCommands = 0;
    uint32_t drawCommandCapacity = 0;
    DrawCommand* clipCommands = nullptr;
    uint32_t numClipCommands = 0;
    uint32_t clipCommandCapacity = 0;
    bool forceNewDrawCommand = true;
    bool forceNewClipCommand = true;

    // Positions of instanced fills and waveforms in device space.
    float* fillScratch = nullptr;
    uint32_t fillScratchCapacity = 0;

    // Off-screen layers of the viewport and the order they complete in.
    Layer* layers = nullptr;
    uint8_t* layerPassOrder = nullptr;
    uint16_t numLayers = 0;
    uint16_t numLayerPasses = 0;

    // Command lists and their replay: nesting depth, and one cache-recording
    // entry per nesting level (null when that walk records no cache).
    CommandList* commandLists = nullptr;
    uint32_t submitDepth = 0;
    uint32_t syncCacheBuilds = 0;
    CommandListCache** cacheStack = nullptr;
    uint32_t cacheStackDepth = 0;
    // Image and text quads of the current run, drawn together.
    TextQuadList textQuads;
    LayerScope layerScopes[kMaxLayerScopes] = {};
    uint32_t numLayerScopes = 0;
    uint32_t directLayers = 0;
    // Who drew which part of the viewport being flattened.
    MarkState marks;

    // Tessellators lent to background jobs, under jobMutex.
    Tessellator** allJobTessellators = nullptr;
    Tessellator** idleTessellators = nullptr;
    uint32_t* idleStamps = nullptr;
    uint32_t numJobTessellators = 0;
    uint32_t numIdleTessellators = 0;
    uint32_t jobTessellatorCapacity = 0;

    FonsAtlas* atlas = nullptr;
    ImageHandle atlasImages[4] = {kInvalidImage, kInvalidImage, kInvalidImage, kInvalidImage};
    uint32_t currentAtlasImage = 0;
    float atlasHalfTexel[2] = {0.5f / 65535.0f, 0.5f / 65535.0f};
    uint32_t atlasRetries = 0;
    // A run inside a layer found the atlas full: room is made before the
    // next viewport, and the viewport drawn now lacks glyphs.
    bool atlasRoomWanted = false;
    bool frameIncomplete = false;

    void** deferredMeshes = nullptr;
    uint32_t numDeferredMeshes = 0;
    uint32_t deferredMeshCapacity = 0;

    bool buffersInFlight = false;
    uint32_t poolShrinkFrames = 0;
    uint32_t lastConcaveFills = 0;
    uint32_t scratchIdleFrames = 0;

    State& state() { return states[stateIndex]; }
    const State& state() const { return states[stateIndex]; }
};

// Life cycle. A null config selects the defaults of ContextConfig.
Context* createContext(vgu::AllocatorI* allocator, const ContextConfig* config);
void destroyContext(Context* ctx);
void setBackend(Context* ctx, const Backend* table);
void removeBackend(Context* ctx);

// Images: kInvalidImage when the table is full.
ImageHandle createImage(Context* ctx, uint16_t width, uint16_t height, uint32_t flags, ImageFormat format,
                        const uint8_t* pixels);
ImageHandle createImageFromTexture(Context* ctx, uint32_t flags, ImageFormat format, void* texture);
bool destroyImage(Context* ctx, ImageHandle image);
// A row pitch of 0 means tightly packed rows of the image's width.
bool updateImage(Context* ctx, ImageHandle image, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                 const uint8_t* data, uint32_t rowPitch = 0);
bool getImageSize(Context* ctx, ImageHandle image, uint16_t* width, uint16_t* height);
// Only tests for kInvalidImage; isImageLive asks the handle table.
inline bool isImageValid(Context*, ImageHandle image) {
    return image != kInvalidImage;
}
bool isImageLive(Context* ctx, ImageHandle image);
uint16_t maxImages(Context* ctx);
ImageHandle getAtlasImage(Context* ctx);

// Viewport and frame.
void beginViewport(Context* ctx, uint16_t width, uint16_t height, float devicePixelRatio);
void endViewport(Context* ctx);
void frame(Context* ctx);
const Stats* getStats(Context* ctx);
uint32_t getMaxVerticesPerDrawCall(Context* ctx);

void submitDrawCommands(Context* ctx);
void resetBuffers(Context* ctx, bool buffersInFlight);
void resetFontImage(Context* ctx);
void dropResidentMeshes(Context* ctx);
// Hands a cache's resident mesh to the back end for destruction (deferred
// to a worker when the back end runs async work) and forgets it.
void giveUpResidentMesh(Context* ctx, CommandListCache* cache);

} // namespace vg
