/*
 * Keeps the meshes a command list produced and draws them again under later transforms.
 * clCacheSubmit holds the policy: it adopts or drops a background job, draws from the cache, or
 * resets it and returns false so that the caller records anew. Recording runs cacheBeginDrawItem,
 * then cacheAddMesh for each mesh, then cacheEndDrawItem, and lists the command offsets beside
 * them. clCacheRender walks those offsets and pairs the n-th fill or stroke with draw item n, so
 * both must be recorded in the same order. Once uploaded, a cache can give up its CPU meshes and
 * be drawn as index ranges.
 */
#include "vg/command_list_cache.h"

#include "vg/command_list.h"
#include "vg/command_list_replay.h"
#include "vg/tess_job.h"
#include "vg/vg_context.h"
#include "vg/vg_context_detail.h"
#include "vg/vg_util.h"

#include <algorithm>
#include <cstring>

namespace vg {

namespace {

// Vertex colour handed to gradient draws whose mesh carries no colours of its own.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Capacity at least doubles, so repeated appends stay cheap: with a minimum of 16, needing 1 gives
// 16 and needing 17 gives 32. The array may move, so pointers taken into it before the call must
// not be used afterwards.
template <typename T>
void growArray(vgu::AllocatorI* allocator, T*& array, uint32_t& capacity, uint32_t needed, uint32_t minimum) {
    if (needed <= capacity) return;
    const uint32_t grown = std::max({capacity * 2, needed, minimum});
    array = arrayRealloc<T>(allocator, array, grown, 8);
    capacity = grown;
}

// Rounds up to a multiple of 16: 40 becomes 48, while 0 and 48 stay as they are.
uint32_t pad16(uint32_t bytes) {
    return (bytes + 15u) & ~15u;
}

uint32_t meshBytes(const CommandListCache* cache) {
    // After cacheDropMeshes the table is null while numMeshes keeps its old count, so the pointer
    // has to be tested, not the count.
    if (cache->meshes == nullptr) return 0;
    uint32_t total = 0;
    for (uint32_t i = 0; i < cache->numMeshes; ++i)
        total += cache->meshes[i].dataBytes;
    return total;
}

void freeMeshBlocks(vgu::AllocatorI* allocator, CommandListCache* cache) {
    // Same rule as in meshBytes: numMeshes may be non-zero with no table behind it.
    if (cache->meshes == nullptr) return;
    for (uint32_t i = 0; i < cache->numMeshes; ++i)
        memFree(allocator, cache->meshes[i].data, 16);
}

// Replaces the list's cache with the one a finished job built. The arrays change owner by a plain
// struct copy, and the statistics follow: clCacheReset takes the old cache's bytes off, and the
// lines after the copy add the new ones.
void adoptJob(Context* ctx, CommandListCache* cache) {
    TessJob* job = cache->job;
    // Detached before the reset, because clCacheReset abandons any job it still finds on the
    // cache.
    cache->job = nullptr;
    clCacheReset(ctx, cache);
    *cache = *job->cache;
    // The copy also brought over the job field of the job's own cache, and the list has no job
    // pending from here on.
    cache->job = nullptr;
    ctx->liveStats.cachedMeshBytes += meshBytes(cache);
    ctx->liveStats.asyncBuilds += 1;
    ctx->liveStats.cacheTableBytes += cacheTableBytes(cache);
    // The arrays now belong to the list's cache: free only the shells.
    *job->cache = CommandListCache{};
    tessJobRelease(job);
}

// The meshes' positions mapped by the current transform, plus an instance
// offset mapped by its linear part.
const float* mappedPositions(Context* ctx, const CommandListCache* cache, const CachedMesh& mesh,
                             uint32_t instance) {
    // The result lies in the context's scratch buffer, so each caller passes it on to a draw
    // command before mapping the next mesh or instance.
    float* out = fillScratch(ctx, mesh.numVertices);
    const float* m = ctx->state().transform;
    // A copy, so that the instance offset below does not leak into the context's transform.
    float mtx[6] = {m[0], m[1], m[2], m[3], m[4], m[5]};
    if (mesh.instanceCount != 0) {
        const float* d = cache->instances + 2 * (mesh.instanceOffset + instance);
        // Moving a point by d before the transform equals adding the linear part of d to the
        // translation. With scale 2, translation 10 and an offset of 5 in x, the new translation
        // is 10 + 5 * 2 = 20.
        mtx[4] += d[0] * m[0] + d[1] * m[2];
        mtx[5] += d[0] * m[1] + d[1] * m[3];
    }
    vgutil::batchTransformPositions(mesh.positions(), mesh.numVertices, out, mtx);
    return out;
}

// A mesh without its own colours takes the colour the caller read from the command and a count of
// 1. The colour stored in the mesh is not looked at here; it serves the upload in
// cacheMakeResident.
const uint32_t* meshColors(const CachedMesh& mesh, const uint32_t* single, uint32_t* count) {
    *count = mesh.colors != nullptr ? mesh.numVertices : 1;
    return mesh.colors != nullptr ? mesh.colors : single;
}

// Compares bits, not values, so 0.0 and -0.0 count as different. That merely costs a merge in
// submitResidentRange, never a wrong one.
bool sameTransform(const float* a, const float* b) {
    return std::memcmp(a, b, 6 * sizeof(float)) == 0;
}

void drawResidentItem(Context* ctx, const CommandListCache* cache, uint32_t item) {
    // With the mesh table dropped, one range stands for the whole item. Otherwise each mesh is
    // submitted by itself, and neighbours without instances can still merge in
    // submitResidentRange.
    if (cache->residentRanges != nullptr) {
        if (item >= cache->numDrawItems) return;
        const ResidentRange& r = cache->residentRanges[item];
        submitResidentRange(ctx, cache, r.firstIndex, r.numIndices, r.instanceOffset, r.instanceCount);
        return;
    }
    if (cache->drawItems == nullptr || item >= cache->numDrawItems) return;
    const CacheDrawItem& d = cache->drawItems[item];
    for (uint32_t i = d.firstMesh; i < uint32_t(d.firstMesh) + d.meshCount; ++i) {
        const CachedMesh& mesh = cache->meshes[i];
        submitResidentRange(ctx, cache, mesh.residentFirstIndex, mesh.numIndices, mesh.instanceOffset,
                            mesh.instanceCount);
    }
}

// Draws one recorded item either from the resident mesh or by mapping its CPU meshes. The payload
// p is read only for the paint, since the geometry comes wholly from the cache.
void drawCachedItem(ReplayWalk& walk, const CommandListCache* cache, uint32_t item, uint32_t type,
                    const uint8_t* p, bool resident) {
    Context* ctx = walk.ctx;
    const bool plain = type == uint32_t(CommandType::FillPath) || type == uint32_t(CommandType::FillPathInstanced) ||
                       type == uint32_t(CommandType::StrokePath);
    // The resident mesh has its colours baked into the vertices, so the gradient and image
    // commands, which need their paint at draw time, go on to the CPU meshes below.
    if (plain && resident) {
        drawResidentItem(ctx, cache, item);
        return;
    }
    if (cache->drawItems == nullptr || item >= cache->numDrawItems) return;
    const CacheDrawItem& d = cache->drawItems[item];
    const auto type14 = static_cast<CommandType>(type);
    switch (type14) {
    case CommandType::FillPath:
    case CommandType::FillPathInstanced:
        // The colour or paint handle sits at a different payload offset per command: 4 for fills
        // and 8 for strokes here. Image patterns hold the colour at that place and the pattern
        // handle four bytes further on.
        submitCachedMesh(ctx, getAt<uint32_t>(p, 4), cache, d.firstMesh, d.meshCount);
        break;
    case CommandType::StrokePath:
    case CommandType::StrokePathDashed:
        submitCachedMesh(ctx, getAt<uint32_t>(p, 8), cache, d.firstMesh, d.meshCount);
        break;
    case CommandType::FillPathGradient:
        // Gradient and pattern handles in the payload go through the walk's mapping before use;
        // plain colours are used as they stand.
        submitCachedMesh(ctx, mapGradient(walk, getAt<uint32_t>(p, 4)), cache, d.firstMesh, d.meshCount);
        break;
    case CommandType::StrokePathGradient:
    case CommandType::StrokePathDashedGradient:
        submitCachedMesh(ctx, mapGradient(walk, getAt<uint32_t>(p, 8)), cache, d.firstMesh, d.meshCount);
        break;
    case CommandType::FillPathImagePattern:
        submitCachedMesh(ctx, mapPattern(walk, getAt<uint32_t>(p, 8)), getAt<uint32_t>(p, 4), cache, d.firstMesh,
                         d.meshCount);
        break;
    case CommandType::StrokePathImagePattern:
    case CommandType::StrokePathDashedImagePattern:
        submitCachedMesh(ctx, mapPattern(walk, getAt<uint32_t>(p, 12)), getAt<uint32_t>(p, 8), cache, d.firstMesh,
                         d.meshCount);
        break;
    default: break;
    }
}

} // namespace

CommandListCache* activeCache(Context* ctx) {
    return ctx->cacheStackDepth == 0 ? nullptr : ctx->cacheStack[ctx->cacheStackDepth - 1];
}

// Multiplies instead of dividing, so the test is symmetric and a zero scale needs no special case.
// With tolerance 1.5, scales 2 and 3 match (3 <= 1.5 * 2) but 2 and 3.1 do not. A tolerance below
// 1 acts as 1, which asks for equal scales.
bool cacheScaleWithin(float a, float b, float tolerance) {
    const float f = std::max(tolerance, 1.0f);
    return a <= f * b && b <= f * a;
}

uint32_t cacheTableBytes(const CommandListCache* cache) {
    uint32_t bytes = cache->meshCapacity * uint32_t(sizeof(CachedMesh)) +
                     cache->drawItemCapacity * uint32_t(sizeof(CacheDrawItem)) + cache->commandOffsetCapacity * 4 +
                     cache->instanceCapacity * 8;
    // The ranges have no capacity field; cacheDropMeshes sizes them by the draw item count, which
    // does not change afterwards.
    if (cache->residentRanges != nullptr) bytes += cache->numDrawItems * uint32_t(sizeof(ResidentRange));
    return bytes;
}

// Offsets are appended in recording order, and clCacheRender replays them in just that order.
void cacheAddCommandOffset(vgu::AllocatorI* allocator, CommandListCache* cache, uint32_t offset) {
    growArray(allocator, cache->commandOffsets, cache->commandOffsetCapacity, cache->numCommandOffsets + 1, 64);
    cache->commandOffsets[cache->numCommandOffsets++] = offset;
}

// Opens the item that the following cacheAddMesh calls belong to. The returned pointer holds only
// until the next item is begun, since the array may then move.
CacheDrawItem* cacheBeginDrawItem(vgu::AllocatorI* allocator, CommandListCache* cache, const float transform[6]) {
    growArray(allocator, cache->drawItems, cache->drawItemCapacity, cache->numDrawItems + 1, 16);
    CacheDrawItem* item = &cache->drawItems[cache->numDrawItems++];
    item->firstMesh = static_cast<uint16_t>(cache->numMeshes);
    item->meshCount = 0;
    // Recorded vertices arrive already transformed; cacheAddMesh uses this inverse to take them
    // back to the list's own coordinates.
    vgutil::invertMatrix3(transform, item->inverseTransform);
    return item;
}

// Closes the item opened last: the meshes added since then are its meshes. Instance offsets are
// stored once, and every mesh of the item refers to the same span of them.
void cacheEndDrawItem(vgu::AllocatorI* allocator, CommandListCache* cache, const float* instances,
                      uint32_t numInstances) {
    CacheDrawItem& item = cache->drawItems[cache->numDrawItems - 1];
    item.meshCount = static_cast<uint16_t>(cache->numMeshes - item.firstMesh);
    // The meshes keep the zero instance count that cacheAddMesh gave them, which the submit
    // functions read as a single plain draw.
    if (instances == nullptr || numInstances == 0) return;
    const uint32_t before = cache->numInstances;
    if (before + numInstances > cache->instanceCapacity) {
        // Capacity counts (dx, dy) pairs.
        const uint32_t grown = std::max(cache->instanceCapacity * 2, before + numInstances);
        cache->instances = arrayRealloc<float>(allocator, cache->instances, size_t(grown) * 2, 8);
        cache->instanceCapacity = grown;
    }
    std::memcpy(cache->instances + size_t(before) * 2, instances, size_t(numInstances) * 8);
    cache->numInstances += numInstances;
    for (uint32_t i = item.firstMesh; i < cache->numMeshes; ++i) {
        cache->meshes[i].instanceOffset = before;
        cache->meshes[i].instanceCount = numInstances;
    }
}

// Copies one mesh into a single block holding positions, optional colours and indices, each part
// padded to 16 bytes. A draw item must be open, because its inverse transform is applied to the
// positions. Returns the block's payload size.
uint32_t cacheAddMesh(vgu::AllocatorI* allocator, CommandListCache* cache, const float* positions,
                      uint32_t numVertices, const uint32_t* colors, uint32_t numColors, const uint16_t* indices,
                      uint32_t numIndices) {
    growArray(allocator, cache->meshes, cache->meshCapacity, cache->numMeshes + 1, 16);
    const uint32_t positionBytes = pad16(numVertices * 8);
    // Five vertices with their own colours and nine indices take 48 + 32 + 32 = 112 bytes, with
    // the indices starting at byte 80. A single colour takes no room in the block.
    const uint32_t colorBytes = numColors == 1 ? 0 : pad16(numVertices * 4);
    const uint32_t bytes = positionBytes + colorBytes + pad16(numIndices * 2);
    // A mesh with no vertices and no indices still gets a block of 16 bytes, though it counts as 0
    // in dataBytes.
    auto* block = static_cast<uint8_t*>(memAlloc(allocator, std::max<uint32_t>(bytes, 16), 16));
    CachedMesh& mesh = cache->meshes[cache->numMeshes++];
    mesh = CachedMesh{};
    mesh.data = block;
    vgutil::batchTransformPositions(positions, numVertices, reinterpret_cast<float*>(block),
                                    cache->drawItems[cache->numDrawItems - 1].inverseTransform);
    mesh.color = colors != nullptr ? colors[0] : 0;
    // A non-null colors pointer is what marks a mesh as coloured per vertex everywhere else, so it
    // stays null for a single colour.
    if (numColors != 1) {
        mesh.colors = reinterpret_cast<uint32_t*>(block + positionBytes);
        if (colors != nullptr) std::memcpy(mesh.colors, colors, size_t(numVertices) * 4);
    }
    mesh.indices = reinterpret_cast<uint16_t*>(block + positionBytes + colorBytes);
    std::memcpy(mesh.indices, indices, size_t(numIndices) * 2);
    mesh.numVertices = numVertices;
    mesh.numIndices = numIndices;
    mesh.dataBytes = bytes;
    return bytes;
}

// Frees the CPU arrays and clears their counts. The scale, the flags, the job and the resident
// mesh are left alone; clCacheReset deals with those.
void cacheRelease(vgu::AllocatorI* allocator, CommandListCache* cache) {
    // The blocks go first, since their addresses are held in the mesh table freed next.
    freeMeshBlocks(allocator, cache);
    memFree(allocator, cache->meshes, 8);
    memFree(allocator, cache->drawItems, 8);
    memFree(allocator, cache->commandOffsets, 8);
    memFree(allocator, cache->residentRanges, 8);
    memFree(allocator, cache->instances, 8);
    cache->meshes = nullptr;
    cache->drawItems = nullptr;
    cache->commandOffsets = nullptr;
    cache->residentRanges = nullptr;
    cache->instances = nullptr;
    cache->numMeshes = cache->meshCapacity = 0;
    cache->numDrawItems = cache->drawItemCapacity = 0;
    cache->numCommandOffsets = cache->commandOffsetCapacity = 0;
    cache->numInstances = cache->instanceCapacity = 0;
}

// Joins all meshes into one back-end mesh: one pass adds up the sizes, the second copies. Returns
// false, leaving the cache unchanged, when there is nothing to draw or the back end gives no mesh.
bool cacheMakeResident(const Backend& backend, CommandListCache* cache) {
    if (cache->meshes == nullptr || cache->numMeshes == 0 || backend.createMesh == nullptr) return false;
    uint32_t totalVertices = 0, totalIndices = 0;
    for (uint32_t i = 0; i < cache->numMeshes; ++i) {
        totalVertices += cache->meshes[i].numVertices;
        totalIndices += cache->meshes[i].numIndices;
    }
    if (totalIndices == 0) return false;
    MeshData data;
    data.numVertices = totalVertices;
    data.numIndices = totalIndices;
    // Up to 65536 vertices the highest index is 65535, which still fits 16 bits.
    data.indexSize = totalVertices <= 65536 ? 2 : 4;
    data.numInstances = cache->numInstances;
    // The back end supplies the destination pointers in data, so they may be written only after
    // this call has succeeded.
    void* mesh = backend.createMesh(backend.userData, data);
    if (mesh == nullptr) return false;
    if (cache->numInstances != 0) std::memcpy(data.instances, cache->instances, size_t(cache->numInstances) * 8);
    uint32_t base = 0, firstIndex = 0;
    for (uint32_t i = 0; i < cache->numMeshes; ++i) {
        CachedMesh& m = cache->meshes[i];
        std::memcpy(data.positions + size_t(base) * 2, m.positions(), size_t(m.numVertices) * 8);
        if (m.colors != nullptr) {
            std::memcpy(data.colors + base, m.colors, size_t(m.numVertices) * 4);
        } else {
            // The joined mesh has one colour per vertex throughout, so a single colour is spread
            // over the mesh's vertices.
            std::fill_n(data.colors + base, m.numVertices, m.color);
        }
        for (uint32_t k = 0; k < m.numIndices; ++k) {
            // Indices are local to their mesh and are moved past the vertices already copied:
            // after a mesh of 4 vertices, index 2 of the next one becomes 6.
            const uint32_t index = m.indices[k] + base;
            if (data.indexSize == 2) {
                static_cast<uint16_t*>(data.indices)[firstIndex + k] = static_cast<uint16_t>(index);
            } else {
                static_cast<uint32_t*>(data.indices)[firstIndex + k] = index;
            }
        }
        m.residentFirstIndex = firstIndex;
        base += m.numVertices;
        firstIndex += m.numIndices;
    }
    cache->residentMesh = mesh;
    // A vertex takes 8 bytes of position and 4 of colour. 100 vertices and 150 short indices
    // without instances make 1200 + 300 = 1500 bytes.
    cache->residentSize = 12 * totalVertices + data.indexSize * totalIndices + 8 * cache->numInstances;
    return true;
}

// Frees the CPU meshes once the resident mesh can stand in for them, and returns the bytes freed.
// It must follow cacheMakeResident, which sets the first indices read here. A second call finds
// the ranges present and returns 0.
uint32_t cacheDropMeshes(vgu::AllocatorI* allocator, CommandListCache* cache) {
    if (cache->residentRanges != nullptr) return 0;
    const uint32_t freed = meshBytes(cache);
    // Only the vertex blocks go here; the mesh table is still read in the loop below.
    freeMeshBlocks(allocator, cache);
    cache->meshesDropped = true;
    cache->residentRanges = arrayRealloc<ResidentRange>(allocator, nullptr, std::max<uint32_t>(cache->numDrawItems, 1), 8);
    for (uint32_t i = 0; i < cache->numDrawItems; ++i) {
        const CacheDrawItem& item = cache->drawItems[i];
        ResidentRange range{};
        for (uint32_t m = item.firstMesh; m < uint32_t(item.firstMesh) + item.meshCount; ++m) {
            const CachedMesh& mesh = cache->meshes[m];
            // The first mesh with indices fixes where the range starts. The instance span is the
            // same for all meshes of an item, so taking it once is enough.
            if (range.numIndices == 0 && mesh.numIndices != 0) {
                range.firstIndex = mesh.residentFirstIndex;
                range.instanceOffset = mesh.instanceOffset;
                range.instanceCount = mesh.instanceCount;
            }
            // An item's meshes follow one another in the joined index buffer, so their sum is one
            // unbroken range: 60 indices at 30 and 24 at 90 become 84 at 30.
            range.numIndices += mesh.numIndices;
        }
        cache->residentRanges[i] = range;
    }
    memFree(allocator, cache->meshes, 8);
    memFree(allocator, cache->drawItems, 8);
    memFree(allocator, cache->instances, 8);
    // numMeshes and numDrawItems keep their values. The first tells clCacheSubmit that there is
    // still something to draw, the second bounds residentRanges.
    cache->meshes = nullptr;
    cache->drawItems = nullptr;
    cache->instances = nullptr;
    cache->meshCapacity = cache->drawItemCapacity = cache->instanceCapacity = 0;
    return freed;
}

bool listDrawsPlainColorsOnly(const CommandList* list) {
    uint32_t offset = 0;
    while (offset < list->commandBufferPos) {
        const uint8_t* header = list->commandBuffer + offset;
        if (isPaintedDraw(getAt<uint32_t>(header, 0))) return false;
        // The size in the header covers the payload alone, so the header is added to reach the
        // next command.
        offset += kCommandHeaderSize + getAt<uint32_t>(header, 4);
    }
    return true;
}

// Returns the cache to its empty state, where scale 0 means nothing usable, and takes its bytes
// off the live statistics.
void clCacheReset(Context* ctx, CommandListCache* cache) {
    if (cache->job != nullptr) {
        TessJob* job = cache->job;
        cache->job = nullptr;
        tessJobAbandon(ctx, job);
    }
    giveUpResidentMesh(ctx, cache);
    // Both sums are taken before cacheRelease, which clears the counts and capacities they are
    // computed from.
    ctx->liveStats.cachedMeshBytes -= meshBytes(cache);
    ctx->liveStats.cacheTableBytes -= cacheTableBytes(cache);
    cacheRelease(ctx->allocator, cache);
    *cache = CommandListCache{};
}

bool clCacheSubmit(Context* ctx, CommandList* list) {
    if (list->cache == nullptr) {
        list->cache = static_cast<CommandListCache*>(
            memAlloc(ctx->allocator, sizeof(CommandListCache), alignof(CommandListCache)));
        *list->cache = CommandListCache{};
    }
    CommandListCache* cache = list->cache;
    const float s = ctx->state().avgScale;
    const float tolerance = ctx->config.cacheScaleTolerance;
    if (cache->job != nullptr) {
        TessJob* job = cache->job;
        const float jobScale = job->cache->scale;
        // A job for a scale that no longer fits is given up even if finished. It is taken off the
        // cache first, as it may still be running.
        if (jobScale == 0.0f || !cacheScaleWithin(jobScale, s, tolerance)) {
            cache->job = nullptr;
            tessJobAbandon(ctx, job);
        } else if (tessJobStatus(job) == TessJobStatus::Done) {
            adoptJob(ctx, cache);
        }
    }
    const bool clipping = ctx->clip.recordingClip;
    // Recording a clip needs the CPU meshes, so a cache that dropped them cannot serve it. The
    // other way round, a cache built while recording a clip is not used for ordinary drawing.
    const bool usable = !(clipping && cache->meshesDropped) && !(!clipping && cache->builtInClip);
    if (usable && cache->scale != 0.0f && cacheScaleWithin(cache->scale, s, tolerance)) {
        clCacheRender(ctx, list);
        return true;
    }
    // With nothing fit to draw, not even a stale picture, the build happens at once and ignores
    // the per-frame limit.
    bool buildNow = !usable || cache->numMeshes == 0;
    if (!buildNow) {
        const uint32_t limit = ctx->config.maxSyncCacheBuildsPerFrame;
        if (ctx->backend.runAsync == nullptr || clipping) {
            // A limit of 0 means no limit. With a limit of 2 and two builds already counted, the
            // list is drawn stale and tries again on a later submit.
            buildNow = limit == 0 || ctx->syncCacheBuilds < limit;
        } else if (cache->job == nullptr) {
            // The stale meshes are drawn while the job runs; a later submit adopts its result. At
            // most one job per cache is pending.
            tessJobDispatch(ctx, list, cache, ctx->state());
        }
    }
    if (!buildNow) {
        ctx->liveStats.staleCacheDraws += 1;
        clCacheRender(ctx, list);
        return true;
    }
    ctx->syncCacheBuilds += 1;
    ctx->liveStats.cacheRebuilds += 1;
    clCacheReset(ctx, cache);
    // Set after the reset, which clears them, and before the caller records, so that the next
    // submit can judge the new cache.
    cache->scale = s;
    cache->builtInClip = clipping;
    return false;
}

void clCacheRender(Context* ctx, CommandList* list) {
    if (list->commandBufferPos == 0) return;
    // Must come before residentMesh is read below, since this call may create it and drop the CPU
    // meshes.
    clCacheMakeResident(ctx, list);
    const CommandListCache* cache = list->cache;
    // Clip recording draws from the CPU meshes even when a resident mesh exists.
    const bool resident = cache->residentMesh != nullptr && !ctx->clip.recordingClip;
    ctx->liveStats.cachedCommandsDrawn += cache->numCommandOffsets;
    ReplayWalk walk = beginReplayWalk(ctx, list, false);
    const bool cullable = (list->flags & CommandListFlags::CullEmptyScissor) != 0;
    bool cull = false;
    uint32_t item = 0;
    for (uint32_t i = 0; i < cache->numCommandOffsets; ++i) {
        const uint32_t offset = cache->commandOffsets[i];
        const uint8_t* header = list->commandBuffer + offset;
        const uint32_t type = getAt<uint32_t>(header, 0);
        if (isFillOrStroke(type)) {
            if (!cull) drawCachedItem(walk, cache, item, type, header + kCommandHeaderSize, resident);
            // Counted even when the draw is culled; otherwise every later command would be paired
            // with the wrong item.
            ++item;
            continue;
        }
        const auto command = static_cast<CommandType>(type);
        if (command == CommandType::BeginLayer || command == CommandType::EndLayer || type == 74 || type == 75 ||
            type >= 79)
            continue;
        // Replayed first, so that scissorEmpty below sees the state this command leaves behind.
        replayCommand(walk, offset);
        if (command == CommandType::ResetScissor) {
            cull = false;
        } else if (cullable && (command == CommandType::PopState || command == CommandType::SetScissor ||
                                command == CommandType::IntersectScissor)) {
            cull = scissorEmpty(ctx);
        }
    }
}

// Tries the upload once per build. Returning early for clip recording leaves residencyTried unset,
// so a later ordinary draw can still try; a failed upload is not repeated until the cache is
// reset.
void clCacheMakeResident(Context* ctx, CommandList* list) {
    CommandListCache* cache = list->cache;
    if (cache->residencyTried || ctx->backend.createMesh == nullptr || ctx->clip.recordingClip ||
        cache->builtInClip)
        return;
    cache->residencyTried = true;
    if (cache->residentMesh == nullptr && !cacheMakeResident(ctx->backend, cache)) return;
    ctx->liveStats.residentUploadBytes += cache->residentSize;
    ctx->liveStats.residentBytes += cache->residentSize;
    // Gradient and image draws map the CPU meshes on each frame, so lists containing them keep
    // both copies.
    if (!listDrawsPlainColorsOnly(list) || cache->residentRanges != nullptr) return;
    // Taken before the drop, which zeroes most of the capacities and adds the ranges.
    const uint32_t tableBefore = cacheTableBytes(cache);
    ctx->liveStats.cachedMeshBytes -= cacheDropMeshes(ctx->allocator, cache);
    ctx->liveStats.cacheTableBytes += cacheTableBytes(cache) - tableBefore;
}

void submitCachedMesh(Context* ctx, uint32_t color, const CommandListCache* cache, uint32_t firstMesh,
                      uint32_t meshCount) {
    const bool clipping = ctx->clip.recordingClip;
    for (uint32_t i = firstMesh; i < firstMesh + meshCount; ++i) {
        const CachedMesh& mesh = cache->meshes[i];
        uint32_t numColors = 0;
        const uint32_t* colors = meshColors(mesh, &color, &numColors);
        // An instance count of 0 still draws once. Each instance is mapped separately into the
        // scratch buffer and becomes its own draw.
        for (uint32_t k = 0; k < std::max<uint32_t>(mesh.instanceCount, 1); ++k) {
            const float* positions = mappedPositions(ctx, cache, mesh, k);
            if (clipping) {
                createDrawCommand_Clip(ctx, positions, mesh.numVertices, mesh.indices, mesh.numIndices);
            } else {
                createDrawCommand_VertexColor(ctx, positions, mesh.numVertices, colors, numColors, mesh.indices,
                                              mesh.numIndices);
            }
        }
    }
}

void submitCachedMesh(Context* ctx, GradientHandle gradient, const CommandListCache* cache, uint32_t firstMesh,
                      uint32_t meshCount) {
    const uint32_t black = kOpaqueBlack;
    for (uint32_t i = firstMesh; i < firstMesh + meshCount; ++i) {
        const CachedMesh& mesh = cache->meshes[i];
        uint32_t numColors = 0;
        const uint32_t* colors = meshColors(mesh, &black, &numColors);
        createDrawCommand_ColorGradient(ctx, gradient, mappedPositions(ctx, cache, mesh, 0), mesh.numVertices,
                                        colors, numColors, mesh.indices, mesh.numIndices);
    }
}

void submitCachedMesh(Context* ctx, ImagePatternHandle pattern, uint32_t color, const CommandListCache* cache,
                      uint32_t firstMesh, uint32_t meshCount) {
    for (uint32_t i = firstMesh; i < firstMesh + meshCount; ++i) {
        const CachedMesh& mesh = cache->meshes[i];
        uint32_t numColors = 0;
        const uint32_t* colors = meshColors(mesh, &color, &numColors);
        createDrawCommand_ImagePattern(ctx, pattern, mappedPositions(ctx, cache, mesh, 0), mesh.numVertices,
                                       colors, numColors, mesh.indices, mesh.numIndices);
    }
}

// Adds a draw of part of the resident mesh, or lengthens the last command when the new range
// continues it under the same mesh, transform and alpha. A last command covering 300 indices from
// 0 followed by 60 from 300 becomes one of 360.
void submitResidentRange(Context* ctx, const CommandListCache* cache, uint32_t firstIndex, uint32_t numIndices,
                         uint32_t instanceOffset, uint32_t instanceCount) {
    // Items that produced no indices have an empty range and need no command.
    if (numIndices == 0) return;
    const State& state = ctx->state();
    if (!ctx->forceNewDrawCommand && instanceCount == 0 && ctx->numDrawCommands > 0) {
        DrawCommand& last = ctx->drawCommands[ctx->numDrawCommands - 1];
        if (last.type == DrawCommand::Type::ResidentMesh && last.residentMesh == cache->residentMesh &&
            last.instanceCount == 0 && last.firstIndex + last.numIndices == firstIndex &&
            last.globalAlpha == state.globalAlpha && sameTransform(last.transform, state.transform)) {
            last.numIndices += numIndices;
            return;
        }
    }
    ctx->forceNewDrawCommand = true;
    DrawCommand* cmd = allocDrawCommand(ctx, 0, 0, DrawCommand::Type::ResidentMesh, kInvalidHandle);
    cmd->firstIndex = firstIndex;
    cmd->numIndices = numIndices;
    cmd->residentMesh = cache->residentMesh;
    // Resident vertices stay in the list's coordinates, so the transform travels with the command
    // instead of being applied here.
    std::memcpy(cmd->transform, state.transform, sizeof(cmd->transform));
    cmd->globalAlpha = state.globalAlpha;
    cmd->instanceOffset = instanceOffset;
    cmd->instanceCount = instanceCount;
    ctx->liveStats.residentDraws += 1;
}

} // namespace vg
