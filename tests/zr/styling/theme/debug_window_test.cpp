#include "theme_window.h"
#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/devtools/debug_info/zr_debug.h"
#include "zr/devtools/debug_info/pages/page_viewports.h"
#include "zr/devtools/debug_info/zr_debug_window.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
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

class DebugWindowPagesConcurrent : public ThemeWindow, public ::testing::WithParamInterface<ThemeLook> {
protected:
    // Opens Debug Info on the window's root at `size` (design units), or
    // its own size when none is given, and finds its tab container.
    void openDebugWindow(qk::Vec2T<int> window, qk::Vec2T<int> size = {}) {
        openThemed(GetParam(), window.x, window.y);
        if (HasFatalFailure()) return;
        zr::showDebugWindow(viewport->root);
        debug = topmost<zr::ZRDebugWindow>();
        ASSERT_NE(debug, nullptr);
        if (size.x > 0) debug->setSizeDip(size);
        // A scheme the host follows later reaches the window's own context too.
        applyScheme();
        run(0.5);
        tabs = findIn<zr::ZRTabContainer>(debug);
        ASSERT_NE(tabs, nullptr);
    }

    zr::ZRDebugWindow* debug = nullptr;
    // The window's own, the first in the tree.
    zr::ZRTabContainer* tabs = nullptr;
};

TEST_P(DebugWindowPagesConcurrent, EveryPageIsLegible) {
    // The screen holds the window's own size only at scale 1.
    const bool small = GetParam().scale > 1;
    openDebugWindow(small ? qk::Vec2T<int>{600, 470} : qk::Vec2T<int>{900, 600},
                    small ? qk::Vec2T<int>{580, 450} : qk::Vec2T<int>{});
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> faults;
    for (int i = 0; i < tabs->getNumPages(); ++i) {
        tabs->setCurrentPage(i, true);
        run(0.3);
        const Screenshot shot = capture();

        const std::vector<std::string> found =
            textFaults(shot, debug, debug->getRectInRoot(true), current.scale);
        for (const std::string& f : found)
            faults.push_back("page " + std::to_string(i) + ": " + f);
        if (!found.empty()) saveLastFrame("page" + std::to_string(i));
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// The window follows the scheme as the host's own windows do: light on a
// light desktop, dark otherwise, on every page.
TEST_P(DebugWindowPagesConcurrent, EveryPageTakesTheLookOfTheScheme) {
    const bool small = GetParam().scale > 1;
    openDebugWindow(small ? qk::Vec2T<int>{600, 470} : qk::Vec2T<int>{900, 600},
                    small ? qk::Vec2T<int>{580, 450} : qk::Vec2T<int>{});
    ASSERT_FALSE(HasFatalFailure());
    const bool light = GetParam().scheme == zr::css::ColorScheme::Light;
    for (int i = 0; i < tabs->getNumPages(); ++i) {
        tabs->setCurrentPage(i, true);
        run(0.3);
        const uint32_t face = patchOf(capture(), debug->getRectInRoot(true)).background;
        // Nearer white than black, or the other way round.
        const bool lightFace = contrast(face, 0x000000) > contrast(face, 0xFFFFFF);
        EXPECT_EQ(lightFace, light) << "page " << i << " shows " << std::hex << face << ": "
                                    << saveLastFrame("scheme_page" + std::to_string(i));
    }
}

// Collects the visible widgets of a subtree that show something of their
// own: labels, check boxes, buttons and combo boxes.
void collectControls(zr::ZRWidget* w, std::vector<zr::ZRWidget*>& out) {
    if (w->getVisibility() != zr::Visibility::Visible) return;
    if (zr::typedCast<zr::ZRButton>(w) != nullptr || zr::typedCast<zr::ZRLabel>(w) != nullptr) {
        out.push_back(w);
        return;
    }
    for (zr::ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling()) collectControls(c, out);
}

// The Viewports page at the window's own size at scale 1 and at the
// screen's at scale 2: its map of the desktop draws inside the window, and
// every control of its left column shows whole.
TEST_P(DebugWindowPagesConcurrent, TheViewportsPageFitsItsWindow) {
    const bool small = GetParam().scale > 1;
    openDebugWindow(small ? qk::Vec2T<int>{600, 470} : qk::Vec2T<int>{900, 600},
                    small ? qk::Vec2T<int>{580, 450} : qk::Vec2T<int>{});
    ASSERT_FALSE(HasFatalFailure());
    zr::ZRWidget* page = nullptr;
    for (int i = 0; i < tabs->getNumPages() && page == nullptr; ++i)
        if (zr::typedCast<zr::PageViewports>(tabs->getPageWidgetAtIndex(i)) != nullptr) {
            tabs->setCurrentPage(i, true);
            page = tabs->getPageWidgetAtIndex(i);
        }
    ASSERT_NE(page, nullptr);
    run(0.3);
    const Screenshot shot = capture();
    const qk::RectT<int> window = debug->getRectInRoot(true);

    // The window's own border lies around its rectangle.
    const int border = 2 * GetParam().scale;
    const qk::RectT<int> framed{window.x - border, window.y - border, window.w + 2 * border, window.h + 2 * border};
    const uint32_t outside = shot.at(shot.width - 1, shot.height - 1);
    int drawnOutside = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (!framed.contains({x, y}) && shot.at(x, y) != outside) ++drawnOutside;
    EXPECT_EQ(drawnOutside, 0) << "pixels past the window: " << saveLastFrame("viewports");

    auto* options = page->findWidget<zr::ZRWidget>(zr::makeZRID("checkbox_layout"));
    ASSERT_TRUE(options != nullptr && options->getParent() != nullptr);
    zr::ZRWidget* column = options->getParent();
    std::vector<zr::ZRWidget*> controls;
    collectControls(column, controls);
    EXPECT_GE(controls.size(), 13u) << "eight options, the owner and its box, three buttons";
    for (zr::ZRWidget* control : controls) {
        const qk::RectT<int> whole = control->getRectInRoot(false);
        EXPECT_TRUE(control->getRectInRoot(true) == whole && window.contains(whole))
            << control->className() << " \"" << control->getText().view() << "\" is cut: "
            << saveLastFrame("viewports_column");
    }
}

// The tabs that do not fit go into a dropdown at the end of the bar.
TEST_P(DebugWindowPagesConcurrent, TheTabOverflowDropdownHasAFaceAndLegibleRows) {
    openDebugWindow({600, 470}, {560, 400});
    ASSERT_FALSE(HasFatalFailure());
    // The window's own tab bar's, not that of a page's tabs.
    zr::ZRMenuButton* overflow = nullptr;
    for (zr::ZRWidget* c = tabs->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (c->getID() == zr::makeZRID("tab_overflow_menu")) overflow = zr::typedCast<zr::ZRMenuButton>(c);
    ASSERT_NE(overflow, nullptr);
    const Screenshot before = capture();
    ASSERT_EQ(overflow->getVisibility(), zr::Visibility::Visible) << "the tabs fit: " << saveLastFrame("fit");
    const uint32_t page = patchOf(before, debug->getRectInRoot(true)).background;
    clickOn(overflow);
    EXPECT_EQ(popupFaults(overflow->findMenuWindow(), page), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Looks, DebugWindowPagesConcurrent, ::testing::ValuesIn(allLooks()),
                         [](const auto& info) { return lookIdentifier(info.param); });

} // namespace
} // namespace e2e
