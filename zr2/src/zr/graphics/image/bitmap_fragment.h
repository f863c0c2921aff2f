#pragma once

#include "qk/container/hash_table.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "zr/file/zr_id.h"
#include "zr/graphics/image/image_handle.h"
#include "zr/graphics/image/shared_image_store.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

class BitmapData;

// A named picture ready to draw: an atlas rectangle or a texture of its own.
class BitmapFragment {
public:
    virtual ~BitmapFragment() = default;

    // The rectangle in the atlas, or (0, 0, size) for an own texture.
    qk::RectT<int> getRect() const;
    qk::Vec2T<int> getPos() const;
    // The atlas's CPU copy of pixel (x, y), or null.
    const uint32_t* getAtlasPixel(int x, int y) const;

    int32_t useCount = 0;
    qk::Vec2T<int> size;
    ZRID id = 0;
    ZRID sharedKey = 0; // 0: a private image this fragment owns alone
    ImageHandle image = kInvalidImageHandle;
    uint32_t atlas = 0; // serial of the atlas the image was uploaded with
};

// The fragments of one owner by id. Small pictures go into the shared
// atlas, larger ones into textures of their own (BC7 when a compression
// preset is active); identical loads share one image through the process's
// shared image store. UI thread only.
class BitmapFragmentManager {
public:
    using LoadCallback = BitmapFragment* (*)(void* user, ZRID id);
    using PixelCallback = bool (*)(void* user, ZRID id, BitmapData& out);

    BitmapFragmentManager() = default;
    BitmapFragmentManager(const BitmapFragmentManager&) = delete;
    BitmapFragmentManager& operator=(const BitmapFragmentManager&) = delete;
    // Deletes the fragments without freeing their images (owners clear
    // first).
    ~BitmapFragmentManager();

    void setLoadCallback(LoadCallback callback, void* user) {
        loadCallback = callback;
        loadUser = user;
    }
    void setPixelCallback(PixelCallback callback, void* user) {
        pixelCallback = callback;
        pixelUser = user;
    }

    BitmapFragment* getFragmentOrLoad(ZRID id);
    // decoded, when given, tells a file that decoded but found nowhere to
    // go (no atlas or renderer yet) from one that did not decode.
    BitmapFragment* loadShared(ZRID id, std::string_view path, unsigned short dpi, BitmapLoadTarget target,
                               int maxSize, bool* decoded = nullptr);
    BitmapFragment* loadFromFile(ZRID id, std::string_view path, unsigned short dpi, BitmapLoadTarget target) {
        return loadShared(id, path, dpi, target, 0);
    }
    BitmapFragment* reloadShared(ZRID id, std::string_view path, unsigned short dpi, BitmapLoadTarget target,
                                 int maxSize);
    BitmapFragment* addShared(ZRID id, std::string_view name, unsigned short dpi, BitmapLoadTarget target,
                              int maxSize, const BitmapData& bitmap);
    BitmapFragment* adoptShared(ZRID id, ZRID sharedKey, ImageHandle image, qk::Vec2T<int> size);
    BitmapFragment* createNewFragment(ZRID id, qk::Vec2T<int> size, size_t stride, const unsigned char* rgba,
                                      BitmapLoadTarget target);
    bool acquireShared(ZRID key, std::string_view path, unsigned short dpi, BitmapLoadTarget target, int maxSize,
                       ImageHandle& out, qk::Vec2T<int>& size, bool* decoded = nullptr);

    bool upload(const BitmapData& bitmap, BitmapLoadTarget target, ImageHandle& out) const;
    bool upload(qk::Vec2T<int> size, size_t stride, const unsigned char* rgba, BitmapLoadTarget target,
                ImageHandle& out) const;

    void freeFragment(BitmapFragment* fragment);
    void releaseHandle(BitmapFragment* fragment);
    void clear();
    void clearPrivate();
    void clearUnreferenced();

    bool readPixels(ZRID id, std::vector<uint32_t>& pixels, qk::Vec2T<int>& size) const;

    // One id per name for raster files, one per name and dpi for scalable
    // ones (or when scaled is set).
    static ZRID makeId(std::string_view name, unsigned short dpi, bool scaled);

    uint32_t getCount() const { return fragments.getCount(); }

private:
    BitmapFragment* addFragment(ZRID id, ZRID sharedKey, ImageHandle image, qk::Vec2T<int> size);
    template <typename Predicate>
    void releaseWhere(Predicate predicate);

    qk::HashTableAutoDeleteOf<BitmapFragment> fragments;
    LoadCallback loadCallback = nullptr;
    void* loadUser = nullptr;
    PixelCallback pixelCallback = nullptr;
    void* pixelUser = nullptr;
};

} // namespace zr
