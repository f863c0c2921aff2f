#include "input_fixture.h"
#include "zr/runtime/process_frame_state.h"

using namespace zr;

namespace {
class SystemFacadeInputTest : public zr::test::InputFixture {};
} // namespace

TEST_F(SystemFacadeInputTest, InputStatesAndTheMainViewportInBothForms) {
    EXPECT_EQ(ZRSystem::getTouchState(), &input->touches);
    EXPECT_EQ(ZRSystem::getKeyboardState(context), &input->keyboard);
    EXPECT_EQ(ZRSystem::getMouseState(), ZRSystem::getMouseState(context));
    EXPECT_EQ(ZRSystem::getMainViewport(), vp);
    EXPECT_EQ(ZRSystem::getMainRoot(context), vp->root);
    ZRSystem::setCurrentContext(nullptr);
    EXPECT_EQ(ZRSystem::getMainViewport(), nullptr);
    EXPECT_EQ(ZRSystem::getKeyboardState(), nullptr);
    ZRSystem::setCurrentContext(context);
}

TEST_F(SystemFacadeInputTest, CloseAppInstanceClosesTheMainWindowLikeThePlatform) {
    ZRSystem::closeAppInstance();
    EXPECT_FALSE(context->closeRequested) << "the close waits for the frame like a platform report";
    frame();
    EXPECT_TRUE(context->closeRequested);
    EXPECT_FALSE(context->quitRequested);
    EXPECT_EQ(mgr->getMainViewport(), vp) << "the main viewport is never destroyed directly";

    mgr->setMainViewport(kNoViewport);
    ZRSystem::closeAppInstance();
    EXPECT_TRUE(context->quitRequested);
}

TEST_F(SystemFacadeInputTest, TheProcessFrameReportsClosingContextsAndWakeUpsDuringIt) {
    // A hidden window is never painted, so nothing is left to do.
    vp->visible = false;
    frame();
    EXPECT_NE(ProcessFrameState::instance().waitTimeoutMs, 0) << "nothing to do: the native loop may sleep";
    auto* w = add("w", {0, 0, 50, 50});
    w->onEventHook = [](const WidgetEvent& e) {
        if (e.type == EventType::MouseMove) ZRSystem::wakeMsgLoop();
    };
    io().invokeMouseMove(vp, {10, 10}, 0);
    frame();
    EXPECT_EQ(ProcessFrameState::instance().waitTimeoutMs, 0) << "a wake-up inside the frame ends it without waiting";
    EXPECT_EQ(io().closingContexts, 0u);
    ZRSystem::closeAppInstance();
    frame();
    EXPECT_EQ(io().closingContexts, 1u);
    EXPECT_TRUE(io().allContextsClosing);
}
