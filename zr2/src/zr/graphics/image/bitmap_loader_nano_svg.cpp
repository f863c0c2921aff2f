/*
 * Parses SVG text, picks one scale for both axes, and rasterises into a four-byte-per-pixel bitmap
 * allocated at the rounded size.
 */
#include "zr/graphics/image/bitmap_loader_nano_svg.h"

#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/svg_document.h"
#include "zr/graphics/image/svg_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace zr {

int BitmapLoaderNanoSVG::loadFromMemory(const unsigned char* data, int size, unsigned short dpi, BitmapData& out,
                                        qk::Vec2T<int> maxSize) {
    constexpr int kUndecodable = 2;
    if (data == nullptr || size < 1) return kUndecodable;
    const auto document =
        svg::parse(std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(size)), 96.0f);
    if (!document) return kUndecodable;
    // 144 dpi gives 1.5; 0 dpi gives 0, which the side check below turns down.
    float scale = static_cast<float>(dpi) / 96.0f;
    // Fitting replaces the dpi scale and may enlarge: a 200 by 100 document in 100 by 100 gets
    // min(0.5, 1) = 0.5, so 100 by 50.
    if (maxSize.x >= 1 && maxSize.y >= 1 && document->width > 0 && document->height > 0)
        scale = std::min(static_cast<float>(maxSize.x) / document->width,
                         static_cast<float>(maxSize.y) / document->height);
    const double w = std::round(static_cast<double>(document->width) * scale);
    const double h = std::round(static_cast<double>(document->height) * scale);
    // Tested while still double, since casting an out-of-range value to int is undefined; the
    // negated form also rejects NaN.
    if (!(w >= 1 && w <= kMaxSide && h >= 1 && h <= kMaxSide)) return kUndecodable;
    const int width = static_cast<int>(w);
    const int height = static_cast<int>(h);
    if (!out.reset({width, height}, BitmapData::None)) return kUndecodable;
    if (!svg::rasterize(*document, 0.0f, 0.0f, scale, out.pixels, width, height, width * 4)) return kUndecodable;
    return 0;
}

} // namespace zr
