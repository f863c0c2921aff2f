// Texture files kept as blocks and decoded to pixels.
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/texture_compression.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    zr::BitmapData bitmap;
    zr::texcomp::loadTextureFile(data, size, true, bitmap);
    zr::texcomp::loadTextureFile(data, size, false, bitmap);
    return 0;
}
