/*
 * Exercises the manager that lends scrollers to widgets: taking and freeing them, the per-frame
 * update, and the hooks through which the frame and the input code reach it. Each test works on
 * the manager of the fixture's context, with widgets that the fixture owns in a list. A widget's
 * hold on a scroller is checked from two sides, by the handle that find returns and by the
 * kHasScroller flag on the widget. The manager is forgotten before the widgets and the context go
 * away.
 */
#include "scroll_target.h"
#include "zr/animation/scroller_manager.h"
#include "zr/input/input_state.h"
#include "zr/runtime/context.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zr {
namespace {

using test::ScrollTarget;

class ScrollerManagerTest : public test::WidgetFixture {
protected:
    void TearDown() override {
        // The manager goes first, while the widgets its scrollers point at and the context still
        // exist. This also runs after a test that has already called forget, so a second call for
        // the same context has to be harmless.
        ScrollerManager::forget(context);
        targets.clear();
        WidgetFixture::TearDown();
    }
    ScrollTarget* makeTarget() {
        targets.push_back(std::make_unique<ScrollTarget>(1000, 1000));
        return targets.back().get();
    }

    // Held by pointer, so a widget keeps its address when the vector grows and the raw pointers
    // handed out stay valid.
    std::vector<std::unique_ptr<ScrollTarget>> targets;
};

TEST_F(ScrollerManagerTest, SixteenScrollersAtMost) {
    ScrollerManager* manager = ScrollerManager::current();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(ZRSystem::getScrollerManager(), manager);
    for (int i = 0; i < ScrollerManager::kSize; ++i) {
        ScrollTarget* t = makeTarget();
        Scroller* s = manager->allocScroller(t);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTarget(), t);
        EXPECT_TRUE(t->getFlag(wflag::kHasScroller));
        EXPECT_EQ(manager->find(t), manager->getHandle(s));
    }
    // One request beyond kSize gives null. The refused widget remains the last entry in targets
    // and is used again below, once a scroller is free.
    EXPECT_EQ(manager->allocScroller(makeTarget()), nullptr);
    EXPECT_EQ(manager->find(targets.back().get()), ScrollerManager::kNoHandle);

    // A freed scroller lets go of its widget and its handle is taken again.
    Scroller* third = manager->getScroller(manager->find(targets[2].get()));
    manager->freeScroller(third);
    EXPECT_FALSE(targets[2]->getFlag(wflag::kHasScroller));
    EXPECT_EQ(manager->find(targets[2].get()), ScrollerManager::kNoHandle);
    EXPECT_EQ(manager->getCount(), ScrollerManager::kSize - 1);
    EXPECT_EQ(manager->allocScroller(targets.back().get()), third);
    // Freeing twice changes nothing.
    manager->freeScroller(third);
    manager->freeScroller(third);
    EXPECT_EQ(manager->getCount(), ScrollerManager::kSize - 1);
}

TEST_F(ScrollerManagerTest, UpdateReleasesIdleScrollersAndKeepsPans) {
    ScrollerManager& manager = *ScrollerManager::current();
    ScrollTarget* idle = makeTarget();
    ScrollTarget* panning = makeTarget();
    ScrollTarget* smooth = makeTarget();
    ScrollTarget* idle2 = makeTarget();
    manager.allocScroller(idle);
    // A pan is kept by update although it does not count as animating, which is why numAnimating
    // is 1 here: the smooth scroll alone.
    manager.allocScroller(panning)->startPan();
    manager.allocScroller(smooth)->onScrollBy(0, 100, true);
    manager.allocScroller(idle2);
    EXPECT_EQ(manager.numAnimating(), 1);

    // The idle scrollers are the first and the last of the four, with live ones between them, so a
    // single update has to release both without skipping or dropping a neighbour.
    manager.update();
    EXPECT_EQ(manager.getCount(), 2);
    EXPECT_EQ(manager.find(idle), ScrollerManager::kNoHandle);
    EXPECT_EQ(manager.find(idle2), ScrollerManager::kNoHandle);
    EXPECT_FALSE(idle->getFlag(wflag::kHasScroller));
    EXPECT_NE(manager.find(panning), ScrollerManager::kNoHandle);
    EXPECT_NE(manager.find(smooth), ScrollerManager::kNoHandle);
    EXPECT_GT(smooth->pos().y, 0); // stepped once

    // The smooth scroll settles and is released; the pan stays.
    for (int i = 0; i < 200 && manager.find(smooth) != ScrollerManager::kNoHandle; ++i)
        manager.update();
    EXPECT_EQ(smooth->pos().y, 100);
    EXPECT_EQ(manager.find(smooth), ScrollerManager::kNoHandle);
    EXPECT_EQ(manager.getCount(), 1);
    EXPECT_FALSE(manager.hasAnimating());
}

TEST_F(ScrollerManagerTest, AScrollerOutlivingItsWidgetIsReleased) {
    ScrollerManager& manager = *ScrollerManager::current();
    // Kept out of targets because the test deletes it itself; the list would delete it a second
    // time.
    auto* doomed = new ScrollTarget(1000, 1000);
    Scroller* scroller = manager.allocScroller(doomed);
    scroller->onScrollBy(0, 300, true);
    manager.update();
    delete doomed;
    EXPECT_EQ(scroller->getTarget(), nullptr);
    manager.update();
    EXPECT_EQ(manager.getCount(), 0);
}

TEST_F(ScrollerManagerTest, TheFrameAndTheInputReachTheManager) {
    ScrollerManager& manager = *ScrollerManager::current();
    ASSERT_TRUE(bool(context->scrollers.update));
    WidgetScrollerI* input = InputState::current()->scrollers;
    ASSERT_NE(input, nullptr);

    ScrollTarget* target = makeTarget();
    // Far from both edges, so the pans move content one to one: 500 + 30 = 530, then 560, which
    // the fling must pass.
    target->info.y.position = 500;
    EXPECT_EQ(input->startedState(target), WidgetScrollerI::kNone);
    EXPECT_TRUE(input->panMove(target, {0, 30}, PanningSource::Touch));
    EXPECT_EQ(target->pos().y, 530);
    EXPECT_EQ(input->startedState(target), WidgetScrollerI::kPanning);
    // Time has to pass between the moves, since the release takes its speed from movement over
    // time.
    backend.time += 0.01;
    input->panMove(target, {0, 30}, PanningSource::Touch);
    backend.time += 0.01;
    input->panRelease(target, 0.8f);
    EXPECT_EQ(input->startedState(target), WidgetScrollerI::kAnimating);
    EXPECT_TRUE(context->scrollers.isAnimating());
    backend.time += 1.0 / 60;
    context->scrollers.update(); // the frame's step
    EXPECT_GT(target->pos().y, 560);
    input->freeScroller(target);
    EXPECT_EQ(manager.getCount(), 0);

    ScrollerManager::forget(context);
    EXPECT_FALSE(bool(context->scrollers.update));
    EXPECT_EQ(InputState::current()->scrollers, nullptr);
}

TEST_F(ScrollerManagerTest, EachContextHasItsOwn) {
    ScrollerManager* mine = ScrollerManager::current();
    Context* other = ZRSystem::createContext(nullptr);
    EXPECT_NE(ScrollerManager::instance(other), mine);
    EXPECT_EQ(ScrollerManager::instance(other), ScrollerManager::instance(other));
    // Same order as in TearDown: the manager is forgotten while its context still exists. The
    // fixture's context is then made current again for the last check and for the teardown.
    ScrollerManager::forget(other);
    ZRSystem::destroyContext(other);
    ZRSystem::setCurrentContext(context);
    EXPECT_EQ(ScrollerManager::current(), mine);
}

} // namespace
} // namespace zr
