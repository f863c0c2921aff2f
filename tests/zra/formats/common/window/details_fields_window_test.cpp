#include "harfbuzz_reference.h"
#include "zra/presets/pm_field.h"
// Last: it brings the Xlib headers, whose macros break later ones.
#include "named_banks_window.h"

#include <X11/keysym.h>
#include <algorithm>
#include <string>

// The browser's detail fields as the user sees them in the editor's window.

namespace e2e {
namespace {

constexpr std::string_view kTall = "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80 "
                                   "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3"; // a vowel sign and a tone mark

class DetailsFieldsWindowConcurrent : public NamedBanksWindowConcurrent {
protected:
    DetailsFieldsWindowConcurrent() { names = {"Tall"}; }
    void SetUp() override {
        NamedBanksWindowConcurrent::SetUp();
        if (HasFatalFailure()) return;
        browser = &openBrowser();
        browser->selectScope(bankNamed("Tall"));
        browser->reselect({presetNamed("Tall")});
        settle(3);
        for (zr::ZRWidget* w : browser->fieldEdits)
            if (auto* f = zr::typedCast<zra::PmField>(w)) (f->getMultiline() ? multiLine : oneLine) = f;
        ASSERT_NE(oneLine, nullptr);
        ASSERT_NE(multiLine, nullptr);
    }
    // The rows of the widget that hold text's ink (light on the dark
    // field; its border is darker).
    static std::pair<int, int> inkRows(const Screenshot& shot, const qk::RectT<int>& r) {
        int top = -1, bottom = -1;
        for (int y = r.y; y < r.y + r.h - 2; ++y)
            for (int x = r.x + 2; x < r.x + r.w - 2; ++x) {
                const uint32_t c = shot.at(x, y);
                if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 150) continue;
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        return {top, bottom};
    }

    zra::PresetManager* browser = nullptr;
    zra::PmField* oneLine = nullptr;
    zra::PmField* multiLine = nullptr;
};

// The first line of a multi-line field shows the marks above its letters
// whole, as a one-line field does: the same ink from top to bottom, with
// room between it and the field's top.
TEST_P(DetailsFieldsWindowConcurrent, TheFirstLineOfAMultiLineFieldShowsItsTallMarksWhole) {
    oneLine->setText(qk::ImmutableString(kTall));
    multiLine->setText(qk::ImmutableString(kTall));
    settle(3);
    const Screenshot shot = capture();
    const auto [oneTop, oneBottom] = inkRows(shot, oneLine->getRectInRoot());
    const auto [multiTop, multiBottom] = inkRows(shot, multiLine->getRectInRoot());
    ASSERT_GE(oneTop, 0) << saveLastFrame("tall");
    ASSERT_GE(multiTop, 0) << saveLastFrame("tall");
    EXPECT_NEAR(multiBottom - multiTop, oneBottom - oneTop, 1) << saveLastFrame("tall");
    EXPECT_GT(multiTop, multiLine->getRectInRoot().y) << saveLastFrame("tall");
}

// Ctrl+Tab leaves the Comment (where Tab types) for the browser's next
// field; the browser keeps the focus among its own widgets, so that from
// its last field it goes round to the search field, never to the editor
// behind.
TEST_P(DetailsFieldsWindowConcurrent, CtrlTabFromTheCommentGoesToTheNextFieldOfTheBrowser) {
    clickAt(centreOf(multiLine));
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), multiLine);
    holdKey(XK_Control_L, true);
    tapKey(XK_Tab);
    holdKey(XK_Control_L, false);
    settle(2);
    const zr::ZRWidget* next = zr::ZRWidget::getFocusedWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, multiLine);
    EXPECT_EQ(next, &browser->searchField) << next->cssTypeName();
    // And back with Ctrl+Shift+Tab.
    holdKey(XK_Control_L, true);
    holdKey(XK_Shift_L, true);
    tapKey(XK_Tab);
    holdKey(XK_Shift_L, false);
    holdKey(XK_Control_L, false);
    settle(2);
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), multiLine);
}

INSTANTIATE_TEST_SUITE_P(Modes, DetailsFieldsWindowConcurrent, kModes, modeName);

} // namespace
} // namespace e2e
