#include "window_app.h"
#include "widget_input_fixture.h"
#include "zraudio/widgets/zr_hardware_key.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_sprite_button.h"
#include "zraudio/widgets/zr_volume_slider.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The user's hand through XTest on a real window on Xvfb: the native
// layer and the backend bring the events to the widgets.

namespace e2e {
namespace {

template <class T> void registerOnce(zr::ZRValue::Type kind) {
    zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
    if (!registry.isRegistered(T::staticClassName())) registry.registerWidget<T>(kind);
}

const char* kPanel = "ZRVolumeSlider\n\tid fader\n\tlp\n\t\twidth 44\n\t\theight 232\n"
                     "ZRSpriteButton\n\tid sprite\n\tlp\n\t\twidth 40\n\t\theight 40\n"
                     "ZRIconButton\n\tid icon\n\tlp\n\t\twidth 40\n\t\theight 40\n"
                     "ZRHardwareKey\n\tid key\n\tlp\n\t\twidth 40\n\t\theight 60\n";
const char* kSheet = "ZRIconButton { color: #ffffff } ZRHardwareKey { background-color: #404040 }"
                     " ZRHardwareKey:active { background-color: #f0f0f0 }";

class WidgetWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerOnce<zr::ZRVolumeSlider>(zr::ZRValue::Double);
        registerOnce<zr::ZRSpriteButton>(zr::ZRValue::Int);
        registerOnce<zr::ZRIconButton>(zr::ZRValue::Bool);
        registerOnce<zr::ZRHardwareKey>(zr::ZRValue::Null);
        open(200, 420, kPanel, kSheet);
        settle();
    }
    qk::Vec2T<int> centreOf(const char* id) {
        const qk::RectT<int> r = windowRect(id);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void drag(qk::Vec2T<int> from, qk::Vec2T<int> to) {
        pointerTo(from.x, from.y);
        settle(1);
        button(1, true);
        settle(1);
        for (int i = 1; i <= 5; ++i) {
            pointerTo(from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5);
            settle(1);
        }
        button(1, false);
        settle(2);
    }
};

TEST_F(WidgetWindowConcurrent, FaderHandleFollowsTheDragAndResetsOnADoubleClick) {
    auto* fader = static_cast<zr::ZRVolumeSlider*>(widget("fader"));
    ASSERT_NE(fader, nullptr);
    std::vector<float> reported;
    fader->onVolumeChanged = [&](float v) { reported.push_back(v); };
    const qk::RectT<int> r = windowRect("fader");
    const qk::RectT<int> h = fader->getHandleRect();
    const qk::Vec2T<int> grip{r.x + h.x + h.w / 2, r.y + h.y + h.h / 2};
    drag(grip, {grip.x, grip.y + 50}); // a quarter of the 200 px travel
    EXPECT_NEAR(fader->getVolumeLevel(), -12.0f, 0.01f);
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back(), -12.0f, 0.01f);

    const qk::RectT<int> h2 = fader->getHandleRect();
    const qk::Vec2T<int> moved{r.x + h2.x + h2.w / 2, r.y + h2.y + h2.h / 2};
    click(moved.x, moved.y);
    settle(2);
    EXPECT_NEAR(fader->getVolumeLevel(), -12.0f, 0.01f) << "a single click keeps the level";
    click(moved.x, moved.y);
    settle(2);
    EXPECT_EQ(fader->getVolumeLevel(), 0.0f) << "the second click of a double click resets";
}

TEST_F(WidgetWindowConcurrent, ButtonsClickOnlyWhenReleasedInside) {
    for (const char* id : {"sprite", "icon"}) {
        SCOPED_TRACE(id);
        zr::test::EventCounter clicks(root, zr::EventType::Click);
        const qk::Vec2T<int> c = centreOf(id);
        click(c.x, c.y);
        settle(2);
        EXPECT_EQ(clicks.count, 1);
        drag(c, {c.x + 120, c.y});
        EXPECT_EQ(clicks.count, 1) << "pressed inside, released outside";
        pointerTo(5, 5);
        settle(4); // apart in time from the next press
        clock.time += 1.0;
    }
}

struct KeyNotes {
    static void note(void* user, zr::ZRHardwareKey*, bool pressed, zr::ModifierKeys) {
        static_cast<KeyNotes*>(user)->entries.push_back(pressed ? "down" : "up");
    }
    std::vector<std::string> entries;
};

TEST_F(WidgetWindowConcurrent, HardwareKeyGoesUpWhenThePointerSlidesOff) {
    auto* key = static_cast<zr::ZRHardwareKey*>(widget("key"));
    ASSERT_NE(key, nullptr);
    KeyNotes notes;
    key->callback = &KeyNotes::note;
    key->userData = &notes;
    const qk::Vec2T<int> c = centreOf("key");
    pointerTo(c.x, c.y);
    settle(1);
    button(1, true);
    settle(2);
    EXPECT_EQ(notes.entries, std::vector<std::string>{"down"});
    Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(c.x, c.y), 0xF0F0F0, 8)) << std::hex << shot.at(c.x, c.y);
    pointerTo(c.x + 120, c.y);
    settle(2);
    EXPECT_EQ(notes.entries, (std::vector<std::string>{"down", "up"}));
    button(1, false);
    settle(2);
    EXPECT_EQ(notes.entries.size(), 2u) << "the release outside adds nothing";
    shot = capture();
    EXPECT_TRUE(nearColour(shot.at(c.x, c.y), 0x404040, 8)) << std::hex << shot.at(c.x, c.y);
}

} // namespace
} // namespace e2e
