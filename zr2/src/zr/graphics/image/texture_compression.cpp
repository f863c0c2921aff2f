/*
 * Chooses the BC7 preset in force and encodes pictures with it. The environment's preset wins over
 * the configured one, and both yield to a renderer without BC7 support. Encoding cuts the picture
 * into chunks of block rows, which the calling thread and the pool jobs take from one shared
 * atomic counter. The caller waits until each block row is counted as done, because the pixel and
 * block memory is only borrowed for the call.
 */
#include "zr/graphics/image/texture_compression.h"

#include "zr/async/thread_pool.h"
#include "zr/graphics/image/bc7_encoder.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace zr::texcomp {

namespace {

// Counted in block rows, so a chunk is 128 pixel rows. A picture up to that height is encoded by
// the caller alone.
constexpr unsigned kRowsPerChunk = 32;
// The largest multiple of 4 that fits in 16 bits. A side of 65533 would pad to 65536 and wrap to 0
// in paddedWidth or paddedHeight.
constexpr unsigned kMaxSide = 65532;

std::atomic<uint32_t> configuredPreset{0};

struct Override {
    bool set = false;
    TextureCompression preset = TextureCompression::Off;
};

const Override& environmentOverride() {
    static const Override value = [] {
        Override o;
        o.set = parseCompressionOverride(std::getenv("ZR2_TEXTURE_COMPRESSION"), o.preset);
        return o;
    }();
    return value;
}

// Shared by the caller and its pool jobs; jobs that start after the last
// chunk was taken find nothing left and only drop their reference.
struct EncodeWork {
    // Borrowed from encodeBC7's caller and gone once that call returns. A job that starts later
    // must not touch them, which holds because run leaves before gather when no rows remain.
    const unsigned char* rgba;
    unsigned char* blocks;
    size_t stride;
    unsigned width;
    unsigned height;
    unsigned blocksX;
    unsigned blocksY;
    bc7::EncoderOptions options;
    std::atomic<uint32_t> nextRow{0};
    std::atomic<uint32_t> rowsDone{0};

    // Copies one 4 x 4 block, repeating the last column and row past the picture's edge. With
    // width 5, block 1 covers columns 4 to 7 and reads column 4 four times.
    void gather(unsigned bx, unsigned by, unsigned char pixels[64]) const {
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned row = std::min(by * 4 + k, height - 1);
            const unsigned char* line = rgba + static_cast<size_t>(row) * stride;
            if (bx * 4 + 4 <= width) {
                std::memcpy(pixels + k * 16, line + static_cast<size_t>(bx) * 16, 16);
                continue;
            }
            for (unsigned j = 0; j < 4; ++j)
                std::memcpy(pixels + k * 16 + j * 4, line + static_cast<size_t>(std::min(bx * 4 + j, width - 1)) * 4,
                            4);
        }
    }

    void run() {
        unsigned char pixels[64];
        for (;;) {
            // The atomic add gives each thread its own range, so no two threads write the same
            // block. The counter may run past blocksY, which the next test catches.
            const uint32_t first = nextRow.fetch_add(kRowsPerChunk);
            if (first >= blocksY) return;
            const uint32_t last = std::min<uint32_t>(first + kRowsPerChunk, blocksY);
            for (uint32_t by = first; by < last; ++by) {
                for (unsigned bx = 0; bx < blocksX; ++bx) {
                    gather(bx, by, pixels);
                    bc7::encodeBlock(pixels, blocks + (static_cast<size_t>(by) * blocksX + bx) * 16, options);
                }
            }
            // Added only after the chunk's blocks are written, so a caller that sees the full
            // count also sees the blocks.
            rowsDone.fetch_add(last - first);
        }
    }
};

} // namespace

// The match is exact and case-sensitive. preset is written only when a name matches.
bool parseCompressionOverride(const char* value, TextureCompression& preset) {
    if (value == nullptr) return false;
    struct Name {
        const char* text;
        TextureCompression preset;
    };
    static const Name kNames[] = {{"off", TextureCompression::Off},
                                  {"fast", TextureCompression::Fast},
                                  {"balanced", TextureCompression::Balanced},
                                  {"best", TextureCompression::Best}};
    for (const Name& name : kNames) {
        if (std::strcmp(value, name.text) == 0) {
            preset = name.preset;
            return true;
        }
    }
    return false;
}

void setConfiguredMode(TextureCompression preset) {
    configuredPreset.store(static_cast<uint32_t>(preset));
}

TextureCompression activeMode() {
    const Override& o = environmentOverride();
    const TextureCompression preset =
        o.set ? o.preset : static_cast<TextureCompression>(configuredPreset.load());
    if (preset == TextureCompression::Off || !ZRSystem::isTextureFormatSupported(kTextureFormatBC7))
        return TextureCompression::Off;
    return preset;
}

bool encodeBC7(const unsigned char* rgba, unsigned width, unsigned height, size_t stride, TextureCompression preset,
               CompressedImage& out) {
    if (rgba == nullptr || preset == TextureCompression::Off || width == 0 || width > kMaxSide || height == 0 ||
        height > kMaxSide || stride < static_cast<size_t>(width) * 4)
        return false;
    const unsigned blocksX = (width + 3) / 4;
    const unsigned blocksY = (height + 3) / 4;
    out.paddedWidth = static_cast<uint16_t>(blocksX * 4);
    out.paddedHeight = static_cast<uint16_t>(blocksY * 4);
    const size_t bytes = static_cast<size_t>(blocksX) * blocksY * 16;
    // Grows to at least double, so an image object reused for ever larger pictures reallocates
    // rarely.
    if (bytes > out.blocks.capacity()) out.blocks.reserve(std::max(out.blocks.capacity() * 2, bytes));
    out.blocks.resize(bytes);

    auto work = std::make_shared<EncodeWork>();
    work->rgba = rgba;
    work->blocks = out.blocks.data();
    work->stride = stride;
    work->width = width;
    work->height = height;
    work->blocksX = blocksX;
    work->blocksY = blocksY;
    // Fast uses neither option, Balanced refines, and Best refines and searches partitions.
    work->options.refine = preset != TextureCompression::Fast;
    work->options.searchPartitions = preset == TextureCompression::Best;
    if (blocksY > kRowsPerChunk) {
        const unsigned chunks = (blocksY + kRowsPerChunk - 1) / kRowsPerChunk;
        // One chunk is left for the caller: 100 block rows make 4 chunks and at most 3 jobs.
        const unsigned jobs = std::min(chunks - 1, async::ThreadPool::hardwareThreadCap() - 1);
        async::ThreadPool& pool = ZRSystem::getThreadPool(jobs);
        for (unsigned i = 0; i < jobs; ++i) {
            // A refused job costs only speed, since the caller's own run takes whatever chunks are
            // left.
            if (!pool.enqueue([work] { work->run(); })) break;
        }
    }
    work->run();
    // run returns when no chunk is left to take, but other threads may still be encoding theirs.
    // Returning now would leave them with dangling pixels and an unfinished output.
    while (work->rowsDone.load() < blocksY)
        std::this_thread::yield();
    return true;
}

} // namespace zr::texcomp
