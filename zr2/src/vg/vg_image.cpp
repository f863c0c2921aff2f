/*
 * Manages the image table and the font atlas images that live in it. A handle from the handle
 * allocator is also the index of its Image record, and the table grows when a handle lies beyond
 * its end. Texture work goes through backend function pointers, which are tested for null before
 * use. Up to four atlas images are tracked in slots, and atlasHalfTexel is recomputed when the
 * current one is created or reset.
 */
#include "vg/vg_context.h"
#include "vg/vg_context_detail.h"

#include <algorithm>
#include <utility>

namespace vg {

uint32_t bytesPerTexel(uint32_t format) {
    switch (static_cast<ImageFormat>(format)) {
    case ImageFormat::RGBA8: return 4;
    case ImageFormat::R16F:
    case ImageFormat::RG8: return 2;
    default: return 1;
    }
}

namespace {

// Takes a handle and makes sure the table has its record; kInvalidImage
// when either fails.
ImageHandle allocImageSlot(Context* ctx) {
    const uint16_t h = ctx->imageHandles.alloc();
    if (h == kInvalidHandle) return kInvalidImage;
    if (h >= ctx->imageTableSize) {
        // Grows by four records, or as far as h needs: size 4 with h = 4 becomes 8.
        const uint32_t newSize = std::max<uint32_t>(ctx->imageTableSize + 4, uint32_t(h) + 1);
        Image* grown = arrayRealloc<Image>(ctx->allocator, ctx->images, newSize, 8);
        if (grown == nullptr) {
            // The handle goes back, so a failed growth does not use one up.
            ctx->imageHandles.free(h);
            return kInvalidImage;
        }
        for (uint32_t i = ctx->imageTableSize; i < newSize; ++i)
            grown[i] = Image{};
        ctx->images = grown;
        ctx->imageTableSize = newSize;
    }
    ctx->images[h] = Image{};
    return h;
}

void releaseImage(Context* ctx, ImageHandle h) {
    if (h < ctx->imageTableSize) {
        Image& image = ctx->images[h];
        // Only textures made through createImage are destroyed; adopted ones stay with whoever
        // supplied them.
        if (image.owned && image.texture != nullptr && ctx->backend.destroyTexture != nullptr)
            ctx->backend.destroyTexture(ctx->backend.userData, image.texture);
        image = Image{};
    }
    ctx->imageHandles.free(h);
}

ImageHandle createAtlasImage(Context* ctx, int width, int height) {
    return createImage(ctx, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                       ctx->config.fontAtlasImageFlags, static_cast<ImageFormat>(ctx->atlas->format), nullptr);
}

} // namespace

ImageHandle createImage(Context* ctx, uint16_t width, uint16_t height, uint32_t flags, ImageFormat format,
                        const uint8_t* pixels) {
    const ImageHandle h = allocImageSlot(ctx);
    if (h == kInvalidImage) return h;
    Image& image = ctx->images[h];
    image.width = width;
    image.height = height;
    image.flags = flags;
    image.format = static_cast<uint32_t>(format);
    image.owned = 1;
    image.serial = ++ctx->lastImageSerial;
    // The record is filled in first because the back end reads it. Without a createTexture
    // function the image still gets a valid handle, with no texture made for it.
    if (ctx->backend.createTexture != nullptr)
        image.texture = ctx->backend.createTexture(ctx->backend.userData, image, pixels);
    return h;
}

ImageHandle createImageFromTexture(Context* ctx, uint32_t flags, ImageFormat format, void* texture) {
    const ImageHandle h = allocImageSlot(ctx);
    if (h == kInvalidImage) return h;
    Image& image = ctx->images[h];
    // The size of an adopted texture is not known here, so 0xFFFF stands in for both sides.
    image.width = image.height = 0xFFFF;
    image.flags = flags;
    image.format = static_cast<uint32_t>(format);
    image.texture = texture;
    image.owned = 0;
    return h;
}

bool destroyImage(Context* ctx, ImageHandle h) {
    if (h == kInvalidImage) return false;
    // A handle that is not live leaves the table as it is.
    if (ctx->imageHandles.isLive(h)) releaseImage(ctx, h);
    // A handle that is not live still reports true; false is kept for kInvalidImage.
    return true;
}

bool updateImage(Context* ctx, ImageHandle h, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                 const uint8_t* data, uint32_t rowPitch) {
    if (h == kInvalidImage || h >= ctx->imageTableSize) return false;
    Image& image = ctx->images[h];
    if (image.format == static_cast<uint32_t>(ImageFormat::BC7)) return false;
    if (ctx->backend.updateTexture == nullptr) return false;
    image.serial = ++ctx->lastImageSerial;
    // A zero rowPitch means rows as wide as the whole image, not the updated area: an RGBA8 image
    // 256 wide gives 1024 bytes, even for a 16-wide update.
    const uint32_t pitch = rowPitch != 0 ? rowPitch : bytesPerTexel(image.format) * image.width;
    return ctx->backend.updateTexture(ctx->backend.userData, image, x, y, width, height, static_cast<int>(pitch),
                                      data);
}

bool getImageSize(Context* ctx, ImageHandle h, uint16_t* width, uint16_t* height) {
    if (h == kInvalidImage || h >= ctx->imageTableSize) {
        *width = *height = 0xFFFF;
        return false;
    }
    *width = ctx->images[h].width;
    *height = ctx->images[h].height;
    return true;
}

bool isImageLive(Context* ctx, ImageHandle h) {
    return ctx->imageHandles.isLive(h);
}

uint16_t maxImages(Context* ctx) {
    return ctx->imageHandles.capacity;
}

ImageHandle getAtlasImage(Context* ctx) {
    return ctx->currentAtlasImage > 3 ? kInvalidImage : ctx->atlasImages[ctx->currentAtlasImage];
}

void updateAtlasHalfTexel(Context* ctx) {
    const ImageHandle h = getAtlasImage(ctx);
    if (h == kInvalidImage || h >= ctx->imageTableSize || ctx->images[h].width == 0 || ctx->images[h].height == 0) {
        ctx->atlasHalfTexel[0] = ctx->atlasHalfTexel[1] = 0.5f / 65535.0f;
        return;
    }
    ctx->atlasHalfTexel[0] = 0.5f / ctx->images[h].width;
    ctx->atlasHalfTexel[1] = 0.5f / ctx->images[h].height;
}

void createFirstAtlasImage(Context* ctx) {
    ctx->currentAtlasImage = 0;
    ctx->atlasImages[0] = createAtlasImage(ctx, ctx->atlas->width(), ctx->atlas->height());
    updateAtlasHalfTexel(ctx);
}

void destroyAtlasImages(Context* ctx) {
    for (ImageHandle& slot : ctx->atlasImages) {
        if (slot != kInvalidImage) releaseImage(ctx, slot);
        slot = kInvalidImage;
    }
}

void destroyAllImages(Context* ctx) {
    destroyAtlasImages(ctx);
    // While count is above 0, dense[0] is live. Releasing it moves another live handle into its
    // place, so the loop empties the table.
    while (ctx->imageHandles.count > 0)
        releaseImage(ctx, ctx->imageHandles.dense[0]);
}

void resetFontImage(Context* ctx) {
    const int aw = ctx->atlas->width();
    const int ah = ctx->atlas->height();
    // The current image moves to slot 0 so that it is considered first. With a 256 image in slot
    // 0, a current 512 image in slot 1 and a 512 atlas, the 512 image ends in slot 0 and the 256
    // one is released.
    if (ctx->currentAtlasImage != 0 && ctx->currentAtlasImage <= 3) {
        std::swap(ctx->atlasImages[ctx->currentAtlasImage], ctx->atlasImages[0]);
    }
    ctx->currentAtlasImage = 0;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        const ImageHandle h = ctx->atlasImages[i];
        ctx->atlasImages[i] = kInvalidImage;
        if (h == kInvalidImage) continue;
        const Image& image = ctx->images[h];
        if (image.width >= aw && image.height >= ah) {
            // kept never passes i and slot i was cleared above, so packing towards the front does
            // not overwrite a handle still to be looked at.
            ctx->atlasImages[kept++] = h;
        } else {
            releaseImage(ctx, h);
        }
    }
    // A new image is made only when no old one was large enough in both directions.
    if (ctx->atlasImages[0] == kInvalidImage && ctx->backend.createTexture != nullptr)
        ctx->atlasImages[0] = createAtlasImage(ctx, aw, ah);
    updateAtlasHalfTexel(ctx);
}

} // namespace vg
