#include "qk/container/stable_dyn_handle_data_allocator.h"
#include "qk/string/immutable_string.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using BigPool = qk::StableDynHandleDataAllocator<uint32_t, uint16_t, qk::BlockConfig{256, 9}>;
using SmallPool = qk::StableDynHandleDataAllocator<uint64_t, uint16_t, qk::BlockConfig{8, 8}>;

struct Payload {
    std::string text;
    std::shared_ptr<int> resource;
};
using PayloadPool = qk::StableDynHandleDataAllocator<Payload, uint16_t, qk::BlockConfig{8, 8}>;
using StringPool = qk::StableDynHandleDataAllocator<qk::ImmutableString, uint16_t, qk::BlockConfig{256, 9}>;

template <typename Pool>
bool slotIsZero(Pool& pool, uint16_t h) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&pool[h]);
    for (size_t i = 0; i < sizeof(pool[h]); ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

} // namespace

TEST(StableDynHandleDataAllocator, HandlesAreReusedLastFreedFirst) {
    BigPool pool;
    EXPECT_EQ(pool.getCapacity(), 256u);
    EXPECT_EQ(pool.alloc(), 0);
    EXPECT_EQ(pool.alloc(), 1);
    EXPECT_EQ(pool.alloc(), 2);
    pool.free(1);
    EXPECT_EQ(pool.alloc(), 1);
    pool.free(0);
    pool.free(2);
    EXPECT_EQ(pool.alloc(), 2);
    EXPECT_EQ(pool.alloc(), 0);
    EXPECT_EQ(pool.alloc(), 3);
}

TEST(StableDynHandleDataAllocator, FreedHandlesFailTheValidityTest) {
    BigPool pool;
    std::vector<uint16_t> handles;
    for (int i = 0; i < 10; ++i) handles.push_back(pool.alloc());
    pool.free(handles[9]);  // the last live one
    pool.free(handles[3]);  // one in the middle
    for (uint16_t h : handles) EXPECT_EQ(pool.isValid(h), h != 9 && h != 3) << h;
    EXPECT_FALSE(pool.isValid(qk::kInvalidHandle));
    EXPECT_FALSE(pool.isValid(200));  // within capacity, never given out
    EXPECT_FALSE(pool.isValid(1000)); // beyond capacity
}

TEST(StableDynHandleDataAllocator, CapacityDoublesAndNewHandlesComeInOrder) {
    BigPool pool;
    for (int i = 0; i < 256; ++i) ASSERT_EQ(pool.alloc(), i);
    EXPECT_EQ(pool.getCapacity(), 256u);
    EXPECT_EQ(pool.alloc(), 256);
    EXPECT_EQ(pool.getCapacity(), 512u);
    for (int i = 257; i < 512; ++i) ASSERT_EQ(pool.alloc(), i);
    EXPECT_EQ(pool.alloc(), 512);
    EXPECT_EQ(pool.getCapacity(), 1024u);
}

TEST(StableDynHandleDataAllocator, ExhaustionGivesTheInvalidHandleAndChangesNothing) {
    auto check = [](auto& pool, uint64_t maximum) {
        for (uint64_t i = 0; i < maximum; ++i) {
            const uint16_t h = pool.alloc();
            ASSERT_EQ(h, i);
            pool[h] = static_cast<uint32_t>(i * 7);
        }
        EXPECT_EQ(pool.getSize(), maximum);
        EXPECT_EQ(pool.alloc(), qk::kInvalidHandle);
        EXPECT_EQ(pool.alloc(), qk::kInvalidHandle);
        EXPECT_EQ(pool.getSize(), maximum);
        EXPECT_EQ(pool.getCapacity(), maximum);
        EXPECT_EQ(pool[static_cast<uint16_t>(maximum - 1)], (maximum - 1) * 7);
        pool.free(17);
        EXPECT_EQ(pool.alloc(), 17);  // a freed handle is available again
    };
    {
        SCOPED_TRACE("{256, 9}");
        auto pool = std::make_unique<BigPool>();
        check(*pool, 65535);
    }
    {
        SCOPED_TRACE("{8, 8}");
        SmallPool pool;
        check(pool, 1023);
    }
}

TEST(StableDynHandleDataAllocator, ElementsKeepTheirAddressAcrossGrowth) {
    BigPool pool;
    const uint16_t first = pool.alloc();
    uint32_t* address = &pool[first];
    *address = 0xC0FFEE;
    for (int i = 0; i < 5000; ++i) pool.alloc();
    EXPECT_EQ(&pool[first], address);
    EXPECT_EQ(*address, 0xC0FFEEu);
}

TEST(StableDynHandleDataAllocator, FreeDestroysAndZeroesTheSlot) {
    auto resource = std::make_shared<int>(5);
    PayloadPool pool;
    const uint16_t h = pool.alloc();
    EXPECT_TRUE(pool[h].text.empty());  // default-constructed
    pool[h].text = std::string(100, 'x');
    pool[h].resource = resource;
    EXPECT_EQ(resource.use_count(), 2);
    pool.free(h);
    EXPECT_EQ(resource.use_count(), 1);
    EXPECT_TRUE(slotIsZero(pool, h));
}

TEST(StableDynHandleDataAllocator, DestroyAllDataKeepsHandlesLive) {
    auto resource = std::make_shared<int>(5);
    PayloadPool pool;
    pool.destroyAllData();  // empty pool: nothing happens
    std::vector<uint16_t> handles;
    for (int i = 0; i < 12; ++i) {
        handles.push_back(pool.alloc());
        pool[handles.back()].resource = resource;
    }
    pool.destroyAllData();
    EXPECT_EQ(resource.use_count(), 1);
    EXPECT_EQ(pool.getSize(), 12);
    for (uint16_t h : handles) {
        EXPECT_TRUE(pool.isValid(h));
        EXPECT_TRUE(slotIsZero(pool, h));
    }
    // Zero bytes are not a constructed Payload: the owner constructs again before use.
    for (uint16_t h : handles) new (&pool[h]) Payload();
}

TEST(StableDynHandleDataAllocator, CopyKeepsHandleNumbersAndCopiesElements) {
    auto resource = std::make_shared<int>(5);
    PayloadPool source;
    for (int i = 0; i < 20; ++i) {
        const uint16_t h = source.alloc();
        source[h].text = "item" + std::to_string(h);
        source[h].resource = resource;
    }
    source.free(4);
    source.free(11);
    PayloadPool copy;
    copy.alloc();
    copy[0].resource = resource;
    copy = source;
    EXPECT_EQ(resource.use_count(), 1 + 18 + 18);
    EXPECT_EQ(copy.getSize(), 18);
    for (uint16_t h = 0; h < 20; ++h) {
        EXPECT_EQ(copy.isValid(h), source.isValid(h)) << h;
        if (copy.isValid(h)) {
            EXPECT_EQ(copy[h].text, "item" + std::to_string(h));
        }
    }
    EXPECT_EQ(copy.alloc(), 11);
    EXPECT_EQ(copy.alloc(), 4);
}

TEST(StableDynHandleDataAllocator, LiveHandlesListExactlyTheLiveOnes) {
    SmallPool pool;
    for (int i = 0; i < 30; ++i) pool.alloc();
    for (uint16_t h : {0, 5, 29, 13}) pool.free(h);
    std::set<uint16_t> live;
    for (uint16_t p = 0; p < pool.getSize(); ++p) live.insert(pool.getLiveHandle(p));
    EXPECT_EQ(live.size(), 26u);
    for (uint16_t h = 0; h < 30; ++h) EXPECT_EQ(live.count(h) == 1, pool.isValid(h)) << h;
}

TEST(StableDynHandleDataAllocator, StringPoolSharesOnCopyAndReleasesOnFreeAndDestruction) {
    // The tooltip-text pool: slots start as zero bytes, so alloc must give a
    // real empty string, and every way out of the pool must drop its count.
    const qk::ImmutableString text("tooltip text");
    ASSERT_NE(text.buffer(), nullptr);
    auto count = [&] { return text.buffer()->refCount.load(); };
    {
        StringPool pool;
        const uint16_t a = pool.alloc();
        const uint16_t b = pool.alloc();
        EXPECT_TRUE(pool[a].empty());
        EXPECT_EQ(pool[a].data()[0], '\0') << "a constructed empty string, not zero bytes";
        pool[a] = text;
        pool[b] = text;
        EXPECT_EQ(count(), 3);
        pool.free(a);
        EXPECT_EQ(count(), 2);
        EXPECT_TRUE(slotIsZero(pool, a));
        {
            StringPool copy;
            copy = pool;
            EXPECT_EQ(count(), 3) << "the copy shares the buffer";
            EXPECT_EQ(copy[b], text);
        }
        EXPECT_EQ(count(), 2);
        pool.destroyAllData();
        EXPECT_EQ(count(), 1);
        EXPECT_TRUE(pool.isValid(b));
        new (&pool[b]) qk::ImmutableString(text);
        EXPECT_EQ(count(), 2);
    }
    EXPECT_EQ(count(), 1) << "destruction released the live string";
}
