/*
 * Turns key, character and composition input into widget events for the context that owns a
 * viewport. A key updates the stored key records and the gamepad repeat schedule, then is offered
 * to the focused widget as a named shortcut, and goes to the viewport's root as a plain key if
 * that is declined. Composition text goes to the widget that takes text, as differences from what
 * was last shown. Most of these functions make the viewport's context current first, because the
 * focus queries take no context argument.
 */
#include "zr/input/input_state.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <cmath>

namespace zr {

namespace {

// The top bit marks a table entry that holds a key code instead of a character, so the two can
// share one integer without clashing.
constexpr int32_t kSpecial = int32_t(0x80000000u);

int32_t special(Key key) {
    return int32_t(0x80000000u | uint32_t(key));
}

struct ShortcutRow {
    const char* name;
    int32_t character;
    ModifierKeys modifiers;
};

constexpr ModifierKeys kSuper = modifier::kSuper, kShift = modifier::kShift,
                       kSuperShift = modifier::kSuper | modifier::kShift;

// Modifiers must match exactly, so Super+Shift+Z finds redo and never undo. Each pair of character
// and modifiers occurs once, since the lookup stops at the first match.
const ShortcutRow kShortcuts[] = {
    {"delete", kSpecial | 20, 0},
    {"cut", 'x', kSuper},
    {"copy", 'c', kSuper},
    {"paste", 'v', kSuper},
    // Insert as the Linux desktop has it: Shift+Insert pastes, Ctrl+Insert copies.
    {"paste", kSpecial | 19, kShift},
    {"copy", kSpecial | 19, kSuper},
    {"selectall", 'a', kSuper},
    {"undo", 'z', kSuper},
    {"undo", 'y', kSuperShift},
    {"redo", 'z', kSuperShift},
    {"redo", 'y', kSuper},
    {"new", 'n', kSuper},
    {"open", 'o', kSuper},
    {"save", 's', kSuper},
    {"close", 'w', kSuper},
    {"prev_doc", kSpecial | 23, kSuper},
    {"next_doc", kSpecial | 24, kSuper},
    {"find", 'f', kSuper},
    {"close", kSpecial | 10, 0},
};

// Leaves the viewport's context current after returning; callers rely on that side effect for the
// focus lookups that follow. Null means that the event has nowhere to go.
InputState* enterContext(const Viewport* vp) {
    if (vp == nullptr || vp->context == nullptr) return nullptr;
    ZRSystem::setCurrentContext(vp->context);
    return InputState::of(vp->context);
}

// The refocus widget of the viewport's root when it takes text input.
ZRWidget* refocusTextSink(const Viewport* vp) {
    auto* root = vp ? typedCast<ZRViewportRoot>(vp->root) : nullptr;
    ZRWidget* w = root ? root->getLiveRefocusWidget() : nullptr;
    return w != nullptr && w->wantsTextInput() ? w : nullptr;
}

// Byte length of the UTF-8 code point starting at text[i].
size_t codePointLength(std::string_view text, size_t i) {
    // Starting at one guarantees progress even on a stray continuation byte, and the size check
    // stops at a truncated sequence. The bytes C3 A9 give 2.
    size_t n = 1;
    while (i + n < text.size() && (uint8_t(text[i + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

} // namespace

// Corrects the modifier set for the key that is itself changing. Any key outside codes 1 to 8
// leaves the set as it came.
ModifierKeys PlatformIO::sanitizeModifierKeys(Context* ctx, ModifierKeys mods, Key key, bool down) {
    const int code = keyCode(key);
    if (code < 1 || code > 8) return mods;
    static constexpr ModifierKeys kBits[4] = {modifier::kAlt, modifier::kCtrl, modifier::kShift, modifier::kSuper};
    // The codes come in pairs sharing one modifier: 3 and 4 both give index 1, Ctrl, and each is
    // the other's twin.
    const ModifierKeys bit = kBits[(code - 1) / 2];
    if (down) return mods | bit;
    const int twin = (code % 2 == 1) ? code + 1 : code - 1;
    const InputState* input = ctx ? InputState::of(ctx) : nullptr;
    // Releasing one key of a pair must not clear the modifier while the other is still held.
    if (input && input->keyboard.keys[twin].isDown()) return mods;
    return mods & ~bit;
}

void PlatformIO::_invokeKey(Viewport* vp, Key key, bool repeat, ModifierKeys mods, bool down, int nativeCode,
                            int character, Key layoutKey) {
    InputState* input = enterContext(vp);
    if (input == nullptr) return;
    // Control characters become 0 so that the shortcut lookup falls back to the key: Ctrl+C
    // arriving as character 3 still matches 'c'.
    if ((character >= 0 && character < 32) || character == 127) character = 0;
    const int code = keyCode(key);
    KeyRecord* record = code >= 0 && code < kKeyCount ? &input->keyboard.keys[code] : nullptr;
    if (record && !down) {
        // A release that carries neither code nor character takes over those stored at the press,
        // so both halves of a keystroke agree.
        if (nativeCode == 0 && character == 0) {
            nativeCode = record->nativeCode;
            character = record->character;
        }
        if (layoutKey == Key::None) layoutKey = record->layoutKey;
    }
    lastModifiers = sanitizeModifierKeys(vp->context, mods, key, down);
    if (record) {
        // Written before any widget runs, so handlers that query the keyboard already see the new
        // state. The low byte keeps the modifiers, which _invokeAllKeysUp reads back.
        record->state = uint16_t((repeat ? KeyRecord::kRepeat : 0) | (down ? KeyRecord::kDown : 0) | (mods & 0xFF));
        if (down) {
            record->nativeCode = nativeCode;
            record->character = character;
            record->layoutKey = layoutKey;
        }
    }
    if (down && key == Key::Esc && mods == 0 && ZRWidget::isFocusVisible()) {
        if (!input->options.alwaysShowFocusVisible) ZRWidget::setFocusVisible(false);
    } else if (isGamepadKey(key) && !repeat) {
        // Repeats are kept out of this branch because updateGamepadRepeat sends them and does its
        // own rescheduling; only a real press starts the longer wait.
        const int index = code - keyCode(Key::GamepadA);
        if (down)
            input->keyboard.gamepad.schedule(index, ZRSystem::getTime() + input->options.gamepadRepeatStartDelay);
        else
            input->keyboard.gamepad.remove(index);
    }
    if (invokeShortcut(vp, key, mods, down, character)) return;
    if (vp->root == nullptr) return;
    ZRWidget::invokeKey(vp->root, key, repeat, mods, down, character, character, layoutKey);
}

// Returns true only if the focused widget accepted the shortcut; on false, _invokeKey carries on
// with the ordinary key event.
bool PlatformIO::invokeShortcut(Viewport* vp, Key key, ModifierKeys mods, bool down, int character) {
    if (enterContext(vp) == nullptr) return false;
    ZRWidget* focused = ZRWidget::getFocusedWidget();
    if (!down || key == Key::None || focused == nullptr) return false;
    int32_t match = character;
    if (match == 0) {
        // Without a character the letter is rebuilt from the key, so Key::C gives 'c'. Digits
        // appear in no row, and other keys are matched by code.
        if (key >= Key::A && key <= Key::Z) match = 'a' + (keyCode(key) - keyCode(Key::A));
        else if (key >= Key::Digit0 && key <= Key::Digit9) return false;
        else match = special(key);
    }
    for (const ShortcutRow& row : kShortcuts) {
        if (row.character != match || row.modifiers != mods) continue;
        WidgetEvent e(EventType::Shortcut);
        e.value = int32_t(makeZRID(row.name));
        e.key = key;
        e.modifierKeys = mods;
        return focused->invokeEvent(e);
    }
    return false;
}

bool PlatformIO::_invokeChar(Viewport* vp, int character, bool flag, ModifierKeys mods) {
    if (enterContext(vp) == nullptr) return false;
    lastModifiers = mods;
    if (vp->root == nullptr) return false;
    if (ZRWidget::invokeChar(vp->root, character, flag, mods)) return true;
    if (ZRWidget::getFocusedWidget() != nullptr) return false;
    // Nothing has the focus, so the sink itself receives the character.
    ZRWidget* sink = refocusTextSink(vp);
    return sink != nullptr && ZRWidget::invokeChar(sink, character, flag, mods);
}

void PlatformIO::_invokeAllKeysUp(Viewport* vp) {
    InputState* input = enterContext(vp);
    if (input == nullptr) return;
    // The earlier flag value is put back at the end, so a nested call does not clear it for the
    // outer one.
    const uint32_t before = input->flags & InputState::kAllKeysUp;
    input->flags |= InputState::kAllKeysUp;
    for (int code = 0; code < kKeyCount; ++code) {
        const KeyRecord& r = input->keyboard.keys[code];
        if (r.isDown()) _invokeKey(vp, keyFromCode(code), false, r.state & 0xFF, false, 0, 0, Key::None);
    }
    input->flags = (input->flags & ~InputState::kAllKeysUp) | before;
}

ZRWidget* PlatformIO::getTextInputSink(Viewport* vp) {
    if (enterContext(vp) == nullptr) return nullptr;
    // A focused widget that takes no text yields null; the refocus widget is considered only when
    // nothing has the focus.
    if (ZRWidget* focused = ZRWidget::getFocusedWidget()) return focused->wantsTextInput() ? focused : nullptr;
    return refocusTextSink(vp);
}

// Cancelled in its field, as the desktop's input methods do when the keys
// go elsewhere; the field takes away only what is still its composition.
void endComposition(InputState& input) {
    // Text and holder are cleared before the widget is called, so code it triggers finds no
    // composition left to end a second time.
    const std::string shown = std::move(input.markedText);
    input.markedText.clear();
    ZRWidget* holder = input.markedSink.get();
    input.markedSink = nullptr;
    if (holder != nullptr && !shown.empty()) holder->applyMarkedText(shown, {});
}

void PlatformIO::invokeMarkedText(Viewport* vp, std::string_view text) {
    // Text committed before this change lands first, where the caret was.
    if (bufferingEnabled) flushInputBuffer();
    InputState* input = enterContext(vp);
    if (input == nullptr) return;
    // After the framework ended a composition, late updates for it are dropped until an empty text
    // confirms that the platform has finished too.
    if (input->compositionEnding) {
        if (!text.empty()) return;
        input->compositionEnding = false;
    }
    ZRWidget* sink = getTextInputSink(vp);
    // With no composition running this is harmless, since endComposition calls no widget when the
    // shown text is empty.
    if (input->markedSink.get() != sink) endComposition(*input);
    if (sink == nullptr) return;
    const std::string& old = input->markedText;
    size_t k = 0;
    // Finds the common prefix in whole code points, so no character is split. Going from "nih" to
    // "niha" removes nothing and inserts "a"; from "ka" to "ki" it removes "a" and inserts "i".
    while (k < old.size() && k < text.size()) {
        const size_t a = codePointLength(old, k), b = codePointLength(text, k);
        if (a != b || old.compare(k, a, text.substr(k, b)) != 0) break;
        k += a;
    }
    if (old.size() == text.size() && k == old.size()) return;
    // Copied before the assignment below, which overwrites the string that old refers to.
    const std::string removed = old.substr(k);
    input->markedText.assign(text);
    input->markedSink = text.empty() ? nullptr : sink;
    sink->applyMarkedText(removed, text.substr(k));
}

void PlatformIO::followTextFocus(Context* ctx) {
    InputState* input = ctx != nullptr ? InputState::of(ctx) : nullptr;
    if (input == nullptr) return;
    // The sink lookups below switch the current context, so the caller's is restored at the end.
    Context* previous = ZRSystem::getCurrentContext();
    ZRSystem::setCurrentContext(ctx);
    ViewportMgr& viewports = input->viewports();
    bool ended = false;
    if (!input->markedText.empty()) {
        ZRWidget* holder = input->markedSink.get();
        Viewport* typedIn = holder != nullptr ? viewports.getContainingViewport(holder) : nullptr;
        if (typedIn == nullptr || getTextInputSink(typedIn) != holder) {
            endComposition(*input);
            ended = true;
            // Set only when the native layer can be told of the ending; otherwise no empty text
            // might follow and later compositions would be swallowed.
            input->compositionEnding = textFocusFn != nullptr;
        }
    }
    if (textFocusFn != nullptr) {
        viewports.forEachViewport([&](Viewport& vp) {
            ZRWidget* sink = getTextInputSink(&vp);
            // The focus belongs to the whole context, so the same sink can come back for several
            // viewports; only the one containing it reports true.
            const bool takesText = sink != nullptr && viewports.getContainingViewport(sink) == &vp;
            textFocusFn(textFocusUser, &vp, takesText, ended);
        });
    }
    ZRSystem::setCurrentContext(previous);
}

bool PlatformIO::wantsKeyInput(Viewport* vp) {
    if (vp == nullptr || vp->root == nullptr || enterContext(vp) == nullptr) return false;
    ZRWidget* focused = ZRWidget::getFocusedWidget();
    // A dying widget counts as no focus, and the search then starts at the root. Otherwise any
    // ancestor that wants keys is enough.
    ZRWidget* w = focused != nullptr && !focused->isDying() ? focused : vp->root;
    for (; w; w = w->getParent())
        if (w->wantsKeyInput()) return true;
    return false;
}

int PlatformIO::keyLayoutChar(Key key) const {
    return keyLayoutCharFn ? keyLayoutCharFn(key) : 0;
}

Key PlatformIO::keyLayoutPosition(int character) const {
    // Without a layout function only lower-case letters resolve, by a fixed offset: 'a' is 97 and
    // gives code 69.
    if (keyLayoutCharFn == nullptr) return character >= 'a' && character <= 'z' ? keyFromCode(character - 28) : Key::None;
    for (int code = keyCode(Key::Digit0); code <= keyCode(Key::Z); ++code)
        if (keyLayoutCharFn(keyFromCode(code)) == character) return keyFromCode(code);
    return Key::None;
}

void PlatformIO::invokeKeyAtPosition(Viewport* vp, Key key, bool repeat, ModifierKeys mods, bool down) {
    const int ch = keyLayoutCharFn ? keyLayoutChar(key) : 0;
    if (ch != 0) {
        const Key positioned = keyLayoutPosition(ch);
        invokeKey(vp, positioned != Key::None ? positioned : key, repeat, mods, down, 0, ch, key);
    } else {
        invokeKey(vp, key, repeat, mods, down, 0, 0, Key::None);
    }
}

void PlatformIO::updateGamepadRepeat(Viewport* mainViewport) {
    InputState* input = InputState::current();
    if (input == nullptr) return;
    GamepadRepeat& repeat = input->keyboard.gamepad;
    const double now = ZRSystem::getTime();
    for (int head = repeat.head(); head >= 0 && repeat.fireTime(head) < now; head = repeat.head()) {
        invokeKey(mainViewport, keyFromCode(keyCode(Key::GamepadA) + head), true, 0, true, 0, 0, Key::None);
        // Counting from now, not from the missed time, lets a key fire once per call after a long
        // frame instead of in a burst.
        repeat.schedule(head, now + input->options.gamepadRepeatInterval);
    }
}

// Returns -1 when no repeat is pending and 0 when one is already due.
int PlatformIO::getNextGamepadRepeatTimeoutMs() const {
    const InputState* input = InputState::current();
    if (input == nullptr || input->keyboard.gamepad.head() < 0) return -1;
    const double wait = input->keyboard.gamepad.fireTime(input->keyboard.gamepad.head()) - ZRSystem::getTime();
    // Rounded up so the wait does not end early: 12.3 ms becomes 13.
    return wait <= 0 ? 0 : int(std::ceil(wait * 1000.0));
}

} // namespace zr
