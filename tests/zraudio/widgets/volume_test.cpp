/*
 * Checks the arithmetic that places levels on a volume meter and on a fader, then operates the
 * fader with mouse events sent through a root widget. The meter is linear in dB, whereas the fader
 * goes through VolumeConverter, which gives the loud end more of the track. Changes made with the
 * mouse arrive in a list through onVolumeChanged, and levels set by code must not.
 */
#include "zraudio/widgets/volume_converter.h"
#include "zraudio/widgets/volume_meter.h"
#include "zraudio/widgets/zr_volume_slider.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>

// The volume meter's range and the fader's travel.

namespace zr::test {
namespace {

TEST(VolumeMeterRange, LevelsAreClampedAndPlaced) {
    VolumeMeter m;
    m.setBounds(0, 0, 26, 148); // ruler shown later: thickness 6
    // The stored level is held within -60 to 10, but the bar is already full at 0. Its length is
    // (level + 60) / 60 * 136, so -30 gives 68, and 15 is stored as 10 and drawn as 136.
    const struct {
        float in, stored, length;
    } cases[] = {{15, 10, 136}, {0, 0, 136}, {-30, -30, 68}, {-75, -60, 0}, {-60, -60, 0}};
    for (const auto& c : cases) {
        m.setCurrentLevel(c.in);
        EXPECT_EQ(m.getCurrentLevel(), c.stored) << c.in;
        EXPECT_FLOAT_EQ(m.levelLength(), c.length) << c.in;
    }
    EXPECT_FLOAT_EQ(m.dbToPixelPosition(-30), 68);
    // 66 / 60 of the length: unlike levelLength, this conversion runs past the end of the bar.
    EXPECT_FLOAT_EQ(m.dbToPixelPosition(6), 136 * 1.1f) << "not clamped";
    m.setShowRuler(true);
    EXPECT_EQ(m.getIndicatorWidth(), 6.0f);
    m.setBounds(0, 0, 20, 4);
    EXPECT_EQ(m.getIndicatorWidth(), 6.0f) << "20 or less with the ruler";
    EXPECT_EQ(m.getIndicatorHeight(), 140.0f);
    // The displayed range now starts and ends at -60, so there is no span to divide by.
    m.setMaxDisplayedLevel(-60);
    EXPECT_EQ(m.dbToPixelPosition(-30), 0.0f) << "empty range";
}

TEST(VolumeFaderTravel, ConverterMapsHalvesOfTheTrack) {
    // Two straight pieces meet at -12 dB, the middle of the track. The 48 dB below it take 36
    // units (0.75 per dB) and the 24 dB above it the other 36 (1.5 per dB), so 0 dB lands at -24 +
    // 12 * 1.5 = -6.
    const struct {
        float level, local;
    } cases[] = {{-60, -60}, {-36, -42}, {-12, -24}, {0, -6}, {12, 12}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(VolumeConverter::volumeLevelToLocal(c.level), c.local) << c.level;
        EXPECT_NEAR(VolumeConverter::volumeLevelFromLocal(c.local), c.level, 1e-4) << c.local;
    }
}

class VolumeFader : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        root = new ZRWidget();
        root->setRect(0, 0, 400, 300);
        fader = new ZRVolumeSlider();
        fader->setRect(10, 10, 44, 232); // travel 200
        root->addChildRelative(fader, WidgetZRel::Before, nullptr);
        fader->onVolumeChanged = [this](float v) { reported.push_back(v); };
    }
    void TearDown() override {
        // Done before the delete, so that the captured widget is not left pointing at a deleted
        // fader.
        ZRWidget::setCapturedWidget(nullptr, MouseButton::Left, false);
        delete root;
        WidgetFixture::TearDown();
    }
    // Root coordinates of a point of the handle's centre column.
    qk::Vec2T<int> handleCentre() const {
        // The handle's rectangle is relative to the fader, which sits at (10, 10) in the root. It
        // moves with the level, so a centre taken earlier is stale after a change.
        const qk::RectT<int> h = fader->getHandleRect();
        return {10 + h.x + h.w / 2, 10 + h.y + h.h / 2};
    }
    void press(qk::Vec2T<int> p, int clicks = 1) {
        // A count of 2 makes this press a double click on its own; no single click has to come
        // first.
        ZRWidget::invokeMouseDown(root, p, MouseButton::Left, clicks, 0, false);
    }
    void move(qk::Vec2T<int> p) { ZRWidget::invokeMouseMove(root, p, 0, false); }
    void release(qk::Vec2T<int> p) { ZRWidget::invokeMouseUp(root, p, MouseButton::Left, 0, false); }

    ZRWidget* root = nullptr;
    ZRVolumeSlider* fader = nullptr;
    std::vector<float> reported;
};

TEST_F(VolumeFader, HandlePositionsAlongTheTrack) {
    // top is (12 - local) / 72 * 200, with local from VolumeConverter: 0 dB has local -6, so 18 /
    // 72 * 200 = 50.
    const struct {
        float level;
        float top;
    } cases[] = {{12, 0}, {0, 50}, {-12, 100}, {-36, 150}, {-60, 200}};
    for (const auto& c : cases) {
        fader->setVolumeLevel(c.level);
        EXPECT_FLOAT_EQ(fader->volumeToYPosition(c.level), c.top) << c.level;
        EXPECT_EQ(fader->getHandleRect().y, int(c.top));
        EXPECT_NEAR(fader->yPositionToVolume(c.top), c.level, 1e-4);
    }
    // Positions beyond either end of the travel give the level of that end.
    EXPECT_EQ(fader->yPositionToVolume(-40), 12.0f);
    EXPECT_EQ(fader->yPositionToVolume(400), -60.0f);
    fader->setVolumeLevel(20);
    EXPECT_EQ(fader->getVolumeLevel(), 12.0f);
    fader->setVolumeLevel(-100);
    EXPECT_EQ(fader->getVolumeLevel(), -60.0f);
    EXPECT_TRUE(reported.empty()) << "the owner's own settings report nothing";
}

TEST_F(VolumeFader, TheHandleFollowsThePointer) {
    fader->setVolumeLevel(0);
    const qk::Vec2T<int> start = handleCentre();
    press(start);
    EXPECT_TRUE(fader->isDragging());
    // At 0 dB the handle's top is at 50, so 50 more puts it at 100, the middle of the track.
    move({start.x, start.y + 50}); // a quarter of the travel down: -12 dB
    EXPECT_NEAR(fader->getVolumeLevel(), -12.0f, 1e-4);
    move({start.x, start.y - 500});
    EXPECT_EQ(fader->getVolumeLevel(), 12.0f);
    move({start.x + 100, start.y - 600}); // past the top: no change, no report
    release({start.x, start.y});
    EXPECT_FALSE(fader->isDragging());
    // One report for -12 and one for 12; neither the press, the move past the top nor the release
    // adds another.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported.back(), 12.0f);
}

TEST_F(VolumeFader, OnlyADoubleClickOnTheHandleResets) {
    fader->setVolumeLevel(-30);
    const qk::Vec2T<int> h = handleCentre();
    press(h);
    release(h);
    EXPECT_EQ(fader->getVolumeLevel(), -30.0f) << "a single click moves nothing";
    press(h, 2);
    release(h);
    EXPECT_EQ(fader->getVolumeLevel(), 0.0f);
    EXPECT_EQ(reported, std::vector<float>{0.0f});
    // The reset moved the handle away from its place at -30 dB, so its centre is worked out again.
    press(handleCentre(), 2); // already 0 dB: still reported
    release(handleCentre());
    EXPECT_EQ(reported.size(), 2u);

    // At 0 dB the handle's top is 50 below the fader's top, so this point, 5 below it, misses the
    // handle.
    press({10 + 5, 10 + 5}); // off the handle (ruler side)
    EXPECT_FALSE(fader->isDragging());
    release({10 + 5, 10 + 5});
    WidgetEvent wheel(EventType::Wheel);
    wheel.target = fader;
    wheel.wheelDeltaY = 3;
    EXPECT_FALSE(fader->onEvent(wheel)) << "no wheel";
    EXPECT_EQ(fader->getVolumeLevel(), 0.0f);
}

} // namespace
} // namespace zr::test
