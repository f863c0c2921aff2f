#include "zr/graphics/image/pixel_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace zr {

namespace {

// Blocks from this size on are mapped: the size of the C library's own
// first threshold, below which its arenas serve every thread well. Under
// AddressSanitizer every block goes to its allocator, which checks them.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMappedFrom = SIZE_MAX;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kMappedFrom = SIZE_MAX;
#else
constexpr size_t kMappedFrom = 128 * 1024;
#endif
#else
constexpr size_t kMappedFrom = 128 * 1024;
#endif

// Before every block: how many bytes it may hold, and the length of its
// mapping (0 for a block from malloc). Two words keep the alignment.
struct Header {
    size_t usable;
    size_t mapped;
};
static_assert(sizeof(Header) == 16);

Header* headerOf(void* block) {
    return static_cast<Header*>(block) - 1;
}

size_t pageRounded(size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void* allocate(size_t bytes) {
    if (bytes > SIZE_MAX - sizeof(Header) - 65536) return nullptr;
    const size_t total = sizeof(Header) + bytes;
    Header* h = nullptr;
    size_t mapped = 0;
    if (bytes >= kMappedFrom) {
        mapped = pageRounded(total);
        void* m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return nullptr;
        h = static_cast<Header*>(m);
    } else {
        h = static_cast<Header*>(std::malloc(total));
        if (h == nullptr) return nullptr;
    }
    h->usable = mapped != 0 ? mapped - sizeof(Header) : bytes;
    h->mapped = mapped;
    return h + 1;
}

} // namespace

void* pixelAlloc(size_t bytes) {
    return allocate(bytes);
}

void* pixelRealloc(void* block, size_t bytes) {
    if (block == nullptr) return allocate(bytes);
    Header* h = headerOf(block);
    if (h->mapped == 0 && bytes < kMappedFrom) {
        auto* grown = static_cast<Header*>(std::realloc(h, sizeof(Header) + bytes));
        if (grown == nullptr) return nullptr;
        grown->usable = bytes;
        return grown + 1;
    }
    if (h->mapped != 0 && bytes <= h->usable && bytes >= kMappedFrom) return block;
    if (h->mapped != 0 && bytes >= kMappedFrom) {
        const size_t length = pageRounded(sizeof(Header) + bytes);
        void* m = mremap(h, h->mapped, length, MREMAP_MAYMOVE);
        if (m == MAP_FAILED) return nullptr;
        h = static_cast<Header*>(m);
        h->mapped = length;
        h->usable = length - sizeof(Header);
        return h + 1;
    }
    // From malloc to a mapping or back.
    void* moved = allocate(bytes);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, std::min(bytes, h->usable));
    pixelFree(block);
    return moved;
}

void pixelFree(void* block) {
    if (block == nullptr) return;
    Header* h = headerOf(block);
    if (h->mapped != 0)
        munmap(h, h->mapped);
    else
        std::free(h);
}

} // namespace zr
