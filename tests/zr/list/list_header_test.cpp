/*
 * Checks the list box's header, which makes one button per column, shows the sort arrow and
 * handles arrow keys and clicks. Columns and header depend on each other: the buttons' measured
 * widths can widen the columns, and the laid out columns then place the buttons. Spacing and
 * padding show in the rectangles after a settle, while the sort indicator and the focus act at
 * once.
 */
#include "list_fixture.h"
#include "zr/list/zr_column_button.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Names = std::vector<std::string>;

class ListHeaderTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        list->setColumnDistribution(LayoutDistribution::Preferred);
        list->setShowHeader(true);
        header().setPadding({0, 8, 0, 8});
        setNames({"Name", "Size", "Kind"});
        // The default column's button may exist already; make it take the name.
        header().resetHeader();
        addRow({60, 40, 50});
        settle();
    }
    ZRListHeader& header() { return list->getHeader(); }
    void setNames(std::initializer_list<const char*> names) {
        std::vector<ListColumn::Parameters> params;
        for (const char* n : names) params.emplace_back(qk::ImmutableString(n), 0u);
        list->setColumnParams(params);
    }
    // Relies on the header holding its buttons, and nothing else, in column order; the first test
    // checks this.
    ZRColumnButton* button(int i) { return typedCast<ZRColumnButton>(header().getChild(i)); }
    Names texts() {
        Names out;
        for (ZRWidget* c = header().getFirstChild(); c != nullptr; c = c->getNextSibling())
            out.emplace_back(c->getText().view());
        return out;
    }
    static bool hasClass(ZRWidget* w, const char* cls) { return w->getCSSNode().hasClass(uint32_t(makeZRID(cls))); }
};

// Since the buttons share one id, a handler has to tell them apart by their column index. The
// buttons after the first refuse key focus, and the arrow keys lead to them instead.
TEST_F(ListHeaderTest, OneButtonPerColumnWithTheSharedIdAndOnlyTheFirstIsATabStop) {
    ASSERT_EQ(header().getChildCount(), 3);
    EXPECT_EQ(texts(), (Names{"Name", "Size", "Kind"}));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(button(i), nullptr);
        EXPECT_EQ(button(i)->getID(), ZRColumnButton::kColumnButtonId);
        EXPECT_EQ(button(i)->getColumnIndex(), i);
        EXPECT_EQ(button(i)->getNoKeyFocus(), i > 0) << i;
        EXPECT_EQ(button(i)->getTextAlign(), TextAlign::Left);
    }
}

// A button takes its column's name when it is made and keeps it through later renames. The fourth
// name therefore makes one button, with D, and leaves the other three as they were.
TEST_F(ListHeaderTest, RenamedColumnsKeepOldTextsUntilTheHeaderIsReset) {
    setNames({"A", "B", "C"});
    settle();
    EXPECT_EQ(texts(), (Names{"Name", "Size", "Kind"}));
    setNames({"A", "B", "C", "D"});
    settle();
    EXPECT_EQ(texts(), (Names{"Name", "Size", "Kind", "D"})) << "only the new column's button is made";
    header().resetHeader();
    settle();
    EXPECT_EQ(texts(), (Names{"A", "B", "C", "D"}));
    // No header reset follows here, yet the old texts go, so the buttons are made anew after
    // resetColumns. X names column 0, and the row's three cells bring back two more columns
    // without names.
    list->resetColumns();
    setNames({"X"});
    settle();
    ASSERT_EQ(list->getNumColumns(), 3) << "the row still reports three cells";
    EXPECT_EQ(header().getChildCount(), 3);
    EXPECT_EQ(texts(), (Names{"X", "", ""}));
}

TEST_F(ListHeaderTest, SortIndicatorMovesTheArrowBetweenButtons) {
    struct Step {
        int column;
        ColumnSort direction;
        int storedColumn;
        ColumnSort storedDirection;
        std::vector<ColumnSort> buttons;
    };
    using S = ColumnSort;
    const Step steps[] = {
        {2, S::Ascending, 2, S::Ascending, {S::None, S::None, S::Ascending}},
        {2, S::Descending, 2, S::Descending, {S::None, S::None, S::Descending}},
        {0, S::Ascending, 0, S::Ascending, {S::Ascending, S::None, S::None}},
        {-1, S::Ascending, -1, S::Ascending, {S::None, S::None, S::None}},
        {1, S::None, -1, S::Ascending, {S::None, S::None, S::None}},
        {7, S::Descending, 7, S::Descending, {S::None, S::None, S::None}},
    };
    // The steps run on one header, so each also checks that the arrow of the step before has gone.
    // Direction None is stored as no column, -1 with Ascending, while column 7 is kept as given
    // although no button can show it.
    for (const Step& s : steps) {
        header().setSortIndicator(s.column, s.direction);
        EXPECT_EQ(header().getSortIndicatorColumn(), s.storedColumn) << s.column;
        EXPECT_EQ(header().getSortIndicatorDirection(), s.storedDirection) << s.column;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(button(i)->getSortDirection(), s.buttons[size_t(i)]) << s.column << "/" << i;
    }
    header().setSortIndicator(2, S::Ascending);
    ZRIcon& arrow = button(2)->getSortArrow();
    EXPECT_EQ(arrow.getVisibility(), Visibility::Visible);
    // Ascending carries the class for down and descending the one for up, so the arrow's class
    // must not be read as the order of the values.
    EXPECT_TRUE(hasClass(&arrow, "down"));
    EXPECT_TRUE(hasClass(&arrow, "sort-arrow"));
    header().setSortIndicator(2, S::Descending);
    EXPECT_TRUE(hasClass(&arrow, "up"));
    EXPECT_FALSE(hasClass(&arrow, "down"));
    header().setSortIndicator(-1, S::Ascending);
    EXPECT_EQ(arrow.getVisibility(), Visibility::Gone);
}

// Button 1 starts at 68 - 3 = 65 and is 3 + 40 + 3 = 46 wide. The outer buttons have one neighbour
// each and gain 3 on that side alone: 60 + 3 = 63 and 50 + 3 = 53. This leaves exactly 2 between
// neighbours, as in 63 to 65.
TEST_F(ListHeaderTest, ButtonsCoverTheListGapExceptTheHeadersOwnSpacing) {
    list->setColumnSpacing(8);
    header().setSpacing(2);
    settle();
    // Columns at 0 (60), 68 (40), 116 (50); d = 6 splits 3 and 3.
    EXPECT_EQ(button(0)->getRect().x, 0);
    EXPECT_EQ(button(0)->getRect().w, 63);
    EXPECT_EQ(button(1)->getRect().x, 65) << "3 left of its column";
    EXPECT_EQ(button(1)->getRect().w, 46) << "and 3 right of it";
    EXPECT_EQ(button(2)->getRect().x, 113);
    EXPECT_EQ(button(2)->getRect().w, 53);
    // The unset value is stored and read back as it is, not replaced by a computed spacing.
    header().setSpacing(ZRListHeader::kUnset);
    EXPECT_EQ(header().getSpacing(), ZRListHeader::kUnset);
}

TEST_F(ListHeaderTest, HeaderMeasurementWidensColumns) {
    // The first button's report carries the header's left inset: wider
    // than every row cell of column 0 (60).
    header().setPadding({100, 8, 0, 8});
    header().invalidateLayout(3);
    settle();
    // The button's own preferred width is asked for rather than written as a number. The column
    // still starts at 0, so the inset lies inside it.
    EXPECT_EQ(columnGeometry()[0].second, 100 + button(0)->getPreferredSize({}).prefWidth);
    EXPECT_EQ(button(0)->getRect().x, 100) << "placed after the inset";
}

TEST_F(ListHeaderTest, ArrowKeysMoveFocusAcrossButtonsAndWrap) {
    ASSERT_TRUE(ZRWidget::setFocusedWidget(button(2), 0));
    EXPECT_TRUE(header().keyFocusNextButton(ZRListHeader::kArrowKeyFocus));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), button(0)) << "right on the last wraps to the first";
    EXPECT_TRUE(header().keyFocusPrevButton(ZRListHeader::kArrowKeyFocus));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), button(2)) << "left on the first wraps to the last";
    WidgetEvent left(EventType::KeyDown);
    left.key = Key::Left;
    // The focus is on button 2 here, so Left must give button 1. The result true means the header
    // has used the key.
    EXPECT_TRUE(header().onEvent(left));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), button(1));
    WidgetEvent wheel(EventType::Wheel);
    EXPECT_FALSE(header().onEvent(wheel)) << "the wheel goes on to the list";
    ZRWidget::setFocusedWidget(nullptr, 0);
    EXPECT_TRUE(header().keyFocusNextButton(ZRListHeader::kArrowKeyFocus));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), button(0)) << "from outside, the first button";
    // The focus is set through a static call, not through the list, so the test ends without one
    // of its buttons holding it.
    ZRWidget::setFocusedWidget(nullptr, 0);
}

TEST_F(ListHeaderTest, ClickOnAButtonReachesTheListWithTheButtonId) {
    std::vector<int> clicked;
    list->addEventHandler(
        [&](ZRWidget*, const WidgetEvent& e) {
            if (e.type == EventType::Click && e.target != nullptr && e.target->getID() == ZRColumnButton::kColumnButtonId)
                clicked.push_back(typedCast<ZRColumnButton>(e.target)->getColumnIndex());
            // False for every event, so the handler watches without consuming anything.
            return false;
        },
        1);
    for (int i : {1, 2}) {
        ZRColumnButton* b = button(i);
        // Press and release use the same point, the middle of the button in root coordinates, so
        // that the pair counts as a click.
        const qk::Vec2T<int> p = b->convertToRoot(qk::Vec2T<int>{b->getRect().w / 2, b->getRect().h / 2});
        ZRWidget::invokeMouseDown(root, p, MouseButton::Left, 1, 0, false);
        ZRWidget::invokeMouseUp(root, p, MouseButton::Left, 0, false);
    }
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace zr::test
