#include "zr/graphics/image/bitmap_loader_stbi.h"

#include "zr/graphics/image/bitmap_data.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// The one place stb_image is compiled: only the four formats the framework
// reads, no file access, nothing exported.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65535
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wshadow"
#elif defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wunused-but-set-variable"
#pragma clang diagnostic ignored "-Wimplicit-fallthrough"
#pragma clang diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#elif defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace zr {

namespace {

constexpr int kOk = 0;
constexpr int kUndecodable = 2;

bool isJpeg(const unsigned char* data, int size) {
    // The decoder skips fill bytes before the start marker.
    int pos = 0;
    while (pos < size && data[pos] == 0xFF)
        ++pos;
    return pos > 0 && pos < size && data[pos] == 0xD8;
}

bool isPng(const unsigned char* data, int size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// The packaged JPEG decoder trusts the code counts of a Huffman table and
// writes past its 256-entry arrays when they add up to more. Every table
// segment is checked first, wherever it starts (progressive files have some
// between scans), reading as the decoder does: zeros past the end.
bool jpegHuffmanTablesFit(const unsigned char* data, int size) {
    auto byteAt = [data, size](int64_t pos) { return pos < size ? data[pos] : 0; };
    for (int pos = 0; pos + 1 < size; ++pos) {
        if (data[pos] != 0xFF || data[pos + 1] != 0xC4) continue;
        int64_t remaining = (byteAt(pos + 2) << 8 | byteAt(pos + 3)) - 2;
        int64_t table = pos + 4;
        while (remaining > 0) {
            int count = 0;
            for (int i = 1; i <= 16; ++i)
                count += byteAt(table + i);
            if (count > 256) return false;
            table += 17 + count;
            remaining -= 17 + count;
        }
    }
    return true;
}

// Reads the header only; false for unknown data or a picture above the limit.
bool headerWithinLimit(const unsigned char* data, int size, int* components) {
    if (data == nullptr || size < 1 || (isJpeg(data, size) && !jpegHuffmanTablesFit(data, size))) return false;
    int w = 0;
    int h = 0;
    if (!stbi_info_from_memory(data, size, &w, &h, components)) return false;
    // Top-down BMP files report a negative height here.
    const int64_t pixels = std::llabs(static_cast<int64_t>(w)) * std::llabs(static_cast<int64_t>(h));
    return pixels > 0 && pixels <= BitmapLoaderSTBI::kMaxPixels;
}

struct StbFree {
    void operator()(void* p) const { stbi_image_free(p); }
};

// The GIF reader's canvas, disposal background and history buffers.
struct GifState {
    stbi__gif gif;
    GifState() { std::memset(&gif, 0, sizeof(gif)); }
    ~GifState() {
        STBI_FREE(gif.out);
        STBI_FREE(gif.history);
        STBI_FREE(gif.background);
    }
};

} // namespace

int BitmapLoaderSTBI::loadFromMemory(const unsigned char* data, int size, BitmapData& out) {
    int components = 0;
    if (!headerWithinLimit(data, size, &components)) return kUndecodable;
    int w = 0;
    int h = 0;
    // 16-bit samples arrive reduced to their high byte.
    unsigned char* pixels = stbi_load_from_memory(data, size, &w, &h, &components, 4);
    if (pixels == nullptr) return kUndecodable;
    if (w <= 0 || h <= 0) {
        stbi_image_free(pixels);
        return kUndecodable;
    }
    out.reset({w, h}, pixels, BitmapData::None); // stb allocates with malloc
    return kOk;
}

int BitmapLoaderSTBI::loadGreyFromMemory(const unsigned char* data, int size, std::vector<unsigned char>& out,
                                         qk::Vec2T<int>& outSize) {
    out.clear();
    outSize = {0, 0};
    int components = 0;
    if (!headerWithinLimit(data, size, &components)) return kUndecodable;
    const bool grey = (isJpeg(data, size) && components < 3) || (isPng(data, size) && components == 1);
    if (!grey) return kUndecodable;
    int w = 0;
    int h = 0;
    std::unique_ptr<unsigned char, StbFree> pixels(stbi_load_from_memory(data, size, &w, &h, &components, 1));
    if (pixels == nullptr || w <= 0 || h <= 0) return kUndecodable;
    out.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * h);
    outSize = {w, h};
    return kOk;
}

// Our own frame loop: the packaged multi-frame reader hands the decoder a
// wrong "frame before the previous one" for restore-to-previous disposal.
int BitmapLoaderSTBI::loadGifFromMemory(const unsigned char* data, int size, GifFrameData& out,
                                        long long maxPixels) {
    if (data == nullptr || size < 1) return kUndecodable;
    stbi__context context;
    stbi__start_mem(&context, data, size);
    if (!stbi__gif_test(&context)) return kUndecodable;
    int components = 0;
    if (!headerWithinLimit(data, size, &components)) return kUndecodable;
    const long long limit = maxPixels > 0 ? maxPixels : kMaxPixels;
    const long long byteLimit = 0x7FFFFFFF;

    auto state = std::make_unique<GifState>();
    std::vector<unsigned char> frames;
    std::vector<int> delays;
    size_t frameBytes = 0;
    int count = 0;
    for (;;) {
        const unsigned char* twoBack = count >= 2 ? frames.data() + (count - 2) * frameBytes : nullptr;
        unsigned char* canvas =
            stbi__gif_load_next(&context, &state->gif, &components, 4, const_cast<unsigned char*>(twoBack));
        if (canvas == nullptr || canvas == reinterpret_cast<unsigned char*>(&context)) break;
        frameBytes = static_cast<size_t>(state->gif.w) * state->gif.h * 4;
        const long long pixelsSoFar = static_cast<long long>(state->gif.w) * state->gif.h * (count + 1);
        // Refused before the frame is stored.
        if (pixelsSoFar > limit || pixelsSoFar * 4 >= byteLimit) return kUndecodable;
        frames.insert(frames.end(), canvas, canvas + frameBytes);
        delays.push_back(state->gif.delay);
        ++count;
    }
    if (count == 0 || state->gif.w <= 0 || state->gif.h <= 0) return kUndecodable;
    out.width = state->gif.w;
    out.height = state->gif.h;
    out.frameCount = count;
    out.pixels = std::move(frames);
    for (int& delay : delays)
        if (delay < 1) delay = 100;
    out.delays = std::move(delays);
    return kOk;
}

} // namespace zr
