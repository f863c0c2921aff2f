#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/input.h"
#include "detached/linux/xi_pointer.h"
#include "recording_app.h"
#include "x_server.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#undef None

namespace detached {
namespace {

using Lines = std::vector<std::string>;

constexpr int kWidth = 200, kHeight = 150;
// Without a window manager the window stays where it was put: centred.
constexpr int kLeft = (1280 - kWidth) / 2, kTop = (1024 - kHeight) / 2;

// One window of ours, and a second client that drives the server's input
// devices through XTest as a user would.
class InputTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        context = std::make_unique<Context>(test::XServer::shared().display(), nullptr);
        ASSERT_TRUE(context->isValid());
        user = XOpenDisplay(test::XServer::shared().display());
        ASSERT_NE(user, nullptr);
        inputInit();
        handle = context->openWindow(kWidth, kHeight, nullptr);
        ASSERT_EQ(handle, 0);
        context->syncAndPumpXEvents();
        moveTo(kLeft + 10, kTop + 20);
        drain();
    }
    void TearDown() override {
        moveTo(0, 0);
        inputShutdown();
        context.reset();
        if (user)
            XCloseDisplay(user);
    }

public:
    void moveTo(int x, int y) { XTestFakeMotionEvent(user, 0, x, y, CurrentTime); }
    void key(int evdevCode, bool down) { XTestFakeKeyEvent(user, unsigned(evdevCode + 8), down, CurrentTime); }
    void button(unsigned b, bool down) { XTestFakeButtonEvent(user, b, down, CurrentTime); }
    // Locks the keyboard's layout group, as a group switch key does.
    void lockGroup(unsigned group) {
        XkbLockGroup(user, XkbUseCoreKbd, group);
        XSync(user, False);
    }

    // Everything the fake input caused, as the app thread would receive it.
    Lines drain() {
        XSync(user, False);
        context->syncAndPumpXEvents();
        app.lines.clear();
        WindowState state;
        for (int batch = 0; batch < 100; ++batch) {
            const size_t before = app.heard();
            exitTaken = processWindowEvents(&app, state, 0) || exitTaken;
            if (app.heard() == before && !exitTaken)
                break;
            if (exitTaken)
                break;
        }
        return app.lines;
    }

    bool exitTaken = false;

protected:
    std::unique_ptr<Context> context;
    Display* user = nullptr;
    WindowHandle handle = kNoWindow;
    test::RecordingApp app;
};

// Pointer and keys as a user would give them, and the records they must
// become, on whichever path the server offers.
void expectFakeInputBecomesRecords(InputTranslation& t);

TEST_F(InputTranslation, FakeInputBecomesRecords) {
    expectFakeInputBecomesRecords(*this);
}

// The same input through the core events that a server without XInput 2 gives.
class CorePointerTranslation : public InputTranslation {
protected:
    void SetUp() override {
        XiPointer::setAllowed(false);
        InputTranslation::SetUp();
    }
    void TearDown() override {
        InputTranslation::TearDown();
        XiPointer::setAllowed(true);
    }
};

TEST_F(CorePointerTranslation, FakeInputBecomesRecords) {
    expectFakeInputBecomesRecords(*this);
}

void expectFakeInputBecomesRecords(InputTranslation& t) {
    struct Step {
        const char* what;
        void (*act)(InputTranslation&);
        Lines lines;
    };
    const Step steps[] = {
        {"move", [](InputTranslation& t) { t.moveTo(kLeft + 30, kTop + 40); },
         {"move 0 30,40 wheel 0.0,0.0 m=0"}},
        {"shift and a",
         [](InputTranslation& t) {
             t.key(KEY_LEFTSHIFT, true);
             t.key(KEY_A, true);
             t.key(KEY_A, false);
             t.key(KEY_LEFTSHIFT, false);
         },
         {"key 0 LeftShift m=0 down ch=0 un=0 phys=None", "key 0 KeyA m=30 down ch=65 un=97 phys=KeyA", "text 0 A",
          "key 0 KeyA m=30 up ch=65 un=97 phys=KeyA", "key 0 LeftShift m=30 up ch=0 un=0 phys=None"}},
        {"keys that type no text",
         [](InputTranslation& t) {
             for (int code : {KEY_RIGHT, KEY_ENTER, KEY_BACKSPACE}) {
                 t.key(code, true);
                 t.key(code, false);
             }
         },
         {"key 0 Right m=0 down ch=0 un=0 phys=None", "key 0 Right m=0 up ch=0 un=0 phys=None",
          "key 0 Return m=0 down ch=13 un=13 phys=None", "key 0 Return m=0 up ch=13 un=13 phys=None",
          "key 0 Backspace m=0 down ch=8 un=8 phys=None", "key 0 Backspace m=0 up ch=8 un=8 phys=None"}},
        // Ctrl is the command key: it comes as the Super key and bits, and
        // the logo key as the Ctrl key and bits.
        {"ctrl and a click",
         [](InputTranslation& t) {
             t.key(KEY_LEFTCTRL, true);
             t.button(1, true);
             t.button(1, false);
             t.key(KEY_LEFTCTRL, false);
         },
         {"key 0 LeftSuper m=0 down ch=0 un=0 phys=None", "move 0 30,40 wheel 0.0,0.0 m=c0",
          "button 0 30,40 b=1 down m=c0", "move 0 30,40 wheel 0.0,0.0 m=c0", "button 0 30,40 b=1 up m=c0",
          "key 0 LeftSuper m=c0 up ch=0 un=0 phys=None"}},
        {"logo key and a middle click",
         [](InputTranslation& t) {
             t.key(KEY_LEFTMETA, true);
             t.button(2, true);
             t.button(2, false);
             t.key(KEY_LEFTMETA, false);
         },
         {"key 0 LeftCtrl m=0 down ch=0 un=0 phys=None", "move 0 30,40 wheel 0.0,0.0 m=c",
          "button 0 30,40 b=2 down m=c", "move 0 30,40 wheel 0.0,0.0 m=c", "button 0 30,40 b=2 up m=c",
          "key 0 LeftCtrl m=c up ch=0 un=0 phys=None"}},
        {"right button", [](InputTranslation& t) { t.button(3, true); t.button(3, false); },
         {"move 0 30,40 wheel 0.0,0.0 m=0", "button 0 30,40 b=3 down m=0", "move 0 30,40 wheel 0.0,0.0 m=0",
          "button 0 30,40 b=3 up m=0"}},
        {"wheel up twice and once to the left",
         [](InputTranslation& t) {
             for (unsigned b : {4u, 4u, 6u}) {
                 t.button(b, true);
                 t.button(b, false);
             }
         },
         {"move 0 30,40 wheel 0.0,0.1 m=0", "move 0 30,40 wheel 0.0,0.2 m=0", "move 0 30,40 wheel -0.1,0.2 m=0"}},
        {"drag out of the window",
         [](InputTranslation& t) {
             t.button(1, true);
             t.moveTo(kLeft - 5, kTop + 40);
             t.button(1, false);
         },
         {"move 0 30,40 wheel -0.1,0.2 m=0", "button 0 30,40 b=1 down m=0", "leave 0",
          "move 0 -5,40 wheel -0.1,0.2 m=0", "move 0 -5,40 wheel -0.1,0.2 m=0", "button 0 -5,40 b=1 up m=0"}},
        {"moves outside without a button", [](InputTranslation& t) { t.moveTo(kLeft - 20, kTop + 40); }, {}},
        {"a key without a key, then Insert", [](InputTranslation& t) {
             t.moveTo(kLeft + 30, kTop + 40);
             // Twice, so that the lock ends where it began.
             for (int i = 0; i < 2; ++i) {
                 t.key(KEY_CAPSLOCK, true);
                 t.key(KEY_CAPSLOCK, false);
             }
             t.key(KEY_INSERT, true);
             t.key(KEY_INSERT, false);
         },
         {"move 0 30,40 wheel -0.1,0.2 m=0", "key 0 Insert m=0 down ch=0 un=0 phys=None",
          "key 0 Insert m=0 up ch=0 un=0 phys=None"}},
    };
    for (const Step& step : steps) {
        step.act(t);
        EXPECT_EQ(t.drain(), step.lines) << step.what;
    }
    EXPECT_FALSE(t.exitTaken);
}

TEST_F(InputTranslation, HeldKeyRepeatsAsPressesMarkedRepeat) {
    Lines lines;
    {
        // The test's server repeats no key but here, with a short delay;
        // the test waits for repeats to arrive, not for time.
        const test::KeyRepeat repeating(user, 1, 1);
        ASSERT_TRUE(repeating.isOn());
        key(KEY_B, true);
        XSync(user, False);
        int repeats = 0;
        for (int round = 0; round < 1000 && repeats < 2; ++round) {
            pollfd fd{ConnectionNumber(context->getDisplay()), POLLIN, 0};
            ::poll(&fd, 1, 100);
            for (const std::string& line : drain()) {
                lines.push_back(line);
                repeats += line.find("repeat") != std::string::npos;
            }
        }
        key(KEY_B, false);
    }
    for (const std::string& line : drain())
        lines.push_back(line);
    // Every press, first or repeated, types its text.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "key 0 KeyB m=0 down ch=98 un=98 phys=KeyB");
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i], i % 2 ? "text 0 b" : "key 0 KeyB m=0 down repeat ch=98 un=98 phys=KeyB");
    EXPECT_EQ(lines.back(), "key 0 KeyB m=0 up ch=98 un=98 phys=KeyB");
}

TEST_F(InputTranslation, ControlQAsksTheAppThreadToExit) {
    key(KEY_LEFTCTRL, true);
    key(KEY_Q, true);
    key(KEY_Q, false);
    key(KEY_LEFTCTRL, false);
    EXPECT_EQ(drain(), Lines{"key 0 LeftSuper m=0 down ch=0 un=0 phys=None"});
    EXPECT_TRUE(exitTaken);
}

TEST_F(InputTranslation, KeyboardLayoutChangeOnTheServerIsFollowed) {
    EXPECT_EQ(keyLayoutChar(Key::KeyA), uint32_t('a'));
    test::KeyboardLayout layout(test::XServer::shared());
    ASSERT_TRUE(layout.set("fr"));
    key(KEY_A, true);
    key(KEY_A, false);
    EXPECT_EQ(drain(), (Lines{"key 0 KeyQ m=0 down ch=113 un=113 phys=KeyA", "text 0 q",
                              "key 0 KeyQ m=0 up ch=113 un=113 phys=KeyA"}));
    EXPECT_EQ(keyLayoutChar(Key::KeyA), uint32_t('q'));
}

// The layout named third in the rule names on the root window.
std::string namedLayout(Display* display) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_XKB_RULES_NAMES", False), 0, 1024,
                       False, XA_STRING, &type, &format, &count, &after, &data);
    std::string layout;
    const char* text = reinterpret_cast<const char*>(data);
    for (unsigned long i = 0, field = 0; data && i < count; ++i, ++field) {
        const std::string name(text + i);
        if (field == 2)
            layout = name;
        i += name.size();
    }
    if (data)
        XFree(data);
    return layout;
}

// A keymap loaded whole by xkbcomp leaves the rule names on the root window
// as they were ("us" here), and xmodmap changes single keys: keys are named
// from the keymap the server holds, whatever the names say. On AZERTY the
// key printed A (where the US Q is) is Ctrl+A with Ctrl, and ends nothing.
// The note keys show that keymap's characters too.
TEST_F(InputTranslation, KeysAreNamedFromTheKeymapTheServerHolds) {
    struct Step {
        const char* what;
        bool (*load)(test::KeyboardLayout&);
        uint32_t atA;  // what the key where the US A is types
        int evdevCode;
        Lines lines;
    };
    const Step steps[] = {
        {"French by xkbcomp", [](test::KeyboardLayout& l) { return l.load("fr"); }, 'q', KEY_Q,
         {"key 0 LeftSuper m=0 down ch=0 un=0 phys=None", "key 0 KeyA m=c0 down ch=1 un=97 phys=KeyQ",
          "key 0 KeyA m=c0 up ch=1 un=97 phys=KeyQ", "key 0 LeftSuper m=c0 up ch=0 un=0 phys=None"}},
        {"German by xkbcomp", [](test::KeyboardLayout& l) { return l.load("de"); }, 'a', KEY_Y,
         {"key 0 LeftSuper m=0 down ch=0 un=0 phys=None", "key 0 KeyZ m=c0 down ch=26 un=122 phys=KeyY",
          "key 0 KeyZ m=c0 up ch=26 un=122 phys=KeyY", "key 0 LeftSuper m=c0 up ch=0 un=0 phys=None"}},
        {"Russian by xkbcomp", [](test::KeyboardLayout& l) { return l.load("ru"); }, 0x444, KEY_A,
         {"key 0 LeftSuper m=0 down ch=0 un=0 phys=None", "key 0 None m=c0 down ch=1092 un=1092 phys=KeyA",
          "text 0 \xD1\x84", "key 0 None m=c0 up ch=1092 un=1092 phys=KeyA",
          "key 0 LeftSuper m=c0 up ch=0 un=0 phys=None"}},
        {"US with A and Q swapped by xmodmap",
         [](test::KeyboardLayout& l) {
             return l.set("us") && l.remap({"keycode 24 = a A", "keycode 38 = q Q"});
         },
         'q', KEY_Q,
         {"key 0 LeftSuper m=0 down ch=0 un=0 phys=None", "key 0 KeyA m=c0 down ch=1 un=97 phys=KeyQ",
          "key 0 KeyA m=c0 up ch=1 un=97 phys=KeyQ", "key 0 LeftSuper m=c0 up ch=0 un=0 phys=None"}},
    };
    test::KeyboardLayout layout(test::XServer::shared());
    for (const Step& step : steps) {
        ASSERT_TRUE(step.load(layout)) << step.what;
        ASSERT_EQ(namedLayout(user), "us") << step.what;
        drain();
        EXPECT_EQ(keyLayoutChar(Key::KeyA), step.atA) << step.what;
        key(KEY_LEFTCTRL, true);
        key(step.evdevCode, true);
        key(step.evdevCode, false);
        key(KEY_LEFTCTRL, false);
        EXPECT_EQ(drain(), step.lines) << step.what;
        EXPECT_FALSE(exitTaken) << step.what;
    }
}

// The note keys show what the layout group types at each place: a group
// switched between keys is the one they show, before any key is pressed.
TEST_F(InputTranslation, TheLayoutGroupIsFollowedBetweenKeys) {
    test::KeyboardLayout layout(test::XServer::shared());
    ASSERT_TRUE(layout.set("us,ru"));
    drain();
    lockGroup(1);
    drain();
    EXPECT_EQ(keyLayoutChar(Key::KeyA), 0x444u);
    lockGroup(0);
    drain();
    EXPECT_EQ(keyLayoutChar(Key::KeyA), uint32_t('a'));
}

// Keys of a layout group without Latin letters reach the app thread with
// their place (and, where another group has a Latin letter there, with its
// key), and a key held while the group changes is released as the key it
// was pressed as.
TEST_F(InputTranslation, KeysOfEveryLayoutGroupArriveWithTheirPlace) {
    struct Step {
        const char* layout;  // null: the one before
        const char* what;
        void (*act)(InputTranslation&);
        Lines lines;
    };
    const Step steps[] = {
        {"ru", "a Cyrillic letter alone",
         [](InputTranslation& t) {
             t.key(KEY_A, true);
             t.key(KEY_A, false);
         },
         {"key 0 None m=0 down ch=1092 un=1092 phys=KeyA", "text 0 \xD1\x84",
          "key 0 None m=0 up ch=1092 un=1092 phys=KeyA"}},
        {"us,ru", "the same in the Russian group",
         [](InputTranslation& t) {
             t.lockGroup(1);
             t.key(KEY_A, true);
             t.key(KEY_A, false);
         },
         {"key 0 KeyA m=0 down ch=1092 un=1092 phys=KeyA", "text 0 \xD1\x84",
          "key 0 KeyA m=0 up ch=1092 un=1092 phys=KeyA"}},
        {nullptr, "Ctrl+C there, which types nothing",
         [](InputTranslation& t) {
             t.key(KEY_LEFTCTRL, true);
             t.key(KEY_C, true);
             t.key(KEY_C, false);
             t.key(KEY_LEFTCTRL, false);
         },
         {"key 0 LeftSuper m=0 down ch=0 un=0 phys=None", "key 0 KeyC m=c0 down ch=3 un=1089 phys=KeyC",
          "key 0 KeyC m=c0 up ch=3 un=1089 phys=KeyC", "key 0 LeftSuper m=c0 up ch=0 un=0 phys=None"}},
        {nullptr, "F held in the US group, released in the Russian one",
         [](InputTranslation& t) {
             t.lockGroup(0);
             t.key(KEY_F, true);
             t.lockGroup(1);
             t.key(KEY_F, false);
         },
         {"key 0 KeyF m=0 down ch=102 un=102 phys=KeyF", "text 0 f", "key 0 KeyF m=0 up ch=1072 un=1072 phys=KeyF"}},
        {"us,fr", "A held in the US group, released as the French Q",
         [](InputTranslation& t) {
             t.lockGroup(0);
             t.key(KEY_A, true);
             t.lockGroup(1);
             t.key(KEY_A, false);
             t.key(KEY_A, true);
             t.key(KEY_A, false);
         },
         {"key 0 KeyA m=0 down ch=97 un=97 phys=KeyA", "text 0 a", "key 0 KeyA m=0 up ch=113 un=113 phys=KeyA",
          "key 0 KeyQ m=0 down ch=113 un=113 phys=KeyA", "text 0 q", "key 0 KeyQ m=0 up ch=113 un=113 phys=KeyA"}},
    };
    test::KeyboardLayout layout(test::XServer::shared());
    for (const Step& step : steps) {
        if (step.layout) {
            lockGroup(0);
            ASSERT_TRUE(layout.set(step.layout)) << step.layout;
            drain();
        }
        step.act(*this);
        EXPECT_EQ(drain(), step.lines) << step.what;
    }
    lockGroup(0);
}

} // namespace
} // namespace detached
