#include "detached/linux/event_translator.h"

#include "detached/linux/xlib.h"

namespace detached {

namespace {

constexpr unsigned kWheelUp = 4, kWheelDown = 5, kWheelLeft = 6, kWheelRight = 7;

MouseButton buttonOf(unsigned xButton) {
    switch (xButton) {
    case Button1: return MouseButton::Left;
    case Button2: return MouseButton::Middle;
    case Button3: return MouseButton::Right;
    default: return MouseButton::None;
    }
}

} // namespace

void EventTranslator::translate(const XEvent& event, WindowHandle handle, bool& mouseInside, EventQueue& queue) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease: translateKey(event, handle, queue); break;
    case ButtonPress:
    case ButtonRelease: translateButton(event, handle, queue); break;
    case MotionNotify: translateMotion(event, handle, mouseInside, queue); break;
    case EnterNotify: mouseInside = true; break;
    case LeaveNotify:
        // Ending a drag outside the window reports the leave a second time.
        if (mouseInside)
            queue.postMouseLeaveEvent(handle);
        mouseInside = false;
        break;
    default: break;
    }
}

void EventTranslator::translateKey(const XEvent& event, WindowHandle handle, EventQueue& queue) {
    const XKeyEvent& xkey = event.xkey;
    const bool down = event.type == KeyPress;
    layoutGroup.store((xkey.state >> 13) & 3, std::memory_order_relaxed);
    TranslatedKey t = keyTranslator.translate(xkey.keycode, xkey.state);
    const unsigned code = xkey.keycode & 0xFF;
    // With detectable auto-repeat the server sends presses without releases
    // in between; a press of a key already down is a repeat.
    const bool wasDown = keysDown.test(code);
    const bool repeat = down && wasDown;
    keysDown.set(code, down);
    // The layout group may change while the key is held: its release is
    // still the key its press was.
    if (down)
        pressedAs[code] = t.key;
    else if (wasDown)
        t.key = pressedAs[code];
    // Ctrl+Q: the Ctrl key sets the Super bits.
    if (down && t.key == Key::KeyQ && (t.modifiers & kModSuper)) {
        queue.postExitEvent();
        return;
    }
    // A key outside the vocabulary still comes with its place on the
    // keyboard, which keys played by position (the note keys) go by.
    if (t.key == Key::None && t.physicalKey == Key::None)
        return;
    queue.postKeyEvent(handle, t.key, t.modifiers, down, repeat, int32_t(t.character),
                       int32_t(t.unshiftedCharacter), t.physicalKey);
}

void EventTranslator::translateButton(const XEvent& event, WindowHandle handle, EventQueue& queue) {
    const XButtonEvent& xbutton = event.xbutton;
    const Modifier modifiers = KeyTranslator::translateModifiers(xbutton.state);
    pointerModifiers = modifiers;
    mouseX = xbutton.x;
    mouseY = xbutton.y;
    const unsigned b = xbutton.button;
    if (b >= kWheelUp && b <= kWheelRight) {
        // A click is a press and release pair; the press alone moves the wheel.
        if (event.type != ButtonPress)
            return;
        if (b == kWheelUp || b == kWheelDown)
            wheelBy(handle, mouseX, mouseY, 0, b == kWheelUp ? kWheelStep : -kWheelStep, modifiers, queue);
        else
            wheelBy(handle, mouseX, mouseY, b == kWheelLeft ? -kWheelStep : kWheelStep, 0, modifiers, queue);
        return;
    }
    MouseButton button = buttonOf(b);
    if (button == MouseButton::None)
        return;
    const bool down = event.type == ButtonPress;
    const unsigned bit = 1u << unsigned(button);
    if (down && buttonsHeld == 0)
        pressWindow = handle;
    buttonsHeld = down ? (buttonsHeld | bit) : (buttonsHeld & ~bit);
    if (button == MouseButton::Left)
        leftPress = down ? nextPress() : 0;
    queue.postMouseEvent(handle, mouseX, mouseY, wheelX, wheelY, modifiers);
    queue.postMouseEvent(handle, mouseX, mouseY, wheelX, wheelY, button, down, modifiers, leftPress);
}

void EventTranslator::translateMotion(const XEvent& event, WindowHandle handle, bool mouseInside,
                                      EventQueue& queue) {
    const XMotionEvent& motion = event.xmotion;
    if (motion.x == mouseX && motion.y == mouseY)
        return;
    mouseX = motion.x;
    mouseY = motion.y;
    pointerModifiers = KeyTranslator::translateModifiers(motion.state);
    if (mouseInside || buttonsHeld)
        queue.postMouseEvent(handle, mouseX, mouseY, wheelX, wheelY, pointerModifiers);
}

void EventTranslator::repeatMotion(WindowHandle handle, EventQueue& queue) {
    if (buttonsHeldIn(handle))
        queue.postMouseEvent(handle, mouseX, mouseY, wheelX, wheelY, pointerModifiers);
}

uint32_t EventTranslator::keyLayoutChar(Key physicalKey) const {
    return keyTranslator.keyLayoutChar(physicalKey, layoutGroup.load(std::memory_order_relaxed));
}

void EventTranslator::wheelBy(WindowHandle handle, int x, int y, float dx, float dy, Modifier modifiers,
                              EventQueue& queue) {
    mouseX = x;
    mouseY = y;
    wheelX += dx;
    wheelY += dy;
    queue.postMouseEvent(handle, mouseX, mouseY, wheelX, wheelY, modifiers);
}

uint32_t EventTranslator::nextPress() {
    // 0 names no press.
    if (++lastPress == 0)
        ++lastPress;
    return lastPress;
}

void EventTranslator::takeOverButton(WindowHandle handle, MouseButton button, EventQueue& queue) {
    buttonsHeld &= ~(1u << unsigned(button));
    if (button == MouseButton::Left)
        leftPress = 0;
    queue.postMouseEvent(handle, mouseX, mouseY, wheelX, wheelY, button, false, 0);
}

void EventTranslator::releaseAll() {
    keysDown.reset();
    buttonsHeld = 0;
    leftPress = 0;
}

} // namespace detached
