#include "app_process.h"
#include "child_process.h"
#include "driver_files.h"
#include "driver_session.h"
#include "slider_drags.h"
#include "standalone_copy.h"
#include "strip_geometry.h"
#include "support/bounded_wait.h"
#include "support/shared_processor.h"
#include "window_probe.h"
#include "x_server.h"
#include "xwayland_desktop.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/window_fit.h"

#include <X11/Xlib.h>
// X.h's macros clash with names of GoogleTest's.
#undef None
#undef Bool

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The plug-in's editor inside a GTK 3 host and a Qt 5 host, as hosts on
// Linux embed it: a host window holding its own text field above the
// editor's window, the host's own loop driving the editor through the VST 3
// run loop. Keys go by key code through XTest with the pointer wherever the
// test puts it; the editor's fields are read through its automation driver,
// the host's field and shortcut from the host's output, the clipboard
// through xclip.

namespace orvane::e2e {
namespace {

using std::chrono::seconds;

struct Place {
    int x = 0, y = 0, w = 0, h = 0;
    int midX() const { return x + w / 2; }
    int midY() const { return y + h / 2; }
};

struct HostKind {
    const char* name;
    const char* program;
    const char* title;
    // With openbox managing the host's window (GTK then keeps the keys on a
    // window of its own inside the top level, which openbox's click focuses
    // again), or with none: the focus given straight to the top level.
    bool windowManager;
};

const HostKind kHosts[] = {
    {"GtkOpenbox", ZRTEST_GTK_VST3_HOST, "GTK host", true},
    {"GtkNoWindowManager", ZRTEST_GTK_VST3_HOST, "GTK host", false},
    {"QtOpenbox", ZRTEST_QT_VST3_HOST, "Qt host", true},
    {"QtNoWindowManager", ZRTEST_QT_VST3_HOST, "Qt host", false},
};

// Neither the scale nor the host's loop depends on the window manager: the
// hosts without one.
const HostKind kHostsWithoutWindowManager[] = {
    {"Gtk", ZRTEST_GTK_VST3_HOST, "GTK host", false},
    {"Qt", ZRTEST_QT_VST3_HOST, "Qt host", false},
};

void PrintTo(const HostKind& kind, std::ostream* out) {
    *out << kind.name;
}

class HostedEditor : public ::testing::TestWithParam<HostKind> {
protected:
    explicit HostedEditor(const char* screen = "1600x1000x24")
        : server(screen), home("hosted-editor"), driver(home.path()) {}

    void SetUp() override {
        // A cross-built tree builds no Qt host (its path is then empty).
        if (*GetParam().program == '\0') GTEST_SKIP() << GetParam().title << " not built in this tree";
        ASSERT_TRUE(server.isRunning()) << "Xvfb did not start";
        if (GetParam().windowManager) {
            ASSERT_TRUE(server.startWindowManager()) << "openbox did not start";
        }
        probe = std::make_unique<WindowProbe>(server.display());
        display = XOpenDisplay(server.display());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        clipboardOwner.reset();
        if (host && host->isRunning()) {
            EXPECT_EQ(host->stop(), 0) << host->log();
        }
        if (probe) probe->close();
        if (display) XCloseDisplay(display);
        if (GetParam().windowManager) server.stopWindowManager();
    }

    // The host with `editors` editors and the host's `options`, shown and
    // drawn, on the test's Xvfb or on the server `on` names (left unfocused there).
    testing::AssertionResult startHost(int editors = 1, const std::vector<std::string>& options = {},
                                       const char* on = nullptr) {
        std::vector<std::string> env = driver.env();
        env.push_back("DISPLAY=" + std::string(on != nullptr ? on : server.display()));
        // X11 even where the test runs inside a Wayland session.
        env.push_back("GDK_BACKEND=x11");
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("XDG_CONFIG_HOME=" + home.path() + "/config");
        env.push_back("XDG_DATA_HOME=" + home.path() + "/data");
        env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        env.push_back("LP_NUM_THREADS=2");
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<std::string> args{GetParam().program, std::to_string(editors)};
        args.insert(args.end(), options.begin(), options.end());
        editorPlaces.clear();
        host = std::make_unique<AppProcess>(args, env, home.path() + "/host.log");
        const std::string last = "at editor " + std::to_string(editors - 1) + " ";
        if (!zrtest::within(seconds(60), [&] { return hostSaid(last) || hostSaid("error: "); }) ||
            hostSaid("error: "))
            return testing::AssertionFailure() << "the host did not show its editors: " << host->log();
        entry = placeOf("at entry ");
        std::string window;
        lastLine("toplevel ", window);
        topLevel = std::strtoul(window.c_str(), nullptr, 10);
        editorPlaces.clear();
        for (int i = 0; i < editors; ++i) editorPlaces.push_back(placeOf("at editor " + std::to_string(i) + " "));
        // The editor lays itself out for the window's size (in pixels).
        const bool settled = zrtest::within(seconds(60), [&] {
            return number(driver.send("PICK by=type val=OrvRoot"), "\"w\":") == editorPlaces[0].w;
        });
        if (!settled) return testing::AssertionFailure() << "the editor did not lay out: " << host->log();
        if (on == nullptr && !probe->focusWindow(GetParam().title))
            return testing::AssertionFailure() << "no host window to focus";
        return testing::AssertionSuccess();
    }

    bool hostSaid(const std::string& prefix) const {
        std::string unused;
        return lastLine(prefix, unused);
    }
    // The host's last line starting with `prefix`, without it.
    bool lastLine(const std::string& prefix, std::string& rest) const {
        std::istringstream lines(host->log());
        std::string line;
        bool found = false;
        while (std::getline(lines, line))
            if (line.rfind(prefix, 0) == 0) {
                rest = line.substr(prefix.size());
                found = true;
            }
        return found;
    }
    // The host's lines that are `line`, or with `prefix` start with it.
    int count(const std::string& line, bool prefix = false) const {
        std::istringstream lines(host->log());
        std::string each;
        int n = 0;
        while (std::getline(lines, each)) n += prefix ? each.rfind(line, 0) == 0 : each == line;
        return n;
    }
    // The numbers of the host's last line starting with `prefix`.
    Place lastSize(const std::string& prefix) const {
        Place p;
        std::string rest;
        lastLine(prefix, rest);
        std::sscanf(rest.c_str(), "%d %d", &p.w, &p.h);
        return p;
    }
    Place placeOf(const std::string& prefix) const {
        Place p;
        std::string rest;
        lastLine(prefix, rest);
        std::sscanf(rest.c_str(), "%d %d %d %d", &p.x, &p.y, &p.w, &p.h);
        return p;
    }
    std::string hostText() const {
        std::string text;
        lastLine("text ", text);
        return text;
    }

    // The centre on the screen of the editor's widget a PICK names.
    testing::AssertionResult pickedCentre(const std::string& pickArgs, int editor, int& x, int& y) {
        const std::string picked = driver.send("PICK " + pickArgs);
        if (picked.rfind("OK {", 0) != 0) return testing::AssertionFailure() << "not found: " << picked;
        const Place& at = editorPlaces[size_t(editor)];
        x = at.x + number(picked, "\"x\":") + number(picked, "\"w\":") / 2;
        y = at.y + number(picked, "\"y\":") + number(picked, "\"h\":") / 2;
        return testing::AssertionSuccess() << "at " << x << "," << y << " on " << picked;
    }
    // XTest: a click at (x, y) on an editor, waited for until the editor
    // has taken its release. A window manager's grab holds a click back
    // until the manager has seen it, while the keys typed after it go on:
    // a field that had the keys before says so at once, and the click
    // landing late would undo what those keys did (a selection).
    testing::AssertionResult clickTakenByEditor(int x, int y) {
        const int since = nextEventOf(driver);
        probe->click(x, y);
        std::string events;
        if (waitForEvents(driver, since, "", "MouseUp", "MouseDown", 1, &events))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the editor took no click at " << x << "," << y << ": "
                                           << events.substr(0, 600);
    }
    // The same on the centre of the editor's widget a PICK names.
    testing::AssertionResult clickInEditor(const std::string& pickArgs, int editor = 0) {
        int x = 0, y = 0;
        testing::AssertionResult found = pickedCentre(pickArgs, editor, x, y);
        if (!found) return found;
        testing::AssertionResult taken = clickTakenByEditor(x, y);
        return taken ? found : taken << "; " << found.message();
    }
    std::string focused() { return driver.send("QUERY_FOCUSED"); }
    std::string shoot(const std::string& tag) {
        const std::string path = std::string(ORVANE_E2E_OUTPUT "/hosted-editor-") + tag + ".png";
        return writePng(path, probe->capture(GetParam().title)) ? "frame in " + path + "; " : "no frame; ";
    }
    bool fieldFocused() { return focused().rfind("OK type=PmField ", 0) == 0; }
    // The browse cap: the browser opens with its search field focused. An
    // editor that has just drawn may not take the first click yet, so the
    // click is made again until the field is focused.
    testing::AssertionResult openBrowser() {
        testing::AssertionResult clicked = testing::AssertionFailure();
        for (int attempt = 0; attempt < 5 && !fieldFocused(); ++attempt) {
            int x = 0, y = 0;
            clicked = pickedCentre("by=type val=GlyphCap", 0, x, y);
            if (!clicked) return clicked;
            probe->click(x, y);
            zrtest::within(seconds(10), [&] { return fieldFocused(); });
        }
        if (!fieldFocused() || !editorTakesKeys())
            return testing::AssertionFailure() << shoot("browser") << "the browser's field did not take the keys: "
                                               << focused() << "; " << clicked.message() << "; " << host->log();
        return testing::AssertionSuccess();
    }
    std::string fieldText() { return textOf(driver.send("PICK by=type val=PmField")); }
    // Waits until `read` answers `want`.
    static testing::AssertionResult comesTo(const char* what, const std::function<std::string()>& read,
                                            const std::string& want) {
        std::string now;
        if (zrtest::within(seconds(30), [&] { return (now = read()) == want; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << what << " holds \"" << now << "\", not \"" << want << "\"";
    }
    testing::AssertionResult fieldHolds(const std::string& want) {
        return comesTo("the field", [&] { return fieldText(); }, want);
    }
    testing::AssertionResult hostHolds(const std::string& want) {
        return comesTo("the host's field", [&] { return hostText(); }, want);
    }
    void type(const std::string& letters) {
        for (char c : letters) {
            const char key[2] = {c, 0};
            probe->pressKey(key);
        }
    }
    void chord(const char* key) { probe->pressChord({"Control_L", key}); }
    std::string xclipOut() {
        return detached::test::ChildProcess::capture(
            {"xclip", "-display", server.display(), "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
    }
    testing::AssertionResult clipboardHolds(const std::string& want) {
        return comesTo("the clipboard xclip reads", [&] { return xclipOut(); }, want);
    }
    int clipboardChanges() const { return count("clipboard text") + count("clipboard empty"); }
    // The host heard of a change of the clipboard after `changes` of them,
    // and found text offered.
    testing::AssertionResult hostSeesTextOffered(int changes) {
        if (!zrtest::within(seconds(30), [&] { return clipboardChanges() > changes; }))
            return testing::AssertionFailure() << "the host heard of no change: " << host->log();
        std::string offered;
        lastLine("clipboard ", offered);
        if (offered != "text") return testing::AssertionFailure() << "the host found " << offered;
        return testing::AssertionSuccess();
    }
    // xclip owns the clipboard with `text`.
    testing::AssertionResult offerWithXclip(const std::string& text) {
        const std::string path = home.path() + "/offer";
        std::ofstream(path, std::ios::binary) << text;
        clipboardOwner.reset();
        clipboardOwner = std::make_unique<detached::test::ChildProcess>(
            std::vector<std::string>{"xclip", "-display", server.display(), "-quiet", "-selection", "clipboard",
                                     "-t", "UTF8_STRING", "-i", path});
        if (!clipboardOwner->isRunning()) return testing::AssertionFailure() << "xclip did not start";
        return clipboardHolds(text);
    }
    // The server's keyboard focus is on the host's top level or on the
    // toolkit's own window for it there (given the focus by a window manager), not on
    // an editor's.
    bool hostHasKeys() {
        Window focus = 0, root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == topLevel) return true;
        if (focus == 0 || focus == PointerRoot || !XQueryTree(display, focus, &root, &parent, &children, &count))
            return false;
        if (children) XFree(children);
        return parent == topLevel;
    }
    testing::AssertionResult editorTakesKeys() {
        if (zrtest::within(seconds(30), [&] { return fieldFocused() && !hostHasKeys(); }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the editor's field does not hold the keys: " << focused() << "; "
                                           << host->log();
    }
    testing::AssertionResult hostTakesKeys() {
        if (zrtest::within(seconds(30), [&] { return hostHasKeys(); })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the host's window did not get the keys back: " << host->log();
    }
    // XTest: a click on the host's field, which then takes the keys; waited
    // for until the host's field had it (as clickTakenByEditor).
    testing::AssertionResult clickHostField() {
        const int before = count("released");
        probe->click(entry.midX(), entry.midY());
        if (!zrtest::within(seconds(30), [&] { return count("released") > before; }))
            return testing::AssertionFailure() << "the host's field took no click: " << host->log();
        return hostTakesKeys();
    }
    // Where the pointer rests off the editor: the host's own window, the desktop.
    Place hostWindowSpot() const { return {entry.x + entry.w - 20, entry.y, 1, 1}; }
    Place desktopSpot() const { return {1550, 980, 1, 1}; }

    // What the next host's environment has besides the test's own.
    std::vector<std::string> extraEnv;
    detached::test::XServer server;
    ScratchFolder home;
    DriverFiles driver;
    std::unique_ptr<WindowProbe> probe;
    std::unique_ptr<AppProcess> host;
    std::unique_ptr<detached::test::ChildProcess> clipboardOwner;
    Place entry;
    std::vector<Place> editorPlaces;
    Display* display = nullptr;
    unsigned long topLevel = 0;
};

// Typed into the clicked field with the pointer over the field, over the
// host's window and over the desktop: every key lands there, none in the
// host; once the field lets go (Escape) the host's shortcut works again.
TEST_P(HostedEditor, AClickedFieldKeepsTheKeysWhereverThePointerIs) {
    ASSERT_TRUE(startHost());
    ASSERT_TRUE(openBrowser());
    type("ab");
    ASSERT_TRUE(fieldHolds("ab"));
    const Place spots[] = {hostWindowSpot(), desktopSpot()};
    std::string want = "ab";
    for (const Place& spot : spots) {
        probe->movePointer(spot.x, spot.y);
        type("cd");
        want += "cd";
        EXPECT_TRUE(fieldHolds(want)) << "pointer at " << spot.x << "," << spot.y;
    }
    probe->movePointer(editorPlaces[0].midX(), editorPlaces[0].midY());
    type("e");
    EXPECT_TRUE(fieldHolds(want + "e"));
    EXPECT_EQ(hostText(), "") << "no key reached the host's field";
    probe->pressKey("F9");
    probe->movePointer(hostWindowSpot().x, hostWindowSpot().y);
    // The first Escape empties the search, the next closes the browser.
    for (int press = 0; press < 3 && fieldFocused(); ++press) {
        probe->pressKey("Escape");
        zrtest::within(seconds(10), [&] { return !fieldFocused(); });
    }
    EXPECT_FALSE(fieldFocused()) << focused();
    ASSERT_TRUE(hostTakesKeys());
    probe->pressKey("F9");
    EXPECT_TRUE(zrtest::within(seconds(30), [&] { return count("shortcut F9") == 1; }))
        << "the host's shortcut, once and only once the field let go: " << host->log();
    EXPECT_EQ(count("offered F9 taken"), 0) << "the editor took a key it has no field for";
}

// No field of the editor holds the keys: every key goes to the host with
// the pointer over the editor as over the host's window and the desktop,
// and the host's shortcut works from each of them.
TEST_P(HostedEditor, KeysNoFieldHoldsReachTheHostWhereverThePointerIs) {
    ASSERT_TRUE(startHost());
    ASSERT_FALSE(fieldFocused()) << focused();
    const Place editorSpot{editorPlaces[0].midX(), editorPlaces[0].midY(), 1, 1};
    const Place spots[] = {editorSpot, hostWindowSpot(), desktopSpot()};
    int spaces = 0, shortcuts = 0;
    for (const Place& spot : spots) {
        SCOPED_TRACE(testing::Message() << "pointer at " << spot.x << "," << spot.y);
        probe->movePointer(spot.x, spot.y);
        for (int press = 0; press < 5; ++press) {
            probe->pressKey("space");
            ++spaces;
            EXPECT_TRUE(zrtest::within(seconds(30), [&] { return count("key space") == spaces; }))
                << "press " << press << " did not reach the host: " << host->log();
        }
        probe->pressKey("F9");
        ++shortcuts;
        EXPECT_TRUE(zrtest::within(seconds(30), [&] { return count("shortcut F9") == shortcuts; }))
            << "the host's shortcut: " << host->log();
    }
    EXPECT_EQ(count("offered space taken"), 0) << "the editor took a key it has no field for";
}

// Copy in the editor, paste with xclip and into the host's field; copy in
// the host and with xclip, paste in the editor: as the standalone does.
TEST_P(HostedEditor, TheClipboardAnswersOthersAndPastesTheirs) {
    ASSERT_TRUE(startHost());
    ASSERT_TRUE(openBrowser());
    type("qwer");
    ASSERT_TRUE(fieldHolds("qwer"));
    const int changes = clipboardChanges();
    chord("a");
    chord("c");
    EXPECT_TRUE(hostSeesTextOffered(changes)) << "the host asks what the editor's copy offers";
    EXPECT_TRUE(clipboardHolds("qwer")) << "another client reads the editor's copy";
    probe->pressKey("End");
    chord("v");
    EXPECT_TRUE(fieldHolds("qwerqwer")) << "the editor pastes its own copy";

    ASSERT_TRUE(clickHostField());
    chord("v");
    EXPECT_TRUE(hostHolds("qwer")) << "the host's field pastes the editor's copy";
    chord("a");
    type("zxcv");
    ASSERT_TRUE(hostHolds("zxcv"));
    chord("a");
    chord("c");
    ASSERT_TRUE(clipboardHolds("zxcv")) << "the host holds its copy";

    ASSERT_TRUE(clickInEditor("by=type val=PmField"));
    ASSERT_TRUE(editorTakesKeys());
    chord("a");
    chord("v");
    EXPECT_TRUE(fieldHolds("zxcv")) << "the editor pastes the host's copy";
    for (const char* offered : {"from xclip", "again from xclip", "third"}) {
        ASSERT_TRUE(offerWithXclip(offered));
        chord("a");
        chord("v");
        EXPECT_TRUE(fieldHolds(offered)) << "the editor pastes xclip's text";
    }
    EXPECT_EQ(hostText(), "zxcv") << "the editor's keys stayed out of the host's field";
}

// Ordinary use, drawn at random: copies in the editor's field, the host's
// field and by xclip, pastes in the two fields and reads by xclip; every
// paste and read gives the latest copy, whichever program made it.
TEST_P(HostedEditor, RandomCopiesAndPastesGiveTheLatestCopy) {
    ASSERT_TRUE(startHost());
    ASSERT_TRUE(openBrowser());
    enum Step { CopyInEditor, CopyInHost, CopyWithXclip, PasteInEditor, PasteInHost, ReadWithXclip, kSteps };
    const char* const names[kSteps] = {"copy in the editor", "copy in the host", "copy with xclip",
                                       "paste in the editor", "paste in the host", "read with xclip"};
    std::mt19937 random(uint32_t(std::hash<std::string>{}(GetParam().name)));
    const auto word = [&] {
        std::string letters;
        for (size_t n = 3 + random() % 4; n > 0; --n) letters += char('a' + random() % 26);
        return letters;
    };
    // A field of the step: how the keys get there, and what it holds.
    struct Field {
        std::function<testing::AssertionResult()> focus;
        std::function<testing::AssertionResult(const std::string&)> holds;
    };
    const Field editorField{[&]() -> testing::AssertionResult {
                                testing::AssertionResult clicked = clickInEditor("by=type val=PmField");
                                return clicked ? editorTakesKeys() : clicked;
                            },
                            [&](const std::string& text) { return fieldHolds(text); }};
    const Field hostField{[&] { return clickHostField(); }, [&](const std::string& text) { return hostHolds(text); }};
    const auto copyIn = [&](const Field& field, const std::string& text) {
        testing::AssertionResult done = field.focus();
        if (!done) return done;
        chord("a");
        type(text);
        if (!(done = field.holds(text))) return done;
        chord("a");
        chord("c");
        return done;
    };
    std::string latest;
    const auto pasteIn = [&](const Field& field) {
        testing::AssertionResult done = field.focus();
        if (!done) return done;
        const size_t logged = host->log().size();
        chord("a");
        chord("v");
        done = field.holds(latest);
        // A paste too many: one press pasted twice, or a second press.
        if (!done && &field == &hostField) {
            std::istringstream lines(host->log().substr(logged));
            std::vector<std::string> keys;
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("key ", 0) == 0) keys.push_back(line);
            done << "; the host took the keys " << testing::PrintToString(keys);
        }
        return done;
    };
    for (int step = 0; step < 16; ++step) {
        // The first step copies, so that every later paste has a copy to give.
        const Step what = step == 0 ? Step(random() % 3) : Step(random() % kSteps);
        const std::string text = word();
        SCOPED_TRACE("step " + std::to_string(step) + ": " + names[what] + " (latest copy \"" + latest + "\")");
        switch (what) {
        case CopyInEditor: ASSERT_TRUE(copyIn(editorField, text)); break;
        case CopyInHost: ASSERT_TRUE(copyIn(hostField, text)); break;
        case CopyWithXclip: ASSERT_TRUE(offerWithXclip(text)); break;
        case PasteInEditor: EXPECT_TRUE(pasteIn(editorField)); break;
        case PasteInHost: EXPECT_TRUE(pasteIn(hostField)); break;
        case ReadWithXclip: EXPECT_TRUE(clipboardHolds(latest)); break;
        case kSteps: break;
        }
        if (what <= CopyWithXclip) {
            latest = text;
            // As a user sees a copy land before going on.
            ASSERT_TRUE(clipboardHolds(latest)) << focused() << "\n" << host->log();
        }
    }
}

// The editor and the standalone beside it on one display copy and paste to
// each other in their save dialogs' Comments: 400,000 bytes each way, then
// short texts. The editor pastes another program's text first, so that the
// reader of its clipboard thread has made the property the standalone's
// first paste asks into, on the standalone's window.
TEST_P(HostedEditor, TheEditorAndAStandaloneBesideItExchangeLongAndShortTexts) {
    ASSERT_TRUE(startHost());
    StandaloneCopy standalone("hosted-editor-standalone", server.display());
    ASSERT_TRUE(standalone.start());
    const Place& editor = editorPlaces[0];
    ASSERT_TRUE(standalone.moveTo(0, editor.y + editor.h + 40)) << "below the host's window";
    ASSERT_TRUE(standalone.openComment());

    ASSERT_TRUE(clickInEditor("by=text val=SAVE"));
    ASSERT_TRUE(editorTakesKeys());
    const std::string nameField = focusedFieldPick(driver);
    for (int i = 0; i < 3; ++i) probe->pressKey("Tab");
    std::string comment;
    ASSERT_TRUE(zrtest::within(seconds(30), [&] {
        comment = focusedFieldPick(driver);
        return number(comment, "\"h\":") > number(nameField, "\"h\":");
    })) << "not in the editor's Comment: " << focused();
    const int commentX = editor.x + number(comment, "\"x\":") + number(comment, "\"w\":") / 2,
              commentY = editor.y + number(comment, "\"y\":") + number(comment, "\"h\":") / 2;
    const auto inEditor = [&] {
        testing::AssertionResult taken = clickTakenByEditor(commentX, commentY);
        return taken ? editorTakesKeys() : taken;
    };
    const auto editorHolds = [&](const std::string& want) {
        std::string now;
        // Hundreds of thousands of characters are laid out on a loaded
        // machine too.
        if (zrtest::within(seconds(60), [&] { return (now = textOf(focusedFieldPick(driver))) == want; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the editor's Comment holds " << now.size() << " bytes, not "
                                           << want.size() << ": " << testing::PrintToString(now.substr(0, 40));
    };
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    // Ctrl+A, Ctrl+C, and the wait until the copy took the clipboard from
    // its owner before: a paste asked earlier would ask that one.
    const auto copied = [&](const std::function<void()>& copy) {
        const Window before = XGetSelectionOwner(display, clipboard);
        copy();
        return zrtest::within(seconds(30), [&] {
            const Window now = XGetSelectionOwner(display, clipboard);
            return now != before && now != 0;
        });
    };
    const auto standaloneCopies = [&] {
        standalone.clickComment();
        standalone.chord({"Control_L", "a"});
        standalone.chord({"Control_L", "c"});
    };
    const auto standalonePastes = [&] {
        standalone.clickComment();
        standalone.chord({"Control_L", "a"});
        standalone.chord({"Control_L", "v"});
    };

    std::string text;
    for (int i = 0; i < 200000; ++i) text += "\xC3\xA9";
    ASSERT_TRUE(offerWithXclip(text));
    ASSERT_TRUE(inEditor());
    chord("a");
    chord("v");
    ASSERT_TRUE(editorHolds(text)) << "the editor pastes xclip's text";
    ASSERT_TRUE(copied([&] {
        chord("a");
        chord("c");
    }));
    standalonePastes();
    EXPECT_TRUE(standalone.commentHolds(text)) << "the standalone pastes the editor's 400,000 bytes";
    ASSERT_TRUE(copied(standaloneCopies));
    ASSERT_TRUE(inEditor());
    chord("a");
    type("x");
    ASSERT_TRUE(editorHolds("x"));
    chord("a");
    chord("v");
    EXPECT_TRUE(editorHolds(text)) << "the editor pastes the standalone's 400,000 bytes";

    chord("a");
    type("editor");
    ASSERT_TRUE(editorHolds("editor"));
    ASSERT_TRUE(copied([&] {
        chord("a");
        chord("c");
    }));
    standalonePastes();
    EXPECT_TRUE(standalone.commentHolds("editor")) << "the standalone pastes the editor's short text";
    standalone.chord({"Control_L", "a"});
    standalone.type("standalone");
    ASSERT_TRUE(standalone.commentHolds("standalone"));
    ASSERT_TRUE(copied(standaloneCopies));
    ASSERT_TRUE(inEditor());
    chord("a");
    chord("v");
    EXPECT_TRUE(editorHolds("standalone")) << "the editor pastes the standalone's short text";
    EXPECT_EQ(standalone.stop(), 0) << standalone.log();
}

// Two editors: keys typed while the pointer rests on one go to the other
// whose field was clicked, and back once the first one's field is clicked.
// Which editor took them shows in the pixels of the two search fields: a
// field with text shows its clear button at its right end, and the first
// editor's place there shows its panel while its browser is shut.
TEST_P(HostedEditor, KeysGoToTheEditorWhoseFieldWasClicked) {
    ASSERT_TRUE(startHost(2));
    const std::string cap = driver.send("PICK by=type val=GlyphCap");
    ASSERT_EQ(cap.rfind("OK {", 0), 0u) << cap;
    const auto clickCap = [&](int editor) {
        const Place& at = editorPlaces[size_t(editor)];
        probe->click(at.x + number(cap, "\"x\":") + number(cap, "\"w\":") / 2,
                     at.y + number(cap, "\"y\":") + number(cap, "\"h\":") / 2);
    };
    // The search field's place in an editor, and its right end, where the
    // caret of a short text never is.
    const Place field = {22, 69, 260, 24}, clearButton = {22 + 260 - 30, 69, 30, 24};
    const auto pixels = [&](int editor, const Place& box) {
        const WindowProbe::Shot shot = probe->capture(GetParam().title);
        const Place& at = editorPlaces[size_t(editor)];
        std::vector<uint32_t> seen;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x) seen.push_back(shot.at(at.x + x - shot.x, at.y + y - shot.y));
        return seen;
    };
    // The editor's box once it stands still (the browser fades in).
    const auto settled = [&](int editor, const Place& box) {
        std::vector<uint32_t> last = pixels(editor, box), now;
        zrtest::within(seconds(30), [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            now = pixels(editor, box);
            const bool still = now == last;
            last = now;
            return still;
        });
        return now;
    };
    // Opens the browser of `clicked` and types with the pointer on the
    // other editor: the text shows in the clicked one's field and the other
    // one's field stays as it was.
    const auto typeIntoOther = [&](int clicked) {
        const int other = 1 - clicked;
        clickCap(clicked);
        ASSERT_TRUE(zrtest::within(seconds(30), [&] { return !hostHasKeys(); }))
            << "editor " << clicked << " took no keys";
        const std::vector<uint32_t> empty = settled(clicked, clearButton), untouched = settled(other, field);
        probe->movePointer(editorPlaces[size_t(other)].midX(), editorPlaces[size_t(other)].midY());
        type("xyz");
        EXPECT_TRUE(zrtest::within(seconds(30), [&] { return pixels(clicked, clearButton) != empty; }))
            << "editor " << clicked << "'s field shows no text; " << shoot("two-editors");
        EXPECT_TRUE(settled(other, field) == untouched) << "editor " << other << " took keys; " << shoot("two-editors");
        EXPECT_EQ(hostText(), "");
    };
    typeIntoOther(1);
    typeIntoOther(0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, HostedEditor, ::testing::ValuesIn(kHosts),
                         [](const testing::TestParamInfo<HostKind>& info) { return std::string(info.param.name); });

// The host's own work beside the editor's calls on its loop: GTK's layout
// and redraw and the host's idles run below the default priority of those
// calls in GLib, and run only in a pass of the loop where none of them is
// due. However long the editor's calls take, the host's loop keeps room for
// that work.
class HostedEditorLoop : public HostedEditor {
protected:
    // The host asks for its idle `times` times, and it runs each time (it
    // says so when it runs).
    testing::AssertionResult idleRuns(int times) {
        for (int i = 1; i <= times; ++i) {
            ::kill(host->processId(), SIGHUP);
            if (!zrtest::within(seconds(30), [&] { return count("idle " + std::to_string(i)) == 1; }))
                return testing::AssertionFailure()
                       << "the host's idle ran " << i - 1 << " of " << times << " times: " << host->log();
        }
        return testing::AssertionSuccess();
    }
    // The host's window made 20 pixels wider is laid out at that width.
    testing::AssertionResult widenedWindowIsLaidOut() {
        const Place before = lastSize("laid out ");
        ::kill(host->processId(), SIGWINCH);
        if (zrtest::within(seconds(30), [&] { return lastSize("laid out ").w == before.w + 20; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the host's window is laid out at " << lastSize("laid out ").w
                                           << ", not " << before.w + 20 << ": " << host->log();
    }
};

// On a machine so busy that the host's thread loses its processor whenever
// it gives it away, and with each of the editor's calls lasting longer than
// the interval of its timer (the view's tick's as well as the loop's): the
// host's idle runs when it asks for it, a widened window is laid out, and
// the editor still takes a click and keys.
TEST_P(HostedEditorLoop, TheHostsOwnWorkRunsWhileTheEditorIsOpen) {
    const struct {
        const char* what;
        bool sharedProcessor;
        const char* slowCalls;
    } cases[] = {
        {"the host's thread shares its processor with a busy one", true, nullptr},
        {"the editor's calls last longer than either timer's interval", false, "ZR2_TEST_SLOW_HOST_CALLS_MS=40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        extraEnv.clear();
        if (c.slowCalls) extraEnv.push_back(c.slowCalls);
        ASSERT_TRUE(startHost());
        std::unique_ptr<zr::test::SharedProcessor> shared;
        if (c.sharedProcessor) {
            shared = std::make_unique<zr::test::SharedProcessor>();
            if (!shared->ready()) GTEST_SKIP() << "no processor to share";
            // The host's main thread alone, the one its loop runs on.
            ASSERT_TRUE(shared->pin(pid_t(host->processId())));
        }
        EXPECT_TRUE(idleRuns(3));
        EXPECT_TRUE(widenedWindowIsLaidOut());
        EXPECT_TRUE(openBrowser());
        type("loop");
        EXPECT_TRUE(fieldHolds("loop"));
        EXPECT_EQ(host->stop(), 0) << host->log();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, HostedEditorLoop, ::testing::ValuesIn(kHostsWithoutWindowManager),
                         [](const testing::TestParamInfo<HostKind>& info) { return std::string(info.param.name); });

// The editor in each host on a Wayland desktop, as GNOME and KDE run X
// hosts: on Xwayland under weston, the pointer moved by weston's seat (XTest
// on the Xvfb weston's X11 back end runs on), as a user's mouse moves it
// there; beside that the same host on the test's plain Xvfb.
class HostedEditorOnXwayland : public HostedEditor {
protected:
    static void SetUpTestSuite() { desktop = new detached::test::XwaylandDesktop(1600, 1000); }
    static void TearDownTestSuite() {
        delete desktop;
        desktop = nullptr;
    }
    void SetUp() override {
        if (!desktop->isRunning()) GTEST_SKIP() << "no Wayland desktop here: " << desktop->whyNot();
        HostedEditor::SetUp();
    }
    // The editor's top left on the screen, where the server has its window
    // now (under the host's top level, of the editor's size): a window
    // manager places the host after it has told where it showed it.
    std::pair<int, int> editorOrigin(Display* on) const {
        std::vector<Window> below{Window(topLevel)};
        while (!below.empty()) {
            const Window window = below.back();
            below.pop_back();
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(on, window, &attributes) && attributes.width == editorPlaces[0].w &&
                attributes.height == editorPlaces[0].h && window != Window(topLevel)) {
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates(on, window, DefaultRootWindow(on), 0, 0, &x, &y, &child);
                return {x, y};
            }
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(on, window, &root, &parent, &children, &count) && children) {
                below.insert(below.end(), children, children + count);
                XFree(children);
            }
        }
        ADD_FAILURE() << "no window of the editor's size under the host's top level";
        return {0, 0};
    }

    static detached::test::XwaylandDesktop* desktop;
};

detached::test::XwaylandDesktop* HostedEditorOnXwayland::desktop = nullptr;

// Sliders by the editor's left edge and in its middle, dragged slowly and
// quickly: through weston's seat and by XTest on Xwayland, each from the
// slider's default, the same drag ends at the same value as on plain X, and
// the pointer is shown again at the same place in the editor.
TEST_P(HostedEditorOnXwayland, ADragThroughTheCompositorsSeatEndsWhereItDoesOnPlainX) {
    using Path = SliderDrags::Path;
    const struct {
        const char* what;
        const char* id;
        Path path;
    } cases[] = {
        // The first motion past the slider's dead zone of 2 pixels, as in
        // the program's own drags.
        {"LFO RATE, by the left edge: 7 pixels up, slowly", "lfo-rate", {{0, -3}, {0, -2}, {0, -2}}},
        {"LFO RATE: 90 pixels up, quickly", "lfo-rate", {{0, -30}, {0, -30}, {0, -30}}},
        {"VOICE 3 TUNE, in the middle: 100 pixels up in one motion", "tune-3", {{0, -100}}},
    };
    std::vector<double> onX;
    std::vector<std::pair<int, int>> shownOnX;
    ASSERT_TRUE(startHost());
    SliderDrags plain(driver, *probe, [this] { return editorOrigin(display); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plain.resetSlider(c.id);
        const double start = plain.valueOf(c.id);
        onX.push_back(plain.drag(c.id, c.path, SliderDrags::Motion::Steps));
        EXPECT_NE(onX.back(), start) << "the drag moves the slider";
        shownOnX.push_back(plain.shownPointer());
    }
    EXPECT_EQ(host->stop(), 0) << host->log();
    ASSERT_TRUE(startHost(1, {}, desktop->display())) << desktop->log();
    WindowProbe onXwayland(desktop->display()), seat(desktop->seatDisplay());
    Display* xwayland = XOpenDisplay(desktop->display());
    ASSERT_NE(xwayland, nullptr);
    SliderDrags drags(driver, onXwayland, [this, xwayland] { return editorOrigin(xwayland); });
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        drags.moveThrough(nullptr, nullptr);
        drags.resetSlider(cases[i].id);
        EXPECT_NEAR(drags.drag(cases[i].id, cases[i].path, SliderDrags::Motion::Steps), onX[i], 1e-9)
            << "by XTest on Xwayland";
        drags.moveThrough(desktop, &seat);
        drags.resetSlider(cases[i].id);
        EXPECT_NEAR(drags.drag(cases[i].id, cases[i].path, SliderDrags::Motion::Steps), onX[i], 1e-9)
            << "through weston's seat";
        EXPECT_EQ(drags.shownPointer(), shownOnX[i]) << "where the pointer is shown after the release";
    }
    XCloseDisplay(xwayland);
}

// The hosts on plain X with no window manager beside them: weston's frames
// their windows on Xwayland.
const HostKind kXwaylandHosts[] = {
    {"Gtk", ZRTEST_GTK_VST3_HOST, "GTK host", false},
    {"Qt", ZRTEST_QT_VST3_HOST, "Qt host", false},
};

INSTANTIATE_TEST_SUITE_P(Desktop, HostedEditorOnXwayland, ::testing::ValuesIn(kXwaylandHosts),
                         [](const testing::TestParamInfo<HostKind>& info) { return std::string(info.param.name); });

// The editor at the desktop's scale and at the host's, on a screen of the
// size the report came from: the size the view answers before it attaches,
// the editor's window as the server has it, the scale its content takes,
// and what it draws; a change while it is open asks the host for the size.
class HostedEditorScale : public HostedEditor {
protected:
    static constexpr int kScreenWidth = 3840, kScreenHeight = 2160;

    HostedEditorScale() : HostedEditor("3840x2160x24") {}

    void SetUp() override {
        HostedEditor::SetUp();
        ASSERT_TRUE(program.init(zra::thisPlugin()));
    }

    // The size the standalone window opens at on this screen at `scale`,
    // the editor's default fitted to the screen in its units and scaled.
    void expectedSize(double scale, int& width, int& height) {
        const qk::RectT<int> area{0, 0, int(kScreenWidth / scale), int(kScreenHeight / scale)};
        const zra::MainWindowPlacement placed = zra::placeMainWindow(program, &area);
        width = int(std::lround(placed.width * scale));
        height = int(std::lround(placed.height * scale));
    }
    // The editor's own window inside the host's, as the server has it.
    Place editorWindow() {
        std::string socket;
        lastLine("socket 0 ", socket);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Place p;
        if (!XQueryTree(display, std::strtoul(socket.c_str(), nullptr, 10), &root, &parent, &children, &count))
            return p;
        if (count == 1) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, children[0], &attributes);
            p = {attributes.x, attributes.y, attributes.width, attributes.height};
        }
        if (children) XFree(children);
        return p;
    }
    // Waits until the editor's window on the server is w x h (the height
    // within the pixel the editor's aspect rounds to).
    testing::AssertionResult editorWindowComesTo(int w, int h) {
        Place now;
        if (zrtest::within(seconds(30), [&] {
                now = editorWindow();
                return now.w == w && std::abs(now.h - h) <= 1;
            }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the editor's window is " << now.w << "x" << now.h << ", not " << w
                                           << "x" << h << ": " << host->log();
    }
    // The scale the editor's content takes.
    double contentScale() {
        const std::string window = driver.send("SELECT_VIEWPORT main");
        const size_t at = window.find("\"os_scale\":");
        return at == std::string::npos ? 0.0 : std::strtod(window.c_str() + at + 11, nullptr);
    }
    // Waits until the content is at `scale`, laid out `layoutWidth` pixels
    // wide.
    testing::AssertionResult contentComesTo(double scale, int layoutWidth) {
        double now = 0;
        int width = 0;
        if (zrtest::within(seconds(30), [&] {
                now = contentScale();
                width = number(driver.send("PICK by=type val=OrvRoot"), "\"w\":");
                return std::abs(now - scale) < 1e-3 && width == layoutWidth;
            }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the content is at " << now << ", " << width << " pixels wide, not at "
                                           << scale << ", " << layoutWidth << ": " << host->log();
    }
    // The editor as drawn, cut from the host's window.
    WindowProbe::Shot editorShot() {
        const WindowProbe::Shot whole = probe->capture(GetParam().title);
        const Place& at = editorPlaces[0];
        WindowProbe::Shot shot;
        shot.x = at.x;
        shot.y = at.y;
        shot.width = shot.windowWidth = at.w;
        shot.height = shot.windowHeight = at.h;
        for (int y = 0; y < at.h; ++y)
            for (int x = 0; x < at.w; ++x) shot.pixels.push_back(whole.at(at.x + x - whole.x, at.y + y - whole.y));
        return shot;
    }
    // The strip and the preset's name as drawn, once both show.
    bool drawnStrip(StripGeometry& strip, PixelBox& name) {
        return zrtest::within(seconds(30), [&] {
            const WindowProbe::Shot shot = editorShot();
            strip = findStrip(shot);
            name = strip.found() ? presetNameBox(shot, strip) : PixelBox{};
            return strip.found() && !name.empty();
        });
    }
    void setXftDpi(int dpi) { probe->setXftDpi(dpi); }

    zra::PluginInstance program;
};

// At 96, 144 and 192 dpi, with no scale of the host's: the view answers the
// standalone window's first size, the editor's window has it, the content
// is at the desktop's scale and the strip and the preset's name are drawn
// that much larger than at 96.
TEST_P(HostedEditorScale, OpensAtTheDesktopsScaleFittedToTheMonitor) {
    StripGeometry stripAt96;
    PixelBox nameAt96;
    for (int dpi : {96, 144, 192}) {
        SCOPED_TRACE(testing::Message() << "Xft.dpi " << dpi);
        const double scale = dpi / 96.0;
        setXftDpi(dpi);
        ASSERT_TRUE(startHost());
        int width = 0, height = 0;
        expectedSize(scale, width, height);
        const Place answered = lastSize("size 0 ");
        EXPECT_EQ(answered.w, width) << host->log();
        EXPECT_NEAR(answered.h, height, 1);
        EXPECT_TRUE(editorWindowComesTo(answered.w, answered.h));
        EXPECT_EQ(editorPlaces[0].w, answered.w) << "the host's window took the size";
        EXPECT_TRUE(contentComesTo(scale, answered.w));
        StripGeometry strip;
        PixelBox name;
        ASSERT_TRUE(drawnStrip(strip, name)) << shoot("scale-" + std::to_string(dpi));
        if (dpi == 96) {
            stripAt96 = strip;
            nameAt96 = name;
        } else {
            EXPECT_NEAR(strip.unit, stripAt96.unit * scale, 0.05 * scale) << shoot("scale-" + std::to_string(dpi));
            EXPECT_NEAR(name.bottom - name.top, (nameAt96.bottom - nameAt96.top) * scale, 2 * scale);
            EXPECT_NEAR(name.left, nameAt96.left * scale, 6 * scale);
        }
        EXPECT_EQ(host->stop(), 0) << host->log();
    }
}

// Xft.dpi set anew while the editor is open: the view asks its host for
// the size at the new scale, the host's window and the editor's take it,
// the content follows; going back gives back the first size.
TEST_P(HostedEditorScale, FollowsALiveChangeOfXftDpiThroughItsHost) {
    setXftDpi(96);
    ASSERT_TRUE(startHost());
    struct Step {
        int dpi;
        int width, height;
    };
    const Step steps[] = {{192, 2800, 899}, {144, 2100, 674}, {96, 1400, 449}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "Xft.dpi " << step.dpi);
        setXftDpi(step.dpi);
        ASSERT_TRUE(zrtest::within(seconds(30), [&] { return lastSize("resized 0 ").w == step.width; }))
            << host->log();
        EXPECT_NEAR(lastSize("resized 0 ").h, step.height, 1);
        EXPECT_TRUE(editorWindowComesTo(step.width, step.height));
        EXPECT_TRUE(contentComesTo(step.dpi / 96.0, step.width));
    }
    EXPECT_EQ(count("refused 0 ", true), 0);
}

// A host that gives its own scale: it wins over Xft.dpi before the editor
// opens, when it changes while the editor is open, and when Xft.dpi
// changes; a host that refuses the new size keeps its own, and the editor
// lays itself out within it at the new scale.
TEST_P(HostedEditorScale, TheHostsScaleWinsAndARefusedSizeIsKept) {
    setXftDpi(192);
    ASSERT_TRUE(startHost(1, {"scale=1", "scale=1.5"}));
    EXPECT_EQ(lastSize("size 0 ").w, 1400) << host->log();
    EXPECT_TRUE(editorWindowComesTo(1400, 449));
    EXPECT_TRUE(contentComesTo(1.0, 1400));
    ::kill(host->processId(), SIGUSR2);
    ASSERT_TRUE(zrtest::within(seconds(30), [&] { return lastSize("resized 0 ").w == 2100; })) << host->log();
    EXPECT_TRUE(editorWindowComesTo(2100, 674));
    EXPECT_TRUE(contentComesTo(1.5, 2100));
    // Xft.dpi counts no more: the next view of the same instance answers at the host's scale.
    setXftDpi(96);
    ::kill(host->processId(), SIGUSR1);
    ASSERT_TRUE(zrtest::within(seconds(30), [&] { return hostSaid("reopened 1"); })) << host->log();
    EXPECT_EQ(lastSize("size 0 ").w, 2100);
    EXPECT_TRUE(editorWindowComesTo(2100, 674));
    EXPECT_TRUE(contentComesTo(1.5, 2100));
    EXPECT_EQ(host->stop(), 0) << host->log();

    setXftDpi(96);
    ASSERT_TRUE(startHost(1, {"refuse"}));
    setXftDpi(192);
    ASSERT_TRUE(zrtest::within(seconds(30), [&] { return hostSaid("refused 0 2800 "); })) << host->log();
    EXPECT_TRUE(contentComesTo(2.0, 1400)) << "laid out within the host's size";
    EXPECT_TRUE(editorWindowComesTo(1400, 449)) << "the host's size stays";
    EXPECT_EQ(count("refused 0 ", true), 1) << "asked once";
}

INSTANTIATE_TEST_SUITE_P(Desktop, HostedEditorScale, ::testing::ValuesIn(kHostsWithoutWindowManager),
                         [](const testing::TestParamInfo<HostKind>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::e2e
