/*
 * Translates the words of input commands into modifier bits, mouse buttons and keys, and a key
 * back into the character it types without Shift. Words are compared without regard to case.
 * Nothing is kept between calls; an unknown button or key comes back as None for the caller to
 * report, while parseMods supplies the error text itself.
 */
#include "zr/devtools/testing/gui_driver_keys.h"

#include "zr/devtools/testing/gui_driver.h"

#include <cctype>

namespace zr::gui_driver {

namespace {

bool same(std::string_view a, std::string_view b) {
    return GUIDriver::equalsIgnoreCase(a, b);
}

struct NamedKey {
    std::string_view name;
    Key key;
};

// Several words may lead to one key. A word of one character that keyFromCharacter knows never
// gets as far as this table.
constexpr NamedKey kNamedKeys[] = {
    {"esc", Key::Esc},
    {"escape", Key::Esc},
    {"enter", Key::Enter},
    {"return", Key::Enter},
    {"tab", Key::Tab},
    {"space", Key::Space},
    {"backspace", Key::Backspace},
    {"up", Key::Up},
    {"down", Key::Down},
    {"left", Key::Left},
    {"right", Key::Right},
    {"insert", Key::Insert},
    {"delete", Key::Delete},
    {"home", Key::Home},
    {"end", Key::End},
    {"pageup", Key::PageUp},
    {"pagedown", Key::PageDown},
    {"plus", Key::Plus},
    {"minus", Key::Minus},
    {"comma", Key::Comma},
    {"period", Key::Period},
    {"slash", Key::Slash},
    {"backslash", Key::Backslash},
    {"tilde", Key::Backquote},
    {"semicolon", Key::Semicolon},
    {"quote", Key::Quote},
    {"leftbracket", Key::LeftBracket},
    {"rightbracket", Key::RightBracket},
};

// The bit must not be kNone, because parseMods takes that value as "no such word".
struct NamedModifier {
    std::string_view name;
    ModifierKeys bit;
};

#if defined(__APPLE__)
constexpr NamedModifier kModifierWords[] = {
    {"ctrl", modifier::kCtrl}, {"shift", modifier::kShift}, {"alt", modifier::kAlt},
    {"super", modifier::kSuper}, {"cmd", modifier::kSuper}, {"meta", modifier::kSuper},
};
#else
// The X11 layer reports the Ctrl key as the Super bit (the command key) and
// the logo key as the Ctrl bit; the words name the keys, as a user there
// writes them.
constexpr NamedModifier kModifierWords[] = {
    {"ctrl", modifier::kSuper}, {"shift", modifier::kShift}, {"alt", modifier::kAlt},
    {"super", modifier::kCtrl}, {"cmd", modifier::kSuper},   {"meta", modifier::kCtrl},
};
#endif

// The characters keys 13 to 36 type; 0 for keys that type none.
constexpr char kUnshifted[] = {' ', 0,   0,   0,   0,   0,   0,   0,   0,   0,    0,   0,
                               0,   '+', '-', '[', ']', ';', '\'', ',', '.', '/', '\\', '`'};

// Upper and lower case give the same key and Shift is not implied, so a command that wants it has
// to name it as a modifier.
Key keyFromCharacter(char c) {
    // isalpha and tolower are undefined for negative values, which a plain char may hold.
    const unsigned char u = static_cast<unsigned char>(c);
    // Relies on the letter keys having consecutive codes: "C" is the code of A plus 2. The digits
    // below work the same way.
    if (std::isalpha(u)) return Key(uint32_t(keyCode(Key::A) + (std::tolower(u) - 'a')));
    if (c >= '0' && c <= '9') return Key(uint32_t(keyCode(Key::Digit0) + (c - '0')));
    switch (c) {
    case '+': return Key::Plus;
    case '-': return Key::Minus;
    case '[': return Key::LeftBracket;
    case ']': return Key::RightBracket;
    case ';': return Key::Semicolon;
    case '\'': return Key::Quote;
    case ',': return Key::Comma;
    case '.': return Key::Period;
    case '/': return Key::Slash;
    case '\\': return Key::Backslash;
    case '`':
    case '~': return Key::Backquote;
    default: return Key::None;
    }
}

} // namespace

bool parseMods(std::string_view token, ModifierKeys& mods, std::string& error) {
    mods = modifier::kNone;
    if (token.empty()) return true;
    // The token is shortened in the loop, so the full word is kept for the error.
    const std::string_view whole = token;
    while (true) {
        const size_t cut = token.find_first_of("+|");
        // "ctrl+shift" gives "ctrl", then "shift", and returns after the last part. An empty part
        // is an error too: "ctrl+" leaves one behind the plus sign.
        const std::string_view part = token.substr(0, cut);
        ModifierKeys bit = modifier::kNone;
        for (const NamedModifier& named : kModifierWords)
            if (same(part, named.name)) bit = named.bit;
        if (bit == modifier::kNone) {
            error = "ERROR unknown modifier: \"" + std::string(part) + "\" in " + std::string(whole);
            return false;
        }
        mods |= bit;
        if (cut == std::string_view::npos) return true;
        token.remove_prefix(cut + 1);
    }
}

MouseButton parseButton(std::string_view token) {
    // No word at all means the left button, so None is left to mean an unknown word.
    if (token.empty() || same(token, "left")) return MouseButton::Left;
    if (same(token, "middle")) return MouseButton::Middle;
    if (same(token, "right")) return MouseButton::Right;
    return MouseButton::None;
}

Key parseKey(std::string_view token) {
    // Comes first so that "f" is the letter and "5" the digit; function keys need at least two
    // characters.
    if (token.size() == 1) {
        const Key key = keyFromCharacter(token[0]);
        if (key != Key::None) return key;
    }
    for (const NamedKey& named : kNamedKeys)
        if (same(token, named.name)) return named.key;
    if (token.size() >= 2 && token.size() <= 3 && (token[0] == 'f' || token[0] == 'F')) {
        int n = 0;
        for (size_t i = 1; i < token.size(); ++i) {
            if (token[i] < '0' || token[i] > '9') return Key::None;
            n = n * 10 + (token[i] - '0');
        }
        // "f5" is the code of F1 plus 4. "f0", "f05" and "f13" name no key, as the number must be
        // 1 to 12 without a leading zero.
        if (n >= 1 && n <= 12 && token[1] != '0') return Key(uint32_t(keyCode(Key::F1) + n - 1));
    }
    return Key::None;
}

int keyCharUnshiftedFromKey(Key key) {
    const int code = keyCode(key);
    if (key >= Key::A && key <= Key::Z) return 'a' + (code - keyCode(Key::A));
    if (key >= Key::Digit0 && key <= Key::Digit9) return '0' + (code - keyCode(Key::Digit0));
    // The table starts at Space, so its order must follow the key codes up to Backquote, with an
    // entry for each. The range test keeps the index inside it; keys beyond it return 0.
    if (code >= keyCode(Key::Space) && code <= keyCode(Key::Backquote)) return kUnshifted[code - keyCode(Key::Space)];
    return 0;
}

} // namespace zr::gui_driver
