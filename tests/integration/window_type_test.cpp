/*
 * Opens one extra window at a time from a small scene and asks the X server how that window is
 * held: its type, its override-redirect flag, whether a frame surrounds it and where the focus is.
 * The fixture brings up the main window and waits for it to take the focus, since the later checks
 * compare against that. A table then pairs an opener and a closer with the answers expected. The
 * loop waits for a single popup viewport to show, compares the answers, closes it and waits until
 * none is left, because the lookup accepts exactly one.
 */
#include "managed_window_app.h"
#include "sized_popup.h"
#include "x_server.h"
#include "zr/containers/message_dialog.h"
#include "zr/containers/zr_base_window.h"
#include "zr/containers/zr_popup_window.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/widget/tooltip_manager.h"
#include "zr/widget/zr_tooltip.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <functional>
#include <string>

// Every kind of window the framework opens besides its main one, each in
// an X window of its own under a window manager (openbox): the window says
// what it is (_NET_WM_WINDOW_TYPE, as xprop reads it); tooltips, menus,
// combo lists and popups are left to the program (override-redirect), so no
// frame goes around them and the focus stays in the main window while they
// show; a dialog is the manager's to frame.

namespace e2e {
namespace {

// The ids matter to the test: file and combo are clicked, target is hovered and also serves as the
// owner of the context menu and the plain popup.
const char* const kScene = "ZRMenuButton\n"
                           "\tid file\n"
                           "\tlp\n\t\twidth 80\n\t\theight 24\n"
                           "\titems\n"
                           "\t\titem\n\t\t\tid open\n\t\t\ttext Open\n"
                           "\t\titem\n\t\t\tid quit\n\t\t\ttext Quit\n"
                           "ZRComboBox\n"
                           "\tid combo\n"
                           "\tlp\n\t\twidth 120\n\t\theight 24\n"
                           "\titems\n"
                           "\t\titem\n\t\t\tid apple\n\t\t\ttext Apple\n"
                           "\t\titem\n\t\t\tid banana\n\t\t\ttext Banana\n"
                           "ZRWidget\n"
                           "\tid target\n"
                           "\ttooltip: \"The target's tip\"\n"
                           "\tlp\n\t\twidth 120\n\t\theight 40\n";

const char* const kSheet = "#root { background-color: #202020 }"
                           "#target { background-color: #404040 }"
                           "ZRMenuWindow { background-color: #3060c0 }"
                           "ZRTooltip { background-color: #3060c0; padding: 4px }";

class WindowTypeConcurrent : public ManagedWindowApp {
protected:
    void SetUp() override {
        ManagedWindowApp::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be looked at here before going on.
        if (HasFatalFailure() || IsSkipped()) return;
        // The scene names ZRMenuButton and ZRComboBox, so their types are registered before it is
        // opened.
        zr::registerMenuWidgets();
        // Every popup in a window of its own, wherever it would fit.
        context->options.defaultPopupWindowMode = 2;
        openWithPopupWindows(400, 300, kScene, kSheet);
        if (HasFatalFailure()) return;
        // The manager gives a new window the focus.
        ASSERT_TRUE(stepUntil([&] { return focused() == native->xWindow(); })) << "the main window has the focus";
    }
    void TearDown() override {
        // Tooltips go while the context and windows of the base fixture still exist. The manager
        // can be null, for instance when SetUp stopped early.
        if (zr::TooltipManager* tips = zr::TooltipManager::current()) tips->killTooltips();
        ManagedWindowApp::TearDown();
    }

    Display* display() const { return static_cast<Display*>(xDisplay); }
    // Asks the server rather than the framework, so a focus moved by the window manager is seen
    // too.
    uintptr_t focused() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display(), &focus, &revert);
        return focus;
    }
    detached::test::WindowHolding holdingOf(uintptr_t window) {
        return detached::test::windowHolding(display(), window);
    }
    // The one viewport besides the main one, once its X window shows.
    zr::Viewport* shownPopup() {
        // Rewritten on every try, so the result is null if the last look found no popup or more
        // than one.
        zr::Viewport* found = nullptr;
        stepUntil([&] {
            const std::vector<zr::Viewport*> popups = popupViewports();
            found = popups.size() == 1 ? popups.front() : nullptr;
            return found != nullptr && viewable(native->xWindowOf(found));
        });
        return found;
    }
    // Two moves 2 pixels apart, both inside the 120 by 40 target, then 1.05 s in one step and 6
    // more steps of 0.05 s: 1.35 s of clock in all for the tooltip to appear.
    void hoverTarget() {
        const qk::RectT<int> r = windowRect("target");
        pointerTo(r.x + 10, r.y + 10);
        settle(2);
        pointerTo(r.x + 12, r.y + 12);
        settle(2);
        step(1.05);
        for (int i = 0; i < 6; ++i)
            step(0.05);
        settle();
    }
    void clickOn(const char* id) {
        const qk::RectT<int> r = windowRect(id);
        click(r.x + r.w / 2, r.y + r.h / 2);
        settle();
    }
    // Takes its items from the file button's source, so this menu and the button's own differ in
    // how they are opened, and that alone must give POPUP_MENU here and DROPDOWN_MENU there.
    zr::ZRMenuWindow* contextMenu() {
        auto* menu = new zr::ZRMenuWindow(widget("target"), zr::makeZRID("context"), 0);
        zr::ShowMenuParams params;
        params.alignment = zr::PopupAlignment(zr::Align::Bottom);
        params.source = zr::typedCast<zr::ZRMenuButton>(widget("file"))->getSource();
        menu->show(params);
        return menu;
    }
};

TEST_F(WindowTypeConcurrent, EachKindOfWindowSaysWhatItIsAndTheTransientOnesStayUnframedAndUnfocused) {
    // Declared outside the table because the dialog's opener captures it by reference and runs
    // later, in the loop.
    zr::MessageDialog request(zr::MessageDialogKind::YesNo);
    request.title = qk::ImmutableString("Replace the preset?");
    struct Case {
        const char* kind;
        std::function<void()> open;
        std::function<void()> close;
        const char* type;
        bool transient;
    };
    // Closes through the widget that owns the viewport; a viewport without one is skipped.
    const auto closePopups = [&] {
        for (zr::Viewport* v : popupViewports())
            if (zr::ZRBaseWindow* w = v->getOwningWindowWidget()) w->close();
    };
    // The transient flag is both the expected override-redirect value and the choice of checks
    // below: true means no frame and no focus change, false means a frame must come.
    const Case cases[] = {
        {"tooltip", [&] { hoverTarget(); }, [&] { zr::TooltipManager::current()->killTooltips(); },
         "_NET_WM_WINDOW_TYPE_TOOLTIP", true},
        {"menu button's menu", [&] { clickOn("file"); }, closePopups, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", true},
        {"context menu", [&] { contextMenu(); }, closePopups, "_NET_WM_WINDOW_TYPE_POPUP_MENU", true},
        {"combo box's list", [&] { clickOn("combo"); }, closePopups, "_NET_WM_WINDOW_TYPE_COMBO", true},
        {"plain popup",
         [&] { (new SizedPopup(widget("target")))->show(zr::PopupAlignment(zr::Align::Bottom)); }, closePopups,
         "_NET_WM_WINDOW_TYPE_POPUP_MENU", true},
        {"message dialog", [&] { request.show(root, [](zr::ZRID, zr::ZRMessageDialog*) {}); }, closePopups,
         "_NET_WM_WINDOW_TYPE_DIALOG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c.open();
        zr::Viewport* own = shownPopup();
        // Ends the whole test, not just this case, as the lines below need the viewport.
        ASSERT_NE(own, nullptr) << "no window of its own; " << popupViewports().size() << " besides the main one";
        const detached::test::WindowHolding held = holdingOf(native->xWindowOf(own));
        EXPECT_EQ(held.type, c.type);
        EXPECT_EQ(held.overrideRedirect, c.transient);
        if (c.transient) {
            EXPECT_FALSE(held.framed) << "a frame went around it";
            // A few more frames: a manager that took the window would have
            // framed or focused it by now.
            settle();
            EXPECT_FALSE(holdingOf(native->xWindowOf(own)).framed);
            EXPECT_EQ(focused(), native->xWindow()) << "the focus left the main window";
        } else {
            // Framing is the manager's work in another process and may come some frames after the
            // window shows, so it is waited for instead of read once.
            EXPECT_TRUE(stepUntil([&] { return holdingOf(native->xWindowOf(own)).framed; }))
                << "the manager frames a dialog";
        }
        c.close();
        // The extra 0.1 s a try lets a closing that takes time run out. A popup left over would
        // make the next case's lookup count two and find nothing.
        EXPECT_TRUE(stepUntil([&] {
            step(0.1);
            return popupViewports().empty();
        })) << "it closes";
    }
}

} // namespace
} // namespace e2e
