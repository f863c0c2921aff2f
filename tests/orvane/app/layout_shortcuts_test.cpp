#include "app_session.h"
#include "child_process.h"
#include "driver_session.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <X11/Xlib.h>
// X.h's macros clash with names of GoogleTest's and of this file's.
#undef None
#undef Bool

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The editing shortcuts of orvane-app's text fields under the layouts users
// have, set with setxkbmap, with Caps Lock and Num Lock on, the keys given
// by key code through XTest as a keyboard gives them; and the same keys in
// a GTK 3 entry beside it (through the X input method, as the program
// types), the desktop's reference. Where another layout group has Latin
// letters (us,ru in its Russian group) Ctrl+A/C/V/X/Z are the shortcuts of
// those letters; on a layout with no Latin letters at all (ru alone) the
// letter is typed, as in GTK. Keymaps the rule names on the root window do
// not tell (loaded whole by xkbcomp, single keys changed by xmodmap) give
// the shortcuts of the keys they hold.

namespace orvane::e2e {
namespace {

// Keys pressed in order and released in reverse, by their kernel codes.
using Chord = std::vector<unsigned>;

// The keys a layout gives the shortcuts' letters on.
struct Letters {
    unsigned a, c, v, x, z;
};
constexpr Letters kUsLetters{KEY_A, KEY_C, KEY_V, KEY_X, KEY_Z}, kGermanLetters{KEY_A, KEY_C, KEY_V, KEY_X, KEY_Y},
                  kFrenchLetters{KEY_Q, KEY_C, KEY_V, KEY_X, KEY_W};

enum class Lock { None, Caps, Num };

// How the layout reaches the server: setxkbmap names it on the root window;
// xkbcomp loads its keymap and leaves the names ("us"); xmodmap swaps A and
// Q of the US layout.
enum class Loader { Setxkbmap, Xkbcomp, XmodmapSwap };
constexpr const char* kLoaderNames[] = {"setxkbmap", "xkbcomp", "xmodmap"};

struct Case {
    const char* layout;
    unsigned group;
    Lock lock;
    Letters letters;
    std::string typed; // what A, S and D type
    Loader loader = Loader::Setxkbmap;
};

// A step: its keys, and what the field holds after them.
struct Step {
    std::string what;
    std::vector<Chord> keys;
    std::string after;
    // What GTK 3's entry does otherwise: it has no undo, and Shift+Delete
    // without a selection leaves its text. The program's field only.
    bool fieldOnly = false;
    std::string clipboard = {}; // when not empty, what the clipboard then holds
};

std::string withoutFirstCharacter(const std::string& text) {
    size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    return text.substr(n);
}

// The shortcuts as every layout with Latin letters has them.
std::vector<Step> editingSteps(const Case& c) {
    const Letters& l = c.letters;
    const std::string t = c.typed, rest = withoutFirstCharacter(t + t);
    const unsigned ctrl = KEY_LEFTCTRL, shift = KEY_LEFTSHIFT;
    return {
        {"Ctrl+A, Ctrl+C, End, Ctrl+V", {{ctrl, l.a}, {ctrl, l.c}, {KEY_END}, {ctrl, l.v}}, t + t},
        {"Ctrl+A, Ctrl+X", {{ctrl, l.a}, {ctrl, l.x}}, ""},
        {"Ctrl+V", {{ctrl, l.v}}, t + t},
        {"Home, Delete", {{KEY_HOME}, {KEY_DELETE}}, rest},
        {"Ctrl+A, Ctrl+Insert, End, Shift+Insert", {{ctrl, l.a}, {ctrl, KEY_INSERT}, {KEY_END}, {shift, KEY_INSERT}},
         rest + rest},
        {"Ctrl+Z", {{ctrl, l.z}}, rest, true},
        {"Ctrl+Shift+Z", {{ctrl, shift, l.z}}, rest + rest, true},
    };
}

class OrvaneAppLayoutShortcuts : public ::testing::Test {
protected:
    OrvaneAppLayoutShortcuts()
        : session(::testing::UnitTest::GetInstance()->current_test_info()->name()), driver(session),
          layout(detached::test::XServer::shared()), name(zra::thisPlugin().descriptor().name) {}

    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        ASSERT_FALSE(session.home.path().empty());
        gtk = std::make_unique<detached::test::ChildProcess>(
            std::vector<std::string>{"env", "GTK_IM_MODULE=xim", "NO_AT_BRIDGE=1", "GDK_BACKEND=x11",
                                     ZRTEST_GTK_ENTRY_PEER, kGtkTitle},
            "", true);
        ASSERT_TRUE(gtk->isRunning());
        ASSERT_TRUE(probe.waitForTitle(kGtkTitle, kGtkTitle)) << "the GTK entry did not show";
        ASSERT_TRUE(session.startApp() && probe.waitForTitle(name, name)) << "the program did not start";
        ASSERT_TRUE(waitForSettledLayout(driver, probe, name)) << session.app->log();
        // The save dialog's name field takes the keys.
        ASSERT_TRUE(clickOnPicked(probe, name, driver.send("PICK by=text val=SAVE")));
        ASSERT_TRUE(zrtest::eventually([&] { return focused().rfind("OK type=PmField ", 0) == 0; })) << focused();
    }
    void TearDown() override {
        probe.lockGroup(0);
        if (gtk) gtk->stop();
        if (session.app && session.app->isRunning()) {
            EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        }
    }

    void press(const Chord& keys) {
        for (unsigned code : keys) probe.keyByCode(code + 8, true);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) probe.keyByCode(*it + 8, false);
    }
    std::string focused() { return driver.send("QUERY_FOCUSED"); }
    std::string fieldText() { return focusedTextOf(focused()); }
    // Waits (bounded) until the program's field holds `want`.
    // The program ended (a key read as Ctrl+Q, say), reaped or not.
    bool programEnded() const {
        std::ifstream stat("/proc/" + std::to_string(session.app->processId()) + "/stat");
        std::string pid, name, state;
        stat >> pid >> name >> state;
        return state.empty() || state == "Z";
    }
    testing::AssertionResult fieldHolds(const std::string& want) {
        std::string now;
        const auto settled = [&] { return programEnded() || (now = fieldText()) == want; };
        if (zrtest::eventually(settled) && now == want) return testing::AssertionSuccess();
        if (programEnded()) return testing::AssertionFailure() << "the program ended";
        return testing::AssertionFailure() << "the field holds " << testing::PrintToString(now) << ", not "
                                           << testing::PrintToString(want);
    }
    // Reads the GTK entry's reports (bounded) until it holds `want`.
    testing::AssertionResult gtkHolds(const std::string& want) {
        if (gtkReaches([&](const std::string& text) { return text == want; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the GTK entry holds " << testing::PrintToString(gtkText) << ", not "
                                           << testing::PrintToString(want);
    }
    // The same until its text is as `done` wants it.
    bool gtkReaches(const std::function<bool(const std::string&)>& done) {
        if (done(gtkText)) return true;
        for (std::string line = gtk->readLine(); !line.empty(); line = gtk->readLine()) {
            if (line.rfind("text=", 0) == 0) gtkText = line.substr(5);
            if (done(gtkText)) return true;
        }
        return false;
    }

    bool loadLayout(const Case& c) {
        switch (c.loader) {
        case Loader::Setxkbmap: return layout.set(c.layout);
        case Loader::Xkbcomp: return layout.load(c.layout);
        case Loader::XmodmapSwap: return layout.set(c.layout) && layout.remap({"keycode 24 = a A", "keycode 38 = q Q"});
        }
        return false;
    }
    static std::string clipboardText() {
        return detached::test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
    }
    // xclip owns the clipboard with nothing, so that what a step puts
    // there shows; it ends when a cut takes the clipboard from it.
    testing::AssertionResult emptyClipboard() {
        clipboardOwner = std::make_unique<detached::test::ChildProcess>(
            std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-i", "/dev/null"});
        const auto owned = [] {
            return !detached::test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"})
                        .empty() &&
                   clipboardText().empty();
        };
        if (!clipboardOwner->isRunning() || !zrtest::eventually(owned))
            return testing::AssertionFailure() << "xclip did not take the clipboard";
        return testing::AssertionSuccess();
    }
    static testing::AssertionResult clipboardHolds(const std::string& want) {
        std::string now;
        if (zrtest::eventually([&] { return (now = clipboardText()) == want; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the clipboard holds " << testing::PrintToString(now) << ", not "
                                           << testing::PrintToString(want);
    }

    // The case's layout and lock, its text typed into an emptied field, then
    // each step, first in the GTK entry, then in the program's field.
    void runCase(const Case& c, const std::vector<Step>& steps) {
        ASSERT_TRUE(loadLayout(c));
        probe.lockGroup(c.group);
        const unsigned lockKey = c.lock == Lock::Caps ? KEY_CAPSLOCK : c.lock == Lock::Num ? KEY_NUMLOCK : 0;
        if (lockKey != 0) press({lockKey});
        for (const bool inGtk : {true, false}) {
            SCOPED_TRACE(inGtk ? "the GTK entry" : "the program's field");
            ASSERT_TRUE(probe.focusWindow(inGtk ? kGtkTitle : name));
            const auto holds = [&](const std::string& want) { return inGtk ? gtkHolds(want) : fieldHolds(want); };
            press({KEY_HOME});
            press({KEY_LEFTSHIFT, KEY_END});
            press({KEY_BACKSPACE});
            ASSERT_TRUE(holds(""));
            for (unsigned key : {KEY_A, KEY_S, KEY_D}) press({key});
            ASSERT_TRUE(holds(c.typed)) << "typed";
            for (const Step& step : steps) {
                if (inGtk && step.fieldOnly) continue;
                if (!step.clipboard.empty()) {
                    ASSERT_TRUE(emptyClipboard()) << step.what;
                }
                for (const Chord& chord : step.keys) press(chord);
                EXPECT_TRUE(holds(step.after)) << step.what;
                ASSERT_TRUE(inGtk || !programEnded()) << step.what;
                if (!step.clipboard.empty()) {
                    EXPECT_TRUE(clipboardHolds(step.clipboard)) << step.what;
                }
            }
        }
        if (lockKey != 0) press({lockKey});
        probe.lockGroup(0);
    }

    static constexpr const char* kGtkTitle = "GTK entry beside orvane-app";
    AppSession session;
    DriverSession driver;
    WindowProbe probe;
    detached::test::KeyboardLayout layout;
    std::string name;
    std::unique_ptr<detached::test::ChildProcess> gtk;
    std::unique_ptr<detached::test::ChildProcess> clipboardOwner;
    std::string gtkText;
};

TEST_F(OrvaneAppLayoutShortcuts, ShortcutsOfLatinLayoutsWithTheLocks) {
    constexpr Letters german = kGermanLetters, french = kFrenchLetters;
    const Case cases[] = {
        {"us", 0, Lock::None, kUsLetters, "asd"},   {"us", 0, Lock::Caps, kUsLetters, "ASD"},
        {"us", 0, Lock::Num, kUsLetters, "asd"},    {"de", 0, Lock::None, german, "asd"},
        {"de", 0, Lock::Caps, german, "ASD"},       {"de", 0, Lock::Num, german, "asd"},
        {"fr", 0, Lock::None, french, "qsd"},       {"fr", 0, Lock::Caps, french, "QSD"},
        {"fr", 0, Lock::Num, french, "qsd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " lock " << int(c.lock));
        runCase(c, editingSteps(c));
    }
}

// Ctrl with the key printed A on AZERTY (where the US Q is) selects all and
// ends nothing; on the German keymap Ctrl+Z (where the US Y is) undoes.
TEST_F(OrvaneAppLayoutShortcuts, ShortcutsOfKeymapsTheRuleNamesDoNotTell) {
    constexpr Letters swapped{KEY_Q, KEY_C, KEY_V, KEY_X, KEY_Z};
    const Case cases[] = {
        {"fr", 0, Lock::None, kFrenchLetters, "qsd", Loader::Xkbcomp},
        {"de", 0, Lock::None, kGermanLetters, "asd", Loader::Xkbcomp},
        {"us", 0, Lock::None, swapped, "qsd", Loader::XmodmapSwap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " loaded by " << kLoaderNames[int(c.loader)]);
        std::vector<Step> steps = editingSteps(c);
        if (c.letters.z == KEY_Y) {
            // The German Y, where the US Z is, redoes.
            const std::string rest = withoutFirstCharacter(c.typed + c.typed);
            steps.push_back({"Ctrl+Z", {{KEY_LEFTCTRL, KEY_Y}}, rest, true});
            steps.push_back({"Ctrl+Y", {{KEY_LEFTCTRL, KEY_Z}}, rest + rest, true});
        }
        runCase(c, steps);
    }
}

// Shift+Delete, and the keypad's with Num Lock off, cut the selection;
// without one Shift+Delete deletes as Delete does (GTK 3's entry leaves
// its text then). Also in the Russian group of us,ru.
TEST_F(OrvaneAppLayoutShortcuts, ShiftDeleteCutsTheSelection) {
    const Case cases[] = {
        {"us", 0, Lock::None, kUsLetters, "asd"},
        {"us,ru", 1, Lock::None, kUsLetters, "\xD1\x84\xD1\x8B\xD0\xB2"},
    };
    const unsigned ctrl = KEY_LEFTCTRL, shift = KEY_LEFTSHIFT;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " group " << c.group);
        const std::vector<Step> steps = {
            {"Ctrl+A, Shift+Delete", {{ctrl, KEY_A}, {shift, KEY_DELETE}}, "", false, c.typed},
            {"Ctrl+V", {{ctrl, KEY_V}}, c.typed},
            {"Ctrl+A, Shift+KP_Delete", {{ctrl, KEY_A}, {shift, KEY_KPDOT}}, "", false, c.typed},
            {"Ctrl+V", {{ctrl, KEY_V}}, c.typed},
            {"Home, Shift+Delete", {{KEY_HOME}, {shift, KEY_DELETE}}, withoutFirstCharacter(c.typed), true},
        };
        runCase(c, steps);
    }
}

// Held, Ctrl+V pastes again at each of the server's repeats, in the GTK
// entry as in the program's field: a repeat is a press.
TEST_F(OrvaneAppLayoutShortcuts, AHeldCtrlVPastesAgainAtEachRepeatAsInGtk) {
    const std::string offer = session.home.path() + "/offer";
    std::ofstream(offer, std::ios::binary) << "ab";
    clipboardOwner = std::make_unique<detached::test::ChildProcess>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", offer});
    ASSERT_TRUE(clipboardHolds("ab"));
    // Whole copies of the offer only: no paste lands in pieces.
    const auto copies = [](const std::string& text) {
        if (text.empty() || text.size() % 2 != 0) return 0;
        for (size_t at = 0; at < text.size(); at += 2)
            if (text.compare(at, 2, "ab") != 0) return 0;
        return int(text.size() / 2);
    };
    const std::unique_ptr<Display, int (*)(Display*)> server(
        XOpenDisplay(detached::test::XServer::shared().display()), &XCloseDisplay);
    ASSERT_NE(server, nullptr);
    // Also in the Russian group of us,ru, where V types a Cyrillic letter.
    const Case layouts[] = {{"us", 0, Lock::None, kUsLetters, ""}, {"us,ru", 1, Lock::None, kUsLetters, ""}};
    for (const Case& layout : layouts) {
        for (const bool inGtk : {true, false}) {
            SCOPED_TRACE(std::string(layout.layout) + (inGtk ? ", the GTK entry" : ", the program's field"));
            ASSERT_TRUE(loadLayout(layout));
            probe.lockGroup(layout.group);
            ASSERT_TRUE(probe.focusWindow(inGtk ? kGtkTitle : name));
            const auto reaches = [&](int least) {
                if (inGtk) return gtkReaches([&](const std::string& text) { return copies(text) >= least; });
                return zrtest::eventually([&] { return copies(fieldText()) >= least; });
            };
            press({KEY_LEFTCTRL, KEY_A});
            {
                const detached::test::KeyRepeat repeating(server.get(), 100, 50);
                ASSERT_TRUE(repeating.isOn());
                probe.keyByCode(KEY_LEFTCTRL + 8, true);
                probe.keyByCode(KEY_V + 8, true);
                EXPECT_TRUE(reaches(3)) << "held: " << testing::PrintToString(inGtk ? gtkText : fieldText());
                probe.keyByCode(KEY_V + 8, false);
                probe.keyByCode(KEY_LEFTCTRL + 8, false);
            }
            probe.lockGroup(0);
        }
    }
    EXPECT_TRUE(loadLayout(layouts[0]));
}

TEST_F(OrvaneAppLayoutShortcuts, ShortcutsOfLayoutsWithoutLatinLetters) {
    const std::string efYeruVe = "\xD1\x84\xD1\x8B\xD0\xB2";   // фыв
    const std::string capitals = "\xD0\xA4\xD0\xAB\xD0\x92";   // ФЫВ
    const Case latinGroupElsewhere[] = {
        {"us,ru", 1, Lock::None, kUsLetters, efYeruVe},
        {"us,ru", 1, Lock::Caps, kUsLetters, capitals},
        {"ru,us", 0, Lock::None, kUsLetters, efYeruVe},
    };
    for (const Case& c : latinGroupElsewhere) {
        SCOPED_TRACE(testing::Message() << c.layout << " group " << c.group << " lock " << int(c.lock));
        runCase(c, editingSteps(c));
    }
    // Russian alone: Ctrl with a letter types the letter, here ф, с and м
    // after the text, then ч and я at its start.
    const Case russian{"ru", 0, Lock::None, kUsLetters, efYeruVe};
    const unsigned ctrl = KEY_LEFTCTRL;
    const std::vector<Step> typing = {
        {"Ctrl+A, Ctrl+C, End, Ctrl+V", {{ctrl, KEY_A}, {ctrl, KEY_C}, {KEY_END}, {ctrl, KEY_V}},
         efYeruVe + "\xD1\x84\xD1\x81\xD0\xBC"},
        {"Home, Delete", {{KEY_HOME}, {KEY_DELETE}}, "\xD1\x8B\xD0\xB2\xD1\x84\xD1\x81\xD0\xBC"},
        {"Ctrl+X, Ctrl+Z", {{ctrl, KEY_X}, {ctrl, KEY_Z}}, "\xD1\x87\xD1\x8F\xD1\x8B\xD0\xB2\xD1\x84\xD1\x81\xD0\xBC"},
    };
    SCOPED_TRACE("ru");
    runCase(russian, typing);
}

} // namespace
} // namespace orvane::e2e
