#include "input_fixture.h"

#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/styling/css/style_context.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace zr;
using zr::test::RecWidget;

namespace {

// Writes down the context signals about windows and screens.
struct SignalLog {
    void visibility(Viewport* v, bool visible) { log.push_back((visible ? "shown " : "hidden ") + name(v)); }
    void raised(Viewport* v) { log.push_back("raised " + name(v)); }
    void monitors() { log.push_back("monitors"); }
    static std::string name(const Viewport* v) { return std::to_string(v->handle); }
    std::vector<std::string> log;
};

class WindowNotificationsTest : public zr::test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        visibility.setCallback(&signals, &SignalLog::visibility);
        raised.setCallback(&signals, &SignalLog::raised);
        monitors.setCallback(&signals, &SignalLog::monitors);
        visibility.connect(context->signals.viewportVisibilityChanged);
        raised.connect(context->signals.windowRaised);
        monitors.connect(context->signals.monitorsChanged);
        wasInitialized = std::exchange(ProcessEnv::ms_processEnv.initialized, true);
    }
    void TearDown() override {
        ProcessEnv::ms_processEnv.initialized = wasInitialized;
        InputFixture::TearDown();
    }

    SignalLog signals;
    qk::Slot<Viewport*, bool> visibility;
    qk::Slot<Viewport*> raised;
    qk::Slot<> monitors;
    bool wasInitialized = false;
};

TEST_F(WindowNotificationsTest, VisibilityAndRaisingAreReportedOncePerChange) {
    Viewport* popup = mgr->alloc();
    const std::string v = SignalLog::name(vp), p = SignalLog::name(popup);
    io().invokePlatformWindowVisibilityChanged(vp, true);
    io().invokePlatformWindowVisibilityChanged(vp, false);
    io().invokePlatformWindowVisibilityChanged(vp, false);
    io().invokePlatformWindowVisibilityChanged(vp, true);
    io().invokePlatformWindowRaised(popup);
    frame();
    EXPECT_EQ(signals.log, (std::vector<std::string>{"hidden " + v, "shown " + v, "raised " + p}));
    EXPECT_GT(popup->activationSerial, vp->activationSerial) << "a raised window is the last active";
}

TEST_F(WindowNotificationsTest, ScreenChangesReachEveryContextOnceTheProcessIsUp) {
    io().invokeMonitorsChanged();
    EXPECT_EQ(signals.log, (std::vector<std::string>{"monitors"}));
    ProcessEnv::ms_processEnv.initialized = false;
    io().invokeMonitorsChanged();
    EXPECT_EQ(signals.log.size(), 1u) << "ignored before start-up";
    ProcessEnv::ms_processEnv.initialized = true;

    css::StyleContext styles;
    auto& all = ProcessEnv::ms_processEnv.styleContexts;
    all.push_back(&styles);
    io().invokeColorSchemeChanged(css::ColorScheme::Dark);
    EXPECT_EQ(styles.colorScheme, css::ColorScheme::Dark);
    io().invokeColorSchemeChanged(css::ColorScheme::Light);
    EXPECT_EQ(styles.colorScheme, css::ColorScheme::Light);
    all.erase(std::find(all.begin(), all.end(), &styles));
    EXPECT_EQ(ZRSystem::getCurrentContext(), context);
}

TEST_F(WindowNotificationsTest, DialogAnswersAndTheEndOfAFileDragReachTheContext) {
    std::vector<std::string> answers;
    context->fileDialogCallbacks.onPaths = [&](std::span<const qk::ImmutableString> paths) {
        for (const auto& path : paths)
            answers.push_back(std::string(path.view()));
    };
    const qk::ImmutableString picked[] = {qk::ImmutableString("/home/u/a.wav")};
    io().invokeFileDialogClosed(true, picked);
    io().invokeFileDialogClosed(true, picked);
    EXPECT_EQ(answers, (std::vector<std::string>{"/home/u/a.wav"})) << "one answer per request";

    MessageBoxButton got = MessageBoxButton::None;
    context->messageBoxCallback = [&](MessageBoxButton b) { got = b; };
    io().invokeMessageBoxClosed(MessageBoxButton::No);
    EXPECT_EQ(got, MessageBoxButton::No);

    RecWidget* source = add("source", {0, 0, 10, 10});
    context->fileDragSource = source;
    io().invokeFileDragEnded(vp);
    EXPECT_EQ(context->fileDragSource.get(), nullptr);
    io().invokeFileDragEnded(nullptr);
}

TEST_F(WindowNotificationsTest, VisibilityPollingIsAskedForOnlyWhenTheWishChanges) {
    struct PollingBackend : zr::test::FakeBackend {
        void appSetVisibilityPolling(Viewport* v, bool on) override { calls.emplace_back(v, on); }
        std::vector<std::pair<Viewport*, bool>> calls;
    } polling;
    BackendI* saved = ProcessEnv::ms_processEnv.backend.exchange(&polling);
    io().setWantVisibilityPolling(vp, true);
    io().setWantVisibilityPolling(vp, true);
    io().setWantVisibilityPolling(vp, false);
    Viewport* gone = mgr->alloc();
    mgr->free(gone);
    io().setWantVisibilityPolling(gone, true);
    io().setWantVisibilityPolling(nullptr, true);
    ProcessEnv::ms_processEnv.backend = saved;
    EXPECT_EQ(polling.calls, (std::vector<std::pair<Viewport*, bool>>{{vp, true}, {vp, false}}));
    EXPECT_FALSE(vp->wantVisibilityPolling);
}

} // namespace
