/*
 * Turns key events into note-on and note-off events and remembers which note each semitone index
 * sounds. handleKey sorts the events, pressNote records and posts a note, and releaseKey posts the
 * end of the recorded one. onFrame ends notes whose key the platform no longer reports as down,
 * and a change of the active viewport ends them all. The on/off state is mirrored in the toggle
 * button: syncButton writes it there, and onWidgetInvokeEvent reads it back.
 */
#include "zra/widgets/computer_keyboard.h"

#include "qk/string/format.h"
#include "zr/controls/zr_button.h"
#include "zr/input/key_state.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"
#include "zra/core/note_event.h"
#include "zra/core/plugin_instance.h"

#include <algorithm>
#include <string>

namespace zra {

namespace {

// Semitones of the letters A to Y by their US place; -1: no note.
constexpr int8_t kSemitones[25] = {
    0,  -1, -1, 4, 3,  5, 7, 9, -1, 11, 12, 14, -1, // A B C D E F G H I J K L M
    -1, 13, -1, -1, -1, 2, 6, 10, -1, 1, -1, 8,     // N O P Q R S T U V W X Y
};

// Without a keyboard state, or with a code outside the key table, the key counts as not held.
bool isHeldOnPlatform(zr::Key key) {
    if (key == zr::Key::None) return false;
    zr::KeyboardState* state = zr::ZRSystem::getKeyboardState();
    const int code = zr::keyCode(key);
    return state != nullptr && code > 0 && code < zr::kKeyCount && state->keys[code].isDown();
}

// The character a key shows on the current layout, as the status line names
// it: upper case for ASCII letters, the US letter where the layout says none.
std::string keyName(zr::Key key, char usLetter) {
    int ch = zr::ZRSystem::getIO().keyLayoutChar(key);
    if (ch == 0) ch = usLetter;
    if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    std::string out;
    // Encoded as UTF-8 by hand: 0xE9 takes the two-byte branch and becomes 0xC3 0xA9.
    const auto c = uint32_t(ch);
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

ComputerKeyboard::ComputerKeyboard() {
    // -1 marks a free slot because 0 is a real note: semitone 0 at octave -5 gives 60 - 60 = 0.
    std::fill(std::begin(heldNotes), std::end(heldNotes), -1);
    std::fill(std::begin(watchedKeys), std::end(watchedKeys), 0);
    frameSlot.setCallback(this, &ComputerKeyboard::onFrame);
    focusSlot.setCallback(this, &ComputerKeyboard::onPlatformFocusChanged);
}

ComputerKeyboard::~ComputerKeyboard() {
    // Posts a note-off for whatever still sounds, so the instance must still be alive here, or
    // have been set to null.
    releaseAll();
    stopListening();
    frameSlot.disconnect();
    focusSlot.disconnect();
}

// The table lookup relies on the key codes of A to Y being consecutive. Z gives index 25 and falls
// out of the range, as does a code below A.
int ComputerKeyboard::semitoneForKey(zr::Key key) {
    const int i = zr::keyCode(key) - zr::keyCode(zr::Key::A);
    return i >= 0 && i < 25 ? kSemitones[i] : -1;
}

int ComputerKeyboard::semitoneForChar(int character) {
    const int i = character - 'a';
    return i >= 0 && i < 25 ? kSemitones[i] : -1;
}

zr::Key ComputerKeyboard::positionOf(const zr::WidgetEvent& event) {
    return event.physicalKey != zr::Key::None ? event.physicalKey : event.key;
}

int ComputerKeyboard::heldNote(int semitone) const {
    return semitone >= 0 && semitone < kNoteKeys ? heldNotes[semitone] : -1;
}

// The pointer is stored even when there is no UI context, but then neither signal is connected, so
// setInstance has to be called while a context is current for onFrame and the focus release to
// run.
void ComputerKeyboard::setInstance(PluginInstance* target) {
    instance = target;
    if (zr::ZRSystem::getCurrentContext() == nullptr) return;
    zr::ContextSignals& signals = zr::ZRSystem::getContextSignals();
    frameSlot.connect(signals.beforeProcess);
    focusSlot.connect(signals.activeViewportChanged);
}

void ComputerKeyboard::setToggleButton(zr::ZRButton* newButton) {
    stopListening();
    button = newButton;
    if (button == nullptr) return;
    button->addListener(this);
    // The button's value decides the state here, not the other way round, so the syncButton call
    // that follows only refreshes the tooltip.
    enabled_ = button->getValue() != 0;
    syncButton();
}

void ComputerKeyboard::setEnabled(bool on) {
    // Also ends the round trip through the button: syncButton changes its value, the listener
    // calls back in here, and enabled_ already agrees.
    if (on == enabled_) return;
    enabled_ = on;
    if (!on) releaseAll();
    syncButton();
}

void ComputerKeyboard::post(uint8_t kind, int note, float value) {
    if (instance == nullptr) return;
    NoteEvent e;
    e.sampleOffset = 0;
    e.kind = kind;
    e.number = uint8_t(note);
    e.channel = 0;
    e.value = value;
    instance->postNoteFromUi(e);
}

// Ends the note recorded at the press instead of working it out again, so an octave shift in
// between strands nothing: A pressed at octave 0 sends 60, and its release sends 60 even after X.
// A semitone that is out of range or silent is ignored, which keeps the held count from dropping
// below zero.
void ComputerKeyboard::releaseKey(int semitone) {
    if (semitone < 0 || semitone >= kNoteKeys || heldNotes[semitone] < 0) return;
    post(NoteEvent::NoteOff, heldNotes[semitone], 0.0f);
    heldNotes[semitone] = -1;
    watchedKeys[semitone] = 0;
    --held;
}

void ComputerKeyboard::releaseAll() {
    for (int s = 0; s < kNoteKeys; ++s) releaseKey(s);
}

void ComputerKeyboard::shiftOctave(int delta) {
    const int next = octave_ + delta;
    if (next < kMinOctave || next > kMaxOctave) return;
    octave_ = next;
    syncButton();
}

void ComputerKeyboard::shiftVelocity(int delta) {
    // Clamping makes the steps uneven at the ends: from 100, two steps up give 120 and 127, and
    // one step down then gives 107.
    const int next = std::clamp(velocity_ + delta, 0, 127);
    if (next == velocity_) return;
    velocity_ = next;
    syncButton();
}

void ComputerKeyboard::pressNote(int s, const zr::WidgetEvent& event) {
    // A key that repeats while held arrives as further key-downs; the occupied slot swallows them.
    if (heldNotes[s] >= 0 || instance == nullptr) return;
    // The octave limits give notes from 0 (octave -5, semitone 0) to 122 (60 + 48 + 14).
    const int note = 60 + 12 * octave_ + s;
    if (note < 0 || note > 127) return;
    heldNotes[s] = note;
    ++held;
    // Stores the event's own key, not its position, as that is what the platform state is asked
    // about. A key not seen as down there gets 0, which keeps onFrame from ending its note on the
    // next frame; such a note waits for its key-up or a releaseAll.
    watchedKeys[s] = isHeldOnPlatform(event.key) ? zr::keyCode(event.key) : 0;
    post(NoteEvent::NoteOn, note, float(velocity_) / 127.0f);
}

bool ComputerKeyboard::handleKey(const zr::WidgetEvent& event) {
    const bool down = event.type == zr::EventType::KeyDown;
    if (!down && event.type != zr::EventType::KeyUp) return false;
    const zr::Key k = positionOf(event);
    const int s = semitoneForKey(k);
    // A release always ends its note: the key may have gone down before a
    // text field took the focus or the keyboard was switched off.
    if (!down && s >= 0 && heldNotes[s] >= 0) {
        releaseKey(s);
        return true;
    }
    // A widget that takes text keeps its typing, and Super combinations are left for shortcuts.
    // Both tests must stay below the release above.
    if (event.target != nullptr && event.target->wantsTextInput()) return false;
    if ((event.modifierKeys & zr::modifier::kSuper) != 0 || !enabled_) return false;
    switch (k) {
    case zr::Key::Z:
    case zr::Key::X:
        // Only the press acts, but the key-up is reported as taken too.
        if (down) shiftOctave(k == zr::Key::Z ? -1 : 1);
        return true;
    case zr::Key::C:
    case zr::Key::V:
        if (down) shiftVelocity(k == zr::Key::C ? -kVelocityStep : kVelocityStep);
        return true;
    default: break;
    }
    if (s < 0) return false;
    // A key-up that gets this far has no sounding note, so releaseKey does nothing; the event
    // still counts as taken.
    if (down) pressNote(s, event);
    else releaseKey(s);
    return true;
}

// Catches key-ups that never arrived as events. Slots whose watched code is 0 are passed over.
void ComputerKeyboard::onFrame() {
    if (held == 0) return;
    for (int s = 0; s < kNoteKeys; ++s)
        if (heldNotes[s] >= 0 && watchedKeys[s] != 0 && !isHeldOnPlatform(zr::keyFromCode(watchedKeys[s])))
            releaseKey(s);
}

void ComputerKeyboard::onPlatformFocusChanged(zr::Viewport*, zr::Viewport*) {
    releaseAll();
}

qk::ImmutableString ComputerKeyboard::statusText() const {
    const std::string a = keyName(zr::Key::A, 'A'), l = keyName(zr::Key::L, 'L');
    const std::string w = keyName(zr::Key::W, 'W'), o = keyName(zr::Key::O, 'O');
    const std::string z = keyName(zr::Key::Z, 'Z'), x = keyName(zr::Key::X, 'X');
    const std::string c = keyName(zr::Key::C, 'C'), v = keyName(zr::Key::V, 'V');
    // Appended, not concatenated: GCC 12 at -O3 misreads the temporary as overlapping.
    std::string shift = octave_ >= 0 ? "+" : "";
    // to_string brings its own minus sign, so only zero and above get the plus: "+0", "+2", "-1".
    shift += std::to_string(octave_);
    return qk::formatImmutable("{}..{} notes, {}..{} sharps   {}/{} octave {}   {}/{} velocity {}", a, l, w, o, z, x,
                               shift, c, v, velocity_);
}

void ComputerKeyboard::syncButton() {
    if (button == nullptr) return;
    if ((button->getValue() != 0) != enabled_) {
        // Only the listeners hear this change: it is not the user's.
        const bool wasSuspended = button->getFlag(zr::wflag::kEventsSuspended);
        button->setFlag(zr::wflag::kEventsSuspended, true);
        button->setValue(enabled_ ? 1 : 0);
        button->setFlag(zr::wflag::kEventsSuspended, wasSuspended);
    }
    button->setTooltipText(statusText());
}

bool ComputerKeyboard::onWidgetInvokeEvent(zr::ZRWidget* widget, const zr::WidgetEvent& event) {
    if (widget == button && button != nullptr && event.type == zr::EventType::Changed && event.target == button)
        setEnabled(button->getValue() != 0);
    return false;
}

void ComputerKeyboard::onWidgetDelete(zr::ZRWidget* widget) {
    // Forgets the dying button so that syncButton can't touch it; the keyboard keeps its on/off
    // state.
    if (widget == button) button = nullptr;
}

} // namespace zra
