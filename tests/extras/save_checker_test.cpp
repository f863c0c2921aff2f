/*
 * Checks how unsaved changes are guarded before a new document, an open or a window close. The
 * checker learns about the document through callbacks that the fixture sets, and the tests read
 * the resulting actions from a shared log. A check on a changed document shows an in-app question,
 * which reply() answers; choosing to save then leads to a platform file dialog, which the fake
 * backend records and pick() answers. The order matters: a test must reply before it picks, and a
 * check must be finished before the next one can ask.
 */
#include "zr_save_checker.h"

#include "zr/controls/zr_icon.h"
#include "zr/input/dialog_fixture.h"
#include "zr/platform/backend_i.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zr::test {
namespace {

using Log = std::vector<std::string>;
using namespace message_button;

class DocumentWindow : public ZRBaseWindow {};

// Takes the file dialogs the context hands to the platform.
struct DialogRecorder : FakeBackend {
    // Reports the dialog as opened but shows nothing. The request stays unanswered until a test
    // calls pick(), so a test can look at the state in between.
    bool appOpenFileDialog(Viewport*, const FileDialogParams& params) override {
        opened.push_back(params);
        return true;
    }
    std::vector<FileDialogParams> opened;
};

// A document window in the viewport, a checker over a document the test
// marks as changed, and the in-app dialogs and file dialogs it asks with.
class SaveCheckerTest : public DialogFixture {
protected:
    // Changes process-wide and context state, so the old feature bits and backend are kept first
    // for TearDown() to put back.
    void SetUp() override {
        DialogFixture::SetUp();
        savedFeatures = ProcessEnv::ms_processEnv.io.platformFeatures;
        ProcessEnv::ms_processEnv.io.platformFeatures |= 1u << 7; // file dialogs
        savedBackend = context->backend;
        context->backend = &files;
        window = new DocumentWindow();
        vp->root->addChildRelative(window, WidgetZRel::Before, nullptr);
        window->setRect(10, 10, 200, 150);
        watch = window;
        checker.emplace();
        checker->onIsModified = [this] { return modified; };
        // Reads path at each call, so a test can change the document's path between two checks
        // without setting the checker up again.
        checker->onGetFilePath = [this] { return qk::ImmutableString(path); };
        checker->onNewFile = [this] { log.push_back("new"); };
        checker->onOpenFile = [this](const qk::ImmutableString& p) { log.push_back("open " + p.toString()); };
        checker->onSaveFile = [this](const qk::ImmutableString& p) { log.push_back("save " + p.toString()); };
        checker->filters.push_back({qk::ImmutableString("Resources"), qk::ImmutableString("zr;txt")});
        checker->attachToWindow(window);
    }
    // The checker goes first, so that it cannot step in while the window is deleted. The window is
    // deleted through watch, since a test may have closed it already. The backend is a member of
    // this fixture and must be out of the context before the fixture is destroyed.
    void TearDown() override {
        checker.reset();
        if (watch.get() != nullptr) delete watch.get();
        context->backend = savedBackend;
        ProcessEnv::ms_processEnv.io.platformFeatures = savedFeatures;
        DialogFixture::TearDown();
    }
    void reply(ZRID button) {
        answer(button);
        settle();
    }
    // The platform's answer to the last file dialog.
    void pick(std::optional<std::string> chosen) {
        // An empty optional stands for a cancelled dialog: accepted is false and there are no
        // paths.
        FileDialogResult result;
        result.accepted = chosen.has_value();
        if (chosen) result.paths.emplace_back(*chosen);
        context->invokeFileDialogClosed(result);
    }

    DialogRecorder files;
    BackendI* savedBackend = nullptr;
    uint32_t savedFeatures = 0;
    DocumentWindow* window = nullptr;
    // Becomes null when the window is destroyed, while the plain window pointer is left dangling.
    // Tests that close the window must look at this one.
    WidgetSafePtrT<ZRBaseWindow> watch;
    std::optional<SaveChecker> checker;
    // Starts as true, so a check asks its question unless the test clears this first.
    bool modified = true;
    std::string path;
    Log log;
};

TEST_F(SaveCheckerTest, WithoutChangesTheActionRunsAtOnce) {
    modified = false;
    checker->checkSaveNewFile();
    checker->checkSaveOpenFile(qk::ImmutableString("/x/other.zr"));
    EXPECT_EQ(log, (Log{"new", "open /x/other.zr"}));
    EXPECT_EQ(shownDialog(), nullptr);
    // Without a path there is still no question, but the file to open has to be chosen, so the
    // open callback runs only after pick().
    checker->checkSaveOpenFile();
    ASSERT_EQ(files.opened.size(), 1u) << "straight to the open dialog";
    EXPECT_EQ(files.opened[0].kind, FileDialogKind::Open);
    pick("/x/picked.zr");
    EXPECT_EQ(log.back(), "open /x/picked.zr");
    checker->checkSaveClose();
    settle();
    EXPECT_EQ(watch.get(), nullptr) << "the window closes";
}

TEST_F(SaveCheckerTest, TheThreeAnswersDecideWhetherTheNewDocumentStarts) {
    struct Case {
        // Each row gives the button, the save dialog's answer and the log expected afterwards. A
        // button of 0 stands for a question that went away without an answer, which counts as
        // cancel. Cancelling the save dialog drops the action as well, while a chosen path logs
        // the save before "new", so the old document is written before it is replaced.
        const char* name;
        ZRID button;
        std::optional<std::string> saveAs; // the save dialog's answer, when asked
        Log want;
    } const cases[] = {
        {"don't save", kNoSave, std::nullopt, {"new"}},
        {"cancel", kCancel, std::nullopt, {}},
        {"the dialog's own death", 0, std::nullopt, {}},
        {"save, then cancel the save dialog", kSave, std::nullopt, {}},
        {"save to a chosen path", kSave, "/docs/new name.zr", {"save /docs/new name.zr", "new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The size check below expects one dialog, so those of earlier rows must go.
        files.opened.clear();
        checker->checkSaveNewFile();
        ASSERT_NE(shownDialog(), nullptr);
        EXPECT_EQ(shownDialog()->getID(), SaveChecker::kNewFileDialogId);
        EXPECT_TRUE(checker->isBusy());
        reply(c.button);
        if (c.button == kSave) {
            ASSERT_EQ(files.opened.size(), 1u);
            EXPECT_EQ(files.opened[0].kind, FileDialogKind::Save);
            pick(c.saveAs);
        } else {
            EXPECT_TRUE(files.opened.empty());
        }
        EXPECT_EQ(log, c.want);
        // A check that stayed busy would make the next row fail, because its question would be
        // dropped.
        EXPECT_FALSE(checker->isBusy()) << "the next check may ask again";
    }
}

TEST_F(SaveCheckerTest, TheQuestionNamesTheFileAndSaveStartsAtItsPath) {
    struct Case {
        std::string path;
        // The name is what follows the last slash, so "/x/dir/" gives an empty name. Only an empty
        // path gives "Untitled".
        std::string name;
    } const cases[] = {{"", "Untitled"}, {"/x/doc.txt", "doc.txt"}, {"/x/dir/", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        path = c.path;
        EXPECT_EQ(checker->getFileName().toString(), c.name);
        checker->checkSaveOpenFile(qk::ImmutableString("/y/next.zr"));
        EXPECT_EQ(dialogText(ZRMessageDialog::kTitleFieldId), "File has not been saved.");
        EXPECT_EQ(dialogText(ZRMessageDialog::kMessageFieldId),
                  "Would you like to save '<color #0794f8>" + c.name + "</color>' ?");
        auto* icon = shownDialog()->findWidget<ZRIcon>(ZRMessageDialog::kIconId);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getIconClass(), SaveChecker::kQuestionIcon);
        EXPECT_EQ(shownDialog()->getID(), SaveChecker::kOpenFileDialogId);
        // Ends this check, as otherwise the next row's check would be dropped and the old question
        // read again.
        reply(kCancel);
    }
    path = "/x/doc.txt";
    checker->checkSaveOpenFile(qk::ImmutableString("/y/next.zr"));
    reply(kSave);
    ASSERT_EQ(files.opened.size(), 1u);
    // The path "/x/doc.txt" is split at its last slash into the folder "/x" and the proposed name
    // "doc.txt".
    EXPECT_EQ(files.opened[0].folder.toString(), "/x");
    EXPECT_EQ(files.opened[0].fileName.toString(), "doc.txt");
    ASSERT_EQ(files.opened[0].filters.size(), 1u);
    EXPECT_EQ(files.opened[0].filters[0].extensions.toString(), "zr;txt");
    pick("/x/doc.txt");
    EXPECT_EQ(log, (Log{"save /x/doc.txt", "open /y/next.zr"}));
}

TEST_F(SaveCheckerTest, ASecondCheckWhileAskingIsDropped) {
    checker->checkSaveNewFile();
    ZRMessageDialog* first = shownDialog();
    bool secondHeard = false;
    // This check is neither queued nor reported as cancelled: its callback never runs, even after
    // the first question is answered. A caller that waits for the callback must look at isBusy()
    // beforehand.
    checker->checkSave(SaveChecker::kOpenFileDialogId, [&](bool) { secondHeard = true; });
    EXPECT_EQ(shownDialog(), first) << "no second question";
    reply(kNoSave);
    EXPECT_FALSE(secondHeard);
    EXPECT_EQ(log, (Log{"new"}));
    // With the first check finished, the same call asks again. Not saving counts as going on, so
    // the callback gets false.
    checker->checkSave(SaveChecker::kOpenFileDialogId, [&](bool cancelled) { secondHeard = !cancelled; });
    reply(kNoSave);
    EXPECT_TRUE(secondHeard);
}

TEST_F(SaveCheckerTest, ClosingTheWindowAsksAndCancelKeepsItOpen) {
    // Closes the window directly, not through the checker. The question appears because
    // attachToWindow() made the checker a guard of the window.
    window->close();
    ASSERT_NE(shownDialog(), nullptr);
    EXPECT_EQ(shownDialog()->getID(), SaveChecker::kCloseDialogId);
    reply(kCancel);
    ASSERT_NE(watch.get(), nullptr);
    // A cancelled close has to clear the closing state too, or the close() further down could not
    // ask again.
    EXPECT_FALSE(window->isClosing());

    checker->checkSaveClose();
    reply(kCancel);
    ASSERT_NE(watch.get(), nullptr);

    window->close();
    reply(kSave);
    pick("/x/kept.zr");
    settle();
    EXPECT_EQ(log, (Log{"save /x/kept.zr"}));
    EXPECT_EQ(watch.get(), nullptr) << "saved, then closed";
}

TEST_F(SaveCheckerTest, WithoutAWindowOrAfterTheCheckerIsGoneNothingIsAsked) {
    SaveChecker loose;
    // This checker reports changes but has no window to ask in. Its checks end without calling
    // back, as going on would lose the changes.
    loose.onIsModified = [] { return true; };
    bool heard = false;
    loose.checkSave(SaveChecker::kNewFileDialogId, [&](bool) { heard = true; });
    loose.checkSaveClose();
    loose.openFile();
    EXPECT_FALSE(heard);
    EXPECT_FALSE(loose.isBusy());
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_TRUE(files.opened.empty());

    checker.reset();
    // The document still counts as changed, but with the checker destroyed nothing holds the
    // window back.
    window->close();
    settle();
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_EQ(watch.get(), nullptr) << "the window closes without its guard";
}

TEST_F(SaveCheckerTest, ASaveDialogThatCannotOpenCancelsTheAction) {
    // Takes away the file dialog support that SetUp() switched on. The question itself is an
    // in-app dialog and still appears, but choosing to save then has nowhere to go and must end
    // like a cancel. TearDown() restores the saved bits.
    ProcessEnv::ms_processEnv.io.platformFeatures &= ~(1u << 7);
    checker->checkSaveNewFile();
    reply(kSave);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(checker->isBusy());
}

} // namespace
} // namespace zr::test
