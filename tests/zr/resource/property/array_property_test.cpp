/*
 * Checks array properties, which read and write the items of a list that belongs to an object. A
 * PropertyContext ties together the owner, the property and a current index, and reads and writes
 * go to the item at that index. Writes to a box end in the setter given to makeArrayProperty, and
 * Shelf counts those calls to show how often an item is written back.
 */
#include "zr/resource/property/property_array.h"

#include "test_widget.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

// An owner with a list of rectangles and one of numbers.
struct Shelf : TypedObject {
    qk::ListAutoDeleteOf<qk::RectT<int>> boxes;
    qk::ListAutoDeleteOf<int> counts;
    int writes = 0;
};

qk::ListAutoDeleteOf<qk::RectT<int>>* boxesOf(Shelf* s) { return &s->boxes; }
void setBox(Shelf* s, int i, const qk::RectT<int>& v) {
    *s->boxes.get(i) = v;
    ++s->writes;
}
qk::ListAutoDeleteOf<int>* countsOf(Shelf* s) { return &s->counts; }
void setCount(Shelf* s, int i, const int& v) { *s->counts.get(i) = v; }

struct ResourceArrayProperty : ::testing::Test {
    static auto& boxes() {
        // Built on first use and then shared by the tests; what each test gets fresh is the shelf.
        static auto property = makeArrayProperty("boxes", &setBox, &boxesOf, "Shelf");
        return property;
    }
    static auto& counts() {
        static auto property = makeArrayProperty("counts", &setCount, &countsOf, "Shelf");
        return property;
    }
    Shelf shelf;
};

TEST_F(ResourceArrayProperty, ItemsAreAddedAndAddressedByIndex) {
    PropertyContext c(&shelf, &counts(), 0);
    EXPECT_TRUE(counts().isArray);
    EXPECT_EQ(counts().arraySize(c), 0);
    EXPECT_TRUE(counts().getString(c, false).empty()); // no item 0 yet
    ASSERT_TRUE(counts().addArrayItem(c));
    ASSERT_TRUE(counts().addArrayItem(c));
    EXPECT_EQ(counts().arraySize(c), 2);

    c.setArrayIdx(1);
    ZRValue five;
    five.setInt(5);
    ASSERT_TRUE(counts().setFromVariant(c, five));
    EXPECT_EQ(*shelf.counts.get(1), 5);
    EXPECT_EQ(*shelf.counts.get(0), 0);
    EXPECT_EQ(counts().getString(c, false).view(), "5");

    c.setArrayIdx(7); // out of range: reads nothing, writes nothing
    EXPECT_FALSE(counts().getValueT(c, false));
    counts().setValueT(c, 9);
    int buffer = 0;
    EXPECT_FALSE(counts().getValueToBuffer(c, &buffer, false, false));
    EXPECT_EQ(counts().getImmediateTarget(&shelf, 7), nullptr);
}

TEST_F(ResourceArrayProperty, MembersOfItemsInPlaceAndThroughTheSetter) {
    PropertyContext c(&shelf, &boxes(), 0);
    boxes().addArrayItem(c);
    boxes().addArrayItem(c);
    PropertyBase* w = boxes().getSubProps()->getProp("w");
    ASSERT_NE(w, nullptr);

    c.setArrayIdx(1);
    EXPECT_EQ(c.immediateTarget, &shelf); // a top-level array reads in place
    // The child context takes its target from the index current at this moment, so setArrayIdx has
    // to come first.
    PropertyContext wCtx = c.getChildContext(w, 0);
    EXPECT_EQ(wCtx.immediateTarget, shelf.boxes.get(1)); // the item the member lives in
    shelf.boxes.get(1)->w = 40;
    EXPECT_EQ(w->getString(wCtx, false).view(), "40");

    ZRValue seven;
    seven.setInt(7);
    // Setting one member passes a whole rectangle to setBox: box 1 gets w 7, box 0 is untouched
    // and writes becomes 1.
    ASSERT_TRUE(w->setFromVariant(wCtx, seven));
    EXPECT_EQ(shelf.boxes.get(1)->w, 7);
    EXPECT_EQ(shelf.boxes.get(0)->w, 0);
    EXPECT_EQ(shelf.writes, 1);

    // A walk writes the item back once.
    PropertyBase* h = boxes().getSubProps()->getProp("h");
    PropertyContext chain[1] = {c.getChildContext(h, 0)};
    int height = 12;
    // The chain holds the contexts of the members below the item, here only h. writes goes from 1
    // to 2, one setter call for the whole walk.
    ASSERT_TRUE(boxes().treeWalkStart(c, chain, 1, PropertyBase::SetValue, &height));
    EXPECT_EQ(shelf.boxes.get(1)->h, 12);
    EXPECT_EQ(shelf.writes, 2);
}

} // namespace
} // namespace zr
