/*
 * Maps a growing index onto a small table of heap blocks, so that adding elements allocates a
 * further block and moves none. locate turns an index into a block and an offset, and both element
 * access and growth go through it; ensureSlot and ensureBlock allocate on demand. count is the
 * sole record of which elements are live. The mode decides who destroys them: in Constructed mode
 * the array does, in ZeroFilled mode the destructor releases just the memory.
 */
#pragma once

#include "qk/container/block_config.h"
#include "qk/core/memory.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace qk {

// Growable array whose elements never move: storage is Config.blockCount
// separate blocks, each twice the size of the one before, allocated on first use and
// kept until destruction. References stay valid until the element is
// removed. No bounds checks: owners keep indices below count and growth
// within the configuration's capacity. One thread at a time.
template <typename T, BlockConfig Config, InitMode Mode = InitMode::Constructed>
class StableDynamicArray {
    // locate splits an index with a shift and a mask, which equal division and remainder just for
    // powers of two.
    static_assert(std::has_single_bit(Config.firstBlockSize), "first block size must be a power of two");
    static_assert(Config.blockCount >= 1 && Config.blockCount <= 48, "unsupported block count");

public:
    static constexpr uint64_t kFirstBlockSize = Config.firstBlockSize;
    static constexpr uint32_t kBlockCount = Config.blockCount;
    static constexpr uint64_t kCapacity = Config.capacity();
    static constexpr int kShift = std::countr_zero(Config.firstBlockSize);

    struct Location {
        uint32_t block;
        uint64_t offset;
    };

    StableDynamicArray() = default;
    StableDynamicArray(const StableDynamicArray& other) { *this = other; }
    // Takes the other's blocks; the other is left empty without storage.
    StableDynamicArray(StableDynamicArray&& other) noexcept { swap(other); }
    StableDynamicArray& operator=(StableDynamicArray&& other) noexcept {
        if (this != &other) {
            // gone takes the other's blocks, then trades them for this array's old ones and
            // releases those at the end of the scope.
            StableDynamicArray gone(static_cast<StableDynamicArray&&>(other));
            swap(gone);
        }
        return *this;
    }
    void swap(StableDynamicArray& other) noexcept {
        const uint64_t n = count;
        count = other.count;
        other.count = n;
        for (uint32_t b = 0; b < kBlockCount; ++b) {
            T* block = blocks[b];
            blocks[b] = other.blocks[b];
            other.blocks[b] = block;
        }
    }
    // Elements go first, as finding them needs the blocks. In ZeroFilled mode the owner must
    // already have destroyed any that need it.
    ~StableDynamicArray() {
        if constexpr (Mode == InitMode::Constructed) destroyElements();
        for (T*& block : blocks) {
            releaseBlock(block);
            block = nullptr;
        }
    }

    static constexpr Location locate(uint64_t index) {
        // Blocks 0 and 1 both have the first size, so a plain shift finds them. With a first size
        // of 256, index 300 gives block 1, offset 44.
        if (index < 2 * kFirstBlockSize) return {static_cast<uint32_t>(index >> kShift), index & (kFirstBlockSize - 1)};
        // From block 2 on the sizes double, and the bit width of the quotient is the block number:
        // for index 700, 700 >> 8 is 2, its width is 2, and block 2 starts at 512, so the offset
        // is 188.
        const uint32_t block = static_cast<uint32_t>(std::bit_width(index >> kShift));
        // Owners stay within the capacity (see above). Saying so keeps the
        // optimiser from warning about blocks past the last on paths that
        // cannot run.
        if (block >= kBlockCount) __builtin_unreachable();
        return {block, index - blockStart(block)};
    }
    static constexpr uint64_t blockStart(uint32_t block) { return block == 0 ? 0 : kFirstBlockSize << (block - 1); }
    static constexpr uint64_t blockLength(uint32_t block) { return block == 0 ? kFirstBlockSize : kFirstBlockSize << (block - 1); }

    T& operator[](uint64_t index) {
        const Location at = locate(index);
        return blocks[at.block][at.offset];
    }
    const T& operator[](uint64_t index) const {
        const Location at = locate(index);
        return blocks[at.block][at.offset];
    }

    uint64_t size() const { return count; }
    bool empty() const { return count == 0; }
    bool hasBlock(uint32_t block) const { return blocks[block] != nullptr; }

    void push_back(const T& value) {
        // value may be an element of this array: a new block leaves existing ones in place. count
        // rises after construction, so a throwing copy constructor adds nothing.
        T* slot = ensureSlot(count);
        ::new (static_cast<void*>(slot)) T(value);
        ++count;
    }

    void pop_back() {
        // The array must not be empty. Lowering count first makes it the index of the element to
        // destroy; the block stays for reuse.
        --count;
        if constexpr (!std::is_trivially_destructible_v<T>) (*this)[count].~T();
    }

    void resize(uint64_t n) {
        while (count > n) pop_back();
        while (count < n) {
            ::new (static_cast<void*>(ensureSlot(count))) T();
            ++count;
        }
    }

    // Leaves count as it was; a caller that goes on using the array must reset it, as the copy
    // assignment does.
    void destroyElements() {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (uint64_t i = 0; i < count; ++i) (*this)[i].~T();
        }
    }

    // Raises count to n, filling every new element's bytes with pattern, one
    // block range at a time. For arrays of plain numbers and for zero-filled
    // storage whose owner constructs elements itself.
    void growFilled(uint64_t n, uint8_t pattern) {
        static_assert(Mode == InitMode::ZeroFilled || std::is_trivially_copyable_v<T>,
                      "byte filling only suits plain data or owner-managed storage");
        // With a first size of 256, growing from 200 to 600 fills 200 to 255, then 256 to 511,
        // then 512 to 599.
        while (count < n) {
            const Location at = locate(count);
            T* block = ensureBlock(at.block);
            const uint64_t end = blockStart(at.block) + blockLength(at.block);
            const uint64_t stop = n < end ? n : end;
            memSet(block + at.offset, pattern, static_cast<size_t>(stop - count) * sizeof(T));
            count = stop;
        }
    }

    // Zero-fills the bytes of the live elements; the count stays.
    void memsetZero() {
        forEachRange([](T* first, uint64_t n) { memSet(first, 0, static_cast<size_t>(n) * sizeof(T)); });
    }

    StableDynamicArray& operator=(const StableDynamicArray& other) {
        if (this == &other) return *this;
        if constexpr (Mode == InitMode::Constructed) destroyElements();
        count = 0;
        if (other.count == 0) return *this;
        // The last live index decides, not count: with 512 elements and a first size of 256, index
        // 511 is in block 1 while 512 would name block 2.
        const uint32_t lastBlock = locate(other.count - 1).block;
        for (uint32_t b = 0; b <= lastBlock; ++b) ensureBlock(b);
        if constexpr (std::is_trivially_copyable_v<T>) {
            count = other.count;
            for (uint32_t b = 0; b <= lastBlock; ++b) {
                const uint64_t start = blockStart(b);
                const uint64_t end = start + blockLength(b);
                const uint64_t stop = other.count < end ? other.count : end;
                memCopy(blocks[b], other.blocks[b], static_cast<size_t>(stop - start) * sizeof(T));
            }
        } else {
            static_assert(Mode == InitMode::Constructed, "owner-managed storage of non-trivial elements is copied by its owner");
            // push_back raises count one by one, so if a copy throws, count covers just the
            // elements already built.
            for (uint64_t i = 0; i < other.count; ++i) push_back(other[i]);
        }
        return *this;
    }

private:
    template <typename F>
    void forEachRange(F&& f) {
        if (count == 0) return;
        const uint32_t lastBlock = locate(count - 1).block;
        for (uint32_t b = 0; b <= lastBlock; ++b) {
            if (blocks[b] == nullptr) continue;
            const uint64_t start = blockStart(b);
            const uint64_t end = start + blockLength(b);
            f(blocks[b], (count < end ? count : end) - start);
        }
    }

    T* ensureSlot(uint64_t index) {
        const Location at = locate(index);
        return ensureBlock(at.block) + at.offset;
    }

    T* ensureBlock(uint32_t block) {
        if (blocks[block] != nullptr) return blocks[block];
        const size_t bytes = static_cast<size_t>(blockLength(block)) * sizeof(T);
        void* storage;
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            storage = ::operator new[](bytes, std::align_val_t(alignof(T)));
        } else {
            storage = ::operator new[](bytes);
        }
        if constexpr (Mode == InitMode::ZeroFilled) memSet(storage, 0, bytes);
        blocks[block] = static_cast<T*>(storage);
        return blocks[block];
    }

    // Frees raw memory without running destructors. The alignment test must match the one in
    // ensureBlock, because aligned storage needs the aligned delete.
    static void releaseBlock(T* block) {
        if (block == nullptr) return;
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            ::operator delete[](static_cast<void*>(block), std::align_val_t(alignof(T)));
        } else {
            ::operator delete[](static_cast<void*>(block));
        }
    }

    uint64_t count = 0;
    T* blocks[kBlockCount] = {};
};

} // namespace qk
