/*
 * Checks that a list of 5000 rows gets by with a handful of row widgets while clicks, keys and
 * wheel turns move its selection and its scroll position, and that a letter typed in an open
 * dropdown finds its entry. The fixture fills the list from code, while the dropdown's entries
 * come with the scene text. A row's pixel is found through its widget, which may not exist for a
 * row out of view, so the tests let scrolling come to rest before they look at a row.
 */
#include "window_app.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/widget/zr_widget.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <string>

// A virtual list of many rows and a long dropdown in a real window, driven
// through XTest; a failing test leaves its last frame as a PNG.

namespace e2e {
namespace {

constexpr int kRows = 5000;
// Both are 0xRRGGBB and repeat colours from kSheet; change them together.
constexpr uint32_t kListColour = 0x203060, kSelectedColour = 0xC03030;

// Writes the entries Row100 to Row159 at indices 0 to 59 and Zebra at 60. Zebra is the one entry
// that starts with a z, and it lies at the far end, so finding it needs a scroll.
std::string scene() {
    std::string s = "ZRListViewVirtual\n"
                    "\tid list\n"
                    "\tselect-mode single\n"
                    "\tcache-extent 20\n"
                    "\tlp\n\t\twidth 200\n\t\theight 160\n"
                    "ZRComboBox\n"
                    "\tid combo\n"
                    "\tlp\n\t\twidth 120\n\t\theight 24\n"
                    "\titems\n";
    for (int i = 0; i < 60; ++i)
        s += "\t\titem\n\t\t\ttext Row" + std::to_string(100 + i) + "\n";
    s += "\t\titem\n\t\t\ttext Zebra\n";
    return s;
}

// Rows of 20 px in a list 160 px high make about eight visible rows, the figure that expectFewRows
// builds on.
const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRListViewVirtual { background-color: #203060 }"
                           "ZRMenuWindow { background-color: #203060 }"
                           "ZRListRow { min-height: 20px; height: 20px }"
                           "ZRListRow:selected { background-color: #c03030 }";

class VirtualListWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        zr::registerMenuWidgets();
        open(320, 240, scene().c_str(), kSheet);
        if (HasFatalFailure()) return;
        // open() gives the sheet to the box alone. The viewport's root needs it as well, for the
        // dropdown's menu window to be styled.
        viewport->root->setOwnStyleContext(&styles);
        list = zr::typedCast<zr::ZRListViewVirtual>(widget("list"));
        combo = zr::typedCast<zr::ZRComboBox>(widget("combo"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(combo, nullptr);
        zr::StringItemSource& items = list->getStringSource();
        for (int i = 0; i < kRows; ++i)
            items.addItem(items.getRootIndex(),
                          new zr::StringItem(qk::ImmutableString("Item " + std::to_string(i)), 0), true);
        // Set after the loop, so the list meets its source with the 5000 rows already in it.
        list->setSource(&items, zr::ItemIndex::kInvalidIndex);
        settle();
    }
    void TearDown() override {
        // Has to come before the base TearDown, which clears viewport. The checks cover a SetUp
        // that ended before there was one.
        if (viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        WindowApp::TearDown();
    }
    qk::Vec2T<int> centre(zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        // Taking off the content panel's origin gives window pixels, which serve both the pointer
        // and a lookup in a capture.
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return {r.x - content.x + r.w / 2, r.y - content.y + r.h / 2};
    }
    // Frames until smooth scrolling has come to rest (bounded).
    void settleScroll(zr::ZRWidget* w) {
        // Starting at -1 gets the loop going for a list at position 0. It ends when three frames
        // in a row leave the position as it was, or after 120 × 3 = 360 frames.
        int64_t last = -1;
        for (int i = 0; i < 120 && w->getScrollInfo().y.position != last; ++i) {
            last = w->getScrollInfo().y.position;
            for (int k = 0; k < 3; ++k)
                step(1.0 / 60);
        }
        settle();
    }
    uint32_t pixelAtRow(zr::ZRListViewVirtual* l, int row) {
        zr::ZRWidget* w = l->getRowWidget(row);
        // Black stands for a row without a widget; it is far enough from both expected colours to
        // fail the comparison.
        if (w == nullptr) return 0;
        const qk::Vec2T<int> c = centre(w);
        return capture().at(c.x, c.y);
    }
    // The row widgets never outnumber the rows the view and its cache show.
    void expectFewRows() {
        // The first row must have a widget here. The lower limit of 1 keeps the division below
        // from dividing by zero.
        const int rowHeight =
            std::max(1, list->getRowWidget(list->getContainer().getFirstRowIdx())->getRect().h);
        // The 20 is the scene's cache-extent. For a container 160 px high with 20 px rows this is
        // 8 + 2 + 2 × (1 + 1) = 14 widgets: the visible rows, two cut at the edges, and the cache
        // on both sides.
        const int bound = list->getContainer().getRect().h / rowHeight + 2 + 2 * (20 / rowHeight + 1);
        EXPECT_LE(list->getContainer().getRowWidgetCount(), bound);
    }
    bool rowInView(zr::ZRListViewVirtual* l, int row) {
        zr::ZRWidget* w = l->getRowWidget(row);
        if (w == nullptr) return false;
        const qk::RectT<int> r = w->getRectInRoot();
        const qk::RectT<int> view = l->getContainer().getRectInRoot();
        // The whole row has to lie in the view; one cut by an edge does not count.
        return r.y >= view.y && r.y + r.h <= view.y + view.h;
    }

    zr::ZRListViewVirtual* list = nullptr;
    zr::ZRComboBox* combo = nullptr;
};

TEST_F(VirtualListWindowConcurrent, AClickSelectsAndKeysNavigateFiveThousandRows) {
    ASSERT_NE(list->getRowWidget(3), nullptr);
    const qk::Vec2T<int> third = centre(list->getRowWidget(3));
    click(third.x, third.y);
    settle();
    EXPECT_EQ(list->getValue(), 3);
    EXPECT_TRUE(nearColour(pixelAtRow(list, 3), kSelectedColour, 8)) << std::hex << pixelAtRow(list, 3);
    // The neighbour must keep the list's colour, which shows that the selection painted one row
    // and not the whole list.
    EXPECT_TRUE(nearColour(pixelAtRow(list, 4), kListColour, 8)) << std::hex << pixelAtRow(list, 4);

    // Two taps with no frame between them must both count: 3 becomes 5.
    tapKey(XK_Down);
    tapKey(XK_Down);
    settleScroll(list);
    EXPECT_EQ(list->getValue(), 5);
    tapKey(XK_Up);
    settleScroll(list);
    EXPECT_EQ(list->getValue(), 4);

    const int64_t before = list->getScrollInfo().y.position;
    // XK_Next is Page Down and XK_Prior, further on, Page Up. How far a page goes is left open, so
    // the checks ask for the direction and a visible row.
    tapKey(XK_Next);
    settleScroll(list);
    EXPECT_GT(list->getValue(), 4);
    EXPECT_GT(list->getScrollInfo().y.position, before);
    EXPECT_TRUE(rowInView(list, list->getValue()));
    expectFewRows();

    tapKey(XK_End);
    settleScroll(list);
    EXPECT_EQ(list->getValue(), kRows - 1);
    EXPECT_TRUE(rowInView(list, kRows - 1));
    EXPECT_TRUE(nearColour(pixelAtRow(list, kRows - 1), kSelectedColour, 8))
        << std::hex << pixelAtRow(list, kRows - 1);
    expectFewRows();

    tapKey(XK_Prior);
    settleScroll(list);
    EXPECT_LT(list->getValue(), kRows - 1);
    EXPECT_TRUE(rowInView(list, list->getValue()));

    tapKey(XK_Home);
    settleScroll(list);
    EXPECT_EQ(list->getValue(), 0);
    EXPECT_EQ(list->getScrollInfo().y.position, 0);
    EXPECT_TRUE(nearColour(pixelAtRow(list, 0), kSelectedColour, 8)) << std::hex << pixelAtRow(list, 0);
}

TEST_F(VirtualListWindowConcurrent, TheWheelScrollsTheRowsAndKeepsFewWidgets) {
    const qk::Vec2T<int> at = centre(list);
    pointerTo(at.x, at.y);
    settle();
    for (int i = 0; i < 30; ++i) {
        // X reports wheel turns as buttons: 5 scrolls down and 4 up, a press and a release for one
        // notch.
        button(5, true);
        button(5, false);
        step(1.0 / 60);
    }
    settleScroll(list);
    const int64_t down = list->getScrollInfo().y.position;
    EXPECT_GT(down, 0);
    expectFewRows();
    const int first = list->getContainer().getFirstRowIdx();
    EXPECT_GT(first, 0);
    // The rows that show are the items at their rows.
    for (zr::ZRWidget* w = list->getContainer().getFirstChild(); w != nullptr; w = w->getNextSibling()) {
        const auto* row = static_cast<zr::ZRVirtualListRow*>(w);
        EXPECT_EQ(list->findItemIndex(row).row, row->itemIndex.row);
    }
    for (int i = 0; i < 30; ++i) {
        button(4, true);
        button(4, false);
        step(1.0 / 60);
    }
    settleScroll(list);
    // Less than before is enough here; the way back need not end at the top.
    EXPECT_LT(list->getScrollInfo().y.position, down);
}

TEST_F(VirtualListWindowConcurrent, TypingInAnOpenDropdownScrollsItsListToTheMatch) {
    const qk::Vec2T<int> at = centre(combo);
    click(at.x, at.y);
    settle();
    zr::ZRMenuWindow* menu = combo->getMenuIfOpen();
    ASSERT_NE(menu, nullptr);
    // Past the popup's fade-in.
    for (int i = 0; i < 40; ++i)
        step(1.0 / 60);
    zr::ZRListViewVirtual& dropdown = menu->getList();
    EXPECT_LT(dropdown.getContainer().getRowWidgetCount(), 61) << "rows only for the view";
    // The entry must become the value and scroll into view before Return, which then closes the
    // menu and leaves its text in the box.
    tapKey(XK_z);
    settleScroll(&dropdown);
    EXPECT_EQ(combo->getValue(), 60);
    EXPECT_TRUE(rowInView(&dropdown, 60));
    EXPECT_TRUE(nearColour(pixelAtRow(&dropdown, 60), kSelectedColour, 8))
        << std::hex << pixelAtRow(&dropdown, 60);
    tapKey(XK_Return);
    settle();
    EXPECT_EQ(combo->getMenuIfOpen(), nullptr);
    EXPECT_EQ(std::string(combo->getText().view()), "Zebra");
}

} // namespace
} // namespace e2e
