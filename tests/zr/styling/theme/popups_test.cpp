#include "theme_window.h"

#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/viewport_root.h"
#include "zr/widget/zr_widget.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Menus and dropdowns as the user opens them by a click, with nothing but
// the framework's theme: the popup has a face of its own over the page and
// its rows, shortcuts, check marks and sub-menu arrows are legible.

namespace e2e {
namespace {

constexpr const char* kScene = "ZRMenuBar\n"
                               "\tZRMenuButton\n"
                               "\t\tid file\n"
                               "\t\ttext: \"File\"\n"
                               "\t\titems\n"
                               "\t\t\titem\n\t\t\t\ttext: \"Open\"\n\t\t\t\tshortcut: \"Ctrl+O\"\n"
                               "\t\t\titem\n\t\t\t\ttext: \"-\"\n"
                               "\t\t\titem\n\t\t\t\ttext: \"Wrap\"\n\t\t\t\tcheck-kind checkmark\n\t\t\t\tchecked true\n"
                               "\t\t\titem\n\t\t\t\ttext: \"Recent\"\n"
                               "\t\t\t\tsubmenu\n\t\t\t\t\titem\n\t\t\t\t\t\ttext: \"One\"\n"
                               "ZRComboBox\n"
                               "\tid combo\n"
                               "\titems\n"
                               "\t\titem\n\t\t\ttext: \"Apple\"\n"
                               "\t\titem\n\t\t\ttext: \"Banana\"\n"
                               "\tvalue 0\n";

class PopupsConcurrent : public ThemeWindow, public ::testing::WithParamInterface<ThemeLook> {};

TEST_P(PopupsConcurrent, MenusAndDropdownsHaveAFaceAndLegibleRows) {
    const ThemeLook look = GetParam();
    openThemed(look, 400, 300);
    ASSERT_FALSE(HasFatalFailure());
    zr::WidgetsReader reader;
    ASSERT_TRUE(reader.loadStringData(root, kScene));
    run(0.3);
    const Screenshot before = capture();
    const uint32_t page = patchOf(before, {0, 0, before.width, before.height}).background;

    auto* file = root->findWidget<zr::ZRMenuButton>(zr::makeZRID("file"));
    ASSERT_NE(file, nullptr);
    clickOn(file);
    EXPECT_EQ(popupFaults(file->findMenuWindow(), page), std::vector<std::string>{});
    tapKey(XK_Escape);
    run(0.5);

    auto* combo = root->findWidget<zr::ZRComboBox>(zr::makeZRID("combo"));
    ASSERT_NE(combo, nullptr);
    clickOn(combo);
    zr::ZRMenuWindow* dropdown = nullptr;
    for (zr::ZRWidget* w = viewport->root->getFirstChild(); w != nullptr; w = w->getNextSibling())
        if (auto* m = zr::typedCast<zr::ZRMenuWindow>(w); m != nullptr && !m->isDying()) dropdown = m;
    EXPECT_EQ(popupFaults(dropdown, page), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Looks, PopupsConcurrent, ::testing::ValuesIn(allLooks()),
                         [](const auto& info) { return lookIdentifier(info.param); });

} // namespace
} // namespace e2e
