#pragma once

#include <cstddef>
#include <cstdint>

namespace qk {

// Ends the process without a message; called when the system allocator
// cannot supply a block or a size cannot be represented.
[[noreturn]] void arena_allocation_failed();

// Bump allocator over big blocks for temporary data, best used stack-like.
// free() of the most recent allocation rewinds immediately; freeing an
// earlier one just flags it, and its space returns when the allocations
// above it are freed too. Empty blocks stay cached. Single-threaded, no locks.
class ArenaAllocator {
public:
    struct Block {
        uint8_t* data;
        uint64_t capacity;
        uint64_t used;
        Block* next;  // the block that was current before this one
    };

    struct AllocationHeader {
        Block* block;
        AllocationHeader* previous;
        uint64_t span;  // header start to end of the caller's bytes
        uint64_t size;
        uint32_t dataOffset;
        bool freed;
    };

    static constexpr uint64_t kDefaultBlockSize = 4096;

    explicit ArenaAllocator(uint64_t blockSize = 0);
    ArenaAllocator(const ArenaAllocator&) = delete;
    ArenaAllocator& operator=(const ArenaAllocator&) = delete;
    ArenaAllocator(ArenaAllocator&& other) noexcept;
    ArenaAllocator& operator=(ArenaAllocator&& other) noexcept;
    ~ArenaAllocator();

    void* alloc(size_t size, size_t alignment = 8, bool zero = false);
    void free(void* ptr, bool zero = false);
    void* realloc(void* ptr, size_t size, size_t alignment = 8, bool zero = false);
    static AllocationHeader* getHeader(const void* ptr);

    void tryRewind();
    void reset();
    void shrink();

    Block* allocateBlock(uint64_t minimum);
    static void freeBlock(Block* block);

    // Applies to blocks created from now on.
    void setBlockSize(uint64_t size) { blockSize = size != 0 ? size : kDefaultBlockSize; }
    uint64_t getBlockSize() const { return blockSize; }
    int64_t getLiveCount() const { return live; }
    int64_t getSpareCount() const { return spareCount; }
    const Block* getCurrentBlock() const { return current; }
    const Block* getFirstBlock() const { return first; }

private:
    void releaseAll();
    void releaseBlock(Block* block);
    void reclaim();
    void releaseEmptyBlocks();
    Block* takeSpare(uint64_t minimum);

    Block* current = nullptr;
    Block* first = nullptr;
    Block* spare = nullptr;
    AllocationHeader* top = nullptr;
    uint64_t blockSize = kDefaultBlockSize;
    int64_t live = 0;
    int64_t spareCount = 0;
    bool recycle = true;
};

} // namespace qk
