/*
 * Checks the design pane against a document it does not own: the fixture builds both, loads a
 * small design, and the tests then change the selection, the background or the zoom and read back
 * the pane, its scroll container and its buttons. Selection flows from the document into the
 * pane's sizing target, while a press on the surface flows the other way. Zoom starts in the
 * scroll container and reaches the design's build container and the zoom field. The last test uses
 * a scroll container alone, without pane or fixture.
 */
#include "resource_editor/resource_editor_data.h"
#include "resource_editor/window_designer.h"
#include "resource_editor/zr_grid_scroll_container.h"

#include "support/runtime_fixture.h"
#include "zr/containers/dock/dock_widget_registrations.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/controls/zr_button.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr {
namespace {

using namespace sizing_target;

// Gives one widget for each placement case: a root, two children of a plain widget with rects of
// their own, and one child whose box layout places it.
constexpr const char* kPaneDesign = "ZRWidget\n"
                                "\tid host\n"
                                "\tZRWidget\n"
                                "\t\tid free\n"
                                "\t\trect 10 10 110 60\n"
                                "\tZRBoxLayout\n"
                                "\t\tid box\n"
                                "\t\trect 0 100 300 200\n"
                                "\t\tZRWidget\n"
                                "\t\t\tid boxed\n";

class Designer : public test::RuntimeFixture {
protected:
    // The widget types are registered before the text is loaded, since the loader has to create
    // them by name. The pane is initialised before the load too, so it meets the design as a
    // change in a document it already watches.
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        registerDockWidgets();
        registerMenuWidgets();
        registerValueWidgets();
        // The registry is one instance shared by the whole process and SetUp runs again for each
        // test, so the type may already be there.
        if (!WidgetRegistry::instance().isRegistered("ZRGridScrollContainer"))
            WidgetRegistry::instance().registerWidget<ZRGridScrollContainer>(ZRValue::Null);
        doc = std::make_unique<ResourceEditorData>();
        pane = std::make_unique<WindowDesigner>(*doc);
        pane->setRect({0, 0, 800, 600});
        pane->onInit();
        doc->loadFromString(kPaneDesign);
    }
    // The pane was built on a reference to the document and has to go first. Resetting it again
    // after a test has already done so is harmless, because the pointer is then null.
    void TearDown() override {
        pane.reset();
        doc.reset();
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }
    // Searches the design being edited, whereas button() searches the pane's own controls. Widgets
    // are looked up by id at each use because a load builds new ones.
    ZRWidget* w(const char* id) { return doc->getBuildContainer().findWidget<ZRWidget>(makeZRID(id)); }
    ZRButton* button(const char* id) { return pane->findWidget<ZRButton>(makeZRID(id)); }

    std::unique_ptr<ResourceEditorData> doc;
    std::unique_ptr<WindowDesigner> pane;
};

TEST_F(Designer, HostsTheBuildContainerInItsSurfaceAndLetsItGo) {
    ZRGridScrollContainer* scroll = pane->getScrollContainer();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getContent(), &pane->getContentContainer());
    EXPECT_EQ(doc->getBuildContainer().getParent(), &pane->getContentContainer());
    pane.reset();
    EXPECT_EQ(doc->getBuildContainer().getParent(), nullptr) << "the document keeps its widgets";
    EXPECT_NE(w("free"), nullptr);
}

// A rect is writable when the parent leaves its children where they are: "free" and "box" sit in a
// plain widget, "boxed" is placed by its box layout, and the root "host" has no design parent to
// move in.
TEST_F(Designer, OnlyFreelyPlacedWidgetsCanBeMoved) {
    struct Case {
        const char* id;
        bool movable;
    } const cases[] = {{"host", false}, {"free", true}, {"box", true}, {"boxed", false}};
    for (const Case& c : cases)
        EXPECT_EQ(pane->canSetRect(w(c.id)), c.movable) << c.id;
    EXPECT_FALSE(pane->canSetRect(nullptr));
}

// Two sizing sets exist, and the selection picks which is active: "free" uses the rect, "boxed"
// falls back to the preferred size with the rect button disabled. Pane, content container and
// buttons must agree, since each is read separately.
TEST_F(Designer, ASelectionThatCannotMoveSwitchesToTheSecondSizingSet) {
    doc->setSelectedWidget(w("free"), nullptr, true);
    EXPECT_EQ(pane->getSizingTarget(), kRect);
    EXPECT_EQ(pane->getContentContainer().getSizingTarget(), kRect);
    EXPECT_EQ(button("sizing_button_rect")->getValue(), 1);
    EXPECT_FALSE(button("sizing_button_rect")->hasState(WidgetState::Disabled));

    doc->setSelectedWidget(w("boxed"), nullptr, true);
    EXPECT_EQ(pane->getSizingTarget(), kPref);
    EXPECT_EQ(pane->getContentContainer().getSizingTarget(), kPref) << "handle drags write only lp";
    EXPECT_EQ(button("sizing_button_rect")->getValue(), 0);
    EXPECT_EQ(button("sizing_button_pref")->getValue(), 1);
    EXPECT_TRUE(button("sizing_button_rect")->hasState(WidgetState::Disabled));

    // A toggle changes the active set only.
    WidgetEvent changed(EventType::Changed);
    ZRButton* max = button("sizing_button_max");
    max->setValue(1);
    changed.target = max;
    pane->onEvent(changed);
    EXPECT_EQ(pane->getSizingTarget(), kPref | kMax);
    // Going back to a movable widget shows kRect again, so kMax was added to the second set and
    // did not leak into the first.
    doc->setSelectedWidget(w("free"), nullptr, true);
    EXPECT_EQ(pane->getSizingTarget(), kRect);
}

TEST_F(Designer, ThemeFollowsTheBackground) {
    ZRGridScrollContainer* scroll = pane->getScrollContainer();
    pane->setScrollContainerBackgroundFromId(makeZRID("White"));
    EXPECT_EQ(scroll->getBackground(), qk::Color(255, 255, 255, 255));
    EXPECT_LT(scroll->getGrid().levels[0].color.r(), 255) << "darker lines on a light background";
    pane->setScrollContainerBackgroundFromId(makeZRID("Black"));
    EXPECT_EQ(scroll->getBackground(), qk::Color(0, 0, 0, 255));
    EXPECT_GT(scroll->getGrid().levels[2].color.r(), 0) << "lighter lines on a dark background";
}

TEST_F(Designer, GridZoomFollowsTheDesign) {
    ZRGridScrollContainer* scroll = pane->getScrollContainer();
    ZoomInfo info = scroll->getZoomInfo();
    EXPECT_DOUBLE_EQ(info.x.min, 0.05);
    EXPECT_DOUBLE_EQ(info.x.max, 20);
    EXPECT_DOUBLE_EQ(info.x.current, 1);
    int zoomEvents = 0;
    pane->addEventHandler(
        [&](ZRWidget*, const WidgetEvent& e) {
            if (e.type == EventType::Custom && ZRID(e.value) == makeZRID("zoom")) ++zoomEvents;
            // Returning false leaves the event unhandled, so counting it does not stop it from
            // travelling on.
            return false;
        },
        7);
    bool adjusted = false;
    // The zoom is already 1, so nothing is adjusted and no event goes out. The step to 2 below
    // must then raise exactly one event and scale the build container.
    scroll->onZoom({1.0, 1.0}, {0, 0}, false, adjusted);
    EXPECT_FALSE(adjusted);
    EXPECT_EQ(zoomEvents, 0) << "the same zoom sends nothing";
    scroll->onZoom({2.0, 2.0}, {0, 0}, false, adjusted);
    EXPECT_TRUE(adjusted);
    EXPECT_EQ(zoomEvents, 1);
    EXPECT_DOUBLE_EQ(doc->getBuildContainer().getZoom(), 2.0);
    EXPECT_DOUBLE_EQ(scroll->getZoomInfo().x.current, 2.0);
}

// The press targets the scroll root, which is not a design widget, and selects "host" in place of
// "free". It still counts as handled when the design is empty and there is no root to select.
TEST_F(Designer, APressAroundTheDesignSelectsItsRoot) {
    doc->setSelectedWidget(w("free"), nullptr, false);
    WidgetEvent press = WidgetEvent::at(EventType::MouseDown, 1, 1, 0);
    press.target = pane->getScrollContainer()->getScrollRoot();
    press.button = MouseButton::Left;
    EXPECT_TRUE(pane->onEvent(press));
    EXPECT_EQ(doc->getPrimarySelectedWidget(), w("host"));
    doc->loadFromString("");
    EXPECT_TRUE(pane->onEvent(press));
    EXPECT_EQ(doc->getPrimarySelectedWidget(), nullptr) << "an empty design clears the selection";
}

TEST_F(Designer, TheZoomFieldFollowsZoomsFromElsewhere) {
    ZRWidget* zoom = pane->findWidget<ZRWidget>(makeZRID("zoom_slider"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_DOUBLE_EQ(zoom->getValueDouble(), 100);
    bool adjusted = false;
    // The field shows per cent and the container a factor, so 1.5 reads as 150. The field's limit
    // of 800 is tighter than the container's factor of 20, which would be 2000.
    pane->getScrollContainer()->onZoom({1.5, 1.5}, {0, 0}, false, adjusted);
    EXPECT_DOUBLE_EQ(zoom->getValueDouble(), 150) << "the grid container's zoom event reached the pane";
    zoom->setValueDouble(900);
    EXPECT_DOUBLE_EQ(zoom->getValueDouble(), 800) << "the field's range ends at 800 %";
}

TEST(GridScrollContainer, WithoutTheDesignSurfaceTheZoomIsFixed) {
    ZRGridScrollContainer scroll;
    const ZoomInfo info = scroll.getZoomInfo();
    EXPECT_FALSE(info.x.isZoomable());
    EXPECT_DOUBLE_EQ(info.x.current, 1);
    bool adjusted = false;
    // With a fixed zoom the request for 3 is dropped, and `adjusted` keeps the false it came in
    // with.
    scroll.onZoom({3.0, 3.0}, {0, 0}, false, adjusted);
    EXPECT_FALSE(adjusted);
    EXPECT_TRUE(scroll.getClipAlways());
    EXPECT_EQ(scroll.getBackground().a(), 0);
    // Ctrl+Up belongs to the design pane's nudges.
    WidgetEvent up(EventType::KeyDown);
    up.key = Key::Up;
    up.modifierKeys = modifier::kSuper;
    EXPECT_FALSE(scroll.onEvent(up));
}

} // namespace
} // namespace zr
