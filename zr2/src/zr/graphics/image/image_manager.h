#pragma once

#include "qk/container/hash_table.h"
#include "zr/graphics/image/image.h"

#include <string_view>

namespace zr {

class BitmapData;
class FilePath;

// Loads pictures into textures once per name (and per DPI for scalable
// files) and hands out counted references. The table does not own the
// reps: they go with their last Image. UI thread only.
class ImageManager {
public:
    ImageManager() = default;
    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;
    // Detaches every rep still alive, destroying its texture.
    ~ImageManager();

    // The cached image, or the empty image; never loads.
    Image getImage(std::string_view name, unsigned short dpi);
    // Always a non-empty image; a failed load has size 0 by 0 and stays
    // cached (and is not tried again) while anything holds it.
    Image loadImage(const FilePath& path, unsigned short dpi);
    // The cached image of the path, else a fresh load of it.
    Image getOrLoadImage(std::string_view path, unsigned short dpi);
    Image loadImageFromMemory(std::string_view name, const unsigned char* data, int size, unsigned short dpi);
    Image loadImageFromBitmap(std::string_view name, const BitmapData& bitmap, unsigned short dpi);

    ImageRep* removeImageRep(ImageRep* rep);
    // Every cached texture goes (before the renderer does); reps stay.
    void destroyTextures();

    // FNV-1a of the name (bytes sign-extended) exclusive-or dpi << 16.
    static uint32_t nameAndDpiHash(std::string_view name, unsigned short dpi);

    // Calls of destroyTextures, for the shutdown order checks.
    int texturesDestroyed = 0;

private:
    ImageRep* find(std::string_view name, unsigned short dpi) const;
    ImageRep* addRep(qk::ImmutableString name, uint32_t key);
    static void finishLoad(ImageRep* rep, int loaderResult, const BitmapData& bitmap);

    qk::HashTableOf<ImageRep> reps;
};

} // namespace zr
