#include "zr/runtime/zr_system.h"

#include "qk/memory/arena_allocator.h"

#include <gtest/gtest.h>

#include <thread>

using zr::ZRSystem;

TEST(TempAllocatorConcurrent, EachThreadHasItsOwnArena) {
    qk::ArenaAllocator* here = &ZRSystem::getTempAllocator();
    EXPECT_EQ(here, &ZRSystem::getTempAllocator());
    qk::ArenaAllocator* there = nullptr;
    std::thread other([&] {
        there = &ZRSystem::getTempAllocator();
        void* p = there->alloc(16);
        EXPECT_FALSE(ZRSystem::tempAllocatorIsEmpty());
        there->free(p);
    });
    other.join();
    EXPECT_NE(here, there);
    ZRSystem::releaseTempAllocator();
}

TEST(TempAllocatorConcurrent, ThreadExitDestroysItsArena) {
    ZRSystem::releaseTempAllocator();
    const int64_t before = ZRSystem::getLiveTempAllocatorCount();
    std::thread other([before] {
        ZRSystem::getTempAllocator().alloc(8);  // even with a live allocation
        EXPECT_EQ(ZRSystem::getLiveTempAllocatorCount(), before + 1);
    });
    other.join();
    EXPECT_EQ(ZRSystem::getLiveTempAllocatorCount(), before);
}

TEST(TempAllocator, ReleaseOnlyWhenNoAllocationIsLive) {
    ZRSystem::releaseTempAllocator();
    EXPECT_TRUE(ZRSystem::tempAllocatorIsEmpty());  // no arena at all
    const int64_t before = ZRSystem::getLiveTempAllocatorCount();
    qk::ArenaAllocator& arena = ZRSystem::getTempAllocator();
    EXPECT_EQ(ZRSystem::getLiveTempAllocatorCount(), before + 1);
    void* p = arena.alloc(32);
    EXPECT_FALSE(ZRSystem::tempAllocatorIsEmpty());
    ZRSystem::releaseTempAllocator();  // refused: p is live
    EXPECT_EQ(&ZRSystem::getTempAllocator(), &arena);
    arena.free(p);
    EXPECT_TRUE(ZRSystem::tempAllocatorIsEmpty());
    ZRSystem::releaseTempAllocator();
    EXPECT_EQ(ZRSystem::getLiveTempAllocatorCount(), before);
}

TEST(TempAllocator, BlockSizeAppliesToNewAndExistingArenas) {
    ZRSystem::releaseTempAllocator();
    ZRSystem::setTempAllocatorBlockSize(512);
    qk::ArenaAllocator& arena = ZRSystem::getTempAllocator();
    EXPECT_EQ(arena.getFirstBlock()->capacity, 512u);
    ZRSystem::setTempAllocatorBlockSize(0);
    EXPECT_EQ(arena.getBlockSize(), 4096u);
    ZRSystem::releaseTempAllocator();
    EXPECT_EQ(ZRSystem::getTempAllocator().getFirstBlock()->capacity, 4096u);
    ZRSystem::releaseTempAllocator();
}
