#include "detached/linux/key_translator.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace detached {
namespace {

// X core state bits. Control sets the Super modifier bits (0xC0) and Mod4,
// the logo key, the Ctrl bits (0x0C): Ctrl is the command key on Linux.
constexpr uint32_t kShift = 1, kLock = 2, kControl = 4, kAlt = 8, kNumLock = 0x10, kSuper = 0x40;

uint32_t x(uint32_t evdevCode) {
    return evdevCode + 8;
}

TEST(KeyTranslator, KeysUnderTwoLayouts) {
    struct Case {
        const char* layout;
        uint32_t keycode;
        uint32_t state;
        Key key;
        Key physical;
        Modifier modifiers;
        uint32_t character;
        uint32_t unshifted;
    };
    const Case cases[] = {
        {"us", x(KEY_A), kShift, Key::KeyA, Key::KeyA, 0x30, 'A', 'a'},
        {"us", x(KEY_A), 0, Key::KeyA, Key::KeyA, 0, 'a', 'a'},
        {"us", x(KEY_SLASH), kShift, Key::Slash, Key::Slash, 0x30, '?', '/'},
        {"us", x(KEY_EQUAL), 0, Key::Plus, Key::Plus, 0, '=', '='},
        {"us", x(KEY_1), kControl | kAlt, Key::Key1, Key::Key1, 0xC3, '1', '1'},
        {"us", x(KEY_A), kLock, Key::KeyA, Key::KeyA, 0x100, 'A', 'a'},
        {"us", x(KEY_F1), 0, Key::F1, Key::None, 0, 0, 0},
        {"us", x(KEY_RIGHT), kSuper, Key::Right, Key::None, 0x0C, 0, 0},
        {"us", x(KEY_ENTER), 0, Key::Return, Key::None, 0, '\r', '\r'},
        {"us", x(KEY_ESC), 0, Key::Esc, Key::None, 0, 27, 27},
        {"us", x(KEY_BACKSPACE), 0, Key::Backspace, Key::None, 0, 8, 8},
        {"us", x(KEY_SPACE), 0, Key::Space, Key::None, 0, ' ', ' '},
        {"us", x(KEY_RIGHTMETA), 0, Key::RightCtrl, Key::None, 0, 0, 0},
        {"us", x(KEY_LEFTMETA), 0, Key::LeftCtrl, Key::None, 0, 0, 0},
        {"us", x(KEY_LEFTSHIFT), 0, Key::LeftShift, Key::None, 0, 0, 0},
        {"us", x(KEY_RIGHTCTRL), 0, Key::RightSuper, Key::None, 0, 0, 0},
        {"us", x(KEY_LEFTCTRL), 0, Key::LeftSuper, Key::None, 0, 0, 0},
        // Caps lock gives no key; forward delete and Insert do, and the
        // keypad's while Num Lock (Mod2) is off: on, they type digits.
        {"us", x(KEY_CAPSLOCK), 0, Key::None, Key::None, 0, 0, 0},
        {"us", x(KEY_INSERT), 0, Key::Insert, Key::None, 0, 0, 0},
        {"us", x(KEY_INSERT), kShift, Key::Insert, Key::None, 0x30, 0, 0},
        {"us", x(KEY_KP0), 0, Key::Insert, Key::None, 0, 0, 0},
        {"us", x(KEY_KP0), kNumLock, Key::None, Key::None, 0, '0', 0},
        {"us", x(KEY_DELETE), 0, Key::Delete, Key::None, 0, 127, 127},
        {"us", x(KEY_DELETE), kControl, Key::Delete, Key::None, 0xC0, 127, 127},
        {"us", x(KEY_KPDOT), 0, Key::Delete, Key::None, 0, 0, 0},
        {"us", x(KEY_KPDOT), kNumLock, Key::None, Key::None, 0, '.', 0},
        // With Shift, Num Lock on or off, they are Shift+Delete and Shift+Insert.
        {"us", x(KEY_KPDOT), kShift, Key::Delete, Key::None, 0x30, 0, 0},
        {"us", x(KEY_KPDOT), kShift | kNumLock, Key::Delete, Key::None, 0x30, 0, 0},
        {"us", x(KEY_KP0), kShift, Key::Insert, Key::None, 0x30, 0, 0},
        // The same places on a French keyboard.
        {"fr", x(KEY_A), 0, Key::KeyQ, Key::KeyA, 0, 'q', 'q'},
        {"fr", x(KEY_Q), kShift, Key::KeyA, Key::KeyQ, 0x30, 'A', 'a'},
        {"fr", x(KEY_SEMICOLON), 0, Key::KeyM, Key::Semicolon, 0, 'm', 'm'},
        {"fr", x(KEY_1), 0, Key::None, Key::Key1, 0, '&', '&'},
        {"fr", x(KEY_1), kShift, Key::None, Key::Key1, 0x30, '1', '&'},
        {"fr", x(KEY_2), 0, Key::None, Key::Key2, 0, 0xE9, 0xE9},
    };
    KeyTranslator us, fr;
    ASSERT_TRUE(us.compile("evdev", "pc105", "us", nullptr, nullptr));
    ASSERT_TRUE(fr.compile("evdev", "pc105", "fr", nullptr, nullptr));
    for (const Case& c : cases) {
        const KeyTranslator& translator = c.layout[0] == 'u' ? us : fr;
        TranslatedKey t = translator.translate(c.keycode, c.state);
        SCOPED_TRACE(testing::Message() << c.layout << " keycode " << c.keycode << " state " << c.state);
        EXPECT_STREQ(getName(t.key), getName(c.key));
        EXPECT_STREQ(getName(t.physicalKey), getName(c.physical));
        EXPECT_EQ(t.modifiers, c.modifiers);
        EXPECT_EQ(t.character, c.character);
        EXPECT_EQ(t.unshiftedCharacter, c.unshifted);
    }
}

// Keys known by their place, whatever their layout group types there: a
// group without Latin letters names a key by the first group that has a
// Latin character at that place, and with no such group it keeps only its
// place. Ctrl with a Cyrillic letter gives the control character of the
// Latin group when there is one (as X's own lookup does), else the letter.
TEST(KeyTranslator, KeysOfGroupsWithoutLatinLettersKeepTheirPlace) {
    struct Case {
        const char* layout;
        const char* variant;
        uint32_t group;
        uint32_t keycode;
        uint32_t state;
        Key key;
        Key physical;
        uint32_t character;
    };
    constexpr uint32_t ef = 0x444, es = 0x441, ha = 0x445;  // ф, с, х
    const Case cases[] = {
        {"ru", "", 0, x(KEY_A), 0, Key::None, Key::KeyA, ef},
        {"ru", "", 0, x(KEY_C), kControl, Key::None, Key::KeyC, es},
        {"ru", "", 0, x(KEY_1), 0, Key::Key1, Key::Key1, '1'},
        {"ru", "", 0, x(KEY_SLASH), 0, Key::Period, Key::Slash, '.'},
        {"us,ru", "", 1, x(KEY_A), 0, Key::KeyA, Key::KeyA, ef},
        {"us,ru", "", 1, x(KEY_C), kControl, Key::KeyC, Key::KeyC, 3},
        {"us,ru", "", 1, x(KEY_Z), kControl | kShift, Key::KeyZ, Key::KeyZ, 26},
        {"us,ru", "", 1, x(KEY_LEFTBRACE), 0, Key::LeftBracket, Key::LeftBracket, ha},
        {"us,ru", "", 1, x(KEY_SLASH), 0, Key::Period, Key::Slash, '.'},
        {"us,ru", "", 1, x(KEY_ESC), 0, Key::Esc, Key::None, 27},
        {"us,ru", "", 0, x(KEY_A), 0, Key::KeyA, Key::KeyA, 'a'},
        {"ru,us", "", 0, x(KEY_V), kControl, Key::KeyV, Key::KeyV, 22},
        {"fr", "bepo", 0, x(KEY_W), 0, Key::None, Key::KeyW, 0xE9},
        {"fr", "bepo", 0, x(KEY_T), 0, Key::None, Key::KeyT, 0xE8},
        {"fr", "bepo", 0, x(KEY_Y), 0, Key::None, Key::KeyY, 0},
        {"fr", "bepo", 0, x(KEY_A), 0, Key::KeyA, Key::KeyA, 'a'},
        {"de", "", 0, x(KEY_Y), 0, Key::KeyZ, Key::KeyY, 'z'},
        {"de", "", 0, x(KEY_SEMICOLON), 0, Key::None, Key::Semicolon, 0xF6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << "(" << c.variant << ") group " << c.group << " keycode "
                                        << c.keycode << " state " << c.state);
        KeyTranslator translator;
        ASSERT_TRUE(translator.compile("evdev", "pc105", c.layout, c.variant, nullptr));
        TranslatedKey t = translator.translate(c.keycode, c.state | c.group << 13);
        EXPECT_STREQ(getName(t.key), getName(c.key));
        EXPECT_STREQ(getName(t.physicalKey), getName(c.physical));
        EXPECT_EQ(t.character, c.character);
    }
}

TEST(KeyTranslator, LayoutCharacterFollowsTheSelectedGroup) {
    KeyTranslator translator;
    ASSERT_TRUE(translator.compile("evdev", "pc105", "us,fr", nullptr, nullptr));
    EXPECT_EQ(translator.keyLayoutChar(Key::KeyA, 0), uint32_t('a'));
    EXPECT_EQ(translator.keyLayoutChar(Key::KeyA, 1), uint32_t('q'));
    EXPECT_EQ(translator.keyLayoutChar(Key::F1, 0), 0u);
    // The group travels in bits 13-14 of the event state.
    EXPECT_EQ(translator.translate(x(KEY_W), 1u << 13).key, Key::KeyZ);
}

TEST(KeyTranslator, UnknownLayoutKeepsThePreviousKeymap) {
    KeyTranslator translator;
    EXPECT_FALSE(translator.isValid());
    EXPECT_EQ(translator.translate(x(KEY_A), 0).key, Key::None);
    ASSERT_TRUE(translator.compile("evdev", "pc105", "us", nullptr, nullptr));
    EXPECT_FALSE(translator.compile("evdev", "pc105", "no-such-layout", nullptr, nullptr));
    EXPECT_EQ(translator.translate(x(KEY_A), 0).key, Key::KeyA);
}

} // namespace
} // namespace detached
