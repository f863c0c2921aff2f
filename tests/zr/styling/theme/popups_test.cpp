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
#include <utility>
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

constexpr const char* kLongItem = "A much longer banana";

constexpr const char* kBareCombo = "ZRLabel\n"
                                   "\tid reference\n"
                                   "\ttext: \"A much longer banana\"\n"
                                   "ZRBoxLayout\n"
                                   "\taxis x\n"
                                   "\tZRComboBox\n"
                                   "\t\tid bare\n"
                                   "\t\titems\n"
                                   "\t\t\titem\n\t\t\t\ttext: \"Apple\"\n"
                                   "\t\t\titem\n\t\t\t\ttext: \"A much longer banana\"\n";

// The first and last columns of a rectangle holding marks of at least
// `least` contrast against `background`; {-1, -1} for none.
std::pair<int, int> columnsOfContrast(const Screenshot& shot, const qk::RectT<int>& r, uint32_t background,
                                      double least) {
    int left = -1, right = -1;
    for (int x = r.x; x < r.x + r.w; ++x)
        for (int y = r.y; y < r.y + r.h; ++y)
            if (const uint32_t c = shot.at(x, y); c != 0xFFFFFFFFu && contrast(c, background) >= least) {
                if (left < 0) left = x;
                right = x;
                break;
            }
    return {left, right};
}

// How wide the legible ink of a rectangle stands: first to last column
// holding some.
int inkWidth(const Screenshot& shot, const qk::RectT<int>& r, uint32_t background) {
    const auto [left, right] = columnsOfContrast(shot, r, background, 4.5);
    return left < 0 ? 0 : right - left + 1;
}

// How many pixels from (x, y) rightwards differ from the page: the face a
// widget shows across that row.
int faceRun(const Screenshot& shot, int x, int y, uint32_t page) {
    int run = 0;
    while (shot.at(x + run, y) != 0xFFFFFFFFu && shot.at(x + run, y) != page) ++run;
    return run;
}

// A combo box with items and no width of its own, in a row that gives it its
// own width, is as wide as its widest item, and so is its list: the longest
// row reads whole in the list and, once chosen, in the box.
TEST_P(PopupsConcurrent, AComboBoxWithoutAWidthIsAsWideAsItsWidestItem) {
    openScene(GetParam(), 400, 300, kBareCombo);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t page = pageColour();
    auto* reference = root->findWidget<zr::ZRWidget>(zr::makeZRID("reference"));
    auto* combo = root->findWidget<zr::ZRComboBox>(zr::makeZRID("bare"));
    ASSERT_TRUE(reference != nullptr && combo != nullptr);
    const int textWidth = inkWidth(capture(), reference->getRectInRoot(true), page);
    ASSERT_GT(textWidth, 60);
    // The box's face across its middle row, before a row is chosen.
    const qk::RectT<int> before = combo->getRectInRoot(true);
    const int faceWidth = faceRun(capture(), before.x + 1, before.y + before.h / 2, page);
    EXPECT_GE(faceWidth, textWidth) << "room for the widest row: " << saveLastFrame("unchosen");

    clickOn(combo);
    zr::ZRMenuWindow* list = topmost<zr::ZRMenuWindow>();
    ASSERT_NE(list, nullptr);
    const Screenshot open = capture();
    const qk::RectT<int> listRect = list->getRectInRoot(true);
    const uint32_t face = patchOf(open, listRect).background;
    EXPECT_GE(inkWidth(open, listRect, face), textWidth - 2) << "the list's rows read whole: " << saveLastFrame("list");
    EXPECT_EQ(popupFaults(list, page), std::vector<std::string>{});

    // Escape leaves the box focused; the arrow keys choose the long row.
    tapKey(XK_Escape);
    tapKey(XK_Down);
    tapKey(XK_Down);
    run(0.5);
    ASSERT_EQ(std::string(combo->getText().view()), kLongItem);
    const Screenshot chosen = capture();
    const qk::RectT<int> box = combo->getRectInRoot(true);
    EXPECT_GE(inkWidth(chosen, box, patchOf(chosen, box).background), textWidth - 2)
        << "the box shows its row whole: " << saveLastFrame("box");
    EXPECT_EQ(box.w, before.w) << "the box keeps its width";
}

// The first and last columns of a rectangle holding marks of a contrast
// of 3 against its face; {-1, -1} for none.
std::pair<int, int> markColumns(const Screenshot& shot, const qk::RectT<int>& r) {
    return columnsOfContrast(shot, r, patchOf(shot, r).background, 3);
}

// Before a row is chosen the box shows its arrow alone, at the right end
// where it stays once a row is: nothing is drawn in its left half.
TEST_P(PopupsConcurrent, AComboBoxWithNoRowChosenKeepsItsArrowAtTheRightEnd) {
    openScene(GetParam(), 400, 300, kBareCombo);
    ASSERT_FALSE(HasFatalFailure());
    auto* combo = root->findWidget<zr::ZRComboBox>(zr::makeZRID("bare"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->getValue(), -1);
    // Inside the border.
    const int inset = 3 * current.scale;
    auto inside = [&] {
        const qk::RectT<int> r = combo->getRectInRoot(true);
        return qk::RectT<int>{r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset};
    };
    const qk::RectT<int> box = inside();
    const auto [unchosenLeft, unchosenRight] = markColumns(capture(), box);
    ASSERT_GE(unchosenLeft, 0) << "no arrow: " << saveLastFrame("unchosen");
    EXPECT_GT(unchosenLeft, box.x + box.w / 2) << "the arrow at the left: " << saveLastFrame("unchosen");

    combo->setValue(0);
    run(0.3);
    const qk::RectT<int> chosenBox = inside();
    const auto chosen = markColumns(capture(), chosenBox);
    EXPECT_EQ(chosenBox.w, box.w);
    EXPECT_NEAR(chosen.second, unchosenRight, 1) << "the arrow moved: " << saveLastFrame("chosen");
}

INSTANTIATE_TEST_SUITE_P(Looks, PopupsConcurrent, ::testing::ValuesIn(allLooks()),
                         [](const auto& info) { return lookIdentifier(info.param); });

} // namespace
} // namespace e2e
