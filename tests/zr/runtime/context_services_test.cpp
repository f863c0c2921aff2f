/*
 * Drives the context's platform services (cursors, dialogs, message boxes, file drags, viewport
 * closing) against a backend that logs requests and accepts or refuses them on command. The
 * fixture installs that backend and a set of feature bits before each test and undoes both
 * afterwards. Where an answer comes later, the test plays the platform's part by calling the
 * context's invoke functions. Tests with a deferring window in a viewport that has no owner window
 * move the fake clock on and pump the message queue before they look at the result.
 */
#include "support/closing_window.h"
#include "support/runtime_fixture.h"
#include "support/temp_path.h"
#include "vg/util/fons_atlas.h"
#include "zr/containers/zr_base_window.h"
#include "zr/file/memory_file_system.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace zr::test {
namespace {

// Records what the context asks of the platform and answers as told.
class RecordingBackend : public FakeBackend {
public:
    // The backend hands out its own address as the cursor handle, so the free call can tell a
    // handle it gave out from a foreign one. Null stands for a refusal.
    void* appLoadCustomMouseCursorData(const void* data, size_t size) override {
        calls.push_back("cursor-bytes " + std::string(static_cast<const char*>(data), size));
        return accept ? this : nullptr;
    }
    void* appLoadCustomMouseCursor(std::string_view path) override {
        calls.push_back("cursor-path " + std::string(path));
        return accept ? this : nullptr;
    }
    void appFreeCustomMouseCursor(void* cursor) override {
        calls.push_back(cursor == this ? "cursor-free" : "cursor-free of a stranger");
    }
    bool appSetApplicationIcon(const void*, size_t size) override {
        calls.push_back("icon " + std::to_string(size));
        return true;
    }
    bool appOpenFileDialog(Viewport*, const FileDialogParams& params) override {
        calls.push_back("file-dialog " + std::string(params.title.view()));
        return accept;
    }
    bool appShowMessageBox(Viewport*, const MessageBoxParams& params) override {
        calls.push_back("message-box " + std::string(params.text.view()));
        return accept;
    }
    bool appStartFileDrag(std::span<const qk::ImmutableString> paths) override {
        calls.push_back("drag " + std::to_string(paths.size()));
        return accept;
    }
    // Requests in order of arrival. Tests compare the whole list, so an extra or repeated request
    // fails them too.
    std::vector<std::string> calls;
    // The answer the overrides above give, apart from the icon one, which returns true regardless.
    bool accept = true;
};

// An application whose close handler copies its veto flag into cancel, so a test can switch from
// refusing a close to allowing it. It starts out refusing.
class ClosingApp : public BaseApplication {
public:
    explicit ClosingApp(Context* ctx) : BaseApplication(ctx) {}
    void onInitialize() override {}
    void onShutdown() override {}
    void onClose(bool& cancel) override { cancel = veto; }
    bool veto = true;
};

class ContextServicesTest : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // Has to follow the base set-up, since the context is used from here on.
        context->backend = &recorder;
        savedFeatures = ProcessEnv::ms_processEnv.io.platformFeatures;
        // Bits 6, 7 and 11 are on for each test. Tests that need a platform without support set
        // the whole mask to 0, and TearDown restores the saved value because the mask is
        // process-wide.
        ProcessEnv::ms_processEnv.io.platformFeatures = (1u << 6) | (1u << 7) | (1u << 11);
    }
    void TearDown() override {
        ProcessEnv::ms_processEnv.io.platformFeatures = savedFeatures;
        // The recorder is a member of this fixture, so the context lets go of it before the base
        // tear-down runs.
        context->backend = nullptr;
        RuntimeFixture::TearDown();
    }
    RecordingBackend recorder;
    uint32_t savedFeatures = 0;
};

TEST_F(ContextServicesTest, UserScaleIsClampedAndReachesTheViewports) {
    // The scale is clamped to the range 1/128 to 128: 1000 becomes 128 and 0 becomes 0.0078125, so
    // a zero scale is not stored.
    context->setUserScale(1000.0f);
    EXPECT_EQ(context->getUserScale(), 128.0f);
    context->setUserScale(0.0f);
    EXPECT_EQ(context->getUserScale(), 0.0078125f);
    context->setUserScale(2.0f);
    EXPECT_EQ(context->getMainViewport()->userScale, 2.0f);
    EXPECT_EQ(context->getMainViewport()->effectiveUIScale(), 2.0f);
}

TEST_F(ContextServicesTest, MessageBoxWithoutPlatformSupportAnswersAtOnce) {
    ProcessEnv::ms_processEnv.io.platformFeatures = 0;
    int answered = -1;
    // The callback runs before showMessageBox returns: answered goes from -1 to 0 without any
    // invokeMessageBoxCallback, and the log stays empty because the backend is not asked.
    context->showMessageBox(MessageBox{}, nullptr, [&](MessageBoxButton b) { answered = int(b); });
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ContextServicesTest, RefusedMessageBoxAnswersWithButtonZeroAndAcceptedOneWaits) {
    int answered = -1;
    MessageBox box;
    box.params.text = qk::ImmutableString("sure?");
    // An accepted box only stores its callback, so answered stays -1 until the platform's answer
    // is played back below.
    context->showMessageBox(box, nullptr, [&](MessageBoxButton b) { answered = int(b); });
    EXPECT_EQ(answered, -1);
    context->invokeMessageBoxCallback(MessageBoxButton::Yes);
    EXPECT_EQ(answered, int(MessageBoxButton::Yes));
    recorder.accept = false;
    // A refusal answers within the call with button 0, the same value as when the platform lacks
    // the feature, so the caller is not left waiting.
    context->showMessageBox(box, nullptr, [&](MessageBoxButton b) { answered = int(b); });
    EXPECT_EQ(answered, 0);
}

TEST_F(ContextServicesTest, SecondFileDialogReplacesThePendingRequest) {
    std::vector<std::string> answers;
    FileDialog first, second;
    first.params.title = qk::ImmutableString("first");
    first.onPath = [&](const qk::ImmutableString& p) { answers.push_back("first " + std::string(p.view())); };
    second.params.title = qk::ImmutableString("second");
    second.onPath = [&](const qk::ImmutableString& p) { answers.push_back("second " + std::string(p.view())); };
    EXPECT_TRUE(context->openFileDialog(first));
    // One request is held at a time. Both calls return true, but the second takes the place of the
    // first, whose onPath is then not called.
    EXPECT_TRUE(context->openFileDialog(second));
    FileDialogResult result;
    result.accepted = true;
    result.paths.emplace_back("/tmp/a.wav");
    context->invokeFileDialogClosed(result);
    EXPECT_EQ(answers, (std::vector<std::string>{"second /tmp/a.wav"}));
    // The first notification used up the request, so repeating it finds nobody to call.
    context->invokeFileDialogClosed(result);
    EXPECT_EQ(answers.size(), 1u) << "answered once";
}

TEST_F(ContextServicesTest, CursorFromMemoryGoesAsBytesAndFromDiskByPath) {
    const std::string onDisk = zr::test::tempPath("context_services_arrow.cur");
    FILE* out = std::fopen(onDisk.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("CUR?", out);
    std::fclose(out);
    MemoryFileSystem memory;
    memory.addFile("/res/hand.cur", reinterpret_cast<const uint8_t*>("CUR!"), 4);
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    // The file system singleton gets the address of a local object here, as it does for the disk
    // below, so both must be unregistered before the function returns.
    vfs.registerFileSystem(&memory, makeZRID("test-memory"));
    PlatformFileSystem disk("");
    vfs.registerFileSystem(&disk, makeZRID("test-disk"));
    struct Case {
        std::string path;
        bool backendLoads;
        std::string call;
    };
    // A file found in the memory file system is sent as its four bytes, one on disk by its path,
    // and one found nowhere still goes out by path. In the last two rows the backend refuses, and
    // the single expected request shows that the other route is not tried next.
    const Case cases[] = {
        {"/res/hand.cur", true, "cursor-bytes CUR!"},
        {onDisk, true, "cursor-path " + onDisk},
        // The native layer may know files the framework cannot open.
        {"/nowhere/arrow.cur", true, "cursor-path /nowhere/arrow.cur"},
        {"/nowhere/arrow.cur", false, "cursor-path /nowhere/arrow.cur"},
        {"/res/hand.cur", false, "cursor-bytes CUR!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call + (c.backendLoads ? "" : ", refused"));
        recorder.calls.clear();
        recorder.accept = c.backendLoads;
        // Starts from a non-empty cursor so that the check below can see it overwritten: with 0
        // and the backend's handle on success, with the default value on failure.
        MouseCursor cursor{7, &cursor};
        EXPECT_EQ(context->loadCustomMouseCursor(cursor, c.path), c.backendLoads);
        EXPECT_EQ(recorder.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(cursor, c.backendLoads ? MouseCursor(0, &recorder) : MouseCursor()) << "emptied first";
        // A loaded cursor goes back to the platform once, however often it is freed.
        context->freeCustomMouseCursor(cursor);
        context->freeCustomMouseCursor(cursor);
        EXPECT_EQ(cursor, MouseCursor());
        // A refused load leaves the cursor empty, so the two free calls add nothing and only the
        // load request remains in the log.
        const std::vector<std::string> afterFree =
            c.backendLoads ? std::vector<std::string>{c.call, "cursor-free"} : std::vector<std::string>{c.call};
        EXPECT_EQ(recorder.calls, afterFree);
    }
    vfs.unregisterFileSystem(&disk);
    vfs.unregisterFileSystem(&memory);
    std::remove(onDisk.c_str());

    recorder.calls.clear();
    recorder.accept = true;
    // With no backend at all the load fails, yet the old cursor value is still cleared, so the
    // caller does not keep a stale handle.
    context->backend = nullptr;
    MouseCursor cursor{7, &cursor};
    EXPECT_FALSE(context->loadCustomMouseCursor(cursor, "/res/hand.cur"));
    EXPECT_EQ(cursor, MouseCursor());
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ContextServicesTest, ClosingTheMainViewportRespectsTheApplicationsVeto) {
    ClosingApp app(context);
    context->appBase = &app;
    // Closing the main viewport asks the application first. closeRequested is set only when cancel
    // comes back false.
    context->closeViewport(context->getMainViewport());
    EXPECT_FALSE(context->closeRequested);
    app.veto = false;
    context->closeViewport(context->getMainViewport());
    EXPECT_TRUE(context->closeRequested);
    // The application is a local, so the context must not keep its address past this point.
    context->appBase = nullptr;
}

TEST_F(ContextServicesTest, FileDragNeedsThePlatform) {
    const qk::ImmutableString paths[] = {qk::ImmutableString("/a"), qk::ImmutableString("/b")};
    EXPECT_TRUE(context->startFileDrag(paths, nullptr));
    recorder.accept = false;
    EXPECT_FALSE(context->startFileDrag(paths, nullptr));
    // A refusing backend and a missing feature both give false, but only the first shows in the
    // log. Three calls therefore leave two entries, each carrying the count of two paths.
    ProcessEnv::ms_processEnv.io.platformFeatures = 0;
    EXPECT_FALSE(context->startFileDrag(paths, nullptr));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"drag 2", "drag 2"}));
}

using Reply = ClosingWindow::Reply;

TEST_F(ContextServicesTest, ClosingASecondaryViewportClosesItsWindowsUnlessOneVetoes) {
    ViewportMgr& mgr = *ViewportMgr::instance(context);
    Viewport* viewport = mgr.alloc();
    auto* window = new ClosingWindow();
    viewport->root->addChildRelative(window, WidgetZRel::Before, nullptr);
    window->reply = Reply::Defer;
    // The window is asked once and defers, which leaves the close undecided until answer is
    // called. Answering false ends it and keeps the viewport.
    context->closeViewport(viewport);
    EXPECT_EQ(window->requests, 1);
    window->answer(false);
    // Moving the clock before pumping the queue lets delayed work fall due, so the check sees the
    // final outcome and not a step still under way.
    backend.time += 1.0;
    context->messages.processMessages();
    EXPECT_FALSE(viewport->destroyScheduled) << "the window said no";

    window->reply = Reply::Accept;
    context->closeViewport(viewport);
    backend.time += 1.0;
    context->messages.processMessages();
    EXPECT_TRUE(viewport->destroyScheduled);
    // closeRequested concerns the main viewport, so closing a secondary one must leave it false.
    EXPECT_FALSE(context->closeRequested);
}

TEST_F(ContextServicesTest, AViewportMadeForOneWindowClosesThroughThatWindow) {
    Viewport* viewport = ViewportMgr::instance(context)->alloc();
    auto* root = typedCast<ZRViewportRoot>(viewport->root);
    ASSERT_NE(root, nullptr);
    auto* window = new ClosingWindow();
    root->addChildRelative(window, WidgetZRel::Before, nullptr);
    // With an owner window set, closeViewport hands the request to that window and does not start
    // the context's closer, which is why getClosingViewport stays null.
    root->setOwnerWindow(window);
    window->reply = Reply::Defer;
    context->closeViewport(viewport);
    EXPECT_EQ(window->requests, 1);
    EXPECT_EQ(context->closer.getClosingViewport(), nullptr) << "no window closer run";
    EXPECT_FALSE(viewport->destroyScheduled) << "the window decides";
    window->reply = Reply::Accept;
    // The deferred request was left unanswered, yet a second close asks the window again. Once it
    // accepts, the viewport is scheduled for destruction without any messages being pumped.
    context->closeViewport(viewport);
    EXPECT_EQ(window->requests, 2);
    EXPECT_TRUE(viewport->destroyScheduled) << "the viewport goes with its window";
}

TEST_F(ContextServicesTest, RefusedFileDialogKeepsItsClosingWindowOpen) {
    ViewportMgr& mgr = *ViewportMgr::instance(context);
    Viewport* viewport = mgr.alloc();
    auto* window = new ClosingWindow();
    window->reply = Reply::Defer; // asks where to save before it closes
    viewport->root->addChildRelative(window, WidgetZRel::Before, nullptr);
    context->closeViewport(viewport);
    // The window is still deferring when its save dialog is refused. That refusal must not pass
    // for consent to close, so the viewport has to outlive the pumped messages.
    recorder.accept = false;
    FileDialog dialog;
    dialog.owner = window;
    EXPECT_FALSE(context->openFileDialog(dialog));
    backend.time += 1.0;
    context->messages.processMessages();
    EXPECT_FALSE(viewport->destroyScheduled);
}

TEST_F(ContextServicesTest, MessageBoxAnswersReachOnlyThePendingCallback) {
    std::vector<MessageBoxButton> answers;
    context->invokeMessageBoxCallback(MessageBoxButton::Ok); // nothing pending
    context->showMessageBox(MessageBox{}, nullptr, [&](MessageBoxButton b) { answers.push_back(b); });
    context->invokeMessageBoxCallback(MessageBoxButton::Yes);
    context->invokeMessageBoxCallback(MessageBoxButton::No); // answered already
    EXPECT_EQ(answers, std::vector<MessageBoxButton>{MessageBoxButton::Yes});
    context->showMessageBox(MessageBox{}, nullptr, {}); // nobody to tell
    context->invokeMessageBoxCallback(MessageBoxButton::Ok);
}

TEST_F(ContextServicesTest, RefocusWidgetComesOnlyFromItsOwnViewport) {
    ViewportMgr& mgr = *ViewportMgr::instance(context);
    Viewport* first = mgr.alloc();
    Viewport* second = mgr.alloc();
    auto* field = new ZRWidget();
    field->setIsFocusable(true);
    first->root->addChildRelative(field, WidgetZRel::Before, nullptr);
    ZRWidget::setFocusedWidget(field, FocusReason(0));
    ASSERT_EQ(ZRWidget::getFocusedWidget(), field);
    auto* secondRoot = typedCast<ZRViewportRoot>(second->root);
    auto* firstRoot = typedCast<ZRViewportRoot>(first->root);
    // The focused field lives in the first viewport. Asking for the second therefore records
    // nothing, and only the first root remembers the field.
    context->setRefocusWidget(second);
    EXPECT_EQ(secondRoot->getRefocusWidget(), nullptr);
    context->setRefocusWidget(first);
    EXPECT_EQ(firstRoot->getRefocusWidget(), field);
    context->setRefocusWidget(nullptr);
}

TEST_F(ContextServicesTest, GlyphAtlasIsRepackedOnlyWhenItHoldsEntries) {
    FonsAtlas atlas(64, 64, 64, FonsAtlas::A8);
    ::FonsAtlas* saved = std::exchange(ProcessEnv::ms_processEnv.textureAtlas, &atlas);
    // A changed resetId is the sign of a repack. The update leaves the id of the empty atlas
    // alone, and the same call changes it once a single 8 by 8 rectangle has been allocated.
    const uint16_t empty = atlas.resetId;
    context->updateTextureAtlas();
    EXPECT_EQ(atlas.resetId, empty);
    int x = 0, y = 0;
    ASSERT_NE(atlas.allocRect(8, 8, 1, FONS_RECT_TRANSIENT, &x, &y, FonsAtlas::None), kInvalidAtlasRect);
    context->updateTextureAtlas();
    EXPECT_NE(atlas.resetId, empty);
    // The test atlas is a local, so the process environment gets its former pointer back before
    // the function ends.
    ProcessEnv::ms_processEnv.textureAtlas = saved;
}

} // namespace
} // namespace zr::test
