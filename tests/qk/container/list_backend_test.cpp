/*
 * Tests a growable array of pointers whose object is just one pointer wide, so count and capacity
 * have to live outside it. contents copies a list out by index, which lets the tests compare whole
 * orderings by address. Null items are legal, so several checks mix them with real ones. A plain
 * list leaves its items alone when destroyed, though deleteAll deletes them even there, and the
 * auto-delete form does so on destruction.
 */
#include "qk/container/list_backend.h"

#include "tracked.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qk::test::Tracked;

// Returns null items as they are, so the result has as many entries as the list's count.
std::vector<int*> contents(const qk::ListOf<int>& list) {
    std::vector<int*> out;
    for (int32_t i = 0; i < list.getCount(); ++i) out.push_back(list.get(i));
    return out;
}

} // namespace

TEST(ListBackend, EmptyListHasNoStorageAndFindsNothing) {
    qk::ListOf<int> list;
    int x = 0;
    EXPECT_EQ(sizeof(qk::ListBackend), sizeof(void*));
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getCapacity(), 0);
    EXPECT_EQ(list.find(&x), -1);
}

TEST(ListBackend, CapacityStartsAtFourAndDoubles) {
    qk::ListOf<int> list;
    int x = 0;
    struct Step { int adds; int32_t capacity; };
    // The adds are cumulative: the counts after each step are 1, 4, 5, 8 and 9. Growth comes with
    // the add that finds the list full, so 4 items still fit in 4.
    const Step steps[] = {{1, 4}, {3, 4}, {1, 8}, {3, 8}, {1, 16}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.adds; ++i) ASSERT_TRUE(list.add(&x));
        EXPECT_EQ(list.getCapacity(), s.capacity) << "count " << list.getCount();
    }
    // removeAll gives up the storage as well as the items, so the next add starts again from a
    // capacity of four.
    list.removeAll();
    EXPECT_EQ(list.getCapacity(), 0);
    ASSERT_TRUE(list.add(&x));
    EXPECT_EQ(list.getCapacity(), 4);
}

TEST(ListBackend, InsertAndRemoveKeepOrder) {
    int a = 1, b = 2, c = 3, d = 4;
    qk::ListOf<int> list;
    list.add(&a);
    list.add(&b);
    list.add(&c);
    ASSERT_TRUE(list.add(&d, 0));
    EXPECT_EQ(contents(list), (std::vector<int*>{&d, &a, &b, &c}));
    // An index equal to the count is valid and appends.
    ASSERT_TRUE(list.add(&d, list.getCount()));
    EXPECT_EQ(contents(list), (std::vector<int*>{&d, &a, &b, &c, &d}));
    EXPECT_EQ(list.find(&d), 0);  // the lower index of a repeated pointer
    EXPECT_EQ(list.remove(0), &d);
    EXPECT_EQ(contents(list), (std::vector<int*>{&a, &b, &c, &d}));
    // Index 3 is the last one here, so there is nothing to shift down.
    EXPECT_EQ(list.remove(3), &d);
    EXPECT_EQ(contents(list), (std::vector<int*>{&a, &b, &c}));
}

TEST(ListBackend, RemoveFastMovesTheLastItemIntoTheGap) {
    int a = 1, b = 2, c = 3;
    qk::ListOf<int> list;
    list.add(&a);
    list.add(&b);
    list.add(&c);
    // Order is given up for speed: c moves from the end to index 0, and b stays where it was.
    EXPECT_EQ(list.removeFast(0), &a);
    EXPECT_EQ(contents(list), (std::vector<int*>{&c, &b}));
    // The item removed is itself the last one, so no other item may move.
    EXPECT_EQ(list.removeFast(1), &b);
    EXPECT_EQ(contents(list), (std::vector<int*>{&c}));
}

TEST(ListBackend, SetSwapAndNullItems) {
    int a = 1, b = 2;
    qk::ListOf<int> list;
    list.add(&a);
    list.add(nullptr);
    list.swap(0, 1);
    EXPECT_EQ(contents(list), (std::vector<int*>{nullptr, &a}));
    list.set(&b, 0);
    EXPECT_EQ(contents(list), (std::vector<int*>{&b, &a}));
    // The null stored earlier was overwritten by set, so the list holds no null at this point.
    EXPECT_EQ(list.find(nullptr), -1);
}

TEST(ListBackend, ReserveOnlyGrows) {
    struct Case { int32_t storageFirst; int32_t reserve; int32_t capacity; };
    // Zero and negative requests leave an empty list without storage. A reserve that does grow
    // gives the exact size asked for, 10 or 9, not a doubled one.
    const Case cases[] = {{0, 0, 0}, {0, -5, 0}, {0, 10, 10}, {16, 10, 16}, {4, 0, 4}, {4, 9, 9}};
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserve);
        qk::ListOf<int> list;
        if (c.storageFirst > 0) {
            ASSERT_TRUE(list.reserve(c.storageFirst));
        }
        EXPECT_TRUE(list.reserve(c.reserve));
        EXPECT_EQ(list.getCapacity(), c.capacity);
        // Items survive growth after a reserve.
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(list.add(&x, 0));
        // Every starting capacity is below 20, so each case has grown at least once by now.
        EXPECT_EQ(list.getCount(), 20);
        EXPECT_EQ(list.get(19), &x);
    }
}

TEST(ListBackend, DeleteAllSkipsNullsAndDeletesEachItemOnce) {
    std::vector<int> deleted;
    qk::ListOf<Tracked> list;
    list.add(new Tracked(1, &deleted));
    list.add(nullptr);
    list.add(new Tracked(2, &deleted));
    // Deletes the pointed-to items in index order, although this is the plain list form, and
    // releases the storage too.
    list.deleteAll();
    EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getCapacity(), 0);
}

TEST(ListBackend, OnlyTheAutoDeleteFormOwnsItsItems) {
    std::vector<int> deleted;
    // A local in the outer scope, so it outlives the plain list, and a delete by that list would
    // show up in deleted.
    Tracked kept(7, &deleted);
    {
        qk::ListOf<Tracked> plain;
        plain.add(&kept);
    }
    EXPECT_TRUE(deleted.empty());
    {
        qk::ListAutoDeleteOf<Tracked> owning;
        owning.add(new Tracked(1, &deleted));
        owning.add(new Tracked(2, &deleted));
    }
    EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
    deleted.clear();
}
