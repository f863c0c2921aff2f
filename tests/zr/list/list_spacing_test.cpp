/*
 * Checks where a list box gets its row and column spacing and when a change takes effect. An
 * explicit spacing wins over a CSS gap, which wins over the skin's value, and kUnset gives the
 * choice back to the lower levels. The plain getters return the explicit setting, while the
 * calculated ones return the spacing in use. Tests change the shared styles or the sheet, let the
 * fixture settle, then read the result from the list box, its row layout or the column positions.
 */
#include "list_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Notes every row spacing the list box reports.
class SpacingProbe : public ZRListBox {
public:
    void onRowSpacingChanged(int spacing) override {
        // The value is noted before the base class handles it, and the call must still be passed
        // on so that the list box does its own work.
        reported.push_back(spacing);
        ZRListBox::onRowSpacingChanged(spacing);
    }
    std::vector<int> reported;
};

class ListSpacingTest : public ListFixture {
protected:
    SpacingProbe* addProbe(const char* cls = "") {
        auto* probe = new SpacingProbe();
        probe->setRect(0, 0, 200, 100);
        root->addChildRelative(probe, WidgetZRel::Before, nullptr);
        if (*cls != 0) probe->setCSSClassString(qk::ImmutableString(cls));
        return probe;
    }
};

TEST_F(ListSpacingTest, UnsetSpacingsComeFromTheSkinScaledAndRoundedHalfAwayFromZero) {
    struct Case {
        int skinRow, skinColumn;
        float scale;
        int row, column;
    };
    // Halves round away from zero on both sides: 3 at 1.5 is 4.5 and gives 5, -3 gives -5, and 2
    // at 1.25 is 2.5 and gives 3. Below a half it rounds down: 5 at 1.25 is 6.25 and gives 6.
    const Case cases[] = {
        {3, 4, 1.0f, 3, 4},
        {3, 3, 1.5f, 5, 5},
        {-3, -3, 1.5f, -5, -5},
        {2, 5, 1.25f, 3, 6},
    };
    for (const Case& c : cases) {
        useSheet("");
        styles.rootStyle.spacing = c.skinRow;
        styles.rootStyle.columnSpacing = c.skinColumn;
        SpacingProbe* probe = addProbe();
        probe->invokeUIScaleUpdate(c.scale, true);
        settle();
        probe->onPaddingRectChanged(probe->getPaddingRect());
        EXPECT_EQ(probe->calculateRowSpacing(), c.row) << c.skinRow << " at " << c.scale;
        EXPECT_EQ(probe->getCalculatedRowSpacing(), c.row) << c.skinRow << " at " << c.scale;
        EXPECT_EQ(probe->getCalculatedColumnSpacing(), c.column) << c.skinColumn << " at " << c.scale;
        EXPECT_EQ(probe->getRowSpacing(), ZRListBoxBase::kUnset) << "the getters report unset";
        EXPECT_EQ(probe->getColumnSpacing(), ZRListBoxBase::kUnset);
        root->removeChild(probe);
        delete probe;
    }
}

TEST_F(ListSpacingTest, CssGapsWinOverTheSkinAndExplicitSpacingsOverBoth) {
    styles.rootStyle.spacing = 3;
    styles.rootStyle.columnSpacing = 3;
    useSheet(".gaps { row-gap: 7px; column-gap: 9px }");
    SpacingProbe* probe = addProbe("gaps");
    probe->addChildRelative(new ZRListRow(), WidgetZRel::Before, nullptr);
    settle();
    EXPECT_EQ(probe->getCalculatedRowSpacing(), 7);
    EXPECT_EQ(probe->getCalculatedColumnSpacing(), 9);
    EXPECT_EQ(probe->getListLayout().getCalculatedSpacing(), 7) << "the rows are 7 apart";
    probe->setColumnSpacing(2);
    probe->setRowSpacing(1);
    settle();
    EXPECT_EQ(probe->getCalculatedColumnSpacing(), 2);
    EXPECT_EQ(probe->getCalculatedRowSpacing(), 1);
    EXPECT_EQ(probe->getColumnSpacing(), 2);
    probe->setColumnSpacing(ZRListBoxBase::kUnset);
    EXPECT_EQ(probe->getCalculatedColumnSpacing(), 9) << "back to the CSS gap";
}

TEST_F(ListSpacingTest, RowSpacingChangesAreReportedOnceEachAndUnsetRestoresTheDefault) {
    useSheet("");
    styles.rootStyle.spacing = 3;
    SpacingProbe* probe = addProbe();
    settle();
    // Drops anything reported during setup. Of the four calls below two change the spacing: to 4,
    // then back to the skin's 3.
    probe->reported.clear();
    probe->setRowSpacing(4);
    probe->setRowSpacing(4);
    probe->setRowSpacing(ZRListBoxBase::kUnset);
    probe->setRowSpacing(ZRListBoxBase::kUnset);
    EXPECT_EQ(probe->reported, (std::vector<int>{4, 3}));
    EXPECT_EQ(probe->getRowSpacing(), ZRListBoxBase::kUnset);
    EXPECT_EQ(probe->getListLayout().getCalculatedSpacing(), 3);
}

TEST_F(ListSpacingTest, RowsKeepThePixelSpacingAtAnyScale) {
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        SpacingProbe* probe = addProbe();
        probe->invokeUIScaleUpdate(scale, true);
        // An explicit spacing is not scaled: at 1.5 it stays 5, where a skin value of 5 would
        // become 7.5 and round to 8.
        probe->setRowSpacing(5);
        settle();
        EXPECT_EQ(probe->getListLayout().getCalculatedSpacing(), 5) << "at " << scale;
        root->removeChild(probe);
        delete probe;
    }
}

TEST_F(ListSpacingTest, ColumnSpacingChangeMarksTheColumnsDirtyOnlyWhenTheValueMoves) {
    useSheet("");
    styles.rootStyle.columnSpacing = 4;
    list->onPaddingRectChanged(list->getPaddingRect());
    addRow({50, 60});
    settle();
    // The second column starts after the first column's 50 pixels plus the spacing, so 4 gives 54
    // and 10 gives 60 further down.
    ASSERT_EQ(columnGeometry()[1].first, 54);
    list->setColumnSpacing(4);
    EXPECT_FALSE(list->getColumns().columnsDirty) << "explicit 4 equals the default 4";
    list->setColumnSpacing(10);
    EXPECT_TRUE(list->getColumns().columnsDirty);
    settle();
    EXPECT_EQ(columnGeometry()[1].first, 60);
    list->setColumnSpacing(ZRListBoxBase::kUnset);
    settle();
    EXPECT_EQ(columnGeometry()[1].first, 54);
}

} // namespace
} // namespace zr::test
