#include "theme_window.h"

#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/devtools/debug_info/zr_debug.h"
#include "zr/devtools/debug_info/zr_debug_window.h"
#include "zr/runtime/viewport_root.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The debug window as a program opens it, with nothing but the framework's
// theme outside it: every page's labels and fields have a size and legible
// text, and the window's own latch buttons show their glyphs.

namespace e2e {
namespace {

template <class T> T* findIn(zr::ZRWidget* in) {
    if (auto* found = zr::typedCast<T>(in)) return found;
    for (zr::ZRWidget* c = in->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (T* found = findIn<T>(c)) return found;
    return nullptr;
}

class DebugWindowPagesConcurrent : public ThemeWindow, public ::testing::WithParamInterface<ThemeLook> {};

TEST_P(DebugWindowPagesConcurrent, EveryPageIsLegible) {
    const ThemeLook look = GetParam();
    // The screen holds the window's own size only at scale 1.
    const bool small = look.scale > 1;
    openThemed(look, small ? 600 : 900, small ? 470 : 600);
    ASSERT_FALSE(HasFatalFailure());
    zr::showDebugWindow(viewport->root);
    auto* window = findIn<zr::ZRDebugWindow>(viewport->root);
    ASSERT_NE(window, nullptr);
    if (small) window->setSizeDip({580, 450});
    // A scheme the host follows later reaches the window's own context too.
    applyScheme();
    run(0.5);
    auto* tabs = findIn<zr::ZRTabContainer>(window);
    ASSERT_NE(tabs, nullptr);
    std::vector<std::string> faults;
    for (int i = 0; i < tabs->getNumPages(); ++i) {
        tabs->setCurrentPage(i, true);
        run(0.3);
        const Screenshot shot = capture();

        const std::vector<std::string> found = textFaults(shot, window, window->getRectInRoot(true), look.scale);
        for (const std::string& f : found) faults.push_back("page " + std::to_string(i) + ": " + f);
        if (!found.empty()) saveLastFrame("page" + std::to_string(i));
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// The tabs that do not fit go into a dropdown at the end of the bar.
TEST_P(DebugWindowPagesConcurrent, TheTabOverflowDropdownHasAFaceAndLegibleRows) {
    const ThemeLook look = GetParam();
    openThemed(look, 600, 470);
    ASSERT_FALSE(HasFatalFailure());
    zr::showDebugWindow(viewport->root);
    auto* window = findIn<zr::ZRDebugWindow>(viewport->root);
    ASSERT_NE(window, nullptr);
    window->setSizeDip({560, 400});
    applyScheme();
    run(0.5);
    // The window's own tab bar's, not that of a page's tabs.
    auto* tabs = findIn<zr::ZRTabContainer>(window);
    ASSERT_NE(tabs, nullptr);
    zr::ZRMenuButton* overflow = nullptr;
    for (zr::ZRWidget* c = tabs->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (c->getID() == zr::makeZRID("tab_overflow_menu")) overflow = zr::typedCast<zr::ZRMenuButton>(c);
    ASSERT_NE(overflow, nullptr);
    const Screenshot before = capture();
    ASSERT_EQ(overflow->getVisibility(), zr::Visibility::Visible) << "the tabs fit: " << saveLastFrame("fit");
    const uint32_t page = patchOf(before, window->getRectInRoot(true)).background;
    clickOn(overflow);
    EXPECT_EQ(popupFaults(overflow->findMenuWindow(), page), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Looks, DebugWindowPagesConcurrent, ::testing::ValuesIn(allLooks()),
                         [](const auto& info) { return lookIdentifier(info.param); });

} // namespace
} // namespace e2e
