/*
 * Checks which of two contexts decides the mouse cursor when both share one input object. A mouse
 * move names the viewport it happened in, and the following frame() updates the cursor and the
 * viewport it belongs to. The pointer goes back and forth between the contexts, and then its
 * context asks to close.
 */
#include "input_fixture.h"

#include "zr/runtime/context.h"

using namespace zr;
using zr::test::Log;
using zr::test::RecWidget;

namespace {

class CursorWidget : public RecWidget {
public:
    CursorWidget(std::string name, Log* log, MouseCursor cursor) : RecWidget(std::move(name), log), cursor(cursor) {
        // Covers the point 50, 50 that the tests move the mouse to.
        setRect(0, 0, 100, 100);
    }
    MouseCursor onGetMouseCursor() override { return cursor; }
    MouseCursor cursor;
};

// Two contexts, each with one window: the fixture's, whose widget asks for
// the pointing hand, and a second one whose widget asks for a loaded pointer.
class CursorRequestTest : public zr::test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        panel->addChildRelative(new CursorWidget("hand", &log, 5), WidgetZRel::Before, nullptr);
        other = ZRSystem::createContext(nullptr);
        ASSERT_NE(other, nullptr);
        // ViewportMgr::current() depends on the current context, so the second one has to be
        // current while its window is set up. The fixture's context is put back at the end, as the
        // tests expect it.
        ZRSystem::setCurrentContext(other);
        otherVp = ViewportMgr::current()->getMainViewport();
        ASSERT_NE(otherVp, nullptr);
        otherVp->size = otherVp->framebufferSize = {400, 300};
        otherVp->root->setRect(0, 0, 400, 300);
        ZRWidget* otherPanel = otherVp->root->getContentRoot();
        otherPanel->setRect(0, 0, 400, 300);
        otherPanel->addChildRelative(new CursorWidget("loaded", &log, loaded), WidgetZRel::Before, nullptr);
        ZRSystem::setCurrentContext(context);
    }
    void TearDown() override {
        ZRSystem::destroyContext(other);
        // The base TearDown must find its own context current again after the second is destroyed.
        ZRSystem::setCurrentContext(context);
        InputFixture::TearDown();
    }

    // Its address merely serves as a distinct non-null handle for a loaded cursor.
    int pointer = 0;
    const MouseCursor loaded{0, &pointer};
    Context* other = nullptr;
    Viewport* otherVp = nullptr;
};

} // namespace

TEST_F(CursorRequestTest, TheCursorFollowsTheContextThatLastHadThePointer) {
    io().invokeMouseMove(otherVp, {50, 50}, 0);
    frame();
    EXPECT_EQ(io().cursor, loaded);
    EXPECT_EQ(io().cursorViewport, otherVp);

    io().invokeMouseMove(vp, {50, 50}, 0);
    frame();
    EXPECT_EQ(io().cursor, MouseCursor(5));
    EXPECT_EQ(io().cursorViewport, vp);
    // 0xFFFF means that no viewport is hovered; without this reset both contexts would claim the
    // pointer.
    EXPECT_EQ(InputState::of(other)->hoverViewport, 0xFFFF) << "the other context's hover is cleared";

    io().invokeMouseMove(otherVp, {50, 50}, 0);
    frame();
    EXPECT_EQ(io().cursor, loaded) << "each frame keeps the request of the context under the pointer";
    // The current context is the fixture's, which has now lost the pointer in turn.
    EXPECT_EQ(InputState::current()->hoverViewport, 0xFFFF);
}

TEST_F(CursorRequestTest, AClosingContextUnderThePointerLeavesThePlainCursor) {
    io().invokeMouseMove(otherVp, {50, 50}, 0);
    frame();
    ASSERT_EQ(io().cursor, loaded);
    // The mouse does not move again, so the change of cursor comes from the close request alone.
    other->closeRequested = true;
    frame();
    EXPECT_EQ(io().cursor, MouseCursor());
    other->closeRequested = false;
}
