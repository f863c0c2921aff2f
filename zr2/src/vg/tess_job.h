#pragma once

#include "vg/vg_tessellator.h"
#include "vg/vg_types.h"

#include <atomic>
#include <cstdint>

// Rebuilding a cached command list on a worker while the drawing thread
// keeps drawing the stale meshes. The drawing thread dispatches, adopts and
// abandons jobs; the worker copies the list's bytes (status Copying, the only
// time it reads the list), tessellates into a private cache and publishes it
// with status Done. Whoever sees the job last releases it.

namespace vg {

struct CommandList;
struct CommandListCache;

enum class TessJobStatus : uint32_t { Queued = 0, Copying = 1, Running = 2, Done = 3, Abandoned = 4 };

struct TessJob {
    Context* context;
    CommandList* list;
    uint8_t* commandCopy;
    uint32_t commandBytes;
    TessState state;
    float tolerance;
    float fringe;
    uint16_t viewportWidth;
    uint16_t viewportHeight;
    CommandListCache* cache;
    bool makeResident;
    bool dropAfterResident;
    std::atomic<uint32_t> status;
};

void tessJobDispatch(Context* ctx, CommandList* list, CommandListCache* cache, const State& state);
void tessJobRun(void* job);
// Drawing thread: withdraws the job; waits only while it copies the list.
void tessJobAbandon(Context* ctx, TessJob* job);
// Frees a job, its cache and copy, destroying a resident mesh it made.
void tessJobRelease(TessJob* job);
void tessJobWaitWhileCopying(const TessJob* job);
inline TessJobStatus tessJobStatus(const TessJob* job) {
    return static_cast<TessJobStatus>(job->status.load(std::memory_order_acquire));
}

// The job tessellator pool (under the context's job mutex).
Tessellator* takeJobTessellator(Context* ctx);
void returnJobTessellator(Context* ctx, Tessellator* tess);
void ageJobTessellators(Context* ctx);
void destroyJobTessellators(Context* ctx);

} // namespace vg
