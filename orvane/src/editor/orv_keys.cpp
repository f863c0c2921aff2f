/*
 * Plays notes from pointer presses and slides, and paints the keys with the held and the sounding
 * one lit. onEvent() finds the key with keyAt() and hands it to pressKey() or releaseHeld(), which
 * send notes to the instance through post(). Keys are counted from 0 at the lowest note, and held
 * is such an index, while sounding is a note number that poll() reads from the processor. At most
 * one key is held at a time.
 */
#include "editor/orv_keys.h"

#include "editor/orvane_parts.h"
#include "editor/part_paint.h"
#include "engine/orvane_dsp.h"
#include "zr/graphics/render/draw_list.h"
#include "zra/core/note_event.h"
#include "zra/core/plugin_instance.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

bool isPressEvent(const zr::WidgetEvent& e) {
    return (e.type == zr::EventType::MouseDown && (e.button == zr::MouseButton::Left || e.touch)) ||
           e.type == zr::EventType::TouchDown;
}

// The second modulo keeps negative notes in range: -1 gives 11, not -1.
int pitchClass(int note) { return ((note % 12) + 12) % 12; }

} // namespace

bool OrvKeys::isBlack(int note) {
    switch (pitchClass(note)) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

// whiteCount is counted only here, and both hit testing and painting divide the width by it, so
// lowest and keyCount must not change afterwards.
OrvKeys::OrvKeys(int lowestNote, int count) : lowest(lowestNote), keyCount(std::max(0, count)) {
    for (int k = 0; k < keyCount; ++k) whiteCount += isBlack(lowest + k) ? 0 : 1;
}

OrvKeys::~OrvKeys() {
    // The note-off goes through instance, which therefore must still be alive or have been set to
    // null.
    if (held >= 0) releaseHeld();
}

// Finds the white key by dividing the width evenly, then checks whether a black neighbour covers
// the point. Only x is bounded, so a slide above or below the keyboard still finds a key.
int OrvKeys::keyAt(qk::Vec2T<int> point) const {
    const qk::RectT<int> p = getPaddingRect();
    if (p.w <= 0 || p.h <= 0 || whiteCount <= 0 || point.x < p.x || point.x >= p.x + p.w) return -1;
    const double whiteW = double(p.w) / whiteCount;
    const double f = (point.x - p.x) / whiteW;
    const int c = int(f);
    int i = -1;
    for (int k = 0, whites = -1; k < keyCount; ++k) {
        if (isBlack(lowest + k)) continue;
        if (++whites == c) {
            i = k;
            break;
        }
    }
    if (i < 0) return -1;
    if (point.y - p.y < p.h * kBlackHeight) {
        const double r = f - c;
        // The limits are half of kBlackWidth and one minus that half, so the clickable area
        // matches the painted one; change them together. With lowest 41 and white keys 20 px wide,
        // x = 25 in the upper part gives f = 1.25: the white key is index 2, but 0.25 is under the
        // limit, so the black key at index 1 wins.
        if (r < 0.27659574 && i > 0 && isBlack(lowest + i - 1)) return i - 1;
        if (r > 0.7234043 && i + 1 < keyCount && isBlack(lowest + i + 1)) return i + 1;
    }
    return std::min(i, keyCount - 1);
}

void OrvKeys::post(int key, bool on) {
    if (instance == nullptr) return;
    zra::NoteEvent e;
    e.sampleOffset = 0;
    e.kind = on ? zra::NoteEvent::NoteOn : zra::NoteEvent::NoteOff;
    e.number = uint8_t(std::clamp(lowest + key, 0, 127));
    e.channel = 0;
    e.value = on ? kVelocity : 0.0f;
    instance->postNoteFromUi(e);
}

void OrvKeys::pressKey(int key) {
    // Sliding off the keys gives -1 and keeps the held note sounding; staying on the same key does
    // not strike it again.
    if (key < 0 || key == held) return;
    const int before = held;
    held = key;
    post(key, true);
    if (before >= 0) post(before, false);
    invalidate();
}

// Callers check that held is not negative; otherwise a note-off would go to the note below the
// keyboard.
void OrvKeys::releaseHeld() {
    post(held, false);
    held = -1;
    invalidate();
}

bool OrvKeys::onEvent(const zr::WidgetEvent& e) {
    if (isPressEvent(e)) {
        if (e.target != this) return false;
        pressKey(keyAt({e.targetX, e.targetY}));
        return true;
    }
    switch (e.type) {
    case zr::EventType::MouseMove:
    case zr::EventType::TouchMove:
        if (held < 0) return false;
        // During a drag the event may name another widget as its target, so the point goes through
        // root coordinates into this widget's own.
        pressKey(keyAt(convertFromRoot(e.target != nullptr ? e.target->convertToRoot({e.targetX, e.targetY})
                                                           : qk::Vec2T<int>{e.targetX, e.targetY})));
        return true;
    case zr::EventType::MouseUp:
    case zr::EventType::TouchUp:
        if (held >= 0) releaseHeld();
        return true;
    default:
        return false;
    }
}

void OrvKeys::onCaptureChanged(bool captured) {
    if (!captured && held >= 0) releaseHeld();
}

void OrvKeys::poll() {
    const int now = processor != nullptr ? processor->soundingNote() : -1;
    if (now == sounding) return;
    sounding = now;
    invalidate();
}

void OrvKeys::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    picture.painted(*this);
    if (whiteCount < 1) return;
    const qk::RectT<int> p = getPaddingRect();
    list->fillQuad(p, qk::Color(0x10, 0x10, 0x12));
    list->pushState();
    list->intersectScissor(qk::RectT<int>{p.x, p.y, p.w, int(std::lround(p.h * 1.15))});
    const float whiteW = float(p.w) / whiteCount;
    const float h = float(p.h);
    auto lit = [this](int k) { return k == held || lowest + k == sounding; };
    for (int k = 0, n = 0; k < keyCount; ++k) {
        if (isBlack(lowest + k)) continue;
        const int pc = pitchClass(lowest + k);
        const bool on = lit(k);
        using namespace orvrender;
        const Part* part;
        // The last key has no neighbour to its right and takes the uncut shape. Otherwise pitch
        // classes 0 and 5 have a black key only above them, 4 and 11 only below, the rest on both
        // sides.
        if (k == keyCount - 1)
            part = on ? &key_white_none_on : &key_white_none_off;
        else if (pc == 0 || pc == 5)
            part = on ? &key_white_right_on : &key_white_right_off;
        else if (pc == 4 || pc == 11)
            part = on ? &key_white_left_on : &key_white_left_off;
        else
            part = on ? &key_white_both_on : &key_white_both_off;
        paintPart(list, *this, *part, p.x + (n + 0.5f) * whiteW, p.y + h / 2, whiteW * 0.974f, h);
        ++n;
    }
    const float blackW = whiteW * kBlackWidth, blackH = h * kBlackHeight;
    // Black keys need a second pass to lie on top of the white ones. Each is centred on the
    // boundary after the white keys counted so far.
    for (int k = 0, whitesBefore = 0; k < keyCount; ++k) {
        if (!isBlack(lowest + k)) {
            ++whitesBefore;
            continue;
        }
        const orvrender::Part& part = lit(k) ? orvrender::key_black_on : orvrender::key_black_off;
        paintPart(list, *this, part, p.x + whitesBefore * whiteW, p.y + blackH / 2, blackW, blackH);
    }
    list->popState();
}

} // namespace orvane
