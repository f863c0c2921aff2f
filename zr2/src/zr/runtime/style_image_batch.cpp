/*
 * Decodes the image files of style registrations on several threads and hands the pixels to the
 * context's fragments on the calling thread. loadStyleImageBatch gathers the registrations that
 * need decoding into a fixed array; flush has decodeInParallel decode them, then adds the bitmaps
 * to the fragment manager one by one. Workers touch the jobs alone, while the context, the store
 * and the fragments are left to the caller.
 */
#include "zr/runtime/style_image_batch.h"

#include "zr/async/thread_pool.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/image/bitmap_loader.h"
#include "zr/graphics/image/shared_image_store.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/style_context.h"

#include <atomic>
#include <memory>
#include <sched.h>

namespace zr {

namespace {

// Shared with the workers; a worker that starts after the last job was
// taken finds nothing to do and ends.
struct DecodeBatch {
    DecodeJob* jobs = nullptr;
    uint32_t count = 0;
    std::atomic<uint32_t> next{0};
    std::atomic<uint32_t> done{0};
};

void decodeWhileAny(DecodeBatch& batch) {
    // fetch_add gives each thread a slot of its own, so no job is decoded twice. `next` may run
    // past `count`, which just ends the loop.
    for (uint32_t slot = batch.next.fetch_add(1); slot < batch.count; slot = batch.next.fetch_add(1)) {
        DecodeJob& job = batch.jobs[slot];
        const int side = job.rasterSide;
        job.decoded = BitmapLoader::loadFromFile(job.path, job.resolution, job.bitmap, {side, side}, true) ==
                      BitmapLoader::kOk;
        // Release pairs with the acquire in decodeInParallel: once the count is seen there, the
        // job's bitmap and `decoded` are visible too.
        batch.done.fetch_add(1, std::memory_order_release);
    }
}

struct PendingBatch {
    DecodeJob jobs[kDecodeBatchSize];
    uint32_t count = 0;

    bool holds(ZRID key) const {
        for (uint32_t i = 0; i < count; ++i)
            if (jobs[i].sharedKey == key) return true;
        return false;
    }
};

void flush(css::StyleContext& context, PendingBatch& batch) {
    decodeInParallel(batch.jobs, batch.count);
    BitmapFragmentManager& fragments = styleFragments(context);
    for (uint32_t i = 0; i < batch.count; ++i) {
        DecodeJob& job = batch.jobs[i];
        css::StyleContext::ImageRegistration& image = context.images[job.registration];
        // A file that does not decode stays failed; one whose pixels have
        // nowhere to go yet is tried again on the next request.
        image.loaded = !job.decoded || fragments.addShared(image.id, job.path, job.resolution,
                                                           BitmapLoadTarget(context.loadTarget(image)),
                                                           job.rasterSide, job.bitmap) != nullptr;
        // Drops the bitmap and leaves the slot blank for the next batch.
        job = DecodeJob{};
    }
    batch.count = 0;
}

} // namespace

void decodeInParallel(DecodeJob* jobs, uint32_t count) {
    auto batch = std::make_shared<DecodeBatch>();
    batch->jobs = jobs;
    batch->count = count;
    if (count >= 2) {
        async::ThreadPool& pool = ZRSystem::getThreadPool(count - 1);
        // Eight jobs ask for seven workers, as the calling thread is the eighth. Each task holds
        // the batch by shared pointer, since it may start after this function has returned.
        for (uint32_t i = 0; i + 1 < count; ++i)
            if (!pool.enqueue([batch] { decodeWhileAny(*batch); })) break;
    }
    decodeWhileAny(*batch);
    // The slots have all been taken by now, but workers may still be writing to theirs, and `jobs`
    // belongs to the caller.
    while (batch->done.load(std::memory_order_acquire) < count)
        sched_yield();
}

void loadStyleImageBatch(css::StyleContext& context, const uint32_t* indices, uint32_t count) {
    PendingBatch batch;
    SharedImageStore& store = ZRSystem::getSharedImages();
    for (uint32_t i = 0; i < count; ++i) {
        css::StyleContext::ImageRegistration& image = context.images[indices[i]];
        if (image.loaded || image.rasterPending) continue;
        const uint16_t resolution = context.imageResolution();
        const int side = context.rasterSidePx(image);
        const BitmapLoadTarget target = BitmapLoadTarget(context.loadTarget(image));
        const ZRID key = SharedImageStore::makeKey(image.path.view(), resolution, side, target);
        // A registration with the same key is already in the batch; this one stays unloaded for a
        // later request.
        if (batch.holds(key)) continue;
        if (store.refs(key) > 0 || context.hasImage(image.id) || image.path.empty()) {
            context.loadRegistration(image);
            continue;
        }
        DecodeJob& job = batch.jobs[batch.count++];
        job.path = image.path.view();
        job.resolution = resolution;
        job.rasterSide = side;
        job.sharedKey = key;
        job.registration = indices[i];
        if (batch.count == kDecodeBatchSize) flush(context, batch);
    }
    // Decodes the rest; an empty batch passes straight through.
    flush(context, batch);
}

} // namespace zr
