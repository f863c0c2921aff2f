#pragma once

#include <cstdint>

struct _XDisplay;
union _XEvent;

namespace detached {

class KeyTranslator;

// Follows the X server's core keyboard through XKB: its keymap, whatever
// loaded it (setxkbmap, xkbcomp, xmodmap, a desktop's own settings), and
// its layout group. The keymap is read from the server itself, never
// compiled again from the rule names on the root window, which a keymap
// loaded by xkbcomp leaves as they were. Main thread.
class KeyboardWatch {
public:
    enum class Change { None, Keymap, Group };

    // Selects the keyboard's notifications on the display's connection;
    // false when the server has no XKB, and then nothing else is done.
    bool init(_XDisplay* display);
    // What an event tells of the keyboard; the layout group for Group.
    Change changeOf(const _XEvent& event, uint32_t& group) const;
    // Puts the server's current keymap into the translator and tells its
    // layout group; false when the server's keymap could not be read (the
    // translator then keeps the one it had).
    bool load(KeyTranslator& keys, uint32_t& group) const;

private:
    _XDisplay* display = nullptr;
    int eventBase = -1;
    int32_t deviceId = -1;
};

} // namespace detached
