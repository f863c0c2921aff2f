#pragma once

#include "qk/container/block_config.h"
#include "qk/container/stable_dynamic_array.h"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace qk {

// Hash map from uint32_t/uint64_t keys to unsigned values, typically
// handles. Linear probing; erase shifts later entries back, so there are no
// tombstones. Keys and values sit in two StableDynamicArrays, which avoids one
// big reallocation on growth. ~0 is reserved as the empty key. The bucket
// count doubles when needed, up to Config's capacity, and never shrinks.
// Single-threaded.
template <typename K, typename V, BlockConfig Config>
class StableDynHandleHashMap {
    static_assert(std::is_same_v<K, uint32_t> || std::is_same_v<K, uint64_t>, "keys are 32 or 64-bit");
    static_assert(std::is_unsigned_v<V>, "values are unsigned integers");

public:
    static constexpr K kInvalidKey = static_cast<K>(~K{0});
    static constexpr V kInvalidHandle = static_cast<V>(~V{0});
    static constexpr uint64_t kMaxBuckets = Config.capacity();

    StableDynHandleHashMap() { grow(keys, values, Config.firstBlockSize); bucketCount = Config.firstBlockSize; }

    static uint64_t hash(K key) {
        if constexpr (sizeof(K) == 8) {
            uint64_t h = key;
            h ^= h >> 33;
            h *= 0xff51afd7ed558ccdULL;
            h ^= h >> 33;
            h *= 0xc4ceb9fe1a85ec53ULL;
            h ^= h >> 33;
            return h;
        } else {
            uint32_t h = key;
            h ^= h >> 16;
            h *= 0x85ebca6bU;
            h ^= h >> 13;
            h *= 0xc2b2ae35U;
            h ^= h >> 16;
            return h;
        }
    }
    uint64_t homeBucket(K key) const { return hash(key) % bucketCount; }

    std::optional<uint64_t> find(K key) const {
        if (key == kInvalidKey) return std::nullopt;
        uint64_t bucket = homeBucket(key);
        for (uint64_t probes = 0; probes < bucketCount; ++probes) {
            const K stored = keys[bucket];
            if (stored == key) return bucket;
            if (stored == kInvalidKey) return std::nullopt;
            bucket = nextBucket(bucket);
        }
        return std::nullopt;
    }

    // False for the invalid key, for a key already present (its value is
    // kept) and when no bucket is empty.
    bool insert(K key, V value) {
        if (key == kInvalidKey) return false;
        if (entryCount >= 3 * bucketCount / 4) {
            const uint64_t n = 2 * bucketCount < kMaxBuckets ? 2 * bucketCount : kMaxBuckets;
            if (n > bucketCount) rehash(n);
        }
        if (find(key)) return false;
        return place(key, value);
    }

    void removeIndex(uint64_t index) {
        --entryCount;
        uint64_t hole = index;
        // The hole counts as empty: in a full table (possible at the maximum
        // bucket count) the walk ends when it comes back round to it.
        for (uint64_t j = nextBucket(index); j != hole && keys[j] != kInvalidKey; j = nextBucket(j)) {
            const uint64_t home = homeBucket(keys[j]);
            // The entry may fill the hole unless its home lies cyclically in (hole, j].
            const bool homeBetween = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (homeBetween) continue;
            keys[hole] = keys[j];
            values[hole] = values[j];
            hole = j;
        }
        keys[hole] = kInvalidKey;
        values[hole] = kInvalidHandle;
    }

    void rehash(uint64_t n) {
        StableDynamicArray<K, Config> oldKeys(std::move(keys));
        StableDynamicArray<V, Config> oldValues(std::move(values));
        const uint64_t oldCount = bucketCount;
        bucketCount = n;
        entryCount = 0;
        grow(keys, values, n);
        for (uint64_t i = 0; i < oldCount; ++i) {
            if (oldKeys[i] != kInvalidKey) place(oldKeys[i], oldValues[i]);
        }
    }

    void clear() {
        fillAllOnes();
        entryCount = 0;
    }

    V valueAt(uint64_t bucket) const { return values[bucket]; }
    K keyAt(uint64_t bucket) const { return keys[bucket]; }
    bool isOccupied(uint64_t bucket) const { return keys[bucket] != kInvalidKey; }
    uint64_t getBucketCount() const { return bucketCount; }
    uint64_t getCount() const { return entryCount; }

    // Visits occupied buckets in index order: f(bucket, key, value).
    template <typename F>
    void forEach(F&& f) const {
        for (uint64_t i = 0; i < bucketCount; ++i) {
            if (keys[i] != kInvalidKey) f(i, keys[i], values[i]);
        }
    }

private:
    uint64_t nextBucket(uint64_t bucket) const { return bucket + 1 == bucketCount ? 0 : bucket + 1; }

    bool place(K key, V value) {
        uint64_t bucket = homeBucket(key);
        for (uint64_t probes = 0; probes < bucketCount; ++probes) {
            if (keys[bucket] == kInvalidKey) {
                keys[bucket] = key;
                values[bucket] = value;
                ++entryCount;
                return true;
            }
            bucket = nextBucket(bucket);
        }
        return false;
    }

    static void grow(StableDynamicArray<K, Config>& k, StableDynamicArray<V, Config>& v, uint64_t n) {
        k.growFilled(n, 0xFF);
        v.growFilled(n, 0xFF);
    }

    void fillAllOnes() {
        const uint64_t n = keys.size();
        for (uint64_t i = 0; i < n; ++i) {
            keys[i] = kInvalidKey;
            values[i] = kInvalidHandle;
        }
    }

    uint64_t bucketCount = 0;
    uint64_t entryCount = 0;
    StableDynamicArray<K, Config> keys;
    StableDynamicArray<V, Config> values;
};

} // namespace qk
