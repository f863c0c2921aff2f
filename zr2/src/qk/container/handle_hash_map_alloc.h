#pragma once

#include "qk/container/handle_allocator.h"

#include <bit>
#include <cstdint>
#include <type_traits>

namespace qk {

// A handle allocator of N handles combined with a small fixed hash table
// (three buckets for every two handles) that files each handle under a key.
// Keys are only ever added: the owner fills it during its life. All storage
// lives inside the owner. One owner thread.
template <uint16_t N, typename K>
class HandleHashMapAllocT {
    static_assert(std::is_same_v<K, uint32_t>, "keys are 32-bit hashes");

public:
    static constexpr uint32_t kBucketCount = 3u * N / 2u;

    HandleHashMapAllocT() {
        for (uint16_t& h : bucketHandles) h = kInvalidHandle;
    }

    // xxHash32's lane step on a zero accumulator, taken modulo the buckets.
    static uint32_t bucketOf(K key) {
        uint32_t x = key * 0x85EBCA77u;
        x = std::rotl(x, 13);
        x *= 0x9E3779B1u;
        return x % kBucketCount;
    }

    // The new handle filed under key; kInvalidHandle when no handle is free,
    // the key is already filed, or no bucket is empty (nothing changes then).
    uint16_t insert(K key) {
        const uint16_t h = handles.alloc();
        if (h == kInvalidHandle) return kInvalidHandle;
        const uint32_t start = bucketOf(key);
        uint32_t bucket = start;
        do {
            if (bucketHandles[bucket] == kInvalidHandle) {
                keys[bucket] = key;
                bucketHandles[bucket] = h;
                ++entryCount;
                return h;
            }
            if (keys[bucket] == key) break;
            bucket = bucket + 1 == kBucketCount ? 0 : bucket + 1;
        } while (bucket != start);
        handles.free(h);
        return kInvalidHandle;
    }

    uint16_t find(K key) const {
        const uint32_t start = bucketOf(key);
        uint32_t bucket = start;
        do {
            if (bucketHandles[bucket] == kInvalidHandle) return kInvalidHandle;
            if (keys[bucket] == key) return bucketHandles[bucket];
            bucket = bucket + 1 == kBucketCount ? 0 : bucket + 1;
        } while (bucket != start);
        return kInvalidHandle;
    }

    uint32_t getCount() const { return entryCount; }
    uint32_t getBucketCount() const { return bucketCount; }
    const HandleAllocatorT<N>& getHandles() const { return handles; }

private:
    uint32_t bucketCount = kBucketCount;
    uint32_t entryCount = 0;
    K keys[kBucketCount] = {};
    uint16_t bucketHandles[kBucketCount];
    HandleAllocatorT<N> handles;
};

} // namespace qk
