#include "zr/graphics/image/pixel_memory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace zr {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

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
// (small, mapped, mapped larger, small again) keeps what it held, aligned,
// whether it started from pixelAlloc or from malloc, small or large.
TEST(PixelMemory, ReallocKeepsTheBytesAcrossEverySize) {
    const std::vector<size_t> sizes = {64, 100 * 1024, 300 * 1024, 5 << 20, 6 << 20, 200 * 1024, 32, 0, 48};
    struct Start {
        const char* name;
        void* (*allocate)(size_t);
        size_t bytes;
    };
    const Start starts[] = {{"pixelAlloc", pixelAlloc, 16},
                            {"malloc", std::malloc, 16},
                            {"pixelAlloc, large", pixelAlloc, 400 * 1024},
                            {"malloc, large", std::malloc, 400 * 1024}};
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        void* block = start.allocate(start.bytes);
        ASSERT_NE(block, nullptr);
        fill(block, start.bytes, 3);
        size_t held = start.bytes;
        for (size_t size : sizes) {
            SCOPED_TRACE(size);
            void* grown = pixelRealloc(block, size);
            ASSERT_NE(grown, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 16, 0u);
            EXPECT_TRUE(holds(grown, std::min(held, size), 3));
            fill(grown, size, 3);
            block = grown;
            held = size;
        }
        pixelFree(block);
    }
    pixelFree(nullptr);
    void* fresh = pixelRealloc(nullptr, 1 << 20);
    ASSERT_NE(fresh, nullptr);
    std::memset(fresh, 1, 1 << 20);
    pixelFree(fresh);
}

// What a caller must free with free(): any block turned over to the heap,
// with its bytes; one from malloc is not copied.
TEST(PixelMemory, BlocksTurnedOverToTheHeapAreFreedByFree) {
    for (const size_t bytes : {size_t{64}, size_t{128 * 1024}, size_t{3 << 20}}) {
        SCOPED_TRACE(bytes);
        void* block = pixelAlloc(bytes);
        ASSERT_NE(block, nullptr);
        fill(block, bytes, 9);
        void* heap = pixelToHeap(block);
        ASSERT_NE(heap, nullptr);
        EXPECT_TRUE(holds(heap, bytes, 9));
        std::free(heap);

        void* fromMalloc = std::malloc(bytes);
        EXPECT_EQ(pixelToHeap(fromMalloc), fromMalloc);
        std::free(fromMalloc);
    }
    EXPECT_EQ(pixelToHeap(nullptr), nullptr);
}

// The point of the mapping: a large block takes nothing from malloc's heap
// (where its freeing would raise malloc's threshold and leave its size in
// the arenas) and is gone from the address space once freed. Under
// AddressSanitizer large blocks come from its allocator.
TEST(PixelMemory, LargeBlocksLieOutsideMallocAndAreUnmappedWhenFreed) {
    if (kUnderAddressSanitizer) GTEST_SKIP() << "large blocks come from the sanitizer's allocator";
    constexpr size_t kBytes = 8 << 20;
    const auto heapBytes = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    for (const bool grown : {false, true}) {
        SCOPED_TRACE(grown ? "grown from a small block" : "allocated");
        const size_t before = heapBytes();
        void* block = grown ? pixelRealloc(pixelAlloc(64), kBytes) : pixelAlloc(kBytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5A, kBytes);
        EXPECT_LT(heapBytes(), before + (1 << 20));
        const uintptr_t middle = reinterpret_cast<uintptr_t>(block) + kBytes / 2;
        void* page = reinterpret_cast<void*>(middle & ~uintptr_t(sysconf(_SC_PAGESIZE) - 1));
        unsigned char resident = 0;
        EXPECT_EQ(mincore(page, 1, &resident), 0);
        pixelFree(block);
        errno = 0;
        EXPECT_EQ(mincore(page, 1, &resident), -1);
        EXPECT_EQ(errno, ENOMEM);
    }
}

} // namespace
} // namespace zr
