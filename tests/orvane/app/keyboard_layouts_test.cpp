#include "app_session.h"
#include "driver_session.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdlib>
#include <string>
#include <vector>

// orvane-app's typing keyboard under the layouts users have, set with
// setxkbmap on the test's X server, and real key events by key code
// through XTest: the 15 note keys play by their place whatever the layout
// types there, and a release ends its note whatever layout group is active
// by then. What sounds is read from the on-screen keyboard, which lights the
// note the instrument plays.

namespace orvane::e2e {
namespace {

// The note keys by their US places, in semitones from the octave's C.
constexpr unsigned kNoteKeys[] = {KEY_A, KEY_W, KEY_S, KEY_E, KEY_D, KEY_F, KEY_T, KEY_G,
                                  KEY_Y, KEY_H, KEY_U, KEY_J, KEY_K, KEY_O, KEY_L};
// The typing keyboard's octave starts at middle C.
constexpr int kFirstNote = 60;
// The on-screen keyboard's range, as the panel lays it out.
constexpr int kLowestNote = 41, kKeyCount = 44;

unsigned xKeycode(unsigned evdevCode) {
    return evdevCode + 8;
}

bool isBlack(int note) {
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// Where the on-screen keyboard draws a note's key in the window: the middle
// of a black key, or of a white key's part below the black keys.
void keyPoint(const std::string& keysPick, int note, int& x, int& y) {
    const int left = number(keysPick, "\"x\":"), top = number(keysPick, "\"y\":");
    const int width = number(keysPick, "\"w\":"), height = number(keysPick, "\"h\":");
    int whites = 0, whitesBefore = 0;
    for (int n = kLowestNote; n < kLowestNote + kKeyCount; ++n) {
        if (n == note) whitesBefore = whites;
        whites += isBlack(n) ? 0 : 1;
    }
    const double whiteWidth = double(width) / whites;
    x = left + int(isBlack(note) ? whitesBefore * whiteWidth : (whitesBefore + 0.5) * whiteWidth);
    y = top + int(isBlack(note) ? 0.3 * height : 0.85 * height);
}

class OrvaneAppKeyboardLayouts : public ::testing::Test {
protected:
    OrvaneAppKeyboardLayouts()
        : session(::testing::UnitTest::GetInstance()->current_test_info()->name()), driver(session),
          layout(detached::test::XServer::shared()), name(zra::thisPlugin().descriptor().name) {}

    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        ASSERT_FALSE(session.home.path().empty());
        ASSERT_TRUE(session.startServer()) << "jackd did not start";
        ASSERT_TRUE(session.startApp() && probe.waitForTitle(name, name)) << "the program did not start";
        ASSERT_TRUE(waitForSettledLayout(driver, probe, name)) << session.app->log();
        keysPick = driver.send("PICK by=type val=OrvKeys");
        ASSERT_EQ(keysPick.rfind("OK {", 0), 0u) << keysPick;
        // The panel takes the keys; the pointer rests on the window (keys go
        // where it is while no window has the focus).
        ASSERT_TRUE(zrtest::eventually([&] { return driver.send("QUERY_FOCUSED").find("type=OrvRoot") != std::string::npos; }))
            << driver.send("QUERY_FOCUSED");
        const WindowProbe::Shot shot = probe.capture(name);
        probe.movePointer(shot.x + shot.width / 2, shot.y + 4);
        ASSERT_TRUE(zrtest::eventually([&] { return (unlit = probe.capture(name)).width > 0 && litNotes().empty(); }))
            << "a key is lit before any was pressed; " << shoot("start");
    }
    void TearDown() override {
        probe.lockGroup(0);
        if (session.app && session.app->isRunning()) {
            EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        }
    }

    // The notes whose keys differ from the unlit keyboard now.
    std::vector<int> litNotes() {
        const WindowProbe::Shot now = probe.capture(name);
        std::vector<int> lit;
        for (int note = kLowestNote; note < kLowestNote + kKeyCount; ++note) {
            int x = 0, y = 0;
            keyPoint(keysPick, note, x, y);
            if (!nearColour(now.at(x, y), unlit.at(x, y), 24)) lit.push_back(note);
        }
        return lit;
    }
    // Waits (bounded) until exactly `notes` are lit; what is lit then.
    testing::AssertionResult lights(const std::vector<int>& notes) {
        std::vector<int> now;
        if (zrtest::eventually([&] { return (now = litNotes()) == notes; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "lit: " << testing::PrintToString(now) << ", not "
                                           << testing::PrintToString(notes) << "; " << shoot("keys");
    }
    std::string shoot(const std::string& tag) {
        const std::string path = std::string(ORVANE_E2E_OUTPUT "/orvane-app-layouts-") + tag + ".png";
        return writePng(path, probe.capture(name)) ? "frame in " + path : "no frame";
    }

    AppSession session;
    DriverSession driver;
    WindowProbe probe;
    detached::test::KeyboardLayout layout;
    std::string name;
    std::string keysPick;
    WindowProbe::Shot unlit;
};

// Each note key pressed and released alone lights its note and then none,
// on layouts that type Latin letters elsewhere (German, French), other
// letters (bépo), or none at all (Russian, alone or as the second group).
TEST_F(OrvaneAppKeyboardLayouts, EveryNoteKeyPlaysByItsPlaceOnEveryLayout) {
    struct Case {
        const char* layout;
        const char* variant;
        unsigned group;
        const char* skipped; // note keys left out, by their US letters
    };
    const Case cases[] = {
        {"us", "", 0, ""},   {"de", "", 0, ""}, {"fr", "", 0, ""},    {"fr", "bepo", 0, "y"},
        {"ru", "", 0, ""},   {"us,ru", "", 1, ""}, {"us,ru", "", 0, ""},
    };
    const char* const usLetters = "awsedftgyhujkol";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << "(" << c.variant << ") group " << c.group);
        ASSERT_TRUE(layout.set(c.layout, c.variant));
        probe.lockGroup(c.group);
        for (int s = 0; s < int(std::size(kNoteKeys)); ++s) {
            if (std::string(c.skipped).find(usLetters[s]) != std::string::npos) continue;
            SCOPED_TRACE(testing::Message() << "the key at " << char(usLetters[s] - 'a' + 'A'));
            probe.keyByCode(xKeycode(kNoteKeys[s]), true);
            const bool played = lights({kFirstNote + s});
            probe.keyByCode(xKeycode(kNoteKeys[s]), false);
            EXPECT_TRUE(played);
            ASSERT_TRUE(lights({})) << "the release ends the note";
            if (!played) break;
        }
        probe.lockGroup(0);
    }
}

// On bépo the key at Y types a dead circumflex, which the X input method
// keeps to put over the next letter. On the panel, where nothing takes
// text, it is a note key like the others, and so is the key after it.
TEST_F(OrvaneAppKeyboardLayouts, ADeadKeyOnThePanelPlaysItsNoteAndTheNextKeyItsOwn) {
    ASSERT_TRUE(layout.set("fr", "bepo"));
    for (const unsigned key : {KEY_Y, KEY_A, KEY_Y, KEY_W}) {
        const int semitone = key == KEY_Y ? 8 : key == KEY_A ? 0 : 1;
        SCOPED_TRACE(testing::Message() << "semitone " << semitone);
        probe.keyByCode(xKeycode(key), true);
        const bool played = lights({kFirstNote + semitone});
        probe.keyByCode(xKeycode(key), false);
        EXPECT_TRUE(played);
        ASSERT_TRUE(lights({}));
    }
}

// A key held while the layout group changes, by a group lock as a switch
// key gives, ends its note when it is released in the other group.
TEST_F(OrvaneAppKeyboardLayouts, AReleaseInAnotherLayoutGroupEndsTheNote) {
    struct Case {
        const char* layout;
        unsigned pressedIn, releasedIn;
        unsigned key;
        int semitone;
    };
    const Case cases[] = {
        {"us,ru", 0, 1, KEY_F, 5}, {"us,ru", 1, 0, KEY_F, 5}, {"us,fr", 0, 1, KEY_W, 1}, {"us,de", 0, 1, KEY_Y, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << ": pressed in group " << c.pressedIn << ", released in "
                                        << c.releasedIn);
        ASSERT_TRUE(layout.set(c.layout));
        probe.lockGroup(c.pressedIn);
        probe.keyByCode(xKeycode(c.key), true);
        const bool played = lights({kFirstNote + c.semitone});
        probe.lockGroup(c.releasedIn);
        probe.keyByCode(xKeycode(c.key), false);
        EXPECT_TRUE(played);
        ASSERT_TRUE(lights({})) << "the note sounds on";
        // The same key plays again in the group it was released in.
        probe.keyByCode(xKeycode(c.key), true);
        EXPECT_TRUE(lights({kFirstNote + c.semitone}));
        probe.keyByCode(xKeycode(c.key), false);
        ASSERT_TRUE(lights({}));
        probe.lockGroup(0);
    }
}

} // namespace
} // namespace orvane::e2e
