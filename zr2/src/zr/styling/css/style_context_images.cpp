/*
 * Registers images under hashed keys and loads them through hooks taken from styleEnvironment: at
 * once, on request, or by a raster job. An id can own several registrations with different paths,
 * and lookups by id answer the newest. The request paths start work only for an image that is
 * neither loaded nor pending. A change of scale or a loss of the uploads raises imageGeneration,
 * so that raster jobs begun earlier are refused when they report back.
 */
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_environment.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zr::css {

namespace {

bool isScalablePath(std::string_view path) {
    const size_t dot = path.rfind('.');
    return dot != std::string_view::npos && path.substr(dot) == ".svg";
}

int roundHalfAway(float v) {
    return int(std::lround(v));
}

void warnMissing(std::string_view path) {
    if (auto log = styleEnvironment().logWarning)
        log("CSS: registerImage failed for url(\"" + std::string(path) +
            "\") - file not found via VirtualFileSystem");
}

// Loads a held image again with its registration's current parameters. The
// fragment it has goes first unless it matches them already: the image
// layer would hand that one back.
ImageLoadResult reloadRegistration(StyleContext& context, StyleContext::ImageRegistration& image) {
    const StyleEnvironment& env = styleEnvironment();
    if (env.keepLoadedImage != nullptr && env.keepLoadedImage(context, image)) return ImageLoadResult::Loaded;
    if (context.loadRegistration(image)) return ImageLoadResult::Loaded;
    // Only a load that cannot be placed yet leaves the image unloaded.
    return image.loaded ? ImageLoadResult::Failed : ImageLoadResult::NotYet;
}

} // namespace

// A known pair of key and path only gets its target changed, with no load and no warning. A new
// path for a known key becomes a fresh registration at the head of that id's chain. Scalable paths
// wait for a request even if deferred is false, since loadDeferredImage can hand them to a worker.
void StyleContext::registerImage(std::string_view key, std::string_view path, int target, bool warnIfMissing,
                                 bool deferred) {
    const uint32_t id = cssId(key);
    if (auto slot = imageIds.find(id)) {
        for (int32_t i = int32_t(imageIds.valueAt(*slot)); i >= 0; i = images[size_t(i)].nextSameId) {
            if (images[size_t(i)].path.view() != path) continue;
            images[size_t(i)].target = target;
            return;
        }
    }
    ImageRegistration image;
    image.id = id;
    image.path = qk::ImmutableString(path);
    image.target = target;
    // The id map holds just the newest index, so the old head moves into nextSameId before its
    // entry is replaced. Two paths registered under one key at indices 4 and 9 leave the map at 9
    // and registration 9 pointing to 4.
    if (auto slot = imageIds.find(id)) {
        image.nextSameId = int32_t(imageIds.valueAt(*slot));
        imageIds.removeIndex(*slot);
    }
    images.push_back(image);
    imageIds.insert(id, uint32_t(images.size() - 1));
    imageIndexDirty = true;
    if (deferred || isScalablePath(path)) return;
    // NotYet leaves loaded false, so the warning is kept for loads that were tried and gave
    // nothing.
    if (!loadRegistration(images.back()) && images.back().loaded && warnIfMissing) warnMissing(path);
}

const StyleContext::ImageRegistration* StyleContext::findRegistration(uint32_t id) const {
    const auto slot = imageIds.find(id);
    return slot ? &images[imageIds.valueAt(*slot)] : nullptr;
}

StyleContext::ImageRegistration* StyleContext::findRegistration(uint32_t id) {
    return const_cast<ImageRegistration*>(static_cast<const StyleContext*>(this)->findRegistration(id));
}

uint16_t StyleContext::imageResolution() const {
    return uint16_t(roundHalfAway(rasterScale * 96));
}

// Zero stands for no size set, and the negated test sends NaN there too. A set size gives at least
// one pixel: 24 at scale 1.5 gives 36, while 0.3 at scale 1 rounds to 0 and is raised to 1.
int StyleContext::rasterSidePx(const ImageRegistration& image) const {
    if (!(image.rasterSize > 0)) return 0;
    return std::max(1, roundHalfAway(image.rasterSize * rasterScale));
}

// Here loaded means that a load was tried, not that it worked: after a failure or without a hook
// it stays true, which keeps the request paths from trying again. Only NotYet clears it. The
// return value tells success.
bool StyleContext::loadRegistration(ImageRegistration& image) {
    image.loaded = true;
    auto load = styleEnvironment().loadImage;
    if (load == nullptr) return false;
    const ImageLoadResult result =
        load(*this, image.id, image.path.view(), imageResolution(), loadTarget(image), rasterSidePx(image));
    if (result == ImageLoadResult::NotYet) image.loaded = false;
    return result == ImageLoadResult::Loaded;
}

bool StyleContext::imageIndexLess(const ImageIndexEntry& a, const ImageIndexEntry& b) {
    return a.id != b.id ? a.id < b.id : a.registration < b.registration;
}

void StyleContext::rebuildImageIndex() {
    imageIndex.clear();
    imageIndex.reserve(images.size());
    for (uint32_t i = 0; i < images.size(); ++i)
        imageIndex.push_back({images[i].id, i});
    std::sort(imageIndex.begin(), imageIndex.end(), imageIndexLess);
    imageIndexDirty = false;
}

// The span points into imageIndex, so a rebuild after a later registerImage invalidates it.
std::span<const StyleContext::ImageIndexEntry> StyleContext::registrationsOf(uint32_t id) {
    if (imageIndexDirty) rebuildImageIndex();
    // Unlike the sort, this compares ids alone, so the range covers every registration of the id,
    // in registration order.
    const auto range =
        std::equal_range(imageIndex.begin(), imageIndex.end(), ImageIndexEntry{id, 0},
                         [](const ImageIndexEntry& a, const ImageIndexEntry& b) { return a.id < b.id; });
    return {range.first, range.second};
}

// Loads nothing itself: the image is marked unloaded and the next request loads it at the new
// size. Negative sizes become 0, which rasterSidePx reads as no size.
void StyleContext::setBackgroundImageRasterSize(uint32_t id, float size) {
    if (ImageRegistration* image = findRegistration(id)) {
        image->rasterSize = std::max(size, 0.0f);
        // A fragment of the old size would be served and never reloaded.
        if (auto keep = styleEnvironment().keepLoadedImage; keep != nullptr && image->loaded) keep(*this, *image);
        image->loaded = false;
    }
}

float StyleContext::getImageRasterSize(uint32_t id) const {
    const ImageRegistration* image = findRegistration(id);
    return image ? image->rasterSize : 0;
}

// An image cannot stand in for itself, and a placeholder id of 0 is read as none. A registered
// placeholder is loaded right away, so that it can serve while the image still waits.
void StyleContext::setImagePlaceholder(uint32_t id, uint32_t placeholderId) {
    ImageRegistration* image = findRegistration(id);
    if (image == nullptr || placeholderId == id) return;
    image->placeholderId = placeholderId;
    ImageRegistration* placeholder = findRegistration(placeholderId);
    if (placeholder != nullptr && !placeholder->loaded && !placeholder->rasterPending)
        loadRegistration(*placeholder);
}

void StyleContext::loadDeferredImages() {
    std::vector<uint32_t> waiting;
    for (uint32_t i = 0; i < images.size(); ++i)
        if (!images[i].loaded && !images[i].rasterPending) waiting.push_back(i);
    loadBatch(waiting.data(), uint32_t(waiting.size()));
}

// Whatever the batch hook leaves neither loaded nor pending is loaded one at a time, so the hook
// may be absent or take only some of the images.
void StyleContext::loadBatch(const uint32_t* indices, uint32_t count) {
    if (auto batch = styleEnvironment().loadBatch) batch(*this, indices, count);
    for (uint32_t i = 0; i < count; ++i) {
        ImageRegistration& image = images[indices[i]];
        if (!image.loaded && !image.rasterPending) loadRegistration(image);
    }
}

void StyleContext::loadRegisteredImage(uint32_t id) {
    ImageRegistration* image = findRegistration(id);
    if (image != nullptr && !image->loaded && !image->rasterPending) loadRegistration(*image);
}

bool StyleContext::setRasterScale(float scale) {
    scale = std::clamp(scale, 0.25f, 8.0f);
    if (scale == rasterScale) return false;
    rasterScale = scale;
    reloadImages();
    return true;
}

void StyleContext::forgetUploads() {
    ++imageGeneration;
    rasterJobsInFlight = 0;
    for (ImageRegistration& image : images)
        image.loaded = image.rasterPending = false;
    if (auto clear = styleEnvironment().clearImages) clear(*this, false);
}

// Handles only the newest registration of each id, and leaves images that were not loaded to their
// next request. rasterJobsInFlight is not reset, because outdated jobs still count themselves out
// in applyImageRaster.
void StyleContext::reloadImages() {
    ++imageGeneration;
    const StyleEnvironment& env = styleEnvironment();
    std::vector<uint32_t> queued;
    for (uint32_t i = 0; i < images.size(); ++i) {
        ImageRegistration& image = images[i];
        if (findRegistration(image.id) != &image) continue;
        // The raised generation makes applyImageRaster refuse the running job, so a flag left set
        // would block later loads of this image.
        image.rasterPending = false;
        if (!image.loaded) continue;
        if (env.keepLoadedImage != nullptr && env.keepLoadedImage(*this, image)) continue;
        image.loaded = false;
        // With a registered placeholder only that one is loaded now, and the image waits for its
        // next request. The pointer difference turns the placeholder back into an index.
        const ImageRegistration* placeholder =
            image.placeholderId ? findRegistration(image.placeholderId) : nullptr;
        queued.push_back(placeholder ? uint32_t(placeholder - images.data()) : i);
    }
    if (env.clearImages != nullptr) env.clearImages(*this, true);
    loadBatch(queued.data(), uint32_t(queued.size()));
    if (env.requestFrame != nullptr) env.requestFrame();
}

int StyleContext::getImageTarget(uint32_t id) const {
    const ImageRegistration* image = findRegistration(id);
    return image ? image->target : 0;
}

// Images with a raster size are passed over unless includeSized is set. The new target is stored
// before the later early returns, so it holds for a load still to come.
void StyleContext::promoteImageToTexture(uint32_t id, bool onlyIfLoaded, bool includeSized) {
    ImageRegistration* image = findRegistration(id);
    if (image == nullptr || image->target == 2 || (image->rasterSize > 0 && !includeSized)) return;
    const int previous = image->target;
    image->target = 2;
    // An image nobody loaded yet becomes a texture at its first load.
    if (!image->loaded && (onlyIfLoaded || !hasImage(id))) return;
    if (styleEnvironment().loadImage == nullptr) return;
    // Not placeable yet, it stays unloaded with the new target, so the next
    // request makes the texture. An image that does not load as a texture
    // keeps what it was.
    if (reloadRegistration(*this, *image) == ImageLoadResult::Failed) {
        image->target = previous;
        loadRegistration(*image);
    }
}

void StyleContext::setImageUncompressed(uint32_t id, bool on) {
    ImageRegistration* image = findRegistration(id);
    if (image == nullptr || image->uncompressed == on) return;
    image->uncompressed = on;
    if (image->loaded) reloadRegistration(*this, *image);
}

} // namespace zr::css

namespace zr::css {

bool StyleContext::hasImage(uint32_t id) const {
    auto has = styleEnvironment().hasImage;
    return has != nullptr && has(*this, id);
}

// Returns whether the image or its placeholder is available now. A registration in this context
// decides even if its load fails; only an id unknown here is sought outward along inheritFrom,
// where the first context that knows it answers.
bool StyleContext::loadDeferredImage(uint32_t id) {
    if (ImageRegistration* image = findRegistration(id)) {
        if (!image->loaded && !image->rasterPending) {
            if (isScalablePath(image->path.view()))
                startImageRaster(*image);
            else
                loadRegistration(*image);
        }
        if (hasImage(id)) return true;
        // Looked up anew because load hooks receive this context, and a registration added
        // meanwhile could move the elements of images.
        const uint32_t placeholder = findRegistration(id)->placeholderId;
        return placeholder != 0 && hasImage(placeholder);
    }
    for (StyleContext* outer = inheritFrom; outer != nullptr; outer = outer->inheritFrom)
        if (outer->findRegistration(id) != nullptr)
            return outer->hasImage(id) || outer->loadDeferredImage(id);
    return false;
}

void StyleContext::startImageRaster(ImageRegistration& image) {
    StyleImageRasterJob job{image.id,          image.path,       imageGeneration, rasterSidePx(image),
                            imageResolution(), loadTarget(image)};
    // At the limit the image stays neither loaded nor pending, so a later request tries again.
    if (rasterJobsInFlight >= kMaxRasterJobs) return;
    auto start = styleEnvironment().startRaster;
    if (start != nullptr && start(*this, job)) {
        image.rasterPending = true;
        ++rasterJobsInFlight;
        return;
    }
    // Stored already, or no worker takes the job: load it here.
    loadRegistration(image);
}

// The count drops before the checks, because a refused job has ended too. A result is accepted
// only if its generation is current and the image still waits for it.
bool StyleContext::applyImageRaster(const StyleImageRasterJob& job) {
    if (rasterJobsInFlight > 0) --rasterJobsInFlight;
    if (job.generation != imageGeneration) return false;
    ImageRegistration* image = findRegistration(job.id);
    if (image == nullptr || !image->rasterPending) return false;
    image->loaded = true;
    image->rasterPending = false;
    return true;
}

} // namespace zr::css
