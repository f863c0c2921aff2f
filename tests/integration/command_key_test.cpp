#include "child_process.h"
#include "styled_scene.h"
#include "zr/file/zr_id.h"
#include "zr/input/input_types.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <X11/keysym.h>

// Ctrl is the command key on Linux: the native layer hands the Ctrl key to
// the framework as the Super bit and the logo key as the Ctrl bit, so the
// built-in shortcuts and command clicks answer to the keys a Linux user
// presses. XTest plays the user on the styled window.

namespace e2e {
namespace {

constexpr const char* kCopied = "copied by chip2: Grüße ☃";

// Watches one widget: the modifiers of its presses, and its copy and paste
// shortcuts, which go through the clipboard as an editor's would.
class ShortcutRecorder : public zr::WidgetListener {
public:
    bool onWidgetInvokeEvent(zr::ZRWidget*, const zr::WidgetEvent& e) override {
        if (e.type == zr::EventType::MouseDown) pressModifiers.push_back(e.modifierKeys);
        if (e.type != zr::EventType::Shortcut) return false;
        if (uint32_t(e.value) == zr::makeZRID("copy")) {
            ++copies;
            zr::ZRSystem::setClipboardText(kCopied);
        } else if (uint32_t(e.value) == zr::makeZRID("paste")) {
            pasted.push_back(std::string(zr::ZRSystem::getClipboardText().view()));
        }
        return true;
    }

    std::vector<zr::ModifierKeys> pressModifiers;
    int copies = 0;
    std::vector<std::string> pasted;
};

class CommandKeyWindowConcurrent : public StyledWindow {
protected:
    void TearDown() override {
        recorder.stopListening();
        StyledWindow::TearDown();
    }

    // Taps a key with a modifier held, as a user types Ctrl+C.
    void chord(unsigned long modifier, unsigned long keysym) {
        holdKey(modifier, true);
        tapKey(keysym);
        holdKey(modifier, false);
        settle(2);
    }

    ShortcutRecorder recorder;
};

std::string clipboardOfTheServer() {
    return detached::test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
}

TEST_F(CommandKeyWindowConcurrent, CtrlCAndCtrlVTravelThroughTheClipboard) {
    const qk::RectT<int> chip2 = windowRect("chip2");
    click(chip2.x + chip2.w / 2, chip2.y + chip2.h / 2);
    settle(2);
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), widget("chip2"));
    widget("chip2")->addListener(recorder);

    // The logo key is no command key: its C copies nothing.
    chord(XK_Super_L, XK_c);
    EXPECT_EQ(recorder.copies, 0);

    chord(XK_Control_L, XK_c);
    EXPECT_EQ(recorder.copies, 1);
    // Another program reads the text from the X clipboard.
    EXPECT_EQ(clipboardOfTheServer(), kCopied);

    chord(XK_Control_L, XK_v);
    EXPECT_EQ(recorder.pasted, std::vector<std::string>{kCopied});
    chord(XK_Super_L, XK_v);
    EXPECT_EQ(recorder.pasted.size(), 1u) << "the logo key pasted";
}

TEST_F(CommandKeyWindowConcurrent, ClicksCarryTheKeysHeldAsTheDesignsBits) {
    widget("chip1")->addListener(recorder);
    const qk::RectT<int> chip1 = windowRect("chip1");
    struct Case {
        const char* what;
        unsigned long held;  // 0: nothing held
        zr::ModifierKeys expected;
    } cases[] = {
        {"Ctrl is the command key", XK_Control_L, zr::modifier::kSuper},
        {"the right Ctrl as well", XK_Control_R, zr::modifier::kSuper},
        {"the logo key is the design's Ctrl", XK_Super_L, zr::modifier::kCtrl},
        {"Shift stays Shift", XK_Shift_L, zr::modifier::kShift},
        {"a plain click", 0, 0},
    };
    for (const Case& c : cases) {
        recorder.pressModifiers.clear();
        if (c.held) holdKey(c.held, true);
        settle(1);
        click(chip1.x + chip1.w / 2, chip1.y + chip1.h / 2);
        settle(2);
        if (c.held) holdKey(c.held, false);
        settle(1);
        ASSERT_EQ(recorder.pressModifiers.size(), 1u) << c.what;
        EXPECT_EQ(recorder.pressModifiers[0], c.expected) << c.what;
    }
}

} // namespace
} // namespace e2e
