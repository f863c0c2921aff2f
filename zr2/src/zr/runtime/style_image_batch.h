#pragma once

#include "zr/file/zr_id.h"
#include "zr/graphics/image/bitmap_data.h"

#include <cstdint>
#include <string_view>

namespace zr {

namespace css {
class StyleContext;
}

// One file of a parallel decode batch.
struct DecodeJob {
    std::string_view path;
    unsigned short resolution = 96;
    int rasterSide = 0;
    ZRID sharedKey = 0;
    uint32_t registration = 0;
    BitmapData bitmap;
    bool decoded = false;
};

inline constexpr uint32_t kDecodeBatchSize = 8;

// Decodes jobs[0..count) with the UI thread and up to count - 1 pool
// workers, and returns once every job is done. A pool that refuses work
// leaves the UI thread doing more of it.
void decodeInParallel(DecodeJob* jobs, uint32_t count);

// Loads the listed registrations of the context that are neither loaded nor
// pending: stored or empty ones at once, the others decoded in batches.
void loadStyleImageBatch(css::StyleContext& context, const uint32_t* indices, uint32_t count);

} // namespace zr
