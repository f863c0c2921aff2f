/*
 * Opens the viewports page in an X window, drives its buttons, and reads the outcome from the
 * page's own lists, the viewport manager and the X server. The fixture toggles the page from
 * hidden to shown and offers lookups for its controls, the live test windows and the message
 * dialog. A test that wants real windows calls allowPopupWindows before it clicks; without that
 * call the page answers with a dialog. Flags and owner are chosen before "create", because the new
 * window takes them over.
 */
#include "page_window.h"

#include "zr/containers/zr_message_dialog.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/zr_check_box.h"
#include "zr/devtools/debug_info/pages/page_viewports.h"
#include "zr/devtools/debug_info/pages/viewport_test_windows.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The viewports page in a real window: its buttons clicked through XTest
// open test windows in X windows of their own, which "Destroy All" closes.

namespace e2e {
namespace {

class PageViewportsConcurrent : public PageWindow<zr::PageViewports> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        // A fatal failure inside a called function only returns from that function, so it is
        // checked before each next step; going on without a window would leave page null.
        if (HasFatalFailure()) return;
        openWithPage(640, 460, kEmptyScene, 440);
        if (HasFatalFailure()) return;
        // The page listens only while it is shown, so a change from Gone to Visible is forced
        // before the first test step.
        page->setVisibility(zr::Visibility::Gone);
        page->setVisibility(zr::Visibility::Visible);
        settle();
    }
    zr::ZRWidget* own(const char* id) { return page->findWidget<zr::ZRWidget>(zr::makeZRID(id)); }
    // Compares the whole label with the direct children of the options; no match, or a match that
    // is no check box, gives null.
    zr::ZRCheckBox* flagBox(const char* name) {
        for (zr::ZRWidget* c = page->getOptions().getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (c->getText().view() == name) return zr::typedCast<zr::ZRCheckBox>(c);
        return nullptr;
    }
    // The created windows still alive.
    std::vector<zr::ZRWidget*> alive() {
        std::vector<zr::ZRWidget*> out;
        for (zr::ZRWidget* w : page->getCreatedWindows())
            if (w != nullptr && !w->isDying()) out.push_back(w);
        return out;
    }
    // Without a window manager the test windows open over the page where it
    // lies, so the button is pressed by a click event.
    void destroyAll() {
        zr::WidgetEvent click(zr::EventType::Click);
        own("destroy_all")->invokeEvent(click);
        // Sixty steps of 1/60 make up 1.0 of stepped time, in which the closing windows can
        // finish.
        for (int i = 0; i < 60; ++i) step(1.0 / 60);
        settle();
    }
    zr::ZRMessageDialog* shownDialog() {
        for (zr::ZRWidget* c = viewport->root->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (auto* d = zr::typedCast<zr::ZRMessageDialog>(c); d != nullptr && !d->isDying()) return d;
        return nullptr;
    }
};

TEST_F(PageViewportsConcurrent, WithoutPlatformWindowsNothingIsCreated) {
    clickOn(own("create"));
    clickOn(own("create_circle"));
    EXPECT_TRUE(page->getCreatedWindows().empty());
    zr::ZRMessageDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    zr::ZRWidget* title = dialog->findWidget<zr::ZRWidget>(zr::ZRMessageDialog::kTitleFieldId);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText().view(), "Viewports not enabled");
}

TEST_F(PageViewportsConcurrent, ATestWindowGetsItsOwnPlatformWindowWithTheChosenFlags) {
    allowPopupWindows();
    clickOn(flagBox("Top-Most"));
    clickOn(flagBox("No Decoration"));
    // Compared whole, not masked: the two ticked boxes account for both bits and no other flag is
    // on by default.
    EXPECT_EQ(page->getOptions().flags, 0x11u);
    auto* owner = zr::typedCast<zr::ZRComboBox>(own("owner-select"));
    ASSERT_NE(owner, nullptr);
    owner->selectById(zr::makeZRID("main"), true);
    clickOn(own("create"));
    ASSERT_EQ(alive().size(), 1u) << saveLastFrame("viewports-create");
    auto* window = zr::typedCast<zr::ZRViewportTestWindow>(alive()[0]);
    ASSERT_NE(window, nullptr);
    // From here on this local hides the fixture's own(), so page lookups by id must come earlier
    // or go through a member such as destroyAll.
    zr::Viewport* own = window->getOwnedViewport();
    ASSERT_NE(own, nullptr) << "a viewport of its own";
    EXPECT_NE(own, viewport);
    EXPECT_EQ(own->flags & 0x11u, 0x11u);
    EXPECT_EQ(context->viewportMgr().getOwnerViewport(own), viewport) << "owned by the main viewport";
    EXPECT_TRUE(waitUntilViewable(own->platformHandle));
    zr::ZRWidget* flags = window->findWidget<zr::ZRWidget>(zr::makeZRID("flags_text"));
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->getText().view(), "No Decoration\nTop-Most\n");
    zr::ZRWidget* title = window->findWidget<zr::ZRWidget>(zr::makeZRID("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText().view(), "Viewport Window");
    EXPECT_NE(window->findWidget<zr::ZRWidget>(zr::makeZRID("alpha")), nullptr);

    // Its own controls: the title field names the window, the box turns
    // the content's background off.
    title->setText(qk::ImmutableString("Renamed"));
    sendChanged(title);
    EXPECT_EQ(window->getText().view(), "Renamed");
    zr::ZRWidget* background = window->findWidget<zr::ZRWidget>(zr::makeZRID("background"));
    zr::ZRWidget* noBackground = window->findWidget<zr::ZRWidget>(zr::makeZRID("no_background"));
    ASSERT_NE(background, nullptr);
    ASSERT_NE(noBackground, nullptr);
    EXPECT_TRUE(background->getPaintParentBackground());
    noBackground->setValue(1);
    sendChanged(noBackground);
    EXPECT_TRUE(background->getPaintNoBackground());
    EXPECT_FALSE(background->getPaintParentBackground());

    // The map and the order follow the new viewport.
    settle();
    EXPECT_EQ(page->getOrderedHandles().size(), 2u);
    // Numbers run against the list: with two handles the front one has number 2 and the back one
    // number 1.
    EXPECT_EQ(page->getOrderNumber(page->getOrderedHandles().front()), 2);
    EXPECT_EQ(page->getOrderNumber(page->getOrderedHandles().back()), 1);

    // Read before the windows are destroyed, because the viewport goes with its window and must
    // not be used afterwards.
    const uintptr_t native = own->platformHandle;
    destroyAll();
    for (int i = 0; i < 60; ++i) step(1.0 / 60);
    settle();
    EXPECT_TRUE(page->getCreatedWindows().empty());
    EXPECT_FALSE(viewable(native)) << "its X window is gone";
}

TEST_F(PageViewportsConcurrent, CirclesCascadeAndWrapAfterEight) {
    allowPopupWindows();
    // The circles open to the right of the page's button column.
    for (int i = 0; i < 9; ++i) clickOn(own("create_circle"));
    const std::vector<zr::ZRWidget*> windows = alive();
    ASSERT_EQ(windows.size(), 9u);
    std::vector<qk::RectT<int>> rects;
    for (zr::ZRWidget* w : windows) {
        auto* circle = zr::typedCast<zr::ZRCircleTestWindow>(w);
        ASSERT_NE(circle, nullptr);
        ASSERT_NE(circle->getOwnedViewport(), nullptr);
        // No flag box is ticked in this test, so the three bits of 0x51 come with the circle; they
        // include the 0x11 of the test above.
        EXPECT_EQ(circle->getOwnedViewport()->flags & 0x51u, 0x51u);
        const zr::Viewport* v = circle->getOwnedViewport();
        rects.push_back({v->pos.x, v->pos.y, v->size.x, v->size.y});
    }
    EXPECT_EQ(rects[1].x - rects[0].x, 24);
    EXPECT_EQ(rects[1].y - rects[0].y, 24);
    // Each step is 24 to the right and 24 down; index 8 is back at offset 0 instead of 8 * 24 =
    // 192.
    EXPECT_EQ(rects[8].x, rects[0].x) << "the ninth lands on the first";
    EXPECT_EQ(rects[8].y, rects[0].y);
    EXPECT_EQ(rects[0].w, 220);
    destroyAll();
    EXPECT_TRUE(page->getCreatedWindows().empty());
    // Only the main viewport remains, so the nine owned ones were removed along with their
    // windows.
    EXPECT_EQ(context->viewportMgr().getViewportCount(), 1);
}

TEST_F(PageViewportsConcurrent, ListensOnlyWhileShown) {
    EXPECT_TRUE(page->isListening());
    page->setVisibility(zr::Visibility::Gone);
    EXPECT_FALSE(page->isListening());
    page->setVisibility(zr::Visibility::Visible);
    EXPECT_TRUE(page->isListening());
    clickOn(own("show_order"));
    EXPECT_TRUE(page->getShowOrder());
    // Numbering starts at 1, not 0, also when the list holds a single handle.
    EXPECT_EQ(page->getOrderNumber(viewport->handle), 1) << "the only viewport";
}

} // namespace
} // namespace e2e
