#include "zr/graphics/image/bitmap_loader_stbi.h"

#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/pixel_memory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The most bytes one allocation of the decoder may ask for during the decode
// running on this thread; 0 outside our decodes. A file's header bounds its
// pixels, but compressed data may inflate far beyond them: such requests
// fail, and the decoder gives up as it does when memory runs out.
thread_local size_t decoderAllocationLimit = 0;

bool overDecoderLimit(size_t size) {
    return decoderAllocationLimit != 0 && size > decoderAllocationLimit;
}

void* decoderMalloc(size_t size) {
    return overDecoderLimit(size) ? nullptr : zr::pixelAlloc(size);
}

void* decoderRealloc(void* block, size_t size) {
    return overDecoderLimit(size) ? nullptr : zr::pixelRealloc(block, size);
}

} // namespace

// The one place stb_image is compiled: only the four formats the framework
// reads, no file access, nothing exported.
#define STBI_MALLOC(size) decoderMalloc(size)
#define STBI_REALLOC(block, size) decoderRealloc(block, size)
#define STBI_FREE(block) zr::pixelFree(block)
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

// Sets the decoder's allocation limit for one decode of a picture of that
// size, read from a file of fileBytes: room for 16-bit samples of four
// channels with padding to whole blocks, plus the compressed data twice
// (the decoder gathers it in a buffer it doubles).
class DecodeBound {
public:
    DecodeBound(int64_t width, int64_t height, int fileBytes) : outer(decoderAllocationLimit) {
        decoderAllocationLimit = size_t((width + 16) * (height + 16) * 8) + size_t(fileBytes) * 2 + (size_t(1) << 20);
    }
    ~DecodeBound() { decoderAllocationLimit = outer; }
    DecodeBound(const DecodeBound&) = delete;
    DecodeBound& operator=(const DecodeBound&) = delete;

private:
    size_t outer;
};

// Reads the header only; false for unknown data or a picture above the limit.
// The bound for decoding it is set while the object lives.
class CheckedHeader {
public:
    CheckedHeader(const unsigned char* data, int size, int* components) {
        if (data == nullptr || size < 1 || (isJpeg(data, size) && !jpegHuffmanTablesFit(data, size))) return;
        int w = 0;
        int h = 0;
        if (!stbi_info_from_memory(data, size, &w, &h, components)) return;
        // Top-down BMP files report a negative height here.
        const int64_t width = std::llabs(static_cast<int64_t>(w));
        const int64_t height = std::llabs(static_cast<int64_t>(h));
        const int64_t pixels = width * height;
        if (pixels <= 0 || pixels > BitmapLoaderSTBI::kMaxPixels) return;
        bound.emplace(width, height, size);
    }
    bool withinLimit() const { return bound.has_value(); }

private:
    std::optional<DecodeBound> bound;
};

// The decoder hands a null buffer to memcpy for an empty first image data
// chunk. Empty image data chunks add nothing, so they are left out: the
// copy of the file without them, or empty when it has none.
std::vector<unsigned char> pngWithoutEmptyImageData(const unsigned char* data, int size) {
    std::vector<unsigned char> copy;
    if (!isPng(data, size)) return copy;
    auto chunkAt = [&](size_t pos, uint32_t& length) {
        length = uint32_t(data[pos]) << 24 | uint32_t(data[pos + 1]) << 16 | uint32_t(data[pos + 2]) << 8 | data[pos + 3];
        return std::memcmp(data + pos + 4, "IDAT", 4) == 0;
    };
    const size_t total = size_t(size);
    bool anyEmpty = false;
    for (size_t pos = 8; pos + 12 <= total;) {
        uint32_t length = 0;
        anyEmpty |= chunkAt(pos, length) && length == 0;
        if (total - pos - 12 < length) break;
        pos += 12 + size_t(length);
    }
    if (!anyEmpty) return copy;
    copy.assign(data, data + 8);
    size_t pos = 8;
    for (; pos + 12 <= total;) {
        uint32_t length = 0;
        const bool emptyImageData = chunkAt(pos, length) && length == 0;
        const size_t end = total - pos - 12 < length ? total : pos + 12 + size_t(length);
        if (!emptyImageData) copy.insert(copy.end(), data + pos, data + end);
        pos = end;
    }
    copy.insert(copy.end(), data + pos, data + total);
    return copy;
}

// stb_image's loader for the file, with empty image data chunks left out.
unsigned char* decode(const unsigned char* data, int size, int* w, int* h, int* components, int wanted) {
    const std::vector<unsigned char> cleaned = pngWithoutEmptyImageData(data, size);
    if (!cleaned.empty())
        return stbi_load_from_memory(cleaned.data(), int(cleaned.size()), w, h, components, wanted);
    return stbi_load_from_memory(data, size, w, h, components, wanted);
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
    CheckedHeader header(data, size, &components);
    if (!header.withinLimit()) return kUndecodable;
    int w = 0;
    int h = 0;
    // 16-bit samples arrive reduced to their high byte.
    unsigned char* pixels = decode(data, size, &w, &h, &components, 4);
    if (pixels == nullptr) return kUndecodable;
    if (w <= 0 || h <= 0) {
        stbi_image_free(pixels);
        return kUndecodable;
    }
    out.reset({w, h}, pixels, BitmapData::None); // from pixelAlloc, which the bitmap frees
    return kOk;
}

int BitmapLoaderSTBI::loadGreyFromMemory(const unsigned char* data, int size, std::vector<unsigned char>& out,
                                         qk::Vec2T<int>& outSize) {
    out.clear();
    outSize = {0, 0};
    int components = 0;
    CheckedHeader header(data, size, &components);
    if (!header.withinLimit()) return kUndecodable;
    const bool grey = (isJpeg(data, size) && components < 3) || (isPng(data, size) && components == 1);
    if (!grey) return kUndecodable;
    int w = 0;
    int h = 0;
    std::unique_ptr<unsigned char, StbFree> pixels(decode(data, size, &w, &h, &components, 1));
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
    CheckedHeader header(data, size, &components);
    if (!header.withinLimit()) return kUndecodable;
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
