#pragma once

#include "qk/container/hash_table.h"
#include "qk/math/vec2.h"
#include "zr/file/zr_id.h"
#include "zr/graphics/image/image_handle.h"

#include <cstdint>
#include <string_view>

namespace zr {

// Placement of an upload. Low two bits: 0 lets the size decide, 1 forces
// the atlas, 2 forces a separate texture. Bit 2 set means never BC7.
using BitmapLoadTarget = uint32_t;
inline constexpr BitmapLoadTarget kKeepUncompressed = 4;

// Images uploaded once and shared by the bitmap fragments of every manager
// that loads the same source with the same parameters, counted by
// reference. UI thread only.
class SharedImageStore {
public:
    struct Entry {
        ImageHandle image = kInvalidImageHandle;
        qk::Vec2T<int> size;
        int32_t refs = 0;
        // The atlas serial current at the upload: the image lives in that
        // renderer context and only there.
        uint32_t atlas = 0;
    };

    SharedImageStore() = default;
    SharedImageStore(const SharedImageStore&) = delete;
    SharedImageStore& operator=(const SharedImageStore&) = delete;
    // Deletes the entries without freeing their images.
    ~SharedImageStore() = default;

    // The formatted load parameters' hash; dpi and maximum size count only
    // for scalable formats. The current atlas counts too: a renderer
    // context never finds another's uploads.
    static ZRID makeKey(std::string_view name, unsigned short dpi, int maxSize, BitmapLoadTarget target);

    // A new reference on the entry, or null.
    Entry* acquire(ZRID key);
    void add(ZRID key, ImageHandle image, qk::Vec2T<int> size);
    // The last reference frees the image and the entry.
    void release(ZRID key);
    int refs(ZRID key) const;
    // Frees an atlas rectangle and a texture when the upload's atlas is the
    // current one; one that is gone took them with it.
    static void freeHandle(ImageHandle image, uint32_t atlas);
    // The serial of the current atlas, 0 without one.
    static uint32_t currentAtlas();
    // Frees every image whatever its count (process shutdown).
    void clear();

    uint32_t getAddedCount() const { return addedCount; }
    // Calls of clear, for the shutdown order checks.
    int clears = 0;

private:
    qk::HashTableAutoDeleteOf<Entry> entries;
    uint32_t addedCount = 0;
};

// FNV-1a of the text with every byte sign-extended; the empty text gives the
// offset basis.
ZRID hashSignedText(std::string_view text);

} // namespace zr
