/*
 * Clicks through the dialogs page and checks the text it reports for each outcome. File dialogs go
 * to a fake portal that gets its answer before the click; the page's result field then changes
 * after some frames, so the tests step the application until it does. Message boxes appear as
 * dialogs under the root, where they are found, inspected and answered. Opening and closing are
 * animated, so frames must run between these steps.
 */
#include "page_window.h"
#include "portal_session.h"

#include "zr/containers/zr_message_dialog.h"
#include "zr/devtools/debug_info/pages/page_dialogs.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The dialogs page in a real window, its buttons clicked through XTest: file
// dialogs answered by a fake desktop portal on a private session bus (and
// no zenity on the path), message boxes shown as the framework's own
// dialogs.

namespace e2e {
namespace {

class PageDialogsConcurrent : public PageWindow<zr::PageDialogs> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        openWithPage(900, 620, kEmptyScene, 600);
        if (HasFatalFailure()) return;
        // The session is started once the window is open, and file dialogs are allowed only after
        // it is known to run, so that no request goes out without the portal in place.
        session = std::make_unique<detached::test::PortalSession>();
        ASSERT_TRUE(session->isRunning());
        allowFileDialogs();
    }
    void TearDown() override {
        // The bus session ends before the window and its page are taken down.
        session.reset();
        PageWindow<zr::PageDialogs>::TearDown();
    }
    // Response 0 delivers the given URIs and 1 means cancelled. The answer must be set before the
    // button is clicked.
    void answerWith(uint32_t response, std::vector<std::string> uris) {
        ASSERT_TRUE(session->answerWith(response, std::move(uris)));
    }
    detached::test::FakePortal* portal() const { return session->portal(); }
    zr::ZRWidget* own(const char* id) { return page->findWidget<zr::ZRWidget>(zr::makeZRID(id)); }
    std::string result() { return std::string(page->getResultField()->getText().view()); }
    // Clicks the button, then runs frames until the result changes.
    std::string clickAndWait(const char* id) {
        const std::string before = result();
        clickOn(own(id));
        for (int i = 0; i < 300 && result() == before; ++i) step(1.0 / 60);
        return result();
    }
    // The unstyled dialog's buttons are too small to aim at: a click
    // event stands in for the pointer.
    void press(zr::ZRWidget* button) {
        // A button that dialogButton could not find arrives here as null. The assertion ends this
        // helper only, and the calling test goes on.
        ASSERT_NE(button, nullptr);
        zr::WidgetEvent click(zr::EventType::Click);
        button->invokeEvent(click);
        openSettled();
    }
    // Lets a dialog's opening or closing animation run to its end.
    void openSettled() {
        // Forty frames are two thirds of a second.
        for (int i = 0; i < 40; ++i) step(1.0 / 60);
        settle();
    }
    // Skips dialogs that are on their way out, so null means that none is open for an answer.
    zr::ZRMessageDialog* shownDialog() {
        for (zr::ZRWidget* c = viewport->root->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (auto* d = zr::typedCast<zr::ZRMessageDialog>(c); d != nullptr && !d->isDying()) return d;
        return nullptr;
    }
    // The dialog's button with that text.
    zr::ZRWidget* dialogButton(zr::ZRMessageDialog* dialog, std::string_view text) {
        zr::ZRWidget* layout = dialog->getButtonLayout();
        for (zr::ZRWidget* c = layout != nullptr ? layout->getFirstChild() : nullptr; c != nullptr;
             c = c->getNextSibling())
            if (c->getText().view() == text) return c;
        return nullptr;
    }
    // Lists the texts in child order, so a comparison checks the order of the buttons as well as
    // their names.
    std::vector<std::string> dialogButtons(zr::ZRMessageDialog* dialog) {
        std::vector<std::string> texts;
        zr::ZRWidget* layout = dialog->getButtonLayout();
        for (zr::ZRWidget* c = layout != nullptr ? layout->getFirstChild() : nullptr; c != nullptr;
             c = c->getNextSibling())
            texts.emplace_back(c->getText().view());
        return texts;
    }

    std::unique_ptr<detached::test::PortalSession> session;
};

TEST_F(PageDialogsConcurrent, BeforeAnyDialogTheResultSaysSoAndCannotBeEdited) {
    EXPECT_EQ(result(), "No dialog result yet");
    clickOn(page->getResultField());
    // A key is typed into the focused field to show that it refuses input, not merely that nobody
    // wrote to it.
    tapKey('x');
    settle();
    EXPECT_EQ(result(), "No dialog result yet");
}

TEST_F(PageDialogsConcurrent, EachFileDialogKindReachesThePortalWithTheTitle) {
    page->findWidget<zr::ZRWidget>(zr::makeZRID("title"))->setText(qk::ImmutableString("Pick one"));
    struct Case {
        const char* button;
        const char* method;
        const char* option; // in the request, or empty
        const char* shown;
    } cases[] = {
        {"open_single", "OpenFile Pick one", "", "Selected:\n/tmp/a.txt\n"},
        {"open_multi", "OpenFile Pick one", "multiple=true", "Selected:\n/tmp/a.txt\n/tmp/b c.txt\n"},
        {"save", "SaveFile Pick one", "", "Selected:\n/tmp/a.txt\n"},
        {"pick_folder", "OpenFile Pick one", "directory=true", "Selected:\n/tmp/a.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Two files are offered in every round, though only open_multi may report both. The second
        // URI also shows the decoding: b%20c.txt has to come out as "b c.txt".
        answerWith(0, {"file:///tmp/a.txt", "file:///tmp/b%20c.txt"});
        // Clearing the field is what makes the wait work. save and pick_folder report the same
        // text one after the other, so without this the second wait would see no change, and the
        // old result would pass for the new one.
        page->setResultText("");
        const std::string shown = clickAndWait(c.button);
        // The count is 1 in later rounds too, so requests from earlier rounds must no longer be in
        // the list.
        ASSERT_EQ(portal()->requests().size(), 1u) << saveLastFrame(std::string("dialogs-") + c.button);
        const std::string request = portal()->requests().front();
        // rfind with position 0 looks at the start only, which makes this a prefix test: the
        // request begins with the method and the title.
        EXPECT_EQ(request.rfind(c.method, 0), 0u) << request;
        if (*c.option != 0) {
            EXPECT_NE(request.find(c.option), std::string::npos) << request;
        }
        EXPECT_EQ(shown, c.shown) << "one path unless several were asked for";
    }
}

TEST_F(PageDialogsConcurrent, CancelledAndMissingDialogsAreToldApart) {
    answerWith(1, {});
    EXPECT_EQ(clickAndWait("open_single"), "File dialog cancelled");
    // With the portal gone the page has nobody to ask, and it must say so instead of reporting a
    // cancelled dialog as it did above.
    session->dropPortal();
    EXPECT_EQ(clickAndWait("save"), "No file dialog available") << "no portal, no zenity";
}

TEST_F(PageDialogsConcurrent, MessageBoxesShowTheirButtonsAndReportThePressedOne) {
    struct Case {
        const char* button;
        std::vector<std::string> offered;
        const char* press;
        const char* shown;
    } cases[] = {
        {"msgbox_ok", {"OK"}, "OK", "Last button: Ok"},
        {"msgbox_okcancel", {"OK", "Cancel"}, "Cancel", "Last button: Cancel"},
        {"msgbox_yesnocancel", {"Yes", "No", "Cancel"}, "No", "Last button: No"},
        {"msgbox_savenosavecancel", {"Save", "Don't Save", "Cancel"}, "Don't Save", "Last button: Nosave"},
        {"msgbox_question", {"Yes", "No"}, "Yes", "Last button: Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        clickOn(own(c.button));
        openSettled();
        zr::ZRMessageDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr) << saveLastFrame(std::string("dialogs-") + c.button);
        EXPECT_EQ(dialog->getOwnerWidget(), page);
        EXPECT_EQ(dialogButtons(dialog), c.offered);
        press(dialogButton(dialog, c.press));
        EXPECT_EQ(result(), c.shown);
        // The dialog must be gone or closing before the next round, or shownDialog could return
        // the old one there.
        EXPECT_EQ(shownDialog(), nullptr);
    }
}

TEST_F(PageDialogsConcurrent, DetailTextFollowsTheMessage) {
    clickOn(own("msgbox_detail"));
    openSettled();
    zr::ZRMessageDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    zr::ZRWidget* message = dialog->findWidget<zr::ZRWidget>(zr::ZRMessageDialog::kMessageFieldId);
    ASSERT_NE(message, nullptr);
    const std::string text(message->getText().view());
    // The message comes first, then an empty line, then the detail. Here too, rfind with 0 tests
    // just the beginning.
    EXPECT_EQ(text.rfind("This is a native message box opened from PageDialogs.\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("Any unsaved changes will be lost."), std::string::npos) << text;
}

TEST_F(PageDialogsConcurrent, TheMessageDialogAnswersWithTheSameNames) {
    clickOn(own("msgbox_dialog_native"));
    openSettled();
    zr::ZRMessageDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr) << saveLastFrame("dialogs-native");
    // This dialog belongs to the root above the page, whereas the message boxes tested earlier are
    // owned by the page itself.
    EXPECT_EQ(dialog->getOwnerWidget(), page->getParentRoot());
    press(dialogButton(dialog, "Save"));
    EXPECT_EQ(result(), "Last button: Save");
    // An id that matches no button gets a visible placeholder, unlike the zero id below.
    EXPECT_EQ(zr::PageDialogs::dialogButtonName(zr::makeZRID("other")), "(unavailable)");
    EXPECT_EQ(zr::PageDialogs::dialogButtonName(0), "");
}

TEST_F(PageDialogsConcurrent, TheShapeTurnsTwoRadiansASecondWhilePainted) {
    zr::SpinningShape* shape = page->getSpinner();
    ASSERT_NE(shape, nullptr);
    // The shape has been turning since the page was first painted, so only the difference from
    // here on is measured.
    const float before = shape->getAngle();
    for (int i = 0; i < 30; ++i) step(1.0 / 60);
    const float turned = shape->getAngle() - before;
    // Thirty frames of 1/60 second make half a second, and two radians a second give 1.0. One
    // frame adds about 0.033, so the tolerance of 0.1 allows for three frames more or less.
    EXPECT_NEAR(turned, 1.0f, 0.1f);
}

} // namespace
} // namespace e2e
