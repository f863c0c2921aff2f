/*
 * Turns presses into parameter values and paints the cap lit or unlit. onEvent() works out the
 * next value and passes it to setValueDouble(), which stores it and sends Changed; isLit() then
 * combines value and press for onPaint(). The pressed flag is set on the way down and cleared by
 * the release or by loss of capture.
 */
#include "editor/orv_cap.h"

#include "editor/orvane_parts.h"
#include "editor/part_paint.h"
#include "editor/orvane_sprites.h"
#include "zra/widgets/sprite_table.h"

#include <cmath>

namespace orvane {

namespace {

bool isPrimary(const zr::WidgetEvent& e) { return e.button == zr::MouseButton::Left || e.touch; }

long rounded(double v) { return std::lround(v); }

} // namespace

void OrvCap::setValueDouble(double v) {
    // Equal values stop here, so Changed goes out only for a real change; NaN would never compare
    // equal and is refused outright.
    if (std::isnan(v) || v == value) return;
    value = v;
    invalidate();
    zr::WidgetEvent changed(zr::EventType::Changed);
    invokeEvent(changed);
}

bool OrvCap::onEvent(const zr::WidgetEvent& e) {
    const bool down = (e.type == zr::EventType::MouseDown && isPrimary(e)) || e.type == zr::EventType::TouchDown;
    const bool up = (e.type == zr::EventType::MouseUp && isPrimary(e)) || e.type == zr::EventType::TouchUp;
    if (down && e.target == this) {
        pressed = true;
        const double next = kind == Toggle ? (rounded(value) != 0 ? 0.0 : 1.0) : double(radioValue);
        if (next != value) setValueDouble(next);
        // Pressing a radio cap that is already chosen changes no value, yet the held look still
        // has to be painted.
        invalidate();
        return true;
    }
    if (up && pressed) {
        pressed = false;
        invalidate();
        return true;
    }
    return false;
}

void OrvCap::onCaptureChanged(bool captured) {
    // Capture can go without a release event, which would otherwise leave the cap lit.
    if (captured || !pressed) return;
    pressed = false;
    invalidate();
}

bool OrvCap::isLit() const {
    if (pressed) return true;
    // Without this test the initial -1 would round to non-zero and light a toggle.
    if (value < 0) return false;
    return kind == Toggle ? rounded(value) != 0 : rounded(value) == radioValue;
}

void OrvCap::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    picture.painted(*this);
    const qk::RectT<int> p = getPaddingRect();
    if (p.w <= 0 || p.h <= 0) return;
    const bool on = isLit();
    const orvrender::Part& part = shape == Square      ? (on ? orvrender::square_on : orvrender::square_off)
                                  : shape == SquareRed ? (on ? orvrender::square_red_on : orvrender::square_red_off)
                                                       : (on ? orvrender::round_on : orvrender::round_off);
    const float cx = p.x + p.w / 2.0f, cy = p.y + p.h / 2.0f;
    paintPart(list, *this, part, cx, cy, float(p.w), float(p.h));
    if (shape != SquareRed) return;
    // The lamp above the red cap.
    const float u = p.w / 12.0f;
    const float side = float(p.w);
    // Offsets scale with the cap: at 24 px wide u is 2, so the lamp's centre lies 10.6 px right of
    // and about 33 px above the cap's centre. The unlit and lit pictures are adjacent 72-pixel
    // rows, 3394 and 3466.
    kvui::drawPart(list, &orvane_sprites::kTable, getCSSBackgroundFragment(), cx + 5.3f * u - side / 2,
                   cy - 29.26f * u * 0.564967f - side / 2, side, side, 0, on ? 3466.0f : 3394.0f, 72, 72,
                   0xFFFFFFFFu);
}

} // namespace orvane
