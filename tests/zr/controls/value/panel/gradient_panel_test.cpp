/*
 * Tests the gradient editing panel, made of a strip with stops, fields for the selected stop and
 * buttons, and the gradient button that opens this panel in a popup. Changes go both ways:
 * selecting a stop fills the fields, and a field or button writes back to the gradient held by the
 * strip's editor. With the popup open, a change in the strip also reaches the button, which
 * reports it by a Changed event. The tests act on the child widgets directly and read the gradient
 * back from the editor or the button.
 */
#include "edit_field_fixture.h"
#include "zr/controls/value/panel/value_panel_registrations.h"
#include "zr/controls/value/panel/zr_gradient_button.h"
#include "zr/controls/value/panel/zr_gradient_editor_panel.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class GradientPanelTest : public EditFieldFixture {
protected:
    ZRGradientEditorPanel* makePanel() {
        auto* p = new ZRGradientEditorPanel();
        panel->addChildRelative(p, WidgetZRel::Before, nullptr);
        p->setRect(0, 0, 400, 250);
        return p;
    }
    static qk::Gradient twoStops(float second) {
        qk::Gradient g;
        g.addStop(0.0f, qk::Color(255, 0, 0), 0.5f);
        g.addStop(second, qk::Color(0, 0, 255), 0.5f);
        return g;
    }
    // Sends a finished Click event straight to the widget, with no mouse press, release or
    // position.
    static void click(ZRWidget* w) {
        WidgetEvent e(EventType::Click);
        w->invokeEvent(e);
    }
};

TEST_F(GradientPanelTest, InsertAndCopyPlaceTheNewStop) {
    auto* p = makePanel();
    ZRGradientEditor& editor = p->getEditor();
    editor.setGradient(twoStops(0.95f));
    // Stop 1 is the last one, so there is no following stop to insert towards. The new position
    // would be 0.95 + 0.1 = 1.05 and is held at 1.0.
    editor.setSelectedIndex(1);
    click(&p->getInsertButton());
    EXPECT_FLOAT_EQ(editor.getGradient().stops[2].position, 1.0f) << "after the last stop: 0.1 further, clamped";
    editor.setGradient(twoStops(0.5f));
    editor.setSelectedIndex(0);
    // The new stop belongs halfway between 0 and 0.5. Its colour is read before the click, so that
    // it comes from the gradient without the new stop.
    const qk::Color mid = editor.getGradient().colorAt(0.25f);
    click(&p->getInsertButton());
    ASSERT_EQ(editor.getGradient().count(), 3);
    EXPECT_FLOAT_EQ(editor.getGradient().stops[1].position, 0.25f);
    EXPECT_EQ(editor.getGradient().stops[1].color.value, mid.value);
    qk::Gradient g = twoStops(0.98f);
    // The alpha of 77 shows that a copy takes over the whole colour. The copy stays within the
    // strip at 1.0 and becomes the selected stop.
    g.stops[1].color = qk::Color(0, 0, 255, 77);
    editor.setGradient(g);
    editor.setSelectedIndex(1);
    click(&p->getCopyButton());
    ASSERT_EQ(editor.getGradient().count(), 3);
    EXPECT_EQ(editor.getSelectedIndex(), 2);
    EXPECT_FLOAT_EQ(editor.getGradient().stops[2].position, 1.0f);
    EXPECT_EQ(editor.getGradient().stops[2].color.value, qk::Color(0, 0, 255, 77).value);
}

TEST_F(GradientPanelTest, FieldsFollowTheSelectionAndEditTheStop) {
    auto* p = makePanel();
    ZRGradientEditor& editor = p->getEditor();
    editor.setSelectedIndex(2);
    // Brings the fields in line with the new selection before they are read.
    p->syncFieldsToStrip();
    EXPECT_TRUE(p->getMidPointEdit().hasState(WidgetState::Disabled)) << "the last stop has no midpoint";
    EXPECT_FALSE(p->getPositionEdit().hasState(WidgetState::Disabled));
    editor.setSelectedIndex(1);
    p->syncFieldsToStrip();
    // The fields count in percent while the stops store 0 to 1, so a position of 0.5 reads as 50
    // here, and a midpoint of 25 is stored as 0.25 further down.
    EXPECT_DOUBLE_EQ(p->getPositionEdit().getValueT(), 50.0);
    p->getOpacityEdit().setValueT(50.0);
    // Half of 255 is 127.5, which is rounded up to 128.
    EXPECT_EQ(editor.getGradient().stops[1].color.a(), 128);
    EXPECT_EQ(editor.getGradient().stops[1].color.g(), 0xC8) << "the colour stays";
    // The button's own alpha of 255 is dropped: the stop takes red, green and blue from it and
    // keeps 128 from the opacity field.
    p->getColorButton().setColor(qk::Color(1, 2, 3, 255));
    EXPECT_EQ(editor.getGradient().stops[1].color.value, qk::Color(1, 2, 3, 128).value) << "the opacity field's alpha";
    p->getMidPointEdit().setValueT(25.0);
    EXPECT_FLOAT_EQ(editor.getGradient().stops[1].midpoint, 0.25f);
    p->getTypeCombo().setValue(1);
    EXPECT_EQ(editor.getGradient().type, qk::GradientType::Radial);
    qk::Gradient empty;
    editor.setGradient(empty);
    // With no stops there is nothing to edit. The fields must go disabled from setGradient alone,
    // with no sync call in between.
    EXPECT_TRUE(p->getPositionEdit().hasState(WidgetState::Disabled));
    EXPECT_TRUE(p->getColorButton().hasState(WidgetState::Disabled));
}

TEST_F(GradientPanelTest, ButtonOpensThePanelAndFollowsIt) {
    // The widget names are registered before the button is used, so the panel can be created by
    // name when the popup opens.
    registerDefaultWidgets();
    registerValuePanelWidgets();
    EXPECT_TRUE(WidgetRegistry::instance().isRegistered("ZRGradientEditorPanel"));
    auto* b = new ZRGradientButton();
    panel->addChildRelative(b, WidgetZRel::Before, nullptr);
    b->setRect(10, 10, 80, 20);
    std::vector<bool> flags;
    b->addEventHandler(
        [&](ZRWidget*, const WidgetEvent& e) {
            // Checks the target so that changes reported by other widgets are not counted as the
            // button's.
            if (e.type == EventType::Changed && e.target == b) flags.push_back(e.inProgress);
            return false;
        },
        4);
    b->setGradient(twoStops(1.0f));
    EXPECT_EQ(flags.size(), 1u);
    click(b);
    ZRPopupWindow* popup = b->getPopup();
    ASSERT_NE(popup, nullptr);
    auto* inside = popup->findWidget<ZRGradientEditorPanel>(ZRGradientEditorPanel::kPanelId);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->getEditor().getGradient().count(), 2);
    // Editing the strip inside the popup has to arrive at the button at once and send exactly one
    // more event.
    inside->getEditor().addStop(0.5f);
    EXPECT_EQ(b->getGradient().count(), 3) << "the swatch follows the panel";
    EXPECT_EQ(flags.size(), 2u);
    click(b);
    // Right after the click the popup is marked as dying but can still be asked, so the pointer is
    // good for this check.
    EXPECT_TRUE(popup->isDying()) << "a second click closes it";
}

} // namespace
} // namespace zr::test
