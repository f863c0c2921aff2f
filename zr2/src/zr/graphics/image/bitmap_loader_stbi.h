#pragma once

#include "qk/math/vec2.h"

#include <cstdint>
#include <vector>

namespace zr {

class BitmapData;

// Every frame of an animated GIF as a full RGBA canvas, frames back to back.
struct GifFrameData {
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    int frameCount = 0;
    std::vector<int> delays; // milliseconds, never below 1
};

// Decodes JPEG, PNG, BMP and GIF. Results: 0 success, 2 not decodable
// (including pictures above the size limit, refused before decoding).
// Keeps no state; any thread.
class BitmapLoaderSTBI {
public:
    // Pictures with more pixels than this are refused before anything is
    // allocated for them (256 MiB of RGBA).
    static constexpr int64_t kMaxPixels = int64_t{1} << 26;

    static int loadFromMemory(const unsigned char* data, int size, BitmapData& out);
    // Greyscale JPEG and one-channel PNG only, one byte per pixel.
    static int loadGreyFromMemory(const unsigned char* data, int size, std::vector<unsigned char>& out,
                                  qk::Vec2T<int>& outSize);
    // maxPixels bounds width x height x frames; 0 or less means kMaxPixels.
    static int loadGifFromMemory(const unsigned char* data, int size, GifFrameData& out, long long maxPixels);
};

} // namespace zr
