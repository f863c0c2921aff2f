#include "support/runtime_fixture.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/input/input_state.h"
#include "zr/runtime/context.h"
#include "zr/runtime/context_local.h"
#include "zr/runtime/viewport.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// A per-context value, asked for by widgets as they go.
struct TeardownValue {
    int uses = 0;
};

// What the widgets saw as the context went.
struct TeardownSeen {
    bool inputStateAnswered = false;
    bool lateWidgetGone = false;
    const TeardownValue* valueOfLateWidget = nullptr;
};
TeardownSeen s_teardownSeen;

// Goes the way a dissolved tab group does: it sends an event (its tab bar's
// animation stops), looks its scroller up and asks for a per-context value.
class LateWidget : public ZRWidget {
public:
    LateWidget() { setFlag(wflag::kHasScroller, true); }
    ~LateWidget() override {
        WidgetEvent stopped(EventType::Changed);
        invokeEvent(stopped);
        deleteScroller(this);
        TeardownValue& value = ContextLocal<TeardownValue>::get();
        ++value.uses;
        s_teardownSeen.valueOfLateWidget = &value;
        s_teardownSeen.lateWidgetGone = true;
    }
};

// Waits for deletion when the teardown starts and tells whether the input
// state still answered when it went.
class QueuedWidget : public ZRWidget {
public:
    ~QueuedWidget() override { s_teardownSeen.inputStateAnswered = InputState::existing() != nullptr; }
};

// Lives in the main root; as it goes with the viewport, it queues a widget
// of its own for deletion, as a window killing its panes does.
class RootChild : public ZRWidget {
public:
    ~RootChild() override {
        if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
            animations->queueWidgetForDeletion(new LateWidget());
    }
};

class ContextDestroyTest : public RuntimeFixture {
protected:
    // Destroys the fixture's context; the pointer stays as a key only.
    Context* destroy() {
        Context* gone = context;
        ZRSystem::destroyContext(context);
        context = nullptr;
        return gone;
    }
    // Whether an input state is still kept for a context that is gone.
    static bool inputStateKeptFor(Context* gone) {
        ZRSystem::setCurrentContext(gone);
        const bool kept = InputState::existing() != nullptr;
        ZRSystem::setCurrentContext(nullptr);
        return kept;
    }
};

TEST_F(ContextDestroyTest, WidgetsWaitingForDeletionGoWhileTheInputStateAnswers) {
    s_teardownSeen = {};
    context->widgetAnimations.queueWidgetForDeletion(new QueuedWidget());
    destroy();
    EXPECT_TRUE(s_teardownSeen.inputStateAnswered);
}

TEST_F(ContextDestroyTest, WidgetsQueuedByTheTeardownLeaveNoStateBehind) {
    s_teardownSeen = {};
    Viewport* main = context->getMainViewport();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->root, nullptr);
    main->root->addChildRelative(new RootChild(), WidgetZRel::Before, nullptr);
    Context* gone = destroy();
    ASSERT_TRUE(s_teardownSeen.lateWidgetGone);
    EXPECT_FALSE(inputStateKeptFor(gone));
    // The value it asked for is the one kept without a context, not one of
    // the dead context's that nothing would ever drop.
    EXPECT_EQ(s_teardownSeen.valueOfLateWidget, &ContextLocal<TeardownValue>::get());
}

} // namespace
} // namespace zr::test
