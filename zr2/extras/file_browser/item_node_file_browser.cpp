#include "file_browser/item_node_file_browser.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// gcc says so with a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZR_NODE_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_NODE_POOL_BYPASS 1
#endif
#endif

namespace zr {

namespace {

constexpr size_t kNodesPerChunk = 1024;

union NodeSlot {
    NodeSlot* next;
    alignas(ItemNodeFileBrowser) unsigned char bytes[sizeof(ItemNodeFileBrowser)];
};

// Chunks live as long as the process; freed slots are reused first.
class NodePool {
public:
    void* take() {
#ifdef ZR_NODE_POOL_BYPASS
        // Under the address sanitizer every node is its own allocation, so
        // that a node used after it was freed is caught.
        if (void* p = std::malloc(sizeof(NodeSlot))) return p;
        throw std::bad_alloc();
#else
        std::lock_guard<std::mutex> lock(mutex);
        if (freeList != nullptr) return std::exchange(freeList, freeList->next);
        if (chunks.empty() || used == kNodesPerChunk) {
            auto* chunk = static_cast<NodeSlot*>(std::malloc(sizeof(NodeSlot) * kNodesPerChunk));
            if (chunk == nullptr) throw std::bad_alloc();
            chunks.push_back(chunk);
            used = 0;
        }
        return &chunks.back()[used++];
#endif
    }
    void give(void* p) {
#ifdef ZR_NODE_POOL_BYPASS
        std::free(p);
#else
        std::lock_guard<std::mutex> lock(mutex);
        auto* slot = static_cast<NodeSlot*>(p);
        slot->next = freeList;
        freeList = slot;
#endif
    }

private:
    std::mutex mutex;
    std::vector<NodeSlot*> chunks;
    size_t used = 0;
    NodeSlot* freeList = nullptr;
};

NodePool& nodePool() {
    static NodePool* pool = new NodePool();
    return *pool;
}

} // namespace

void* ItemNodeFileBrowser::operator new(size_t) {
    return nodePool().take();
}

void ItemNodeFileBrowser::operator delete(void* p) noexcept {
    if (p != nullptr) nodePool().give(p);
}

ItemNodeFileBrowser* ItemNodeFileBrowser::childAt(int32_t row) const {
    if (row < 0) return nullptr;
    if (row < dirs.getCount()) return dirs.get(row);
    row -= dirs.getCount();
    return row < files.getCount() ? files.get(row) : nullptr;
}

int32_t ItemNodeFileBrowser::rowOf(const ItemNodeFileBrowser* child) const {
    if (child == nullptr) return -1;
    if (const int32_t r = dirs.find(child); r >= 0) return r;
    const int32_t r = files.find(child);
    return r >= 0 ? dirs.getCount() + r : -1;
}

} // namespace zr
