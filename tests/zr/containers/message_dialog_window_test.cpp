/*
 * Takes message dialogs from request to answer: a request is filled in, shown for an owner widget
 * and then closed by a key, an event or a death, while the callback collects what it is told.
 * Answers pile up in a vector on the fixture, so a test can tell one answer from none or from two.
 * A request can end up as a dialog inside the owner's root, as a dialog in a platform window of
 * its own, or as a platform alert with no dialog at all. Tests that swap in a local backend or
 * viewport interface put the old pointer back before the local goes.
 */
#include "containers_fixture.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/controls/zr_button.h"
#include "zr/platform/backend_i.h"
#include "zr/platform/backend_viewport_i.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport.h"
#include "zr/input/input_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/widget/process_props.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace zr::test {
namespace {

using namespace message_button;
using Rect = qk::RectT<int>;

// One callback call. The input is copied during the call, since the dialog may be gone when the
// test looks; for the same reason the pointer is only compared, not followed. It is null when a
// platform alert gave the answer.
struct Answer {
    ZRID id;
    ZRMessageDialog* dialog;
    std::string input;
};

// An owner in a 400 x 300 viewport and the answers its dialogs give; keys
// and clicks go through the platform entry points.
class MessageDialogWindowTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        blocker.emplace(true);
        owner = add("owner", {10, 10, 100, 30});
    }
    void TearDown() override {
        blocker.reset();
        InputFixture::TearDown();
    }
    // Builds a request whose callback writes to this fixture, so it must not be called after the
    // test ends. Default button, input line, backdrop and native preference are left for the test
    // to set.
    MessageDialog request(MessageDialogKind kind) {
        MessageDialog r(kind);
        r.title = qk::ImmutableString("Quit");
        r.message = qk::ImmutableString("Save the patch first?");
        // The dialog is null for an answer from a platform alert, so the text is read only when
        // there is one; otherwise the input stays empty.
        r.callback = [this](ZRID id, ZRMessageDialog* d) {
            answers.push_back({id, d, d != nullptr ? std::string(d->getText().view()) : std::string()});
        };
        return r;
    }
    // Searches the root's children from the last one back and passes over dying dialogs, so a
    // dialog that is closing already counts as gone. A dialog in a platform window of its own is
    // not under this root and is not found here.
    ZRMessageDialog* shown() const {
        for (ZRWidget* c = vp->root->getLastChild(); c != nullptr; c = c->getPrevSibling())
            if (auto* d = typedCast<ZRMessageDialog>(c); d != nullptr && !d->isDying()) return d;
        return nullptr;
    }
    // Sends the press and the release of the key, then runs one frame, so that callers can check
    // the outcome as soon as this returns.
    void key(Key k) {
        io().invokeKey(vp, k, false, 0, true, 0, 0, k);
        io().invokeKey(vp, k, false, 0, false, 0, 0, k);
        frame();
    }
    std::vector<ZRID> buttonIds(ZRMessageDialog* d) const {
        std::vector<ZRID> out;
        for (ZRWidget* b = d->getButtonLayout()->getFirstChild(); b != nullptr; b = b->getNextSibling())
            out.push_back(b->getID());
        return out;
    }

    // Optional, so that the blocker can be made after the base fixture is set up and dropped
    // before it is torn down.
    std::optional<AnimationBlocker> blocker;
    RecWidget* owner = nullptr;
    std::vector<Answer> answers;
};

TEST_F(MessageDialogWindowTest, EnterPressesTheDefaultButtonAndTheCallbackReadsTheInputFirst) {
    MessageDialog r = request(MessageDialogKind::SaveNoSaveCancel);
    // Names the second button, so that a dialog which simply took the first one, kSave, would fail
    // the test.
    r.defaultButton = kNoSave;
    r.hasInput = true;
    r.inputText = qk::ImmutableString("Lead 2");
    r.show(owner);
    ZRMessageDialog* d = shown();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(buttonIds(d), (std::vector<ZRID>{kSave, kNoSave, kCancel}));
    EXPECT_EQ(d->getDefaultButton(), kNoSave);
    EXPECT_EQ(d->getText().view(), "Lead 2");
    EXPECT_EQ(ZRWidget::getFocusedWidget(), d->findWidget<ZRLabel>(ZRMessageDialog::kInputFieldId))
        << "the input line takes the focus";
    EXPECT_TRUE(d->isActiveWindow());
    key(Key::Enter);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, kNoSave);
    // Only the address is compared, as the dialog has closed by now.
    EXPECT_EQ(answers[0].dialog, d);
    EXPECT_EQ(answers[0].input, "Lead 2") << "read before the dialog closed";
    EXPECT_EQ(shown(), nullptr) << "the press closes the dialog";
    EXPECT_EQ(owner->last.type, EventType::Click) << "the owner hears of the press";
    // The event carries the button id in a signed value, so both sides are turned into unsigned
    // numbers before they are compared.
    EXPECT_EQ(uint32_t(owner->last.value), uint32_t(kNoSave));
}

TEST_F(MessageDialogWindowTest, ClosingWithoutAButtonAnswersZeroOnce) {
    // The request is a temporary that ends with this statement, yet its callback is still due when
    // the dialog closes: the dialog has to keep what it needs from it.
    request(MessageDialogKind::OkCancel).show(owner);
    ZRMessageDialog* d = shown();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getDefaultButton(), kOk) << "no default named: the first button";
    WidgetEvent click(EventType::Click);
    d->getCloseButton().invokeEvent(click);
    // Exactly one answer: closing the dialog and its later end must not both call the callback.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, 0u);
    EXPECT_EQ(shown(), nullptr);

    // The owner dying takes its dialog along, answering 0.
    answers.clear();
    request(MessageDialogKind::YesNo).show(owner);
    ASSERT_NE(shown(), nullptr);
    owner->die();
    EXPECT_EQ(shown(), nullptr);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, 0u);
}

TEST_F(MessageDialogWindowTest, DefaultButtonsAndCustomLists) {
    MessageDialog custom = request(MessageDialogKind::Custom);
    // Names a button that the dialog does not have. The request is still shown, and its default
    // button reads 0, meaning none.
    custom.defaultButton = makeZRID("nowhere");
    custom.show(owner);
    ZRMessageDialog* d = shown();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(buttonIds(d).empty()) << "a custom request without buttons shows none";
    EXPECT_EQ(d->getDefaultButton(), 0u);
    key(Key::Enter);
    EXPECT_TRUE(answers.empty()) << "no default button, nothing pressed";
    d->addButton(makeZRID("retry"), qk::ImmutableString("Retry"));
    d->addButton(makeZRID("skip"), qk::ImmutableString("Skip"));
    // Neither 0 nor an id without a button is accepted. Buttons added after the dialog is shown
    // can become the default, but adding them does not press or answer anything.
    EXPECT_FALSE(d->setDefaultButton(0));
    EXPECT_FALSE(d->setDefaultButton(makeZRID("nowhere")));
    EXPECT_TRUE(d->setDefaultButton(makeZRID("skip")));
    EXPECT_TRUE(d->findWidget<ZRButton>(makeZRID("skip"))->getCSSNode().hasClass(makeZRID("dialog-btn-default")));
    EXPECT_TRUE(d->setDefaultButton(makeZRID("retry")));
    EXPECT_FALSE(d->findWidget<ZRButton>(makeZRID("skip"))->getCSSNode().hasClass(makeZRID("dialog-btn-default")))
        << "the class moves to the new default";
    EXPECT_EQ(d->findWidget<ZRButton>(makeZRID("retry"))->getText().view(), "Retry");
}

TEST_F(MessageDialogWindowTest, PreferNativeShowsTheInAppDialogWithoutPlatformAlerts) {
    MessageDialog r = request(MessageDialogKind::YesNo);
    r.preferNative = true;
    r.show(owner);
    ASSERT_NE(shown(), nullptr) << "Linux has no alerts: the request is not dropped";
    // This death answers 0 like any other closing without a button, so the answers are cleared
    // before the next part counts them.
    shown()->die();
    answers.clear();

    // A platform with alerts gets the alert; one it refuses answers 0,
    // which calls nothing.
    const uint32_t saved = io().platformFeatures;
    // With this bit set the same request goes to the platform and no longer opens a dialog. The
    // fixture's own backend does not take the alert, so nothing shows and nothing is answered.
    io().platformFeatures |= 1u << 11;
    r.show(owner);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(answers.empty());
    // An alert cannot take text, so the input line outweighs preferNative even while the feature
    // bit is still set.
    r.hasInput = true;
    r.show(owner);
    EXPECT_NE(shown(), nullptr) << "an input line needs the in-app dialog";
    io().platformFeatures = saved;
}

// A backend whose alerts stay open until the test answers them.
class AlertBackend : public FakeBackend {
public:
    // Returning true tells the caller that the alert is open. No answer is given here; the test
    // sends it later through the context's message box callback.
    bool appShowMessageBox(Viewport*, const MessageBoxParams& params) override {
        shown.push_back(params);
        return true;
    }
    std::vector<MessageBoxParams> shown;
};

TEST_F(MessageDialogWindowTest, ThePlatformAlertsAnswerMapsBackToTheButtonId) {
    AlertBackend alerts;
    // The backend is a local object, so the old pointer has to be back in the context before this
    // test returns.
    BackendI* saved = std::exchange(context->backend, &alerts);
    const uint32_t features = io().platformFeatures;
    io().platformFeatures |= 1u << 11;
    MessageDialog r = request(MessageDialogKind::SaveNoSaveCancel);
    r.preferNative = true;
    r.show(owner);
    EXPECT_EQ(shown(), nullptr);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text.view(), "Save the patch first?");
    // The three button ids become one mask, 16 + 32 + 2 = 50. The answer comes back as a single
    // MessageBoxButton and has to be turned into the dialog's id again.
    EXPECT_EQ(alerts.shown[0].buttons, (1u << 4) | (1u << 5) | (1u << 1)) << "Save, Don't Save, Cancel";
    context->invokeMessageBoxCallback(MessageBoxButton::NoSave);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, kNoSave);
    EXPECT_EQ(answers[0].dialog, nullptr) << "no in-app dialog took part";
    // The same request can be shown again. This second alert ends with None, so the count stays at
    // the one answer from before.
    r.show(owner);
    context->invokeMessageBoxCallback(MessageBoxButton::None);
    EXPECT_EQ(answers.size(), 1u) << "no answer calls nothing";
    io().platformFeatures = features;
    context->backend = saved;
}

// Platform windows that only note how they were made.
struct WindowRecorder : BackendViewportI {
    // Makes no real window. It keeps the flags and the owner as they are at the moment of the
    // call, which is what the test checks.
    void createPlatformWindow(Viewport* v, Viewport* owner) override { made.push_back({v->flags, owner}); }
    void destroyPlatformWindow(Viewport*) override {}
    struct Made {
        uint32_t flags;
        Viewport* owner;
    };
    std::vector<Made> made;
};

TEST_F(MessageDialogWindowTest, WithPlatformWindowsTheDialogGetsAModalOneOwnedByItsOwnersWindow) {
    WindowRecorder windows;
    BackendViewportI* saved = std::exchange(ProcessEnv::ms_processEnv.viewportsInterface, &windows);
    input->options.enableViewports = true;
    request(MessageDialogKind::OkCancel).show(owner);
    ASSERT_EQ(windows.made.size(), 1u);
    EXPECT_EQ(windows.made[0].flags & 0x81u, 0x81u) << "undecorated and modal";
    EXPECT_EQ(windows.made[0].owner, vp);
    ZRMessageDialog* d = nullptr;
    // The dialog is not in the main root now, so shown() would miss it. The search goes through
    // the viewport handles, skips the main one and stops at the first window whose owning widget
    // is a message dialog.
    for (int h = 0; h < ViewportMgr::kHandles && d == nullptr; ++h)
        if (Viewport* v = mgr->getViewport(ViewportHandle(h)); v != nullptr && v != vp)
            d = typedCast<ZRMessageDialog>(v->getOwningWindowWidget());
    ASSERT_NE(d, nullptr) << "the dialog fills its own window";
    EXPECT_TRUE(d->hasWindowSetting(window_setting::kOwnPlatformWindow));
    // The dialog goes first, while viewports are still enabled and the recorder that saw its
    // window made is still in place.
    d->die();
    input->options.enableViewports = false;
    ProcessEnv::ms_processEnv.viewportsInterface = saved;
}

TEST_F(MessageDialogWindowTest, TheDialogCentresInTheRootAndGrowsUntilItsContentFits) {
    request(MessageDialogKind::Ok).show(owner);
    ZRMessageDialog* d = shown();
    ASSERT_NE(d, nullptr);
    const Rect first = d->getRect();
    // The root is 400 wide, so its centre is at 200. Only the horizontal centre is checked.
    EXPECT_EQ(first.x + first.w / 2, 200);
    auto* wide = new SizedWidget(360, 120, false);
    d->getButtonLayout()->addChildRelative(wide, WidgetZRel::Before, nullptr);
    // Growing may take more than one pass, as each pass can find that the content still does not
    // fit; four are allowed here.
    for (int i = 0; i < 4; ++i) d->onProcess({});
    const Rect grown = d->getRect();
    EXPECT_GE(grown.w, 360);
    EXPECT_EQ(grown.x + grown.w / 2, 200) << "it grows around its centre";
    // Forces a fresh layout after the growing is over. A dialog that kept adding to its size would
    // differ from the rectangle noted before.
    d->invalidateLayout(3);
    d->onProcess({});
    d->onProcess({});
    EXPECT_EQ(d->getRect(), grown) << "settled";
    d->die();
}

TEST_F(MessageDialogWindowTest, ABackdropCoversTheRootWhileTheDialogShows) {
    MessageDialog r = request(MessageDialogKind::Ok);
    r.backdrop = true;
    r.show(owner);
    ZRMessageDialog* d = shown();
    ASSERT_NE(d, nullptr);
    // A safe pointer, as the backdrop may be deleted together with the dialog. It then reads null,
    // where a plain pointer would dangle.
    WidgetSafePtrT<ZRWidget> shade(d->getBackdrop());
    ASSERT_NE(shade.get(), nullptr);
    EXPECT_EQ(shade->getParent(), vp->root);
    EXPECT_EQ(shade->getRect(), vp->root->getPaddingRect());
    EXPECT_LT(vp->root->getIndexOfChild(shade.get()), vp->root->getIndexOfChild(d)) << "under the dialog";
    WidgetEvent shortcut(EventType::Shortcut);
    shortcut.value = int32_t(makeZRID("close"));
    EXPECT_TRUE(d->invokeEvent(shortcut));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(shade.get() == nullptr || shade->isDying()) << "the backdrop goes with the dialog";
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, 0u);
}

// Without an owner the request is dropped and the callback is not called. That differs from a
// dialog closed without a button, which answers 0.
TEST_F(MessageDialogWindowTest, NoOwnerShowsNothing) {
    MessageDialog r = request(MessageDialogKind::Ok);
    r.show(static_cast<ZRWidget*>(nullptr));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(answers.empty());
}

} // namespace
} // namespace zr::test
