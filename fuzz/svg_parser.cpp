// SVG text through the parser and, for small pictures, the rasteriser.
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_loader_nano_svg.h"
#include "zr/graphics/image/svg_document.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Runs the same bytes through the document parser and the NanoSVG loader and ignores both results.
// The 1 MiB limit also keeps the cast to int in range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zr::svg::parse(text);
    zr::BitmapData bitmap;
    zr::BitmapLoaderNanoSVG::loadFromMemory(data, static_cast<int>(size), 96, bitmap, {64, 64});
    return 0;
}
