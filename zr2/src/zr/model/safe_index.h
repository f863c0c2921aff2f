#pragma once

#include "qk/container/link_list.h"
#include "zr/widget/item_index.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace zr {

class ItemSource;
struct RowInsertion;
struct RowRemoval;

// One tracked row of a source: shared by every SafeItemIndex on that row and
// linked under the entry of its parent row, so that a change of a parent's
// children finds the tracked children directly.
struct SafeIndexMapEntry : qk::Link {
    int32_t refCount = 0;
    ItemIndex index;
    qk::LinkList children;
    SafeIndexMapEntry* parent = nullptr;
    bool childrenSorted = true;

    SafeIndexMapEntry* firstChild() const { return static_cast<SafeIndexMapEntry*>(children.getHead()); }
    SafeIndexMapEntry* nextSibling() const { return static_cast<SafeIndexMapEntry*>(getNext()); }
};

// A row that stays named while its source changes: it shifts with inserted
// and removed siblings, follows its item through sorts and reads the invalid
// index once its row, an ancestor, or the whole source is gone.
class SafeItemIndex {
public:
    SafeItemIndex() = default;
    SafeItemIndex(const ItemIndex& index);
    explicit SafeItemIndex(SafeIndexMapEntry* entry);
    SafeItemIndex(const SafeItemIndex& other);
    SafeItemIndex(SafeItemIndex&& other) noexcept : entry(other.entry) { other.entry = nullptr; }
    ~SafeItemIndex() { reset(); }

    SafeItemIndex& operator=(const SafeItemIndex& other);
    SafeItemIndex& operator=(SafeItemIndex&& other) noexcept;
    SafeItemIndex& operator=(const ItemIndex& index);

    const ItemIndex& get() const { return entry != nullptr ? entry->index : ItemIndex::kInvalidIndex; }
    bool isValid() const { return get().isValid(); }
    bool empty() const { return entry == nullptr; }
    SafeIndexMapEntry* getEntry() const { return entry; }
    void reset();

    bool operator!=(const ItemIndex& index) const { return !(get() == index); }
    bool operator==(const ItemIndex& index) const { return get() == index; }

    // The entry of a valid index, created when missing, without a reference.
    static SafeIndexMapEntry* createEntry(const ItemIndex& index);
    // Frees an entry left without references and children, then its
    // ancestors in the same state.
    static void destroyEntry(SafeIndexMapEntry* entry);

private:
    static void addRef(SafeIndexMapEntry* entry);
    static void release(SafeIndexMapEntry* entry);

    SafeIndexMapEntry* entry = nullptr;
};

// The tracked rows of one source, kept in step with the source's change
// announcements. Owned by the source.
class SafeIndexMap {
public:
    struct MoveReference {
        SafeIndexMapEntry* entry;
        int32_t delta;
    };
    struct Hash {
        size_t operator()(const ItemIndex& index) const;
    };

    explicit SafeIndexMap(ItemSource* source) : source(source) {}
    SafeIndexMap(const SafeIndexMap&) = delete;
    SafeIndexMap& operator=(const SafeIndexMap&) = delete;
    ~SafeIndexMap();

    ItemSource* getSource() const { return source; }
    size_t size() const { return map.size(); }
    // Calls f(entry) for every tracked row, in the map's own order.
    template <typename F>
    void forEachEntry(F&& f) const {
        for (const auto& [index, entry] : map) f(entry);
    }

    SafeIndexMapEntry* findEntry(const ItemIndex& index) const;
    SafeIndexMapEntry* findOrInsertEntry(const ItemIndex& index);
    void insertEntry(SafeIndexMapEntry* entry);
    void removeEntry(SafeIndexMapEntry* entry);
    void deleteEntry(SafeIndexMapEntry* entry);
    void refCountChanged(SafeIndexMapEntry* entry);
    static int32_t getRefCount(const SafeIndexMapEntry* entry) { return entry->refCount; }
    void invalidateEntry(SafeIndexMapEntry* entry);
    void invalidateIndex(const ItemIndex& index);
    void invalidateAllIndexes();
    void clear();
    void setSource(ItemSource* newSource);
    void sortChildEntries(SafeIndexMapEntry* entry);
    static void addChildrenRecursive(SafeIndexMapEntry* entry, std::vector<SafeIndexMapEntry*>& out);
    static int32_t getRowInAncestorEntry(const SafeIndexMapEntry* ancestor, const SafeIndexMapEntry* entry);
    void updateEntryIndex(const ItemIndex& oldIndex, const ItemIndex& newIndex);
    void updateEntryIndexes(std::span<const ItemIndex> olds, std::span<const ItemIndex> news);

    void onBeforeSourceReset() {}
    void onAfterSourceReset() { invalidateAllIndexes(); }
    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion);
    void onAfterItemsInserted();
    void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal);
    void onAfterItemsRemoved();
    void updateRowsAfterSort(const ItemIndex& parent);
    void onBeforeSourceDelete();

private:
    void unlinkFromParent(SafeIndexMapEntry* entry);
    void detachChildren(SafeIndexMapEntry* entry);
    void eraseKey(SafeIndexMapEntry* entry);
    void applyMoves(std::vector<MoveReference>& moves);
    void forgetPending(SafeIndexMapEntry* entry);

    std::unordered_map<ItemIndex, SafeIndexMapEntry*, Hash> map;
    std::vector<std::vector<MoveReference>> moveLists;
    std::vector<std::vector<SafeIndexMapEntry*>> removedLists;
    ItemSource* source = nullptr;
};

} // namespace zr
