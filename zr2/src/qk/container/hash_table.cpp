/*
 * Stores entries in a malloc'd array of bucket heads, each leading a singly linked list of
 * malloc'd items. Null buckets with zero counts is the one empty state, shared by new, moved-from
 * and cleared tables, and the next add allocates from it. add lets rehash size the array before it
 * picks a bucket, because the bucket depends on the current count. Clearing and destruction both
 * run through removeAllInternal, whose flag decides whether contents reach the virtual
 * deleteContent.
 */
#include "qk/container/hash_table.h"

#include <cstdlib>

namespace qk {

namespace {

// Allocation failure here is not recoverable for callers that never check,
// so it ends the process like the system allocator would.
void* allocOrAbort(size_t bytes) {
    void* p = std::malloc(bytes);
    if (p == nullptr) std::abort();
    return p;
}

} // namespace

HashTable::HashTable(HashTable&& other) noexcept
    : buckets(other.buckets), bucketCount(other.bucketCount), itemCount(other.itemCount) {
    other.buckets = nullptr;
    other.bucketCount = 0;
    other.itemCount = 0;
}

HashTable::~HashTable() {
    // A subclass's deleteContent is out of reach by now, so an owning subclass clears in its own
    // destructor and this pass then finds nothing.
    removeAllInternal(false);
}

void HashTable::deleteContent(void*) {}

void* HashTable::get(uint64_t key) const {
    if (buckets == nullptr) return nullptr;
    for (const Item* item = *bucketOf(key); item != nullptr; item = item->next) {
        if (item->key == key) return item->content;
    }
    return nullptr;
}

uint32_t HashTable::getNumSuitableBuckets() const {
    if (itemCount == 0) return 16;
    // From this count on, the doubling below would shift n to 0 and never end.
    if (itemCount >= 0x40000000u) return 0x80000000u;
    // Smallest power of two above twice the count: 16 items give 64 buckets.
    uint32_t n = 1;
    while (n <= 2 * itemCount) n <<= 1;
    return n;
}

// n must be a nonzero power of two, since n - 1 serves as the bit mask. Items are relinked, not
// reallocated.
bool HashTable::rehash(uint32_t n) {
    if (n == bucketCount) return true;
    Item** fresh = static_cast<Item**>(allocOrAbort(sizeof(Item*) * n));
    for (uint32_t i = 0; i < n; ++i) fresh[i] = nullptr;
    for (uint32_t b = 0; b < bucketCount; ++b) {
        Item* item = buckets[b];
        while (item != nullptr) {
            Item* following = item->next;
            Item** head = &fresh[static_cast<uint32_t>(item->key) & (n - 1)];
            item->next = *head;
            *head = item;
            item = following;
        }
    }
    std::free(buckets);
    buckets = fresh;
    bucketCount = n;
    return true;
}

bool HashTable::add(uint64_t key, void* content) {
    if (needRehash()) rehash(getNumSuitableBuckets());
    Item* item = static_cast<Item*>(allocOrAbort(sizeof(Item)));
    Item** head = bucketOf(key);
    item->key = key;
    item->content = content;
    item->next = *head;
    *head = item;
    ++itemCount;
    return true;
}

void* HashTable::remove(uint64_t key) {
    if (buckets == nullptr) return nullptr;
    // link addresses the pointer that leads to the item, so a head and a later item unlink alike.
    // Only the first match goes.
    for (Item** link = bucketOf(key); *link != nullptr; link = &(*link)->next) {
        Item* item = *link;
        if (item->key != key) continue;
        *link = item->next;
        --itemCount;
        void* content = item->content;
        std::free(item);
        return content;
    }
    return nullptr;
}

void HashTable::removeAllInternal(bool deleteContents) {
    for (uint32_t b = 0; b < bucketCount; ++b) {
        Item* item = buckets[b];
        while (item != nullptr) {
            Item* following = item->next;
            if (deleteContents) deleteContent(item->content);
            std::free(item);
            item = following;
        }
    }
    std::free(buckets);
    buckets = nullptr;
    bucketCount = 0;
    itemCount = 0;
}

void* HashTableIterator::getNextContent() {
    const uint32_t count = table->bucketCount;
    if (bucket == count) return nullptr;
    if (current != nullptr) {
        if (current->next != nullptr) {
            current = current->next;
            return current->content;
        }
        // The chain is used up, so the search resumes one bucket on; at the end, bucket stays at
        // count and further calls keep returning null.
        if (++bucket == count) return nullptr;
    }
    for (; bucket < count; ++bucket) {
        current = table->buckets[bucket];
        if (current != nullptr) return current->content;
    }
    return nullptr;
}

} // namespace qk
