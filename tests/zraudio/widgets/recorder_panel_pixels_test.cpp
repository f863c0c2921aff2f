#include "widget_render_fixture.h"
#include "zra/core/audio_tap.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_recorder_panel.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// The record key shows the recording class the style sheet paints.
const char* kPanelSheet = ".recorder-rec { background-color: #303030 } .recorder-rec.recording { background-color: #f01010 }";

class RecorderPanelPixels : public WidgetRenderFixture {};

TEST_F(RecorderPanelPixels, TheRecordKeyLightsWhileRecording) {
    useSheet(kPanelSheet);
    AudioTap tap;
    auto* panel = add<ZRRecorderPanel>({0, 0, kWidth, kHeight});
    panel->setAudioSource(&tap);
    panel->setFolder("/nonexistent-recordings"); // enables the key; no take is started
    ZRIconButton* key = panel->parts().record;
    render();
    qk::RectT<int> const at = key->getPaddingRectInRoot();
    ASSERT_GT(at.w, 2);
    int const x = at.x + 3, y = at.y + at.h / 2;
    EXPECT_TRUE(near(x, y, qk::Color(0xFF303030u), 8));

    // Set as a take starts; the class is what the sheet paints.
    key->addCSSClass(makeZRID("recording"));
    render();
    EXPECT_TRUE(near(x, y, qk::Color(0xFF1010F0u), 8));
    panel->setAudioSource(nullptr);
}

} // namespace
} // namespace zr::test
