/*
 * Checks the text the keyboard page logs for key and character events, and its modifier toggles.
 * Most input is typed into the focused page through XTest; the layout test instead translates key
 * codes with its own keymaps and hands the result to the platform input. The fixture attaches a
 * reader to the page's sink, and taken() drains it between steps, so lines belong to the keys sent
 * since the last drain. The expected lines depend on exact column widths, which the last test pins
 * down for the key names.
 */
#include "page_window.h"

#include "detached/linux/backend_detached.h"
#include "detached/linux/key_translator.h"
#include "zr/controls/zr_button.h"
#include "zr/devtools/debug_info/pages/page_keyboard_input.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <memory>
#include <string>
#include <vector>

#include <X11/keysym.h>

// The keyboard page in a real window: keys typed through XTest, and keys
// of two xkbcommon layouts sent through the platform input.

namespace e2e {
namespace {

using Lines = std::vector<std::string>;

class PageKeyInputConcurrent : public PageWindow<zr::PageKeyInput> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        openWithPage(640, 360, kEmptyScene, 340);
        if (HasFatalFailure()) return;
        reader = std::make_unique<SinkReader>(page->getSink());
        // The page must hold the focus before a key is typed, since key events go to the focused
        // widget.
        zr::ZRWidget::setFocusedWidget(page, 0);
        settle();
    }
    Lines taken() { return reader->taken(); }
    // Gives 1 for a lit modifier button and 0 for an unlit one. The id has to name a button in the
    // page.
    int toggle(const char* id) { return page->findWidget<zr::ZRButton>(zr::makeZRID(id))->getValue(); }

    std::unique_ptr<SinkReader> reader;
};

TEST_F(PageKeyInputConcurrent, TypedKeysAreLoggedWithTheirModifiers) {
    holdKey(XK_Shift_L, true);
    settle();
    // Pressing Shift logs no S in its own line: the modifier columns show it from the next key on.
    EXPECT_EQ(taken(), Lines{"Down   : LeftShift       | | | | |  ch:[ ] base:[ ]"});
    tapKey(XK_a);
    settle();
    EXPECT_EQ(toggle("shift"), 1);
    EXPECT_EQ(toggle("ctrl"), 0);
    EXPECT_EQ(toggle("alt"), 0);
    EXPECT_EQ(toggle("meta"), 0);
    // The window's key path hands the typed character on as the base too,
    // and characters come without modifiers.
    const Lines expected = {"Down   : Key A           | | |S| |  ch:[A] base:[A]", "Char   : [ A ]           | | | | | ",
                            "Up     : Key A           | | |S| |  ch:[A] base:[A]"};
    // One tap gives three lines in this order, with the character between press and release. Shift
    // turns the character into a capital, while the key name stays "Key A".
    EXPECT_EQ(taken(), expected) << saveLastFrame("keys");
    holdKey(XK_Shift_L, false);
    settle();
    // The release is drained here so that the two lines of the arrow key can be compared exactly
    // below.
    EXPECT_EQ(taken().size(), 1u) << "the Shift release";
    // An arrow key produces no character, hence two lines where a letter gives three. It also
    // brings the toggles up to date, as releasing Shift alone does not.
    tapKey(XK_Left);
    settle();
    EXPECT_EQ(toggle("shift"), 0) << "off with the first key after the release";
    EXPECT_EQ(taken(), (Lines{"Down   : Left            | | | | |  ch:[ ] base:[ ]",
                              "Up     : Left            | | | | |  ch:[ ] base:[ ]"}));
}

TEST_F(PageKeyInputConcurrent, EscapeIsLoggedAndSwallowedClearEmptiesTheView) {
    zr::WidgetEvent esc(zr::EventType::KeyDown);
    esc.key = zr::Key::Esc;
    // A true result means the page consumed Escape, so it goes no further. The same key then comes
    // through the window as well.
    EXPECT_TRUE(page->onEvent(esc));
    tapKey(XK_Escape);
    settle();
    const Lines lines = taken();
    ASSERT_FALSE(lines.empty());
    // Twenty-two characters cover "Down   : ", which is 9, and the name padded to 13. The modifier
    // and character columns after it are left unchecked.
    EXPECT_EQ(lines[0].substr(0, 22), "Down   : Esc          ");

    zr::ZRLogWidget* view = page->getLogWidget();
    ASSERT_NE(view, nullptr);
    // Counts the rows held by the visible log, which is separate from the lines collected by the
    // reader. Without a row here, the zero after clearing would prove nothing.
    EXPECT_GT(view->getMemLogSource().getRowCount(), 0);
    zr::WidgetEvent clear(zr::EventType::Click);
    page->findWidget<zr::ZRWidget>(zr::makeZRID("clear"))->invokeEvent(clear);
    settle();
    EXPECT_EQ(view->getMemLogSource().getRowCount(), 0);
    tapKey(XK_b);
    settle();
    EXPECT_GT(view->getMemLogSource().getRowCount(), 0) << "logging goes on";
}

TEST_F(PageKeyInputConcurrent, KeyNamesFollowTheLayout) {
    detached::KeyTranslator us, de;
    // Compiling needs the keyboard layout data installed on the machine, so a missing layout ends
    // the test here and not in a confusing mismatch later.
    ASSERT_TRUE(us.compile("evdev", "pc105", "us", nullptr, nullptr));
    ASSERT_TRUE(de.compile("evdev", "pc105", "de", nullptr, nullptr));
    struct Case {
        const char* layout;
        const detached::KeyTranslator* keymap;
        uint32_t evdev;
        const char* line;
    } cases[] = {
        {"us", &us, KEY_Y, "Down   : Key Y           | | | | |  ch:[y] base:[y]"},
        {"de", &de, KEY_Y, "Down   : Key Z           | | | | |  ch:[z] base:[z]"},
        {"us", &us, KEY_Z, "Down   : Key Z           | | | | |  ch:[z] base:[z]"},
        {"de", &de, KEY_Z, "Down   : Key Y           | | | | |  ch:[y] base:[y]"},
        {"us", &us, KEY_SEMICOLON, "Down   : Semicolon       | | | | |  ch:[;] base:[;]"},
        {"de", &de, KEY_SEMICOLON, "Down   : UNDEFINED       | | | | |  ch:[\xc3\xb6] base:[\xc3\xb6]"},
    };
    // The fixture does not drain after opening, so anything logged until now is dropped before the
    // first case.
    taken();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " evdev " << c.evdev);
        // Keymap codes are the evdev codes plus 8, an offset inherited from X: KEY_Y is 21 and is
        // looked up as 29.
        const detached::TranslatedKey t = c.keymap->translate(c.evdev + 8, 0);
        const zr::Key key = zr::keyFromCode(zr::BackendDetached::translateKey(t.key));
        const zr::Key physical = zr::keyFromCode(zr::BackendDetached::translateKey(t.physicalKey));
        zr::ZRSystem::getIO().invokeKey(viewport, key, false, 0, true, int(c.evdev), int(t.character), physical);
        settle(1);
        const Lines lines = taken();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.line);
        // Releases the key so that the next case starts with nothing held, and the line it logs is
        // thrown away.
        zr::ZRSystem::getIO().invokeKey(viewport, key, false, 0, false, int(c.evdev), 0, physical);
        settle(1);
        taken();
    }
}

TEST(PageKeyInputNames, PaddedToThirteen) {
    // The numbers probe both ends: 1 and 109 have names, while 0, 110 and the far-off 4000 fall
    // back to "UNDEFINED". Names are filled up with spaces, so "LeftAlt" gets six.
    struct Case {
        int key;
        const char* name;
    } cases[] = {{1, "LeftAlt      "},  {9, "ContextMenu  "}, {36, "Tilde        "}, {37, "F1           "},
                 {49, "NumPad 0     "}, {68, "Key 9        "}, {94, "Key Z        "}, {106, "Pad Right    "},
                 {109, "Pad Guide    "}, {0, "UNDEFINED    "}, {110, "UNDEFINED    "}, {4000, "UNDEFINED    "}};
    for (const Case& c : cases) EXPECT_EQ(zr::PageKeyInput::keyToStr(zr::keyFromCode(c.key)), c.name) << c.key;
}

} // namespace
} // namespace e2e
