/*
 * Covers the average rate over a fixed window of frame times, and the overlay painted on a widget.
 * The overlay tests paint into a draw list and read its commands back: first the background box,
 * then the text. Expected box sizes come from measuring the same text with the same fonts, so no
 * pixel widths are written down.
 */
#include "platform_fonts.h"
#include "support/runtime_fixture.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/frame_rate.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::test {
namespace {

TEST(FrameRate, AveragesTheLastFramesOnly) {
    FrameRate rate;
    for (int i = 0; i < FrameRate::kSamples; ++i)
        rate.frame(0.1);
    EXPECT_NEAR(rate.fps(), 10.0, 1e-9);
    // A second full window pushes out all the 0.1 s frames, so the average moves from 10 to 50
    // frames per second with nothing left of the old ones.
    for (int i = 0; i < FrameRate::kSamples; ++i)
        rate.frame(0.02);
    EXPECT_NEAR(rate.fps(), 50.0, 1e-6) << "older frames have left the window";
    rate.frame(0.5);
    EXPECT_EQ(rate.sample(FrameRate::kSamples - 1), 0.5) << "newest last";
    EXPECT_EQ(rate.sample(0), 0.02);
}

// A 300 x 200 widget of a current context, painted with the fixed fonts.
class FrameRateOverlayTest : public PlatformFontFixture {
protected:
    void SetUp() override {
        PlatformFontFixture::SetUp();
        // Set before the context is created and cleared after it is destroyed, so a backend is
        // there for the context's whole life.
        ProcessEnv::ms_processEnv.backend = &backend;
        context = ZRSystem::createContext(nullptr);
        ZRSystem::setCurrentContext(context);
        widget = new ZRWidget();
        widget->setRect(0, 0, 300, 200);
    }
    void TearDown() override {
        delete widget;
        // The flag is process-wide and would otherwise change what the overlay shows in later
        // tests.
        ProcessFrameState::instance().continuousRepaint = false;
        ZRSystem::destroyContext(context);
        ZRSystem::setCurrentContext(nullptr);
        ProcessEnv::ms_processEnv.backend = nullptr;
        PlatformFontFixture::TearDown();
    }
    // The box the overlay would draw for the text, at the origin.
    qk::RectT<float> box(const std::string& text) {
        // These text settings and the 2 added to width and height must agree with what the overlay
        // uses, or the size checks fail.
        const TextPaintConfig config = FontStash::makeTextConfig(widget->getFont(), qk::Color(0xFFFFFFFFu), 17);
        qk::RectT<float> bounds;
        FontStash::textBounds(config, {0.0f, 0.0f}, text, bounds);
        return {0, 0, bounds.w + 2, bounds.h + 2};
    }
    int glyphCount(const DrawList& list) {
        int n = 0;
        for (const DrawList::Command& c : list.commands) n += int(c.glyphs.size());
        return n;
    }

    FakeBackend backend;
    Context* context = nullptr;
    ZRWidget* widget = nullptr;
};

TEST_F(FrameRateOverlayTest, BoxSitsInItsCornerInsetFromTheEdges) {
    ASSERT_TRUE(widget->getFont());
    context->frameId = 27;
    const qk::RectT<float> b = box("7");
    struct Case {
        FrameRatePosition position;
        float x, y;
    };
    // Right and bottom positions subtract the inset and the box's own size from the 300 by 200
    // widget, so at the top right the box starts at 295 less its width.
    const Case cases[] = {
        {FrameRatePosition::TopLeft, 5, 7},
        {FrameRatePosition::TopRight, 300 - 5 - b.w, 7},
        {FrameRatePosition::BottomLeft, 5, 200 - 7 - b.h},
        {FrameRatePosition::BottomRight, 300 - 5 - b.w, 200 - 7 - b.h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        DrawList list;
        drawFrameRate(&list, widget, c.position, {5, 7});
        ASSERT_GE(list.commands.size(), 2u);
        const DrawList::Command& quad = list.commands[0];
        EXPECT_FLOAT_EQ(quad.x, c.x);
        EXPECT_FLOAT_EQ(quad.y, c.y);
        EXPECT_FLOAT_EQ(quad.w, b.w);
        EXPECT_EQ(quad.color.value, 0x96000000u) << "black at alpha 150";
        EXPECT_EQ(glyphCount(list), 1) << "frame 27 shows the digit 7";
    }
    DrawList flush;
    drawFrameRate(&flush, widget, FrameRatePosition::BottomRight, {0, 0});
    EXPECT_FLOAT_EQ(flush.commands[0].x + flush.commands[0].w, 300.0f) << "no inset: touches the corner";
    EXPECT_FLOAT_EQ(flush.commands[0].y + flush.commands[0].h, 200.0f);
}

TEST_F(FrameRateOverlayTest, ContinuousFramesShowRateAndFrameTime) {
    // Continuous repaint switches the text from the frame digit to rate and frame time. Here 59.94
    // is cut to 59.9 and 0.016683 s becomes 16.68 ms; the box width stands in for comparing the
    // text.
    ProcessFrameState::instance().continuousRepaint = true;
    ProcessEnv::ms_processEnv.renderStats.framesPerSecond = 59.94f;
    context->renderDeltaTime = 0.016683;
    DrawList list;
    drawFrameRate(&list, widget, FrameRatePosition::TopLeft, {0, 0});
    // The statistics are process-wide, so they are reset before the assertion below can end the
    // test early.
    ProcessEnv::ms_processEnv.renderStats = RenderStats();
    ASSERT_GE(list.commands.size(), 2u);
    EXPECT_FLOAT_EQ(list.commands[0].w, box("fps 59.9\t (16.68 ms)").w);
}

TEST_F(FrameRateOverlayTest, NothingWithoutAWidget) {
    DrawList list;
    // The casts choose between the widget and the viewport overload, which a bare nullptr could
    // not do. Neither may add a command to the list.
    drawFrameRate(&list, static_cast<const ZRWidget*>(nullptr), FrameRatePosition::TopLeft, {0, 0});
    drawFrameRate(&list, static_cast<const Viewport*>(nullptr), FrameRatePosition::TopLeft, {0, 0});
    EXPECT_TRUE(list.commands.empty());
}

} // namespace
} // namespace zr::test
