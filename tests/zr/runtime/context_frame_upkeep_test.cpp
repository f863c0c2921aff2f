/*
 * Checks the upkeep that a frame does beside styling and painting the tree: key repeat, collecting
 * shared style tables, the statistics window, the frame rate overlay, platform preferences and the
 * user scale. A test sets an option, a counter or the backend's clock by hand, runs frames and
 * reads the effect from generation counters, recorded bytes or the wait timeout. Some of this
 * state belongs to the process and not to the fixture's context, so tests put back options,
 * thresholds and preferences that would otherwise reach later ones.
 */
#include "vg/command_list.h"
#include "zr/containers/zr_base_window.h"
#include "zr/input/input_state.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/render_stats_window_factory.h"
#include "zr/styling/css/style_context.h"
#include "zr/widget/frame_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace zr::test {
namespace {

class ContextFrameUpkeepTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // The switch sits on the IO object that ZRSystem hands out, not in this fixture, so
        // TearDown turns it on again.
        io.setInputBufferingEnabled(false);
    }
    void TearDown() override {
        io.setInputBufferingEnabled(true);
        FrameFixture::TearDown();
    }
    // Bytes the last paint of the main viewport recorded.
    uint32_t recordedBytes() {
        // The write position of the command buffer is the amount recorded, so two paints can be
        // compared without decoding commands. It only means something after a frame that painted,
        // hence the use of repaint before reading it.
        DrawList* list = context->drawLists.list(viewport().drawList);
        return ::vg::getCommandList(vgContext, list->commandList)->commandBufferPos;
    }
    void repaint() {
        // Marks the viewport by hand, so the frame paints although no widget has changed.
        viewport().needsPaint = true;
        runFrame();
    }
    // Frames until the last change has been painted often enough.
    void settle() {
        for (int i = 0; i < 3; ++i)
            runFrame();
    }
    KeyRecord& gamepadA() { return ZRSystem::getKeyboardState()->keys[keyCode(Key::GamepadA)]; }

    PlatformIO& io = ZRSystem::getIO();
};

TEST_F(ContextFrameUpkeepTest, HeldGamepadKeyRepeatsInPreframeAndBoundsTheWait) {
    settle();
    io.invokeKey(&viewport(), Key::GamepadA, false, 0, true, 0, 0, Key::None);
    settle();
    EXPECT_FALSE(gamepadA().state & KeyRecord::kRepeat) << "not before the start delay";
    EXPECT_NEAR(frameState.waitTimeoutMs, 250, 1) << "the wait ends when the repeat is due";

    // Key repeat follows the backend's clock, which the test moves itself: 0.3 seconds is past the
    // 250 ms start delay, so this frame marks the repeat.
    backend.time += 0.3;
    runFrame();
    EXPECT_TRUE(gamepadA().state & KeyRecord::kRepeat);
    settle();
    EXPECT_NEAR(frameState.waitTimeoutMs, 50, 1) << "then at the repeat interval";

    io.invokeKey(&viewport(), Key::GamepadA, false, 0, false, 0, 0, Key::None);
    // Far enough for several more repeats if the key still counted as held.
    backend.time += 0.3;
    settle();
    EXPECT_FALSE(gamepadA().isDown());
    EXPECT_EQ(frameState.waitTimeoutMs, 2147483647) << "a released key keeps nothing scheduled";
}

TEST_F(ContextFrameUpkeepTest, SharedStyleTablesAreCheckedOncePerProcessFrame) {
    css::StyleContext* styles = ProcessEnv::ms_processEnv.defaultStyleContext;
    ASSERT_NE(styles, nullptr);
    runFrame();
    // Collecting starts a new style generation.
    styles->sharedGcThreshold = 0; // the pools count as grown
    const uint32_t before = styles->version;
    // The process frame counter is moved by hand, since runFrame leaves it alone; the check
    // further down depends on two frames sharing one value.
    frameState.frameCounter += 1;
    runFrame();
    const uint32_t collected = styles->version;
    EXPECT_GT(collected, before);
    // With the flag and the threshold reset, the unchanged process frame number is all that can
    // hold back a second collection.
    styles->sharedGcJustRan = false;
    styles->sharedGcThreshold = 0;
    runFrame();
    EXPECT_EQ(styles->version, collected) << "not again within the same process frame";
    frameState.frameCounter += 1;
    runFrame();
    EXPECT_GT(styles->version, collected);
    // The default style context is shared by the process, so a threshold of 0 would make later
    // tests collect as well.
    styles->sharedGcThreshold = 61440;
}

// What the developer tools would install: a window of a fixed size that
// keeps repainting.
class FixedStatsWindow : public ZRBaseWindow {
public:
    PreferredSize onCalculatePreferredSize(SizeConstraints) override {
        PreferredSize size;
        // Minimum and preferred size are equal, so the layout has no room to choose and the test
        // can expect exactly 90 by 40.
        size.minWidth = size.prefWidth = 90;
        size.minHeight = size.prefHeight = 40;
        return size;
    }
    // Asking again from inside the paint keeps the viewport dirty, which is why the test expects a
    // wait of 0 while the window is open.
    void onPaint(DrawList*, PaintProps&, const qk::RectT<int>&) override { invalidate(); }
};

ZRBaseWindow* makeFixedStatsWindow() {
    return new FixedStatsWindow();
}

TEST_F(ContextFrameUpkeepTest, RenderStatsWindowFollowsItsOption) {
    setRenderStatsWindowFactory(nullptr);
    context->options.showRenderStats = true;
    runFrame();
    EXPECT_EQ(root->getChildCount(), 0) << "nothing to show without an installed window";
    // Switched off before the window is installed, to show that installing it opens nothing by
    // itself.
    context->options.showRenderStats = false;
    setRenderStatsWindowFactory(&makeFixedStatsWindow);
    runFrame();
    EXPECT_EQ(root->getChildCount(), 0);
    context->options.showRenderStats = true;
    runFrame();
    ASSERT_EQ(root->getChildCount(), 1);
    ZRWidget* window = root->getFirstChild();
    EXPECT_EQ(window->getRect().getSize(), qk::Vec2T<int>(90, 40)) << "sized to its content";
    runFrame();
    EXPECT_EQ(root->getChildCount(), 1) << "one window while the option stays on";
    EXPECT_EQ(frameState.waitTimeoutMs, 0) << "its figures keep frames coming";

    // The window may be deleted during any of the next frames, so from here it is only reached
    // through a pointer that turns null.
    WidgetSafePtr watch(window);
    context->options.showRenderStats = false;
    runFrame();
    EXPECT_TRUE(watch.get() == nullptr || watch->isDying()) << "closed";
    // It fades out over a few frames.
    for (int i = 0; i < 100 && watch.get() != nullptr; ++i) {
        backend.time += 0.05;
        runFrame();
        state->deletePendingWidgets();
    }
    EXPECT_EQ(root->getChildCount(), 0);
    // The factory is not tied to this context, so it is removed again for the tests that follow.
    setRenderStatsWindowFactory(nullptr);
}

TEST_F(ContextFrameUpkeepTest, FrameRateOverlayIsDrawnOverTheViewportWhenAskedFor) {
    // Feeds in one frame time, so the overlay has a rate to show.
    ProcessEnv::ms_processEnv.frameRate.frame(1.0 / 60.0);
    repaint();
    const uint32_t plain = recordedBytes();
    context->options.showFrameRate = true;
    repaint();
    EXPECT_GT(recordedBytes(), plain);
    context->options.showFrameRate = false;
    repaint();
    // Exactly the first amount again: switched off, the overlay adds nothing to the recording.
    EXPECT_EQ(recordedBytes(), plain);
}

TEST_F(ContextFrameUpkeepTest, PlatformPreferencesRestyleTheTreesOnlyWhenTheyChange) {
    css::StyleContext* styles = ProcessEnv::ms_processEnv.defaultStyleContext;
    ASSERT_NE(styles, nullptr);
    FrameWidget* child = addChild(root, "child", {0, 0, 10, 10});
    struct Case {
        const char* name;
        std::function<void(Context*)> apply, undo;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {"colour scheme", [](Context* c) { c->applyColorScheme(css::ColorScheme::Dark); },
         [](Context* c) { c->applyColorScheme(css::ColorScheme::NoPreference); },
         [styles] { return styles->colorScheme == css::ColorScheme::Dark; }},
        {"contrast", [](Context* c) { c->applyContrastPreference(css::ContrastPref::More); },
         [](Context* c) { c->applyContrastPreference(css::ContrastPref::NoPreference); },
         [styles] { return styles->contrastPreference == css::ContrastPref::More; }},
        {"reduced motion", [](Context* c) { c->applyReducedMotion(true); },
         [](Context* c) { c->applyReducedMotion(false); }, [styles] { return styles->reducedMotion; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Styles the tree first, which clears the dirty flag that the previous case's undo left on
        // the child.
        runFrame();
        ASSERT_FALSE(child->getFlag(wflag::kCssDirty));
        c.apply(context);
        EXPECT_TRUE(c.applied());
        EXPECT_TRUE(child->getFlag(wflag::kCssDirty)) << "a changed preference restyles";
        runFrame();
        // The frame before has cleared the flag, so a flag set now could only come from this
        // repeated call.
        c.apply(context);
        EXPECT_FALSE(child->getFlag(wflag::kCssDirty)) << "the same preference again changes nothing";
        c.undo(context);
        EXPECT_FALSE(c.applied());
    }
}

TEST_F(ContextFrameUpkeepTest, UserScaleReachesTheRootsAndRastersStyleImagesAgain) {
    css::StyleContext* styles = ProcessEnv::ms_processEnv.defaultStyleContext;
    ASSERT_NE(styles, nullptr);
    runFrame();
    const uint32_t before = styles->imageGeneration;
    context->setUserScale(2.0f);
    runFrame();
    EXPECT_FLOAT_EQ(root->childUIScale(), 2.0f);
    EXPECT_FLOAT_EQ(styles->rasterScale, 2.0f);
    EXPECT_GT(styles->imageGeneration, before) << "style images raster again at the new scale";
    const uint32_t rastered = styles->imageGeneration;
    // Compared with the generation after the change, which shows that the images follow a change
    // of scale and not each frame.
    runFrame();
    EXPECT_EQ(styles->imageGeneration, rastered) << "and not again while the scale stays";
    // Going back down must reach the raster scale as well, and it leaves the shared style context
    // at 1 for later tests.
    context->setUserScale(1.0f);
    runFrame();
    EXPECT_FLOAT_EQ(styles->rasterScale, 1.0f);
}

} // namespace
} // namespace zr::test
