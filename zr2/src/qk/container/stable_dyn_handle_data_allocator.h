#pragma once

#include "qk/container/block_config.h"
#include "qk/container/stable_dynamic_array.h"

#include <cstdint>
#include <new>
#include <type_traits>

namespace qk {

// Pool of T addressed by small handles. An object keeps its handle and its
// address from alloc to free; freed handles are reused last freed, first
// given out. Slots without a live handle hold zero bytes. Exhaustion gives
// kInvalidHandle. free, destroyDataAt and element access do not check their
// handle: callers holding possibly stale handles test isValid first.
// One owner thread.
template <typename T, typename H, BlockConfig Config, bool Constructs = true>
class StableDynHandleDataAllocator {
    static_assert(Constructs, "only pools that construct their elements exist");
    static_assert(std::is_unsigned_v<H> && sizeof(H) == 2, "handles are 16-bit");

public:
    static constexpr H kInvalidHandle = static_cast<H>(0xFFFF);
    // Largest number of live handles; 0xFFFF is never given out.
    static constexpr uint64_t kMaxHandles = (Config.capacity() < 65536 ? Config.capacity() : 65536) - 1;

    StableDynHandleDataAllocator() { reserve(Config.firstBlockSize); }
    StableDynHandleDataAllocator(const StableDynHandleDataAllocator& other) { *this = other; }
    ~StableDynHandleDataAllocator() { destroyAllData(); }

    H alloc() {
        if (size >= getCapacity()) {
            if (size >= kMaxHandles) return kInvalidHandle;
            reserve(nextCapacity());
        }
        const H h = handles[size];
        positions[h] = size;
        ++size;
        ::new (static_cast<void*>(&data[h])) T();
        return h;
    }

    void free(H h) {
        destroyDataAt(h);
        const H position = positions[h];
        --size;
        const H moved = handles[size];
        handles[size] = h;
        positions[moved] = position;
        handles[position] = moved;
    }

    void reserve(uint64_t n) {
        if (n > kMaxHandles) n = kMaxHandles;
        const uint64_t current = getCapacity();
        if (n <= current) return;
        handles.growFilled(n, 0);
        positions.growFilled(n, 0xFF);
        data.growFilled(n, 0);
        for (uint64_t i = current; i < n; ++i) handles[i] = static_cast<H>(i);
    }

    void destroyDataAt(H h) {
        if constexpr (!std::is_trivially_destructible_v<T>) data[h].~T();
        memSet(&data[h], 0, sizeof(T));
    }

    void destroyAllData() {
        if (size == 0) return;
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (uint64_t i = 0; i < size; ++i) data[handles[i]].~T();
        }
        data.memsetZero();
    }

    // Frees every handle at once without running destructors: for owners
    // whose elements hold nothing to release (the handle trees' links).
    void resetHandles() {
        data.memsetZero();
        size = 0;
        const uint64_t capacity = getCapacity();
        for (uint64_t i = 0; i < capacity; ++i) {
            handles[i] = static_cast<H>(i);
            positions[i] = kInvalidHandle;
        }
    }

    bool isValid(H h) const {
        if (h >= handles.size()) return false;
        const H position = positions[h];
        return position < size && handles[position] == h;
    }

    T& operator[](H h) { return data[h]; }
    const T& operator[](H h) const { return data[h]; }

    H getSize() const { return size; }
    uint64_t getCapacity() const { return handles.size() < kMaxHandles ? handles.size() : kMaxHandles; }
    // Live handles are positions 0 .. getSize()-1, in no guaranteed order.
    H getLiveHandle(H position) const { return handles[position]; }

    StableDynHandleDataAllocator& operator=(const StableDynHandleDataAllocator& other) {
        if (this == &other) return *this;
        destroyAllData();
        reserve(other.getCapacity());
        size = other.size;
        handles = other.handles;
        positions = other.positions;
        // Elements are copied with T's own copy so that shared resources are
        // not owned twice; free slots stay zero bytes.
        for (uint64_t i = 0; i < size; ++i) {
            const H h = handles[i];
            ::new (static_cast<void*>(&data[h])) T(other.data[h]);
        }
        return *this;
    }

private:
    uint64_t nextCapacity() const {
        const uint64_t current = getCapacity();
        if (current == 0) return Config.firstBlockSize;
        using Handles = StableDynamicArray<H, Config>;
        const uint32_t lastBlock = Handles::locate(current - 1).block;
        const uint64_t heldByBlocks = uint64_t{Config.firstBlockSize} << lastBlock;
        uint64_t next = 2 * heldByBlocks;
        if (next > Config.capacity()) next = Config.capacity();
        return next < kMaxHandles ? next : kMaxHandles;
    }

    H size = 0;
    StableDynamicArray<H, Config> handles;
    StableDynamicArray<H, Config> positions;
    StableDynamicArray<T, Config, InitMode::ZeroFilled> data;
};

} // namespace qk
