#include "zr/graphics/image/pixel_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zr {
namespace {

bool holds(const void* block, size_t bytes, unsigned char seed) {
    const auto* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    return true;
}

void fill(void* block, size_t bytes, unsigned char seed) {
    auto* p = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(seed + i * 7);
}

// A block grown and shrunk across the size from which blocks are mapped
// (small, mapped, mapped larger, small again) keeps what it held, aligned.
TEST(PixelMemory, ReallocKeepsTheBytesAcrossEverySize) {
    const std::vector<size_t> sizes = {64, 100 * 1024, 300 * 1024, 5 << 20, 6 << 20, 200 * 1024, 32, 0, 48};
    void* block = pixelAlloc(16);
    ASSERT_NE(block, nullptr);
    fill(block, 16, 3);
    size_t held = 16;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        void* grown = pixelRealloc(block, size);
        if (size == 0 && grown == nullptr) continue;
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 16, 0u);
        EXPECT_TRUE(holds(grown, std::min(held, size), 3));
        fill(grown, size, 3);
        block = grown;
        held = size;
    }
    pixelFree(block);
    pixelFree(nullptr);
    void* fresh = pixelRealloc(nullptr, 1 << 20);
    ASSERT_NE(fresh, nullptr);
    std::memset(fresh, 1, 1 << 20);
    pixelFree(fresh);
}

} // namespace
} // namespace zr
