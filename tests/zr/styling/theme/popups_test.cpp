#include "theme_window.h"
#include "zr/containers/message_dialog.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/widget/zr_tooltip.h"
#include "zr/widget/zr_widget.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Menus and dropdowns as the user opens them by a click, a tooltip under
// the pointer and the framework's own dialog, with nothing but the theme:
// each has a face of its own over the page, and its rows, shortcuts, check
// marks, sub-menu arrows, text and buttons are legible.

namespace e2e {
namespace {

constexpr const char* kScene =
    "ZRMenuBar\n"
    "\tZRMenuButton\n"
    "\t\tid file\n"
    "\t\ttext: \"File\"\n"
    "\t\titems\n"
    "\t\t\titem\n\t\t\t\ttext: \"Open\"\n\t\t\t\tshortcut: \"Ctrl+O\"\n"
    "\t\t\titem\n\t\t\t\ttext: \"-\"\n"
    "\t\t\titem\n\t\t\t\ttext: \"Wrap\"\n\t\t\t\tcheck-kind checkmark\n\t\t\t\tchecked true\n"
    "\t\t\titem\n\t\t\t\ttext: \"Recent\"\n"
    "\t\t\t\tsubmenu\n\t\t\t\t\titem\n\t\t\t\t\t\ttext: \"One\"\n"
    "ZRButton\n"
    "\tid tipped\n"
    "\ttext: \"Hover\"\n"
    "\ttooltip: \"Explains 42\"\n"
    "ZRComboBox\n"
    "\tid combo\n"
    "\titems\n"
    "\t\titem\n\t\t\ttext: \"Apple\"\n"
    "\t\titem\n\t\t\ttext: \"Banana\"\n"
    "\tvalue 0\n";

class PopupsConcurrent : public ThemeWindow, public ::testing::WithParamInterface<ThemeLook> {};

TEST_P(PopupsConcurrent, MenusAndDropdownsHaveAFaceAndLegibleRows) {
    openScene(GetParam(), 400, 300, kScene);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t page = pageColour();

    auto* file = root->findWidget<zr::ZRMenuButton>(zr::makeZRID("file"));
    ASSERT_NE(file, nullptr);
    clickOn(file);
    EXPECT_EQ(popupFaults(file->findMenuWindow(), page), std::vector<std::string>{});
    tapKey(XK_Escape);
    run(0.5);

    auto* combo = root->findWidget<zr::ZRComboBox>(zr::makeZRID("combo"));
    ASSERT_NE(combo, nullptr);
    clickOn(combo);
    EXPECT_EQ(popupFaults(topmost<zr::ZRMenuWindow>(), page), std::vector<std::string>{});
}

// The framework's own dialog and a tooltip, as a program shows them.
TEST_P(PopupsConcurrent, DialogsAndTooltipsHaveAFaceAndLegibleText) {
    openScene(GetParam(), 400, 300, kScene);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t page = pageColour();

    auto* tipped = root->findWidget<zr::ZRWidget>(zr::makeZRID("tipped"));
    ASSERT_NE(tipped, nullptr);
    const qk::RectT<int> r = tipped->getRectInRoot(false);
    pointerTo(r.x + r.w / 2, r.y + r.h / 2);
    run(2.0);
    EXPECT_EQ(popupFaults(topmost<zr::ZRTooltip>(), page), std::vector<std::string>{});
    pointerTo(1, 1);
    run(1.0);

    zr::MessageDialog request(zr::MessageDialogKind::YesNo);
    request.title = qk::ImmutableString("Discard 42?");
    request.message = qk::ImmutableString("The preset has changes.");
    request.show(root, [](zr::ZRID, zr::ZRMessageDialog*) {});
    run(0.7);
    EXPECT_EQ(popupFaults(topmost<zr::ZRMessageDialog>(), page), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Looks, PopupsConcurrent, ::testing::ValuesIn(allLooks()),
                         [](const auto& info) { return lookIdentifier(info.param); });

} // namespace
} // namespace e2e
