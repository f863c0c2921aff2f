#include "scroll_target.h"
#include "zr/animation/scroller_manager.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/runtime/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace zr {
namespace {

using test::ScrollContainer;
using test::ScrollTarget;

// Frame steps in seconds, repeated until the scroll ends. A negative step is
// a frame whose clock went back.
struct StepPattern {
    const char* name;
    std::vector<double> steps;
};

const StepPattern kPatterns[] = {
    {"steady 60 Hz", {1.0 / 60}},
    {"slow frames", {0.25}},
    {"irregular", {1.0 / 240, 0.1, 1.0 / 60, 0.002, 0.5, 1.0 / 30}},
    {"frames without time between", {1.0 / 60, 0, 0, 1.0 / 60, 0}},
    {"the clock jumps past the end", {1.0 / 60, 30}},
    {"one frame longer than the whole scroll", {30}},
    // Scroll into view gives up 3 s after its start: the second frame ends
    // exactly there.
    {"a frame ending exactly at the time-out", {0.5, 2.5}},
    {"the clock went back", {-5, 1.0 / 60}},
};

// Drives the context's scroller manager as the frame does: each frame the
// clock and the render step advance together.
class SmoothScrollLandingTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        root.setRect(0, 0, 400, 400);
        view = new ScrollContainer(0, 1000);
        root.addChildRelative(view, WidgetZRel::After, nullptr);
        child = new ZRWidget();
        child->setRect(0, 600, 100, 50);
        view->addChildRelative(child, WidgetZRel::After, nullptr);
    }
    void TearDown() override {
        ScrollerManager::forget(context);
        root.deleteAllChildren();
        WidgetFixture::TearDown();
    }

    // True when every scroller came to rest within the frame limit.
    bool runFrames(const std::vector<double>& steps, int limit = 5000) {
        ScrollerManager& manager = *ScrollerManager::current();
        for (int i = 0; i < limit && manager.getCount() > 0; ++i) {
            const double dt = steps[size_t(i) % steps.size()];
            backend.time += std::max(dt, 0.0);
            context->renderDeltaTime = dt;
            manager.update();
        }
        return manager.getCount() == 0;
    }

    ZRWidget root;
    ScrollContainer* view = nullptr;
    ZRWidget* child = nullptr;
};

TEST_F(SmoothScrollLandingTest, EveryFramePatternLandsExactlyOnTheTarget) {
    struct Start {
        const char* name;
        int64_t from;
        std::function<void(ScrollContainer*, ZRWidget*)> start;
        int64_t expected;
    };
    // The view shows 400 of 1000; the child is 50 high at 600, and scrolling
    // it in keeps a margin of 15.
    const Start starts[] = {
        {"scroll to a position", 0, [](ScrollContainer* v, ZRWidget*) { scrollToSmooth(v, {0, 350}); }, 350},
        {"scroll to just before the end", 0, [](ScrollContainer* v, ZRWidget*) { scrollToSmooth(v, {0, 995}); },
         995},
        {"scroll back to the top", 700, [](ScrollContainer* v, ZRWidget*) { scrollToSmooth(v, {0, 0}); }, 0},
        {"two wheel steps",
         100,
         [](ScrollContainer* v, ZRWidget*) {
             scrollBySmooth(v, {0, 120}, {0, 1});
             scrollBySmooth(v, {0, 120}, {0, 1});
         },
         340},
        {"wheel past the end", 900, [](ScrollContainer* v, ZRWidget*) { scrollBySmooth(v, {0, 500}, {0, 1}); },
         1000},
        {"scroll a descendant into view",
         0,
         [](ScrollContainer* v, ZRWidget* c) {
             getOrCreateScroller(v); // it animates only with a scroller
             scrollDescendantIntoViewSmooth(v, c, ScrollIntoViewAlign::None, ScrollIntoViewAlign::End, 1.0);
         },
         600 + 50 + 15 - 400},
    };
    for (const Start& s : starts) {
        for (const StepPattern& p : kPatterns) {
            SCOPED_TRACE(std::string(s.name) + ", " + p.name);
            view->info.y.position = s.from;
            s.start(view, child);
            ASSERT_EQ(ScrollerManager::current()->numAnimating(), 1);
            EXPECT_TRUE(runFrames(p.steps)) << "still scrolling";
            EXPECT_EQ(view->pos().y, s.expected);
            EXPECT_EQ(view->pos().x, 0);
        }
    }
}

TEST_F(SmoothScrollLandingTest, ScrollToAPositionIgnoresTheWheelSensitivity) {
    view->options.wheelSensitivity = 2.5;
    ASSERT_TRUE(scrollToSmooth(view, {0, 300}));
    EXPECT_TRUE(runFrames({1.0 / 60}));
    EXPECT_EQ(view->pos().y, 300);

    // Wheel steps are scaled by it.
    ASSERT_TRUE(scrollBySmooth(view, {0, 40}, {0, 1}));
    EXPECT_TRUE(runFrames({1.0 / 60}));
    EXPECT_EQ(view->pos().y, 400);
}

} // namespace
} // namespace zr
