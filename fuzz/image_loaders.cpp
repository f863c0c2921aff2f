// Encoded pictures through the loader's sniffing entry: JPEG, PNG, BMP and
// GIF (first frame), plus every GIF frame with a pixel budget.
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_loader.h"
#include "zr/graphics/image/bitmap_loader_stbi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    zr::BitmapData bitmap;
    zr::BitmapLoader::loadFromMemory(data, static_cast<int>(size), 96, "input", bitmap, {0, 0}, false);
    zr::GifFrameData frames;
    zr::BitmapLoaderSTBI::loadGifFromMemory(data, static_cast<int>(size), frames, 1 << 22);
    std::vector<unsigned char> grey;
    qk::Vec2T<int> greySize;
    zr::BitmapLoaderSTBI::loadGreyFromMemory(data, static_cast<int>(size), grey, greySize);
    return 0;
}
