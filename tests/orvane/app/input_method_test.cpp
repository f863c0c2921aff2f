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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <cstdio>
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

// orvane-app typing through the method: its session, its driver and the
// keys and clicks of a user, on the shared X server unless `display` names
// another.
struct TypingProgram {
    TypingProgram(const char* tag, InputMethodServer& method, const char* display = nullptr)
        : session(tag), driver(session), probe(display), method(method), display(display),
          name(zra::thisPlugin().descriptor().name) {}

    testing::AssertionResult start(bool withServer = false) {
        if (withServer && !session.startServer()) return testing::AssertionFailure() << "jackd did not start";
        if (!session.startApp(display, method.programEnvironment()) || !probe.waitForTitle(name, name))
            return testing::AssertionFailure() << "the program did not start";
        if (!waitForSettledLayout(driver, probe, name)) return testing::AssertionFailure() << session.app->log();
        return testing::AssertionSuccess();
    }
    std::string pick(const std::string& args) { return driver.send("PICK " + args); }
    std::string focused() { return driver.send("QUERY_FOCUSED"); }
    std::string focusedText() { return focusedTextOf(focused()); }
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
    testing::AssertionResult takesKeys(const char* what) {
        if (zrtest::within(kLimit, [&] { return focused().rfind("OK type=PmField ", 0) == 0; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << what << " does not take the keys: " << focused();
    }
    testing::AssertionResult openSaveDialog() {
        if (auto clicked = clickOn(pick("by=text val=SAVE")); !clicked) return clicked;
        return takesKeys("the save dialog");
    }
    testing::AssertionResult openBrowser() {
        if (auto clicked = clickOn(pick("by=type val=GlyphCap")); !clicked) return clicked;
        return takesKeys("the browser");
    }
    // The save dialog's `nth` text field, shown inside it (the browser
    // keeps fields of its own): NAME, the new tag, AUTHOR, COMMENT.
    std::string dialogField(int nth) {
        const std::string dialog = pick("by=class val=pm-dialog");
        const int left = number(dialog, "\"x\":"), top = number(dialog, "\"y\":");
        const int right = left + number(dialog, "\"w\":"), bottom = top + number(dialog, "\"h\":");
        for (int i = 0; i < 16; ++i) {
            const std::string field = pick("by=class val=pm-field nth=" + std::to_string(i));
            if (field.rfind("OK {", 0) != 0) break;
            const int x = number(field, "\"x\":"), y = number(field, "\"y\":");
            const bool inside = field.find("\"visible\":true") != std::string::npos && x >= left && y >= top &&
                                x < right && y < bottom;
            if (inside && nth-- == 0) return field;
        }
        return "ERROR no such field";
    }
    testing::AssertionResult clickAuthor() {
        const std::string before = focused();
        if (auto clicked = clickOn(dialogField(2)); !clicked) return clicked;
        if (zrtest::within(kLimit, [&] { return focused() != before; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "AUTHOR did not take the focus: " << focused();
    }
    std::string nameFieldText() { return textOf(dialogField(0)); }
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
    InputMethodServer& method;
    const char* display;
    std::string name;
};

std::string testName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

class OrvaneAppInputMethod : public ::testing::Test {
protected:
    OrvaneAppInputMethod() : folder(testName().c_str()), method(folder.path()), program(testName().c_str(), method) {}

    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        ASSERT_FALSE(folder.path().empty());
        ASSERT_TRUE(method.start());
    }
    void TearDown() override {
        if (program.session.app && program.session.app->isRunning()) {
            EXPECT_EQ(program.session.app->stop(), 0) << program.session.app->log();
        }
    }
    void type(const std::string& letters) { program.type(letters); }
    WindowProbe& probe() { return program.probe; }
    // A take of the GTK peer: its keys, then what its entries hold; no
    // answer when the peer stopped answering. GTK's XIM module asks the
    // server at each move of the caret and then waits; ibus's XIM server
    // may be waiting for GTK at the same moment, and both wait for ever.
    // Such a take is run again on a fresh peer, a few times at most.
    using GtkTake = std::function<std::optional<testing::AssertionResult>(GtkEntries&)>;
    testing::AssertionResult inGtk(const GtkTake& take) {
        std::string stuck;
        for (int attempt = 0; attempt < 4; ++attempt) {
            const std::string peerFolder = folder.path() + "/gtk" + std::to_string(attempt);
            std::filesystem::create_directories(peerFolder);
            GtkEntries gtk(peerFolder, method.programEnvironment(true));
            if (!gtk.waitShown()) return testing::AssertionFailure() << "the GTK peer did not show: " << gtk.log();
            if (std::optional<testing::AssertionResult> result = take(gtk)) return *result;
            stuck += gtk.log() + "--\n";
        }
        return testing::AssertionFailure() << "the GTK peer stopped answering in every take:\n" << stuck;
    }

    ScratchFolder folder;
    InputMethodServer method;
    TypingProgram program;
};

// The ordinary case the rest builds on: a composition shows in the field
// as it is typed and Enter commits it, in the save dialog as in GTK's entry.
TEST_F(OrvaneAppInputMethod, ACompositionShowsAsTypedAndEnterCommitsItAsInGtk) {
    EXPECT_TRUE(inGtk([&](GtkEntries& gtk) -> std::optional<testing::AssertionResult> {
        if (!gtk.click(probe(), 0) || gtk.type(probe(), {"s", "a", "k", "u", "r", "a"}) != nullptr) return {};
        if (!zrtest::within(kLimit, [&] { return gtk.preedit(0) == kSakura; }))
            return testing::AssertionFailure() << "composing: " << gtk.log();
        if (gtk.type(probe(), {"Return"}) != nullptr) return {};
        if (!zrtest::within(kLimit, [&] { return gtk.text(0) == kSakura; }))
            return testing::AssertionFailure() << "committed: " << gtk.log();
        return testing::AssertionSuccess();
    }));

    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.openSaveDialog());
    type("sakura");
    EXPECT_TRUE(program.holds(kSakura)) << "the composition shows";
    probe().pressKey("Return");
    EXPECT_TRUE(program.holds(kSakura)) << "committed";
    EXPECT_EQ(program.focused().rfind("OK type=PmField ", 0), 0u) << "Enter committed without saving";
    type("ka");
    probe().pressKey("Return");
    EXPECT_TRUE(program.holds(kSakura + kKa)) << "a second composition after the first";
}

// The longest run of pixels in one row of the box that differ between two
// captures of the window.
int longestChangedRun(const WindowProbe::Shot& a, const WindowProbe::Shot& b, int x, int y, int w, int h) {
    int longest = 0;
    for (int row = y; row < y + h; ++row)
        for (int col = x, run = 0; col < x + w; ++col) {
            run = a.at(col, row) != b.at(col, row) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return longest;
}

// A composition is drawn as marked text, underlined, and is no text yet for
// those who read the field: the browser's search filters on it once it is
// committed, not while it is composed.
TEST_F(OrvaneAppInputMethod, TheCompositionIsUnderlinedAndTheSearchWaitsForItsCommit) {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.openBrowser());
    const std::string field = program.focused();
    int fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_EQ(std::sscanf(field.c_str() + field.find("rect=") + 5, "%d,%d,%d,%d", &fx, &fy, &fw, &fh), 4) << field;
    const std::string everything = textOf(program.pick("by=class val=pm-status"));
    ASSERT_FALSE(everything.empty());
    type("sakura");
    ASSERT_TRUE(program.holds(kSakura));
    // The window shows the frame the field's state is in once two captures
    // agree in its rows (the caret's blink changes a column, not a row).
    const auto settledShot = [&] {
        WindowProbe::Shot last = probe().capture(program.name), now;
        zrtest::within(kLimit, [&] {
            now = probe().capture(program.name);
            const bool still = longestChangedRun(last, now, fx, fy, fw, fh) < 3;
            last = now;
            return still;
        });
        return now;
    };
    const WindowProbe::Shot composing = settledShot();
    EXPECT_EQ(textOf(program.pick("by=class val=pm-status")), everything) << "the search waits for the commit";
    probe().pressKey("Return");
    EXPECT_TRUE(zrtest::within(kLimit, [&] { return textOf(program.pick("by=class val=pm-status")) != everything; }))
        << "the committed text is searched for";
    // The same characters drawn in both: only the line under them differs.
    int underline = 0;
    zrtest::within(kLimit, [&] {
        return (underline = longestChangedRun(composing, probe().capture(program.name), fx, fy, fw, fh)) >= 20;
    });
    EXPECT_GE(underline, 20) << "an underline of the composition; " << program.shoot("underline");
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
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.openSaveDialog());
    std::string before;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        type("ka");
        probe().pressKey("Return");
        ASSERT_TRUE(program.holds(before + kKa));
        type(c.open);
        if (*c.open != '\0') {
            ASSERT_TRUE(program.holds(before + kKa + kSa)) << "composing";
        }
        ASSERT_TRUE(method.stop());
        type("xy");
        EXPECT_TRUE(program.holds(before + c.program)) << "typed without a server";
        ASSERT_TRUE(program.session.app->isRunning()) << program.session.app->log();

        ASSERT_TRUE(method.start());
        ASSERT_TRUE(program.waitUntilComposing(before + c.program));
        type("ki");
        EXPECT_TRUE(program.holds(before + c.program + kKi)) << "composing again";
        probe().pressKey("Return");
        before += c.program + kKi;
        ASSERT_TRUE(program.holds(before));
    }
}

// A focus change ends the composition in the field it was typed in, once:
// GTK's entry cancels it there (the method's own habit) and keeps what was
// committed; so does the save dialog, and the next field composes afresh.
TEST_F(OrvaneAppInputMethod, AFocusChangeEndsTheCompositionInItsFieldOnce) {
    EXPECT_TRUE(inGtk([&](GtkEntries& gtk) -> std::optional<testing::AssertionResult> {
        if (!gtk.click(probe(), 0) || gtk.type(probe(), {"k", "a", "Return", "s", "a", "k", "u", "r", "a"}) != nullptr)
            return {};
        if (!zrtest::within(kLimit, [&] { return gtk.preedit(0) == kSakura; }))
            return testing::AssertionFailure() << "composing: " << gtk.log();
        // The entry that loses the keys hears the composition's end first.
        if (!gtk.click(probe(), 1) || !zrtest::within(kLimit, [&] { return gtk.preedit(0).empty(); })) return {};
        if (gtk.text(0) != kKa || gtk.text(1) != "")
            return testing::AssertionFailure() << "the composition went elsewhere: " << gtk.log();
        return testing::AssertionSuccess();
    }));

    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.openSaveDialog());
    type("ka");
    probe().pressKey("Return");
    type("sakura");
    ASSERT_TRUE(program.holds(kKa + kSakura));
    ASSERT_TRUE(program.clickAuthor());
    EXPECT_TRUE(program.holds("")) << "AUTHOR starts empty";
    EXPECT_EQ(program.nameFieldText(), kKa) << "NAME keeps what was committed, not the composition";
    type("ki");
    EXPECT_TRUE(program.holds(kKi)) << "a composition of its own";
    probe().pressKey("Return");
    EXPECT_TRUE(program.holds(kKi)) << "AUTHOR gets only what was typed there";
    EXPECT_EQ(program.nameFieldText(), kKa);
}

// With the panel focused the note keys are keys, not text: A plays its
// note with the method active, and A and D build no composition that Enter
// in the search field would commit later. There the method composes.
TEST_F(OrvaneAppInputMethod, OnThePanelTheNoteKeysPlayAndComposeNothing) {
    if (!program.session.startServer()) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.session.joinTake()) << program.session.app->log();
    EXPECT_EQ(number(program.pick("by=type val=StripKeysToggle"), "\"value\":"), 1)
        << "the computer keyboard starts on";
    // The keys go where the pointer is: on the panel's edge, no control there.
    const WindowProbe::Shot window = probe().capture(program.name);
    probe().click(window.x + 4, window.y + 4);
    ASSERT_EQ(program.focused().find("type=PmField"), std::string::npos) << program.focused();
    probe().holdKey("a", true);
    EXPECT_TRUE(program.session.recordUntilHeard({}, 4800)) << "A plays its note";
    probe().holdKey("a", false);
    type("ad");
    ASSERT_TRUE(program.openBrowser());
    probe().pressKey("Return");
    type("ka");
    EXPECT_TRUE(program.holds(kKa)) << "the search field composes, after nothing from the panel";
    probe().pressKey("Return");
    EXPECT_TRUE(program.holds(kKa));
}

// A session's end: the program and the method's daemon are sent SIGTERM
// at once, and the X server ends after the daemon; or the method's server
// no longer answers at all (stopped) when the program is sent SIGTERM. The
// program ends either way, without waiting for the method.
TEST(OrvaneAppInputMethodEnd, TheProgramEndsWhateverStateTheMethodIsIn) {
    enum class Ending { TogetherWithTheDisplay, MethodNotAnswering };
    const struct {
        const char* name;
        Ending ending;
    } cases[] = {
        {"both ended at once, then the X server", Ending::TogetherWithTheDisplay},
        {"the method stopped, not answering", Ending::MethodNotAnswering},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        detached::test::XServer own("1024x768x24");
        ASSERT_TRUE(own.isRunning());
        ScratchFolder folder("im-end");
        InputMethodServer method(folder.path(), own.display());
        ASSERT_TRUE(method.start());
        TypingProgram program("im-end", method, own.display());
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.openSaveDialog());
        program.type("sa");
        ASSERT_TRUE(program.holds(kSa)) << "composing";
        AppProcess& app = *program.session.app;
        if (c.ending == Ending::TogetherWithTheDisplay) {
            ::kill(app.processId(), SIGTERM);
            method.terminate();
            EXPECT_GE(method.waitExit(60), 0) << method.log();
            program.probe.close();
            method.closeDisplay();
            own.kill();
            const int status = app.waitExit(60);
            EXPECT_GE(status, 0) << "the program ended: " << app.log();
            EXPECT_LT(status, 128) << "by its own exit: " << app.log();
        } else {
            const std::vector<pid_t> helpers = method.helpers();
            ASSERT_FALSE(helpers.empty());
            for (pid_t helper : helpers) ::kill(helper, SIGSTOP);
            ::kill(method.daemonId(), SIGSTOP);
            ::kill(app.processId(), SIGTERM);
            EXPECT_EQ(app.waitExit(60), 0) << "the program ended: " << app.log();
            for (pid_t helper : helpers) ::kill(helper, SIGCONT);
            ::kill(method.daemonId(), SIGCONT);
        }
    }
}

} // namespace
} // namespace orvane::e2e
