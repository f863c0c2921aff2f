/*
 * Links style contexts to the bitmap fragments that hold their images, through functions installed
 * as hooks in the style environment. An image can be decoded at once by loadImage, on first lookup
 * through lazyLoad, or on a pool thread. For the last, startRaster queues a job, rasterizeImageJob
 * decodes it, and finishImageJob, posted to the UI thread, adds the pixels. Jobs reach their
 * context through a shared hub, since it may be gone by then. Fragment managers are made on first
 * use, and plain queries leave a context without one as it is.
 */
#include "zr/runtime/style_image_loader.h"

#include "zr/async/thread_pool.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/image/bitmap_loader.h"
#include "zr/graphics/image/shared_image_store.h"
#include "zr/runtime/main_thread_post.h"
#include "zr/runtime/style_image_batch.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_environment.h"
#include "zr/styling/css/style_table.h"

#include <memory>
#include <utility>

namespace zr {

namespace {

BitmapFragment* heldFragment(BitmapFragmentManager& fragments, ZRID id, void* user);
BitmapFragmentManager* existingFragments(const css::StyleContext& context);

// The fragment of the id held by the context or the nearest outer context.
BitmapFragment* heldInChain(css::StyleContext& context, ZRID id) {
    // Outer contexts are asked with their own pointer as `user`, because heldFragment installs it
    // again as the callback's argument.
    for (css::StyleContext* c = &context; c != nullptr; c = c->inheritFrom)
        if (BitmapFragmentManager* fragments = existingFragments(*c))
            if (BitmapFragment* fragment = heldFragment(*fragments, id, c)) return fragment;
    return nullptr;
}

// The image itself once loaded, else its placeholder's fragment (or null).
BitmapFragment* lazyLoad(void* user, ZRID id) {
    auto* context = static_cast<css::StyleContext*>(user);
    if (!context->loadDeferredImage(id)) return nullptr;
    // heldInChain looks up with the load callback off, so an image that is still missing does not
    // lead back into this function. A placeholderId of 0 means no placeholder.
    if (BitmapFragment* fragment = heldInChain(*context, id)) return fragment;
    const auto* image = context->findRegistration(id);
    return image != nullptr && image->placeholderId != 0 ? heldInChain(*context, image->placeholderId)
                                                         : nullptr;
}

bool pixelSource(void* user, ZRID id, BitmapData& out) {
    return decodeRegisteredImage(*static_cast<const css::StyleContext*>(user), id, out);
}

BitmapFragmentManager* existingFragments(const css::StyleContext& context) {
    // The cast relies on imageFragments holding nothing but the manager that styleFragments puts
    // there.
    return static_cast<BitmapFragmentManager*>(context.imageFragments.get());
}

// The fragment of the id if the manager holds it, without the lazy load
// that getFragmentOrLoad would start.
BitmapFragment* heldFragment(BitmapFragmentManager& fragments, ZRID id, void* user) {
    fragments.setLoadCallback(nullptr, nullptr);
    BitmapFragment* fragment = fragments.getFragmentOrLoad(id);
    // `user` must be the context the manager belongs to, as later lazy loads go to it.
    fragments.setLoadCallback(&lazyLoad, user);
    return fragment;
}

// A context without a manager holds no image, and asking does not make one. The const_cast just
// gives the load callback its context pointer back.
bool hasImage(const css::StyleContext& context, uint32_t id) {
    BitmapFragmentManager* fragments = existingFragments(context);
    return fragments != nullptr &&
           heldFragment(*fragments, id, const_cast<css::StyleContext*>(&context)) != nullptr;
}

css::ImageLoadResult loadImage(css::StyleContext& context, uint32_t id, std::string_view path,
                               uint16_t resolution, int loadFlags, int rasterSide) {
    bool decoded = false;
    if (styleFragments(context).loadShared(id, path, resolution, BitmapLoadTarget(loadFlags), rasterSide,
                                           &decoded) != nullptr)
        return css::ImageLoadResult::Loaded;
    // A file that decoded failed only for want of an atlas or renderer.
    return decoded ? css::ImageLoadResult::NotYet : css::ImageLoadResult::Failed;
}

// Back on the UI thread: a result for a context that is gone, or one the
// context no longer waits for, is dropped with the job.
void finishImageJob(const css::StyleImageRasterJob& job, const std::shared_ptr<css::ImageLoadHub>& hub,
                    const BitmapData& bitmap) {
    css::StyleContext* context = hub->context;
    // applyImageRaster comes before the test for an empty bitmap, so the context also hears of a
    // file that did not decode.
    if (context == nullptr || !context->applyImageRaster(job) || bitmap.empty()) return;
    BitmapFragmentManager& fragments = styleFragments(*context);
    // The context may have got the image some other way while the worker ran; that fragment stays
    // and these pixels are dropped.
    if (heldFragment(fragments, job.id, context) != nullptr) return;
    if (fragments.addShared(job.id, job.path.view(), job.resolution, BitmapLoadTarget(job.loadFlags),
                            job.rasterSide, bitmap) == nullptr) {
        // Nowhere to put the pixels yet: the next request rasterises again.
        context->findRegistration(job.id)->loaded = false;
        return;
    }
    ZRSystem::requestImmediateFrames(1);
}

void rasterizeImageJob(const css::StyleImageRasterJob& job, const std::shared_ptr<css::ImageLoadHub>& hub) {
    auto bitmap = std::make_shared<BitmapData>();
    const int side = job.rasterSide;
    // Failure is passed on as an empty bitmap, which finishImageJob tests for.
    if (BitmapLoader::loadFromFile(job.path.view(), job.resolution, *bitmap, {side, side}, true) !=
        BitmapLoader::kOk)
        bitmap->freeData();
    postToMainThread([job, hub, bitmap] { finishImageJob(job, hub, *bitmap); });
    // Woken after the post, so that a loop waiting for input finds the callback already there.
    ZRSystem::wakeMsgLoop();
}

bool startRaster(css::StyleContext& context, const css::StyleImageRasterJob& job) {
    const ZRID key = SharedImageStore::makeKey(job.path.view(), job.resolution, job.rasterSide,
                                               BitmapLoadTarget(job.loadFlags));
    // An image already in the shared store needs no worker. False means that no job was queued,
    // here as when the pool refuses.
    if (ZRSystem::getSharedImages().refs(key) > 0) return false;
    // One hub serves all the jobs of a context; they share its ownership, so it can outlive the
    // context.
    if (!context.imageLoadHub) {
        context.imageLoadHub = std::make_shared<css::ImageLoadHub>();
        context.imageLoadHub->context = &context;
    }
    return ZRSystem::getThreadPool().enqueue(
        [job, hub = context.imageLoadHub] { rasterizeImageJob(job, hub); });
}

// Keeps a held fragment if its key still fits the context's present settings. A fragment made at
// resolution 96 no longer matches once the context uses 144: it is freed and false is returned.
bool keepLoadedImage(css::StyleContext& context, const css::StyleContext::ImageRegistration& image) {
    BitmapFragmentManager* fragments = existingFragments(context);
    if (fragments == nullptr) return false;
    BitmapFragment* fragment = heldFragment(*fragments, image.id, &context);
    if (fragment == nullptr) return false;
    const ZRID key =
        SharedImageStore::makeKey(image.path.view(), context.imageResolution(), context.rasterSidePx(image),
                                  BitmapLoadTarget(context.loadTarget(image)));
    if (fragment->sharedKey == key) return true;
    fragments->freeFragment(fragment);
    return false;
}

void clearImages(css::StyleContext& context, bool privateOnly) {
    BitmapFragmentManager* fragments = existingFragments(context);
    if (fragments == nullptr) return;
    if (privateOnly)
        fragments->clearPrivate();
    else
        fragments->clear();
}

void requestFrame() {
    ZRSystem::requestImmediateFrames(1);
}

void* contextFragments(css::StyleContext& context) {
    return &styleFragments(context);
}

} // namespace

BitmapFragmentManager& styleFragments(css::StyleContext& context) {
    if (BitmapFragmentManager* fragments = existingFragments(context)) return *fragments;
    // The manager's destructor leaves images to their owner: clear first.
    std::shared_ptr<BitmapFragmentManager> fragments(new BitmapFragmentManager, [](BitmapFragmentManager* m) {
        m->clear();
        delete m;
    });
    // The manager is given the plain address of the context, so the context must neither move nor
    // go away before it.
    fragments->setLoadCallback(&lazyLoad, &context);
    fragments->setPixelCallback(&pixelSource, &context);
    context.imageFragments = fragments;
    return *fragments;
}

BitmapFragmentManager* tableFragments(const css::StyleTable* table, css::StyleContext* fallback) {
    if (table == nullptr) return nullptr;
    if (table->fragments != nullptr) return static_cast<BitmapFragmentManager*>(table->fragments);
    css::StyleContext* context = table->context != nullptr ? table->context : fallback;
    return context != nullptr ? &styleFragments(*context) : nullptr;
}

bool decodeRegisteredImage(const css::StyleContext& context, ZRID id, BitmapData& out) {
    for (const css::StyleContext* c = &context; c != nullptr; c = c->inheritFrom) {
        // Oldest first: the chain from the id map runs newest first.
        std::vector<int32_t> chain;
        // findRegistration gives the newest, and nextSameId leads to older ones until it is
        // negative. Registrations 2, 5 and 9 of one id are gathered as 9, 5, 2 and tried from the
        // back, 2 first.
        for (const auto* image = c->findRegistration(id); image != nullptr;
             image = image->nextSameId >= 0 ? &c->images[size_t(image->nextSameId)] : nullptr)
            chain.push_back(int32_t(image - c->images.data()));
        for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
            const auto& image = c->images[size_t(*i)];
            // A file that does not load passes the turn to the next newer registration, and after
            // the last to the outer context.
            if (!image.path.empty() && BitmapLoader::loadFromFile(image.path.view(), c->imageResolution(),
                                                                  out, {0, 0}, false) == BitmapLoader::kOk)
                return true;
        }
    }
    return false;
}

void installStyleImageHooks(css::StyleEnvironment& hooks) {
    hooks.loadImage = &loadImage;
    hooks.hasImage = &hasImage;
    hooks.startRaster = &startRaster;
    hooks.loadBatch = &loadStyleImageBatch;
    hooks.keepLoadedImage = &keepLoadedImage;
    hooks.clearImages = &clearImages;
    hooks.requestFrame = &requestFrame;
    hooks.imageFragments = &contextFragments;
}

} // namespace zr
