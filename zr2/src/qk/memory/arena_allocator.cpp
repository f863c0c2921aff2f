#include "qk/memory/arena_allocator.h"

#include "qk/core/memory.h"

#include <cstdlib>

namespace qk {

namespace {

// Far beyond any real request, and small enough that header, alignment gap
// and block header arithmetic cannot wrap.
constexpr uint64_t kMaxRequest = uint64_t{1} << 60;
constexpr uint64_t kMaxAlignment = uint64_t{1} << 30;

constexpr uint64_t alignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

uint64_t effectiveAlignment(size_t alignment) {
    return alignment > 8 ? alignment : 8;
}

struct Placement {
    uint64_t headerOffset;
    uint64_t dataOffset;  // from the header
    uint64_t span;
};

// Where an allocation of size bytes would go in block, counted from the
// block's data start; addresses matter for alignment, offsets for capacity.
Placement place(const ArenaAllocator::Block* block, uint64_t size, uint64_t alignment) {
    const uint64_t base = reinterpret_cast<uintptr_t>(block->data);
    const uint64_t headerOffset = alignUp(block->used, 8);
    const uint64_t headerAddress = base + headerOffset;
    const uint64_t minimumData = headerAddress + sizeof(ArenaAllocator::AllocationHeader) + sizeof(void*);
    const uint64_t dataAddress = alignUp(minimumData, alignment);
    return {headerOffset, dataAddress - headerAddress, dataAddress + size - headerAddress};
}

} // namespace

void arena_allocation_failed() {
    std::abort();
}

ArenaAllocator::ArenaAllocator(uint64_t size) : blockSize(size != 0 ? size : kDefaultBlockSize) {
    first = allocateBlock(blockSize);
    first->next = nullptr;
    current = first;
}

ArenaAllocator::ArenaAllocator(ArenaAllocator&& other) noexcept {
    *this = static_cast<ArenaAllocator&&>(other);
}

ArenaAllocator& ArenaAllocator::operator=(ArenaAllocator&& other) noexcept {
    if (this == &other) return *this;
    releaseAll();
    current = other.current;
    first = other.first;
    spare = other.spare;
    top = other.top;
    blockSize = other.blockSize;
    live = other.live;
    spareCount = other.spareCount;
    recycle = other.recycle;
    other.current = other.first = other.spare = nullptr;
    other.top = nullptr;
    other.live = 0;
    other.spareCount = 0;
    other.recycle = false;
    return *this;
}

ArenaAllocator::~ArenaAllocator() {
    releaseAll();
}

void ArenaAllocator::releaseAll() {
    if (first != nullptr) reset();
    while (spare != nullptr) {
        Block* following = spare->next;
        freeBlock(spare);
        spare = following;
    }
    spareCount = 0;
    freeBlock(first);
    first = current = nullptr;
}

ArenaAllocator::Block* ArenaAllocator::allocateBlock(uint64_t minimum) {
    const uint64_t capacity = minimum > blockSize ? minimum : blockSize;
    if (recycle) {
        if (Block* reused = takeSpare(capacity)) return reused;
    }
    if (capacity > kMaxRequest) arena_allocation_failed();
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + capacity));
    if (block == nullptr) arena_allocation_failed();
    block->data = reinterpret_cast<uint8_t*>(block + 1);
    block->capacity = capacity;
    block->used = 0;
    block->next = nullptr;
    return block;
}

ArenaAllocator::Block* ArenaAllocator::takeSpare(uint64_t minimum) {
    for (Block** link = &spare; *link != nullptr; link = &(*link)->next) {
        Block* block = *link;
        if (block->capacity < minimum) continue;
        *link = block->next;
        block->used = 0;
        block->next = nullptr;
        --spareCount;
        return block;
    }
    return nullptr;
}

void ArenaAllocator::freeBlock(Block* block) {
    std::free(block);
}

void* ArenaAllocator::alloc(size_t size, size_t alignment, bool zero) {
    if (size == 0) return nullptr;
    // The header keeps the data offset in 32 bits.
    if (size > kMaxRequest || alignment > kMaxAlignment) arena_allocation_failed();
    const uint64_t a = effectiveAlignment(alignment);
    Placement p = place(current, size, a);
    while (p.headerOffset + p.span > current->capacity) {
        Block* next = allocateBlock(p.span);
        next->next = current;
        current = next;
        p = place(current, size, a);
    }
    uint8_t* headerAddress = current->data + p.headerOffset;
    uint8_t* data = headerAddress + p.dataOffset;
    auto* header = reinterpret_cast<AllocationHeader*>(headerAddress);
    reinterpret_cast<AllocationHeader**>(data)[-1] = header;
    header->block = current;
    header->previous = top;
    header->span = p.span;
    header->size = size;
    header->dataOffset = static_cast<uint32_t>(p.dataOffset);
    header->freed = false;
    top = header;
    current->used = p.headerOffset + p.span;
    ++live;
    if (zero) qk::memSet(data, 0, size);
    return data;
}

ArenaAllocator::AllocationHeader* ArenaAllocator::getHeader(const void* ptr) {
    return reinterpret_cast<AllocationHeader* const*>(ptr)[-1];
}

void ArenaAllocator::free(void* ptr, bool zero) {
    if (ptr == nullptr) return;
    AllocationHeader* header = getHeader(ptr);
    header->freed = true;
    --live;
    if (zero) memSet(ptr, 0, header->size);
    if (header == top) reclaim();
}

void ArenaAllocator::tryRewind() {
    reclaim();
}

// Called on every free of the newest allocation, so the common case (no
// block empties) stays a short loop without further calls.
void ArenaAllocator::reclaim() {
    AllocationHeader* h = top;
    while (h != nullptr && h->freed) {
        Block* block = h->block;
        block->used = static_cast<uint64_t>(reinterpret_cast<uint8_t*>(h) - block->data);
        h = h->previous;
    }
    top = h;
    if (current != first && current->used == 0) releaseEmptyBlocks();
}

void ArenaAllocator::releaseBlock(Block* block) {
    if (recycle) {
        block->next = spare;
        spare = block;
        ++spareCount;
    } else {
        freeBlock(block);
    }
}

void ArenaAllocator::releaseEmptyBlocks() {
    while (current != first && current->used == 0) {
        Block* block = current;
        current = block->next;
        releaseBlock(block);
    }
}

void* ArenaAllocator::realloc(void* ptr, size_t size, size_t alignment, bool zero) {
    if (ptr == nullptr) return alloc(size, alignment, zero);
    if (size == 0) {
        free(ptr, zero);
        return nullptr;
    }
    if (size > kMaxRequest) arena_allocation_failed();
    AllocationHeader* header = getHeader(ptr);
    const uint64_t a = effectiveAlignment(alignment);
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (a - 1)) == 0;
    if (header == top && aligned) {
        Block* block = header->block;
        const uint64_t headerOffset = static_cast<uint64_t>(reinterpret_cast<uint8_t*>(header) - block->data);
        if (size <= header->size) {
            const uint64_t dropped = header->size - size;
            if (zero) qk::memSet(static_cast<uint8_t*>(ptr) + size, 0, dropped);
            header->span -= dropped;
            header->size = size;
            block->used = headerOffset + header->span;
            return ptr;
        }
        const uint64_t grow = size - header->size;
        if (block->used + grow <= block->capacity) {
            if (zero) qk::memSet(static_cast<uint8_t*>(ptr) + header->size, 0, grow);
            header->span += grow;
            header->size = size;
            block->used += grow;
            return ptr;
        }
    }
    const uint64_t oldSize = header->size;
    void* moved = alloc(size, alignment, zero);
    qk::memCopy(moved, ptr, oldSize < size ? oldSize : size);
    free(ptr, zero);
    return moved;
}

void ArenaAllocator::reset() {
    while (current != first) {
        Block* block = current;
        current = block->next;
        releaseBlock(block);
    }
    first->used = 0;
    top = nullptr;
    live = 0;
}

void ArenaAllocator::shrink() {
    while (spare != nullptr) {
        Block* following = spare->next;
        freeBlock(spare);
        spare = following;
    }
    spareCount = 0;
    while (current != first && current->used == 0) {
        Block* block = current;
        current = block->next;
        freeBlock(block);
    }
}

} // namespace qk
