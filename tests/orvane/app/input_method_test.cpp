#include "app_session.h"
#include "driver_session.h"
#include "gtk_entries.h"
#include "input_method_server.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"

#include "support/bounded_wait.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// Japanese typed into orvane-app through a real input method, as a user
// with ibus types it: ibus-daemon with its XIM server and the Anthy engine
// in hiragana, real X key events through XTest, the fields' texts read back
// through the automation driver, and a GTK 3 window of two entries doing
// the same beside it where the desktop's habit decides. Romaji typed give
// a composition ("sakura" shows さくら, marked); Enter commits it.

namespace orvane::e2e {
namespace {

const std::string kA = "\xE3\x81\x82";                                   // あ
const std::string kSa = "\xE3\x81\x95";                                  // さ
const std::string kKa = "\xE3\x81\x8B";                                  // か
const std::string kKi = "\xE3\x81\x8D";                                  // き
const std::string kSakura = "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89";      // さくら
constexpr std::chrono::seconds kLimit{30};

std::string quoted(const std::string& text) { return testing::PrintToString(text); }

class OrvaneAppInputMethod : public ::testing::Test {
protected:
    OrvaneAppInputMethod()
        : session(::testing::UnitTest::GetInstance()->current_test_info()->name()), driver(session),
          method(session.home.path()), name(zra::thisPlugin().descriptor().name) {}

    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        ASSERT_FALSE(session.home.path().empty());
        ASSERT_TRUE(method.start());
    }
    void TearDown() override {
        if (session.app && session.app->isRunning()) {
            EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        }
    }
    testing::AssertionResult startProgram() {
        if (!session.startApp(nullptr, method.programEnvironment()) || !probe.waitForTitle(name, name))
            return testing::AssertionFailure() << "the program did not start";
        if (!waitForSettledLayout(driver, probe, name)) return testing::AssertionFailure() << session.app->log();
        return testing::AssertionSuccess();
    }

    std::string pick(const std::string& args) { return driver.send("PICK " + args); }
    std::string focused() { return driver.send("QUERY_FOCUSED"); }
    std::string focusedText() {
        const std::string answer = focused();
        const size_t from = answer.find(" text=\"");
        const size_t to = answer.rfind("\" value=");
        return from == std::string::npos || to == std::string::npos || to < from + 7
                   ? std::string("(none)")
                   : answer.substr(from + 7, to - from - 7);
    }
    // Waits until the focused field holds `want`; the assertion shows what it holds.
    testing::AssertionResult holds(const std::string& want) {
        std::string now;
        if (zrtest::within(kLimit, [&] { return (now = focusedText()) == want; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the field holds " << quoted(now) << ", not " << quoted(want) << "; "
                                           << shoot("holds");
    }
    void type(const std::string& letters) {
        for (char c : letters) {
            const char key[2] = {c, 0};
            probe.pressKey(key);
        }
    }
    testing::AssertionResult clickOn(const std::string& picked) { return clickOnPicked(probe, name, picked); }
    testing::AssertionResult openSaveDialog() {
        if (auto clicked = clickOn(pick("by=text val=SAVE")); !clicked) return clicked;
        if (!zrtest::within(kLimit, [&] { return focused().rfind("OK type=PmField ", 0) == 0; }))
            return testing::AssertionFailure() << "the save dialog does not take the keys: " << focused();
        return testing::AssertionSuccess();
    }
    // The save dialog's field after its name field, AUTHOR, by a click.
    testing::AssertionResult clickAuthor() {
        const std::string nameField = focused();
        for (int nth = 0; nth < 8; ++nth) {
            const std::string field = pick("by=type val=PmField nth=" + std::to_string(nth));
            if (field.rfind("OK {", 0) != 0) break;
            if (field.find("\"visible\":true") == std::string::npos) continue;
            // The tag field sits beside the name, the author below it.
            if (number(field, "\"y\":") <= number(pick("by=text val=AUTHOR"), "\"y\":")) continue;
            if (auto clicked = clickOn(field); !clicked) return clicked;
            if (zrtest::within(kLimit, [&] { return focused() != nameField; })) return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "no AUTHOR field took the focus: " << focused();
    }
    // A server just started is taken up in its own time; until then "a"
    // types a Latin letter, which is taken back. Once "a" composes あ, Esc
    // cancels it. The field holds `base` throughout.
    testing::AssertionResult waitUntilComposing(const std::string& base) {
        std::string now;
        const bool composing = zrtest::within(kLimit * 2, [&] {
            probe.pressKey("a");
            if (!zrtest::within(kLimit, [&] { return (now = focusedText()) != base; })) return false;
            probe.pressKey(now == base + kA ? "Escape" : "BackSpace");
            return zrtest::within(kLimit, [&] { return focusedText() == base; }) && now == base + kA;
        });
        if (composing) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no composition: the field held " << quoted(now) << "; " << shoot("back");
    }
    std::string shoot(const std::string& tag) {
        const std::string path = std::string(ORVANE_E2E_OUTPUT "/orvane-app-im-") + tag + ".png";
        return writePng(path, probe.capture(name)) ? "frame in " + path : "no frame";
    }

    AppSession session;
    DriverSession driver;
    WindowProbe probe;
    InputMethodServer method;
    std::string name;
};

// The ordinary case the rest builds on: a composition shows in the field
// as it is typed and Enter commits it, in the save dialog as in GTK's entry.
TEST_F(OrvaneAppInputMethod, ACompositionShowsAsTypedAndEnterCommitsItAsInGtk) {
    GtkEntries gtk(session.home.path(), method.programEnvironment(true));
    ASSERT_TRUE(gtk.waitShown()) << gtk.log();
    int x = 0, y = 0;
    gtk.centre(0, x, y);
    probe.click(x, y);
    type("sakura");
    EXPECT_TRUE(zrtest::within(kLimit, [&] { return gtk.preedit(0) == kSakura; })) << gtk.log();
    probe.pressKey("Return");
    EXPECT_TRUE(zrtest::within(kLimit, [&] { return gtk.text(0) == kSakura; })) << gtk.log();

    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(openSaveDialog());
    type("sakura");
    EXPECT_TRUE(holds(kSakura)) << "the composition shows";
    probe.pressKey("Return");
    EXPECT_TRUE(holds(kSakura)) << "committed";
    EXPECT_EQ(focused().rfind("OK type=PmField ", 0), 0u) << "Enter committed without saving: " << focused();
    type("ka");
    probe.pressKey("Return");
    EXPECT_TRUE(holds(kSakura + kKa)) << "a second composition after the first";
}

struct EndCase {
    const char* name;
    // Typed and left open when the server ends ("" for none).
    const char* open;
    // What the field then holds once "xy" is typed without a server.
    std::string program;
};

// The server ends (its daemon stopped) while the save dialog's field has
// the keys, with and without a composition open: the keys that follow type
// through Xlib's own method, an open composition stays in its field as
// typed text, once; the server started again is taken up, and composing
// works as before. GTK 3's entry is no reference here: its XIM module waits
// for the ending server's answer to a change of the composition's place
// and hangs in some takes.
TEST_F(OrvaneAppInputMethod, KeysGoOnWhenTheServerEndsAndComposeAgainWhenItReturns) {
    const EndCase cases[] = {
        {"no composition open", "", kKa + "xy"},
        {"a composition open", "sa", kKa + kSa + "xy"},
    };
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(openSaveDialog());
    std::string before;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        type("ka");
        probe.pressKey("Return");
        ASSERT_TRUE(holds(before + kKa));
        type(c.open);
        if (*c.open != '\0') {
            ASSERT_TRUE(holds(before + kKa + kSa)) << "composing";
        }
        ASSERT_TRUE(method.stop());
        type("xy");
        EXPECT_TRUE(holds(before + c.program)) << "typed without a server";
        ASSERT_TRUE(session.app->isRunning()) << session.app->log();

        ASSERT_TRUE(method.start());
        ASSERT_TRUE(waitUntilComposing(before + c.program));
        type("ki");
        EXPECT_TRUE(holds(before + c.program + kKi)) << "composing again";
        probe.pressKey("Return");
        before += c.program + kKi;
        ASSERT_TRUE(holds(before)) << "committed";
    }
}

} // namespace
} // namespace orvane::e2e
