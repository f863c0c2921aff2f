/*
 * Loads one text tree of controls by both loaders and checks that each gives the same children and
 * settings. The widget classes are registered first, since the loaders make widgets by name. The
 * count of live widgets is compared after each round, so a part that outlives its control shows up
 * in the round that left it behind.
 */
#include "controls_fixture.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_check_box.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_scroll_bar.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// The tabs give the nesting, so the seven controls are children of the box layout. The test
// fetches them by position, with the label at 0 and the scroll bar at 6; a control added or moved
// here shifts those indexes and the expected count.
const char* const kTree = "ZRBoxLayout\n"
                          "\tis-group-root true\n"
                          "\tZRLabel\n\t\ttext Hi\n\t\tellipsis-mode start\n\t\tsqueezable true\n"
                          "\tZRButton\n\t\ttext OK\n\t\ttoggle-mode true\n\t\tauto-repeat true\n"
                          "\tZRCheckBox\n\t\ttext Check\n\t\treverse-order true\n"
                          "\tZRRadioButton\n\t\ttext One\n"
                          "\tZRCheckmark\n\t\tclick-on-only true\n"
                          "\tZRLabeledControl\n\t\ttext Labeled\n"
                          "\tZRScrollBar\n\t\twheel false\n\t\ttrack-click-mode jump-to-position\n";

using ControlsInflate = ControlsFixture;

// Both ways resources build widgets: the classes' own keys and their
// reflected properties.
TEST_F(ControlsInflate, EveryControlClassIsMadeByNameBothWays) {
    registerDefaultWidgets();
    for (const char* name : {"ZRLabel", "ZRButton", "ZRCheckmark", "ZRLabeledControl", "ZRCheckBox", "ZRRadioButton",
                             "ZRScrollBar"})
        EXPECT_TRUE(WidgetRegistry::instance().isRegistered(name)) << name;
    // Taken after the registration and before the first root, so that only the widgets made in the
    // loop can change it.
    const int64_t before = ZRWidget::getLiveWidgetCount();
    for (bool reflection : {false, true}) {
        SCOPED_TRACE(reflection ? "reflection" : "keywords");
        auto* root = new ZRWidget();
        ASSERT_TRUE(reflection ? autowidgetLoadStringData(root, kTree)
                               : ZRSystem::getWidgetsReader()->loadStringData(root, kTree));
        ZRWidget* box = root->getFirstChild();
        ASSERT_NE(box, nullptr);
        // Stops the test on a wrong count before the fixed indexes below are used.
        ASSERT_EQ(box->getChildCount(), 7);
        auto* label = typedCast<ZRLabel>(box->getChild(0));
        auto* button = typedCast<ZRButton>(box->getChild(1));
        auto* bar = typedCast<ZRScrollBar>(box->getChild(6));
        // The casts give null for a child of another class, so this has to hold before the
        // pointers are used.
        ASSERT_TRUE(label && button && bar);
        EXPECT_EQ(label->getEllipsisMode(), TextEllipsisMode::Start);
        EXPECT_TRUE(label->getSqueezable());
        EXPECT_TRUE(button->getToggleMode());
        EXPECT_TRUE(button->getAutoRepeat());
        EXPECT_FALSE(bar->getWheel());
        EXPECT_EQ(bar->getTrackClickMode(), ScrollbarTrackClickMode::JumpToPosition);
        EXPECT_NE(typedCast<ZRRadioButton>(box->getChild(3)), nullptr);
        delete root;
        EXPECT_EQ(ZRWidget::getLiveWidgetCount(), before) << "every part goes with its control";
    }
}

} // namespace
} // namespace zr::test
