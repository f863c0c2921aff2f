/*
 * Runs whole context frames over a widget tree that logs and counts its passes, and checks the
 * order of the phases, which widgets are processed and painted, and how long the process may wait
 * afterwards. A test changes a widget, a viewport or the frame state, calls runFrame and compares
 * counters taken before and after. The wait timeout shows whether the context is idle: the largest
 * int lets the process sleep, 0 asks for another frame at once. Many tests first run a few frames,
 * so that the paints owed to the set-up don't blur the measurement.
 */
#include "zr/widget/frame_fixture.h"
#include "zr/async/event_loop.h"
#include "zr/input/input_state.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/message_handler.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/styling/css/style_context.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace zr::test {
namespace {

// Marks the application's turn in the log and can call back into the context from there, while the
// frame is still in progress.
class LoggingApp : public BaseApplication {
public:
    LoggingApp(Context* ctx, Log* log) : BaseApplication(ctx), log(log) {}
    void onInitialize() override {}
    void onShutdown() override {}
    void onClose(bool& cancel) override { cancel = cancelClose; }
    void onFrame() override {
        log->push_back("app.frame");
        if (nested) nested();
    }
    Log* log;
    bool cancelClose = false;
    std::function<void()> nested;
};

class LoggingHandler : public MessageHandler {
public:
    explicit LoggingHandler(Log* log) : log(log) {}
    void onMessageReceived(Message*) override { log->push_back("message"); }
    Log* log;
};

// Logs from its destructor, so the entry marks the real deletion and not the removal from the
// tree. The base part with its name and log is still alive at that point, so note can be used.
class DyingWidget : public FrameWidget {
public:
    using FrameWidget::FrameWidget;
    ~DyingWidget() override { note("deleted"); }
};

class ContextFrameTest : public FrameFixture {};

TEST_F(ContextFrameTest, PhasesRunInTheirFixedOrder) {
    LoggingApp app(context, &log);
    context->appBase = &app;
    LoggingHandler handler(&log);
    root->logPasses = true;
    // The first frame does the styling and painting owed to the set-up, which would otherwise mix
    // with the measured frame.
    runFrame();
    log.clear();

    // From here each phase gets one piece of work that logs itself, so the log of a single frame
    // reads as the order of the phases.
    async::EventLoop::current().queueMacrotask([this] { log.push_back("loop"); });
    handler.postNewMessage(makeZRID("ping"), nullptr);
    context->animations.startAnimation(
        new WidgetAnimationCallback(root, [this](WidgetAnimationCallback*, double) { log.push_back("animation"); }),
        qk::Easing::Linear, 10.0);
    context->scrollers.update = [this] { log.push_back("scrollers"); };
    auto* doomed = new DyingWidget("doomed", &log);
    root->addChildRelative(doomed, WidgetZRel::Before, nullptr);
    context->widgetAnimations.queueWidgetForDeletion(doomed);
    root->invalidate();
    // Drops whatever the preparation itself logged, so that only the measured frame remains.
    log.clear();

    runFrame();
    // The application, and the test object that the callbacks capture, live only as long as this
    // test, so the context must let go of them before it ends.
    context->appBase = nullptr;
    context->scrollers.update = {};
    context->animations.abortAllAnimations();
    // The deletion falls between the scrollers and the styling, so a widget queued for deletion is
    // never styled, processed or painted in the frame that removes it.
    EXPECT_EQ(log, (Log{"app.frame", "loop", "message", "animation", "scrollers", "root.onChildRemove(doomed)",
                        "doomed.onRemove", "root.onChildRemoved(doomed)", "doomed.onRemoved(root)", "doomed.deleted",
                        "root.css", "root.process", "root.paint"}));
}

TEST_F(ContextFrameTest, NestedFrameCallsDoNothing) {
    LoggingApp app(context, &log);
    context->appBase = &app;
    int nestedRuns = 0;
    // Were the inner frame call to run, it would reach onFrame again and with it this hook,
    // without end. One run in total proves that it returned early.
    app.nested = [&] {
        ++nestedRuns;
        context->frame(99, false);
        context->preframe(99);
        context->frameViewport(&viewport(), 99);
        // The inner calls must also leave the flag alone on their way out, since the outer frame
        // still relies on it.
        EXPECT_TRUE(context->inFrame);
    };
    runFrame();
    context->appBase = nullptr;
    EXPECT_EQ(nestedRuns, 1);
    EXPECT_FALSE(context->inFrame);
}

TEST_F(ContextFrameTest, WidgetDeletedByItsOwnHandlerGoesAtTheNextSafePoint) {
    auto* self = addChild(root, "self", {0, 0, 10, 10});
    WidgetSafePtr watch(self);
    // The process pass comes after the deletion phase of the same frame, so a widget that dies
    // here stays allocated until the deletion phase of the next one.
    self->onProcessHook = [](FrameWidget* w) { w->die(); };
    self->invalidate();
    runFrame();
    EXPECT_EQ(watch.get(), self) << "kept while its own pass runs";
    runFrame();
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_EQ(root->getChildCount(), 0);
}

TEST_F(ContextFrameTest, SteadyFramesDoNoStyleOrDrawListWork) {
    for (int i = 0; i < 4; ++i)
        addChild(root, "c", {i * 20, 0, 20, 20})->setCacheDrawList(true);
    for (int i = 0; i < 3; ++i)
        runFrame();
    // These counters are static and go on counting across widgets and tests, so only the
    // difference between two readings means something.
    const uint64_t recorded = ZRWidget::ms_drawListsRecorded;
    const uint64_t styled = ZRWidget::ms_stylesRecomputed;
    const int painted = root->painted;
    runFrame();
    runFrame();
    EXPECT_EQ(ZRWidget::ms_drawListsRecorded, recorded);
    EXPECT_EQ(ZRWidget::ms_stylesRecomputed, styled);
    EXPECT_EQ(root->painted, painted);
    EXPECT_EQ(frameState.waitTimeoutMs, 2147483647) << "a clean context lets the process sleep";
}

TEST_F(ContextFrameTest, OnlyTheChangedWidgetRecordsAgain) {
    std::vector<FrameWidget*> children;
    for (int i = 0; i < 4; ++i) {
        children.push_back(addChild(root, "c", {i * 20, 0, 20, 20}));
        children.back()->setCacheDrawList(true);
    }
    for (int i = 0; i < 3; ++i)
        runFrame();
    const uint64_t recorded = ZRWidget::ms_drawListsRecorded;
    // The root paints again for this change, yet only the changed child makes a new recording; the
    // other three are appended from theirs.
    children[2]->setOpacity(0.5f);
    runFrame();
    EXPECT_EQ(ZRWidget::ms_drawListsRecorded, recorded + 1);
    // Once for its first recording and once for the new opacity.
    EXPECT_EQ(children[2]->painted, 2);
    EXPECT_EQ(children[1]->painted, 1) << "an unchanged sibling appends its recording";
    EXPECT_EQ(frameState.waitTimeoutMs, 0) << "a changed viewport paints in one more frame";
}

TEST_F(ContextFrameTest, ViewportPaintsForTheRepaintCountAfterAChange) {
    // Each change is now owed two paints. The first two frames bring the counter to 2, the third
    // paints nothing, and the invalidation below starts the count again at 1.
    frameState.repaintFrameCount = 2;
    const Viewport* main = context->getMainViewport();
    runFrame();
    runFrame();
    const int after = root->painted;
    const uint64_t stamped = main->lastPaintFrame;
    EXPECT_EQ(stamped, context->paintFrameCount) << "stamped with the frame that painted it";
    EXPECT_EQ(main->repaintCounter, 2u);
    runFrame();
    EXPECT_EQ(root->painted, after) << "clean once painted twice";
    root->invalidate();
    runFrame();
    EXPECT_EQ(main->repaintCounter, 1u) << "counted again from the change";
    runFrame();
    runFrame();
    EXPECT_EQ(root->painted, after + 2);
    // The idle frame in between took no number: two more paints move the stamp by exactly two.
    EXPECT_EQ(main->lastPaintFrame, stamped + 2);
}

TEST_F(ContextFrameTest, ContinuousRepaintAndImmediateFramesPaintEveryFrame) {
    // Three frames leave the viewport clean, so any later paint comes from the continuous mode
    // alone.
    runFrame();
    runFrame();
    runFrame();
    const int before = root->painted;
    frameState.continuousRepaint = true;
    runFrame();
    runFrame();
    frameState.continuousRepaint = false;
    EXPECT_EQ(root->painted, before + 2);
    // The timeout still holds what the last frame wrote, while the mode was on.
    EXPECT_EQ(frameState.waitTimeoutMs, 0);
}

TEST_F(ContextFrameTest, ViewportWithoutADrawListLetsTheProcessSleepAndPaintsOnceItHasOne) {
    // Takes away the lists to paint into, while the viewport and its widgets stay as they are.
    context->drawLists.finalize();
    root->invalidate();
    for (int i = 0; i < 3; ++i)
        runFrame();
    EXPECT_EQ(root->painted, 0);
    EXPECT_FALSE(viewport().paintedThisFrame);
    // The change is still unpainted, but it may not count as work for the frame loop; otherwise
    // the loop would spin without ever being able to paint.
    EXPECT_FALSE(context->needPaint);
    EXPECT_EQ(frameState.waitTimeoutMs, 2147483647) << "nothing to paint into keeps no frame awake";
    // Frames the viewport directly, without going through the whole context frame, and must cope
    // with the missing list as well.
    context->frameViewport(&viewport(), frameNumber);
    EXPECT_EQ(root->painted, 0);
    EXPECT_FALSE(context->paintedThisFrame) << "a live-resize frame without a list presents nothing";

    context->drawLists.initialize(vgContext);
    runFrame();
    EXPECT_EQ(root->painted, 1) << "the change made without a list is painted once one exists";
    EXPECT_TRUE(viewport().paintedThisFrame);
}

TEST_F(ContextFrameTest, HiddenViewportIsNeverPaintedAndLosesItsMark) {
    viewport().visible = false;
    // Marked by hand, because the frame has to clear the mark even though it paints nothing for
    // it.
    viewport().needsPaint = true;
    runFrame();
    EXPECT_EQ(root->painted, 0);
    EXPECT_FALSE(viewport().needsPaint);
}

TEST_F(ContextFrameTest, OffScreenWidgetsAreCulledFromProcessAndPaint) {
    auto* near = addChild(root, "near", {450, 0, 10, 10});    // within 96 of the visible rect
    auto* far = addChild(root, "far", {1000, 1000, 10, 10});  // well outside
    auto* inside = addChild(root, "inside", {10, 10, 10, 10});
    // All three ask to be processed, so a count of 0 can only come from the culling.
    for (FrameWidget* w : {near, far, inside})
        w->invalidate();
    runFrame();
    EXPECT_EQ(inside->processed, 1);
    EXPECT_EQ(near->processed, 1);
    EXPECT_EQ(far->processed, 0);
    EXPECT_EQ(inside->painted, 1);
    EXPECT_EQ(near->painted, 1) << "visited with an empty clip";
    EXPECT_EQ(far->painted, 0);
}

TEST_F(ContextFrameTest, OpacityAndTransformAnimateAcrossFrames) {
    auto* w = addChild(root, "w", {10, 10, 50, 50});
    RenderTransform from, to;
    to.scale = 2.0f;
    to.rotation = 90.0f;
    // Both runs start at 0. The value 0.5 expected after five frames shows that each runFrame
    // moves the render time by 0.1 seconds.
    context->renderTime = 0;
    context->animations.startAnimation(new WidgetAnimationOpacity(w, 0.0f, 1.0f, false), qk::Easing::Linear, 1.0);
    context->animations.startAnimation(new WidgetAnimationRenderTransform(w, from, to, false), qk::Easing::Linear,
                                       1.0);
    std::vector<float> opacities, scales;
    int painted = w->painted;
    int framesPainted = 0;
    // Twelve frames reach 1.2 seconds, past the end of both runs, so the last entries hold the
    // final values.
    for (int i = 0; i < 12; ++i) {
        runFrame();
        opacities.push_back(w->getOpacity());
        scales.push_back(w->getRenderTransform()->scale);
        // Adds one for a frame in which the widget painted, however often it did so.
        framesPainted += w->painted > painted;
        painted = w->painted;
    }
    EXPECT_NEAR(opacities[4], 0.5f, 1e-5);
    // Halfway from 1 to 2 the scale is 1 + 0.5 * (2 - 1) = 1.5.
    EXPECT_NEAR(scales[4], 1.5f, 1e-5);
    EXPECT_FLOAT_EQ(opacities.back(), 1.0f);
    EXPECT_FLOAT_EQ(scales.back(), 2.0f);
    EXPECT_FLOAT_EQ(w->getRenderTransform()->rotation, 90.0f);
    EXPECT_FALSE(context->animations.hasRunningAnimations());
    EXPECT_GE(framesPainted, 10) << "each step of the animation repaints the widget";
}

TEST_F(ContextFrameTest, SingleViewportFramePaintsOnlyThatViewportAndFollowsItsSize) {
    ViewportMgr& viewports = context->viewportMgr();
    Viewport* second = viewports.alloc();
    ASSERT_NE(second, nullptr);
    auto* otherRoot = new FrameWidget("other", &log);
    // The viewport's own root is set aside and put back before the viewport is freed, so the test
    // deletes just the root that it made.
    ZRWidget* secondOwnRoot = std::exchange(second->root, otherRoot);
    second->size = second->framebufferSize = {100, 100};
    runFrame();
    const int mainPainted = root->painted;
    const int otherPainted = otherRoot->painted;

    second->framebufferSize = {160, 120};
    // The new size is picked up by this call itself, with no full frame in between: the root's
    // rect follows the framebuffer and becomes 160 by 120.
    context->frameViewport(second, 5);
    EXPECT_EQ(otherRoot->getRect(), (qk::RectT<int>{0, 0, 160, 120}));
    EXPECT_EQ(otherRoot->painted, otherPainted + 1);
    EXPECT_EQ(root->painted, mainPainted);

    second->root = secondOwnRoot;
    viewports.free(second);
    delete otherRoot;
}

TEST_F(ContextFrameTest, ResizeReachesTheRootAtPreframeAndRepaints) {
    // Brings the viewport to rest, so the one paint counted below is due to the resize.
    runFrame();
    runFrame();
    runFrame();
    const int painted = root->painted;
    viewport().framebufferSize = {500, 320};
    viewport().insets[0] = 10;
    viewport().insets[1] = 20;
    runFrame();
    // The insets of 10 and 20 move the origin and shrink the size: 500 - 10 = 490 wide and 320 -
    // 20 = 300 high.
    EXPECT_EQ(root->getRect(), (qk::RectT<int>{10, 20, 490, 300}));
    EXPECT_EQ(root->painted, painted + 1);
}

TEST_F(ContextFrameTest, ScheduledViewportsGoMostRecentlyActivatedFirst) {
    ViewportMgr& viewports = context->viewportMgr();
    Viewport* a = viewports.alloc();
    Viewport* b = viewports.alloc();
    ASSERT_TRUE(a != nullptr && b != nullptr);
    // The higher serial marks the later activation, so b has to go before a although a was
    // allocated first.
    a->activationSerial = 1;
    b->activationSerial = 2;
    // Each viewport's content says when it goes.
    Log order;
    a->root->getContentRoot()->addChildRelative(new DyingWidget("a", &order), WidgetZRel::Before, nullptr);
    b->root->getContentRoot()->addChildRelative(new DyingWidget("b", &order), WidgetZRel::Before, nullptr);
    order.clear();
    a->destroyScheduled = b->destroyScheduled = true;
    // Handles are copied beforehand because both pointers dangle after the frame; looking up the
    // handle of a freed viewport gives null.
    const ViewportHandle ha = a->handle, hb = b->handle;
    runFrame();
    EXPECT_NE(std::find(order.begin(), order.end(), "b.deleted"), order.end());
    EXPECT_LT(std::find(order.begin(), order.end(), "b.deleted"), std::find(order.begin(), order.end(), "a.deleted"));
    EXPECT_EQ(viewports.getViewport(ha), nullptr);
    EXPECT_EQ(viewports.getViewport(hb), nullptr);
    EXPECT_EQ(viewports.getViewportCount(), 1u);
}

TEST_F(ContextFrameTest, HiddenFocusedWidgetLosesTheFocus) {
    auto* panel = addChild(root, "panel", {0, 0, 100, 100});
    auto* field = addChild(panel, "field", {0, 0, 10, 10});
    field->setIsFocusable(true);
    ASSERT_TRUE(ZRWidget::setFocusedWidget(field, FocusReason(0)));
    // Only the parent is hidden and the field's own visibility stays as it was, so the frame has
    // to look at the ancestors of the focused widget too.
    panel->setVisibility(Visibility::Invisible);
    runFrame();
    EXPECT_EQ(ZRWidget::getFocusedWidget(), nullptr);
}

TEST_F(ContextFrameTest, ResolvedWhenIdleHoverFollowsAWidgetMovingUnderThePointer) {
    auto* a = addChild(root, "a", {0, 0, 50, 50});
    auto* b = addChild(root, "b", {100, 0, 50, 50});
    InputState* input = InputState::of(context);
    input->hoverViewport = viewport().handle;
    // The point lies inside b, which covers 100 to 150, and no mouse event is sent: the frame
    // finds the hovered widget from the stored position.
    input->mouse.position = {110, 10};
    runFrame();
    EXPECT_EQ(ZRWidget::getHoveredWidget(), b);
    // The two trade places under a resting pointer, so a now covers x = 110 and b doesn't.
    b->setRect(200, 0, 50, 50);
    a->setRect(100, 0, 50, 50);
    runFrame();
    EXPECT_EQ(ZRWidget::getHoveredWidget(), a);
    // The frame now counts as one with input, so the hover stays on a although a has moved away
    // from the pointer.
    context->hadInput = true;
    a->setRect(0, 0, 50, 50);
    runFrame();
    EXPECT_EQ(ZRWidget::getHoveredWidget(), a) << "not re-evaluated in a frame with input";
}

// Asks for one more paint from inside its paint, as a widget that finds its
// content changed while drawing it does.
class RepaintingWidget : public FrameWidget {
public:
    using FrameWidget::FrameWidget;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override {
        FrameWidget::onPaint(list, props, clip);
        // The flag is cleared before asking, so one request gives one extra paint; otherwise each
        // paint would ask for the next and the viewport would never come to rest.
        if (std::exchange(askAgain, false)) invalidate();
    }
    bool askAgain = false;
};

TEST_F(ContextFrameTest, RootInvalidatedWhilePaintingIsPaintedAgainWithoutWaiting) {
    auto* child = new RepaintingWidget("child", &log);
    child->setRect(0, 0, 10, 10);
    root->addChildRelative(child, WidgetZRel::Before, nullptr);
    for (int i = 0; i < 3; ++i)
        runFrame();
    ASSERT_EQ(frameState.waitTimeoutMs, 2147483647);
    child->askAgain = true;
    child->invalidate();
    runFrame();
    // The request made during the paint must survive the end of that paint; if the mark were
    // cleared afterwards, the new content would wait for some later change.
    EXPECT_TRUE(context->needPaint);
    EXPECT_EQ(frameState.waitTimeoutMs, 0);
    const int painted = child->painted;
    runFrame();
    EXPECT_EQ(child->painted, painted + 1);
}

TEST_F(ContextFrameTest, HiddenFocusedWidgetHandsTheFocusBackToAVisibleOne) {
    auto* shown = addChild(root, "shown", {0, 0, 100, 100});
    // Here a visible widget that can take the focus comes earlier in the tree, so the focus moves
    // there and isn't dropped.
    auto* before = addChild(shown, "before", {0, 0, 10, 10});
    auto* hidden = addChild(root, "hidden", {0, 100, 100, 100});
    auto* field = addChild(hidden, "field", {0, 0, 10, 10});
    before->setIsFocusable(true);
    field->setIsFocusable(true);
    ASSERT_TRUE(ZRWidget::setFocusedWidget(field, FocusReason(0)));
    hidden->setVisibility(Visibility::Invisible);
    runFrame();
    EXPECT_EQ(ZRWidget::getFocusedWidget(), before) << "moved backwards from the hidden panel's parent";
}

TEST_F(ContextFrameTest, CursorComesFromTheFirstWidgetUpTheChainThatTakesInput) {
    class CursorWidget : public FrameWidget {
    public:
        CursorWidget(const char* name, Log* log, int cursor) : FrameWidget(name, log), cursor(cursor) {}
        MouseCursor onGetMouseCursor() override { return cursor; }
        int cursor;
    };
    struct Case {
        const char* name;
        std::function<void(ZRWidget*)> change;
        int cursor;
    };
    // The button answers 5 and the panel around it 7. A plain button decides for itself, while one
    // that is disabled or ignores input is passed over and its parent's answer counts.
    const Case cases[] = {
        {"plain", [](ZRWidget*) {}, 5},
        {"disabled", [](ZRWidget* w) { w->setState(WidgetState::Disabled, true); }, 7},
        {"ignoring input", [](ZRWidget* w) { w->setIgnoreInput(true); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = new CursorWidget("panel", &log, 7);
        panel->setRect(0, 0, 100, 100);
        root->addChildRelative(panel, WidgetZRel::Before, nullptr);
        auto* button = new CursorWidget("button", &log, 5);
        button->setRect(0, 0, 10, 10);
        panel->addChildRelative(button, WidgetZRel::Before, nullptr);
        ZRWidget::setHoveredWidget(button, false);
        c.change(button);
        runFrame();
        EXPECT_EQ(frameState.cursorRequest, c.cursor);
        EXPECT_EQ(frameState.cursorViewport, &viewport());
        // Cleared before the panel is deleted, so that the next case starts with nothing hovered.
        ZRWidget::setHoveredWidget(nullptr, false);
        delete panel;
    }
    runFrame();
    EXPECT_EQ(frameState.cursorRequest, 0) << "nothing under the pointer: the plain cursor";
}

TEST_F(ContextFrameTest, ActiveViewportChangeIsReportedOnceInThePreframe) {
    ViewportMgr& viewports = context->viewportMgr();
    Viewport* other = viewports.alloc();
    ASSERT_NE(other, nullptr);
    std::vector<std::pair<Viewport*, Viewport*>> reports;
    LambdaSlot<Viewport*, Viewport*> slot;
    slot.setCallback([&](Viewport* now, Viewport* before) { reports.emplace_back(now, before); });
    slot.connect(context->signals.activeViewportChanged);
    runFrame();
    // Drops any report about the activation that the set-up caused, so the counts below start from
    // zero.
    reports.clear();
    viewports.setActiveViewport(other, true);
    EXPECT_TRUE(reports.empty()) << "reported by the frame, not at once";
    runFrame();
    // A second frame without a change must not repeat the report.
    runFrame();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, other);
    // The main viewport becomes active again before the other one is freed, which also tests the
    // opposite direction.
    viewports.setActiveViewport(&viewport(), true);
    runFrame();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], std::make_pair(&viewport(), other));
    viewports.free(other);
}

TEST_F(ContextFrameTest, RootFontSizeIsCorrectedAtMostFourTimesInARow) {
    css::StyleContext* styles = context->styleContext;
    ASSERT_NE(styles, nullptr);
    const uint32_t savedWord = styles->rootStyle.fontWord;
    const float savedSize = styles->baseFontSize;
    // Clears the 16-bit field that starts at bit 11 and writes 72 into it. The size is held in
    // quarter pixels, so 72 / 4 = 18, and the other bits of the word stay.
    const uint32_t word18 = (savedWord & ~(0xFFFFu << 11)) | (72u << 11); // 18 px
    int corrections = 0;
    // Each round puts the base size back to 10 while the root style says 18. Rounds one to four
    // are corrected to 18, and the last two stay at 10, so the two sides can't chase each other
    // for ever.
    for (int i = 0; i < 6; ++i) {
        // Something keeps moving the size away, as a theme that fights back.
        styles->rootStyle.fontWord = word18;
        styles->baseFontSize = 10.0f;
        context->rootFontSeenGeneration = styles->version;
        context->syncRootFontSize();
        if (styles->baseFontSize == 18.0f) ++corrections;
    }
    EXPECT_EQ(corrections, 4);
    styles->rootStyle.fontWord = word18;
    styles->baseFontSize = 18.0f;
    // Both sizes agree in this call, which ends the run of corrections; the mismatch set up next
    // is therefore corrected again.
    context->syncRootFontSize();
    styles->rootStyle.fontWord = word18;
    styles->baseFontSize = 10.0f;
    context->rootFontSeenGeneration = styles->version;
    context->syncRootFontSize();
    EXPECT_EQ(styles->baseFontSize, 18.0f) << "a size that held once starts a new run";
    styles->rootStyle.fontWord = savedWord;
    styles->baseFontSize = savedSize;
    // The fields were written directly, so the style context has to be told that its input changed
    // once the old values are back.
    styles->onCascadeInputChanged();
}

} // namespace
} // namespace zr::test
