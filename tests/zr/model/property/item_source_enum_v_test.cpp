/*
 * Tests an item source that lists the keywords of an enumeration, one row each. The fixture
 * attaches a recording viewer and empties the log, so a test can check both the flags of the rows
 * and the exact events a setter sends. An enumeration has to be set before there are rows; a
 * checked value then changes the flags those rows report.
 */
#include "property_fixture.h"
#include "zr/model/property/item_source_enum_v.h"
#include "zr/resource/property/widget_enum_keywords.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Lines = std::vector<std::string>;

class EnumSource : public ::testing::Test {
protected:
    void SetUp() override {
        viewer.setSource(&source, nullptr);
        log.clear();
    }
    void TearDown() override { viewer.setSource(nullptr, nullptr); }
    uint32_t flagsOf(int row) { return source.getFlags(source.getIndexChild(row, source.getRootIndex())); }

    ItemSourceEnumV source;
    Lines log;
    RecordingViewer viewer{"v", &log};
};

TEST_F(EnumSource, RowsAreTheKeywordsInOrderWithHiddenOnesHidden) {
    source.setEnumInfo(VirtualEnumInfoT<Tone>::instance());
    ASSERT_EQ(source.getNumChildren(source.getRootIndex()), 3);
    EXPECT_EQ(source.getString(2).view(), "secret");
    EXPECT_EQ(flagsOf(2) & Hidden, uint32_t(Hidden));
    EXPECT_EQ(flagsOf(0) & Hidden, 0u);
    // Hidden rows keep their place in the count, so row numbers and the value lookups below hold
    // with or without this setting.
    source.setIgnoreHideFlag(true);
    EXPECT_EQ(flagsOf(2) & Hidden, 0u);
    EXPECT_EQ(source.getEnumValue(source.getIndexChild(1, source.getRootIndex())), 1);
    EXPECT_EQ(source.getIndexFromEnumValue(2).row, 2);
    EXPECT_FALSE(source.getIndexFromEnumValue(9).isValid());
    EXPECT_EQ(source.getEnumValue(ItemIndex::kInvalidIndex), -1);
}

TEST_F(EnumSource, PlainEnumsCheckOneRadioRowOnlyAfterAValueIsSet) {
    source.setEnumInfo(VirtualEnumInfoT<Tone>::instance());
    for (int row = 0; row < 3; ++row) EXPECT_EQ(flagsOf(row) & (Checked | Checkable | Radio), uint32_t(Checkable | Radio));
    log.clear();
    source.setCheckedValue(1);
    EXPECT_EQ(log, (Lines{"v:data"})); // the old value has no row
    EXPECT_EQ(flagsOf(1) & Checked, uint32_t(Checked));
    EXPECT_EQ(flagsOf(0) & Checked, 0u);
    log.clear();
    // Moving from value 1 to 0 touches two rows, the one losing the mark and the one gaining it,
    // hence two events.
    source.setCheckedValue(0);
    EXPECT_EQ(log, (Lines{"v:data", "v:data"}));
}

TEST_F(EnumSource, FlagSetsCheckEveryKeywordWhoseBitsAreAllSet) {
    source.setEnumInfo(VirtualEnumInfoT<Edges>::instance());
    // A row is checked when the value contains each of its bits. For value 1, none needs no bits
    // and passes, while both needs 1 and 2 and fails.
    source.setCheckedValue(1);
    // none (0), top (1), bottom (2), both (3), inner (4)
    const uint32_t expected[] = {Checkable | Checked, Checkable | Checked, Checkable, Checkable,
                                 Checkable | Hidden};
    for (int row = 0; row < 5; ++row) EXPECT_EQ(flagsOf(row), expected[row]) << row;
    source.setCheckedValue(3);
    EXPECT_EQ(flagsOf(3) & Checked, uint32_t(Checked));
}

TEST_F(EnumSource, TheSameEnumerationAgainChangesNothing) {
    source.setEnumInfo(VirtualEnumInfoT<Tone>::instance());
    source.setCheckedValue(1);
    log.clear();
    // Setting the same info again must not reset the source, or the checked value would be lost as
    // it is with Edges below.
    source.setEnumInfo(VirtualEnumInfoT<Tone>::instance());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(source.getCheckedValue(), 1);
    source.setEnumInfo(VirtualEnumInfoT<Edges>::instance());
    EXPECT_EQ(log, (Lines{"v:beforeReset", "v:afterReset"}));
    EXPECT_EQ(source.getCheckedValue(), 0);
}

TEST_F(EnumSource, IgnoringHideFlagsWithoutHiddenEntriesSendsNothing) {
    source.setEnumInfo(VirtualEnumInfoT<LayoutAxis>::instance());
    log.clear();
    source.setIgnoreHideFlag(true);
    EXPECT_TRUE(log.empty());
}

TEST_F(EnumSource, MenuSourcesHaveFourColumns) {
    EXPECT_EQ(source.getNumColumns(), 1);
    source.setIsMenuSource(true);
    // The column count changes with the mode, so the viewer gets a full reset and not a data
    // change.
    EXPECT_EQ(source.getNumColumns(), 4);
    EXPECT_EQ(log, (Lines{"v:beforeReset", "v:afterReset"}));
}

TEST_F(EnumSource, NavigationStaysInsideTheRows) {
    EXPECT_FALSE(source.getIndexFirstChild(source.getRootIndex()).isValid());
    source.setEnumInfo(VirtualEnumInfoT<Tone>::instance());
    const ItemIndex last = source.getIndexLastChild(source.getRootIndex());
    EXPECT_EQ(last.row, 2);
    EXPECT_FALSE(source.getIndexNext(last).isValid());
    EXPECT_FALSE(source.getIndexPrev(source.getIndexFirstChild(source.getRootIndex())).isValid());
    EXPECT_EQ(source.getIndexParent(last), source.getRootIndex());
    // Rows run from 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(source.getIndexChild(3, source.getRootIndex()).isValid());
    // An index made by hand that matches no row gives a Null value.
    EXPECT_EQ(source.getValue(ItemIndex{0, &source, 7, 0}, 0).getType(), ZRValue::Null);
}

} // namespace
} // namespace zr::test
