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
        // Caps lock and Insert give no key; forward delete does, and the
        // keypad's while Num Lock (Mod2) is off: on, it is a decimal point.
        {"us", x(KEY_CAPSLOCK), 0, Key::None, Key::None, 0, 0, 0},
        {"us", x(KEY_INSERT), 0, Key::None, Key::None, 0, 0, 0},
        {"us", x(KEY_DELETE), 0, Key::Delete, Key::None, 0, 127, 127},
        {"us", x(KEY_DELETE), kControl, Key::Delete, Key::None, 0xC0, 127, 127},
        {"us", x(KEY_KPDOT), 0, Key::Delete, Key::None, 0, 0, 0},
        {"us", x(KEY_KPDOT), kNumLock, Key::None, Key::None, 0, '.', 0},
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
