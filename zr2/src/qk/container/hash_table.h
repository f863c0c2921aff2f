#pragma once

#include <cstdint>

namespace qk {

// Chained hash table from pre-hashed 64-bit keys (ZRIDs, addresses) to
// untyped content. The table never hashes: the bucket is the key's low bits.
// Duplicate keys are kept; the newest entry shadows older ones. The table
// grows only in add and never shrinks. One thread only.
class HashTable {
public:
    HashTable() = default;
    HashTable(HashTable&& other) noexcept;
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    virtual ~HashTable();

    void* get(uint64_t key) const;
    bool add(uint64_t key, void* content);
    void* remove(uint64_t key);
    void removeAll() { removeAllInternal(false); }
    void deleteAll() { removeAllInternal(true); }
    bool rehash(uint32_t bucketCount);
    bool needRehash() const { return buckets == nullptr || itemCount >= bucketCount; }
    uint32_t getNumSuitableBuckets() const;

    uint32_t getBucketCount() const { return bucketCount; }
    uint32_t getCount() const { return itemCount; }

protected:
    virtual void deleteContent(void* content);
    void removeAllInternal(bool deleteContents);

private:
    friend class HashTableIterator;
    struct Item {
        uint64_t key;
        Item* next;
        void* content;
    };
    Item** bucketOf(uint64_t key) const { return &buckets[static_cast<uint32_t>(key) & (bucketCount - 1)]; }

    Item** buckets = nullptr;
    uint32_t bucketCount = 0;
    uint32_t itemCount = 0;
};

// Walks every content once: bucket by bucket, newest first within a bucket.
// The walk must not run across a growing add or a removal of its current item.
class HashTableIterator {
public:
    explicit HashTableIterator(const HashTable* table) : table(table) {}
    void* getNextContent();

private:
    const HashTable* table;
    const HashTable::Item* current = nullptr;
    uint32_t bucket = 0;
};

// Typed view; never deletes its contents.
template <typename T>
class HashTableOf : public HashTable {
public:
    T* get(uint64_t key) const { return static_cast<T*>(HashTable::get(key)); }
    bool add(uint64_t key, T* content) { return HashTable::add(key, content); }
    T* remove(uint64_t key) { return static_cast<T*>(HashTable::remove(key)); }
};

// Owns its contents: deleteAll and destruction delete every content as a T.
// A content handed back by remove belongs to the caller again.
template <typename T>
class HashTableAutoDeleteOf : public HashTableOf<T> {
public:
    HashTableAutoDeleteOf() = default;
    ~HashTableAutoDeleteOf() override { this->removeAllInternal(true); }

protected:
    void deleteContent(void* content) override { delete static_cast<T*>(content); }
};

} // namespace qk
