/*
 * Turns pictures into image handles that can be drawn and files them by id. A picture is found in
 * the shared store or decoded, upload places it in the texture atlas or in a texture of its own,
 * and addFragment records the handle. How the handle ends depends on sharedKey: non-zero gives a
 * reference back to the SharedImageStore, zero frees the image itself. Fragment pointers become
 * invalid in freeFragment, which the clear functions and reloadShared also go through.
 */
#include "zr/graphics/image/bitmap_fragment.h"

#include "qk/string/format.h"
#include "vg/util/fons_atlas.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_loader.h"
#include "zr/graphics/image/texture_compression.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css_paint/css_background_blend.h"

#include <cstring>

namespace zr {

namespace {

constexpr TextureFormat kRgba8 = 1;
// Linear filtering, clamped at the edges.
constexpr TextureFlags kFragmentFlags = 0x56;

// The low two bits of the target can force the choice: 1 means the atlas, 2 a separate texture.
// Otherwise the size decides, and one side over its limit is enough. With limits of 256 and 0, a
// 300 x 10 picture gets its own texture while 200 x 5000 goes to the atlas.
bool goesToAtlas(BitmapLoadTarget target, qk::Vec2T<int> size) {
    const BitmapLoadTarget base = target & 3;
    if (base == 1) return true;
    if (base == 2) return false;
    // Pictures larger than the options allow (0: no limit) get a texture of
    // their own.
    const ContextOptions& options = ZRSystem::getOptions();
    const int limitX = options.maxAtlasItemSizeX, limitY = options.maxAtlasItemSizeY;
    return !((limitX != 0 && limitX < size.x) || (limitY != 0 && limitY < size.y));
}

::FonsAtlas* processAtlas() {
    return ZRSystem::getTextureAtlas();
}

} // namespace

// The atlas position is looked up on each call instead of being kept in the fragment. A separate
// texture reports the picture's own size, which can be smaller than a BC7 texture padded to whole
// blocks. An empty rectangle means there is no image.
qk::RectT<int> BitmapFragment::getRect() const {
    const uint16_t rect = atlasRectOf(image);
    if (rect != 0xFFFF) {
        const ::FonsAtlas* atlas = processAtlas();
        if (atlas == nullptr || rect >= ::FonsAtlas::kHandleCapacity) return {};
        const FONSatlasRect& r = atlas->rects[rect];
        return {r.x, r.y, r.w, r.h};
    }
    if (textureOf(image) != 0xFFFF) return {0, 0, size.x, size.y};
    return {};
}

qk::Vec2T<int> BitmapFragment::getPos() const {
    if (atlasRectOf(image) == 0xFFFF) return {0, 0};
    const qk::RectT<int> rect = getRect();
    return {rect.x, rect.y};
}

// Null for a picture in a texture of its own, which readPixels uses to tell the two cases apart.
const uint32_t* BitmapFragment::getAtlasPixel(int x, int y) const {
    ::FonsAtlas* atlas = processAtlas();
    if (atlas == nullptr || atlasRectOf(image) == 0xFFFF) return nullptr;
    return atlas->getRectPixel32(atlasRectOf(image), x, y);
}

BitmapFragmentManager::~BitmapFragmentManager() {
    // Blended CSS backgrounds of this manager must not be found by a later
    // manager at the same address.
    css::forgetBlendFailures(this);
    fragments.deleteAll();
}

// The dpi becomes part of the id when the result depends on it, so one name can be held at several
// resolutions: "a.svg" at 144 hashes as "144*a.svg". Other names hash alone and share one id
// across all dpi values.
ZRID BitmapFragmentManager::makeId(std::string_view name, unsigned short dpi, bool scaled) {
    if (!scaled && !BitmapLoader::isScalableFormat(name)) return hashSignedText(name);
    char buffer[1024];
    uint64_t written = 0;
    qk::sPrintf(qk::CharBufTarget{sizeof(buffer), &written, buffer}, "%d*%.*s", dpi, static_cast<int>(name.size()),
                name.data());
    return hashSignedText(std::string_view(buffer, static_cast<size_t>(written)));
}

// The callback's result is returned without being stored here, so a callback that does not add the
// fragment itself is asked again next time.
BitmapFragment* BitmapFragmentManager::getFragmentOrLoad(ZRID id) {
    if (BitmapFragment* fragment = fragments.get(id)) return fragment;
    return loadCallback != nullptr ? loadCallback(loadUser, id) : nullptr;
}

// Tries the atlas or, for a separate texture, BC7 first and plain RGBA second. The stride is in
// bytes and may exceed the row. Whenever this returns false, out is the invalid handle. Null
// pixels are refused for the atlas but passed on to createTexture for a separate texture.
bool BitmapFragmentManager::upload(qk::Vec2T<int> size, size_t stride, const unsigned char* rgba,
                                   BitmapLoadTarget target, ImageHandle& out) const {
    out = kInvalidImageHandle;
    if (goesToAtlas(target, size)) {
        ::FonsAtlas* atlas = processAtlas();
        if (atlas == nullptr || rgba == nullptr) return false;
        int x = 0;
        int y = 0;
        const FONSatlasRectHandle rect =
            atlas->allocRect(size.x, size.y, 1, FONS_RECT_PERSISTENT, &x, &y, ::FonsAtlas::RepackExpand);
        if (rect == kInvalidAtlasRect) return false;
        atlas->copyData(rect, static_cast<int>(stride), rgba, ::FonsAtlas::InRGBA8, false);
        out = atlasImage(rect);
        return true;
    }
    const TextureCompression preset = (target & kKeepUncompressed) != 0 ? TextureCompression::Off
                                                                        : texcomp::activeMode();
    // Compression is optional: when encoding or creating the texture fails, control falls through
    // to the uncompressed upload below.
    if (preset != TextureCompression::Off && rgba != nullptr) {
        CompressedImage compressed;
        if (texcomp::encodeBC7(rgba, static_cast<unsigned>(size.x), static_cast<unsigned>(size.y), stride, preset,
                               compressed)) {
            const TextureHandle texture = ZRSystem::createTexture(compressed.paddedWidth, compressed.paddedHeight,
                                                                  compressed.blocks.data(), kTextureFormatBC7,
                                                                  kFragmentFlags);
            if (texture != kInvalidTexture) {
                out = textureImage(texture);
                return true;
            }
        }
    }
    // Textures take tightly packed rows.
    std::vector<unsigned char> packed;
    const unsigned char* pixels = rgba;
    // A 3-pixel row with a stride of 16 is cut to its 12 bytes here. Rows that are already tight
    // are used in place, without a copy.
    if (rgba != nullptr && stride != static_cast<size_t>(size.x) * 4) {
        packed.resize(static_cast<size_t>(size.x) * size.y * 4);
        for (int row = 0; row < size.y; ++row)
            std::memcpy(&packed[static_cast<size_t>(row) * size.x * 4], rgba + row * stride,
                        static_cast<size_t>(size.x) * 4);
        pixels = packed.data();
    }
    const TextureHandle texture = ZRSystem::createTexture(size, pixels, kRgba8, kFragmentFlags);
    if (texture == kInvalidTexture) return false;
    out = textureImage(texture);
    return true;
}

// BC7 blocks go to the renderer as they are when a separate texture is wanted and the format is
// supported. In the other cases, and when creating that texture fails, they are decoded and take
// the RGBA path.
bool BitmapFragmentManager::upload(const BitmapData& bitmap, BitmapLoadTarget target, ImageHandle& out) const {
    if ((bitmap.flags & BitmapData::Compressed) == 0)
        return upload(bitmap.size(), static_cast<size_t>(bitmap.width) * 4, bitmap.empty() ? nullptr : bitmap.pixels,
                      target, out);
    out = kInvalidImageHandle;
    // Blocks cover 4 x 4 pixels, so a 5 x 3 picture is stored as 8 x 4.
    const int paddedW = (bitmap.width + 3) / 4 * 4;
    const int paddedH = (bitmap.height + 3) / 4 * 4;
    if ((target & kKeepUncompressed) == 0 && !goesToAtlas(target, bitmap.size()) &&
        ZRSystem::isTextureFormatSupported(kTextureFormatBC7)) {
        const TextureHandle texture = ZRSystem::createTexture(static_cast<unsigned short>(paddedW),
                                                              static_cast<unsigned short>(paddedH), bitmap.pixels,
                                                              kTextureFormatBC7, kFragmentFlags);
        if (texture != kInvalidTexture) {
            out = textureImage(texture);
            return true;
        }
    }
    BitmapData decoded({paddedW, paddedH});
    if (decoded.empty()) return false;
    texcomp::decodeBC7(bitmap.pixels, static_cast<unsigned>(paddedW), static_cast<unsigned>(paddedH),
                       decoded.pixels);
    // Closes the gaps that the padding leaves at the row ends. With width 5 padded to 8, row 1
    // moves from byte 32 to byte 20. Source and target overlap, hence memmove, and going from the
    // top down overwrites no row that is still to be moved. Padding rows at the bottom are left
    // out by the height passed below.
    if (paddedW != bitmap.width) {
        for (int row = 1; row < bitmap.height; ++row)
            std::memmove(decoded.pixels + static_cast<size_t>(row) * bitmap.width * 4,
                         decoded.pixels + static_cast<size_t>(row) * paddedW * 4, static_cast<size_t>(bitmap.width) * 4);
    }
    // kKeepUncompressed stops the other overload from encoding the pixels just decoded back into
    // BC7.
    return upload(bitmap.size(), static_cast<size_t>(bitmap.width) * 4, decoded.pixels, target | kKeepUncompressed,
                  out);
}

// Takes over the image whatever happens: when the id is already in use, the handle is released
// again and null is returned, so callers need no cleanup of their own.
BitmapFragment* BitmapFragmentManager::addFragment(ZRID id, ZRID sharedKey, ImageHandle image,
                                                   qk::Vec2T<int> size) {
    auto* fragment = new BitmapFragment;
    fragment->size = size;
    fragment->id = id;
    fragment->sharedKey = sharedKey;
    fragment->image = image;
    // Remembered for releaseHandle, which has to free a private image in the atlas it was placed
    // in, even if another one is current by then.
    fragment->atlas = SharedImageStore::currentAtlas();
    if (fragments.add(id, fragment)) return fragment;
    releaseHandle(fragment);
    delete fragment;
    return nullptr;
}

// On success the caller holds one reference to the key, either from acquire or from adding the new
// entry, and must pass it to a fragment that will release it. Nothing is held on failure.
bool BitmapFragmentManager::acquireShared(ZRID key, std::string_view path, unsigned short dpi,
                                          BitmapLoadTarget target, int maxSize, ImageHandle& out,
                                          qk::Vec2T<int>& size, bool* decoded) {
    SharedImageStore& store = ZRSystem::getSharedImages();
    if (const SharedImageStore::Entry* entry = store.acquire(key)) {
        if (decoded != nullptr) *decoded = true;
        out = entry->image;
        size = entry->size;
        return true;
    }
    // Zero or a negative maxSize means no limit is passed to the loader.
    const int side = maxSize > 0 ? maxSize : 0;
    BitmapData bitmap;
    if (BitmapLoader::loadFromFile(path, dpi, bitmap, {side, side}, true) != BitmapLoader::kOk) return false;
    // Set before the upload, so that a caller can tell a picture that could not be read from one
    // that could not be placed. It is not set to false here; the caller must initialise it.
    if (decoded != nullptr) *decoded = true;
    if (!upload(bitmap, target, out)) return false;
    store.add(key, out, bitmap.size());
    size = bitmap.size();
    return true;
}

// An id already present wins, even if the path, dpi or target differ from those it was loaded
// with; reloadShared is the one that compares them.
BitmapFragment* BitmapFragmentManager::loadShared(ZRID id, std::string_view path, unsigned short dpi,
                                                  BitmapLoadTarget target, int maxSize, bool* decoded) {
    if (BitmapFragment* existing = fragments.get(id)) return existing;
    const ZRID key = SharedImageStore::makeKey(path, dpi, maxSize, target);
    ImageHandle image = kInvalidImageHandle;
    qk::Vec2T<int> size;
    if (!acquireShared(key, path, dpi, target, maxSize, image, size, decoded)) return nullptr;
    return addFragment(id, key, image, size);
}

// Replaces the picture behind an id. When the key differs, the old fragment is deleted and
// pointers to it become invalid.
BitmapFragment* BitmapFragmentManager::reloadShared(ZRID id, std::string_view path, unsigned short dpi,
                                                    BitmapLoadTarget target, int maxSize) {
    const ZRID key = SharedImageStore::makeKey(path, dpi, maxSize, target);
    BitmapFragment* old = fragments.get(id);
    if (old != nullptr && old->sharedKey == key) return old;
    ImageHandle image = kInvalidImageHandle;
    qk::Vec2T<int> size;
    // The new picture is acquired while the old one is still in place, so a failed load leaves the
    // old fragment usable.
    if (!acquireShared(key, path, dpi, target, maxSize, image, size)) return nullptr;
    // Has to happen before addFragment, because the table refuses a second fragment with the same
    // id.
    if (old != nullptr) freeFragment(old);
    return addFragment(id, key, image, size);
}

// Like loadShared, but for a picture the caller has already decoded. If the store knows the key,
// its image and size are used and the bitmap is ignored.
BitmapFragment* BitmapFragmentManager::addShared(ZRID id, std::string_view name, unsigned short dpi,
                                                 BitmapLoadTarget target, int maxSize, const BitmapData& bitmap) {
    if (BitmapFragment* existing = fragments.get(id)) return existing;
    const ZRID key = SharedImageStore::makeKey(name, dpi, maxSize, target);
    SharedImageStore& store = ZRSystem::getSharedImages();
    if (const SharedImageStore::Entry* entry = store.acquire(key)) return addFragment(id, key, entry->image, entry->size);
    ImageHandle image = kInvalidImageHandle;
    if (!upload(bitmap, target, image)) return nullptr;
    store.add(key, image, bitmap.size());
    return addFragment(id, key, image, bitmap.size());
}

// The caller must already hold a reference to sharedKey. It passes to the fragment, or is given
// back if the id is taken. A key of 0 would make the image private instead.
BitmapFragment* BitmapFragmentManager::adoptShared(ZRID id, ZRID sharedKey, ImageHandle image,
                                                   qk::Vec2T<int> size) {
    return addFragment(id, sharedKey, image, size);
}

// Key 0 makes the image private to this fragment. The id is not checked before the upload, so for
// one already in use the new image is made, freed again and null returned.
BitmapFragment* BitmapFragmentManager::createNewFragment(ZRID id, qk::Vec2T<int> size, size_t stride,
                                                         const unsigned char* rgba, BitmapLoadTarget target) {
    ImageHandle image = kInvalidImageHandle;
    if (!upload(size, stride, rgba, target, image)) return nullptr;
    return addFragment(id, 0, image, size);
}

// Gives up the image but leaves the fragment in the table and allocated; freeFragment and
// addFragment do the rest.
void BitmapFragmentManager::releaseHandle(BitmapFragment* fragment) {
    if (fragment->sharedKey != 0) {
        ZRSystem::getSharedImages().release(fragment->sharedKey);
    } else {
        SharedImageStore::freeHandle(fragment->image, fragment->atlas);
    }
    fragment->image = kInvalidImageHandle;
}

void BitmapFragmentManager::freeFragment(BitmapFragment* fragment) {
    if (fragment == nullptr) return;
    releaseHandle(fragment);
    // Duplicate ids are not stored, so the id removes this fragment.
    delete fragments.remove(fragment->id);
}

// Frees the fragments the predicate accepts, in two passes.
template <typename Predicate>
void BitmapFragmentManager::releaseWhere(Predicate predicate) {
    // Collected first: the table must not change while it is walked.
    std::vector<BitmapFragment*> chosen;
    qk::HashTableIterator it(&fragments);
    while (auto* fragment = static_cast<BitmapFragment*>(it.getNextContent()))
        if (predicate(*fragment)) chosen.push_back(fragment);
    for (BitmapFragment* fragment : chosen)
        freeFragment(fragment);
}

void BitmapFragmentManager::clear() {
    releaseWhere([](const BitmapFragment&) { return true; });
}

// Leaves fragments backed by the shared store in place.
void BitmapFragmentManager::clearPrivate() {
    releaseWhere([](const BitmapFragment& fragment) { return fragment.sharedKey == 0; });
}

// Whoever keeps a fragment pointer across this call must hold its useCount above zero, or the
// fragment is deleted.
void BitmapFragmentManager::clearUnreferenced() {
    releaseWhere([](const BitmapFragment& fragment) { return fragment.useCount == 0; });
}

// Reads from the atlas if the picture sits there, otherwise asks the pixel callback to supply it
// again; a separate texture is not read back. On failure size is unchanged, but pixels may already
// have been resized.
bool BitmapFragmentManager::readPixels(ZRID id, std::vector<uint32_t>& pixels, qk::Vec2T<int>& size) const {
    const BitmapFragment* fragment = fragments.get(id);
    if (fragment == nullptr || fragment->size.x <= 0 || fragment->size.y <= 0) return false;
    if (fragment->getAtlasPixel(0, 0) != nullptr) {
        pixels.resize(static_cast<size_t>(fragment->size.x) * fragment->size.y);
        for (int y = 0; y < fragment->size.y; ++y) {
            // Fetched row by row, as the atlas is wider than the picture and its rows do not
            // follow each other directly in memory.
            const uint32_t* row = fragment->getAtlasPixel(0, y);
            if (row == nullptr) return false;
            std::memcpy(&pixels[static_cast<size_t>(y) * fragment->size.x], row,
                        static_cast<size_t>(fragment->size.x) * 4);
        }
        size = fragment->size;
        return true;
    }
    if (pixelCallback == nullptr) return false;
    BitmapData bitmap;
    if (!pixelCallback(pixelUser, id, bitmap) || bitmap.empty()) return false;
    pixels.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
    // The callback must deliver uncompressed RGBA, since width x height x 4 bytes are read. The
    // size reported is that of its bitmap, which need not equal the fragment's.
    std::memcpy(pixels.data(), bitmap.pixels, pixels.size() * 4);
    size = bitmap.size();
    return true;
}

} // namespace zr
