/*
 * Drives the GUI driver's input commands as text lines and checks the events that reach a
 * recording widget. A command only buffers input, so run() draws one frame after it; then the
 * event hook has copied the results into seen, where ofType() and typed() pick them out. One test
 * calls the base fixture's run instead, to look at the buffer before a frame empties it. The
 * tables of modifiers, buttons and key names are checked without a fixture, since they are plain
 * functions.
 */
#include "driver_fixture.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/devtools/testing/gui_driver_keys.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zr::test {
namespace {

using namespace gui_driver;

// A driver whose commands reach a 200 x 200 widget that takes text.
class GUIDriverInputTest : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        // Placed at the origin, so command coordinates and an event's target coordinates come out
        // the same: a press at 10 20 arrives with targetX 10 and targetY 20.
        target = add("t", {0, 0, 200, 200});
        target->textInput = true;
        target->setIsFocusable(true);
        target->onEventHook = [this](const WidgetEvent& e) {
            // Moves and hover changes are left out so that counts and indexes cover the input
            // under test. A stray MOUSE_MOVE therefore never shows in seen, and a test that must
            // rule it out asks the driver whether the pointer is known.
            if (e.type != EventType::MouseMove && e.type != EventType::HoverChanged) seen.push_back(e);
        };
    }
    // Runs one command and lets the buffered input reach the widgets.
    std::string run(const std::string& line) {
        // The base class method of the same name is called explicitly; without the qualifier this
        // would call itself. The answer is taken before the frame, so it tells how the command was
        // read, not what the widgets made of it.
        const std::string answer = DriverFixture::run(line);
        frame();
        return answer;
    }
    // Returns pointers into seen, in order of arrival. They hold only until seen grows or is
    // cleared, so take the list after the last command whose events it should show, and do not use
    // it past the next run().
    std::vector<const WidgetEvent*> ofType(EventType type) const {
        std::vector<const WidgetEvent*> out;
        for (const WidgetEvent& e : seen)
            if (e.type == type) out.push_back(&e);
        return out;
    }
    // Joins the typed characters by narrowing each to one char. That suits ASCII only; a character
    // such as 0xE9 has to be compared by its code instead.
    std::string typed() const {
        std::string out;
        for (const WidgetEvent* e : ofType(EventType::KeyChar)) out += char(e->character);
        return out;
    }

    RecWidget* target = nullptr;
    // Copies of the events, kept across commands. A test that checks in stages clears it between
    // them, or the earlier characters would count again.
    std::vector<WidgetEvent> seen;
};

TEST(GUIDriverTables, ModifiersButtonsAndKeys) {
    using namespace modifier;
    // On Linux the words name the keys pressed: the Ctrl key is the
    // command key, which the X11 layer reports as the Super bit.
    struct ModCase {
        const char* token;
        ModifierKeys mods;
        const char* error;
    };
    // ctrl and cmd both give kSuper, while super and meta both give kCtrl. Case is ignored, and +
    // and | may be mixed in one word. The empty token means no modifiers, but an empty piece
    // beside a separator is an error, and the message quotes first the bad piece, then the whole
    // word.
    const ModCase mods[] = {
        {"", kNone, ""},
        {"ctrl", kSuper, ""},
        {"Ctrl+Shift", kSuper | kShift, ""},
        {"cmd|alt", kSuper | kAlt, ""},
        {"super", kCtrl, ""},
        {"meta+ALT", kCtrl | kAlt, ""},
        {"shift|ctrl+super", kShift | kSuper | kCtrl, ""},
        {"control", kNone, "ERROR unknown modifier: \"control\" in control"},
        {"ctrl+option", kNone, "ERROR unknown modifier: \"option\" in ctrl+option"},
        {"ctrl+", kNone, "ERROR unknown modifier: \"\" in ctrl+"},
        {"+shift", kNone, "ERROR unknown modifier: \"\" in +shift"},
    };
    for (const ModCase& c : mods) {
        // Starts at an arbitrary number, so that a successful parse has to write the result, even
        // when that result is kNone.
        ModifierKeys got = 99;
        std::string error;
        // An empty error in the table stands for success, so the expected return value comes from
        // its first character.
        EXPECT_EQ(parseMods(c.token, got, error), c.error[0] == 0) << c.token;
        EXPECT_EQ(error, c.error) << c.token;
        // The mask is compared after a success only; what a failed parse leaves in got is not laid
        // down here.
        if (c.error[0] == 0) {
            EXPECT_EQ(got, c.mods) << c.token;
        }
    }
    // No button word means the left button, while an unknown word gives None. That difference lets
    // a command refuse "MOUSE_DOWN 10 20 ctrl" instead of pressing a default button.
    EXPECT_EQ(parseButton(""), MouseButton::Left);
    EXPECT_EQ(parseButton("RIGHT"), MouseButton::Right);
    EXPECT_EQ(parseButton("middle"), MouseButton::Middle);
    EXPECT_EQ(parseButton("ctrl"), MouseButton::None);
    struct Case {
        const char* token;
        int key;
    };
    // The numbers pin the key codes. Letters ignore case and run on from 69, so z is 69 + 25 = 94;
    // digits run from 59, so 9 is 68. The names ~, ` and tilde share code 36. Unknown names such
    // as pgup or f13, and the empty name, give 0.
    const Case keys[] = {{"a", 69},      {"A", 69},     {"z", 94},      {"0", 59},     {"9", 68},
                         {"+", 26},      {"~", 36},     {"`", 36},      {"\\", 35},    {"'", 31},
                         {"esc", 10},    {"Return", 11}, {"space", 13},  {"pagedown", 24}, {"F5", 41},
                         {"f12", 48},    {"f13", 0},    {"pgup", 0},    {"", 0},       {"tilde", 36}};
    for (const Case& c : keys) EXPECT_EQ(keyCode(parseKey(c.token)), c.key) << c.token;
    EXPECT_EQ(keyCharUnshiftedFromKey(Key::B), 'b');
    EXPECT_EQ(keyCharUnshiftedFromKey(Key::Digit3), '3');
    EXPECT_EQ(keyCharUnshiftedFromKey(Key::Space), ' ');
    EXPECT_EQ(keyCharUnshiftedFromKey(Key::Backquote), '`');
    // Keys that type no character give 0, which callers can tell from the blank of Key::Space.
    EXPECT_EQ(keyCharUnshiftedFromKey(Key::Enter), 0);
    EXPECT_EQ(keyCharUnshiftedFromKey(Key::F1), 0);
}

TEST_F(GUIDriverInputTest, MouseButtonsCarryButtonAndModifiers) {
    EXPECT_EQ(run("MOUSE_DOWN 10 20 right ctrl+shift"), "OK\n");
    run("MOUSE_UP 10 20 right ctrl+shift");
    run("MOUSE_DOWN 10 20 left super");
    // The release names neither button nor modifiers, so it falls back to the left button and
    // matches the press before it.
    run("MOUSE_UP 10 20");
    const auto downs = ofType(EventType::MouseDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0]->button, MouseButton::Right);
    EXPECT_EQ(downs[0]->modifierKeys, modifier::kSuper | modifier::kShift) << "Ctrl is the command key";
    EXPECT_EQ(downs[0]->targetX, 10);
    EXPECT_EQ(downs[0]->targetY, 20);
    EXPECT_EQ(downs[1]->button, MouseButton::Left);
    EXPECT_EQ(downs[1]->modifierKeys, modifier::kCtrl) << "the logo key";
}

TEST_F(GUIDriverInputTest, KeysCarryTheModifiersALinuxUserNames) {
    // Key events go to the focused widget, so without this step the hook would have no key to
    // record.
    ZRWidget::setFocusedWidget(target, 0);
    run("KEY_PRESS z ctrl");
    run("KEY_PRESS i ctrl+shift");
    run("KEY_PRESS z super");
    run("KEY_CHAR x alt");
    const auto downs = ofType(EventType::KeyDown);
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0]->modifierKeys, modifier::kSuper) << "undo on Linux is Ctrl+Z";
    EXPECT_EQ(downs[1]->modifierKeys, modifier::kSuper | modifier::kShift);
    EXPECT_EQ(downs[2]->modifierKeys, modifier::kCtrl);
    const auto chars = ofType(EventType::KeyChar);
    ASSERT_FALSE(chars.empty());
    // The last character is the one from KEY_CHAR, however many the key presses before it may have
    // produced themselves.
    EXPECT_EQ(chars.back()->modifierKeys, modifier::kAlt);
}

// A modifier that would be dropped is an error, and nothing of the command
// is injected.
TEST_F(GUIDriverInputTest, BadModifiersAndButtonsAreAnsweredAndInjectNothing) {
    ZRWidget::setFocusedWidget(target, 0);
    struct Case {
        const char* line;
        const char* answer;
    };
    // The word after the coordinates is read as the button, so a lone ctrl there is an unknown
    // button, not a modifier. Blanks and tabs at the end of the line are cut from the message:
    // "super shift \t" is answered as "super shift".
    const Case cases[] = {
        {"KEY_PRESS i super shift \t", "ERROR modifiers are one word joined by + or |: super shift\n"},
        {"KEY_DOWN z control", "ERROR unknown modifier: \"control\" in control\n"},
        {"KEY_UP z ctrl+", "ERROR unknown modifier: \"\" in ctrl+\n"},
        {"KEY_CHAR a shift alt", "ERROR modifiers are one word joined by + or |: shift alt\n"},
        {"MOUSE_DOWN 10 20 ctrl", "ERROR unknown button: ctrl\n"},
        {"MOUSE_CLICK 10 20 left ctrl shift", "ERROR modifiers are one word joined by + or |: ctrl shift\n"},
        {"MOUSE_DOUBLE_CLICK 10 20 right hyper", "ERROR unknown modifier: \"hyper\" in hyper\n"},
        {"MOUSE_UP 10 20 left option", "ERROR unknown modifier: \"option\" in option\n"},
        {"MOUSE_MOVE 10 20 ctrl+cmd+win", "ERROR unknown modifier: \"win\" in ctrl+cmd+win\n"},
        {"MOUSE_WHEEL 10 20 0 1 shift ctrl", "ERROR modifiers are one word joined by + or |: shift ctrl\n"},
        {"TOUCH_DOWN 10 20 1 fn", "ERROR unknown modifier: \"fn\" in fn\n"},
        {"TOUCH_MOVE 10 20 1 alt shift", "ERROR modifiers are one word joined by + or |: alt shift\n"},
        {"TOUCH_UP 10 20 1 ctrl|", "ERROR unknown modifier: \"\" in ctrl|\n"},
    };
    // Each command is followed by a frame, so anything it injected would have reached seen by the
    // time the loop below looks.
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.answer) << c.line;
    for (const WidgetEvent& e : seen) ADD_FAILURE() << "injected: " << eventName(e.type);
    EXPECT_FALSE(driver.isPointerKnown()) << "no mouse command went through";
}

TEST_F(GUIDriverInputTest, DoubleClickCountsAsOne) {
    run("MOUSE_DOUBLE_CLICK 50 50");
    const auto downs = ofType(EventType::MouseDown);
    // Both presses are buffered by one command and delivered in one frame.
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs.back()->count, 2) << "the second press in one frame is a double click";
}

TEST_F(GUIDriverInputTest, PointerLookFollowsPressAndRelease) {
    run("MOUSE_DOWN 30 40");
    EXPECT_TRUE(driver.isPointerKnown());
    EXPECT_EQ(driver.getPointerPos(), qk::Vec2T<int>(30, 40));
    run("MOUSE_UP 30 40");
    run("MOUSE_CLICK 35 45");
    EXPECT_EQ(driver.getPointerPos(), qk::Vec2T<int>(35, 45));
}

TEST_F(GUIDriverInputTest, KeysReachTheTextWidgetThatHadFocus) {
    ZRWidget::setFocusedWidget(target, 0);
    // Taking the focus from the window clears the focused widget, which sets up the case of a key
    // arriving with nothing focused.
    io().invokePlatformWindowFocusChanged(vp, false);
    frame();
    ASSERT_EQ(ZRWidget::getFocusedWidget(), nullptr) << "the window lost focus";
    EXPECT_EQ(run("KEY_PRESS a"), "OK\n");
    EXPECT_EQ(ZRWidget::getFocusedWidget(), target) << "the text focus step refocuses the last text widget";
    run("KEY_PRESS A shift");
    run("KEY_DOWN F5");
    const auto downs = ofType(EventType::KeyDown);
    // Three, because the press that brings the focus back must itself be delivered and not be used
    // up by refocusing.
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0]->key, Key::A);
    // The capital letter names the same key; the shift comes from the modifier word alone.
    EXPECT_EQ(downs[1]->key, Key::A);
    EXPECT_EQ(keyCode(downs[2]->key), 41);
    EXPECT_EQ(run("KEY_PRESS pgup"), "ERROR unknown key: pgup\n");
    EXPECT_EQ(run("KEY_UP"), "ERROR unknown key: \n");
}

TEST_F(GUIDriverInputTest, CharactersAndTypedText) {
    ZRWidget::setFocusedWidget(target, 0);
    // A number of two digits is read as a character code, so 65 types A, while the single digit 6
    // on the next line types itself.
    run("KEY_CHAR 65");
    run("KEY_CHAR 6");
    EXPECT_EQ(typed(), "A6");
    seen.clear();
    // Two bytes make one character: 0xC3 gives 3 and 0xA9 gives 41, so the code is 3 * 64 + 41 =
    // 233, or 0xE9.
    run("KEY_CHAR \xc3\xa9");
    ASSERT_EQ(ofType(EventType::KeyChar).size(), 1u);
    EXPECT_EQ(ofType(EventType::KeyChar)[0]->character, 0xE9);
    seen.clear();
    EXPECT_EQ(run("TYPE  \thello world "), "OK\n");
    EXPECT_EQ(typed(), "hello world ") << "blanks after the word are skipped, the others typed";
    seen.clear();
    EXPECT_EQ(run("TYPE   "), "OK\n");
    EXPECT_TRUE(ofType(EventType::KeyChar).empty());
    // The literal is split because b is a hex digit: written in one piece, \xffb would be read as
    // a single escape.
    run("TYPE a\xff" "b");
    EXPECT_EQ(typed(), "ab") << "an invalid byte is skipped";
}

TEST_F(GUIDriverInputTest, PanStepsAreBounded) {
    struct Case {
        const char* line;
        const char* answer;
        // The pan's buffered events: start, the moves merged, release.
        size_t events;
        // The merged move's total. 10 units in 3 steps arrive as 9, which is 3 whole units a step;
        // 2000 in 1000 steps arrive in full, at 2 a step.
        float moved;
    };
    const Case cases[] = {
        {"TOUCHPAD_PAN 100 100 10 0 3", "OK\n", 3, 9.0f},
        {"TOUCHPAD_PAN 100 100 2000 0 1000 1", "OK\n", 3, 2000.0f},
        {"TOUCHPAD_PAN 100 100 1000 0 1001 1", "ERROR too many steps: 1001 (at most 1000)\n", 0, 0.0f},
        {"TOUCHPAD_PAN 600 300 5 5 2000000000 1", "ERROR too many steps: 2000000000 (at most 1000)\n", 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The base run draws no frame, so the pan's events still lie in the buffer to be counted.
        EXPECT_EQ(DriverFixture::run(c.line), c.answer);
        const std::vector<InputEvent>& events = io().bufferedEvents();
        ASSERT_EQ(events.size(), c.events);
        // A refused pan buffers nothing, so events[1] exists only in the accepted cases.
        if (c.events == 3) {
            EXPECT_EQ(events[1].kind, InputEvent::PanMove);
            EXPECT_FLOAT_EQ(events[1].delta.x, c.moved);
        }
        // Empties the buffer for the next case, whose count would otherwise include these events.
        // The reference to the buffer is not used after this.
        frame();
    }
}

TEST_F(GUIDriverInputTest, TouchesAndPansAnswerOk) {
    // The touch and pan commands take zero and negative numbers, TOUCH_CANCEL works with or
    // without a number, and a pan move or release is answered OK even ahead of PAN_START.
    for (const char* line : {"TOUCH_DOWN 5 5 3", "TOUCH_MOVE 6 6 3", "TOUCH_UP 6 6 3", "TOUCH_CANCEL",
                             "TOUCH_CANCEL 3", "TOUCHPAD_PAN 100 100 -7 0 2 0", "TOUCHPAD_PAN_MOVE 1 1",
                             "TOUCHPAD_PAN_RELEASE", "TOUCHPAD_PAN_START 1 2", "MOUSE_WHEEL 10 10 0 -1.5"})
        EXPECT_EQ(run(line), "OK\n") << line;
    EXPECT_FALSE(ofType(EventType::TouchDown).empty());
}

} // namespace
} // namespace zr::test
