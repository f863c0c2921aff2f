/*
 * Tests the debug window through its shortcuts, its tab bar and its lifetime. Key events are
 * either handed straight to the shortcut handler, or sent through the viewport's input and
 * followed by a frame, which also shows whether a widget got them. Open windows are found by
 * walking the direct children of the viewport's root, so a test that puts its window in the panel
 * keeps its own pointer to it. The render stats option is shared by the whole process, so it is
 * compared with its earlier value rather than a fixed one.
 */
#include "input_fixture.h"
#include "zr/containers/window_settings.h"
#include "zr/controls/zr_button.h"
#include "zr/devtools/debug_info/pages/page_widget_tree.h"
#include "zr/devtools/debug_info/zr_debug.h"
#include "zr/devtools/debug_info/zr_debug_window.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context_options.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zr::test {
namespace {

constexpr ModifierKeys kShiftSuper = modifier::kShift | modifier::kSuper;

WidgetEvent keyDown(Key key, int character, ModifierKeys mods, bool repeat = false) {
    WidgetEvent e(EventType::KeyDown);
    e.key = key;
    e.character = character;
    e.modifierKeys = mods;
    e.repeat = repeat;
    return e;
}

class DebugWindowTest : public InputFixture {
protected:
    // Only direct children of the root are looked at, in child order, so the last one found is the
    // topmost.
    std::vector<ZRDebugWindow*> debugWindows() const {
        std::vector<ZRDebugWindow*> found;
        for (ZRWidget* c = vp->root->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (auto* w = typedCast<ZRDebugWindow>(c)) found.push_back(w);
        return found;
    }
    // The flag starts with the caller's value and is returned after the handler ran, so a result
    // equal to the input means the handler left it alone.
    bool press(const WidgetEvent& e, bool alreadyHandled = false) {
        bool handled = alreadyHandled;
        handleDebugShortcut(e, handled);
        return handled;
    }
};

TEST_F(DebugWindowTest, ShortcutOpensOneCentredWindow) {
    vp->root->setRect(0, 0, 1000, 700);
    EXPECT_TRUE(press(keyDown(Key::I, 0, kShiftSuper))) << "a key code without character still counts";
    ASSERT_EQ(debugWindows().size(), 1u);
    ZRDebugWindow* window = debugWindows()[0];
    // The 800 x 500 window is centred in the root: (1000 - 800) / 2 = 100 and (700 - 500) / 2 =
    // 100.
    EXPECT_EQ(window->getRect(), qk::RectT<int>(100, 100, 800, 500));
    EXPECT_EQ(vp->root->getLastChild(), window) << "topmost";
    EXPECT_TRUE(press(keyDown(Key::I, 'i', kShiftSuper)));
    EXPECT_EQ(debugWindows().size(), 1u) << "an open window is neither raised nor doubled";
}

// Every page's labels, buttons and tab titles read as their text, and CSS
// classes as class names, never with the quotes of their resource text.
// Returns how many widgets with a text it saw.
int collectQuotedTexts(ZRWidget* widget, std::vector<std::string>& out) {
    // The tree is walked depth first, and the count covers each widget with a text, quoted or not.
    // A text is reported only when it begins with a quote, so quotes further in are allowed, while
    // a class string is reported for a quote anywhere.
    const std::string text = widget->getText().toString();
    int texts = text.empty() ? 0 : 1;
    if (!text.empty() && text.front() == '"') out.push_back(std::string(widget->className()) + " " + text);
    if (widget->getCSSClassString().view().find('"') != std::string_view::npos)
        out.push_back(std::string(widget->className()) + " class " + widget->getCSSClassString().toString());
    for (ZRWidget* child = widget->getFirstChild(); child != nullptr; child = child->getNextSibling())
        texts += collectQuotedTexts(child, out);
    return texts;
}

TEST_F(DebugWindowTest, NoPageShowsTheQuotesOfItsResourceText) {
    registerDefaultWidgets(); // the pages' labels and buttons are built from their text
    vp->root->setRect(0, 0, 1000, 700);
    showDebugWindow(nullptr);
    ASSERT_EQ(debugWindows().size(), 1u);
    std::vector<std::string> quoted;
    int texts = collectQuotedTexts(debugWindows()[0], quoted);
    // Without this lower bound an empty window would pass, as it has no quoted texts either.
    EXPECT_GT(texts, 40) << "the pages were built";
    std::string list;
    for (const std::string& q : quoted) list += q + "\n";
    EXPECT_TRUE(quoted.empty()) << list;
}

TEST_F(DebugWindowTest, SmallRootGetsAWindowOfItsSize) {
    showDebugWindow(nullptr);
    ASSERT_EQ(debugWindows().size(), 1u);
    // The root is smaller than 800 x 500 both ways, so the window takes the root's size and starts
    // at its origin instead of at a negative offset.
    EXPECT_EQ(debugWindows()[0]->getRect(), qk::RectT<int>(0, 0, 400, 300));
}

TEST_F(DebugWindowTest, RenderStatsKeyFlipsTheOption) {
    ContextOptions& options = ZRSystem::getOptions();
    // The starting value is not assumed. The second press, this time without a character, flips
    // the option back, so the test leaves it as it was.
    const bool first = options.showRenderStats;
    EXPECT_TRUE(press(keyDown(Key::S, 's', kShiftSuper)));
    EXPECT_NE(options.showRenderStats, first);
    EXPECT_TRUE(press(keyDown(Key::S, 0, kShiftSuper)));
    EXPECT_EQ(options.showRenderStats, first);
}

TEST_F(DebugWindowTest, OtherKeysAndModifiersAreLeftAlone) {
    struct Case {
        const char* what;
        WidgetEvent event;
        bool handledBefore;
    };
    // A copy of the matching key press that differs only in its type, so the type alone must be
    // what rejects it.
    WidgetEvent keyUp = keyDown(Key::S, 's', kShiftSuper);
    keyUp.type = EventType::KeyUp;
    const Case cases[] = {
        {"Shift+Ctrl+Super+S", keyDown(Key::S, 's', kShiftSuper | modifier::kCtrl), false},
        {"Super+S", keyDown(Key::S, 's', modifier::kSuper), false},
        {"Shift+S", keyDown(Key::S, 'S', modifier::kShift), false},
        {"repeat", keyDown(Key::S, 's', kShiftSuper, true), false},
        {"already handled", keyDown(Key::S, 's', kShiftSuper), true},
        {"key up", keyUp, false},
        {"other letter", keyDown(Key::D, 'd', kShiftSuper), false},
        {"F1", keyDown(Key::F1, 0, kShiftSuper), false},
    };
    ContextOptions& options = ZRSystem::getOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool before = options.showRenderStats;
        // The flag must come back as it went in: false stays false for events that do not match,
        // and true stays true for the one handled earlier, which must not flip the option either.
        EXPECT_EQ(press(c.event, c.handledBefore), c.handledBefore);
        EXPECT_EQ(options.showRenderStats, before);
    }
    EXPECT_TRUE(debugWindows().empty());
}

TEST_F(DebugWindowTest, InstalledShortcutTakesTheKeyFromTheWidgets) {
    // Installing twice must work like installing once, with one key press giving one window.
    installDebugWindowShortcuts();
    installDebugWindowShortcuts();
    RecWidget* w = add("w", {0, 0, 100, 100});
    // The focused widget would log the key press if the shortcut let it through, which is what the
    // loop over the log looks for.
    w->setIsFocusable(true);
    ZRWidget::setFocusedWidget(w, 0, InvokeInfo::Normal);
    io().invokeKey(vp, Key::I, false, kShiftSuper, true, 0, 'i', Key::I);
    io().invokeKey(vp, Key::I, false, kShiftSuper, false, 0, 0, Key::I);
    frame();
    EXPECT_EQ(debugWindows().size(), 1u);
    for (const std::string& entry : log) EXPECT_NE(entry, "w:KeyDown") << "the key reached a widget";
}

TEST_F(DebugWindowTest, TabBarStartsWithTheLatches) {
    ZRDebugWindow window;
    EXPECT_EQ(window.getText().view(), "Debug Info");
    EXPECT_EQ(window.getRect().getSize(), qk::Vec2T<int>(800, 500));
    ZRWidget* bar = window.tabs().getTabButtonLayout();
    // The latches sit in the same layout as the tab buttons, ahead of them, yet
    // getTabButtonAtIndex does not count them. Code that goes by the layout's children has to
    // allow for these two.
    ASSERT_EQ(bar->getFirstChild(), window.inspectLatch());
    ASSERT_EQ(window.inspectLatch()->getNextSibling(), window.pinLatch());
    EXPECT_EQ(window.inspectLatch()->getID(), makeZRID("inspect_arm"));
    EXPECT_EQ(window.pinLatch()->getID(), makeZRID("stay_on_top"));
    EXPECT_EQ(window.inspectLatch()->getValue(), 0);
    EXPECT_EQ(window.pinLatch()->getValue(), 0);
    EXPECT_EQ(window.tabs().getTabAlignment(), Align::Top);
    EXPECT_EQ(window.tabs().getTabOverflowMode(), TabOverflowMode::Dropdown);

    // Latches are not tabs; the pages come in their fixed order.
    const std::vector<std::string> builtIn = {"Widget Tree", "Log",       "Events",    "Config",
                                              "Keyboard",    "Multi-Touch", "Mouse Cursors", "Dialogs",
                                              "Viewports",   "Textures",  "Fonts"};
    // The titles are read afresh on each call, until the first index without a button, so the same
    // lambda also sees the page added later.
    const auto titles = [&window] {
        std::vector<std::string> found;
        for (int i = 0; ZRButton* tab = window.tabs().getTabButtonAtIndex(i); ++i)
            found.emplace_back(tab->getText().view());
        return found;
    };
    EXPECT_EQ(titles(), builtIn);
    // The page is handed to the window and is not deleted here.
    auto* page = new ZRWidget();
    window.addTabPage(qk::ImmutableString("Extra"), page);
    EXPECT_EQ(titles().back(), "Extra") << "added behind the built-in pages";
    EXPECT_EQ(titles().size(), builtIn.size() + 1);
}

TEST_F(DebugWindowTest, OpeningAndClosingLeavesNothingBehind) {
    // One window is opened and deleted before the baseline is taken, so widgets created once on
    // first use are not mistaken for leaks.
    showDebugWindow(nullptr);
    delete debugWindows().at(0);
    frame();
    const int64_t widgets = ZRWidget::getLiveWidgetCount();
    for (int i = 0; i < 100; ++i) {
        showDebugWindow(nullptr);
        // Exactly one window each round also shows that deleting the previous one took it out of
        // the root. Otherwise it would still be found there.
        ASSERT_EQ(debugWindows().size(), 1u);
        frame();
        delete debugWindows()[0];
    }
    frame();
    EXPECT_EQ(ZRWidget::getLiveWidgetCount(), widgets);
    // Pages that listen to every widget event must be gone from the signal.
    RecWidget* w = add("w", {0, 0, 100, 100});
    w->setIsFocusable(true);
    ZRWidget::setFocusedWidget(w, 0, InvokeInfo::Normal);
    io().invokeKey(vp, Key::A, false, 0, true, 0, 'a', Key::A);
    io().invokeKey(vp, Key::A, false, 0, false, 0, 0, Key::A);
    frame();
    // The key press has to reach the focused widget after a hundred windows have come and gone,
    // which shows that event delivery still works.
    EXPECT_NE(std::find(log.begin(), log.end(), "w:KeyDown"), log.end());
}

TEST_F(DebugWindowTest, InspectLatchArmsTheWidgetTreePage) {
    auto* window = new ZRDebugWindow();
    panel->addChildRelative(window, WidgetZRel::Before, nullptr);
    PageWidgetTree* tree = window->getWidgetTreePage();
    ASSERT_NE(tree, nullptr);
    // Another page must be in front first, or arming would have no tab change to show. The
    // assertion below confirms that this index is not the tree page.
    window->tabs().setCurrentPage(2, false);
    ZRWidget* other = window->tabs().getCurrentPageWidget();
    ASSERT_NE(other, tree);
    window->inspectLatch()->setValue(1);
    EXPECT_EQ(window->tabs().getCurrentPageWidget(), tree) << "arming brings the tree to front";
    EXPECT_TRUE(tree->isArmed());
    // The other page is brought back while the latch is still on, so a disarm that switched tabs
    // would be noticed.
    window->tabs().setCurrentPage(other, false);
    window->inspectLatch()->setValue(0);
    EXPECT_FALSE(tree->isArmed());
    EXPECT_EQ(window->tabs().getCurrentPageWidget(), other) << "disarming leaves the tab alone";
}

TEST_F(DebugWindowTest, PinLatchSetsOnlyStayOnTop) {
    auto* window = new ZRDebugWindow();
    panel->addChildRelative(window, WidgetZRel::Before, nullptr);
    const WindowSettings before = window->getWindowSettings();
    window->pinLatch()->setValue(1);
    // Comparing the whole settings value, not just the one bit, catches a latch that disturbs
    // other settings. The mask below also holds if the bit was already set at the start.
    EXPECT_EQ(window->getWindowSettings(), before | window_setting::kStayOnTop);
    window->pinLatch()->setValue(0);
    EXPECT_EQ(window->getWindowSettings(), before & ~window_setting::kStayOnTop);
}

} // namespace
} // namespace zr::test
