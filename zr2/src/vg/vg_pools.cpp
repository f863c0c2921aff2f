/*
 * Vertex arrays are handed out from one pool per PoolKind, and each pool entry is a single word
 * that holds both the array's address and whether it is free. A released array stays in its slot
 * with the free bit set until allocVertexBufferData hands it out again or shrinkPools frees it.
 * Index buffers are reused in a similar way, with a count of 0 marking one as free.
 * rememberPoolUse restarts the usage peaks, and poolsOversized and shrinkPools measure surplus
 * memory against those peaks.
 */
#include "vg/vg_context.h"
#include "vg/vg_context_detail.h"

#include <algorithm>

// Vertex-array pools and index buffers. Takes and returns lock poolMutex:
// the back end may return arrays from any thread.

namespace vg {

namespace {

// Arrays are allocated on 16-byte boundaries, so the lowest address bit is 0 and can carry the
// flag. An entry of 0 is a slot without an array, an odd value is a free array, and any other
// value is an array in use.
constexpr uintptr_t kFreeTag = 1;
constexpr uint32_t kPoolGrowth = 8;

VertexPool& pool(Context* ctx, PoolKind kind) {
    return ctx->pools[static_cast<uint32_t>(kind)];
}

// All arrays of a pool have this one size, so any free array can serve any request of its kind.
size_t arrayBytes(const Context* ctx, const VertexPool& p) {
    return size_t(ctx->config.maxVBVertices) * p.elementBytes;
}

void* newPoolArray(Context* ctx, VertexPool& p) {
    void* array = memAlloc(ctx->allocator, arrayBytes(ctx, p), 16);
    ctx->liveStats.vertexPoolBytes += static_cast<uint32_t>(arrayBytes(ctx, p));
    return array;
}

// A free entry carries the tag and no longer equals the plain address, so releasing the same array
// twice changes nothing the second time, and inUse is lowered once. A pointer the pool does not
// know is ignored too.
void releaseToPool(Context* ctx, PoolKind kind, const void* data) {
    if (data == nullptr) return;
    std::lock_guard<std::mutex> lock(*ctx->poolMutex);
    VertexPool& p = pool(ctx, kind);
    for (uint32_t i = 0; i < p.numEntries; ++i) {
        if (p.entries[i] == reinterpret_cast<uintptr_t>(data)) {
            p.entries[i] |= kFreeTag;
            --p.inUse;
            return;
        }
    }
}

// Half as much again as the recent peak, plus two, may stay allocated: a keep of 10 allows 10 + 5
// + 2 = 17 arrays.
uint32_t poolLimit(const VertexPool& p) {
    return p.keep + p.keep / 2 + 2;
}

uint32_t liveEntries(const VertexPool& p) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < p.numEntries; ++i)
        n += p.entries[i] != 0 ? 1 : 0;
    return n;
}

// Only a buffer without indices qualifies, since its storage may move when shrunk. With a peak of
// 100, the capacity must exceed 264.
bool indexBufferOversized(const IndexBuffer& ib) {
    return ib.count == 0 && ib.capacity > 2 * ib.peak + 64;
}

} // namespace

void* allocVertexBufferData(Context* ctx, PoolKind kind) {
    std::lock_guard<std::mutex> lock(*ctx->poolMutex);
    VertexPool& p = pool(ctx, kind);
    uint32_t slot = 0;
    // Stops at the first slot that is empty or holds a free array; reaching numEntries means every
    // array is in use.
    while (slot < p.numEntries && p.entries[slot] != 0 && (p.entries[slot] & kFreeTag) == 0)
        ++slot;
    if (slot == p.numEntries) {
        uintptr_t* grown = arrayRealloc<uintptr_t>(ctx->allocator, p.entries, p.numEntries + kPoolGrowth, 8);
        if (grown == nullptr) return nullptr;
        // New slots must read as empty, because the code below decides by the value 0 whether to
        // allocate an array.
        std::fill(grown + p.numEntries, grown + p.numEntries + kPoolGrowth, uintptr_t(0));
        p.entries = grown;
        p.numEntries += kPoolGrowth;
    }
    if (p.entries[slot] == 0) {
        void* array = newPoolArray(ctx, p);
        if (array == nullptr) return nullptr;
        p.entries[slot] = reinterpret_cast<uintptr_t>(array);
    } else {
        p.entries[slot] &= ~kFreeTag;
    }
    ++p.inUse;
    // keep follows the highest number in use at once since rememberPoolUse last ran.
    p.keep = std::max(p.keep, p.inUse);
    return reinterpret_cast<void*>(p.entries[slot]);
}

float* allocVertexBufferData_Vec2(Context* ctx) {
    return static_cast<float*>(allocVertexBufferData(ctx, PoolKind::Vec2));
}

void releaseVertexBufferData_Vec2(Context* ctx, float* data) {
    releaseToPool(ctx, PoolKind::Vec2, data);
}
void releaseVertexBufferData_Uint32(Context* ctx, uint32_t* data) {
    releaseToPool(ctx, PoolKind::Uint32, data);
}
void releaseVertexBufferData_Float(Context* ctx, float* data) {
    releaseToPool(ctx, PoolKind::Float, data);
}

// The result points into an array that a later call may move while growing it, so it must not be
// held across calls. poolMutex is not taken here because the array requests below lock it
// themselves, and a std::mutex cannot be locked twice by one thread.
VertexBuffer* allocVertexBuffer(Context* ctx) {
    if (ctx->numVertexBuffers == ctx->vertexBufferCapacity) {
        const uint32_t capacity = ctx->vertexBufferCapacity + 4;
        ctx->vertexBuffers = arrayRealloc<VertexBuffer>(ctx->allocator, ctx->vertexBuffers, capacity, 8);
        ctx->backendVertexBuffers = arrayRealloc<void*>(ctx->allocator, ctx->backendVertexBuffers, capacity, 8);
        for (uint32_t i = ctx->vertexBufferCapacity; i < capacity; ++i) {
            ctx->vertexBuffers[i] = VertexBuffer{};
            ctx->backendVertexBuffers[i] = nullptr;
        }
        ctx->vertexBufferCapacity = capacity;
    }
    VertexBuffer* vb = &ctx->vertexBuffers[ctx->numVertexBuffers++];
    vb->positions = allocVertexBufferData_Vec2(ctx);
    vb->uvs = allocVertexBufferData_Vec2(ctx);
    vb->colors = static_cast<uint32_t*>(allocVertexBufferData(ctx, PoolKind::Uint32));
    // Only dashed strokes need this array; emitDashed fetches it on first use.
    vb->floats = nullptr;
    vb->numVertices = 0;
    forceNewCommands(ctx);
    return vb;
}

// Returns an index, not a pointer, since growing moves the array. A buffer counts as taken only
// once its count is above 0, so two calls with no indices added between them give the same buffer.
uint16_t allocIndexBuffer(Context* ctx) {
    std::lock_guard<std::mutex> lock(*ctx->poolMutex);
    for (uint32_t i = 0; i < ctx->numIndexBuffers; ++i) {
        if (ctx->indexBuffers[i].count == 0) return static_cast<uint16_t>(i);
    }
    const uint32_t n = ctx->numIndexBuffers + 1;
    ctx->indexBuffers = arrayRealloc<IndexBuffer>(ctx->allocator, ctx->indexBuffers, n, 8);
    ctx->backendIndexBuffers = arrayRealloc<void*>(ctx->allocator, ctx->backendIndexBuffers, n, 8);
    ctx->indexBuffers[n - 1] = IndexBuffer{};
    ctx->backendIndexBuffers[n - 1] = nullptr;
    ctx->numIndexBuffers = n;
    return static_cast<uint16_t>(n - 1);
}

void releaseIndexBuffer(Context* ctx, const uint16_t* indices) {
    if (indices == nullptr) return;
    std::lock_guard<std::mutex> lock(*ctx->poolMutex);
    for (uint32_t i = 0; i < ctx->numIndexBuffers; ++i) {
        if (ctx->indexBuffers[i].indices == indices) {
            // The storage and its capacity are kept for the next user.
            ctx->indexBuffers[i].count = 0;
            return;
        }
    }
}

// count is in vertices, two floats each. There is one scratch array per context, so the next call
// may overwrite or move what an earlier one returned.
float* fillScratch(Context* ctx, uint32_t count) {
    if (ctx->fillScratchCapacity < count) {
        ctx->fillScratch = arrayRealloc<float>(ctx->allocator, ctx->fillScratch, size_t(count) * 2);
        ctx->fillScratchCapacity = count;
    }
    return ctx->fillScratch;
}

// The back end may be returning arrays meanwhile: the counts are read
// under the lock as well.
bool poolsOversized(Context* ctx) {
    std::lock_guard<std::mutex> lock(*ctx->poolMutex);
    for (const VertexPool& p : ctx->pools) {
        if (liveEntries(p) > poolLimit(p)) return true;
    }
    for (uint32_t i = 0; i < ctx->numIndexBuffers; ++i) {
        if (indexBufferOversized(ctx->indexBuffers[i])) return true;
    }
    return false;
}

void shrinkPools(Context* ctx) {
    std::lock_guard<std::mutex> lock(*ctx->poolMutex);
    for (VertexPool& p : ctx->pools) {
        const uint32_t limit = poolLimit(p);
        uint32_t retained = 0;
        for (uint32_t i = 0; i < p.numEntries; ++i) {
            uintptr_t& entry = p.entries[i];
            if (entry == 0) continue;
            // Arrays in use are kept whatever the limit, but they count towards it, leaving less
            // room for free ones after them.
            if ((entry & kFreeTag) == 0 || retained < limit) {
                ++retained;
                continue;
            }
            memFree(ctx->allocator, reinterpret_cast<void*>(entry & ~kFreeTag), 16);
            // The slot itself stays and can take a new array later.
            entry = 0;
            ctx->liveStats.vertexPoolBytes -= static_cast<uint32_t>(arrayBytes(ctx, p));
        }
    }
    for (uint32_t i = 0; i < ctx->numIndexBuffers; ++i) {
        IndexBuffer& ib = ctx->indexBuffers[i];
        if (!indexBufferOversized(ib)) continue;
        // A peak of 100 gives 182, below the 264 that triggers shrinking, so the result does not
        // qualify again at the same peak.
        const uint32_t capacity = ib.peak * 3 / 2 + 32;
        uint16_t* shrunk = arrayRealloc<uint16_t>(ctx->allocator, ib.indices, capacity);
        if (shrunk == nullptr) continue;
        // Two bytes per index; this must come before ib.capacity is overwritten.
        ctx->liveStats.indexBufferBytes -= (ib.capacity - capacity) * 2;
        ib.indices = shrunk;
        ib.capacity = capacity;
    }
}

// Starts a new measuring period from what is in use now, so an old peak stops justifying spare
// memory.
void rememberPoolUse(Context* ctx) {
    std::lock_guard<std::mutex> lock(*ctx->poolMutex);
    for (VertexPool& p : ctx->pools)
        p.keep = p.inUse;
    for (uint32_t i = 0; i < ctx->numIndexBuffers; ++i)
        ctx->indexBuffers[i].peak = ctx->indexBuffers[i].count;
}

// Frees arrays in use as well and does not take poolMutex, so no other thread may still be
// returning arrays.
void freeBuffers(Context* ctx) {
    vgu::AllocatorI* allocator = ctx->allocator;
    for (VertexPool& p : ctx->pools) {
        // The tag has to be masked off, or a free array would be passed on with an address one too
        // high.
        for (uint32_t i = 0; i < p.numEntries; ++i)
            memFree(allocator, reinterpret_cast<void*>(p.entries[i] & ~kFreeTag), 16);
        memFree(allocator, p.entries, 8);
        p = VertexPool{};
    }
    for (uint32_t i = 0; i < ctx->numIndexBuffers; ++i)
        memFree(allocator, ctx->indexBuffers[i].indices, 16);
    memFree(allocator, ctx->indexBuffers, 8);
    memFree(allocator, ctx->backendIndexBuffers, 8);
    memFree(allocator, ctx->vertexBuffers, 8);
    memFree(allocator, ctx->backendVertexBuffers, 8);
    memFree(allocator, ctx->drawCommands, 8);
    memFree(allocator, ctx->clipCommands, 8);
    memFree(allocator, ctx->roundedRectClips, 8);
    ctx->indexBuffers = nullptr;
    ctx->vertexBuffers = nullptr;
    ctx->drawCommands = ctx->clipCommands = nullptr;
    ctx->roundedRectClips = nullptr;
    ctx->numIndexBuffers = ctx->numVertexBuffers = 0;
}

} // namespace vg
