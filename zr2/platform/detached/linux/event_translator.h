#pragma once

#include <atomic>
#include <bitset>

#include "detached/linux/event_queue.h"
#include "detached/linux/key_translator.h"

union _XEvent;

namespace detached {

// Turns the X input events of one window into records: keys with their
// layout, physical key and characters, mouse moves and buttons in window
// pixels with y down, wheel clicks into the accumulated wheel position.
// Main thread, with the Context's mutex held while it posts.
class EventTranslator {
public:
    // mouseInside tells whether the pointer is over the window; moves
    // outside it are only reported while a button is held.
    void translate(const _XEvent& event, WindowHandle handle, bool& mouseInside, EventQueue& queue);

    KeyTranslator& keys() { return keyTranslator; }
    // The character of a key at its US position on the layout in use; any thread.
    uint32_t keyLayoutChar(Key physicalKey) const;
    // The server's layout group, as its keyboard reports it between keys.
    void setLayoutGroup(uint32_t group) { layoutGroup.store(group, std::memory_order_relaxed); }
    // Forgets held keys and buttons, for a window that lost the keyboard.
    void releaseAll();
    bool anyButtonHeld() const { return buttonsHeld != 0; }
    // Buttons are held that were pressed in this window, whose grab of the
    // pointer gets their releases.
    bool buttonsHeldIn(WindowHandle handle) const { return buttonsHeld != 0 && pressWindow == handle; }
    // Whether the left press of that number (as its record names it) is
    // still held.
    bool holdsPress(uint32_t press) const { return press != 0 && press == leftPress; }
    // Another party took the held button over (a drag of files out): the app
    // thread sees it released where the pointer was last.
    void takeOverButton(WindowHandle handle, MouseButton button, EventQueue& queue);
    // Moves the accumulated wheel by (dx, dy) and reports it with the
    // pointer at (x, y); fractions of a click come from smooth scrolling.
    void wheelBy(WindowHandle handle, int x, int y, float dx, float dy, Modifier modifiers, EventQueue& queue);
    // Reports the pointer where it was last, again, while buttons pressed in
    // the window are held: a drag's mouse lock begins there.
    void repeatMotion(WindowHandle handle, EventQueue& queue);

    // One wheel click moves the accumulated wheel by this much.
    static constexpr float kWheelStep = 0.1f;

private:
    void translateKey(const _XEvent& event, WindowHandle handle, EventQueue& queue);
    void translateButton(const _XEvent& event, WindowHandle handle, EventQueue& queue);
    void translateMotion(const _XEvent& event, WindowHandle handle, bool mouseInside, EventQueue& queue);
    uint32_t nextPress();

    KeyTranslator keyTranslator;
    std::atomic<uint32_t> layoutGroup{0};
    std::bitset<256> keysDown;
    Key pressedAs[256] = {};  // the key each held key code was pressed as
    int mouseX = 0;
    int mouseY = 0;
    float wheelX = 0;
    float wheelY = 0;
    Modifier pointerModifiers = 0;  // as of the last pointer event
    unsigned buttonsHeld = 0;
    WindowHandle pressWindow = kNoWindow;
    uint32_t leftPress = 0;  // the held left press's number, 0 while up
    uint32_t lastPress = 0;
};

} // namespace detached
