#include "window_app.h"
#include "zr/containers/tabs/tab_widget_registrations.h"
#include "zr/containers/tabs/zr_tab_container.h"

#include <gtest/gtest.h>

#include <string>

// A tab container in a real window: dragging the first tab past the second
// one's centre swaps them, and the tab now in front still shows its own
// page when clicked.

namespace e2e {
namespace {

const char* const kTabs = "ZRTabContainer\n"
                          "\tid tabs\n"
                          "\tmovable-tabs true\n"
                          "\tmovable-tabs-animation false\n"
                          "\ttab-distribution preferred\n"
                          "\tlp\n"
                          "\t\twidth 300\n"
                          "\t\theight 160\n"
                          "\tZRWidget\n"
                          "\t\tid pageA\n"
                          "\t\ttab-title A\n"
                          "\tZRWidget\n"
                          "\t\tid pageB\n"
                          "\t\ttab-title B\n"
                          "\tZRWidget\n"
                          "\t\tid pageC\n"
                          "\t\ttab-title C\n";

const char* const kTabsSheet = "#root { background-color: #202020 }"
                               "#pageA { background-color: #c04040 }"
                               "#pageB { background-color: #40c040 }"
                               "#pageC { background-color: #4040c0 }";

class TabsWindowConcurrent : public WindowApp {
protected:
    // Opens the window on the resource and gives its three tabs 80 x 24
    // slots, grown in over the process clock; null after a failure.
    zr::ZRTabContainer* openTabs(const char* resource, const char* sheet) {
        zr::registerTabWidgets();
        open(320, 200, resource, sheet);
        if (HasFatalFailure()) return nullptr;
        auto* tabs = zr::typedCast<zr::ZRTabContainer>(widget("tabs"));
        if (tabs == nullptr) return nullptr;
        for (int i = 0; i < 3; ++i) {
            zr::LayoutParams p;
            p.setWidth(80);
            p.setHeight(24);
            tabs->getTabButtonAtIndex(i)->setLayoutParams(p);
        }
        for (int i = 0; i < 40; ++i) step(1.0 / 60);
        settle();
        return tabs;
    }
};

TEST_F(TabsWindowConcurrent, DraggingATabReordersAndClicksStillPickTheirPages) {
    zr::ZRTabContainer* tabs = openTabs(kTabs, kTabsSheet);
    ASSERT_NE(tabs, nullptr);
    const qk::RectT<int> page = windowRect("pageA");
    const Screenshot before = capture();
    ASSERT_TRUE(nearColour(before.at(page.x + page.w / 2, page.y + page.h / 2), 0xC04040, 8))
        << saveLastFrame("first-page");

    const qk::RectT<int> first = tabs->getTabButtonAtIndex(0)->getRectInRoot();
    const qk::RectT<int> second = tabs->getTabButtonAtIndex(1)->getRectInRoot();
    const int y = first.y + first.h / 2;
    pointerTo(first.x + first.w / 2, y);
    settle(1);
    button(1, true);
    settle(1);
    for (int x = first.x + first.w / 2 + 10; x <= second.x + second.w / 2 + 20; x += 10) {
        pointerTo(x, y);
        settle(1);
    }
    button(1, false);
    settle(2);
    ASSERT_EQ(tabs->getPageWidgetAtIndex(0)->getID(), zr::makeZRID("pageB")) << "pages follow the tabs";
    ASSERT_EQ(std::string(tabs->getTabButtonAtIndex(0)->getText().view()), "B");
    ASSERT_EQ(std::string(tabs->getTabButtonAtIndex(1)->getText().view()), "A");

    const qk::RectT<int> front = tabs->getTabButtonAtIndex(0)->getRectInRoot();
    click(front.x + front.w / 2, front.y + front.h / 2);
    settle(2);
    EXPECT_EQ(tabs->getCurrentPage(), 0);
    const Screenshot after = capture();
    EXPECT_TRUE(nearColour(after.at(page.x + page.w / 2, page.y + page.h / 2), 0x40C040, 8))
        << saveLastFrame("after-reorder");
}

// Dragged away from the bar, a detachable tab is hidden in place and its
// picture follows the pointer in a window of its own, over the page.
TEST_F(TabsWindowConcurrent, ATabDraggedOffTheBarShowsItsOwnPictureInTheWindowThatFollows) {
    const std::string resource = std::string(kTabs).replace(std::string(kTabs).find("\tmovable-tabs true\n"), 0,
                                                            "\tdetachable-tabs true\n");
    const std::string sheet = std::string(kTabsSheet) + "#tabs ZRButton { background-color: #e0a000 }";
    zr::ZRTabContainer* tabs = openTabs(resource.c_str(), sheet.c_str());
    ASSERT_NE(tabs, nullptr);
    const qk::RectT<int> first = tabs->getTabButtonAtIndex(0)->getRectInRoot();
    const int x = first.x + first.w / 2, y = first.y + first.h / 2;
    pointerTo(x, y);
    settle(1);
    button(1, true);
    settle(1);
    for (int dy = 10; dy <= 100; dy += 15) {
        pointerTo(x + 20, y + dy);
        settle(1);
    }
    // The window fades in on the process clock.
    for (int i = 0; i < 30; ++i) step(1.0 / 60);
    settle(2);
    zr::ZRWidget* overlay = tabs->getDragOverlay();

    ASSERT_NE(overlay, nullptr) << saveLastFrame("no-overlay");
    const qk::RectT<int> o = overlay->getRectInRoot();
    const Screenshot shot = capture();
    // The tab is painted at its drag opacity of one half over page A; the
    // point is off its label, which shows where fonts are loaded.
    const uint32_t seen = shot.at(o.x + 6, o.y + o.h / 2);
    EXPECT_TRUE(nearColour(seen, 0xD07020, 12)) << std::hex << seen << " " << saveLastFrame("overlay");
    EXPECT_FALSE(nearColour(shot.at(x, y), 0xE0A000, 40)) << "the tab is hidden in the bar";
    button(1, false);
    settle(2);
    EXPECT_EQ(tabs->getDragOverlay(), nullptr);
    EXPECT_EQ(tabs->getNumPages(), 3) << "without a taker the drop is a reorder";
}

} // namespace
} // namespace e2e
