#include "qk/container/stable_dyn_handle_hash_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

using Map64 = qk::StableDynHandleHashMap<uint64_t, uint16_t, qk::BlockConfig{256, 16}>;
using Map32 = qk::StableDynHandleHashMap<uint32_t, uint16_t, qk::BlockConfig{256, 16}>;
using SmallMap = qk::StableDynHandleHashMap<uint64_t, uint8_t, qk::BlockConfig{64, 16}>;
using TinyMap = qk::StableDynHandleHashMap<uint32_t, uint32_t, qk::BlockConfig{4, 2}>;

// Keys whose home bucket in a map of `buckets` buckets is `bucket`.
template <typename Map, typename K>
std::vector<K> keysWithHome(const Map& map, uint64_t bucket, size_t n) {
    std::vector<K> out;
    for (K k = 0; out.size() < n; ++k) {
        if (map.homeBucket(k) == bucket) out.push_back(k);
    }
    return out;
}

} // namespace

TEST(StableDynHandleHashMap, FinalizerHashesMatchKnownValues) {
    // fmix64 and fmix32 of small keys, computed from the published finalizers.
    EXPECT_EQ(Map64::hash(0), 0u);
    EXPECT_EQ(Map32::hash(0), 0u);
    EXPECT_EQ(Map64::hash(1), 0xB456BCFC34C2CB2CULL);
    EXPECT_EQ(Map32::hash(1), 0x514E28B7u);
}

TEST(StableDynHandleHashMap, InvalidKeyIsNeverStored) {
    Map64 map;
    EXPECT_FALSE(map.insert(Map64::kInvalidKey, 3));
    EXPECT_FALSE(map.find(Map64::kInvalidKey));
    EXPECT_EQ(map.getCount(), 0u);
    Map32 map32;
    EXPECT_FALSE(map32.insert(0xFFFFFFFFu, 3));
}

TEST(StableDynHandleHashMap, ExistingKeyKeepsItsFirstValue) {
    Map64 map;
    EXPECT_TRUE(map.insert(42, 1));
    EXPECT_FALSE(map.insert(42, 2));
    auto at = map.find(42);
    ASSERT_TRUE(at);
    EXPECT_EQ(map.valueAt(*at), 1);
    EXPECT_EQ(map.getCount(), 1u);
}

TEST(StableDynHandleHashMap, GrowsBeforeReachingThreeQuartersLoad) {
    {
        SCOPED_TRACE("{256, 16}");
        Map64 map;
        for (uint64_t k = 0; k < 192; ++k) ASSERT_TRUE(map.insert(k * 31 + 5, static_cast<uint16_t>(k)));
        EXPECT_EQ(map.getBucketCount(), 256u);
        ASSERT_TRUE(map.insert(100000, 1));
        EXPECT_EQ(map.getBucketCount(), 512u);
        for (uint64_t k = 0; k < 192; ++k) {
            auto at = map.find(k * 31 + 5);
            ASSERT_TRUE(at) << k;
            EXPECT_EQ(map.valueAt(*at), k);
        }
    }
    {
        SCOPED_TRACE("{64, 16}");
        SmallMap map;
        for (uint64_t k = 0; k < 48; ++k) ASSERT_TRUE(map.insert(k, 0));
        EXPECT_EQ(map.getBucketCount(), 64u);
        ASSERT_TRUE(map.insert(1000, 0));
        EXPECT_EQ(map.getBucketCount(), 128u);
    }
}

TEST(StableDynHandleHashMap, FullTableAtMaximumRefusesInserts) {
    TinyMap map;  // at most 8 buckets
    for (uint32_t k = 0; k < 8; ++k) EXPECT_TRUE(map.insert(k, k));
    EXPECT_EQ(map.getBucketCount(), 8u);
    EXPECT_FALSE(map.insert(100, 1));
    for (uint32_t k = 0; k < 8; ++k) EXPECT_TRUE(map.find(k)) << k;
    EXPECT_FALSE(map.find(100));  // a full circle finds nothing
}

TEST(StableDynHandleHashMap, RemovalFromAFullTableEndsAndKeepsTheOthersFindable) {
    // A full table has no empty bucket to end the backward shift: the walk
    // must stop when it comes back round to the hole.
    for (uint32_t removed = 0; removed < 8; ++removed) {
        SCOPED_TRACE(removed);
        TinyMap map;
        for (uint32_t k = 0; k < 8; ++k) ASSERT_TRUE(map.insert(k, k + 10));
        ASSERT_EQ(map.getCount(), 8u);
        map.removeIndex(*map.find(removed));
        EXPECT_EQ(map.getCount(), 7u);
        EXPECT_FALSE(map.find(removed));
        for (uint32_t k = 0; k < 8; ++k) {
            if (k == removed) continue;
            auto at = map.find(k);
            ASSERT_TRUE(at) << k;
            EXPECT_EQ(map.valueAt(*at), k + 10);
        }
        EXPECT_TRUE(map.insert(100, 1)) << "the freed bucket takes a new key";
    }
}

TEST(StableDynHandleHashMap, BackwardShiftKeepsCollidingKeysFindable) {
    Map64 map;
    const auto keys = keysWithHome<Map64, uint64_t>(map, 10, 3);
    for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(map.insert(keys[i], static_cast<uint16_t>(i)));
    EXPECT_EQ(map.find(keys[0]), 10u);
    EXPECT_EQ(map.find(keys[1]), 11u);
    EXPECT_EQ(map.find(keys[2]), 12u);
    map.removeIndex(10);
    EXPECT_FALSE(map.find(keys[0]));
    EXPECT_EQ(map.find(keys[1]), 10u);
    EXPECT_EQ(map.find(keys[2]), 11u);
    EXPECT_FALSE(map.isOccupied(12));
    EXPECT_EQ(map.valueAt(12), Map64::kInvalidHandle);
    EXPECT_EQ(map.getCount(), 2u);
}

TEST(StableDynHandleHashMap, RemovalAcrossTheWrapMovesEntriesBack) {
    Map64 map;
    const uint64_t last = map.getBucketCount() - 1;
    const auto atLast = keysWithHome<Map64, uint64_t>(map, last, 2);
    const auto atZero = keysWithHome<Map64, uint64_t>(map, 0, 1);
    ASSERT_TRUE(map.insert(atLast[0], 1));
    ASSERT_TRUE(map.insert(atLast[1], 2));  // wraps to bucket 0
    ASSERT_TRUE(map.insert(atZero[0], 3));  // pushed to bucket 1
    EXPECT_EQ(map.find(atLast[1]), 0u);
    EXPECT_EQ(map.find(atZero[0]), 1u);
    map.removeIndex(last);
    EXPECT_EQ(map.find(atLast[1]), last);
    EXPECT_EQ(map.find(atZero[0]), 0u);  // its home is 0: it moves into the freed bucket
    EXPECT_FALSE(map.isOccupied(1));
}

TEST(StableDynHandleHashMap, MatchesAReferenceMapUnderRandomEdits) {
    Map32 map;
    std::map<uint32_t, uint16_t> reference;
    std::mt19937 rng(1234);
    for (int step = 0; step < 40000; ++step) {
        const uint32_t key = rng() % 3000;
        if (rng() % 3 == 0) {
            auto at = map.find(key);
            ASSERT_EQ(at.has_value(), reference.count(key) == 1) << step;
            if (at) {
                map.removeIndex(*at);
                reference.erase(key);
            }
        } else {
            const uint16_t value = static_cast<uint16_t>(rng());
            const bool inserted = map.insert(key, value);
            ASSERT_EQ(inserted, reference.emplace(key, value).second) << step;
        }
    }
    EXPECT_EQ(map.getCount(), reference.size());
    for (const auto& [key, value] : reference) {
        auto at = map.find(key);
        ASSERT_TRUE(at) << key;
        EXPECT_EQ(map.valueAt(*at), value);
    }
}

TEST(StableDynHandleHashMap, RehashAndClearKeepTheBucketArrays) {
    Map64 map;
    for (uint64_t k = 1; k <= 100; ++k) map.insert(k * 1000003, static_cast<uint16_t>(k));
    std::map<uint64_t, uint16_t> before;
    map.forEach([&](uint64_t, uint64_t key, uint16_t value) { before[key] = value; });
    map.rehash(4096);
    std::map<uint64_t, uint16_t> after;
    map.forEach([&](uint64_t, uint64_t key, uint16_t value) { after[key] = value; });
    EXPECT_EQ(before, after);
    EXPECT_EQ(before.size(), 100u);
    map.clear();
    EXPECT_EQ(map.getCount(), 0u);
    EXPECT_EQ(map.getBucketCount(), 4096u);
    EXPECT_FALSE(map.find(1000003));
    EXPECT_TRUE(map.insert(1000003, 9));
}
