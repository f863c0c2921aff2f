/*
 * Turns mouse and touch input on a drawn keyboard into note on and off calls through onNote. Each
 * pressed pointer holds a slot with its current note, and a note starts with its first holder and
 * stops with its last. Positions go through noteAt to playNote, which also handles gliding from
 * key to key. Painting and hit testing share the same key layout, and activeNotes affects the
 * colours but sends no notes.
 */
#include "zraudio/widgets/notes/zr_playable_keyboard.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>

namespace zr {

namespace {

// Offsets within an octave from lowNote, so lowNote has to be a C for the black keys to fall in
// the right places.
constexpr int kWhiteSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// The black key right of each white key of an octave, -1 for none.
constexpr int kBlackSemitones[7] = {1, 3, -1, 6, 8, 10, -1};

} // namespace

ZRPlayableKeyboard::ZRPlayableKeyboard() { setIsFocusable(false); }

// Ends held notes so none is left sounding. onNote is still called here, so whatever it uses must
// outlive the widget.
ZRPlayableKeyboard::~ZRPlayableKeyboard() { silenceAll(false); }

void ZRPlayableKeyboard::setRange(int low, int keys) {
    lowNote = low;
    // At least one key, because noteAt and onPaint divide by this count.
    whiteKeys = std::max(1, keys);
    invalidate();
}

// With lowNote 48, key 8 is 48 + 12 + 2 = 62.
int ZRPlayableKeyboard::whiteNote(int i) const { return lowNote + i / 7 * 12 + kWhiteSemitones[i % 7]; }

int ZRPlayableKeyboard::blackNoteAfter(int i) const {
    const int semitone = kBlackSemitones[i % 7];
    // The last white key gets no black key, since it would reach past the right edge.
    if (semitone < 0 || i + 1 >= whiteKeys) return -1;
    return lowNote + i / 7 * 12 + semitone;
}

int ZRPlayableKeyboard::noteAt(qk::Vec2T<int> point) const {
    const qk::RectT<int> area = getPaddingRect();
    const int x = point.x - area.x, y = point.y - area.y;
    if (area.w < 2 || area.h < 2 || whiteKeys < 1 || x < 0 || x >= area.w) return -1;
    const float keyW = float(area.w) / float(whiteKeys);
    // Black keys overlap the white ones and are tested first. Outside their height x alone
    // decides, so a pointer dragged above or below the keyboard keeps playing white keys.
    if (y >= 0 && float(y) <= kBlackHeight * float(area.h))
        for (int i = 0; i < whiteKeys; ++i) {
            const float left = keyW * (float(i) + kBlackLeft);
            if (blackNoteAfter(i) >= 0 && float(x) >= left && float(x) < left + keyW * kBlackWidth)
                return blackNoteAfter(i);
        }
    const int white = int(float(x) / keyW);
    // Rounding in the division can give an index one past the end, which counts as no key.
    return white < whiteKeys ? whiteNote(white) : -1;
}

void ZRPlayableKeyboard::setActiveNotes(const bool* active) {
    // active must point to 128 entries. An unchanged set causes no repaint.
    if (active == nullptr || std::equal(active, active + 128, activeNotes)) return;
    std::copy(active, active + 128, activeNotes);
    invalidate();
}

// A note stops when no pointer holds it any more.
void ZRPlayableKeyboard::noteOff(int note) {
    // Callers free the pointer's slot first; otherwise it would still count as a holder and the
    // note would never stop.
    if (onNote && !pointers.contains(note)) onNote(note, false);
}

void ZRPlayableKeyboard::playNote(uint32_t pointer, int note) {
    auto* slot = pointers.find(pointer);
    // Moving within the same key does not strike it again.
    if (slot != nullptr && slot->value == note) return;
    // Leaving the keys frees the slot, and onEvent ignores moves of a pointer without one, so
    // sliding back stays silent until the next press.
    if (note < 0 || note > 127) {
        releasePointer(pointer);
        return;
    }
    if (slot != nullptr && slot->value >= 0) {
        const int old = slot->value;
        pointers.free(*slot);
        noteOff(old);
    }
    // Read before the slot is set, as afterwards the note would always count as held. With two
    // fingers on note 60, one on is sent, and the off follows when the second lifts.
    const bool held = pointers.contains(note);
    if (!pointers.set(pointer, note)) return;
    if (onNote && !held) onNote(note, true);
    invalidate();
}

void ZRPlayableKeyboard::releasePointer(uint32_t pointer) {
    auto* slot = pointers.find(pointer);
    if (slot == nullptr) return;
    // The note is copied out because freeing the slot gives up its value.
    const int note = slot->value;
    pointers.free(*slot);
    if (note >= 0) noteOff(note);
    invalidate();
}

void ZRPlayableKeyboard::silenceAll(bool repaint) {
    if (pointers.empty()) return;
    // The offs are sent directly, since the slots are still occupied and noteOff would find the
    // notes held. Freeing follows in a second pass.
    for (auto& slot : pointers.slots)
        if (slot.pointer != pointers.kFree && slot.value >= 0 && onNote) onNote(slot.value, false);
    for (auto& slot : pointers.slots)
        pointers.free(slot);
    if (repaint) invalidate();
}

bool ZRPlayableKeyboard::onEvent(const WidgetEvent& e) {
    const bool touchEvent = isTouchEventType(e.type);
    // The pointer events the framework makes from a touch: the touch
    // events themselves play.
    if (!touchEvent && e.touch) return true;
    const uint32_t pointer = touchEvent ? e.touchId : kMousePointer;
    const qk::Vec2T<int> at{e.targetX, e.targetY};
    const bool primary = e.button == MouseButton::Left;
    switch (e.type) {
    case EventType::TouchDown: playNote(pointer, noteAt(at)); return true;
    case EventType::MouseDown:
        if (!primary) return false;
        playNote(pointer, noteAt(at));
        return true;
    case EventType::TouchMove:
    case EventType::MouseMove:
        // The mouse plays on while this widget has the capture, so plain hovering makes no sound.
        if (e.type == EventType::MouseMove && getCapturedWidget() != this) return false;
        if (pointers.find(pointer) == nullptr) return false;
        playNote(pointer, noteAt(at));
        return true;
    case EventType::MouseUp:
    case EventType::TouchUp:
    case EventType::TouchCancel:
        // Letting go of another mouse button does not end the note held by the left one.
        if ((e.type == EventType::MouseUp && !primary) || pointers.find(pointer) == nullptr) return false;
        releasePointer(pointer);
        return true;
    default: return false;
    }
}

void ZRPlayableKeyboard::onCaptureChanged(bool captured) {
    // When the capture is lost the mouse-up may not arrive here, so the note ends now. After a
    // normal release the slot is already free and this does nothing.
    if (!captured) releasePointer(kMousePointer);
}

HitStatus ZRPlayableKeyboard::getHitStatus(qk::Vec2T<int> point, bool flag) const {
    return ZRWidget::getHitStatus(point, flag) != HitStatus::None ? HitStatus::HitNoChildren : HitStatus::None;
}

qk::Color ZRPlayableKeyboard::keyColor(int note, bool black) const {
    // A note played here takes priority over one marked active. The range test guards the array,
    // since setRange accepts any low note.
    if (isSounding(note)) return black ? blackSoundingColor : whiteSoundingColor;
    if (note >= 0 && note < 128 && activeNotes[note]) return black ? blackActiveColor : whiteActiveColor;
    return black ? blackColor : whiteColor;
}

void ZRPlayableKeyboard::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> area = getPaddingRect();
    if (area.w < 4 || area.h < 4) return;
    const float keyW = float(area.w) / float(whiteKeys), x0 = float(area.x), y0 = float(area.y);
    const float h = float(area.h);
    for (int i = 0; i < whiteKeys; ++i)
        list->fillQuad(x0 + float(int(keyW * float(i))), y0, float(int(keyW + 1.5f)), h, keyColor(whiteNote(i), false));
    for (int j = 1; j < whiteKeys; ++j)
        list->fillQuad(x0 + float(int(keyW * float(j))), y0, 1, h, separatorColor);
    // Black keys come last so that they cover the white keys and separators.
    for (int i = 0; i < whiteKeys; ++i) {
        const int note = blackNoteAfter(i);
        if (note < 0) continue;
        list->fillQuad(x0 + float(int(keyW * (float(i) + kBlackLeft))), y0, float(int(keyW * kBlackWidth)),
                       float(int(h * kBlackHeight)), keyColor(note, true));
    }
}

} // namespace zr
