/*
 * Turns pointer and touch events into a pressed flag and tells a callback about each change.
 * Events and loss of capture all go through setPressed(), which ignores repeats, so presses and
 * releases alternate. The held flag is independent of it, and updateState() lights the key while
 * either is set.
 */
#include "zraudio/widgets/zr_hardware_key.h"

namespace zr {

namespace {

bool isPress(const WidgetEvent& e) {
    return e.type == EventType::TouchDown || (e.type == EventType::MouseDown && (e.button == MouseButton::Left || e.touch));
}

bool isRelease(const WidgetEvent& e) {
    return e.type == EventType::TouchUp || (e.type == EventType::MouseUp && e.button == MouseButton::Left);
}

} // namespace

ZRHardwareKey::ZRHardwareKey() { setIsFocusable(false); }

ZRHardwareKey::~ZRHardwareKey() = default;

void ZRHardwareKey::updateState() {
    // Letting go with the pointer leaves the key lit while the program still holds it.
    setState(WidgetState::Active, pressed || held);
    invalidate();
}

void ZRHardwareKey::setPressed(bool down, ModifierKeys modifiers) {
    if (down == pressed) return;
    pressed = down;
    updateState();
    // The callback runs last, so it already finds the new pressed state.
    if (callback != nullptr) callback(userData, this, down, modifiers);
}

void ZRHardwareKey::setHeld(bool down) {
    if (down == held) return;
    held = down;
    updateState();
}

bool ZRHardwareKey::onEvent(const WidgetEvent& e) {
    if (e.target != this) return false;
    if (isPress(e)) {
        setPressed(true, e.modifierKeys);
        return true;
    }
    if (isRelease(e)) {
        // After a slide-off the key is up already; the release outside
        // belongs to no one here.
        if (!pressed) return getHitStatus({e.targetX, e.targetY}, e.touch) != HitStatus::None;
        setPressed(false, e.modifierKeys);
        return true;
    }
    // Mouse moves count only under capture; plain hovering must not affect the key.
    const bool slide = e.type == EventType::TouchMove || (e.type == EventType::MouseMove && getCapturedWidget() == this);
    if (!slide || !pressed) return false;
    if (getHitStatus({e.targetX, e.targetY}, e.touch) != HitStatus::None) return false;
    setPressed(false, e.modifierKeys);
    return true;
}

void ZRHardwareKey::onCaptureChanged(bool captured) {
    // No event is at hand here, so the release is reported without modifiers.
    if (!captured && pressed) setPressed(false, 0);
}

} // namespace zr
