#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/input.h"
#include "detached/linux/text_input.h"
#include "recording_app.h"
#include "x_server.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef None

namespace detached {
namespace {

using Lines = std::vector<std::string>;

// One change of an input method's composition: a range of characters and
// what replaces it, as multibyte text, as wide characters, or nothing.
struct Draw {
    int first = 0;
    int length = 0;
    const char* text = nullptr;
    const wchar_t* wide = nullptr;
};

// The composition callbacks of a text input, called as an input method
// server would call them, and the marked text records they give.
class Composition : public ::testing::Test {
protected:
    void SetUp() override {
        // As the standalone program does at start: multibyte text is UTF-8.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        ASSERT_TRUE(test::XServer::shared().isRunning());
        context = std::make_unique<Context>(test::XServer::shared().display(), nullptr);
        ASSERT_TRUE(context->isValid());
        inputInit();
        input.open(context->getDisplay(), &context->eventQueue);
    }
    void TearDown() override {
        input.close();
        inputShutdown();
        context.reset();
    }

public:
    Lines draw(const Draw& d) {
        XIMText text{};
        XIMFeedback feedback[16] = {};
        text.feedback = feedback;
        if (d.wide) {
            text.encoding_is_wchar = True;
            text.length = static_cast<unsigned short>(std::wcslen(d.wide));
            text.string.wide_char = const_cast<wchar_t*>(d.wide);
        } else if (d.text) {
            text.length = static_cast<unsigned short>(std::mbstowcs(nullptr, d.text, 0));
            text.string.multi_byte = const_cast<char*>(d.text);
        }
        XIMPreeditDrawCallbackStruct call{};
        call.chg_first = d.first;
        call.chg_length = d.length;
        call.text = d.text || d.wide ? &text : nullptr;
        input.preeditDraw(0, call, context->eventQueue);
        return drain();
    }
    Lines done() {
        input.preeditDone(0, context->eventQueue);
        return drain();
    }
    // A key press of a letter, looked up without an input context.
    Lines press(KeySym sym) {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = context->getDisplay();
        event.xkey.keycode = XKeysymToKeycode(context->getDisplay(), sym);
        input.keyPressed(event, 0, context->eventQueue);
        return drain();
    }
    Lines drain() {
        WindowState state;
        return app.takeQueued(state);
    }

protected:
    std::unique_ptr<Context> context;
    TextInput input;
    test::RecordingApp app;
};

TEST_F(Composition, EachChangeOfTheCompositionIsPostedWhole) {
    struct Step {
        const char* what;
        Draw change;
        Lines lines;
    };
    input.preeditStart(0);
    const Step steps[] = {
        {"first character", {0, 0, "k"}, {"marked 0 [k]"}},
        {"replaced as the method converts it", {0, 1, "\xe3\x81\x8b"}, {"marked 0 [\xe3\x81\x8b]"}},
        {"wide characters appended", {1, 0, nullptr, L"\u3093\u3058"}, {"marked 0 [\xe3\x81\x8b\xe3\x82\x93\xe3\x81\x98]"}},
        {"a range deleted", {1, 1}, {"marked 0 [\xe3\x81\x8b\xe3\x81\x98]"}},
        {"a change of the caret alone", {1, 0}, {}},
        {"a range past the end is kept inside", {7, 3, "x"}, {"marked 0 [\xe3\x81\x8b\xe3\x81\x98x]"}},
        {"a negative start and a long range replace all", {-2, 100, "!"}, {"marked 0 [!]"}},
    };
    for (const Step& step : steps)
        EXPECT_EQ(draw(step.change), step.lines) << step.what;
    EXPECT_EQ(done(), Lines{"marked 0 []"});
    // Nothing is left to end.
    EXPECT_EQ(done(), Lines{});
}

TEST_F(Composition, CommittedTextEndsTheCompositionFirst) {
    input.preeditStart(0);
    draw({0, 0, "a"});
    EXPECT_EQ(press(XK_a), (Lines{"marked 0 []", "text 0 a"}));
    EXPECT_TRUE(input.markedText(0).empty());
    // Without a composition a commit is text alone.
    EXPECT_EQ(press(XK_b), Lines{"text 0 b"});
}

TEST_F(Composition, ANewCompositionStartsEmpty) {
    input.preeditStart(0);
    draw({0, 0, "ab"});
    input.preeditStart(0);
    EXPECT_EQ(draw({0, 0, "c"}), Lines{"marked 0 [c]"});
}

// A server that ends with a composition open leaves it in its field as
// typed text, once; the method's later words about it change nothing.
TEST_F(Composition, AServerThatEndsLeavesTheCompositionAsTypedText) {
    input.preeditStart(0);
    draw({0, 0, "\xe3\x81\x95"});
    input.serverEnded();
    EXPECT_EQ(drain(), (Lines{"marked 0 []", "text 0 \xe3\x81\x95"}));
    EXPECT_EQ(done(), Lines{});
    EXPECT_EQ(press(XK_b), Lines{"text 0 b"}) << "keys go on through Xlib's own method";
}

// The framework ended the composition itself (the focus left its field):
// the method's composition is dropped, and its end is not posted again.
TEST_F(Composition, ACompositionTheFrameworkEndedIsNotPostedAgain) {
    input.preeditStart(0);
    draw({0, 0, "\xe3\x81\x8b"});
    input.dropComposition(0);
    input.setFocus(0, true);
    EXPECT_TRUE(input.markedText(0).empty());
    EXPECT_EQ(drain(), Lines{"marked 0 []"}) << "the drop is told, once";
    EXPECT_EQ(done(), Lines{});
    EXPECT_EQ(draw({0, 1}), Lines{}) << "the method's own clearing changes nothing";
    EXPECT_EQ(draw({0, 0, "k"}), Lines{"marked 0 [k]"}) << "a new composition starts afresh";
}

// Keys of a window reach the method only while a widget that takes text
// has them there: with Xlib's own method, a dead key starts a composition
// in a text field and is a plain key elsewhere.
TEST(TextInputKeys, TheMethodHasTheKeysOnlyWhereTextIsTyped) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    ASSERT_TRUE(test::XServer::shared().isRunning());
    Display* display = XOpenDisplay(test::XServer::shared().display());
    ASSERT_NE(display, nullptr);
    // A spare keycode types the dead acute for this test.
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* map = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perCode);
    int spare = 0;
    for (int code = last; code >= first && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i) empty = empty && map[(code - first) * perCode + i] == NoSymbol;
        if (empty) spare = code;
    }
    XFree(map);
    ASSERT_NE(spare, 0);
    KeySym dead = XK_dead_acute;
    XChangeKeyboardMapping(display, spare, 1, &dead, 1);
    XMappingEvent changed{};
    changed.type = MappingNotify;
    changed.display = display;
    changed.request = MappingKeyboard;
    changed.first_keycode = spare;
    changed.count = 1;
    XRefreshKeyboardMapping(&changed);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XSync(display, False);

    setenv("XMODIFIERS", "@im=none", 1);
    TextInput input;
    input.open(display);
    input.attach(0, window);
    input.setFocus(0, true);
    const auto deadKeyTaken = [&] {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.keycode = unsigned(spare);
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        return input.filter(event);
    };
    EXPECT_FALSE(deadKeyTaken()) << "no widget takes text: the key is a key";
    input.setTakesText(0, true);
    EXPECT_TRUE(deadKeyTaken()) << "a text field: the method composes";
    input.setTakesText(0, false);
    EXPECT_FALSE(deadKeyTaken());
    input.close();
    unsetenv("XMODIFIERS");

    KeySym none = NoSymbol;
    XChangeKeyboardMapping(display, spare, 1, &none, 1);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

} // namespace
} // namespace detached
