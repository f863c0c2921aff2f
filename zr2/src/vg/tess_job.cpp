/*
 * Tessellates a command list on another thread. Dispatch takes a snapshot of the drawing state and
 * hands a job to the backend's runAsync; the worker copies the list's command bytes, replays the
 * copy through a pooled tessellator and gathers the meshes in a cache that belongs to the job. An
 * atomic status runs from Queued through Copying and Running to Done, and settles who frees the
 * job: the worker if the job was abandoned first, otherwise the side that gives up the finished
 * job. The tessellator pool is shared by the workers under jobMutex.
 */
#include "vg/tess_job.h"

#include "vg/command_list.h"
#include "vg/command_list_cache.h"
#include "vg/vg_context.h"
#include "vg/vg_path.h"
#include "vg/vg_state.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace vg {

namespace {

// Slot 0 holds the state at dispatch, which leaves room for 63 nested pushes.
constexpr uint32_t kJobStateDepth = 64;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

struct JobSinkData {
    vgu::AllocatorI* allocator;
    CommandListCache* cache;
};

// Adds each mesh to the job's own cache, so the worker does not write to the cache the job was
// dispatched for. The last argument is dropped.
void jobSink(void* user, const float* positions, uint32_t numVertices, const uint32_t* colors, uint32_t numColors,
             const uint16_t* indices, uint32_t numIndices, const float*) {
    const auto* data = static_cast<const JobSinkData*>(user);
    cacheAddMesh(data->allocator, data->cache, positions, numVertices, colors, numColors, indices, numIndices);
}

// Moves the status only if it is still from, so of two threads racing to leave the same status one
// wins. The strong exchange matters: tessJobRun() takes a failure to mean the job was abandoned,
// and a spurious one would make it free a live job.
bool transition(TessJob* job, TessJobStatus from, TessJobStatus to) {
    uint32_t expected = static_cast<uint32_t>(from);
    return job->status.compare_exchange_strong(expected, static_cast<uint32_t>(to), std::memory_order_acq_rel);
}

// The numbers are byte offsets into the payload. A polyline has its count at 0 and its points from
// 4 on.
void replayPathCommand(Path* path, CommandType type, const uint8_t* p) {
    auto f = [p](uint32_t at) { return getAt<float>(p, at); };
    switch (type) {
    case CommandType::MoveTo: pathMoveTo(path, f(0), f(4)); break;
    case CommandType::LineTo: pathLineTo(path, f(0), f(4)); break;
    case CommandType::CubicTo: pathCubicTo(path, f(0), f(4), f(8), f(12), f(16), f(20)); break;
    case CommandType::QuadraticTo: pathQuadraticTo(path, f(0), f(4), f(8), f(12)); break;
    case CommandType::ArcTo: pathArcTo(path, f(0), f(4), f(8), f(12), f(16)); break;
    case CommandType::Arc:
        pathArc(path, f(0), f(4), f(8), f(12), f(16), static_cast<Winding>(getAt<uint32_t>(p, 20)));
        break;
    case CommandType::Rect: pathRect(path, f(0), f(4), f(8), f(12)); break;
    case CommandType::RoundedRect: pathRoundedRect(path, f(0), f(4), f(8), f(12), f(16)); break;
    case CommandType::RoundedRectVarying:
        pathRoundedRectVarying(path, f(0), f(4), f(8), f(12), f(16), f(20), f(24), f(28));
        break;
    case CommandType::Circle: pathCircle(path, f(0), f(4), f(8)); break;
    case CommandType::Ellipse: pathEllipse(path, f(0), f(4), f(8), f(12)); break;
    case CommandType::Polyline:
        pathPolyline(path, reinterpret_cast<const float*>(p + 4), getAt<uint32_t>(p, 0));
        break;
    case CommandType::ClosePath: pathClose(path); break;
    default: break;
    }
}

// Transforms and state of the job's own stack; answers false for commands
// that are not about state.
bool replayStateCommand(const TessJob* job, TessState* stack, uint32_t& top, CommandType type, const uint8_t* p) {
    TessState& s = stack[top];
    auto f = [p](uint32_t at) { return getAt<float>(p, at); };
    bool linear = true;
    switch (type) {
    case CommandType::PushState:
        if (top + 1 < kJobStateDepth) {
            stack[top + 1] = stack[top];
            ++top;
        }
        return true;
    case CommandType::PopState:
        // A pop without a push leaves the dispatched state in place.
        if (top > 0) --top;
        return true;
    case CommandType::SetMiterLimit: s.miterLimit = f(0); return true;
    case CommandType::TransformIdentity: s = TessState{{1, 0, 0, 1, 0, 0}, 1.0f, s.miterLimit}; return true;
    case CommandType::TransformScale: matrixScale(s.transform, f(0), f(4)); break;
    case CommandType::TransformTranslate:
        matrixTranslate(s.transform, f(0), f(4));
        linear = false;
        break;
    case CommandType::TransformRotate: matrixRotate(s.transform, f(0)); break;
    case CommandType::TransformSkew: matrixSkew(s.transform, f(0), f(4)); break;
    case CommandType::TransformMult:
        // The order follows the six matrix floats: 6 * 4 = 24 bytes.
        matrixMult(s.transform, reinterpret_cast<const float*>(p), static_cast<TransformOrder>(getAt<uint32_t>(p, 24)));
        break;
    case CommandType::SetViewBox:
        linear = matrixViewBox(s.transform, f(0), f(4), f(8), f(12), job->viewportWidth, job->viewportHeight);
        break;
    default: return false;
    }
    // The average scale depends on the linear part of the matrix alone, so a plain translation
    // skips this.
    if (linear) s.scale = averageScale(s.transform);
    return true;
}

void replayDraw(TessJob* job, Tessellator* tess, const TessState& s, CommandType type, const uint8_t* p,
                const MeshSink& sink) {
    vgu::AllocatorI* allocator = job->context->allocator;
    CommandListCache* cache = job->cache;
    // Opens the draw item under which the sink's meshes are gathered. Both the fill and the stroke
    // path must close it with cacheEndDrawItem().
    cacheBeginDrawItem(allocator, cache, s.transform);
    const uint32_t typeValue = static_cast<uint32_t>(type);
    // replayCopy() sends only fills and strokes here, so a type up to 17 is a fill. Its payload
    // has flags at 0 and colour at 4; an instanced fill adds a count at 8 and its floats from 12.
    if (typeValue <= 17) {
        const uint32_t flags = getAt<uint32_t>(p, 0);
        const uint32_t color = type == CommandType::FillPathGradient ? kOpaqueBlack : getAt<uint32_t>(p, 4);
        const bool flat = type == CommandType::FillPath || type == CommandType::FillPathInstanced;
        tessFillPath(tess, s, flags, (flags & FillFlags::AntiAliased) != 0, color, flat, sink);
        const bool instanced = type == CommandType::FillPathInstanced;
        cacheEndDrawItem(allocator, cache, instanced ? reinterpret_cast<const float*>(p + 12) : nullptr,
                         instanced ? getAt<uint32_t>(p, 8) : 0);
        return;
    }
    const float width = getAt<float>(p, 0);
    const uint32_t flags = getAt<uint32_t>(p, 4);
    const bool gradient = type == CommandType::StrokePathGradient || type == CommandType::StrokePathDashedGradient;
    const uint32_t color =
        gradient ? kOpaqueBlack : tessStrokeColor(tess, s, width, flags, getAt<uint32_t>(p, 8));
    DashParameters dash;
    const bool dashed = type == CommandType::StrokePathDashed;
    if (dashed) std::memcpy(&dash, p + 12, sizeof(dash));
    tessStrokePath(tess, s, width, flags, (flags & StrokeFlags::AntiAliased) != 0, color, dashed ? &dash : nullptr,
                   sink);
    cacheEndDrawItem(allocator, cache, nullptr, 0);
}

// Walks the copied bytes command by command. Each header holds the type at 0 and the payload size
// at 4, so a command with a 16-byte payload moves the offset by the header size plus 16. The state
// stack is local and starts from the snapshot.
void replayCopy(TessJob* job, Tessellator* tess) {
    TessState stack[kJobStateDepth];
    stack[0] = job->state;
    uint32_t top = 0;
    JobSinkData data{job->context->allocator, job->cache};
    const MeshSink sink{&data, jobSink};
    uint32_t offset = 0;
    while (offset < job->commandBytes) {
        const uint8_t* header = job->commandCopy + offset;
        const uint32_t typeValue = getAt<uint32_t>(header, 0);
        const uint8_t* p = header + kCommandHeaderSize;
        const auto type = static_cast<CommandType>(typeValue);
        // Path commands, up to 13, get no offset of their own. The copy has the same layout as the
        // list, so the offsets fit both.
        if (typeValue >= 14) cacheAddCommandOffset(job->context->allocator, job->cache, offset);
        if (type == CommandType::BeginPath) {
            // The path takes the scale in force when it begins, while a later draw gets the state
            // current at that draw.
            tessBeginPath(tess, stack[top].scale, job->tolerance, job->fringe);
        } else if (typeValue <= 13) {
            replayPathCommand(tessPath(tess), type, p);
        } else if (isFillOrStroke(typeValue)) {
            replayDraw(job, tess, stack[top], type, p, sink);
        } else {
            replayStateCommand(job, stack, top, type, p);
        }
        offset += kCommandHeaderSize + getAt<uint32_t>(header, 4);
    }
}

} // namespace

// Everything the replay needs from the context's settings is copied here, so later changes to them
// do not reach a running job. The commands are not copied yet: the list's buffer has to stay valid
// until the worker leaves Copying.
void tessJobDispatch(Context* ctx, CommandList* list, CommandListCache* cache, const State& state) {
    auto* job = static_cast<TessJob*>(memAlloc(ctx->allocator, sizeof(TessJob), alignof(TessJob)));
    auto* own = static_cast<CommandListCache*>(
        memAlloc(ctx->allocator, sizeof(CommandListCache), alignof(CommandListCache)));
    // Gives up before the cache or the pending count is touched, so no trace of the job remains.
    if (job == nullptr || own == nullptr) {
        memFree(ctx->allocator, job, alignof(TessJob));
        memFree(ctx->allocator, own, alignof(CommandListCache));
        return;
    }
    *own = CommandListCache{};
    own->scale = state.avgScale;
    new (job) TessJob{};
    job->context = ctx;
    job->list = list;
    job->commandBytes = list->commandBufferPos;
    std::memcpy(job->state.transform, state.transform, sizeof(job->state.transform));
    job->state.scale = state.avgScale;
    job->state.miterLimit = state.miterLimit;
    job->tolerance = ctx->tessTolerance;
    job->fringe = ctx->fringeWidth;
    job->viewportWidth = ctx->canvasWidth;
    job->viewportHeight = ctx->canvasHeight;
    job->cache = own;
    job->makeResident = ctx->backend.createMesh != nullptr;
    job->dropAfterResident = job->makeResident && listDrawsPlainColorsOnly(list);
    job->status.store(static_cast<uint32_t>(TessJobStatus::Queued), std::memory_order_relaxed);
    cache->job = job;
    // Counted before the hand-over, because the worker may run and count down before runAsync
    // returns.
    ctx->pendingJobs->fetch_add(1, std::memory_order_acq_rel);
    ctx->liveStats.asyncJobs += 1;
    ctx->backend.runAsync(ctx->backend.userData, tessJobRun, job);
}

void tessJobRun(void* argument) {
    auto* job = static_cast<TessJob*>(argument);
    Context* ctx = job->context;
    std::atomic<uint32_t>* pending = ctx->pendingJobs;
    // Abandoned while still queued: the list may be gone, so the job is freed without reading it.
    if (!transition(job, TessJobStatus::Queued, TessJobStatus::Copying)) {
        tessJobRelease(job);
        pending->fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    // An empty list still gets one byte, which keeps the allocation size above zero.
    job->commandCopy = static_cast<uint8_t*>(memAlloc(ctx->allocator, std::max<uint32_t>(job->commandBytes, 1), 16));
    if (job->commandBytes != 0) std::memcpy(job->commandCopy, job->list->commandBuffer, job->commandBytes);
    // A plain store is enough, since tessJobAbandon() only waits during Copying. From here on the
    // worker no longer reads the list.
    job->status.store(static_cast<uint32_t>(TessJobStatus::Running), std::memory_order_release);

    Tessellator* tess = takeJobTessellator(ctx);
    replayCopy(job, tess);
    if (job->makeResident && cacheMakeResident(ctx->backend, job->cache) && job->dropAfterResident)
        cacheDropMeshes(ctx->allocator, job->cache);
    returnJobTessellator(ctx, tess);
    // Once Done is set the other side may free the job, so nothing may read it after this. If the
    // exchange fails, the job was abandoned while running and is freed here.
    if (!transition(job, TessJobStatus::Running, TessJobStatus::Done)) tessJobRelease(job);
    // Counted down last, after the final use of the context's allocator and tessellator pool.
    pending->fetch_sub(1, std::memory_order_acq_rel);
}

// Frees the job with its own cache and command copy. The cache it was dispatched for still holds
// its job pointer, which the caller has to deal with.
void tessJobRelease(TessJob* job) {
    Context* ctx = job->context;
    CommandListCache* cache = job->cache;
    if (cache->residentMesh != nullptr && ctx->backend.destroyMesh != nullptr) {
        ctx->backend.destroyMesh(ctx->backend.userData, cache->residentMesh);
        cache->residentMesh = nullptr;
    }
    cacheRelease(ctx->allocator, cache);
    memFree(ctx->allocator, cache, alignof(CommandListCache));
    memFree(ctx->allocator, job->commandCopy, 16);
    job->~TessJob();
    memFree(ctx->allocator, job, alignof(TessJob));
}

// Waits only for a copy in progress. A queued job returns at once, although its list has still to
// be read.
void tessJobWaitWhileCopying(const TessJob* job) {
    while (tessJobStatus(job) == TessJobStatus::Copying)
        std::this_thread::yield();
}

// Gives up the job; the caller must not use it afterwards. A failed exchange means the worker
// moved on, so the status is read again: a job seen as Queued may turn to Copying, is waited for,
// and is then abandoned as Running or released as Done.
void tessJobAbandon(Context*, TessJob* job) {
    for (;;) {
        switch (tessJobStatus(job)) {
        case TessJobStatus::Copying: std::this_thread::yield(); break;
        case TessJobStatus::Done: tessJobRelease(job); return;
        case TessJobStatus::Abandoned: return;
        case TessJobStatus::Queued:
            if (transition(job, TessJobStatus::Queued, TessJobStatus::Abandoned)) return;
            break;
        case TessJobStatus::Running:
            if (transition(job, TessJobStatus::Running, TessJobStatus::Abandoned)) return;
            break;
        }
    }
}

Tessellator* takeJobTessellator(Context* ctx) {
    std::lock_guard<std::mutex> lock(*ctx->jobMutex);
    // Takes the most recently returned one, so surplus tessellators stay at the front and grow
    // old.
    if (ctx->numIdleTessellators > 0) return ctx->idleTessellators[--ctx->numIdleTessellators];
    Tessellator* tess = createTessellator(ctx->allocator, ctx->config.maxVBVertices);
    if (ctx->numJobTessellators == ctx->jobTessellatorCapacity) {
        // Grows from 0 to 8, 16, 32 and so on. The idle arrays get the same capacity as the full
        // list, so returnJobTessellator() needs no check for room.
        const uint32_t capacity = std::max<uint32_t>(2 * ctx->numJobTessellators, 8);
        ctx->allJobTessellators = arrayRealloc<Tessellator*>(ctx->allocator, ctx->allJobTessellators, capacity, 8);
        ctx->idleTessellators = arrayRealloc<Tessellator*>(ctx->allocator, ctx->idleTessellators, capacity, 8);
        ctx->idleStamps = arrayRealloc<uint32_t>(ctx->allocator, ctx->idleStamps, capacity, 8);
        ctx->jobTessellatorCapacity = capacity;
    }
    ctx->allJobTessellators[ctx->numJobTessellators++] = tess;
    return tess;
}

void returnJobTessellator(Context* ctx, Tessellator* tess) {
    std::lock_guard<std::mutex> lock(*ctx->jobMutex);
    ctx->idleStamps[ctx->numIdleTessellators] = ctx->frameIndex;
    ctx->idleTessellators[ctx->numIdleTessellators++] = tess;
}

void ageJobTessellators(Context* ctx) {
    std::lock_guard<std::mutex> lock(*ctx->jobMutex);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < ctx->numIdleTessellators; ++i) {
        Tessellator* tess = ctx->idleTessellators[i];
        // One returned in frame 10 counts as 3 in frame 12 and stays while that is below
        // kMaintenanceFrames. Kept entries move down in place; kept does not pass i, so no unread
        // entry is overwritten.
        if (ctx->frameIndex - ctx->idleStamps[i] + 1 < kMaintenanceFrames) {
            ctx->idleTessellators[kept] = tess;
            ctx->idleStamps[kept++] = ctx->idleStamps[i];
            continue;
        }
        Tessellator** all = ctx->allJobTessellators;
        Tessellator** end = all + ctx->numJobTessellators;
        Tessellator** at = std::find(all, end, tess);
        // It must leave the full list as well, or destroyJobTessellators() would destroy it a
        // second time.
        if (at != end) {
            std::copy(at + 1, end, at);
            --ctx->numJobTessellators;
        }
        destroyTessellator(tess);
    }
    ctx->numIdleTessellators = kept;
}

// The full list covers idle and borrowed tessellators alike, so the idle array is only freed. No
// lock is taken: no job may be running by now.
void destroyJobTessellators(Context* ctx) {
    for (uint32_t i = 0; i < ctx->numJobTessellators; ++i)
        destroyTessellator(ctx->allJobTessellators[i]);
    memFree(ctx->allocator, ctx->allJobTessellators, 8);
    memFree(ctx->allocator, ctx->idleTessellators, 8);
    memFree(ctx->allocator, ctx->idleStamps, 8);
    ctx->allJobTessellators = ctx->idleTessellators = nullptr;
    ctx->idleStamps = nullptr;
    ctx->numJobTessellators = ctx->numIdleTessellators = ctx->jobTessellatorCapacity = 0;
}

} // namespace vg
