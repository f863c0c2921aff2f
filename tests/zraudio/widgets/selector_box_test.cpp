/*
 * Tests ZRSelectorBox, which shows the text of its selected option and opens a ZRSelector grid as
 * a popup. Two tests check index, value and size arithmetic on a bare box; the others send keys
 * and pointer events to a box placed by the fixture. Changes are counted as pending or settled,
 * which tells hover previews from final choices. After a popup closes, finalizePopupChange() is
 * called before the final index and counts are checked.
 */
#include "gesture_fixture.h"
#include "zraudio/widgets/zr_selector.h"
#include "zraudio/widgets/zr_selector_box.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Passed together with a count, so setOptions(kTwelve, 3) offers only the first three labels.
const char* const kTwelve[] = {"one", "two", "three", "four", "five", "six",
                               "seven", "eight", "nine", "ten", "eleven", "twelve"};

TEST(SelectorBoxModel, ValuesAndOptionsClampTheIndex) {
    ZRSelectorBox box;
    box.setOptions(kTwelve, 6);
    box.setSelectedIndex(5);
    // Index 5 no longer exists among three options and drops to the last one, 2. With no options
    // at all the index is 0, not -1, and the text is empty.
    box.setOptions(kTwelve, 3);
    EXPECT_EQ(box.selectedIndex(), 2);
    EXPECT_EQ(box.getText().view(), "three");
    box.setOptions(kTwelve, 0);
    EXPECT_EQ(box.selectedIndex(), 0);
    EXPECT_TRUE(box.getText().empty());
    box.setOptions(kTwelve, 6);
    box.setRange(5, 10);
    // 7.6 lies 2.6 above the minimum of 5 and rounds to option 3. A value below the minimum
    // selects option 0, which reads back as 5.
    box.setValueDouble(7.6);
    EXPECT_EQ(box.selectedIndex(), 3);
    box.setValueDouble(-3);
    EXPECT_EQ(box.selectedIndex(), 0);
    EXPECT_EQ(box.getValueDouble(), 5);
}

TEST(SelectorBoxModel, LabelAndPopupSizes) {
    ZRSelectorBox box;
    // 26 for 100 is not a fixed ratio: that would give 5.2 for 20 and 52 for 200, where 7 and 40
    // are expected.
    EXPECT_FLOAT_EQ(box.labelTarget(100), 26);
    EXPECT_FLOAT_EQ(box.labelTarget(20), 7);
    EXPECT_FLOAT_EQ(box.labelTarget(200), 40);
    EXPECT_EQ(ZRSelectorBox::popupSize(12, 4, 12, 40, 1), (qk::Vec2T<int>{292, 91}));
    // Twice the last argument halves the size and drops the fraction, so 91 becomes 45.
    EXPECT_EQ(ZRSelectorBox::popupSize(12, 4, 12, 40, 2), (qk::Vec2T<int>{146, 45}));
}

class SelectorBoxTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        box = place(new ZRSelectorBox(), {20, 20, 100, 30});
        box->setOptions(kTwelve, 12);
        box->setColumns(4);
        box->setSelectedIndex(1);
    }
    // Hands the event directly to the box instead of sending it through the window's input.
    void key(Key k) {
        WidgetEvent e(EventType::KeyDown);
        e.key = k;
        e.target = box;
        box->invokeEvent(e);
    }
    // The centre of option i of the open grid in window coordinates.
    qk::Vec2T<int> optionCentre(int i) {
        // Call this only while the popup is open, because the grid is used without a null check.
        ZRSelector* grid = box->popupGrid();
        const qk::RectT<int> r = grid->getRectInRoot();
        const ZRSelector::Grid g = grid->grid();
        const qk::Vec2T<int> c = grid->cellOf(i);
        // Cell sizes are cut to whole pixels, so the point can drift from the true centre by less
        // than a pixel for each column or row before it.
        const int cw = g.w / grid->columnCount(), ch = g.h / grid->rowCount();
        return {r.x + g.x + c.x * cw + cw / 2, r.y + g.y + c.y * ch + ch / 2};
    }
    // The centre of the box placed at 20, 20 with size 100 by 30.
    static constexpr qk::Vec2T<int> kBox{70, 35};
    ZRSelectorBox* box = nullptr;
};

TEST_F(SelectorBoxTest, UpAndDownStepAndStopAtTheEnds) {
    key(Key::Up);
    EXPECT_EQ(box->selectedIndex(), 0);
    key(Key::Up);
    EXPECT_EQ(box->selectedIndex(), 0);
    EXPECT_EQ(changes, 1);
    box->setSelectedIndex(11);
    // The index is already the last one, so the key changes nothing. The count also shows that
    // setSelectedIndex() is not counted as a change.
    key(Key::Down);
    EXPECT_EQ(changes, 1);
}

TEST_F(SelectorBoxTest, HoverPreviewsAndCloseRevertsWithOneFinalChange) {
    press(kBox);
    release(kBox);
    ASSERT_TRUE(box->isPopupOpen());
    ZRSelector* grid = box->popupGrid();
    // Opened with the pointer, the grid starts with nothing selected and keeps the box's option as
    // the previous one, which closing restores. Opening with Enter selects the current option
    // instead.
    EXPECT_EQ(grid->selectedIndex(), -1);
    EXPECT_EQ(grid->previousSelected(), 1);
    pause();
    moveTo(optionCentre(6));
    moveTo(optionCentre(9));
    EXPECT_EQ(box->selectedIndex(), 9);
    EXPECT_EQ(box->getText().view(), "ten");
    // One pending change for each option the pointer moved onto, and none settled so far.
    EXPECT_EQ(pendingChanges, 2);
    EXPECT_EQ(changes, 0);
    WidgetEvent close(EventType::Shortcut);
    close.value = int32_t(makeZRID("close"));
    grid->invokeEvent(close);
    EXPECT_EQ(box->selectedIndex(), 1);
    frame();
    context->frame(1, false);
    EXPECT_FALSE(box->isPopupOpen());
    box->finalizePopupChange();
    EXPECT_EQ(box->selectedIndex(), 1);
    EXPECT_EQ(changes, 2);
}

TEST_F(SelectorBoxTest, PressDragOntoAnOptionAndReleaseCommits) {
    // With hover changes off, a drag that began on the box still selects the option under it as
    // pending; the release settles it.
    box->setChangeOnHover(false);
    press(kBox);
    ASSERT_TRUE(box->isPopupOpen());
    moveTo(optionCentre(7));
    EXPECT_EQ(box->selectedIndex(), 7);
    EXPECT_EQ(pendingChanges, 1);
    release(optionCentre(7));
    EXPECT_FALSE(box->isPopupOpen());
    box->finalizePopupChange();
    EXPECT_EQ(box->selectedIndex(), 7);
    EXPECT_EQ(changes, 1);
}

TEST_F(SelectorBoxTest, AReleaseOnTheBoxKeepsThePopupAndASecondPressReverts) {
    press(kBox);
    release(kBox);
    ASSERT_TRUE(box->isPopupOpen());
    pause();
    moveTo(optionCentre(4));
    EXPECT_EQ(box->selectedIndex(), 4);
    // A press on the box while its popup is open closes it and drops the previewed option 4 in
    // favour of the original 1.
    press(kBox);
    release(kBox);
    EXPECT_FALSE(box->isPopupOpen());
    box->finalizePopupChange();
    EXPECT_EQ(box->selectedIndex(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(SelectorBoxTest, EnterOpensOnTheCurrentOptionAndEnterInTheGridCommits) {
    key(Key::Enter);
    ASSERT_TRUE(box->isPopupOpen());
    ZRSelector* grid = box->popupGrid();
    EXPECT_EQ(grid->selectedIndex(), 1);
    EXPECT_EQ(changes + pendingChanges, 0);
    // Columns first: one column to the right is three options on.
    grid->moveSelection(1, 0);
    // 12 options in 4 columns make 3 rows, so option 1 sits in the first column and its right
    // neighbour is 1 + 3.
    EXPECT_EQ(box->selectedIndex(), 4);
    WidgetEvent enter(EventType::KeyDown);
    enter.key = Key::Enter;
    grid->invokeEvent(enter);
    EXPECT_FALSE(box->isPopupOpen());
    box->finalizePopupChange();
    EXPECT_EQ(box->selectedIndex(), 4);
    EXPECT_EQ(changes, 2);
}

TEST_F(SelectorBoxTest, AReleaseOutsideAfterAPressInsideKeepsThePopup) {
    box->setChangeOnHover(false);
    press(kBox);
    release(kBox);
    pause();
    press(optionCentre(3));
    moveTo({390, 290});
    // The press began on an option but ended outside the grid, so nothing is chosen and the popup
    // stays.
    release({390, 290});
    EXPECT_TRUE(box->isPopupOpen());
}

class BigGridBox : public ZRSelectorBox {
public:
    float popupMinFontSize() const override { return 14; }
};

TEST_F(SelectorBoxTest, ASubclassCanRaiseThePopupsFontSize) {
    auto* big = place(new BigGridBox(), {200, 20, 100, 30});
    big->setOptions(kTwelve, 3);
    FontSpec spec;
    spec.setSize(10);
    big->setFontSpec(spec);
    big->openPopup();
    ASSERT_NE(big->popupGrid(), nullptr);
    // The box's own font size of 10 lies below the subclass's minimum, so the grid gets 14.
    EXPECT_FLOAT_EQ(big->popupGrid()->fontSize(), 14);
    // A second call closes the open popup.
    big->openPopup();
    EXPECT_FALSE(big->isPopupOpen());
}

} // namespace
} // namespace zr::test
