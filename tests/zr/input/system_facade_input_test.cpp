/*
 * Checks the static ZRSystem calls and the process-wide state that a frame leaves behind: close
 * requests, the wait timeout of the native loop and the render figures. Some calls take effect at
 * once and others wait for frame(), so the tests look at the state on both sides of it. The
 * current context and the process environment are shared, so what a test replaces there it also
 * puts back.
 */
#include "input_fixture.h"
#include "vg/vg_context.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/render_stats.h"

#include <iterator>
#include <utility>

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
    // Without a current context the forms that take no context return null. It is set again below,
    // before the fixture's own clean-up.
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

    // With no main viewport there is no window to close, so the same call asks to quit, and does
    // so without waiting for a frame.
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
    // Wakes the loop while the frame is delivering input, the case where the request could be lost
    // if the frame set its timeout afterwards without regard to it.
    w->onEventHook = [](const WidgetEvent& e) {
        if (e.type == EventType::MouseMove) ZRSystem::wakeMsgLoop();
    };
    io().invokeMouseMove(vp, {10, 10}, 0);
    frame();
    EXPECT_EQ(ProcessFrameState::instance().waitTimeoutMs, 0) << "a wake-up inside the frame ends it without waiting";
    EXPECT_EQ(io().closingContexts, 0u);
    ZRSystem::closeAppInstance();
    frame();
    // The fixture's context is the one that is closing, so the count of 1 also means all of them.
    EXPECT_EQ(io().closingContexts, 1u);
    EXPECT_TRUE(io().allContextsClosing);
}

TEST_F(SystemFacadeInputTest, TheProcessFramePublishesTheFrameRateAndTheRenderersFigures) {
    ProcessEnv& env = ProcessEnv::ms_processEnv;
    // Declared before the renderer that uses it, and destroyed after destroyContext() at the end.
    vgu::DefaultAllocator allocator;
    vg::Context* renderer = vg::createContext(&allocator, nullptr);
    ASSERT_NE(renderer, nullptr);
    // From here until the old pointer is put back the checks are EXPECT, not ASSERT: an early
    // return would leave the process environment pointing at this test's renderer.
    vg::Context* const saved = std::exchange(env.vgContext, renderer);
    // Distinct figures show that each lands in its own field.
    auto& figures = const_cast<vg::Stats&>(*vg::getStats(renderer));
    figures.cmdListBytes = 1000;
    figures.cmdListUsedBytes = 250;
    figures.vertexPoolBytes = 2000;
    figures.vertexUploadBytes = 500;
    figures.indexBufferBytes = 3000;
    figures.indexUploadBytes = 750;
    figures.drawCommands = 7;
    figures.triangles = 12;
    for (int i = 0; i < 3; ++i) {
        backend.time += 0.025;
        frame();
    }
    // A reference to the live record, not a copy, so the checks after the later frame see the new
    // values through it.
    const RenderStats& stats = ZRSystem::getRenderStats();
    EXPECT_EQ(&stats, &env.renderStats);
    EXPECT_FLOAT_EQ(stats.framesPerSecond, float(env.frameRate.fps()));
    EXPECT_GT(stats.framesPerSecond, 0.0f);
    // Must list the fields in the order of expected below. Some names differ on the two sides:
    // vertexUploadBytes is published as vertexUsedBytes, and drawCommands as drawCalls.
    const uint32_t published[] = {stats.commandListBytes, stats.commandListUsedBytes, stats.vertexPoolBytes,
                                  stats.vertexUsedBytes,  stats.indexBufferBytes,     stats.indexUsedBytes,
                                  stats.drawCalls,        stats.triangles};
    const uint32_t expected[] = {1000, 250, 2000, 500, 3000, 750, 7, 12};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(published[i], expected[i]) << "figure " << i;

    env.vgContext = nullptr;
    frame();
    EXPECT_EQ(stats.commandListBytes, 0u) << "no renderer, no figures";
    EXPECT_EQ(stats.triangles, 0u);
    EXPECT_GT(stats.framesPerSecond, 0.0f) << "the frame rate is the process's own";
    // Put back before the renderer is destroyed, so the environment never holds a pointer to a
    // destroyed one.
    env.vgContext = saved;
    vg::destroyContext(renderer);
}
