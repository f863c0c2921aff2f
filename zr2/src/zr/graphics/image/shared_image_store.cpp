/*
 * Keeps uploaded images in a hash table with a reference count, under a key made from their load
 * parameters. A null from acquire means that the image has yet to be uploaded and handed to add.
 * Each reference ends with one release, and the last one passes the image to freeHandle.
 */
#include "zr/graphics/image/shared_image_store.h"

#include "qk/string/format.h"
#include "vg/util/fons_atlas.h"
#include "zr/graphics/image/bitmap_loader.h"
#include "zr/runtime/zr_system.h"

namespace zr {

ZRID hashSignedText(std::string_view text) {
    // Image keys keep the offset basis for the empty text.
    return text.empty() ? 0x811C9DC5u : makeZRID(text);
}

ZRID SharedImageStore::makeKey(std::string_view name, unsigned short dpi, int maxSize, BitmapLoadTarget target) {
    const bool scalable = BitmapLoader::isScalableFormat(name);
    char buffer[1100];
    uint64_t written = 0;
    // A non-scalable name with target 4 under atlas 3 is formatted as 0|0|4|3|name, whatever its
    // dpi. The name comes last, so a bar inside it cannot pass for a field border.
    qk::sPrintf(qk::CharBufTarget{sizeof(buffer), &written, buffer}, "%u|%d|%u|%u|%.*s", scalable ? dpi : 0u,
                scalable ? maxSize : 0, target, currentAtlas(), static_cast<int>(name.size()), name.data());
    return hashSignedText(std::string_view(buffer, static_cast<size_t>(written)));
}

SharedImageStore::Entry* SharedImageStore::acquire(ZRID key) {
    Entry* entry = entries.get(key);
    if (entry != nullptr) ++entry->refs;
    return entry;
}

void SharedImageStore::add(ZRID key, ImageHandle image, qk::Vec2T<int> size) {
    // The count starts at 1: that reference belongs to the caller, who needs no acquire.
    auto* entry = new Entry{image, size, 1, currentAtlas()};
    if (!entries.add(key, entry)) {
        delete entry;
        return;
    }
    ++addedCount;
}

void SharedImageStore::release(ZRID key) {
    Entry* entry = entries.get(key);
    if (entry == nullptr || --entry->refs > 0) return;
    freeHandle(entry->image, entry->atlas);
    delete entries.remove(key);
}

int SharedImageStore::refs(ZRID key) const {
    const Entry* entry = entries.get(key);
    return entry != nullptr ? entry->refs : 0;
}

uint32_t SharedImageStore::currentAtlas() {
    const ::FonsAtlas* atlas = ZRSystem::getTextureAtlas();
    return atlas != nullptr ? atlas->serial : 0;
}

void SharedImageStore::freeHandle(ImageHandle image, uint32_t atlas) {
    if (atlas != currentAtlas() || ZRSystem::getCurrentVgContext() == nullptr) return;
    if (atlasRectOf(image) != 0xFFFF) {
        // Without an atlas both serials can be 0 and pass the test above, so the pointer is
        // checked here too.
        if (::FonsAtlas* current = ZRSystem::getTextureAtlas()) current->freeRect(atlasRectOf(image));
    }
    if (textureOf(image) != 0xFFFF) ZRSystem::destroyTexture(textureOf(image));
}

void SharedImageStore::clear() {
    ++clears;
    qk::HashTableIterator it(&entries);
    // The images go first, while the entries still hold their handles. Pointers from acquire are
    // invalid afterwards; a late release finds no entry and does nothing.
    while (auto* entry = static_cast<Entry*>(it.getNextContent()))
        freeHandle(entry->image, entry->atlas);
    entries.deleteAll();
}

} // namespace zr
