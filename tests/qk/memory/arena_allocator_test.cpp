#include "qk/memory/arena_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Arena = qk::ArenaAllocator;

uint64_t endOffset(const void* ptr) {
    const Arena::AllocationHeader* h = Arena::getHeader(ptr);
    return static_cast<uint64_t>(reinterpret_cast<const uint8_t*>(h) - h->block->data) + h->span;
}

bool allZero(const void* p, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

} // namespace

TEST(ArenaAllocator, FreeingInReverseOrderGivesBytesBackAtOnce) {
    Arena arena(1024);
    void* a = arena.alloc(10);
    void* b = arena.alloc(20);
    void* c = arena.alloc(30);
    const Arena::Block* block = arena.getFirstBlock();
    EXPECT_EQ(block->used, endOffset(c));
    EXPECT_EQ(arena.getLiveCount(), 3);
    // Headers sit on 8-byte boundaries, so used returns to the end of the
    // previous allocation rounded up to 8.
    arena.free(c);
    EXPECT_EQ(block->used, (endOffset(b) + 7) & ~uint64_t{7});
    EXPECT_EQ(arena.getLiveCount(), 2);
    arena.free(b);
    EXPECT_EQ(block->used, (endOffset(a) + 7) & ~uint64_t{7});
    arena.free(a);
    EXPECT_EQ(block->used, 0u);
    EXPECT_EQ(arena.getLiveCount(), 0);
}

TEST(ArenaAllocator, OlderFreesWaitUntilEverythingNewerIsGone) {
    Arena arena(1024);
    void* a = arena.alloc(10);
    void* b = arena.alloc(20);
    void* c = arena.alloc(30);
    const uint64_t full = arena.getFirstBlock()->used;
    arena.free(a);
    arena.free(b);
    EXPECT_EQ(arena.getFirstBlock()->used, full);
    EXPECT_EQ(arena.getLiveCount(), 1);
    arena.free(c);
    EXPECT_EQ(arena.getFirstBlock()->used, 0u);
}

TEST(ArenaAllocator, AllocationsAreAlignedAndDoNotOverlap) {
    Arena arena(256);
    struct Case { size_t size; size_t alignment; size_t expected; };
    const Case cases[] = {{1, 1, 8}, {3, 2, 8}, {5, 4, 8}, {7, 8, 8}, {9, 16, 16}, {33, 64, 64},
                          {100, 128, 128}, {300, 256, 256}, {1, 4096, 4096}};
    std::vector<std::pair<uint8_t*, size_t>> taken;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        auto* p = static_cast<uint8_t*>(arena.alloc(c.size, c.alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.expected, 0u);
        std::memset(p, 0xAB, c.size);
        taken.emplace_back(p, c.size);
    }
    for (size_t i = 0; i < taken.size(); ++i) {
        for (size_t j = i + 1; j < taken.size(); ++j) {
            const bool apart = taken[i].first + taken[i].second <= taken[j].first ||
                               taken[j].first + taken[j].second <= taken[i].first;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) arena.free(it->first);
    EXPECT_EQ(arena.getLiveCount(), 0);
    EXPECT_EQ(arena.getCurrentBlock(), arena.getFirstBlock());
}

TEST(ArenaAllocator, ZeroSizeAndNullAreNoOps) {
    Arena arena;
    EXPECT_EQ(arena.getBlockSize(), 4096u);
    EXPECT_EQ(arena.alloc(0), nullptr);
    arena.free(nullptr);
    EXPECT_EQ(arena.getLiveCount(), 0);
    EXPECT_EQ(arena.getFirstBlock()->used, 0u);
}

TEST(ArenaAllocator, OversizedAllocationGetsItsOwnBlockWhichIsThenReused) {
    Arena arena(256);
    void* small = arena.alloc(16);
    void* big = arena.alloc(1000);
    const Arena::Block* bigBlock = arena.getCurrentBlock();
    EXPECT_NE(bigBlock, arena.getFirstBlock());
    EXPECT_EQ(bigBlock->capacity, Arena::getHeader(big)->span);  // sized for it alone
    arena.free(big);
    EXPECT_EQ(arena.getSpareCount(), 1);
    EXPECT_EQ(arena.getCurrentBlock(), arena.getFirstBlock());

    // Fill the first block so the next allocation switches blocks; the spare
    // block is large enough and is taken instead of a new one.
    void* filler = arena.alloc(180);
    void* next = arena.alloc(100);
    EXPECT_EQ(arena.getCurrentBlock(), bigBlock);
    EXPECT_EQ(arena.getSpareCount(), 0);
    arena.free(next);
    arena.free(filler);
    arena.free(small);
    EXPECT_EQ(arena.getSpareCount(), 1);
    arena.shrink();
    EXPECT_EQ(arena.getSpareCount(), 0);
}

TEST(ArenaAllocator, TooSmallSpareBlocksAreSkipped) {
    Arena arena(256);
    void* a = arena.alloc(100);
    void* b = arena.alloc(150);  // does not fit behind a: second block, 256 bytes
    arena.free(b);
    ASSERT_EQ(arena.getSpareCount(), 1);
    void* c = arena.alloc(500);  // spare too small: a new block
    EXPECT_EQ(arena.getSpareCount(), 1);
    EXPECT_GE(arena.getCurrentBlock()->capacity, 500u);
    arena.free(c);
    arena.free(a);
    EXPECT_EQ(arena.getSpareCount(), 2);
}

TEST(ArenaAllocator, ReallocGrowsTheTopInPlaceAndMovesOlderAllocations) {
    Arena arena(1024);
    auto* older = static_cast<uint8_t*>(arena.alloc(16));
    for (int i = 0; i < 16; ++i) older[i] = static_cast<uint8_t>(i);
    auto* top = static_cast<uint8_t*>(arena.alloc(16));
    std::memset(top, 7, 16);

    EXPECT_EQ(arena.realloc(top, 64), top);
    EXPECT_EQ(arena.getFirstBlock()->used, endOffset(top));
    EXPECT_EQ(Arena::getHeader(top)->size, 64u);
    EXPECT_EQ(arena.realloc(top, 8), top);
    EXPECT_EQ(arena.getFirstBlock()->used, endOffset(top));
    EXPECT_EQ(top[7], 7);

    auto* moved = static_cast<uint8_t*>(arena.realloc(older, 32));
    EXPECT_NE(moved, older);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(moved[i], i);
    EXPECT_EQ(arena.getLiveCount(), 2);
}

TEST(ArenaAllocator, ReallocBeyondTheBlockMovesAndReallocEdgesBehave) {
    Arena arena(128);
    auto* p = static_cast<uint8_t*>(arena.alloc(32));
    std::memset(p, 9, 32);
    auto* q = static_cast<uint8_t*>(arena.realloc(p, 400, 8, true));
    ASSERT_NE(q, p);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(q[i], 9);
    EXPECT_TRUE(allZero(q + 32, 400 - 32));
    EXPECT_EQ(arena.getLiveCount(), 1);

    EXPECT_EQ(arena.realloc(q, 0), nullptr);  // acts as free
    EXPECT_EQ(arena.getLiveCount(), 0);
    EXPECT_EQ(arena.getFirstBlock()->used, 0u);
    void* fresh = arena.realloc(nullptr, 10);  // acts as alloc
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(arena.getLiveCount(), 1);
}

TEST(ArenaAllocator, ZeroFlagsClearBytes) {
    Arena arena(1024);
    auto* a = static_cast<uint8_t*>(arena.alloc(64));
    std::memset(a, 0xFF, 64);
    auto* b = static_cast<uint8_t*>(arena.alloc(64));  // keeps a from being reclaimed
    arena.free(a, true);
    EXPECT_TRUE(allZero(a, 64));
    arena.free(b);
    auto* c = static_cast<uint8_t*>(arena.alloc(64));
    std::memset(c, 0xFF, 64);
    arena.free(c);
    auto* d = static_cast<uint8_t*>(arena.alloc(64, 8, true));
    EXPECT_TRUE(allZero(d, 64));
    std::memset(d, 0xFF, 64);
    EXPECT_EQ(arena.realloc(d, 16, 8, true), d);
    EXPECT_TRUE(allZero(d + 16, 48));
    EXPECT_EQ(arena.realloc(d, 48, 8, true), d);
    EXPECT_TRUE(allZero(d + 16, 32));
}

TEST(ArenaAllocator, ResetForgetsEverythingAndKeepsBlocksForReuse) {
    Arena arena(128);
    void* first = nullptr;
    for (int i = 0; i < 20; ++i) {
        void* p = arena.alloc(50);
        if (i == 0) first = p;
    }
    EXPECT_GT(arena.getLiveCount(), 0);
    const int64_t sparesBefore = arena.getSpareCount();
    arena.reset();
    EXPECT_EQ(arena.getLiveCount(), 0);
    EXPECT_EQ(arena.getCurrentBlock(), arena.getFirstBlock());
    EXPECT_EQ(arena.getFirstBlock()->used, 0u);
    EXPECT_GT(arena.getSpareCount(), sparesBefore);
    EXPECT_EQ(arena.alloc(50), first);  // starts at the beginning of the first block again

    // Refilling takes the spare blocks rather than new ones.
    const int64_t spares = arena.getSpareCount();
    for (int i = 1; i < 20; ++i) arena.alloc(50);
    EXPECT_EQ(arena.getSpareCount(), 0);
    EXPECT_GT(spares, 0);
}

TEST(ArenaAllocator, TryRewindReclaimsFreedTopAllocations) {
    Arena arena(1024);
    void* a = arena.alloc(10);
    void* b = arena.alloc(10);
    arena.free(a);
    // Mark b freed without going through free's own reclaim path.
    Arena::getHeader(b)->freed = true;
    arena.tryRewind();
    EXPECT_EQ(arena.getFirstBlock()->used, 0u);
}

TEST(ArenaAllocator, MoveTransfersBlocksAndLeavesTheSourceEmpty) {
    Arena source(256);
    auto* p = static_cast<int*>(source.alloc(sizeof(int)));
    *p = 42;
    Arena target(std::move(source));
    EXPECT_EQ(target.getLiveCount(), 1);
    EXPECT_EQ(source.getFirstBlock(), nullptr);
    EXPECT_EQ(source.getLiveCount(), 0);
    EXPECT_EQ(*p, 42);
    target.free(p);
    EXPECT_EQ(target.getFirstBlock()->used, 0u);

    Arena other(64);
    other.alloc(10);
    other = std::move(target);
    EXPECT_EQ(other.getBlockSize(), 256u);
    EXPECT_EQ(other.getLiveCount(), 0);
    Arena* self = &other;
    other = std::move(*self);
    EXPECT_NE(other.getFirstBlock(), nullptr);
}

TEST(ArenaAllocator, InterleavedFreesAcrossBlocksReturnToTheFirstBlock) {
    Arena arena(200);
    std::vector<void*> ptrs;
    for (int i = 0; i < 50; ++i) ptrs.push_back(arena.alloc(static_cast<size_t>(16 + i * 7), size_t{8} << (i % 4)));
    // Free the even ones first (older frees only marked), then the rest newest first.
    for (size_t i = 0; i < ptrs.size(); i += 2) arena.free(ptrs[i]);
    for (size_t i = ptrs.size() - 1; i < ptrs.size(); i -= 2) arena.free(ptrs[i]);
    EXPECT_EQ(arena.getLiveCount(), 0);
    EXPECT_EQ(arena.getCurrentBlock(), arena.getFirstBlock());
    EXPECT_EQ(arena.getFirstBlock()->used, 0u);
}

TEST(ArenaAllocatorDeath, HugeRequestAbortsTheProcess) {
    EXPECT_DEATH(
        {
            Arena arena;
            arena.alloc(SIZE_MAX);
        },
        "");
}
