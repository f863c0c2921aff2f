#pragma once

#include "vg/vg_allocator.h"
#include "vg/vg_types.h"

#include <cstdint>

// The meshes a cacheable command list produced, kept in the list's own
// coordinates so that later frames map them by the current transform instead
// of flattening and tessellating again. A cache may be uploaded once into one
// back-end mesh (resident) and then drawn as index ranges of it. Caches are
// touched on the drawing thread only; a background job builds a private
// cache of its own that the drawing thread adopts when the job is done.

namespace vg {

struct CommandList;
struct TessJob;
struct Backend;

struct CachedMesh {
    uint8_t* data;     // positions, colours (when per vertex), indices; 16-byte parts
    uint32_t* colors;  // null: one colour for the whole mesh
    uint16_t* indices; // inside data
    uint32_t numVertices;
    uint32_t numIndices;
    uint32_t color;
    uint32_t residentFirstIndex;
    uint32_t dataBytes;
    uint32_t instanceOffset;
    uint32_t instanceCount;

    const float* positions() const { return reinterpret_cast<const float*>(data); }
};

// One fill or stroke command of the list and the meshes it produced.
struct CacheDrawItem {
    uint16_t firstMesh;
    uint16_t meshCount;
    float inverseTransform[6];
};

struct ResidentRange {
    uint32_t firstIndex;
    uint32_t numIndices;
    uint32_t instanceOffset;
    uint32_t instanceCount;
};

struct CommandListCache {
    CachedMesh* meshes;
    uint32_t numMeshes;
    uint32_t meshCapacity;
    CacheDrawItem* drawItems;
    uint32_t numDrawItems;
    uint32_t drawItemCapacity;
    float scale; // 0: nothing usable
    void* residentMesh;
    uint32_t residentSize;
    bool residencyTried;
    uint32_t* commandOffsets;
    uint32_t numCommandOffsets;
    uint32_t commandOffsetCapacity;
    bool meshesDropped;
    bool builtInClip;
    TessJob* job;
    ResidentRange* residentRanges;
    float* instances; // dx, dy pairs
    uint32_t numInstances;
    uint32_t instanceCapacity;
};

// Two scales are close enough when neither exceeds the other by more than
// the tolerance factor (at least 1).
bool cacheScaleWithin(float a, float b, float tolerance);
// Bytes of the cache's bookkeeping arrays at their capacities.
uint32_t cacheTableBytes(const CommandListCache* cache);

// Recording into a cache (replay, the fill and stroke sinks, jobs).
void cacheAddCommandOffset(vgu::AllocatorI* allocator, CommandListCache* cache, uint32_t offset);
CacheDrawItem* cacheBeginDrawItem(vgu::AllocatorI* allocator, CommandListCache* cache, const float transform[6]);
void cacheEndDrawItem(vgu::AllocatorI* allocator, CommandListCache* cache, const float* instances,
                      uint32_t numInstances);
uint32_t cacheAddMesh(vgu::AllocatorI* allocator, CommandListCache* cache, const float* positions,
                      uint32_t numVertices, const uint32_t* colors, uint32_t numColors, const uint16_t* indices,
                      uint32_t numIndices);
void cacheRelease(vgu::AllocatorI* allocator, CommandListCache* cache);
bool cacheMakeResident(const Backend& backend, CommandListCache* cache);
uint32_t cacheDropMeshes(vgu::AllocatorI* allocator, CommandListCache* cache);
// True when the list draws only plain-colour fills and strokes.
bool listDrawsPlainColorsOnly(const CommandList* list);

void clCacheReset(Context* ctx, CommandListCache* cache);
// Applies the cache policy to a cacheable list about to be replayed: true
// when it was drawn from its cache (fresh or stale); false when the cache
// was reset for a rebuild and the caller must walk the list into it.
bool clCacheSubmit(Context* ctx, CommandList* list);
void clCacheRender(Context* ctx, CommandList* list);
void clCacheMakeResident(Context* ctx, CommandList* list);

void submitCachedMesh(Context* ctx, uint32_t color, const CommandListCache* cache, uint32_t firstMesh,
                      uint32_t meshCount);
void submitCachedMesh(Context* ctx, GradientHandle gradient, const CommandListCache* cache, uint32_t firstMesh,
                      uint32_t meshCount);
void submitCachedMesh(Context* ctx, ImagePatternHandle pattern, uint32_t color, const CommandListCache* cache,
                      uint32_t firstMesh, uint32_t meshCount);
void submitResidentRange(Context* ctx, const CommandListCache* cache, uint32_t firstIndex, uint32_t numIndices,
                         uint32_t instanceOffset, uint32_t instanceCount);

// The cache on top of the context's recording stack, or null.
CommandListCache* activeCache(Context* ctx);

} // namespace vg
