/*
 * Keeps handles to items correct while rows are inserted, removed or sorted. Each handle shares a
 * reference-counted entry, and the source's map finds entries by index and links them into a tree
 * that mirrors the item tree. An entry lives while it has handles or child entries, so ancestors
 * nobody holds remain as long as something below them does. Insertions and removals come as before
 * and after calls: the first records what will move or go, the second applies it, and nested pairs
 * must close in reverse order. Entries whose item is gone get an invalid index and are freed with
 * their last handle.
 */
#include "zr/model/safe_index.h"

#include "zr/model/item_source.h"
#include "zr/model/row_changes.h"
#include "zr/model/temp_std_allocator.h"

#include <algorithm>

namespace zr {

namespace {

// An entry whose index has no source belongs to no map, which tells the callers to delete it
// directly.
SafeIndexMap* mapOf(const SafeIndexMapEntry* entry) {
    ItemSource* s = entry->index.source;
    return s != nullptr ? &s->getSafeIndexMap() : nullptr;
}

} // namespace

// ---- SafeItemIndex ----------------------------------------------------------------

SafeItemIndex::SafeItemIndex(const ItemIndex& index) : entry(createEntry(index)) { addRef(entry); }

SafeItemIndex::SafeItemIndex(SafeIndexMapEntry* e) : entry(e) { addRef(entry); }

SafeItemIndex::SafeItemIndex(const SafeItemIndex& other) : entry(other.entry) { addRef(entry); }

SafeItemIndex& SafeItemIndex::operator=(const SafeItemIndex& other) {
    if (other.entry == entry) return *this;
    SafeIndexMapEntry* old = entry;
    // The new entry is counted before the old one is released, because a release can free entries
    // further up the tree as well.
    entry = other.entry;
    addRef(entry);
    release(old);
    return *this;
}

SafeItemIndex& SafeItemIndex::operator=(SafeItemIndex&& other) noexcept {
    if (&other == this) return *this;
    SafeIndexMapEntry* old = entry;
    // The count held by the other handle passes to this one, so the number stays the same and the
    // other must be emptied.
    entry = other.entry;
    other.entry = nullptr;
    release(old);
    return *this;
}

SafeItemIndex& SafeItemIndex::operator=(const ItemIndex& index) {
    // createEntry may return an entry that nobody holds yet, or the one already held. Counting it
    // before the release keeps it alive in both cases, and also when it is the parent of the old
    // entry.
    SafeIndexMapEntry* old = entry;
    entry = createEntry(index);
    addRef(entry);
    release(old);
    return *this;
}

void SafeItemIndex::reset() {
    SafeIndexMapEntry* old = entry;
    entry = nullptr;
    release(old);
}

SafeIndexMapEntry* SafeItemIndex::createEntry(const ItemIndex& index) {
    // A handle to an invalid index has no entry at all, so the other methods here have to accept
    // null.
    if (!index.isValid()) return nullptr;
    return index.source->getSafeIndexMap().findOrInsertEntry(index);
}

void SafeItemIndex::destroyEntry(SafeIndexMapEntry* entry) {
    // Child entries keep an entry alive even when no handle refers to it.
    if (entry == nullptr || entry->refCount > 0 || !entry->children.isEmpty()) return;
    if (SafeIndexMap* map = mapOf(entry)) map->refCountChanged(entry);
    else delete entry;
}

void SafeItemIndex::addRef(SafeIndexMapEntry* entry) {
    if (entry != nullptr) ++entry->refCount;
}

void SafeItemIndex::release(SafeIndexMapEntry* entry) {
    if (entry == nullptr) return;
    // At zero the map decides: an entry that still has children stays in the tree. Without a map
    // it is deleted at once.
    if (--entry->refCount > 0) return;
    SafeIndexMap* map = mapOf(entry);
    if (map == nullptr) {
        delete entry;
        return;
    }
    map->refCountChanged(entry);
}

// ---- SafeIndexMap -----------------------------------------------------------------

size_t SafeIndexMap::Hash::operator()(const ItemIndex& index) const {
    // The row is part of the key, so an entry has to leave the map before its row changes and be
    // put back afterwards. eraseKey depends on this too, as it searches by the entry's current
    // index.
    uint64_t h = index.id * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(uint32_t(index.row)) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2));
    h ^= (uint64_t(uint32_t(index.extra)) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return size_t(h);
}

SafeIndexMap::~SafeIndexMap() { clear(); }

SafeIndexMapEntry* SafeIndexMap::findEntry(const ItemIndex& index) const {
    if (!index.isValid()) return nullptr;
    auto it = map.find(index);
    return it == map.end() ? nullptr : it->second;
}

SafeIndexMapEntry* SafeIndexMap::findOrInsertEntry(const ItemIndex& index) {
    if (SafeIndexMapEntry* e = findEntry(index)) return e;
    if (!index.isValid() || source == nullptr) return nullptr;
    // The new entry starts without a reference; the caller has to add one.
    auto* e = new SafeIndexMapEntry();
    e->index = index;
    insertEntry(e);
    return e;
}

void SafeIndexMap::insertEntry(SafeIndexMapEntry* entry) {
    const ItemIndex& index = entry->index;
    // Missing ancestors are created first, by recursion, up to an existing entry or an index
    // without a valid parent. They carry no references of their own and exist only to hold their
    // children.
    const ItemIndex p = index.isValid() ? index.source->getIndexParent(index) : ItemIndex::kInvalidIndex;
    SafeIndexMapEntry* parentEntry = nullptr;
    if (p.isValid()) {
        parentEntry = findEntry(p);
        if (parentEntry == nullptr) {
            parentEntry = new SafeIndexMapEntry();
            parentEntry->index = p;
            insertEntry(parentEntry);
        }
    }
    map[index] = entry;
    if (parentEntry != nullptr) {
        SafeIndexMapEntry* last = static_cast<SafeIndexMapEntry*>(parentEntry->children.getTail());
        // Children are appended in order of arrival and sorted only when needed. With rows 2 and 7
        // present, adding row 4 clears the flag.
        if (last != nullptr && index.row < last->index.row) parentEntry->childrenSorted = false;
        parentEntry->children.addLast(entry);
        entry->parent = parentEntry;
    }
}

void SafeIndexMap::unlinkFromParent(SafeIndexMapEntry* entry) {
    SafeIndexMapEntry* p = entry->parent;
    if (p == nullptr) return;
    p->children.remove(entry);
    // A list of one or no children is in order by definition, so a later sort can be skipped.
    if (p->children.getCount() <= 1) p->childrenSorted = true;
    entry->parent = nullptr;
}

void SafeIndexMap::detachChildren(SafeIndexMapEntry* entry) {
    // The children stay allocated but lose their parent link; dealing with them is up to the
    // caller.
    while (SafeIndexMapEntry* c = entry->firstChild()) {
        entry->children.remove(c);
        c->parent = nullptr;
    }
    entry->childrenSorted = true;
}

void SafeIndexMap::eraseKey(SafeIndexMapEntry* entry) {
    auto it = map.find(entry->index);
    // The key may by now lead to another entry, which must stay in the map.
    if (it != map.end() && it->second == entry) map.erase(it);
}

void SafeIndexMap::forgetPending(SafeIndexMapEntry* entry) {
    // An entry about to be freed or invalidated may be waiting in the lists of a change that is
    // still open. Left there, it would be used by the matching after call.
    for (auto& list : moveLists)
        std::erase_if(list, [entry](const MoveReference& m) { return m.entry == entry; });
    for (auto& list : removedLists) std::erase(list, entry);
}

void SafeIndexMap::removeEntry(SafeIndexMapEntry* entry) {
    unlinkFromParent(entry);
    detachChildren(entry);
    eraseKey(entry);
    forgetPending(entry);
}

void SafeIndexMap::deleteEntry(SafeIndexMapEntry* entry) {
    while (SafeIndexMapEntry* c = entry->firstChild()) invalidateEntry(c);
    // Children have been invalidated by now, so handles to them survive with an invalid index and
    // do not point to a freed parent.
    removeEntry(entry);
    delete entry;
}

void SafeIndexMap::refCountChanged(SafeIndexMapEntry* entry) {
    if (entry->refCount > 0) return;
    // An entry with an invalid index is no longer found through the map, so it is freed directly
    // once it has no links left.
    if (!entry->index.isValid()) {
        if (entry->children.isEmpty() && entry->parent == nullptr) {
            forgetPending(entry);
            delete entry;
        }
        return;
    }
    // Walks up after each deletion, since the parent may have existed only for this child.
    // Releasing the only handle on C in A > B > C frees C, then B, then A, and stops at the first
    // entry that has a handle or another child. The parent is read before the entry is deleted.
    while (entry != nullptr && entry->refCount <= 0 && entry->children.isEmpty()) {
        SafeIndexMapEntry* p = entry->parent;
        deleteEntry(entry);
        entry = p;
    }
}

void SafeIndexMap::invalidateEntry(SafeIndexMapEntry* entry) {
    while (SafeIndexMapEntry* c = entry->firstChild()) invalidateEntry(c);
    unlinkFromParent(entry);
    // The key has to go before the index is overwritten, because the lookup uses that index.
    eraseKey(entry);
    forgetPending(entry);
    entry->index = ItemIndex::kInvalidIndex;
    entry->childrenSorted = true;
    // An entry with handles lives on with an invalid index, and its last handle frees it.
    if (entry->refCount <= 0) delete entry;
}

void SafeIndexMap::invalidateIndex(const ItemIndex& index) {
    if (SafeIndexMapEntry* e = findEntry(index)) invalidateEntry(e);
}

void SafeIndexMap::invalidateAllIndexes() {
    // Works on a copy of the list. Every link between entries is cut in the first loop before the
    // second frees any, so no unlinking touches freed memory.
    TempVector<SafeIndexMapEntry*> all;
    all.reserve(map.size());
    for (auto& kv : map) all.push_back(kv.second);
    map.clear();
    for (SafeIndexMapEntry* e : all) {
        unlinkFromParent(e);
        detachChildren(e);
    }
    for (SafeIndexMapEntry* e : all) {
        e->index = ItemIndex::kInvalidIndex;
        forgetPending(e);
        if (e->refCount <= 0) delete e;
    }
}

void SafeIndexMap::clear() {
    invalidateAllIndexes();
    moveLists.clear();
    removedLists.clear();
}

void SafeIndexMap::setSource(ItemSource* newSource) {
    // Setting the same source again keeps all handles; a different one invalidates them.
    if (newSource == source) return;
    clear();
    source = newSource;
}

void SafeIndexMap::sortChildEntries(SafeIndexMapEntry* entry) {
    if (entry == nullptr || entry->childrenSorted) return;
    TempVector<SafeIndexMapEntry*> kids;
    kids.reserve(size_t(entry->children.getCount()));
    // Each child is taken off the linked list, sorted by row in a vector and appended again. The
    // insert and remove calls need this order because they walk children and changed spans side by
    // side.
    while (SafeIndexMapEntry* c = entry->firstChild()) {
        entry->children.remove(c);
        kids.push_back(c);
    }
    std::stable_sort(kids.begin(), kids.end(),
                     [](const SafeIndexMapEntry* a, const SafeIndexMapEntry* b) { return a->index.row < b->index.row; });
    for (SafeIndexMapEntry* c : kids) entry->children.addLast(c);
    entry->childrenSorted = true;
}

void SafeIndexMap::addChildrenRecursive(SafeIndexMapEntry* entry, std::vector<SafeIndexMapEntry*>& out) {
    for (SafeIndexMapEntry* c = entry->firstChild(); c != nullptr; c = c->nextSibling()) {
        // Parents are listed before their own children, at every depth.
        out.push_back(c);
        addChildrenRecursive(c, out);
    }
}

int32_t SafeIndexMap::getRowInAncestorEntry(const SafeIndexMapEntry* ancestor, const SafeIndexMapEntry* entry) {
    // Gives the row of the child of ancestor that lies on the path to entry, or -1 when entry is
    // ancestor itself or lies outside it.
    if (ancestor == nullptr || ancestor == entry) return -1;
    for (const SafeIndexMapEntry* e = entry; e != nullptr; e = e->parent)
        if (e->parent == ancestor) return e->index.row;
    return -1;
}

void SafeIndexMap::updateEntryIndex(const ItemIndex& oldIndex, const ItemIndex& newIndex) {
    if (map.empty() || oldIndex == newIndex) return;
    SafeIndexMapEntry* e = findEntry(oldIndex);
    if (e == nullptr) return;
    // The entry keeps its parent link, so the new index is expected under the same parent. Only
    // its key and the sort flags change.
    map.erase(oldIndex);
    e->index = newIndex;
    if (newIndex.isValid()) {
        map[newIndex] = e;
        e->childrenSorted = false;
        if (e->parent != nullptr) e->parent->childrenSorted = false;
    } else {
        invalidateEntry(e);
    }
}

void SafeIndexMap::updateEntryIndexes(std::span<const ItemIndex> olds, std::span<const ItemIndex> news) {
    if (map.empty() || olds.empty()) return;
    TempVector<SafeIndexMapEntry*> moved;
    for (size_t i = 0; i < olds.size() && i < news.size(); ++i) {
        if (!olds[i].isValid() || olds[i] == news[i]) continue;
        auto it = map.find(olds[i]);
        if (it == map.end()) continue;
        SafeIndexMapEntry* e = it->second;
        map.erase(it);
        e->index = news[i];
        // The extra reference keeps the entry alive until its turn below. Invalidating a moved
        // entry also invalidates its children, and one of those may be in this list without a
        // handle.
        ++e->refCount;
        moved.push_back(e);
    }
    for (SafeIndexMapEntry* e : moved) {
        --e->refCount;
        if (e->index.isValid()) {
            e->childrenSorted = false;
            if (e->parent != nullptr) e->parent->childrenSorted = false;
            // New keys go in only after all old ones are out, so a new index equal to another
            // entry's old index does not displace that entry.
            map[e->index] = e;
        } else {
            invalidateEntry(e);
        }
    }
}

void SafeIndexMap::onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) {
    // A list is pushed even when nothing will move, because onAfterItemsInserted always takes the
    // top one for itself.
    moveLists.emplace_back();
    if (insertion.empty() || !parent.isValid() || source == nullptr) return;
    if (insertion.entries[0].row > source->getNumChildren(parent)) return;
    SafeIndexMapEntry* pe = findEntry(parent);
    if (pe == nullptr) return;
    sortChildEntries(pe);
    std::vector<MoveReference>& moves = moveLists.back();
    int32_t d = 0;
    size_t next = 0;
    // Only direct children need moving, as the rows of deeper items count within their own
    // parents. With {2, 3} and {5, 1}, children at rows 1, 2 and 6 move by 0, 3 and 4. The rows
    // themselves change in the after call.
    for (SafeIndexMapEntry* c = pe->firstChild(); c != nullptr; c = c->nextSibling()) {
        while (next < insertion.entries.size() && insertion.entries[next].row <= c->index.row)
            d += insertion.entries[next++].count;
        if (d >= 1) moves.push_back({c, d});
    }
}

void SafeIndexMap::applyMoves(std::vector<MoveReference>& moves) {
    // All old keys are erased while the indexes still hold the old rows; only then are rows
    // changed and keys added.
    for (const MoveReference& m : moves) eraseKey(m.entry);
    for (const MoveReference& m : moves) {
        m.entry->index.source = source;
        m.entry->index.row += m.delta;
        if (m.entry->index.isValid()) map[m.entry->index] = m.entry;
    }
}

void SafeIndexMap::onAfterItemsInserted() {
    if (moveLists.empty()) return;
    // The list is taken off the stack before use, so this change is no longer pending while its
    // moves are applied.
    std::vector<MoveReference> moves = std::move(moveLists.back());
    moveLists.pop_back();
    applyMoves(moves);
}

void SafeIndexMap::onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) {
    moveLists.emplace_back();
    removedLists.emplace_back();
    if (!parent.isValid()) return;
    SafeIndexMapEntry* pe = findEntry(parent);
    if (pe == nullptr) return;
    sortChildEntries(pe);
    std::vector<MoveReference>& moves = moveLists.back();
    std::vector<SafeIndexMapEntry*>& removed = removedLists.back();
    int32_t d = 0;
    size_t span = 0;
    for (SafeIndexMapEntry* c = pe->firstChild(); c != nullptr; c = c->nextSibling()) {
        const int32_t r = c->index.row;
        // The offset counts down by each span that ends above the child. With {1, 2} and {4, 4}, a
        // child at row 3 moves by -2 and one at row 5 by -3, while one at 4 is removed along with
        // its descendants.
        while (span < removal.ranges.size() && removal.ranges[span].last < r) {
            d -= removal.ranges[span].last - removal.ranges[span].first + 1;
            ++span;
        }
        if (span < removal.ranges.size() && removal.ranges[span].first <= r) {
            removed.push_back(c);
            addChildrenRecursive(c, removed);
        } else if (d != 0) {
            moves.push_back({c, d});
        }
    }
}

void SafeIndexMap::onAfterItemsRemoved() {
    if (moveLists.empty() || removedLists.empty()) return;
    std::vector<MoveReference> moves = std::move(moveLists.back());
    std::vector<SafeIndexMapEntry*> removed = std::move(removedLists.back());
    moveLists.pop_back();
    removedLists.pop_back();
    // Entries freed below may still sit in the local lists; drop them as
    // they go so nothing is touched after its release.
    for (size_t i = 0; i < removed.size(); ++i) {
        SafeIndexMapEntry* e = removed[i];
        if (e == nullptr) continue;
        unlinkFromParent(e);
        // Descendants are in the list themselves, after their ancestors, so they are only detached
        // here and handled on their own turn.
        detachChildren(e);
        eraseKey(e);
        e->index = ItemIndex::kInvalidIndex;
        if (e->refCount <= 0) {
            std::erase_if(moves, [e](const MoveReference& m) { return m.entry == e; });
            for (size_t j = i + 1; j < removed.size(); ++j)
                if (removed[j] == e) removed[j] = nullptr;
            // The lists of this removal are already off the stack, so this clears the entry from
            // other changes that are still open.
            forgetPending(e);
            delete e;
        }
    }
    // The survivors move last, when the keys of the removed rows are gone.
    applyMoves(moves);
}

void SafeIndexMap::updateRowsAfterSort(const ItemIndex& parent) {
    if (!parent.isValid() || map.empty() || source == nullptr) return;
    SafeIndexMapEntry* pe = findEntry(parent);
    if (pe == nullptr || pe->children.isEmpty()) return;
    struct IdRow {
        uint64_t id;
        int32_t row;
    };
    TempVector<IdRow> rows;
    rows.reserve(size_t(std::max(0, source->getNumChildren(parent))));
    for (ItemIndex c = source->getIndexFirstChild(parent); c.isValid(); c = source->getIndexNext(c))
        rows.push_back({c.id, c.row});
    // Sorted by id so that each child entry finds its item's new row by binary search.
    std::sort(rows.begin(), rows.end(),
              [](const IdRow& a, const IdRow& b) { return a.id != b.id ? a.id < b.id : a.row < b.row; });
    TempVector<ItemIndex> olds;
    TempVector<ItemIndex> news;
    for (SafeIndexMapEntry* c = pe->firstChild(); c != nullptr; c = c->nextSibling()) {
        const uint64_t id = c->index.id;
        auto it = std::lower_bound(rows.begin(), rows.end(), id, [](const IdRow& r, uint64_t v) { return r.id < v; });
        if (it == rows.end() || it->id != id) continue;
        // The search returns the first match, so one look ahead reveals a duplicate id. Such an
        // entry keeps its row, since the id does not say which item is meant, as does one whose id
        // is not found.
        if (it + 1 != rows.end() && (it + 1)->id == id) continue;
        if (it->row == c->index.row) continue;
        // Changes are collected and applied together. If ids 7 and 9 swap rows 0 and 1, both old
        // keys leave the map before either new one is added.
        olds.push_back(c->index);
        news.push_back(ItemIndex{id, source, it->row, c->index.extra});
    }
    updateEntryIndexes(olds, news);
}

void SafeIndexMap::onBeforeSourceDelete() {
    invalidateAllIndexes();
    // With no source, findOrInsertEntry creates no further entries.
    source = nullptr;
}

} // namespace zr
