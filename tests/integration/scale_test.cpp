#include "styled_scene.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

// The styled tree at UI scale 2: the user's Xft.dpi of 192 gives the window
// a scale of 2 and the tree is laid out and drawn twice as large.

namespace e2e {
namespace {

class ScaledWindowConcurrent : public StyledWindow {
protected:
    void beforeOpen() override { setXftDpi(192); }
    void TearDown() override {
        StyledWindow::TearDown();
        setXftDpi(0);
    }
};

TEST_F(ScaledWindowConcurrent, TheTreeIsLaidOutAndDrawnAtTwiceTheSize) {
    EXPECT_FLOAT_EQ(viewport->dpiScale, 2.0f);
    const qk::RectT<int> panel = windowRect("panel");
    EXPECT_EQ(panel.w, 240);
    EXPECT_EQ(panel.h, 2 * 100 - 2 * 8);
    EXPECT_EQ(windowRect("chip1").h, 60);
    // The 8 pixel border ring and the fill inside it.
    const uint32_t ring = shot.at(panel.x - 4, panel.y + 80), fill = shot.at(panel.x + 4, panel.y + 80);
    EXPECT_TRUE(nearColour(ring, 0xFF8000)) << std::hex << ring;
    EXPECT_TRUE(nearColour(fill, 0x3060C0)) << std::hex << fill;
}

} // namespace
} // namespace e2e
