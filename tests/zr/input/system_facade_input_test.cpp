#include "input_fixture.h"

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
    EXPECT_FALSE(mgr->closeRequested) << "the close waits for the frame like a platform report";
    frame();
    EXPECT_TRUE(mgr->closeRequested);
    EXPECT_FALSE(context->quitRequested);
    EXPECT_EQ(mgr->getMainViewport(), vp) << "the main viewport is never destroyed directly";

    mgr->setMainViewport(kNoViewport);
    ZRSystem::closeAppInstance();
    EXPECT_TRUE(context->quitRequested);
}
