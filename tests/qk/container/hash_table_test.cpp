/*
 * Pins down a chained hash table with 64-bit keys: when its bucket array grows, how duplicate keys
 * stack up, the iteration order, and who owns the contents. Most tests store the addresses of
 * locals, so results are compared by pointer identity and the table must not free them. drain
 * walks a table through HashTableIterator and returns the contents as a vector for the order and
 * completeness checks. Ownership is tested with Tracked objects, whose ids turn up in a shared
 * vector once they are deleted.
 */
#include "qk/container/hash_table.h"

#include "tracked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qk::test::Tracked;

// The loop ends at the first null the iterator returns, so an entry whose content is null cannot
// be told from the end of the table. The cast from void* is unchecked: pass only tables that hold
// int pointers.
std::vector<int*> drain(const qk::HashTable& table) {
    std::vector<int*> out;
    qk::HashTableIterator it(&table);
    while (void* content = it.getNextContent()) out.push_back(static_cast<int*>(content));
    return out;
}

} // namespace

TEST(HashTable, LookupsOnATableThatNeverHeldAnEntryFindNothing) {
    qk::HashTableOf<int> table;
    EXPECT_EQ(table.get(42), nullptr);
    EXPECT_EQ(table.remove(42), nullptr);
    EXPECT_EQ(table.getBucketCount(), 0u);
    EXPECT_TRUE(drain(table).empty());
}

TEST(HashTable, BucketArrayGrowsOnlyWhenItemsReachTheBucketCount) {
    qk::HashTableOf<int> table;
    int x = 0;
    struct Step { uint32_t entries; uint32_t buckets; };
    // 1 -> 16 buckets; the 17th entry -> 64; 33rd stays; 65th -> 256.
    const Step steps[] = {{1, 16}, {16, 16}, {17, 64}, {33, 64}, {64, 64}, {65, 256}};
    uint32_t added = 0;
    // added carries over from step to step, so {17, 64} adds just one key to the 16 already
    // present.
    for (const Step& s : steps) {
        while (added < s.entries) table.add(added++, &x);
        EXPECT_EQ(table.getBucketCount(), s.buckets) << s.entries << " entries";
    }
    // Two growths have happened by now, so an entry lost while moving to a larger array would show
    // up here.
    for (uint32_t k = 0; k < added; ++k) ASSERT_EQ(table.get(k), &x) << k;
    for (uint32_t k = 0; k < added; ++k) table.remove(k);
    EXPECT_EQ(table.getCount(), 0u);
    EXPECT_EQ(table.getBucketCount(), 256u);  // never shrinks
}

TEST(HashTable, SuitableBucketCountIsThePowerOfTwoAboveTwiceTheItems) {
    qk::HashTableOf<int> table;
    int x = 0;
    // With no items the answer is 16, not a power of two worked out from zero.
    EXPECT_EQ(table.getNumSuitableBuckets(), 16u);
    // The bound is strict: 2 items give 8, because 4 is equal to twice the items and not above it.
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 4}, {2, 8}, {3, 8}, {4, 16}, {8, 32}, {100, 256}};
    uint32_t added = 0;
    for (auto [items, buckets] : cases) {
        while (added < items) table.add(1000 + added++, &x);
        EXPECT_EQ(table.getNumSuitableBuckets(), buckets) << items;
    }
}

TEST(HashTable, NewestDuplicateShadowsOlderOnes) {
    qk::HashTableOf<int> table;
    int older = 1, newer = 2;
    table.add(7, &older);
    // add does not replace. Both entries for key 7 stay in the table, and get and remove take the
    // newest, so two removals undo the two adds in reverse.
    table.add(7, &newer);
    EXPECT_EQ(table.get(7), &newer);
    EXPECT_EQ(table.remove(7), &newer);
    EXPECT_EQ(table.get(7), &older);
    EXPECT_EQ(table.remove(7), &older);
    EXPECT_EQ(table.get(7), nullptr);
    EXPECT_EQ(table.remove(7), nullptr);
}

TEST(HashTable, KeysDifferingAboveBit31ShareABucketButStayDistinct) {
    qk::HashTableOf<int> table;
    int low = 1, high = 2, other = 3;
    // All three keys have 5 in their low 32 bits and differ only higher up, so lookup has to
    // compare the full 64-bit key to tell them apart.
    const uint64_t k1 = 5, k2 = (uint64_t{1} << 32) | 5, k3 = (uint64_t{7} << 40) | 5;
    table.add(k1, &low);
    table.add(k2, &high);
    table.add(k3, &other);
    EXPECT_EQ(table.get(k1), &low);
    EXPECT_EQ(table.get(k2), &high);
    EXPECT_EQ(table.get(k3), &other);
    EXPECT_EQ(table.remove(k2), &high);  // middle of the chain
    EXPECT_EQ(table.get(k1), &low);
    EXPECT_EQ(table.get(k3), &other);
    EXPECT_EQ(table.get(k2), nullptr);
}

TEST(HashTable, IteratorReturnsEachContentOnceInBucketOrderNewestFirst) {
    qk::HashTableOf<int> table;
    // Sized up front because the table keeps raw addresses into it; growing the vector later would
    // leave them dangling.
    std::vector<int> values(40);
    for (int i = 0; i < 40; ++i) {
        values[i] = i;
        table.add(static_cast<uint64_t>(i), &values[i]);
    }
    int shared1 = 100, shared2 = 101;
    table.add(3, &shared1);  // same bucket as key 3, added later
    table.add(3, &shared2);
    std::vector<int*> seen = drain(table);
    ASSERT_EQ(seen.size(), 42u);
    std::vector<int*> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    // Sorting puts equal pointers side by side, so unique returning the end means no content came
    // out twice.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Bucket 3 comes out newest first: shared2, shared1, then key 3's first entry.
    auto pos = std::find(seen.begin(), seen.end(), &shared2);
    // Guards the reads of pos[1] and pos[2], which need three entries from pos on.
    ASSERT_LE(pos + 3, seen.end());
    EXPECT_EQ(pos[1], &shared1);
    EXPECT_EQ(pos[2], &values[3]);
}

TEST(HashTable, RehashKeepsEveryEntry) {
    qk::HashTableOf<int> table;
    // Only the addresses are used, so the values can stay uninitialised.
    int v[10];
    for (int i = 0; i < 10; ++i) table.add(static_cast<uint64_t>(i) * 977, &v[i]);
    EXPECT_TRUE(table.rehash(1024));
    EXPECT_EQ(table.getBucketCount(), 1024u);
    EXPECT_TRUE(table.rehash(4));  // even below the item count
    // Each entry has been through two rehashes, one up and one down. The first key is 0, so key
    // zero is covered as well.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(table.get(static_cast<uint64_t>(i) * 977), &v[i]);
    EXPECT_EQ(drain(table).size(), 10u);
}

TEST(HashTable, MoveTakesTheBucketsAndEmptiesTheSource) {
    qk::HashTableOf<int> source;
    int x = 5;
    source.add(1, &x);
    qk::HashTable target(std::move(source));
    EXPECT_EQ(target.get(1), &x);
    // The source is back to having no buckets, and get must answer null instead of reading the
    // array that target now owns.
    EXPECT_EQ(source.getBucketCount(), 0u);
    EXPECT_EQ(source.getCount(), 0u);
    EXPECT_EQ(source.get(1), nullptr);
}

TEST(HashTable, OnlyAutoDeleteTablesDeleteTheirContents) {
    // Declared before the Tracked objects that hold its address, so it outlives them.
    std::vector<int> deleted;
    Tracked kept(9, &deleted);
    {
        qk::HashTableOf<Tracked> plain;
        plain.add(1, &kept);
        plain.deleteAll();  // the base never deletes
        EXPECT_EQ(plain.getBucketCount(), 0u);
    }
    EXPECT_TRUE(deleted.empty());

    qk::HashTableAutoDeleteOf<Tracked> owning;
    for (int i = 0; i < 3; ++i) owning.add(static_cast<uint64_t>(i), new Tracked(i, &deleted));
    // remove hands the object back to the caller. Id 1 is therefore missing from the expected {0,
    // 2}, and the test has to delete it.
    Tracked* handedBack = owning.remove(1);
    owning.deleteAll();
    // Sorted so that the check does not depend on the order in which buckets are emptied.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<int>{0, 2}));
    EXPECT_EQ(owning.getCount(), 0u);
    EXPECT_EQ(owning.getBucketCount(), 0u);
    delete handedBack;

    deleted.clear();
    {
        qk::HashTableAutoDeleteOf<Tracked> destroyed;
        destroyed.add(1, new Tracked(4, &deleted));
        // A null content is allowed in an owning table; destruction is expected to log only id 4.
        destroyed.add(2, nullptr);
    }
    EXPECT_EQ(deleted, (std::vector<int>{4}));
    deleted.clear();
}
