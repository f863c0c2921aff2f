/*
 * Checks an intrusive doubly linked list, whose elements derive from Link and so carry their own
 * list pointers, and the iterators that survive removals during a walk. valuesOf and
 * valuesBackwards read a list from either end, so a change that repairs only one direction is
 * caught. The fixture supplies five items whose values equal their starting positions. Many tests
 * destroy links, lists and iterators in differing orders, because each of the three has to let go
 * of the others when it dies.
 */
#include "qk/container/link_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Item : qk::Link {
    explicit Item(int v) : value(v) {}
    int value;
};

// Logs its value on destruction, so the vector behind deleted must outlive the object.
struct Counted : qk::Link {
    Counted(int v, std::vector<int>* log) : value(v), deleted(log) {}
    virtual ~Counted() { deleted->push_back(value); }
    int value;
    std::vector<int>* deleted;
};

// The static_cast is unchecked, so the list may hold Item objects only; a list of Counted would be
// read through the wrong type.
std::vector<int> valuesOf(const qk::LinkList& list) {
    std::vector<int> out;
    for (qk::Link* l = list.getHead(); l != nullptr; l = l->getNext()) out.push_back(static_cast<Item*>(l)->value);
    return out;
}

std::vector<int> valuesBackwards(const qk::LinkList& list) {
    std::vector<int> out;
    for (qk::Link* l = list.getTail(); l != nullptr; l = l->getPrev()) out.push_back(static_cast<Item*>(l)->value);
    return out;
}

class LinkListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& item : items) list.addLast(&item);
    }
    // Declared before list, so the list is destroyed first and lets go of its links while they
    // still exist.
    Item items[5] = {Item(0), Item(1), Item(2), Item(3), Item(4)};
    qk::LinkList list;
};

} // namespace

TEST(LinkList, AddOperationsKeepBothDirectionsConsistent) {
    Item a(1), b(2), c(3), d(4), e(5);
    qk::LinkList list;
    list.addLast(&b);
    list.addFirst(&a);
    // The first argument is the new link, the second the one already in the list. The order goes
    // from 1, 2 to 1, 2, 4, then 1, 2, 3, 4, and finally 5, 1, 2, 3, 4.
    list.addAfter(&d, &b);    // after the tail: becomes the tail
    list.addBefore(&c, &d);
    list.addBefore(&e, &a);   // before the head: becomes the head
    EXPECT_EQ(valuesOf(list), (std::vector<int>{5, 1, 2, 3, 4}));
    EXPECT_EQ(valuesBackwards(list), (std::vector<int>{4, 3, 2, 1, 5}));
    EXPECT_EQ(list.getHead(), &e);
    EXPECT_EQ(list.getTail(), &d);
    EXPECT_EQ(list.getCount(), 5);
    for (Item* it : {&a, &b, &c, &d, &e}) EXPECT_EQ(it->getList(), &list);
}

TEST_F(LinkListFixture, RemoveClearsTheLinkAndRepairsNeighbours) {
    struct Case { int removed; std::vector<int> rest; };
    // The cases share one list and build on each other, so rest is what remains after all removals
    // so far. They take the head, the tail, a middle link, the head of a pair and finally the only
    // link.
    const Case cases[] = {{0, {1, 2, 3, 4}}, {4, {1, 2, 3}}, {2, {1, 3}}, {1, {3}}, {3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        list.remove(&items[c.removed]);
        // A removed link must not keep its old neighbours, or a later walk from it would wander
        // into a list it has left.
        EXPECT_EQ(items[c.removed].getList(), nullptr);
        EXPECT_EQ(items[c.removed].getPrev(), nullptr);
        EXPECT_EQ(items[c.removed].getNext(), nullptr);
        EXPECT_EQ(valuesOf(list), c.rest);
        std::vector<int> back(c.rest.rbegin(), c.rest.rend());
        EXPECT_EQ(valuesBackwards(list), back);
        EXPECT_EQ(list.getCount(), static_cast<int32_t>(c.rest.size()));
    }
    EXPECT_EQ(list.getHead(), nullptr);
    EXPECT_EQ(list.getTail(), nullptr);
}

TEST_F(LinkListFixture, PositionsAndIndexedAccessAgree) {
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list.getPosition(&items[i]), i);
        EXPECT_EQ(list.getLink(i), &items[i]);
    }
    // The indexes just outside 0 to 4 give null on both sides.
    EXPECT_EQ(list.getLink(5), nullptr);
    EXPECT_EQ(list.getLink(-1), nullptr);
}

TEST_F(LinkListFixture, SafeIteratorsStepPastTheRemovedLinkInTheirDirection) {
    qk::LinkListSafeIterator forward(&list, &items[2], true);
    qk::LinkListSafeIterator backward(&list, &items[2], false);
    qk::LinkListSafeIterator elsewhere(&list, &items[4], true);
    // One removal moves each iterator standing on the link to the one it would have visited next:
    // 3 going forward, 1 going backward. The iterator on link 4 must stay put.
    list.remove(&items[2]);
    EXPECT_EQ(forward.getCurrent(), &items[3]);
    EXPECT_EQ(backward.getCurrent(), &items[1]);
    EXPECT_EQ(elsewhere.getCurrent(), &items[4]);
}

TEST_F(LinkListFixture, RemovingEveryLinkDuringAWalkVisitsEachOnce) {
    struct Case { const char* name; bool removeBeforeStep; bool forward; };
    const Case cases[] = {{"after step, forward", false, true},
                          {"before step, forward", true, true},
                          {"after step, backward", false, false},
                          {"before step, backward", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qk::LinkList walked;
        Item local[4] = {Item(0), Item(1), Item(2), Item(3)};
        for (auto& item : local) walked.addLast(&item);
        // Created without a position; reset then places it at the head for a forward walk and at
        // the tail for a backward one.
        qk::LinkListSafeIterator it(&walked, nullptr, c.forward);
        it.reset();
        std::vector<int> seen;
        while (true) {
            if (c.removeBeforeStep) {
                // Nothing steps the iterator in this branch. Removing the link it stands on is
                // what moves it on, and without that the loop would read a removed link again.
                qk::Link* here = it.getCurrent();
                if (here == nullptr) break;
                seen.push_back(static_cast<Item*>(here)->value);
                walked.remove(here);
            } else {
                // Here the iterator has already moved past the returned link, so the removal
                // happens behind it and must not move it a second time.
                qk::Link* here = it.getAndStep();
                if (here == nullptr) break;
                seen.push_back(static_cast<Item*>(here)->value);
                walked.remove(here);
            }
        }
        std::vector<int> expected = c.forward ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{3, 2, 1, 0};
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(walked.getCount(), 0);
    }
}

TEST_F(LinkListFixture, RemovingOtherLinksDuringAWalkSkipsOnlyThose) {
    qk::LinkListSafeIterator it(&list, list.getHead(), true);
    std::vector<int> seen;
    while (qk::Link* l = it.getAndStep()) {
        int v = static_cast<Item*>(l)->value;
        seen.push_back(v);
        // After returning 1 the iterator stands on 2. Removing 2 pushes it on to 3, and 4 is gone
        // before the walk gets there, which leaves 0, 1, 3.
        if (v == 1) {
            list.remove(&items[2]);  // the one the iterator stands on
            list.remove(&items[4]);  // a later one
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 3}));
}

TEST(LinkList, IteratorOutlivingItsListBecomesInert) {
    // On the heap so that it can be destroyed before the iterators that refer to it.
    auto* list = new qk::LinkList;
    Item a(1);
    list->addLast(&a);
    qk::LinkListSafeIterator first(list, &a, true);
    // The copy has to be known to the list in its own right; otherwise deleting the list would
    // leave it with a dangling pointer.
    qk::LinkListSafeIterator second(first);
    delete list;
    for (auto* it : {&first, &second}) {
        EXPECT_EQ(it->getList(), nullptr);
        EXPECT_EQ(it->getCurrent(), nullptr);
        EXPECT_EQ(it->getAndStep(), nullptr);
    }
    EXPECT_EQ(a.getList(), nullptr);
    // The destructors of first and second run after the list is gone.
}

TEST(LinkList, ExplicitlyUnregisteredIteratorIsNotTouchedByListDestruction) {
    Item a(1);
    qk::LinkListSafeIterator it;
    {
        qk::LinkList list;
        list.addLast(&a);
        it = qk::LinkListSafeIterator(&list, &a, true);
        // From here on the list no longer resets this iterator. It keeps pointing at a, which
        // outlives the list, whereas a registered iterator would have turned null.
        it.unregister();
    }
    // No access to the destroyed list here, and the destructor must not touch it either.
    EXPECT_EQ(it.getCurrent(), &a);
}

TEST(LinkList, DestroyedLinkLeavesItsListAndItsIterators) {
    qk::LinkList list;
    Item a(1), c(3);
    list.addLast(&a);
    auto* b = new Item(2);
    list.addLast(b);
    list.addLast(&c);
    qk::LinkListSafeIterator it(&list, b, true);
    // The element leaves the list as part of its own destruction, and the iterator on it moves to
    // c just as with an explicit remove.
    delete b;
    EXPECT_EQ(valuesOf(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(it.getCurrent(), &c);
}

TEST(LinkList, DestroyedListFreesItsLinks) {
    // Declared outside the block so that both links outlive the list and can be inspected
    // afterwards.
    Item a(1), b(2);
    {
        qk::LinkList list;
        list.addLast(&a);
        list.addLast(&b);
    }
    EXPECT_EQ(a.getList(), nullptr);
    EXPECT_EQ(a.getNext(), nullptr);
    EXPECT_EQ(b.getPrev(), nullptr);
    // A freed link can join another list.
    qk::LinkList other;
    // Joined in the reverse of the old order, so a leftover neighbour pointer would show in the
    // walk.
    other.addLast(&b);
    other.addLast(&a);
    EXPECT_EQ(valuesOf(other), (std::vector<int>{2, 1}));
}

TEST_F(LinkListFixture, RemoveAllEndsIteratorsAndFreesLinks) {
    qk::LinkListSafeIterator it(&list, &items[1], true);
    list.removeAll();
    EXPECT_EQ(it.getCurrent(), nullptr);
    EXPECT_EQ(list.getCount(), 0);
    for (auto& item : items) EXPECT_EQ(item.getList(), nullptr);
    // Item 3 used to sit between 2 and 4; the walk must now find it alone.
    list.addLast(&items[3]);
    EXPECT_EQ(valuesOf(list), (std::vector<int>{3}));
}

TEST(LinkList, AssigningAnIteratorMovesItToTheOtherList) {
    qk::LinkList one, two;
    Item a(1), b(2);
    one.addLast(&a);
    two.addLast(&b);
    qk::LinkListSafeIterator onOne(&one, &a, true);
    qk::LinkListSafeIterator onTwo(&two, &b, false);
    // Assignment takes over the list, position and direction. It must also switch the registration
    // from one to two, which the removals below check from both sides.
    onOne = onTwo;
    EXPECT_EQ(onOne.getList(), &two);
    EXPECT_FALSE(onOne.isForward());
    // Removing from the old list no longer moves it; removing from the new one does.
    one.remove(&a);
    EXPECT_EQ(onOne.getCurrent(), &b);
    // b is the only link in two, so both iterators have nowhere to go and end at null.
    two.remove(&b);
    EXPECT_EQ(onOne.getCurrent(), nullptr);
    EXPECT_EQ(onTwo.getCurrent(), nullptr);
}

TEST(LinkList, AutoDeleteListDeletesEachElementOnceHeadFirst) {
    std::vector<int> deleted;
    {
        qk::LinkListAutoDeleteOf<Counted> list;
        for (int i = 0; i < 4; ++i) list.addLast(new Counted(i, &deleted));
        // This delete logs 0; the list's destructor then logs 1, 2 and 3. Had the element stayed
        // in the list, 0 would be deleted twice.
        delete list.first();  // a deleted element leaves the list by itself
    }
    EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(LinkListFixture, TypedIteratorWalksBothWays) {
    using It = qk::LinkListIteratorOf<Item*>;
    std::vector<int> forward, backward;
    // The end iterator is built from null with the same direction as the walk; stepping past the
    // last link makes the two equal.
    for (It it(&items[0], true), end(nullptr, true); it != end; ++it) forward.push_back((*it)->value);
    for (It it(&items[4], false), end(nullptr, false); it != end; ++it) backward.push_back((*it)->value);
    EXPECT_EQ(forward, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(backward, (std::vector<int>{4, 3, 2, 1, 0}));
}
