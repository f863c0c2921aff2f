#include "qk/container/list_backend.h"

#include "qk/core/memory.h"

#include <cstdlib>

namespace qk {

namespace {

constexpr int32_t kInitialCapacity = 4;
constexpr int32_t kMaxCapacity = 0x7FFFFFFF;

// Doubles up to 2^30, then jumps to the largest signed 32-bit count.
// Returns 0 when the list cannot grow any further.
int32_t nextCapacity(int32_t capacity) {
    if (capacity <= 0) return kInitialCapacity;
    if (capacity < 0x40000000) return capacity * 2;
    if (capacity < kMaxCapacity) return kMaxCapacity;
    return 0;
}

} // namespace

bool ListBackend::resizeBlock(int32_t capacity) {
    const size_t bytes = sizeof(Header) + static_cast<size_t>(capacity) * sizeof(void*);
    void* block = std::realloc(data, bytes);
    if (block == nullptr) return false;
    const bool isNew = data == nullptr;
    data = block;
    Header* h = header();
    if (isNew) h->count = 0;
    h->capacity = capacity;
    h->items = reinterpret_cast<void**>(h + 1);
    return true;
}

bool ListBackend::growIfNeeded() {
    if (data == nullptr) return resizeBlock(kInitialCapacity);
    const Header* h = header();
    if (h->count < h->capacity) return true;
    const int32_t capacity = nextCapacity(h->capacity);
    if (capacity == 0) return false;
    return resizeBlock(capacity);
}

bool ListBackend::add(void* item) {
    if (!growIfNeeded()) return false;
    Header* h = header();
    h->items[h->count++] = item;
    return true;
}

bool ListBackend::add(void* item, int32_t index) {
    if (!growIfNeeded()) return false;
    Header* h = header();
    if (index < h->count) {
        qk::memMove(h->items + index + 1, h->items + index, static_cast<size_t>(h->count - index) * sizeof(void*));
    }
    h->items[index] = item;
    ++h->count;
    return true;
}

void* ListBackend::remove(int32_t index) {
    Header* h = header();
    void* item = h->items[index];
    const int32_t after = h->count - index - 1;
    if (after > 0) qk::memMove(h->items + index, h->items + index + 1, static_cast<size_t>(after) * sizeof(void*));
    --h->count;
    return item;
}

void* ListBackend::removeFast(int32_t index) {
    Header* h = header();
    void* item = h->items[index];
    h->items[index] = h->items[h->count - 1];
    --h->count;
    return item;
}

void ListBackend::removeAll() {
    std::free(data);
    data = nullptr;
}

void ListBackend::swap(int32_t i, int32_t j) {
    void** items = header()->items;
    void* tmp = items[i];
    items[i] = items[j];
    items[j] = tmp;
}

int32_t ListBackend::find(const void* item) const {
    const int32_t n = getCount();
    for (int32_t i = 0; i < n; ++i) {
        if (header()->items[i] == item) return i;
    }
    return -1;
}

bool ListBackend::reserve(int32_t n) {
    if (data == nullptr ? n <= 0 : header()->capacity >= n) return true;
    return resizeBlock(n);
}

} // namespace qk
