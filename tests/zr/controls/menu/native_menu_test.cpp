/*
 * Checks that a menu source is flattened into rows for a platform backend, and that the platform's
 * answer finds its way back to the chosen item and the requesting widget. The fixture installs a
 * scripted backend that records the rows it is handed and returns a preset answer and result code.
 * With Finished the choice is delivered inside showNativeMenu; with Pending it comes later through
 * nativeMenuSelected. The backend pointer and the driver flag are set through free functions and
 * are not part of the fixture, so they have to be put back after a test changes them.
 */
#include "menu_fixture.h"
#include "zr/controls/menu/native_menu.h"
#include "zr/model/string_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::test {
namespace {

// A platform that claims native menus and answers at once or later.
class TestMenuBackend : public NativeMenuBackend {
public:
    int showMenu(Viewport*, const platform::NativeMenuRequest& request,
                 platform::NativeMenuSelection& selection) override {
        // Copies the rows, so a test can read them after showNativeMenu has returned without
        // relying on how long the request lives.
        rows.assign(request.rows.begin(), request.rows.end());
        ++shown;
        selection = answer;
        return result;
    }
    std::vector<platform::NativeMenuRow> rows;
    platform::NativeMenuSelection answer;
    int result = Finished;
    int shown = 0;
};

class NativeMenuTest : public MenuFixture {
public:
    void SetUp() override {
        MenuFixture::SetUp();
        setNativeMenuBackend(&platform);
        requester = add(new Recorder(), {0, 0, 50, 20});
        auto* open = new MenuItem("Open", makeZRID("open"), 0);
        open->action = [this] { ++opened; };
        source.addMenuItem(open);
        // The returned index is the parent for the next two items. One becomes a row under Recent,
        // while the hidden Gone gets no row.
        const ItemIndex recent = source.addMenuItem(new MenuItem("Recent", makeZRID("recent"), 0));
        source.addItem(recent, new MenuItem("One", makeZRID("one"), ItemFlags::Checked), false);
        source.addItem(recent, new MenuItem("Gone", makeZRID("gone"), ItemFlags::Hidden), false);
        source.addMenuItem(MenuItem::createSeparator());
        sub.addStringItem(new StringItem("Red", makeZRID("red")));
        source.addMenuItem(new MenuItem("Colour", &sub));
        source.addMenuItem(new MenuItem("Quit", makeZRID("quit"), ItemFlags::Disabled));
    }
    void TearDown() override {
        // The backend is a member of this fixture, so the installed pointer is cleared before the
        // fixture is destroyed.
        setNativeMenuBackend(nullptr);
        MenuFixture::TearDown();
    }
    NativeMenuParams params() {
        NativeMenuParams p;
        p.source = &source;
        p.widget = requester;
        return p;
    }

    TestMenuBackend platform;
    MenuItemSource source;
    StringItemSource sub;
    Recorder* requester = nullptr;
    int opened = 0;
};

TEST_F(NativeMenuTest, FlattensSubMenusAndSubSourcesDepthFirst) {
    platform.answer.row = -1;
    ASSERT_TRUE(showNativeMenu(params()));
    std::vector<std::string> rows;
    for (const platform::NativeMenuRow& r : platform.rows) {
        // Each row is written as label@parent plus marks: > has a submenu, * checkable, !
        // disabled. A hidden item takes no number, so the rows are Open 0, Recent 1, One 2,
        // separator 3, Colour 4, Red 5, Quit 6, and Red names 4 as its parent.
        std::string s = r.separator ? "-" : std::string(r.label.view());
        s += "@" + std::to_string(r.parent);
        if (r.submenu) s += ">";
        if (r.checkable) s += "*";
        if (r.disabled) s += "!";
        rows.push_back(s);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Open@-1", "Recent@-1>", "One@1*", "-@-1", "Colour@-1>", "Red@4",
                                              "Quit@-1!"}));
}

TEST_F(NativeMenuTest, APlatformThatAnswersAtOnceDeliversTheChoiceBeforeReturning) {
    platform.result = NativeMenuBackend::Finished;
    platform.answer.row = 0;
    platform.answer.modifiers = modifier::kShift;
    ASSERT_TRUE(showNativeMenu(params()));
    EXPECT_EQ(opened, 1);
    const WidgetEvent* click = requester->lastOf(EventType::Click);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->modifierKeys, modifier::kShift);
}

TEST_F(NativeMenuTest, ASelectionClicksTheRowAndTellsTheWidget) {
    struct Case {
        const char* name;
        int index;
        bool widgetDies;
        int opened;
        ZRID clickId;
    };
    // The source yields rows 0 to 6, so 5 is Red from the sub-source and 7 is the first index past
    // the end. Red still produces a click, but with value 0 and not its own id.
    const Case cases[] = {
        {"Open", 0, false, 1, makeZRID("open")},
        {"row of a sub-source", 5, false, 0, 0},
        {"nothing chosen", -1, false, 0, 0},
        {"past the rows", 7, false, 0, 0},
        {"the widget died", 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened = 0;
        if (requester == nullptr) requester = add(new Recorder(), {0, 0, 50, 20});
        platform.result = NativeMenuBackend::Pending;
        ASSERT_TRUE(showNativeMenu(params()));
        Recorder* asked = requester;
        if (c.widgetDies) {
            delete requester;
            requester = nullptr;
        }
        NativeMenuSelection selection;
        selection.index = c.index;
        nativeMenuSelected(selection);
        EXPECT_EQ(opened, c.opened);
        // The widget is deleted here and asked dangles, so the checks below must be skipped.
        if (c.widgetDies) continue;
        const WidgetEvent* click = asked->lastOf(EventType::Click);
        EXPECT_EQ(click != nullptr, c.index >= 0 && c.index < 7);
        if (click != nullptr) {
            EXPECT_EQ(uint32_t(click->value), uint32_t(c.clickId));
        }
        asked->events.clear();
        // Nothing stays pending after an answer.
        nativeMenuSelected(selection);
        EXPECT_EQ(asked->lastOf(EventType::Click), nullptr);
    }
}

TEST_F(NativeMenuTest, RefusesWithoutABackendOrRowsAndLeavesNothingPending) {
    StringItemSource hidden;
    hidden.addStringItem(new StringItem("x", 0, ItemFlags::Hidden));
    NativeMenuParams p = params();
    p.source = &hidden;
    EXPECT_FALSE(showNativeMenu(p)) << "every top-level row hidden";
    p.source = nullptr;
    EXPECT_FALSE(showNativeMenu(p));
    platform.result = NativeMenuBackend::NotSupported;
    EXPECT_FALSE(showNativeMenu(params()));
    NativeMenuSelection first;
    first.index = 0;
    nativeMenuSelected(first);
    EXPECT_EQ(opened, 0) << "a refused menu leaves no rows to choose";

    setNativeMenuBackend(nullptr);
    // Finished would let a call that reached the backend succeed, so the refusals below have to be
    // decided before it is asked.
    platform.result = NativeMenuBackend::Finished;
    EXPECT_FALSE(showNativeMenu(params())) << "Linux has no native menus";
    setNativeMenuBackend(&platform);
    setNativeMenuDriverActive(true);
    EXPECT_FALSE(showNativeMenu(params())) << "the automation driver sees framework menus";
    setNativeMenuDriverActive(false);
    // The NotSupported call is the one that reached the backend; the others were refused earlier.
    EXPECT_EQ(platform.shown, 1);
}

} // namespace
} // namespace zr::test
