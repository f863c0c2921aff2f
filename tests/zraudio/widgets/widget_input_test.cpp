/*
 * Sends pointer input in root coordinates to widgets that lie on a pad filling the root. What the
 * widgets send or let through is counted at the pad, so a count there covers the way up from the
 * child as well. Displays must leave the press to the pad; buttons are checked by their value and
 * clicks, the hardware key and the file drag handle by callbacks that write to small log objects.
 * Counters run on through a test, so later expectations include the earlier steps.
 */
#include "widget_input_fixture.h"
#include "zraudio/widgets/zr_dot_matrix.h"
#include "zraudio/widgets/zr_file_drag_handle.h"
#include "zraudio/widgets/zr_fm_algorithm.h"
#include "zraudio/widgets/zr_hardware_key.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_led.h"
#include "zraudio/widgets/zr_sprite_button.h"

#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

// Pointer input through the widget base: displays let it pass, buttons
// click on a release inside, keys report presses and releases.

namespace zr::test {
namespace {

class DisplayInput : public WidgetInputFixture {
protected:
    // The same spot is tested twice: (10, 10) is in the display's own coordinates, (80, 70) in the
    // root's, which is (30, 20) within the display. It is deleted at the end so that the next type
    // is tested alone over the pad.
    template <class W> void expectInputPasses() {
        W* display = add<W>({50, 50, 100, 60});
        EXPECT_FALSE(display->isFocusable());
        EXPECT_EQ(display->getHitStatus({10, 10}, false), HitStatus::None);
        EXPECT_EQ(root->getWidgetAt({80, 70}, true, nullptr), pad) << W::staticClassName();
        delete display;
    }
};

TEST_F(DisplayInput, ClicksOnDisplaysReachTheWidgetBeneath) {
    expectInputPasses<ZRLed>();
    expectInputPasses<ZRDotMatrix>();
    expectInputPasses<ZRFmAlgorithm>();
    auto* led = add<ZRLed>({50, 50, 40, 40});
    auto* fm = add<ZRFmAlgorithm>({100, 50, 100, 60});
    click(60, 60);
    click(150, 80);
    // The pad accepts the press and the release, and so the widget base adds the Click that is
    // counted next.
    EXPECT_EQ(pad->count(EventType::MouseDown), 2);
    EXPECT_EQ(pad->count(EventType::Click), 2);
    (void)led;
    (void)fm;
}

TEST_F(DisplayInput, LedBrightnessIsClampedAndChangesOnce) {
    auto* led = add<ZRLed>({50, 50, 40, 40});
    EventCounter changed(pad, EventType::Changed);
    const struct {
        double in, stored;
        int changes;
    } steps[] = {{0.5, 0.5, 1}, {0.5, 0.5, 1}, {1.5, 1.0, 2}, {1.0, 1.0, 2}, {-3, 0.0, 3}};
    // The value is clamped first and compared after that: 1.5 is stored as 1.0 and counts as a
    // change, and setting 1.0 next changes nothing. The change count is a running total.
    for (const auto& s : steps) {
        led->setValueDouble(s.in);
        EXPECT_EQ(led->getValueDouble(), s.stored) << s.in;
        EXPECT_EQ(changed.count, s.changes) << s.in;
    }
    const ZRLed::ProceduralStyle style;
    EXPECT_EQ(ZRLed::lensColor(style, 0), style.off);
    // A brightness above 1 shows the plain on colour.
    EXPECT_EQ(ZRLed::lensColor(style, 7), style.on);
    EXPECT_EQ(ZRLed::lensColor(style, 0.5f), qk::Color(0x91, 0x62, 0x2D)) << "byte by byte, halves up";
}

class ButtonInput : public WidgetInputFixture {};

// A push button has the value 1 only between press and release, and clicks if the release is
// inside, even a few pixels from the press. A toggle flips on the press and sends Changed at once,
// while its Click still depends on where the release happens.
TEST_F(ButtonInput, SpriteButtonClicksOnReleaseInsideOnly) {
    auto* b = add<ZRSpriteButton>({100, 100, 40, 40});
    EventCounter clicks(pad, EventType::Click);
    EventCounter changes(pad, EventType::Changed);
    press(110, 110);
    EXPECT_EQ(b->getValue(), 1) << "the on frame while held";
    release(110, 112);
    EXPECT_EQ(b->getValue(), 0);
    EXPECT_EQ(clicks.count, 1);
    press(110, 110);
    move(300, 250);
    release(300, 250);
    EXPECT_EQ(clicks.count, 1) << "released outside: no click";
    EXPECT_EQ(changes.count, 0) << "push mode sends no Changed";
    press(110, 110, MouseButton::Right);
    EXPECT_EQ(b->getValue(), 0) << "right button ignored";
    release(110, 110, MouseButton::Right);

    b->setToggle(true);
    press(110, 110);
    EXPECT_EQ(b->getValue(), 1);
    move(300, 250);
    release(300, 250);
    EXPECT_EQ(b->getValue(), 1) << "a toggle flips on the press even when released outside";
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(clicks.count, 1);
    click(110, 110);
    EXPECT_EQ(b->getValue(), 0);
    EXPECT_EQ(clicks.count, 2);
    // The click before this was the second change. Going from 0 to 5 is the third, and from 5 to 1
    // is none, because the button only tells on from off.
    b->setValue(5);
    b->setValue(1);
    EXPECT_EQ(changes.count, 3) << "5 and 1 are both on";
}

TEST_F(ButtonInput, SpriteHitInsetsInDesignUnits) {
    setScale(2.0f);
    auto* b = add<ZRSpriteButton>({100, 100, 40, 40});
    b->setHitInset(4, 4, 4, 4); // 8 device pixels
    EventCounter clicks(pad, EventType::Click);
    const struct {
        int x;
        // The button covers x from 100 up to 140. With 8 px off each side a hit needs 108 <= x <
        // 132, so 131 clicks and 132 does not.
        bool clicks;
    } cases[] = {{106, false}, {108, true}, {131, true}, {132, false}};
    int expected = 0;
    for (const auto& c : cases) {
        // Each press is in the middle, well inside the insets, so only the place of the release
        // decides.
        press(120, 120);
        release(c.x, 120);
        expected += c.clicks;
        EXPECT_EQ(clicks.count, expected) << c.x - 100 << " px from the left edge";
    }
    b->setHitInset(-3, 2, 0, 0);
    // With the left inset taken as 0, x = 0 is inside. The top inset of 2 is 4 device pixels, and
    // y = 5 lies below it.
    EXPECT_EQ(b->getHitStatus({0, 5}, false), HitStatus::Hit) << "a negative inset counts as 0";
}

TEST_F(ButtonInput, IconButtonClicksAndDimsAnInactiveToggle) {
    auto* b = add<ZRIconButton>({100, 100, 30, 30});
    b->setIcon(ZRIconButton::Icon::Spectrum);
    EXPECT_FALSE(b->isFocusable());
    EventCounter clicks(pad, EventType::Click);
    click(110, 110);
    EXPECT_EQ(clicks.count, 1);
    press(110, 110);
    move(300, 250);
    release(300, 250);
    EXPECT_EQ(clicks.count, 1) << "press inside, release outside: no click";

    PaintProps props;
    // The colour is asked for directly, without drawing. Only an inactive toggle lowers the alpha,
    // here from 200 to 128; switching it on brings the 200 back.
    props.textColor = qk::Color(10, 20, 30, 200).value;
    EXPECT_EQ(b->iconColor(props).a(), 200) << "a push button keeps the alpha";
    b->setToggleMode(true);
    EXPECT_EQ(b->iconColor(props).a(), 128) << "inactive toggle";
    b->setValue(1);
    EXPECT_EQ(b->iconColor(props).a(), 200);
}

struct KeyLog {
    // A static function with a user pointer, as the key's callback needs. Each entry joins the
    // direction and the modifier number, so a press with Shift reads "down2".
    static void note(void* user, ZRHardwareKey*, bool pressed, ModifierKeys mods) {
        static_cast<KeyLog*>(user)->entries.push_back((pressed ? "down" : "up") + std::to_string(mods));
    }
    std::vector<std::string> entries;
};

TEST_F(ButtonInput, HardwareKeyReportsPressesReleasesAndSlideOff) {
    auto* key = add<ZRHardwareKey>({100, 100, 30, 60});
    KeyLog log;
    // The key holds a pointer to the log, which dies with the test body, while the key lives until
    // TearDown. TearDown clears the capture, and a pressed key reports its release when that
    // happens, so the test has to end with the key up.
    key->callback = &KeyLog::note;
    key->userData = &log;
    press(110, 110, MouseButton::Left, modifier::kShift);
    EXPECT_TRUE(key->hasState(WidgetState::Active));
    move(115, 150);
    // The key reports its release as soon as the pointer leaves it, with the modifiers of that
    // move: Alt gives "up4". The move to (115, 150) was still inside and logged nothing.
    move(250, 150, modifier::kAlt); // off the key: released there
    EXPECT_FALSE(key->hasState(WidgetState::Active));
    release(250, 150);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"down2", "up4"}));
    EXPECT_EQ(pad->count(EventType::MouseUp), 1) << "the final release outside is not the key's";

    log.entries.clear();
    // Holding a key from code makes it look active but calls nothing. It is kept apart from the
    // pointer's press, so a click is still reported in full and the key stays active after it.
    key->setHeld(true);
    EXPECT_TRUE(key->hasState(WidgetState::Active));
    EXPECT_TRUE(log.entries.empty());
    click(110, 110);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"down0", "up0"}));
    EXPECT_TRUE(key->hasState(WidgetState::Active)) << "still held";

    log.entries.clear();
    press(110, 110, MouseButton::Right);
    release(110, 110, MouseButton::Right);
    EXPECT_TRUE(log.entries.empty()) << "right button";
    press(110, 110, MouseButton::Left, modifier::kCtrl);
    // Losing the capture ends the press like a release, but with no modifiers: Ctrl was down for
    // "down1", and the log still gets "up0". The key no longer counts as pressed, although it is
    // still held.
    ZRWidget::setCapturedWidget(nullptr, MouseButton::Left, false); // the capture goes
    EXPECT_EQ(log.entries, (std::vector<std::string>{"down1", "up0"}));
    EXPECT_FALSE(key->isPressed());
}

struct PathSource {
    // Counts the question before answering, so a refusal is counted too. By default the answer is
    // false and no drag starts.
    static bool give(void* user, qk::ImmutableString& path) {
        auto* self = static_cast<PathSource*>(user);
        ++self->asked;
        path = self->path;
        return self->answer;
    }
    int asked = 0;
    bool answer = false;
    qk::ImmutableString path;
};

TEST_F(ButtonInput, FileDragHandleAsksOncePerPressBeyondTheThreshold) {
    setScale(2.0f); // 4 design pixels are 8 device pixels
    auto* handle = add<ZRFileDragHandle>({100, 100, 40, 40});
    PathSource source;
    handle->callback = &PathSource::give;
    handle->userData = &source;
    press(110, 110);
    // The pointer has to go further than the threshold, not just reach it: 8 px is too little and
    // 9 px asks for the path.
    move(118, 110); // exactly 8: not yet
    EXPECT_EQ(source.asked, 0);
    move(119, 110);
    EXPECT_EQ(source.asked, 1);
    move(130, 130);
    EXPECT_EQ(source.asked, 1) << "at most once per press, even after false";
    release(130, 130);
    press(110, 110);
    // A new press may ask again, and movement straight down counts as much as sideways.
    move(110, 125);
    EXPECT_EQ(source.asked, 2);
    release(110, 125);

    EventCounter clicks(pad, EventType::Click);
    click(110, 110);
    EXPECT_EQ(source.asked, 2);
    EXPECT_EQ(clicks.count, 1) << "a press without movement is an ordinary click";
}

// A backend that takes file drags and notes what it was given.
struct DragBackend : FakeBackend {
    bool appStartFileDrag(std::span<const qk::ImmutableString> paths) override {
        // The text is copied into strings of the backend's own, so the log does not depend on the
        // paths passed in once the call is over.
        for (const qk::ImmutableString& p : paths)
            dragged.emplace_back(p.view());
        return true;
    }
    std::vector<std::string> dragged;
};

TEST_F(ButtonInput, FileDragHandleHandsOneFileToTheNativeDrag) {
    DragBackend native;
    // The context is shared and now points to an object on this test's stack, so the old backend
    // has to be put back before the body ends. For that reason the checks below are EXPECTs: an
    // ASSERT that failed would return early and skip the last two lines.
    BackendI* saved = std::exchange(context->backend, &native);
    PlatformIO& io = ZRSystem::getIO();
    const uint32_t features = io.platformFeatures;
    io.platformFeatures |= 1u << 6; // the platform drags files
    auto* handle = add<ZRFileDragHandle>({100, 100, 40, 40});
    PathSource source;
    source.answer = true;
    // The space in the name must arrive unchanged and must not split the path into two files.
    source.path = "/tmp/take 1.wav";
    handle->callback = &PathSource::give;
    handle->userData = &source;
    press(110, 110);
    move(120, 110);
    release(120, 110);
    EXPECT_EQ(native.dragged, std::vector<std::string>{"/tmp/take 1.wav"});

    // The answer is still true here, so the handle asks a second time, and the empty path alone
    // keeps the drag from starting.
    source.path = qk::ImmutableString();
    press(110, 110);
    move(120, 110);
    release(120, 110);
    EXPECT_EQ(source.asked, 2);
    EXPECT_EQ(native.dragged.size(), 1u) << "an empty path starts nothing";
    io.platformFeatures = features;
    context->backend = saved;
}

} // namespace
} // namespace zr::test
