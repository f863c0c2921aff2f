/*
 * Moves, presses and releases the pointer over audio widgets in a real window, then checks widget
 * state, callbacks, click events, screen pixels or the messages a drop target receives. One
 * fixture opens a panel with a fader, two buttons and a key; the other opens a file drag handle
 * beside a foreign drop window and swaps in a drag backend for the length of a test. Input steps
 * are followed by settle, or by pump where the drop target must answer too, before a result is
 * checked.
 */
#include "window_app.h"
#include "native_drag_backend.h"
#include "widget_input_fixture.h"
#include "zraudio/widgets/zr_file_drag_handle.h"
#include "zraudio/widgets/zr_hardware_key.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_sprite_button.h"
#include "zraudio/widgets/zr_volume_slider.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Last: Xlib's macros would clash with the names above.
#include "xdnd_drop_target.h"
#include <X11/Xlib.h>
#undef Bool

// The user's hand through XTest on a real window on Xvfb: the native
// layer and the backend bring the events to the widgets.

namespace e2e {
namespace {

// SetUp runs again for each test while the registry outlives them all, so a class name that is
// already there is left alone.
template <class T> void registerOnce(zr::ZRValue::Type kind) {
    zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
    if (!registry.isRegistered(T::staticClassName())) registry.registerWidget<T>(kind);
}

const char* kPanel = "ZRVolumeSlider\n\tid fader\n\tlp\n\t\twidth 44\n\t\theight 232\n"
                     "ZRSpriteButton\n\tid sprite\n\tlp\n\t\twidth 40\n\t\theight 40\n"
                     "ZRIconButton\n\tid icon\n\tlp\n\t\twidth 40\n\t\theight 40\n"
                     "ZRHardwareKey\n\tid key\n\tlp\n\t\twidth 40\n\t\theight 60\n";
// The key's two backgrounds lie far apart, so a pixel compared with a margin of 8 tells pressed
// from released.
const char* kSheet = "ZRIconButton { color: #ffffff } ZRHardwareKey { background-color: #404040 }"
                     " ZRHardwareKey:active { background-color: #f0f0f0 }";

class WidgetWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that call. Without this
        // check the widgets would be opened on a window that may not exist.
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
    // Coordinates are window pixels. The button goes down at the start point and up at the end
    // point, with a settle after each step so that the widget sees the movement in between.
    void drag(qk::Vec2T<int> from, qk::Vec2T<int> to) {
        pointerTo(from.x, from.y);
        settle(1);
        button(1, true);
        settle(1);
        for (int i = 1; i <= 5; ++i) {
            // Multiplying before dividing keeps the steps even in integers and makes the last one
            // land exactly on the end point: 50 pixels give offsets 10, 20, 30, 40 and 50.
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
    // The handle's rectangle is relative to the fader, so the fader's window position is added to
    // reach its centre.
    const qk::Vec2T<int> grip{r.x + h.x + h.w / 2, r.y + h.y + h.h / 2};
    drag(grip, {grip.x, grip.y + 50}); // a quarter of the 200 px travel
    EXPECT_NEAR(fader->getVolumeLevel(), -12.0f, 0.01f);
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back(), -12.0f, 0.01f);

    // The handle has moved with the level, so its rectangle is read again; the clicks must hit it
    // where it is now.
    const qk::RectT<int> h2 = fader->getHandleRect();
    const qk::Vec2T<int> moved{r.x + h2.x + h2.w / 2, r.y + h2.y + h2.h / 2};
    click(moved.x, moved.y);
    settle(2);
    EXPECT_NEAR(fader->getVolumeLevel(), -12.0f, 0.01f) << "a single click keeps the level";
    // Same spot and only a short settle after the first click, so the two count as a double click.
    click(moved.x, moved.y);
    settle(2);
    EXPECT_EQ(fader->getVolumeLevel(), 0.0f) << "the second click of a double click resets";
}

TEST_F(WidgetWindowConcurrent, ButtonsClickOnlyWhenReleasedInside) {
    for (const char* id : {"sprite", "icon"}) {
        SCOPED_TRACE(id);
        // A fresh counter for each button, so both start from zero. It listens at the root.
        zr::test::EventCounter clicks(root, zr::EventType::Click);
        const qk::Vec2T<int> c = centreOf(id);
        click(c.x, c.y);
        settle(2);
        EXPECT_EQ(clicks.count, 1);
        // The buttons are 40 wide, so 120 pixels from the centre ends 100 pixels beyond the edge.
        drag(c, {c.x + 120, c.y});
        EXPECT_EQ(clicks.count, 1) << "pressed inside, released outside";
        pointerTo(5, 5);
        settle(4); // apart in time from the next press
        clock.time += 1.0;
    }
}

struct KeyNotes {
    // The callback is a plain function with a user pointer, so userData must point to the KeyNotes
    // that collects the entries.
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
    // The button is still held here: leaving the key alone must report the "up".
    pointerTo(c.x + 120, c.y);
    settle(2);
    EXPECT_EQ(notes.entries, (std::vector<std::string>{"down", "up"}));
    button(1, false);
    settle(2);
    EXPECT_EQ(notes.entries.size(), 2u) << "the release outside adds nothing";
    shot = capture();
    EXPECT_TRUE(nearColour(shot.at(c.x, c.y), 0x404040, 8)) << std::hex << shot.at(c.x, c.y);
}

class FileDragWindowConcurrent : public WindowApp {
protected:
    static constexpr int kWidth = 200, kHeight = 120;
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerOnce<zr::ZRFileDragHandle>(zr::ZRValue::Null);
        open(kWidth, kHeight, "ZRFileDragHandle\n\tid handle\n\tlp\n\t\twidth 40\n\t\theight 40\n", "");
        if (HasFatalFailure()) return;
        // Built around the native backend, which TearDown puts back in the context.
        drags = std::make_unique<NativeDragBackend>(clock, native->backendInterface());
        savedBackend = std::exchange(context->backend, drags.get());
        savedFeatures = std::exchange(zr::ZRSystem::getIO().platformFeatures,
                                      zr::ZRSystem::getIO().platformFeatures | 1u << 6); // file drags
        // A foreign client's window right of ours, once ours has its place.
        settle();
        Display* x = static_cast<Display*>(xDisplay);
        Window child = 0;
        // Turns the window's top left corner into root coordinates. The drop target is placed in
        // those, while pointerTo takes window coordinates.
        XTranslateCoordinates(x, Window(viewport->platformHandle), DefaultRootWindow(x), 0, 0, &rootX, &rootY,
                              &child);
        target = std::make_unique<detached::test::DropTarget>(NativeWindow::display(), rootX + kTargetX,
                                                              rootY + kTargetY);
        settle();
    }
    void TearDown() override {
        // drags is set just before the swap. If SetUp ended earlier, the saved values are still
        // null and zero, and restoring them would wipe the real ones.
        if (drags != nullptr) {
            context->backend = savedBackend;
            zr::ZRSystem::getIO().platformFeatures = savedFeatures;
        }
        target.reset();
        WindowApp::TearDown();
    }
    // Backend updates while the target answers; `until` bounds nothing
    // but stops early.
    void pump(int rounds, bool (*until)(const detached::test::DropTarget&) = nullptr) {
        for (int i = 0; i < rounds; ++i) {
            settle(1);
            target->serve();
            if (until != nullptr && until(*target)) return;
        }
    }
    static bool hasFiles(const detached::test::DropTarget& t) { return !t.uriList.empty(); }
    // Hands out the path and counts the requests; user must be the fixture.
    static bool give(void* user, qk::ImmutableString& path) {
        auto* self = static_cast<FileDragWindowConcurrent*>(user);
        ++self->asked;
        path = self->path.c_str();
        return true;
    }

    // Relative to our window: x is 240, leaving a gap of 40 pixels beyond its right edge.
    static constexpr int kTargetX = kWidth + 40, kTargetY = 10;
    int rootX = 0, rootY = 0;
    std::unique_ptr<NativeDragBackend> drags;
    zr::BackendI* savedBackend = nullptr;
    uint32_t savedFeatures = 0;
    std::unique_ptr<detached::test::DropTarget> target;
    // The space must arrive as %20 in the URI.
    std::string path = "/tmp/take 1.wav";
    int asked = 0;
};

TEST_F(FileDragWindowConcurrent, HandleDraggedOntoAForeignWindowDropsTheFilesUri) {
    auto* handle = zr::typedCast<zr::ZRFileDragHandle>(widget("handle"));
    ASSERT_NE(handle, nullptr);
    handle->callback = &give;
    handle->userData = this;
    zr::test::EventCounter clicks(root, zr::EventType::Click);
    const qk::RectT<int> r = windowRect("handle");
    const qk::Vec2T<int> c{r.x + r.w / 2, r.y + r.h / 2};
    pointerTo(c.x, c.y);
    pump(1);
    button(1, true);
    pump(1);
    // Past the threshold: the handle asks for its file and the native
    // drag takes over from the next movement on.
    for (int dx : {3, 8, 12}) {
        pointerTo(c.x + dx, c.y);
        pump(2);
    }
    EXPECT_EQ(asked, 1);
    for (int dx : {5, 7}) {
        pointerTo(kTargetX + dx, kTargetY + 6);
        pump(3);
    }
    button(1, false);
    // The file list arrives only after the release, so the target is served for up to 20 more
    // rounds.
    pump(20, &hasFiles);
    // front and back need at least one message.
    ASSERT_FALSE(target->messages.empty());
    EXPECT_EQ(target->messages.front(), "XdndEnter v5 text/uri-list");
    EXPECT_EQ(target->messages.back(), "XdndDrop");
    // The last position before the drop is the last pointer move in root coordinates: with the
    // window at 100,50 that is 347,66.
    EXPECT_EQ(target->messages[target->messages.size() - 2],
              "XdndPosition " + std::to_string(rootX + kTargetX + 7) + "," + std::to_string(rootY + kTargetY + 6) +
                  " XdndActionCopy");
    EXPECT_EQ(target->uriList, "file:///tmp/take%201.wav\r\n");
    EXPECT_EQ(asked, 1) << "one request a press";
    EXPECT_EQ(clicks.count, 0) << "a drag is no click";
}

} // namespace
} // namespace e2e
