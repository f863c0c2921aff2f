/*
 * Drives a number edit that has a slider popup through key presses, slider changes, typed text and
 * resource text, and checks that edit and popup agree on range, power, axis and value. Enter
 * toggles the popup and a "close" shortcut shuts it. After either way of closing, a frame is run
 * before the popup is looked up again. While it stays open, the edit hands back the same popup
 * object.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/controls/value/zr_number_edit_dropdown.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using R = qk::RangeT<double>;

class NumberEditDropdownTest : public NumberEditFixture {
protected:
    bool enter(ZRWidget* w) {
        WidgetEvent e(EventType::KeyDown);
        e.key = Key::Enter;
        return w->invokeEvent(e);
    }
};

TEST_F(NumberEditDropdownTest, PopupSliderRangeAndToggling) {
    auto* d = makeEdit<ZRNumberEditDropdown>();
    EXPECT_FALSE(d->getDraggable());
    EXPECT_EQ(d->getButton().getParent(), &d->contentBox());
    ZRSliderPopup* popup = d->openPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(d->openPopup(), popup) << "the open popup is kept";
    EXPECT_EQ(popup->getSlider().getRange(), R(0, 100));
    enter(d);
    frameInput();
    EXPECT_EQ(d->getPopupIfOpen(), nullptr) << "Enter closes it";
    // Set while the popup is closed, so the next one has to take these over as it opens; its
    // slider then starts at the low bound, 25.
    d->setClamp({25.0, 800.0});
    d->setPower(4.0);
    d->setAxis(LayoutAxis::Y);
    enter(d);
    popup = d->getPopupIfOpen();
    ASSERT_NE(popup, nullptr) << "Enter opens it";
    EXPECT_EQ(popup->getSlider().getRange(), R(25, 800));
    EXPECT_DOUBLE_EQ(popup->getSlider().getPower(), 4.0);
    EXPECT_EQ(popup->getSlider().getAxis(), LayoutAxis::Y);
    EXPECT_DOUBLE_EQ(popup->getSlider().getValueDouble(), 25.0);
}

TEST_F(NumberEditDropdownTest, SliderAndTextStayInStep) {
    auto* d = makeEdit<ZRNumberEditDropdown>();
    ZRSliderPopup* popup = d->openPopup();
    ASSERT_NE(popup, nullptr);
    // Entries left from creating the edit and opening its popup would spoil the count below.
    changes.clear();
    popup->getSlider().internalSetValueDouble(40.0, true);
    EXPECT_DOUBLE_EQ(d->getValueT(), 40.0);
    EXPECT_EQ(changes.size(), 1u) << "the dropdown reports the slider's change";
    d->setText(qk::ImmutableString("12"));
    d->commitText(false);
    EXPECT_DOUBLE_EQ(popup->getSlider().getValueDouble(), 12.0) << "typing moves the slider";
    WidgetEvent close(EventType::Shortcut);
    close.value = int32_t(makeZRID("close"));
    d->invokeEvent(close);
    frameInput();
    EXPECT_EQ(d->getPopupIfOpen(), nullptr);
}

TEST_F(NumberEditDropdownTest, ResourceKeywords) {
    // 100 lies within 25 to 200, so the clamp leaves it alone; %.f prints no decimals and %%
    // prints one percent sign.
    ZRWidget* holder = loadResource("ZRNumberEditDropdown\n\tvalue 100\n\tpower 5.0\n\tclamp\n\t\tmin 25\n\t\tmax 200\n"
                "\tformat-str %.f %%\n", {0, 0, 300, 60});
    ASSERT_NE(holder, nullptr);
    auto* d = typedCast<ZRNumberEditDropdown>(holder->getFirstChild());
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->getPower(), 5.0);
    EXPECT_DOUBLE_EQ(d->getValueT(), 100.0);
    EXPECT_EQ(textOf(d), "100 %");
}

} // namespace
} // namespace zr::test
