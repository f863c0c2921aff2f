#include "zr/graphics/image/pixel_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZR_PIXEL_PAGES_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_PIXEL_PAGES_FROM_SANITIZER 1
#endif
#endif
#if defined(ZR_PIXEL_PAGES_FROM_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace zr {

namespace {

// Blocks from this size on are mapped: the size of the C library's own
// first threshold, below which its arenas serve every thread well.
constexpr size_t kMappedFrom = 128 * 1024;

size_t pageSize() {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

// A block mapped on its own, and how many bytes it may hold.
struct Pages {
    void* block = nullptr;
    size_t length = 0;
};

#if defined(ZR_PIXEL_PAGES_FROM_SANITIZER)
// Under AddressSanitizer the pages come from its allocator instead, exactly
// as long as asked and a poisoned page into a block it gave: it checks their
// bounds, reports them when they leak, and refuses one handed to free() as
// the C library refuses a mapping. Everything else takes the same paths.
Pages mapPages(size_t bytes) {
    void* base = nullptr;
    if (bytes > SIZE_MAX - pageSize() || posix_memalign(&base, pageSize(), pageSize() + bytes) != 0) return {};
    ASAN_POISON_MEMORY_REGION(base, pageSize());
    return {static_cast<char*>(base) + pageSize(), bytes};
}

void unmapPages(Pages pages) {
    void* base = static_cast<char*>(pages.block) - pageSize();
    ASAN_UNPOISON_MEMORY_REGION(base, pageSize());
    std::free(base);
}

Pages remapPages(Pages pages, size_t bytes) {
    const Pages moved = mapPages(bytes);
    if (moved.block == nullptr) return {};
    std::memcpy(moved.block, pages.block, std::min(pages.length, bytes));
    unmapPages(pages);
    return moved;
}

// The table keeps addresses inverted, so that the leak check does not take
// its entries for references to the blocks.
constexpr uintptr_t kKeyMask = ~uintptr_t{0};
#else
size_t pageRounded(size_t bytes) {
    return (bytes + pageSize() - 1) / pageSize() * pageSize();
}

Pages mapPages(size_t bytes) {
    if (bytes > SIZE_MAX - pageSize()) return {};
    const size_t length = pageRounded(bytes);
    void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return {};
    return {block, length};
}

void unmapPages(Pages pages) {
    munmap(pages.block, pages.length);
}

Pages remapPages(Pages pages, size_t bytes) {
    if (bytes > SIZE_MAX - pageSize()) return {};
    const size_t length = pageRounded(bytes);
    void* block = mremap(pages.block, pages.length, length, MREMAP_MAYMOVE);
    if (block == MAP_FAILED) return {};
    return {block, length};
}

constexpr uintptr_t kKeyMask = 0;
#endif

// Only a page-aligned address can be a mapped block; the others skip the
// lock.
bool mayBeMapped(const void* block) {
    return reinterpret_cast<uintptr_t>(block) % pageSize() == 0;
}

// The mapped blocks, sorted by address, in a table of fixed size: it takes
// no memory from the heap and has nothing to undo when the library is
// unloaded, and a bitmap freed in a static destructor still finds it. When
// it is full, large blocks come from malloc like small ones.
class MappedBlocks {
public:
    // False when the table is full.
    bool add(Pages pages) {
        std::lock_guard hold(lock_);
        return insert(pages);
    }

    // The block's entry, taken out of the table; none for a block not in it.
    Pages take(const void* block) {
        std::lock_guard hold(lock_);
        const size_t i = indexOf(block);
        if (i == count_) return {};
        const Pages found = pagesAt(i);
        erase(i);
        return found;
    }

    Pages find(const void* block) {
        std::lock_guard hold(lock_);
        const size_t i = indexOf(block);
        return i == count_ ? Pages{} : pagesAt(i);
    }

    // The block made able to hold `bytes`, perhaps moved; none, with the
    // block left as it was, when the system refuses. Held under the lock
    // throughout, so that no other thread sees the old or the new address
    // before the table says what it is.
    Pages remap(const void* block, size_t bytes) {
        std::lock_guard hold(lock_);
        const size_t i = indexOf(block);
        if (i == count_) return {};
        const Pages moved = remapPages(pagesAt(i), bytes);
        if (moved.block == nullptr) return {};
        erase(i);
        insert(moved);
        return moved;
    }

private:
    static constexpr size_t kCapacity = 4096;

    struct Entry {
        uintptr_t key = 0;
        size_t length = 0;
    };

    static uintptr_t keyOf(const void* block) { return reinterpret_cast<uintptr_t>(block) ^ kKeyMask; }

    Pages pagesAt(size_t i) const {
        return {reinterpret_cast<void*>(entries_[i].key ^ kKeyMask), entries_[i].length};
    }

    // Where an entry for the key is or would go.
    size_t lowerBound(uintptr_t key) const {
        const Entry* at = std::lower_bound(entries_, entries_ + count_, key,
                                           [](const Entry& entry, uintptr_t k) { return entry.key < k; });
        return size_t(at - entries_);
    }

    // The entry of the block, or count_.
    size_t indexOf(const void* block) const {
        const uintptr_t key = keyOf(block);
        const size_t i = lowerBound(key);
        return i < count_ && entries_[i].key == key ? i : count_;
    }

    bool insert(Pages pages) {
        if (count_ == kCapacity) return false;
        const uintptr_t key = keyOf(pages.block);
        Entry* at = entries_ + lowerBound(key);
        std::copy_backward(at, entries_ + count_, entries_ + count_ + 1);
        *at = {key, pages.length};
        ++count_;
        return true;
    }

    void erase(size_t i) {
        std::copy(entries_ + i + 1, entries_ + count_, entries_ + i);
        --count_;
    }

    std::mutex lock_;
    size_t count_ = 0;
    Entry entries_[kCapacity] = {};
};

constinit MappedBlocks mappedBlocks;

Pages mappedEntry(const void* block) {
    return mayBeMapped(block) ? mappedBlocks.find(block) : Pages{};
}

// A block of its own pages; null when the system or the table refuses.
void* mapped(size_t bytes) {
    const Pages pages = mapPages(bytes);
    if (pages.block == nullptr) return nullptr;
    if (mappedBlocks.add(pages)) return pages.block;
    unmapPages(pages);
    return nullptr;
}

// The block's first `kept` bytes in a new block of `bytes`, the old one
// freed.
void* moved(void* block, size_t kept, size_t bytes) {
    void* fresh = pixelAlloc(bytes);
    if (fresh == nullptr) return nullptr;
    std::memcpy(fresh, block, std::min(kept, bytes));
    pixelFree(block);
    return fresh;
}

} // namespace

void* pixelAlloc(size_t bytes) {
    if (bytes >= kMappedFrom)
        if (void* block = mapped(bytes)) return block;
    return std::malloc(std::max<size_t>(bytes, 1));
}

void* pixelRealloc(void* block, size_t bytes) {
    if (block == nullptr) return pixelAlloc(bytes);
    const Pages pages = mappedEntry(block);
    if (pages.block == nullptr) {
        if (bytes < kMappedFrom) return std::realloc(block, std::max<size_t>(bytes, 1));
        return moved(block, malloc_usable_size(block), bytes);
    }
    if (bytes < kMappedFrom) return moved(block, pages.length, bytes);
    if (bytes <= pages.length) return block;
    return mappedBlocks.remap(block, bytes).block;
}

void pixelFree(void* block) {
    if (block == nullptr) return;
    const Pages pages = mayBeMapped(block) ? mappedBlocks.take(block) : Pages{};
    if (pages.block != nullptr)
        unmapPages(pages);
    else
        std::free(block);
}

void* pixelToHeap(void* block) {
    const Pages pages = block != nullptr ? mappedEntry(block) : Pages{};
    if (pages.block == nullptr) return block;
    void* copy = std::malloc(std::max<size_t>(pages.length, 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, block, pages.length);
    pixelFree(block);
    return copy;
}

} // namespace zr
