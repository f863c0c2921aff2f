/*
 * Caches pictures under a hash of name and dpi and shares them through counted reps. The load
 * methods look for a cached rep first, then add a new one, hold it in an Image and let finishLoad
 * record the outcome and create the texture. The table itself holds no count, so a rep leaves it
 * when the last Image lets go. Failed loads stay cached in the same way, and asking again while an
 * Image holds one returns it without another attempt.
 */
#include "zr/graphics/image/image_manager.h"

#include "zr/file/file_path.h"
#include "zr/file/memory_file_system.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_loader.h"
#include "zr/runtime/zr_system.h"

namespace zr {

namespace {

constexpr TextureFormat kRgba8 = 1;

// Resetting the handle makes a repeated call harmless; decRefCount needs this because
// removeImageRep calls it again.
void destroyRepTexture(ImageRep* rep) {
    if (rep->texture == kInvalidTexture) return;
    ZRSystem::destroyTexture(rep->texture);
    rep->texture = kInvalidTexture;
}

} // namespace

void ImageRep::decRefCount() {
    // The old count is compared: 2 drops to 1 and returns, 1 drops to 0 and goes on to free the
    // rep.
    if (refCount-- > 1) return;
    if (manager != nullptr) {
        destroyRepTexture(this);
        manager->removeImageRep(this);
    }
    delete this;
}

Image::Image(ImageRep* newRep) : rep(newRep) {
    if (rep != nullptr) rep->incRefCount();
}

Image::Image(const Image& other) : Image(other.rep) {}

Image& Image::operator=(const Image& other) {
    setImageRep(other.rep);
    return *this;
}

Image::~Image() {
    if (rep != nullptr) rep->decRefCount();
}

qk::Vec2T<int> Image::size() const {
    if (rep == nullptr || rep->texture == kInvalidTexture) return {0, 0};
    return ZRSystem::getTextureSize(rep->texture);
}

void Image::setImageRep(ImageRep* newRep) {
    if (newRep == rep) return;
    // The new rep is counted before the old one is released, and the member is switched in
    // between, so this Image never points at a freed rep.
    if (newRep != nullptr) newRep->incRefCount();
    ImageRep* old = rep;
    rep = newRep;
    if (old != nullptr) old->decRefCount();
}

// Reps still in the table are detached, not deleted: the Images holding them free them later,
// without calling back into this manager.
ImageManager::~ImageManager() {
    qk::HashTableIterator it(&reps);
    while (auto* rep = static_cast<ImageRep*>(it.getNextContent())) {
        destroyRepTexture(rep);
        rep->manager = nullptr;
    }
}

uint32_t ImageManager::nameAndDpiHash(std::string_view name, unsigned short dpi) {
    // The dpi is mixed into the upper 16 bits; 0 leaves the name's hash unchanged, which serves as
    // the key for any dpi.
    return MemoryFileSystem::hashPath(name) ^ (static_cast<uint32_t>(dpi) << 16);
}

ImageRep* ImageManager::find(std::string_view name, unsigned short dpi) const {
    // An entry made for this exact dpi wins over the one stored for any dpi.
    if (ImageRep* rep = reps.get(nameAndDpiHash(name, dpi))) return rep;
    return reps.get(nameAndDpiHash(name, 0));
}

Image ImageManager::getImage(std::string_view name, unsigned short dpi) {
    return Image(find(name, dpi));
}

Image ImageManager::getOrLoadImage(std::string_view path, unsigned short dpi) {
    Image cached = getImage(path, dpi);
    return cached.empty() ? loadImage(FilePath(path), dpi) : cached;
}

// The rep starts with a count of zero, so callers wrap it in an Image at once. They have already
// called find, which tries both keys a load may use, so the key is free.
ImageRep* ImageManager::addRep(qk::ImmutableString name, uint32_t key) {
    auto* rep = new ImageRep;
    rep->name = std::move(name);
    rep->manager = this;
    rep->key = key;
    rep->state = ImageState::Loading;
    reps.add(key, rep);
    return rep;
}

ImageRep* ImageManager::removeImageRep(ImageRep* rep) {
    destroyRepTexture(rep);
    ImageRep* removed = reps.remove(rep->key);
    // Images may still hold the rep; with no manager, their last release just deletes it.
    rep->manager = nullptr;
    return removed;
}

// Reps stay cached and keep their state, so one marked Loaded may have no texture afterwards and
// its Images report 0 by 0.
void ImageManager::destroyTextures() {
    ++texturesDestroyed;
    qk::HashTableIterator it(&reps);
    while (auto* rep = static_cast<ImageRep*>(it.getNextContent()))
        destroyRepTexture(rep);
}

void ImageManager::finishLoad(ImageRep* rep, int loaderResult, const BitmapData& bitmap) {
    if (loaderResult != BitmapLoader::kOk) {
        rep->state = loaderResult == BitmapLoader::kReadFailed ? ImageState::FileNotRead : ImageState::Failed;
        return;
    }
    rep->state = ImageState::Loaded;
    const bool hasPixels = bitmap.width > 0 && bitmap.height > 0;
    rep->texture = ZRSystem::createTexture(bitmap.size(), hasPixels ? bitmap.pixels : nullptr, kRgba8, 0);
    // A picture that decoded but got no texture counts as Failed too.
    if (rep->texture == kInvalidTexture) rep->state = ImageState::Failed;
}

Image ImageManager::loadImage(const FilePath& path, unsigned short dpi) {
    if (ImageRep* cached = find(path.view(), dpi)) return Image(cached);
    const bool scalable = BitmapLoader::isScalableFormat(path.view());
    // Raster pixels don't depend on dpi, so "a.png" at 96 and 144 shares one rep, while "a.svg"
    // gets one for each.
    ImageRep* rep = addRep(path.text(), nameAndDpiHash(path.view(), scalable ? dpi : 0));
    Image image(rep);
    BitmapData bitmap;
    // Compressed blocks are not kept because finishLoad creates its texture as kRgba8; the zero
    // maxSize leaves SVG scaling to the dpi.
    finishLoad(rep, BitmapLoader::loadFromFile(path.view(), dpi, bitmap, {0, 0}, false), bitmap);
    return image;
}

Image ImageManager::loadImageFromMemory(std::string_view name, const unsigned char* data, int size,
                                        unsigned short dpi) {
    if (ImageRep* cached = find(name, dpi)) return Image(cached);
    qk::ImmutableString copy;
    copy.assignFromView(name);
    ImageRep* rep = addRep(std::move(copy), nameAndDpiHash(name, 0));
    Image image(rep);
    BitmapData bitmap;
    finishLoad(rep, BitmapLoader::loadFromMemory(data, size, dpi, name, bitmap, {0, 0}, false), bitmap);
    return image;
}

Image ImageManager::loadImageFromBitmap(std::string_view name, const BitmapData& bitmap, unsigned short dpi) {
    if (ImageRep* cached = find(name, dpi)) return Image(cached);
    qk::ImmutableString copy;
    copy.assignFromView(name);
    ImageRep* rep = addRep(std::move(copy), nameAndDpiHash(name, 0));
    Image image(rep);
    // An unusable bitmap still produces a cached rep, in state Failed, so the returned Image is
    // not empty but has no texture.
    const bool usable = bitmap.width > 0 && bitmap.height > 0 && bitmap.pixels != nullptr;
    finishLoad(rep, usable ? BitmapLoader::kOk : BitmapLoader::kUndecodable, bitmap);
    return image;
}

} // namespace zr
