/*
 * Checks the pool that lends render targets to layers, with fake targets that are just numbers in
 * a set. A frame claims slots, may mark one as drawn under a key, and beginFrame makes the claims
 * available again, so later requests can match by key or by size. The pool is a single shared
 * instance, so the fixture must empty it after each test. Direct calls work with slot numbers,
 * while the renderer's callback works with target numbers.
 */
#include "zr/graphics/render/layer_pool.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using zr::LayerPool;

// Targets numbered from 1; their textures are the number plus 100.
struct FakeTargets {
    // Static, because the lambdas in ops() capture nothing and still need this state. SetUp resets
    // live and refuse but not next, so target numbers carry on from one test to another unless a
    // test sets them.
    static inline std::set<uint16_t> live;
    static inline uint16_t next = 1;
    static inline bool refuse = false;
    static zr::TargetOps ops() {
        return {[](const zr::RenderTargetSpec&) -> uint16_t {
                    if (refuse) return LayerPool::kNone;
                    live.insert(next);
                    return next++;
                },
                [](uint16_t target) { live.erase(target); },
                [](uint16_t target) -> uint16_t { return uint16_t(target + 100); }};
    }
};

class LayerPoolTest : public testing::Test {
protected:
    void SetUp() override {
        FakeTargets::live.clear();
        FakeTargets::refuse = false;
        const zr::TargetOps ops = FakeTargets::ops();
        pool.setTargetOps(&ops);
    }
    void TearDown() override {
        // Shutdown has to run while the operations are still set, as it destroys the remaining
        // targets through them. The empty set then proves that none leaked.
        pool.shutdown();
        EXPECT_TRUE(FakeTargets::live.empty());
        pool.setTargetOps(nullptr);
    }
    // Acquires a slot, or returns kNone on failure and leaves reusedOut untouched. On success it
    // also checks that the texture handed out is the one the pool reports for that slot.
    uint16_t take(uint16_t w, uint16_t h, uint32_t flags = 0, uint64_t key = 0, bool* reusedOut = nullptr) {
        uint16_t slot = LayerPool::kNone, texture = LayerPool::kNone;
        bool reused = false;
        if (!pool.acquire(w, h, flags, key, &slot, &texture, &reused)) return LayerPool::kNone;
        EXPECT_EQ(texture, pool.texture(slot));
        if (reusedOut != nullptr) *reusedOut = reused;
        return slot;
    }
    LayerPool& pool = LayerPool::instance();
};

TEST(LayerPoolQuantize, RoundsUpToMultiplesOf64) {
    // The last entry would round up to 65536, which does not fit in 16 bits, so the result is
    // capped at 0xFFFF.
    const struct {
        uint16_t in, out;
    } cases[] = {{1, 64}, {64, 64}, {65, 128}, {65472, 65472}, {65473, 0xFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(LayerPool::quantize(c.in), c.out) << c.in;
}

TEST_F(LayerPoolTest, SlotsAreHandedOutOncePerFrameAndReusedBySize) {
    const uint16_t a = take(100, 50);
    // The first slot is still claimed in this frame, so an equal request needs a second target.
    const uint16_t b = take(100, 50);
    ASSERT_NE(a, LayerPool::kNone);
    ASSERT_NE(b, LayerPool::kNone);
    EXPECT_NE(a, b);
    uint16_t w = 0, h = 0;
    pool.allocatedSize(a, &w, &h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 64);
    // Memory is counted by the rounded size at 4 bytes per pixel, 32768 for each of the two
    // targets, not by the 100 x 50 asked for.
    EXPECT_EQ(pool.bytesInUse(), 2u * 128 * 64 * 4);
    pool.beginFrame();
    EXPECT_EQ(take(70, 40), a); // fits 128 x 64 and is at most twice as large
    EXPECT_EQ(pool.created(), 2u);
    const uint16_t stencil = take(70, 40, LayerPool::kStencil); // b has no stencil
    EXPECT_NE(stencil, b);
    EXPECT_EQ(pool.created(), 3u);
    pool.beginFrame();
    EXPECT_NE(take(20, 20), a); // 128 is more than twice 20 and more than 64
}

TEST_F(LayerPoolTest, KeyedContentComesBackWhileItsSizeHolds) {
    // Starts as true so that the check below also proves the value was written.
    bool reused = true;
    const uint16_t slot = take(90, 30, LayerPool::kKeyed, 77, &reused);
    EXPECT_FALSE(reused);
    // Records which key and size the slot now holds; a later request must match both to get the
    // content back.
    pool.markRendered(slot, 77, 90, 30);
    pool.beginFrame();
    EXPECT_EQ(take(90, 30, LayerPool::kKeyed, 77, &reused), slot);
    EXPECT_TRUE(reused);
    pool.markRendered(slot, 77, 90, 30);
    pool.beginFrame();
    const uint16_t other = take(91, 30, LayerPool::kKeyed, 77, &reused);
    EXPECT_FALSE(reused);
    EXPECT_EQ(other, slot); // claimed again by size, its key cleared
    pool.beginFrame();
    // The slot was claimed at this size in the previous frame but never marked as drawn, so there
    // is no content to reuse.
    take(91, 30, LayerPool::kKeyed, 77, &reused);
    EXPECT_FALSE(reused);
    // Backdrop layers never reuse content.
    pool.markRendered(slot, 5, 91, 30);
    pool.beginFrame();
    take(91, 30, LayerPool::kKeyed | LayerPool::kBackdrop, 5, &reused);
    EXPECT_FALSE(reused);
}

TEST_F(LayerPoolTest, IdleTargetsAgeOutKeyedOnesLater) {
    const uint16_t keyed = take(64, 64);
    // Marking gives the slot a key even though it was acquired without one, which is enough for
    // the longer lifetime.
    pool.markRendered(keyed, 9, 64, 64);
    const uint16_t plain = take(64, 64);
    for (int i = 0; i < 2; ++i)
        pool.beginFrame();
    EXPECT_NE(pool.target(plain), LayerPool::kNone);
    // The third frame without use drops the plain target, after it survived two.
    pool.beginFrame();
    EXPECT_EQ(pool.target(plain), LayerPool::kNone);
    for (int i = 0; i < 117; ++i)
        pool.beginFrame();
    EXPECT_NE(pool.target(keyed), LayerPool::kNone);
    // With 2 + 1 + 117 = 120 frames passed the keyed target is still there; the 121st removes it.
    pool.beginFrame();
    EXPECT_EQ(pool.target(keyed), LayerPool::kNone);
    EXPECT_EQ(pool.bytesInUse(), 0u);
}

TEST_F(LayerPoolTest, ExhaustionBudgetAndRefusalsFail) {
    for (uint32_t i = 0; i < LayerPool::kSlots; ++i)
        ASSERT_NE(take(64, 64), LayerPool::kNone);
    // Every slot is claimed in this frame, so there is nothing to hand out or evict. The failure
    // counter covers one frame and returns to 0 at the next.
    EXPECT_EQ(take(64, 64), LayerPool::kNone);
    EXPECT_EQ(pool.failures(), 1u);
    pool.beginFrame();
    EXPECT_EQ(pool.failures(), 0u);
    // 4032 x 4032 x 4 bytes: over the budget even after trimming.
    EXPECT_EQ(take(4000, 4000), LayerPool::kNone);
    FakeTargets::refuse = true;
    // No slot is claimed in this frame, so trimming empties the pool. The requests below must then
    // create a target, and fail because creation is refused rather than because slots ran out.
    pool.trim();
    EXPECT_EQ(pool.liveSlots(), 0u);
    EXPECT_EQ(take(64, 64), LayerPool::kNone);
    EXPECT_EQ(pool.acquireScratch(64, 64), LayerPool::kNone);
}

TEST_F(LayerPoolTest, OneScratchServesTheFrame) {
    const uint16_t scratch = pool.acquireScratch(100, 40);
    ASSERT_NE(scratch, LayerPool::kNone);
    EXPECT_EQ(pool.acquireScratch(120, 60), scratch); // still fits 128 x 64
    // The scratch counts as claimed, so a layer of the same size must not receive it.
    EXPECT_NE(take(100, 40), scratch);
    pool.beginFrame();
    EXPECT_EQ(pool.acquireScratch(100, 40), scratch); // claimed again by size
}

// The renderer's callback answers with render targets, never slot numbers:
// with targets made elsewhere first (a cached bitmap), a slot number would
// name one of those and a layer would draw over it.
TEST_F(LayerPoolTest, TheCallbackHandsOutTheSlotsRenderTarget) {
    // Starting at 40 keeps low numbers out of the live set, so a low slot number returned by
    // mistake would fail the lookup below.
    FakeTargets::next = 40;
    for (int layer = 0; layer < 3; ++layer) {
        uint16_t target = LayerPool::kNone, texture = LayerPool::kNone;
        bool reused = true;
        ASSERT_TRUE(LayerPool::acquireCallback(nullptr, 300, 100, 0, 0, &target, &texture, &reused));
        EXPECT_EQ(FakeTargets::live.count(target), 1u) << "layer " << layer << " got " << target;
        EXPECT_EQ(texture, target + 100);
        EXPECT_FALSE(reused);
    }
}

// The renderer knows a layer by the target the callback gave it: marking
// that target drawn lets the same key find its content in later frames.
TEST_F(LayerPoolTest, ATargetMarkedDrawnUnderItsKeyIsHandedOutAgainAsReused) {
    FakeTargets::next = 60;
    constexpr uint32_t kFlags = LayerPool::kKeyed | LayerPool::kKeyNamesContent;
    uint16_t target = LayerPool::kNone, texture = LayerPool::kNone;
    bool reused = true;
    ASSERT_TRUE(LayerPool::acquireCallback(nullptr, 200, 80, kFlags, 99, &target, &texture, &reused));
    EXPECT_FALSE(reused);
    pool.markTargetRendered(target, 99, 200, 80);
    // One mark is enough for three frames in a row: reusing the content does not use up the
    // record.
    for (int frame = 0; frame < 3; ++frame) {
        pool.beginFrame();
        uint16_t again = LayerPool::kNone;
        ASSERT_TRUE(LayerPool::acquireCallback(nullptr, 200, 80, kFlags, 99, &again, &texture, &reused));
        EXPECT_TRUE(reused) << "frame " << frame;
        EXPECT_EQ(again, target);
    }
    // Not marked: another key's content is drawn.
    pool.beginFrame();
    ASSERT_TRUE(LayerPool::acquireCallback(nullptr, 200, 80, kFlags, 100, &target, &texture, &reused));
    EXPECT_FALSE(reused);
    pool.beginFrame();
    // The same key misses a second time, because acquiring a target does not by itself record
    // content under the key.
    ASSERT_TRUE(LayerPool::acquireCallback(nullptr, 200, 80, kFlags, 100, &target, &texture, &reused));
    EXPECT_FALSE(reused);
}

} // namespace
