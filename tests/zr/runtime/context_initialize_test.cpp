/*
 * Checks that the context's initialize call is what brings scrollers and widget drags to life:
 * before it a drag is refused and the input state has no scrollers, after it both are there.
 */
#include "support/runtime_fixture.h"
#include "zr/animation/scroller_manager.h"
#include "zr/input/input_state.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class ContextInitializeTest : public RuntimeFixture {};

TEST_F(ContextInitializeTest, ScrollersAndWidgetDragsWorkFromTheStart) {
    // The hook is shared by all widgets, so one left set by an earlier test could let the first
    // drag succeed.
    ZRWidget::setStartDragDropHook(nullptr);
    Viewport* viewport = ViewportMgr::instance(context)->alloc();
    ASSERT_NE(viewport, nullptr);
    ZRWidget* root = viewport->root;
    auto* source = new ZRWidget();
    root->addChildRelative(source, WidgetZRel::Before, nullptr);
    EXPECT_FALSE(source->startDragDrop(nullptr, nullptr)) << "nothing runs drags yet";
    EXPECT_EQ(InputState::of(context)->scrollers, nullptr);

    context->initialize();
    EXPECT_NE(InputState::of(context)->scrollers, nullptr) << "wheel input finds the scrollers";
    EXPECT_TRUE(bool(context->scrollers.update)) << "the frame steps them";
    EXPECT_TRUE(source->startDragDrop(nullptr, nullptr));
    context->finalize();
}

} // namespace
} // namespace zr::test
