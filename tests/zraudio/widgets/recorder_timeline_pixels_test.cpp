/*
 * Renders the recorder's timeline at half position and samples one pixel each in the played part,
 * the knob, the track and the space above, with a style sheet giving each part its own colour.
 */
#include "widget_render_fixture.h"
#include "zraudio/widgets/zr_recorder_timeline.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

const char* kTimelineSheet = ":root { --zr-recorder-timeline-track: #f01010; --zr-recorder-timeline-played: #10f010;"
                             " --zr-recorder-timeline-head: #1010f0 }";

class RecorderTimelinePixels : public WidgetRenderFixture {};

TEST_F(RecorderTimelinePixels, PlayedPartThenKnobThenTrack) {
    useSheet(kTimelineSheet);
    auto* timeline = add<ZRRecorderTimeline>({0, 0, 200, 20});
    timeline->setPosition(0.5);
    render();
    ASSERT_GT(picture.width, 0);
    // Knob radius 5 and track from 5 to 195: the knob sits at x = 100.
    EXPECT_TRUE(near(40, 10, qk::Color(0xFF10F010u), 8)) << "played part";
    // Colours are packed with red in the lowest byte, so the sheet's #1010f0 for the head reads
    // 0xFFF01010.
    EXPECT_TRUE(near(100, 10, qk::Color(0xFFF01010u), 8)) << "knob";
    EXPECT_TRUE(near(160, 10, qk::Color(0xFF1010F0u), 8)) << "track";
    EXPECT_TRUE(near(160, 2, qk::Color(0xFF000000u), 8)) << "above the track";
}

} // namespace
} // namespace zr::test
