#include "app_session.h"
#include "child_process.h"
#include "driver_session.h"
#include "selection_source.h"
#include "window_probe.h"
#include "x_property.h"
#include "x_server.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

// Text typed into orvane-app as a user types it: real X key events through
// XTest on the program's window, text put on the clipboard by another
// program (xclip) and pasted with Ctrl+V, the fields' texts and the focus
// read back through the automation driver, the focus ring from the X
// server's pixels. The save dialog's name field and the browser's search
// field take Delete, Backspace and the arrows by whole characters; Tab
// moves through the dialog and the browser and out of their Comment fields.

namespace orvane::e2e {
namespace {

const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D"
                            "\xF0\x9F\x91\xA6";
const std::string kThumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";   // thumbs up, medium skin tone
const std::string kNfdE = "e\xCC\x81";                           // e, combining acute
const std::string kJapan = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";   // regional indicators J, P
const std::string kKi = "\xE0\xA4\x95\xE0\xA4\xBF";              // कि
const std::string kNam = "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3"; // น้ำ
const std::string kHan = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"; // 한 as jamo
const std::string kGeul = "\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF"; // 글 as jamo

// X keysyms pressed together (the modifiers first).
using Chord = std::vector<const char*>;

struct CaretCase;

class OrvaneAppTextEntry : public ::testing::Test {
protected:
    OrvaneAppTextEntry()
        : session(::testing::UnitTest::GetInstance()->current_test_info()->name()), driver(session),
          name(zra::thisPlugin().descriptor().name) {}

    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        ASSERT_FALSE(session.home.path().empty());
        ASSERT_TRUE(session.startApp() && probe.waitForTitle(name, name)) << "the program did not start";
        ASSERT_TRUE(waitForSettledLayout(driver, probe, name)) << session.app->log();
    }
    void TearDown() override {
        clipboard.reset();
        if (session.app && session.app->isRunning()) {
            EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        }
    }

    std::string pick(const std::string& args) { return driver.send("PICK " + args); }
    std::string focused() { return driver.send("QUERY_FOCUSED"); }
    // The focused widget's text, and its rectangle as "x,y,w,h".
    std::string focusedText() { return focusedTextOf(focused()); }
    std::string focusedPick() { return focusedFieldPick(driver); }
    // The focused field's text, however long.
    std::string focusedLongText() {
        const std::string pick = focusedPick();
        return pick.empty() ? focusedText() : textOf(pick);
    }
    // The text of a tooltip the program shows, in whichever of its windows;
    // empty while none shows.
    std::string shownTooltip() {
        const std::string list = driver.send("LIST_VIEWPORTS");
        std::string tip;
        const std::string key = "\"handle\":";
        for (size_t at = list.find(key); at != std::string::npos && tip.empty(); at = list.find(key, at + 1)) {
            driver.send("SELECT_VIEWPORT handle=" + std::to_string(std::atoi(list.c_str() + at + key.size())));
            const std::string pick = driver.send("PICK by=type val=ZRTooltip");
            if (pick.rfind("OK {", 0) == 0) tip = textOf(pick);
        }
        driver.send("SELECT_VIEWPORT main");
        return tip;
    }
    // What the focused field's tooltip says once the pointer rests on it.
    std::string tooltipOverField() {
        int x = 0, y = 0;
        screenCentre(focusedPick(), probe.capture(name), x, y);
        probe.movePointer(x, y);
        std::string tip;
        zrtest::eventually([&] { return !(tip = shownTooltip()).empty(); });
        return tip.empty() ? "(no tooltip)" : tip;
    }
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Box&) const = default;
    };
    Box focusedBox() {
        const std::string answer = focused();
        const size_t from = answer.find(" rect=");
        Box b;
        if (from != std::string::npos) std::sscanf(answer.c_str() + from + 6, "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h);
        return b;
    }
    void press(const Chord& keys) {
        if (keys.size() == 1) probe.pressKey(keys[0]);
        else if (keys.size() == 2) probe.pressChord({keys[0], keys[1]});
        else probe.pressChord({keys[0], keys[1], keys[2]});
    }
    void type(const std::string& letters) {
        for (char c : letters) {
            const char key[2] = {c, 0};
            probe.pressKey(c == ' ' ? "space" : key);
        }
    }
    // Waits until the focused field holds `want`; what it holds then.
    std::string waitForText(const std::string& want) {
        std::string now;
        zrtest::eventually([&] { return (now = focusedText()) == want; });
        return now;
    }
    // The focused field holds `text` alone, typed, the caret at its end.
    testing::AssertionResult fieldHolding(const std::string& text) {
        press({"Control_L", "a"});
        type(text);
        if (const std::string now = waitForText(text); now != text)
            return testing::AssertionFailure() << "the field holds " << testing::PrintToString(now);
        return testing::AssertionSuccess();
    }
    // Ctrl+V, and the wait until `owner` was asked for the text.
    testing::AssertionResult pasteAskedOf(const detached::test::SelectionSource& owner) {
        const int before = owner.requests();
        press({"Control_L", "v"});
        if (!zrtest::eventually([&] { return owner.requests() > before; }))
            return testing::AssertionFailure() << "the program asked nothing";
        return testing::AssertionSuccess();
    }
    testing::AssertionResult clickOn(const std::string& picked) { return clickOnPicked(probe, name, picked); }
    // The strip's SAVE; the dialog's name field takes the keys.
    testing::AssertionResult openSaveDialog() {
        if (auto clicked = clickOn(pick("by=text val=SAVE")); !clicked) return clicked;
        if (!zrtest::eventually([&] { return focused().rfind("OK type=PmField ", 0) == 0; }))
            return testing::AssertionFailure() << "the save dialog does not take the keys: " << focused();
        return testing::AssertionSuccess();
    }
    // The browse cap; the search field takes the keys, the browser stands
    // still.
    testing::AssertionResult openBrowser() {
        if (auto clicked = clickOn(pick("by=type val=GlyphCap")); !clicked) return clicked;
        if (!waitForStillBrowser(driver, probe, name) ||
            !zrtest::eventually([&] { return focused().rfind("OK type=PmField ", 0) == 0; }))
            return testing::AssertionFailure() << "the browser did not open: " << focused() << "; " << shoot("browser");
        return testing::AssertionSuccess();
    }
    // Another program (xclip) owns the clipboard with `text`.
    testing::AssertionResult offerOnClipboard(const std::string& text) {
        const std::string path = session.home.path() + "/offer";
        std::ofstream(path, std::ios::binary) << text;
        clipboard.reset();
        clipboard = std::make_unique<detached::test::ChildProcess>(
            std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", path});
        if (!clipboard->isRunning()) return testing::AssertionFailure() << "xclip did not start";
        // xclip takes the selection in its own time; a paste asked before
        // then would land later, wherever the caret is by then.
        const bool owned = zrtest::eventually([&] {
            return detached::test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"}) ==
                   text;
        });
        if (!owned) return testing::AssertionFailure() << "xclip does not hold the text";
        return testing::AssertionSuccess();
    }
    // Another program owns the clipboard with `text`; Ctrl+V replaces the
    // field's text with what the field keeps of it, `kept`.
    testing::AssertionResult pasteIntoField(const std::string& text, const std::string& kept) {
        if (auto offered = offerOnClipboard(text); !offered) return offered;
        std::string now;
        // One paste: it may land in a later frame.
        press({"Control_L", "a"});
        press({"Control_L", "v"});
        const bool pasted = zrtest::eventually([&] { return (now = focusedLongText()) == kept; });
        if (!pasted)
            return testing::AssertionFailure() << "the field holds " << now.size() << " bytes: "
                                               << testing::PrintToString(now.substr(0, 40));
        return testing::AssertionSuccess();
    }
    testing::AssertionResult pasteIntoField(const std::string& text) { return pasteIntoField(text, text); }
    void runCutPaste();
    void runDeleteCases();
    void runCaretCases(const std::vector<CaretCase>& cases, const std::string& field);
    std::string shoot(const std::string& tag) {
        const std::string path = std::string(ORVANE_E2E_OUTPUT "/orvane-app-text-") + tag + ".png";
        return writePng(path, probe.capture(name)) ? "frame in " + path : "no frame";
    }

    AppSession session;
    DriverSession driver;
    WindowProbe probe;
    std::string name;
    std::unique_ptr<detached::test::ChildProcess> clipboard;
};

struct DeleteCase {
    const char* name;
    const char* typed;
    std::vector<Chord> keys;
    const char* after; // once "x" is typed
};

const DeleteCase kDeleteCases[] = {
    {"Home, Delete", "abc", {{"Home"}, {"Delete"}}, "xbc"},
    {"Left, Left, Delete", "abc", {{"Left"}, {"Left"}, {"Delete"}}, "axc"},
    {"the keypad's Delete", "abc", {{"Home"}, {"KP_Delete"}}, "xbc"},
    {"Delete at the end", "abc", {{"Delete"}}, "abcx"},
    {"Delete of a selection", "abc", {{"Shift_L", "Left"}, {"Shift_L", "Left"}, {"Delete"}}, "ax"},
    {"Ctrl+Delete", "one two", {{"Home"}, {"Control_L", "Delete"}}, "xtwo"},
    {"Ctrl+Delete of a selection", "one two", {{"Shift_L", "Left"}, {"Control_L", "Delete"}}, "one twx"},
    {"Ctrl+Backspace", "one two", {{"Control_L", "BackSpace"}}, "one x"},
    {"Ctrl+Backspace of a selection", "one two", {{"Home"}, {"Shift_L", "Right"}, {"Control_L", "BackSpace"}},
     "xne two"},
    {"Backspace", "abc", {{"BackSpace"}}, "abx"},
    // "q" copied first; a cut or copy with nothing selected leaves the text
    // and the clipboard as they were.
    {"Ctrl+X with nothing selected", "qabc",
     {{"Home"}, {"Shift_L", "Right"}, {"Control_L", "c"}, {"End"}, {"Left"}, {"Control_L", "x"}, {"End"},
      {"Control_L", "v"}},
     "qabcqx"},
    {"Ctrl+C with nothing selected", "qabc",
     {{"Home"}, {"Shift_L", "Right"}, {"Control_L", "c"}, {"End"}, {"Control_L", "c"}, {"Control_L", "v"}},
     "qabcqx"},
    {"typing over a selection is one undo", "abc def",
     {{"Shift_L", "Left"}, {"Shift_L", "Left"}, {"Shift_L", "Left"}, {"y"}, {"Control_L", "z"}, {"End"}},
     "abc defx"},
};

// Each case's text typed over what the focused field held, its keys, then
// "x" where the caret is.
void OrvaneAppTextEntry::runDeleteCases() {
    for (const DeleteCase& c : kDeleteCases) {
        SCOPED_TRACE(c.name);
        press({"Control_L", "a"});
        type(c.typed);
        ASSERT_EQ(waitForText(c.typed), c.typed) << shoot("typed");
        for (const Chord& k : c.keys) press(k);
        type("x");
        EXPECT_EQ(waitForText(c.after), c.after) << shoot("deleted");
    }
}

TEST_F(OrvaneAppTextEntry, DeleteTakesTheCharacterAfterTheCaretInTheSaveDialog) {
    ASSERT_TRUE(openSaveDialog());
    runDeleteCases();
    // Escape still closes the dialog and gives the keys back to the editor.
    press({"Escape"});
    EXPECT_TRUE(zrtest::eventually([&] { return focused().find("type=OrvRoot") != std::string::npos; }))
        << focused();
}

// Columns of a box where two captures differ.
int changedColumns(const WindowProbe::Shot& before, const WindowProbe::Shot& after, int x, int y, int w, int h) {
    int changed = 0;
    for (int px = x; px < x + w; ++px)
        for (int py = y; py < y + h; ++py)
            if (before.at(px, py) != after.at(px, py)) {
                ++changed;
                break;
            }
    return changed;
}

// Another program owns the clipboard and never answers: Ctrl+V holds
// neither the keys nor the drawing. What is typed after it appears in the
// field, on the screen too; once that owner is gone a paste from a live
// one lands as ever.
TEST_F(OrvaneAppTextEntry, APasteFromAnOwnerThatNeverAnswersHoldsNeitherKeysNorDrawing) {
    ASSERT_TRUE(openSaveDialog());
    ASSERT_TRUE(fieldHolding("ab"));
    {
        detached::test::SelectionSource silent(detached::test::XServer::shared().display(), "CLIPBOARD",
                                               detached::test::Answer::Never, "never sent");
        ASSERT_TRUE(pasteAskedOf(silent));
        const Box field = focusedBox();
        const WindowProbe::Shot before = probe.capture(name);
        type("xxxxxxxx");
        EXPECT_EQ(waitForText("abxxxxxxxx"), "abxxxxxxxx");
        // Eight letters drawn, not a caret's blink.
        EXPECT_TRUE(zrtest::eventually([&] {
            return changedColumns(before, probe.capture(name), field.x, field.y, field.w, field.h) >= 16;
        })) << shoot("stalled-paste");
        // Once the program gives that owner up, the field says so.
        EXPECT_EQ(tooltipOverField(), "Nothing was pasted: the program holding the clipboard stopped answering.")
            << shoot("stalled-paste-told");
    }
    ASSERT_TRUE(pasteIntoField("live owner"));
}

// Ctrl+V at a slow owner, which answers only after another program took
// the clipboard and a second Ctrl+V waits on that one: the slow owner's
// late text lands in neither paste, the new owner's lands once. The first
// paste ends either by its idle time or, still waiting as the clipboard
// changes hands, at that change, and the field says which.
TEST_F(OrvaneAppTextEntry, ALateAnswerOfAnEarlierOwnerLandsInNoPaste) {
    struct Case {
        const char* name;
        bool givenUpFirst;  // the first paste's idle time runs out before the change
        const char* note;
    };
    const Case cases[] = {
        {"given up before", true, "Nothing was pasted: the program holding the clipboard stopped answering."},
        {"waiting at the change", false, "Nothing was pasted: another copy took the clipboard first."},
    };
    ASSERT_TRUE(openSaveDialog());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fieldHolding("ab"));
        detached::test::SelectionSource slow(detached::test::XServer::shared().display(), "CLIPBOARD",
                                             detached::test::Answer::WhenReleased, "LATE-OLD");
        ASSERT_TRUE(pasteAskedOf(slow));
        if (c.givenUpFirst) {
            EXPECT_EQ(tooltipOverField(), c.note) << shoot("late-paste-given-up");
        }
        detached::test::SelectionSource next(detached::test::XServer::shared().display(), "CLIPBOARD",
                                             detached::test::Answer::WhenReleased, "NEW");
        if (!c.givenUpFirst) {
            EXPECT_EQ(tooltipOverField(), c.note) << shoot("late-paste-changed");
        }
        ASSERT_TRUE(pasteAskedOf(next));
        slow.release();
        ASSERT_TRUE(zrtest::eventually([&] { return slow.releasedAnswers() > 0; }));
        next.release();
        EXPECT_EQ(waitForText("abNEW"), "abNEW") << shoot("late-paste");
        // Nothing more lands after it.
        type("x");
        EXPECT_EQ(waitForText("abNEWx"), "abNEWx") << shoot("late-paste-after");
    }
}

// Two pastes wait at an owner that never answers; another program takes
// the clipboard; the third paste brings its text at once, and only once:
// the two end as the clipboard changes hands instead of asking the new
// owner in their turn.
TEST_F(OrvaneAppTextEntry, APasteAsksTheOwnerOfItsMomentNotBehindASilentOne) {
    ASSERT_TRUE(openSaveDialog());
    ASSERT_TRUE(fieldHolding("ab"));
    detached::test::SelectionSource silent(detached::test::XServer::shared().display(), "CLIPBOARD",
                                           detached::test::Answer::Never, "never sent");
    ASSERT_TRUE(pasteAskedOf(silent));
    press({"Control_L", "v"});  // waits behind the first
    // The clipboard changes hands after both keys by the server's clock,
    // which counts milliseconds.
    Display* clock = XOpenDisplay(detached::test::XServer::shared().display());
    ASSERT_NE(clock, nullptr);
    detached::test::serverTimeAfter(clock, detached::test::serverTime(clock));
    XCloseDisplay(clock);
    // Not xclip: asking who holds the clipboard would ask the silent owner.
    detached::test::SelectionSource fresh(detached::test::XServer::shared().display(), "CLIPBOARD",
                                          detached::test::Answer::AtOnce, "fresh");
    EXPECT_EQ(tooltipOverField(), "Nothing was pasted: another copy took the clipboard first.")
        << shoot("silent-paste-changed");
    press({"Control_L", "v"});
    EXPECT_EQ(waitForText("abfresh"), "abfresh") << shoot("paste-of-its-moment");
    type("x");
    EXPECT_EQ(waitForText("abfreshx"), "abfreshx") << shoot("paste-of-its-moment-after");
    EXPECT_EQ(silent.requests(), 1) << "the second paste was asked of the owner that lost the clipboard";
    // Each asked as of its own key press, never as of whatever time the
    // request reaches the server.
    EXPECT_NE(silent.lastRequestTime(), 0u);
    EXPECT_GT(fresh.lastRequestTime(), silent.lastRequestTime());
}

// 70,000 characters offered by xclip: the field keeps the first 65,535, as
// GTK's entry does, and its tooltip says the paste was cut; a paste that
// fits clears the note.
void OrvaneAppTextEntry::runCutPaste() {
    const std::string offered(70000, 'x');
    ASSERT_TRUE(pasteIntoField(offered, offered.substr(0, 65535)));
    EXPECT_EQ(tooltipOverField(), "Cut to 65,535 characters") << shoot("cut-paste");
    ASSERT_TRUE(pasteIntoField("short"));
    // The note fades out with the edit that fitted.
    EXPECT_TRUE(zrtest::eventually([&] { return shownTooltip().empty(); })) << shownTooltip();
}

TEST_F(OrvaneAppTextEntry, APasteBeyondTheBoundIsCutAndTheSaveDialogsNameSaysSo) {
    ASSERT_TRUE(openSaveDialog());
    runCutPaste();
}

TEST_F(OrvaneAppTextEntry, APasteBeyondTheBoundIsCutAndTheSearchFieldSaysSo) {
    ASSERT_TRUE(openBrowser());
    runCutPaste();
}

TEST_F(OrvaneAppTextEntry, DeleteTakesTheCharacterAfterTheCaretInTheSearchField) {
    ASSERT_TRUE(openBrowser());
    runDeleteCases();
}

struct CaretCase {
    const char* name;
    std::string text; // pasted; the caret at its end
    std::vector<Chord> keys;
    std::string after; // once "x" is typed
};

// Whole characters under the caret, as the user sees them, in the save
// dialog's name field.
TEST_F(OrvaneAppTextEntry, TheCaretStepsOverAndDeletesWholeCharacters) {
    const Chord left{"Left"}, back{"BackSpace"};
    const CaretCase cases[] = {
        {"Backspace after the family", "a" + kFamily, {back}, "ax"},
        {"Backspace after a toned thumb", kThumb, {back}, "x"},
        {"Backspace after an NFD e", "caf" + kNfdE, {back}, "cafx"},
        {"Backspace after a flag", kJapan + kJapan, {back}, kJapan + "x"},
        {"Left over the family", "a" + kFamily + "b", {left, left}, "ax" + kFamily + "b"},
        {"Left over ki", kKi + kKi, {left}, kKi + "x" + kKi},
        {"Left over nam", kNam + kNam, {left}, kNam + "x" + kNam},
        {"Left over an NFD syllable", kHan + kGeul, {left}, kHan + "x" + kGeul},
        {"Delete takes the family", kFamily + "b", {{"Home"}, {"Delete"}}, "xb"},
        {"Shift+Left then typing replaces the family", "a" + kFamily, {{"Shift_L", "Left"}}, "ax"},
        {"plain text", "abc", {left}, "abxc"},
    };
    ASSERT_TRUE(openSaveDialog());
    for (const CaretCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pasteIntoField(c.text));
        for (const Chord& k : c.keys) press(k);
        type("x");
        EXPECT_EQ(testing::PrintToString(waitForText(c.after)), testing::PrintToString(c.after)) << shoot("caret");
    }
}

// Home, End and the arrows in right-to-left lines: Home and End go to the
// line's logical start and end, Left and Right move the caret left and
// right on the screen, Shift selects as it goes, Ctrl+Left goes to the word
// on the left. Each text pasted, the keys, then "x" typed.
std::vector<CaretCase> rightToLeftCaretCases() {
    const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", olam = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    const std::string arabic = "\xD8\xA8\xD8\xA7\xD8\xB3 Lead 303 \xD9\x82\xD9\x88\xD9\x8A";
    const Chord left{"Left"}, right{"Right"}, shiftRight{"Shift_L", "Right"};
    return {
        {"Home, then Left into the first word", shalom + " abc " + olam, {{"Home"}, left, left, left},
         "\xD7\xA9\xD7\x9C\xD7\x95x\xD7\x9D abc " + olam},
        {"End, then Shift+Right six times", arabic,
         {{"End"}, shiftRight, shiftRight, shiftRight, shiftRight, shiftRight, shiftRight},
         "\xD8\xA8\xD8\xA7\xD8\xB3 Lex"},
        {"Left from the end into a Hebrew word", "abc " + shalom + " def", {left, left, left, left, left},
         "abc \xD7\xA9x\xD7\x9C\xD7\x95\xD7\x9D def"},
        {"Right into a Hebrew word from its left", "abc " + shalom + " def", {{"Home"}, right, right, right, right, right},
         "abc \xD7\xA9\xD7\x9C\xD7\x95x\xD7\x9D def"},
        {"Ctrl+Left in a right-to-left line", shalom + " abc " + olam, {{"Home"}, {"Control_L", "Left"}},
         shalom + " xabc " + olam},
    };
}

void OrvaneAppTextEntry::runCaretCases(const std::vector<CaretCase>& cases, const std::string& field) {
    for (const CaretCase& c : cases) {
        SCOPED_TRACE(field + ": " + c.name);
        ASSERT_TRUE(pasteIntoField(c.text));
        for (const Chord& k : c.keys) press(k);
        type("x");
        EXPECT_EQ(testing::PrintToString(waitForText(c.after)), testing::PrintToString(c.after)) << shoot("rtl");
    }
}

// In the save dialog's name field and its multi-line Comment.
TEST_F(OrvaneAppTextEntry, TheArrowsMoveOnTheScreenInRightToLeftLines) {
    ASSERT_TRUE(openSaveDialog());
    runCaretCases(rightToLeftCaretCases(), "name");
    const Box nameField = focusedBox();
    for (int i = 0; i < 3; ++i) press({"Tab"});
    ASSERT_TRUE(zrtest::eventually([&] { return focusedBox().h > nameField.h; })) << "not in the Comment: " << focused();
    runCaretCases(rightToLeftCaretCases(), "Comment");
}

TEST_F(OrvaneAppTextEntry, TheArrowsMoveOnTheScreenInRightToLeftLinesOfTheSearchField) {
    ASSERT_TRUE(openBrowser());
    runCaretCases(rightToLeftCaretCases(), "search");
}

// A click anywhere across the family emoji puts the caret before or after
// the whole family, never between its people.
TEST_F(OrvaneAppTextEntry, ClicksAcrossAnEmojiFamilyLandBeforeOrAfterIt) {
    ASSERT_TRUE(openSaveDialog());
    const Box field = focusedBox();
    const WindowProbe::Shot window = probe.capture(name);
    int tried = 0;
    for (int dx = 2; dx <= 90; dx += 8) {
        SCOPED_TRACE(testing::Message() << dx << " px into the field");
        ASSERT_TRUE(pasteIntoField(kFamily));
        probe.click(window.x + field.x + dx, window.y + field.y + field.h / 2);
        type("x");
        std::string now;
        ASSERT_TRUE(zrtest::eventually([&] {
            now = focusedText();
            return now.size() == kFamily.size() + 1;
        })) << testing::PrintToString(now);
        EXPECT_TRUE(now == "x" + kFamily || now == kFamily + "x") << testing::PrintToString(now) << shoot("click");
        ++tried;
    }
    EXPECT_GE(tried, 9);
}

// Tab goes round the dialog's fields, Name, the new tag, Author and
// Comment; Comment types Tab, and Ctrl+Tab and Ctrl+Shift+Tab leave it;
// Shift+Tab goes back and types nothing.
TEST_F(OrvaneAppTextEntry, TabAndCtrlTabMoveThroughTheSaveDialog) {
    ASSERT_TRUE(openSaveDialog());
    const auto moveTo = [&](const Chord& key, const Box& want) {
        press(key);
        Box now;
        return zrtest::eventually([&] { return (now = focusedBox()) == want; }) ? testing::AssertionSuccess()
               : testing::AssertionFailure() << "the focus is at " << now.x << "," << now.y << "," << now.w << ","
                                             << now.h << ": " << focused();
    };
    std::vector<Box> fields{focusedBox()};
    for (int i = 0; i < 3; ++i) {
        press({"Tab"});
        Box next;
        ASSERT_TRUE(zrtest::eventually([&] { return !((next = focusedBox()) == fields.back()); })) << focused();
        fields.push_back(next);
    }
    const Box nameField = fields[0], author = fields[2], comment = fields[3];
    ASSERT_GT(comment.h, nameField.h) << "the fourth field is the multi-line Comment";
    press({"Tab"});
    EXPECT_EQ(testing::PrintToString(waitForText("\t")), testing::PrintToString("\t")) << "Tab types a tab there";
    EXPECT_TRUE(moveTo({"Control_L", "Tab"}, nameField)) << "Ctrl+Tab goes on, round to Name";
    EXPECT_TRUE(moveTo({"Shift_L", "Tab"}, comment)) << "Shift+Tab goes back, round to Comment";
    EXPECT_EQ(testing::PrintToString(focusedText()), testing::PrintToString("\t")) << "and typed nothing";
    EXPECT_TRUE(moveTo({"Control_L", "Shift_L", "Tab"}, author)) << "Ctrl+Shift+Tab goes back";
    EXPECT_TRUE(moveTo({"Shift_L", "Tab"}, fields[1]));
    EXPECT_TRUE(moveTo({"Tab"}, author));
    // Enter in the name field still saves what the dialog holds.
    EXPECT_TRUE(moveTo({"Shift_L", "Tab"}, fields[1]));
    EXPECT_TRUE(moveTo({"Shift_L", "Tab"}, nameField));
    press({"Return"});
    EXPECT_TRUE(zrtest::eventually([&] { return focused().find("type=OrvRoot") != std::string::npos; }))
        << "saved, the keys go back to the editor: " << focused();
    EXPECT_TRUE(zrtest::eventually(
        [&] { return textOf(pick("by=type val=PresetField")).rfind("User 1", 0) == 0; }))
        << "the strip shows the saved preset: " << pick("by=type val=PresetField");
}

// Pixels in the band 1 to 3 px outside a widget's rectangle that differ
// between two captures, and the commonest colour among them. A ring 2 px
// wide, rounded at the corners, changes a third of the band.
struct Ring {
    int changed = 0, band = 0;
    uint32_t colour = 0;
};
Ring ringAround(const WindowProbe::Shot& before, const WindowProbe::Shot& after, const std::string& picked) {
    const int x = number(picked, "\"x\":"), y = number(picked, "\"y\":");
    const int w = number(picked, "\"w\":"), h = number(picked, "\"h\":");
    Ring ring;
    std::vector<uint32_t> colours;
    for (int py = y - 3; py < y + h + 3; ++py)
        for (int px = x - 3; px < x + w + 3; ++px) {
            const bool outside = px < x || py < y || px >= x + w || py >= y + h;
            if (!outside || px < x - 3 || py < y - 3) continue;
            ++ring.band;
            if (before.at(px, py) == after.at(px, py)) continue;
            ++ring.changed;
            colours.push_back(after.at(px, py));
        }
    std::sort(colours.begin(), colours.end());
    size_t best = 0;
    for (size_t i = 0, run = 0; i < colours.size(); ++i) {
        run = i > 0 && colours[i] == colours[i - 1] ? run + 1 : 1;
        if (run > best) {
            best = run;
            ring.colour = colours[i];
        }
    }
    return ring;
}

// From the search field Tab goes to the bank tree, which then shows the
// focus ring the preset list shows; the details' Comment types Tab and is
// left with Ctrl+Tab; Escape still closes the browser.
TEST_F(OrvaneAppTextEntry, TabThroughTheBrowserShowsTheBankTreesFocusAndLeavesTheComment) {
    ASSERT_TRUE(openBrowser());
    const WindowProbe::Shot unfocused = probe.capture(name);
    const auto tabTo = [&](const char* type) {
        press({"Tab"});
        return zrtest::eventually([&] { return focused().rfind(std::string("OK type=") + type + " ", 0) == 0; });
    };
    ASSERT_TRUE(tabTo("ZRListView")) << focused();
    std::string tree;
    for (int nth = 0; nth < 4 && tree.find("\"visible\":true") == std::string::npos; ++nth)
        tree = pick("by=type val=ZRListView nth=" + std::to_string(nth));
    ASSERT_NE(tree.find("\"visible\":true"), std::string::npos) << tree;
    Ring onTree;
    WindowProbe::Shot treeShot;
    EXPECT_TRUE(zrtest::eventually([&] {
        treeShot = probe.capture(name);
        onTree = ringAround(unfocused, treeShot, tree);
        return onTree.changed * 4 >= onTree.band;
    })) << onTree.changed << " of " << onTree.band << " pixels around the bank tree changed; " << shoot("tree");
    ASSERT_TRUE(tabTo("ZRListViewVirtual")) << focused();
    const std::string list = pick("by=type val=ZRListViewVirtual");
    Ring onList;
    EXPECT_TRUE(zrtest::eventually([&] {
        onList = ringAround(unfocused, probe.capture(name), list);
        return onList.changed * 4 >= onList.band;
    })) << onList.changed << " of " << onList.band << " pixels around the list changed";
    EXPECT_TRUE(nearColour(onTree.colour, onList.colour, 8)) << std::hex << onTree.colour << " around the tree, "
                                                               << onList.colour << " around the list";
    const Ring treeAgain = ringAround(unfocused, probe.capture(name), tree);
    EXPECT_LT(treeAgain.changed * 10, treeAgain.band) << "the tree's ring went with the focus";

    // Name, Author, then the multi-line Comment of the details.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tabTo("PmField")) << focused();
    Box comment;
    ASSERT_TRUE(zrtest::eventually([&] { return (comment = focusedBox()).h > 30; })) << focused();
    press({"Tab"});
    EXPECT_EQ(testing::PrintToString(waitForText("\t")), testing::PrintToString("\t")) << "Tab types a tab there";
    press({"Control_L", "Tab"});
    EXPECT_TRUE(zrtest::eventually([&] { return !(focusedBox() == comment); })) << "Ctrl+Tab leaves it";
    press({"Shift_L", "Tab"});
    EXPECT_TRUE(zrtest::eventually([&] { return focusedBox() == comment; })) << "Shift+Tab comes back: " << focused();
    EXPECT_EQ(testing::PrintToString(focusedText()), testing::PrintToString("\t")) << "with one tab in it";
    press({"Control_L", "Shift_L", "Tab"});
    EXPECT_TRUE(zrtest::eventually([&] { return !(focusedBox() == comment); })) << "Ctrl+Shift+Tab leaves it";
    press({"Escape"});
    EXPECT_TRUE(zrtest::eventually([&] {
        return pick("by=type val=PresetManager").find("\"visible\":true") == std::string::npos &&
               focused().find("type=OrvRoot") != std::string::npos;
    })) << "Escape closes the browser: " << focused();
}

// The save dialog's Comment holds what was typed: one break for each
// Enter, at the end as in the middle, Delete takes the final break, a cut
// with nothing selected takes nothing, and the preset is saved with it.
TEST_F(OrvaneAppTextEntry, TheCommentHoldsTheBreaksTypedAndIsSavedWithThem) {
    ASSERT_TRUE(openSaveDialog());
    const Box nameField = focusedBox();
    for (int i = 0; i < 3; ++i) press({"Tab"});
    ASSERT_TRUE(zrtest::eventually([&] { return focusedBox().h > nameField.h; })) << "no Comment: " << focused();
    const auto holds = [&](const std::string& want) {
        return testing::PrintToString(waitForText(want)) == testing::PrintToString(want)
                   ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << "the Comment holds " << testing::PrintToString(focusedText())
                                                 << ", not " << testing::PrintToString(want) << "; " << shoot("comment");
    };
    type("gig");
    press({"Return"});
    EXPECT_TRUE(holds("gig\n")) << "Enter at the end";
    press({"Left"});
    press({"Delete"});
    EXPECT_TRUE(holds("gig")) << "Delete before the final break";
    press({"Return"});
    type("opener");
    press({"Home"});
    press({"Return"});
    EXPECT_TRUE(holds("gig\n\nopener")) << "Enter at a line's start";
    press({"BackSpace"});
    press({"End"});
    press({"Return"});
    press({"Control_L", "x"});
    EXPECT_TRUE(holds("gig\nopener\n")) << "Backspace, Enter at the end, then a cut of nothing";

    press({"Control_L", "Tab"});
    ASSERT_TRUE(zrtest::eventually([&] { return focusedBox() == nameField; })) << focused();
    press({"Return"});
    std::string saved;
    ASSERT_TRUE(zrtest::eventually([&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(session.home.path()))
            if (entry.path().filename() == ".library") {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                saved = text.str();
            }
        return saved.find("comment=") != std::string::npos;
    })) << "no comment saved: " << saved;
    EXPECT_NE(saved.find("\ncomment=gig\\nopener\\n\n"), std::string::npos) << saved;
}

} // namespace
} // namespace orvane::e2e
