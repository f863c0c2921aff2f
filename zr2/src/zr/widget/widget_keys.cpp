/*
 * Routes key and character input to the focused widget, or to the root when nothing has focus. A
 * key may first act as a click, then goes to the target as a down or up event, and a press nobody
 * handled is offered to the focus mover. InputState carries what must last from press to release:
 * the widget that saw each key go down and the state of a key click.
 */
#include "zr/input/focus_mover.h"
#include "zr/input/input_state.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

namespace zr {

namespace {

bool isClickKey(Key key) {
    return key == Key::Enter || key == Key::Space || key == Key::GamepadA;
}

ZRWidget* keyTarget(ZRWidget* root) {
    ZRWidget* focused = ZRWidget::getFocusedWidget();
    return focused ? focused : root;
}

// A disabled or dying ancestor blocks key clicks just as the widget's own state does.
bool chainUsable(const ZRWidget* w) {
    for (; w; w = w->getParent())
        if (w->hasState(WidgetState::Disabled) || w->getFlag(wflag::kDying)) return false;
    return true;
}

// Enter, Space or the gamepad's A button on a focused widget that clicks by
// key: pressed while down, a click at its centre when released.
bool handleClickKey(InputState& input, ZRWidget*& target, ZRWidget* root, bool down) {
    KeyboardState& kb = input.keyboard;
    if (down) {
        input.pointer.cancelClick = false;
        // Evaluated at the first press after a release, so a second click key pressed meanwhile
        // keeps the earlier answer.
        if (kb.keyClickReleased) {
            kb.keyClickReleased = false;
            kb.keyClickPointerPressed = ZRWidget::getCapturedWidget() == target;
        }
        if (!kb.keyClickPointerPressed) {
            target->setState(WidgetState::Pressed | WidgetState::Hovered, true);
            target->setFlag(wflag::kKeyClickPress, true);
        }
        return true;
    }
    kb.keyClickReleased = true;
    // Read before the flag is cleared below. If focus moved after the press, the new target lacks
    // the flag and gets no click.
    const bool wasPressed = target->getFlag(wflag::kKeyClickPress);
    if (!kb.keyClickPointerPressed) {
        target->setState(WidgetState::Pressed | WidgetState::Hovered, false);
        target->setFlag(wflag::kKeyClickPress, false);
    }
    if (wasPressed && !input.pointer.cancelClick) {
        WidgetEvent click(EventType::Click);
        click.targetX = target->getRect().w / 2;
        click.targetY = target->getRect().h / 2;
        click.touch = true;
        target->invokeEvent(click);
        // The click may have moved the focus or deleted the widget.
        target = keyTarget(root);
    }
    return true;
}

} // namespace

bool ZRWidget::invokeKey(ZRWidget* root, Key key, bool repeat, ModifierKeys modifiers, bool down, int character,
                         int unshiftedCharacter, Key physicalKey) {
    InputState* input = InputState::current();
    if (input == nullptr) return false;
    ZRWidget* target = keyTarget(root);
    bool handled = false;
    if (target != nullptr && !repeat && modifiers == 0 && getCapturedWidget() == nullptr && isClickKey(key) &&
        target->getClickByKey() && chainUsable(target))
        handled = handleClickKey(*input, target, root, down);
    const int code = keyCode(key);
    const bool tracked = code >= 0 && code < kKeyCount;
    // Repeats leave the slot alone, so it keeps naming the widget that saw the initial press.
    if (tracked && down && !repeat) input->keyboard.keyDownWidgets[code] = target;
    if (target == nullptr) return handled;
    WidgetEvent e(down ? EventType::KeyDown : EventType::KeyUp);
    e.character = character;
    e.unshiftedCharacter = unshiftedCharacter;
    e.key = key;
    e.physicalKey = physicalKey;
    e.modifierKeys = modifiers;
    e.repeat = repeat;
    // A handler may delete the target, so after the event it is used only while this pointer still
    // holds.
    WidgetSafePtr alive(target);
    handled |= target->invokeEvent(e);
    // KeyPressed follows the up event only on the widget that saw the key go down, so a focus
    // change in between suppresses it. The slot is cleared either way.
    if (!down && !repeat && tracked) {
        if (alive && input->keyboard.keyDownWidgets[code].get() == target) {
            WidgetEvent pressed = e;
            pressed.type = EventType::KeyPressed;
            handled |= target->invokeEvent(pressed);
        }
        input->keyboard.keyDownWidgets[code] = nullptr;
    }
    // Repeats arrive here too, so holding an unhandled key can keep moving the focus.
    if (down && !handled) {
        if (alive && FocusMover::current()->moveFocus(target, key, modifiers)) {
            setFocusVisible(true);
            return true;
        }
        return false;
    }
    return handled;
}

bool ZRWidget::invokeChar(ZRWidget* root, int character, bool repeat, ModifierKeys modifiers) {
    ZRWidget* target = keyTarget(root);
    if (target == nullptr) return false;
    WidgetEvent e(EventType::KeyChar);
    e.character = character;
    e.repeat = repeat;
    e.modifierKeys = modifiers;
    return target->invokeEvent(e);
}

// Focus is made visible only after a move succeeds, so a key that leads nowhere leaves that state
// unchanged.
bool ZRWidget::handleKeyFocusNavigation(const WidgetEvent& event) {
    if (event.type != EventType::KeyDown || event.target == nullptr) return false;
    if (!FocusMover::current()->moveFocus(event.target, event.key, event.modifierKeys)) return false;
    setFocusVisible(true);
    return true;
}

bool ZRWidget::handleKeyFocusNavigation(ZRWidget* widget, Key key, bool repeat, ModifierKeys modifiers, bool down) {
    (void)repeat;
    if (!down || widget == nullptr) return false;
    if (!FocusMover::current()->moveFocus(widget, key, modifiers)) return false;
    setFocusVisible(true);
    return true;
}

} // namespace zr
