/*
 * Builds and tears down the renderer's context and runs its viewport and frame cycle.
 * beginViewport clears the per-viewport tables, endViewport submits the collected commands and
 * recycles buffers, and frame does the maintenance and publishes the statistics. The back end is a
 * table of callbacks, tested for null before use. Meshes can be destroyed on a worker, and
 * pendingJobs counts such work so that teardown can wait for it before freeing what jobs use.
 */
#include "vg/vg_context.h"

#include "vg/command_list.h"
#include "vg/command_list_cache.h"
#include "vg/layer.h"
#include "vg/tess_job.h"
#include "vg/vg_pos_text.h"
#include "vg/vg_context_detail.h"
#include "vg/vg_tessellator.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace vg {

namespace {

// Returns null when the allocation fails. Pair it with deleteObject, which runs the destructor and
// frees with the same alignment.
template <typename T>
T* newObject(vgu::AllocatorI* allocator) {
    void* memory = memAlloc(allocator, sizeof(T), alignof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

template <typename T>
void deleteObject(vgu::AllocatorI* allocator, T* object) {
    if (object == nullptr) return;
    object->~T();
    memFree(allocator, object, alignof(T));
}

// The acquire load pairs with the decrement that ends a job, so once zero is read the finished
// jobs' writes are visible here.
void waitForJobs(Context* ctx) {
    while (ctx->pendingJobs->load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

// Withdraws every background rebuild; their lists are about to change hands.
void abandonJobs(Context* ctx) {
    const HandleAllocator& handles = ctx->commandListHandles;
    for (uint32_t i = 0; i < handles.count; ++i) {
        CommandListCache* cache = ctx->commandLists[handles.dense[i]].cache;
        if (cache == nullptr || cache->job == nullptr) continue;
        TessJob* job = cache->job;
        // The link is cut before the job is withdrawn, so the cache no longer leads to it.
        cache->job = nullptr;
        tessJobAbandon(ctx, job);
    }
}

void destroyCommandLists(Context* ctx) {
    // Takes the first live handle each time, because destroying a list changes the dense array;
    // walking by index could skip entries. The loop relies on each call lowering the count.
    while (ctx->commandListHandles.count != 0)
        destroyCommandList(ctx, ctx->commandListHandles.dense[0]);
}

void resetState(State& state, uint16_t width, uint16_t height) {
    state = State{};
    state.scissor[2] = width;
    state.scissor[3] = height;
}

FonsAtlas* createAtlas(Context* ctx) {
    // Sizes up to 31, including 0, fall back to 256.
    const int side = ctx->config.fontAtlasSize > 31 ? ctx->config.fontAtlasSize : 256;
    const auto format = ctx->config.alphaOnlyFontAtlas == 1 ? FonsAtlas::A8 : FonsAtlas::RGBA8;
    // Constructed by hand because newObject only handles default constructors.
    void* memory = memAlloc(ctx->allocator, sizeof(FonsAtlas), alignof(FonsAtlas));
    return memory != nullptr ? new (memory) FonsAtlas(side, side, 256, format) : nullptr;
}

void destroyDeferredMeshes(Context* ctx) {
    // Without a destroyMesh callback the entries are simply forgotten. The array itself is kept
    // for reuse.
    if (ctx->backend.destroyMesh != nullptr) {
        for (uint32_t i = 0; i < ctx->numDeferredMeshes; ++i)
            ctx->backend.destroyMesh(ctx->backend.userData, ctx->deferredMeshes[i]);
    }
    ctx->numDeferredMeshes = 0;
}

// Owns the mesh array taken over from the context; dropJobRun frees both the array and the job.
struct DropJob {
    Context* ctx;
    void** meshes;
    uint32_t count;
};

void dropJobRun(void* argument) {
    auto* job = static_cast<DropJob*>(argument);
    Context* ctx = job->ctx;
    if (ctx->backend.destroyMesh != nullptr) {
        for (uint32_t i = 0; i < job->count; ++i)
            ctx->backend.destroyMesh(ctx->backend.userData, job->meshes[i]);
    }
    memFree(ctx->allocator, job->meshes, 8);
    std::atomic<uint32_t>* pending = ctx->pendingJobs;
    memFree(ctx->allocator, job, alignof(DropJob));
    // This must stay the last step: once the count reaches zero, a thread in waitForJobs may go on
    // to free the context. The counter's address was read beforehand for the same reason.
    pending->fetch_sub(1);
}

void dispatchDeferredMeshes(Context* ctx) {
    if (ctx->numDeferredMeshes == 0) return;
    if (ctx->backend.runAsync == nullptr) {
        destroyDeferredMeshes(ctx);
        return;
    }
    if (ctx->backend.destroyMesh == nullptr) {
        ctx->numDeferredMeshes = 0;
        return;
    }
    auto* job = static_cast<DropJob*>(memAlloc(ctx->allocator, sizeof(DropJob), alignof(DropJob)));
    // With no memory for a job, the meshes are destroyed on this thread instead.
    if (job == nullptr) {
        destroyDeferredMeshes(ctx);
        return;
    }
    *job = DropJob{ctx, ctx->deferredMeshes, ctx->numDeferredMeshes};
    // The job owns the array from here on. The context starts again from null with capacity 0, so
    // the next deferral allocates a fresh array.
    ctx->deferredMeshes = nullptr;
    ctx->numDeferredMeshes = ctx->deferredMeshCapacity = 0;
    // Counted before the hand-over, because the job may finish before runAsync returns. Counting
    // afterwards would let the decrement wrap 0 around, or let waitForJobs miss a running job.
    ctx->pendingJobs->fetch_add(1);
    ctx->backend.runAsync(ctx->backend.userData, dropJobRun, job);
}

// Releases the tessellator's scratch memory after 120 calls in which memory was held and the
// concave fill count did not change. A changed count restarts the wait.
void sampleScratch(Context* ctx) {
    const uint32_t fills = tessConcaveFills(ctx->tessellator);
    if (fills != ctx->lastConcaveFills) {
        ctx->lastConcaveFills = fills;
        ctx->scratchIdleFrames = 0;
    } else if (tessScratchBytes(ctx->tessellator) != 0 && ++ctx->scratchIdleFrames >= kMaintenanceFrames) {
        tessReleaseScratch(ctx->tessellator);
        ctx->scratchIdleFrames = 0;
    }
    ctx->liveStats.scratchBytes = tessScratchBytes(ctx->tessellator);
}

// Clears only the per-frame counts. Running totals such as residentBytes must survive, since
// giveUpResidentMesh subtracts from them.
void zeroFrameCounters(Stats& s) {
    s.vertexUploadBytes = s.indexUploadBytes = s.drawCommands = s.triangles = 0;
    s.residentUploadBytes = s.residentDraws = s.staleCacheDraws = 0;
    s.pixelsDrawn = s.pixelsShown = 0;
}

} // namespace

Context* createContext(vgu::AllocatorI* allocator, const ContextConfig* config) {
    auto* ctx = newObject<Context>(allocator);
    if (ctx == nullptr) return nullptr;
    ctx->allocator = allocator;
    if (config != nullptr) ctx->config = *config;
    // Layer numbers are stored in 8 bits, in layerPassOrder and LayerScope.
    ctx->config.maxLayers = std::min<uint16_t>(ctx->config.maxLayers, 255);
    // 16-bit indices address at most 65536 vertices of one buffer.
    ctx->config.maxVBVertices = std::min<uint32_t>(ctx->config.maxVBVertices, 65536);
    const ContextConfig& c = ctx->config;
    ctx->gradients = arrayRealloc<Gradient>(allocator, nullptr, std::max<uint16_t>(c.maxGradients, 1), 8);
    ctx->imagePatterns =
        arrayRealloc<ImagePattern>(allocator, nullptr, std::max<uint16_t>(c.maxImagePatterns, 1), 8);
    // At least one state is allocated even for a configured size of 0, because states[0] is
    // written right below.
    ctx->states = arrayRealloc<State>(allocator, nullptr, std::max<uint16_t>(c.maxStateStackSize, 1), 8);
    resetState(ctx->states[0], 0, 0);
    ctx->poolMutex = newObject<std::mutex>(allocator);
    ctx->jobMutex = newObject<std::mutex>(allocator);
    ctx->pendingJobs = newObject<std::atomic<uint32_t>>(allocator);
    ctx->pendingJobs->store(0);
    // Bytes per element: 8 for two-float vectors, 4 each for colours and single floats.
    const uint32_t elementBytes[3] = {8, 4, 4};
    for (uint32_t i = 0; i < 3; ++i)
        ctx->pools[i].elementBytes = elementBytes[i];
    ctx->tessellator = createTessellator(allocator, c.maxVBVertices);
    ctx->imageHandles.init(allocator, c.maxImages);
    ctx->commandListHandles.init(allocator, c.maxCommandLists);
    ctx->commandLists = arrayRealloc<CommandList>(allocator, nullptr, std::max<uint16_t>(c.maxCommandLists, 1), 8);
    // Gives every slot a null cache pointer, which abandonJobs and dropResidentMeshes test for.
    std::memset(ctx->commandLists, 0, sizeof(CommandList) * std::max<uint16_t>(c.maxCommandLists, 1));
    ctx->cacheStack =
        arrayRealloc<CommandListCache*>(allocator, nullptr, std::max<uint32_t>(c.maxCommandListDepth, 1), 8);
    ctx->layers = arrayRealloc<Layer>(allocator, nullptr, std::max<uint16_t>(c.maxLayers, 1), 8);
    ctx->layerPassOrder = arrayRealloc<uint8_t>(allocator, nullptr, std::max<uint16_t>(c.maxLayers, 1), 8);
    ctx->atlas = createAtlas(ctx);
    return ctx;
}

void setBackend(Context* ctx, const Backend* table) {
    // The table is copied, so the caller's need not outlive this call; table itself must not be
    // null.
    ctx->backend = *table;
    // A table without texture slots (no renderer) leaves the atlas untextured.
    if (ctx->backend.getMaxTextureSize != nullptr)
        ctx->atlas->maxSize = static_cast<int>(ctx->backend.getMaxTextureSize(ctx->backend.userData));
    // Comes after the atlas has learned the largest texture size.
    if (ctx->backend.createTexture != nullptr) createFirstAtlasImage(ctx);
}

// Everything the back end made is given back while its table is still in place. Jobs are waited
// for and withdrawn first, since they may be using the same callbacks and caches.
void removeBackend(Context* ctx) {
    waitForJobs(ctx);
    abandonJobs(ctx);
    if (ctx->backend.destroyTexture != nullptr) destroyAllImages(ctx);
    dropResidentMeshes(ctx);
    // Must follow dropResidentMeshes, which only queues meshes when the back end has runAsync.
    // Here they are destroyed on this thread.
    destroyDeferredMeshes(ctx);
    if (ctx->backend.destroyBuffers != nullptr) ctx->backend.destroyBuffers(ctx->backend.userData, ctx);
    // With every callback null again, the null tests elsewhere skip the back end until setBackend
    // is called.
    ctx->backend = Backend{};
}

// Accepts null. Work is stopped first, then back-end objects go, then the memory that held them;
// the counter and mutexes go last because the steps before still use them.
void destroyContext(Context* ctx) {
    if (ctx == nullptr) return;
    vgu::AllocatorI* allocator = ctx->allocator;
    waitForJobs(ctx);
    abandonJobs(ctx);
    dropResidentMeshes(ctx);
    destroyDeferredMeshes(ctx);
    if (ctx->backend.destroyBuffers != nullptr) ctx->backend.destroyBuffers(ctx->backend.userData, ctx);
    freeBuffers(ctx);
    // Needs the handle table and the commandLists array, so both are freed only afterwards.
    destroyCommandLists(ctx);
    memFree(allocator, ctx->commandLists, 8);
    memFree(allocator, ctx->cacheStack, 8);
    memFree(allocator, ctx->layers, 8);
    memFree(allocator, ctx->layerPassOrder, 8);
    deleteObject(allocator, ctx->atlas);
    // Runs before the image table and its handles are freed, as it needs them to find the
    // textures.
    destroyAllImages(ctx);
    memFree(allocator, ctx->images, 8);
    ctx->imageHandles.release(allocator);
    ctx->commandListHandles.release(allocator);
    destroyTessellator(ctx->tessellator);
    memFree(allocator, ctx->fillScratch, 16);
    // Job tessellators are lent to workers, so none may be running when they are destroyed.
    waitForJobs(ctx);
    destroyJobTessellators(ctx);
    memFree(allocator, ctx->deferredMeshes, 8);
    memFree(allocator, ctx->gradients, 8);
    memFree(allocator, ctx->imagePatterns, 8);
    memFree(allocator, ctx->states, 8);
    deleteObject(allocator, ctx->jobMutex);
    deleteObject(allocator, ctx->pendingJobs);
    deleteObject(allocator, ctx->poolMutex);
    deleteObject(allocator, ctx);
}

void beginViewport(Context* ctx, uint16_t width, uint16_t height, float devicePixelRatio) {
    ctx->canvasWidth = width;
    ctx->canvasHeight = height;
    ctx->devicePixelRatio = devicePixelRatio;
    // Both lengths shrink as pixel density grows, so they stay constant in device pixels: a ratio
    // of 2 gives a tolerance of 0.125 and a fringe of 0.5. The ratio must not be 0.
    ctx->tessTolerance = 0.25f / devicePixelRatio;
    ctx->fringeWidth = 1.0f / devicePixelRatio;
    ctx->submitDepth = 0;
    ctx->cacheStackDepth = 0;
    ctx->numLayerScopes = 0;
    ctx->directLayers = 0;
    ctx->frameIncomplete = false;
    resetMarks(ctx);
    resetFontImage(ctx);
    prepareGlyphAtlas(ctx);

    State& state = ctx->state();
    if (state.imageFlags != 0) forceNewCommands(ctx);
    resetState(state, width, height);
    // Has to follow resetState, which would overwrite it with the default.
    state.compositeOp.srcAlpha = BlendFactor::One;

    // Only the counts are cleared; the arrays keep their capacity for the next viewport.
    ctx->numDrawCommands = ctx->numClipCommands = 0;
    ctx->numGradients = ctx->numImagePatterns = 0;
    ctx->numLayers = ctx->numLayerPasses = 0;
    ctx->roundedRectClipDepth = 0;
    ctx->currentRoundedRectClip = 0;
    ctx->numRoundedRectClips = 0;
    ctx->clip = ClipState{};
    forceNewCommands(ctx);
    // A viewport begun before the first frame still needs somewhere to draw.
    if (ctx->numVertexBuffers == 0) allocVertexBuffer(ctx);
    ctx->currentIndexBuffer = allocIndexBuffer(ctx);
}

void endViewport(Context* ctx) {
    // Set before submission, so that the render callback, which receives the context, sees it.
    ctx->marks.complete = true;
    submitDrawCommands(ctx);
    // submitDrawCommands sets buffersInFlight when it calls render. If nothing was rendered, the
    // vertex and index data goes straight back to the pools.
    resetBuffers(ctx, ctx->buffersInFlight);
    ctx->buffersInFlight = false;
}

// Uploads changed glyphs first, so the textures are current when render draws with them, then
// hands over the commands and empties the lists. A further call in the same viewport therefore
// submits only what was added since.
void submitDrawCommands(Context* ctx) {
    FonsAtlas& atlas = *ctx->atlas;
    if (atlas.hasDirtyRect()) {
        const int x0 = atlas.dirtyMinX, y0 = atlas.dirtyMinY;
        const int x1 = atlas.dirtyMaxX, y1 = atlas.dirtyMaxY;
        // The bounds were copied above because this clears them. They are cleared even when no
        // texture can take the update.
        atlas.resetDirtyRect();
        const ImageHandle h = getAtlasImage(ctx);
        if (h != kInvalidImage && h < ctx->imageTableSize && ctx->backend.updateTexture != nullptr) {
            const Image& image = ctx->images[h];
            // A block-compressed image cannot take rows of single texels.
            if (image.format != static_cast<uint32_t>(ImageFormat::BC7)) {
                // The source is the whole atlas, so the pitch spans a full row, not just the
                // changed part. For a 256-wide, one-byte atlas changed from (10, 3), the pitch is
                // 256 and data starts at byte 256 * 3 + 10 = 778.
                const int rowPitch = static_cast<int>(bytesPerTexel(image.format) * image.width);
                const uint8_t* data = atlas.data + (size_t(atlas.width()) * y0 + x0) * atlas.bytesPerPixel();
                ctx->backend.updateTexture(ctx->backend.userData, image, x0, y0, x1 - x0, y1 - y0, rowPitch, data);
            }
        }
    }
    // Placed after the upload, so glyph changes reach the texture even when there is nothing to
    // draw.
    if (ctx->numDrawCommands == 0) return;
    ctx->liveStats.drawCommands += ctx->numDrawCommands;
    if (ctx->backend.render != nullptr) {
        ctx->backend.render(ctx->backend.userData, ctx);
        ctx->buffersInFlight = true;
    }
    ctx->numDrawCommands = ctx->numClipCommands = 0;
    forceNewCommands(ctx);
    // The clip range pointed into the clip commands just dropped, so it cannot carry over to later
    // draws.
    ctx->clip.clipFirst = kNoClip;
    ctx->clip.clipCount = 0;
}

void resetBuffers(Context* ctx, bool buffersInFlight) {
    // Data in flight is not released here, because the back end has been given it to render.
    if (!buffersInFlight) {
        for (uint32_t i = 0; i < ctx->numVertexBuffers; ++i) {
            VertexBuffer& vb = ctx->vertexBuffers[i];
            releaseVertexBufferData_Vec2(ctx, vb.positions);
            releaseVertexBufferData_Vec2(ctx, vb.uvs);
            releaseVertexBufferData_Uint32(ctx, vb.colors);
            releaseVertexBufferData_Float(ctx, vb.floats);
            vb = VertexBuffer{};
        }
        // Indices nobody rendered would keep their buffer busy for good.
        if (ctx->currentIndexBuffer < ctx->numIndexBuffers)
            releaseIndexBuffer(ctx, ctx->indexBuffers[ctx->currentIndexBuffer].indices);
    }
    // Starts over with one vertex buffer and one index buffer, so geometry can be added at once.
    ctx->numVertexBuffers = 0;
    allocVertexBuffer(ctx);
    ctx->currentIndexBuffer = allocIndexBuffer(ctx);
}

void frame(Context* ctx) {
    // Before the first frame no index buffers exist, so an initial set is made.
    if (ctx->indexBuffers == nullptr) resetBuffers(ctx, false);
    if (poolsOversized(ctx)) {
        // The pools must be oversized for 120 frames in a row; one frame below the limit restarts
        // the count, so a short dip in use does not cause a shrink and regrowth.
        if (++ctx->poolShrinkFrames >= kMaintenanceFrames) {
            shrinkPools(ctx);
            ctx->poolShrinkFrames = 0;
        }
    } else {
        ctx->poolShrinkFrames = 0;
    }
    rememberPoolUse(ctx);
    ageJobTessellators(ctx);
    sampleScratch(ctx);
    // Meshes queued since the last dispatch leave together in one job.
    dispatchDeferredMeshes(ctx);
    ctx->atlasRetries = 0;
    resetFontImage(ctx);
    ctx->atlas->frame();
    // Publishes the finished frame before its counters are cleared. sampleScratch has already run,
    // so scratchBytes is current in the copy.
    ctx->stats = ctx->liveStats;
    zeroFrameCounters(ctx->liveStats);
    ctx->syncCacheBuilds = 0;
    // Workers stamp returned tessellators with it under the same lock.
    std::lock_guard<std::mutex> lock(*ctx->jobMutex);
    ++ctx->frameIndex;
}

// The pointer stays the same for the context's life, while the values behind it change with each
// call to frame.
const Stats* getStats(Context* ctx) {
    return &ctx->stats;
}

// At most 65536, because createContext clamps the configured value.
uint32_t getMaxVerticesPerDrawCall(Context* ctx) {
    return ctx->config.maxVBVertices;
}

void deferMeshDestruction(Context* ctx, void* mesh) {
    if (ctx->numDeferredMeshes == ctx->deferredMeshCapacity) {
        // Starts at 64 and doubles. After a dispatch has taken the array, capacity is 0 and growth
        // starts at 64 again.
        const uint32_t capacity = std::max<uint32_t>(ctx->deferredMeshCapacity * 2, 64);
        ctx->deferredMeshes = arrayRealloc<void*>(ctx->allocator, ctx->deferredMeshes, capacity, 8);
        ctx->deferredMeshCapacity = capacity;
    }
    ctx->deferredMeshes[ctx->numDeferredMeshes++] = mesh;
}

void giveUpResidentMesh(Context* ctx, CommandListCache* cache) {
    if (cache->residentMesh == nullptr) return;
    if (ctx->backend.destroyMesh != nullptr) {
        // With async work available the mesh is only queued, and frame later hands the queue to a
        // worker.
        if (ctx->backend.runAsync != nullptr) {
            deferMeshDestruction(ctx, cache->residentMesh);
        } else {
            ctx->backend.destroyMesh(ctx->backend.userData, cache->residentMesh);
        }
    }
    // Only meshes taken into account by residency were counted.
    if (cache->residencyTried) ctx->liveStats.residentBytes -= cache->residentSize;
    // Clearing the pointer makes a second call return at once, so the mesh is neither destroyed
    // nor subtracted twice.
    cache->residentMesh = nullptr;
    cache->residentSize = 0;
}

// Visits only live command lists, through the dense handle array. The lists and their caches stay;
// only their resident meshes go.
void dropResidentMeshes(Context* ctx) {
    const HandleAllocator& handles = ctx->commandListHandles;
    for (uint32_t i = 0; i < handles.count; ++i) {
        CommandListCache* cache = ctx->commandLists[handles.dense[i]].cache;
        if (cache != nullptr) giveUpResidentMesh(ctx, cache);
    }
}

} // namespace vg
