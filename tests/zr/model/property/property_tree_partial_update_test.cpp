/*
 * Checks that switching the source to another target or list changes as few rows as possible. The
 * usual pattern is to show one target, remember a row's handle, clear the log and show the next.
 * An unchanged handle proves that the row survived, the log shows which notifications the viewer
 * got, and a second source built from nothing supplies the rows to expect.
 */
#include "property_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zr::test {
namespace {

using Lines = std::vector<std::string>;

bool contains(const Lines& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

class PropertyTreePartial : public PropertyTreeFixture {
protected:
    // What a source built from scratch shows for the same lists and target.
    Lines freshRows(const PropertyList& own, Panel& target, GroupBy mode, const PropertyList* lent = nullptr) {
        // A separate source without a viewer, so building the reference adds nothing to the
        // fixture's log.
        PropertyTreeItemSource fresh;
        fresh.setPropertyList(&own, lent, contextOf(target), mode);
        return dumpRows(fresh);
    }
    // Compared before and after a switch: equal text could also come from a rebuilt row, but an
    // equal handle means the row was kept.
    uint16_t handleOf(std::string_view name) { return nodeNamed(name).getHandle(); }

    Panel first, second;
    FancyPanel fancy;
};

TEST_F(PropertyTreePartial, SameClassSwitchKeepsEveryRowAndRefreshesValues) {
    first.count = 1;
    second.count = 2;
    show(props.base, first, GroupBy::ClassHierarchy);
    const uint16_t count = handleOf("count");
    log.clear();
    show(props.base, second, GroupBy::ClassHierarchy);
    EXPECT_FALSE(contains(log, "v:beforeReset"));
    EXPECT_FALSE(contains(log, "v:beforeInsert"));
    EXPECT_FALSE(contains(log, "v:beforeRemove"));
    // The rows stay, so a data notification is what tells the viewer that count went from 1 to 2.
    EXPECT_TRUE(contains(log, "v:data"));
    EXPECT_EQ(handleOf("count"), count);
    EXPECT_EQ(source.getString(find("count"), 1).view(), "2");
    EXPECT_EQ(dumpRows(source), freshRows(props.base, second, GroupBy::ClassHierarchy));
}

TEST_F(PropertyTreePartial, AnArrayOfAnotherSizeRebuildsOnlyItsItems) {
    first.sizes = {5, 7};
    second.sizes = {1};
    show(props.base, first, GroupBy::Flat);
    const uint16_t frame = handleOf("frame");
    log.clear();
    show(props.base, second, GroupBy::Flat);
    EXPECT_FALSE(contains(log, "v:beforeReset"));
    // These count notifications, not rows: both old items leave in one removal and the single new
    // one arrives in one insertion, so item [0] is rebuilt too.
    EXPECT_EQ(std::count(log.begin(), log.end(), "v:beforeRemove"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "v:beforeInsert"), 1);
    // A row outside the array keeps its handle.
    EXPECT_EQ(handleOf("frame"), frame);
    EXPECT_EQ(dumpRows(source), freshRows(props.base, second, GroupBy::Flat));
}

TEST_F(PropertyTreePartial, DerivedClassInsertsOnlyItsExtraRows) {
    for (GroupBy mode : {GroupBy::Flat, GroupBy::Category, GroupBy::ClassHierarchy}) {
        // Starts each mode from an empty source; otherwise the mode change would cause a reset of
        // its own.
        source.clear();
        show(props.base, first, mode);
        const uint16_t count = handleOf("count");
        log.clear();
        show(props.fancy, fancy, mode);
        EXPECT_FALSE(contains(log, "v:beforeReset")) << int(mode);
        // What is added depends on the mode: ratio alone at the end in flat mode, ratio inside the
        // existing Numbers group by category, and a FancyPanel group with ratio below it by class.
        EXPECT_TRUE(contains(log, "v:beforeInsert")) << int(mode);
        EXPECT_EQ(handleOf("count"), count) << int(mode);
        EXPECT_EQ(dumpRows(source), freshRows(props.fancy, fancy, mode)) << int(mode);
        // And back to the base class: the extra rows go again.
        log.clear();
        show(props.base, first, mode);
        EXPECT_FALSE(contains(log, "v:beforeReset")) << int(mode);
        EXPECT_EQ(handleOf("count"), count) << int(mode);
        EXPECT_EQ(dumpRows(source), freshRows(props.base, first, mode)) << int(mode);
    }
}

TEST_F(PropertyTreePartial, SameListsForAnotherClassTakeThePartialPath) {
    show(props.base, first, GroupBy::Flat);
    const uint16_t count = handleOf("count");
    log.clear();
    // The list is the same object, but the target's class differs. Flat mode shows no class rows,
    // so the result has the same rows.
    show(props.base, fancy, GroupBy::Flat);
    EXPECT_FALSE(contains(log, "v:beforeReset"));
    EXPECT_EQ(handleOf("count"), count);
    EXPECT_EQ(dumpRows(source), freshRows(props.base, fancy, GroupBy::Flat));
}

TEST_F(PropertyTreePartial, TheParentGroupFollowsTheLentList) {
    // An empty lent list, as opposed to a null one.
    PropertyList none;
    show(props.base, first, GroupBy::Category, &props.lent);
    ASSERT_EQ(dumpRows(source)[0], "Parent 0x600");
    log.clear();
    // With nothing lent the Parent group has to go as a whole, while the category groups stay.
    show(props.base, second, GroupBy::Category, &none);
    EXPECT_TRUE(contains(log, "v:beforeRemove"));
    EXPECT_FALSE(contains(log, "v:beforeReset"));
    EXPECT_EQ(dumpRows(source), freshRows(props.base, second, GroupBy::Category, &none));
    log.clear();
    // The way back must put the Parent group in front again, not append it.
    show(props.base, first, GroupBy::Category, &props.lent);
    EXPECT_FALSE(contains(log, "v:beforeReset"));
    EXPECT_EQ(dumpRows(source), freshRows(props.base, first, GroupBy::Category, &props.lent));
}

TEST_F(PropertyTreePartial, FlatLentRowsAreReplacedAtTheTop) {
    PropertyList none;
    show(props.base, first, GroupBy::Flat, &none);
    // Weight has to come in ahead of count, so every own row moves down by one.
    show(props.base, second, GroupBy::Flat, &props.lent);
    EXPECT_EQ(dumpRows(source), freshRows(props.base, second, GroupBy::Flat, &props.lent));
    show(props.base, first, GroupBy::Flat, &none);
    EXPECT_EQ(dumpRows(source), freshRows(props.base, first, GroupBy::Flat, &none));
}

TEST_F(PropertyTreePartial, ChangingTheModeAlwaysResets) {
    show(props.base, first, GroupBy::Flat);
    log.clear();
    show(props.base, first, GroupBy::Category);
    EXPECT_EQ(log.front(), "v:beforeReset");
    log.clear();
    // The same rule holds when the mode alone is changed, without handing over lists; here the log
    // must hold nothing but the reset pair.
    source.setGroupBy(GroupBy::ClassHierarchy);
    EXPECT_EQ(log, (Lines{"v:beforeReset", "v:afterReset"}));
    EXPECT_EQ(dumpRows(source), freshRows(props.base, first, GroupBy::ClassHierarchy));
}

TEST_F(PropertyTreePartial, ListsWithNothingInCommonReset) {
    PropertyList other;
    // Ratio is not in the base list, so there is no row to carry over and a reset is the expected
    // answer.
    other.add(props.ratio);
    show(props.base, first, GroupBy::Flat);
    log.clear();
    show(other, first, GroupBy::Flat);
    EXPECT_EQ(log.front(), "v:beforeReset");
    EXPECT_EQ(dumpRows(source), (Lines{"ratio=0"}));
}

} // namespace
} // namespace zr::test
