/*
 * Draws a vertical fader with its ruler and turns mouse input on the handle into a level in dB.
 * The level is the one stored state: the handle rectangle is worked out from it whenever it is
 * needed, for hit tests as well as for drawing. A press stores where in the handle the pointer
 * took hold, moves convert the pointer back to a level, and a release ends the drag. Changes by
 * drag, double click or step go through changeLevel, which repaints and calls the callback,
 * whereas setVolumeLevel does neither.
 */
#include "zraudio/widgets/zr_volume_slider.h"

#include "zraudio/widgets/volume_converter.h"
#include "qk/string/format.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {
constexpr float kHandleWidth = 16, kHandleHeight = 32, kTrackWidth = 2;
constexpr float kStep = 0.1f;
constexpr float kCorner = 2.0f;
constexpr FillFlags kFillAA = 4;
constexpr StrokeFlags kStrokeRound = 21;
constexpr uint32_t kEndTop = 20;
} // namespace

ZRVolumeSlider::ZRVolumeSlider() = default;
ZRVolumeSlider::~ZRVolumeSlider() = default;

float ZRVolumeSlider::conv(float v) const { return dimConv().scaleFloat(v); }

void ZRVolumeSlider::setVolumeLevel(float dB) { level = std::clamp(dB, kMinLevel, kMaxLevel); }

// The handle's top can move over the padding height less one handle height. The floor of 1 keeps
// the division in yPositionToVolume valid when the widget is shorter than its handle.
float ZRVolumeSlider::travel() const { return std::max(float(getPaddingRect().h) - conv(kHandleHeight), 1.0f); }

// Gives the y of the handle's top edge, not of its centre. The converter's local value is taken to
// run from -60 to 12, so its 72 units fill the travel: with 200 px of travel, local 12 lies at the
// padding's top, local -24 lies 100 px below it and local -60 lies 200 px below.
float ZRVolumeSlider::volumeToYPosition(float dB) const {
    const float t = (VolumeConverter::volumeLevelToLocal(dB) + 60.0f) / 72.0f;
    return float(getPaddingRect().y) + (1.0f - t) * travel();
}

float ZRVolumeSlider::yPositionToVolume(float p) const {
    const float u = 1.0f - (p - float(getPaddingRect().y)) / travel();
    // Positions beyond either end are held to the ends of the local scale before the converter
    // sees them.
    const float local = u < 0.0f ? -60.0f : std::min(u, 1.0f) * 72.0f - 60.0f;
    return VolumeConverter::volumeLevelFromLocal(local);
}

qk::RectT<int> ZRVolumeSlider::getHandleRect() const {
    const qk::RectT<int> pad = getPaddingRect();
    return {roundPx(double(pad.x) + pad.w - conv(kHandleWidth)), int(volumeToYPosition(level)),
            roundPx(conv(kHandleWidth)), roundPx(conv(kHandleHeight))};
}

bool ZRVolumeSlider::isPointInHandle(int px, int py) const {
    const qk::RectT<int> r = getHandleRect();
    return px >= r.x && px <= r.x + r.w && py >= r.y && py <= r.y + r.h;
}

// The level is stored before the callback runs, so a callback that reads getVolumeLevel gets the
// new value. Callers clamp dB themselves; nothing here does.
void ZRVolumeSlider::changeLevel(float dB) {
    level = dB;
    invalidate();
    if (onVolumeChanged) onVolumeChanged(dB);
}

bool ZRVolumeSlider::handleMouseDown(int px, int py) {
    if (!isPointInHandle(px, py)) return false;
    dragging = true;
    // Keeps the distance from the handle's top to the pointer, so the handle does not jump to the
    // pointer on the first move. A press at y 110 on a handle whose top is at 100 stores 10, and a
    // move to 130 then asks for the level at 120.
    dragOffset = float(py) - float(getHandleRect().y);
    return true;
}

bool ZRVolumeSlider::handleMouseMove(int, int py) {
    if (!dragging) return false;
    const float next = std::clamp(yPositionToVolume(float(py) - dragOffset), kMinLevel, kMaxLevel);
    invalidate();
    // The comparison spares the callback repeated calls while the pointer is held past an end of
    // the track.
    if (next != level) changeLevel(next);
    return true;
}

bool ZRVolumeSlider::handleMouseUp(int, int) {
    if (!dragging) return false;
    dragging = false;
    return true;
}

bool ZRVolumeSlider::handleDoubleClick(int px, int py) {
    if (!isPointInHandle(px, py)) return false;
    // Runs the callback even if the level is already 0 dB, unlike the drag and the steps.
    changeLevel(0.0f);
    return true;
}

void ZRVolumeSlider::handleIncrement() {
    // Steps stop exactly at the limit: from 11.95 the next level is 12, and from 12 nothing
    // changes and no callback runs.
    const float next = std::min(level + kStep, kMaxLevel);
    if (next != level) changeLevel(next);
}

void ZRVolumeSlider::handleDecrement() {
    const float next = std::max(level - kStep, kMinLevel);
    if (next != level) changeLevel(next);
}

// A single press only grabs the handle; the second press of a double
// click resets, so that no lone click moves the level.
bool ZRVolumeSlider::onEvent(const WidgetEvent& e) {
    if (e.target != this) return false;
    switch (e.type) {
    case EventType::MouseDown:
        if (e.button != MouseButton::Left) return false;
        if (e.count >= 2) return handleDoubleClick(e.targetX, e.targetY);
        return handleMouseDown(e.targetX, e.targetY);
    case EventType::MouseMove: return handleMouseMove(e.targetX, e.targetY);
    case EventType::MouseUp: return handleMouseUp(e.targetX, e.targetY);
    default: return false;
    }
}

PreferredSize ZRVolumeSlider::onCalculatePreferredSize(SizeConstraints) {
    PreferredSize size;
    size.prefWidth = roundPx(conv(32) + conv(12));
    // Without padding, 172 units of height less the 32 of the handle leave 140 units of travel.
    size.prefHeight = roundPx(conv(140) + conv(32));
    size.minWidth = size.minHeight = 0;
    size.maxWidth = size.maxHeight = 10000;
    return size;
}

void ZRVolumeSlider::drawBackground(DrawList& list) const {
    const qk::RectT<int> pad = getPaddingRect();
    const float left = float(pad.x) + float(pad.w) - conv(kHandleWidth) * 0.5f - conv(kTrackWidth) * 0.5f;
    // The track starts and ends half a handle inside the padding, which is where the handle's
    // centre stands at the two extremes.
    const float top = float(pad.y) + conv(kHandleHeight) * 0.5f;
    const float bottom = float(pad.y) + float(pad.h) - conv(kHandleHeight) * 0.5f;
    list.fillQuad(left, top, conv(kTrackWidth), bottom - top, trackColor);
}

void ZRVolumeSlider::drawStroke(DrawList& list, bool major, int label, float py) const {
    const qk::RectT<int> pad = getPaddingRect();
    const float trackLeft = float(pad.x) + float(pad.w) - conv(kHandleWidth) * 0.5f - conv(kTrackWidth) * 0.5f;
    const float length = conv(major ? 8.0f : 4.0f);
    const float left = trackLeft - conv(2) - 2.0f - length;
    list.fillQuad(left, py, length, 1.0f, major ? majorColor : minorColor);
    // Minor marks carry no number, and without a font the major ones are drawn without theirs.
    if (!major || !font) return;
    const qk::ImmutableString text =
        label <= int(kMinLevel) ? qk::ImmutableString("-\xE2\x88\x9E") : qk::sPrintf("%d", label);
    FontStash::drawText(&list, FontStash::makeTextConfig(font, numberColor, kEndTop),
                        {left - conv(2), py - numberSize * 0.5f}, text.view());
}

void ZRVolumeSlider::drawRuler(DrawList& list) const {
    const qk::RectT<int> pad = getPaddingRect();
    const float half = (float(pad.h) - conv(kHandleHeight)) * 0.5f;
    float py = float(pad.y) + float(pad.h) - conv(kHandleHeight) * 0.5f;
    drawStroke(list, true, int(kMinLevel), py);
    for (int i = 2; i <= 72; i += 2) {
        const int mark = int(kMinLevel) + i;
        // The 48 dB up to -12 share the lower half of the track and the 24 dB above it the upper
        // half. With half at 100 px, a 2 dB step is about 4.2 px below -12 and 8.3 px above. This
        // spacing is computed apart from VolumeConverter, which places the handle, so a change to
        // one curve needs the same change in the other.
        py -= mark <= -12 ? 2.0f * half / 48.0f : 2.0f * half / 24.0f;
        drawStroke(list, i % 6 == 0, mark, py);
    }
}

void ZRVolumeSlider::drawHandle(DrawList& list) const {
    const qk::RectT<int> r = getHandleRect();
    list.pushState();
    // The offset applies to the shadow alone; popState removes it before the handle itself is
    // drawn.
    list.transformTranslate(0.0f, 2.0f);
    list.beginPath();
    list.roundedRect(r, kCorner);
    list.fillPath(handleShadowColor, kFillAA);
    list.popState();
    list.beginPath();
    list.roundedRect(r, kCorner);
    list.fillPath(handleColor, kFillAA);
    list.beginPath();
    list.roundedRect(r, kCorner);
    list.fillPath(handleOverlayColor, kFillAA);
    // Strokes the path just filled with the overlay, so no new beginPath may come between them.
    list.strokePath(handleBorderColor, 1.0f, kStrokeRound);
    list.fillQuad(float(r.x) + 3.0f, float(r.y) + float(r.h) * 0.5f, float(r.w) - 6.0f, 1.0f, handleLineColor);
}

void ZRVolumeSlider::draw(DrawList& list) const {
    list.pushState();
    drawBackground(list);
    drawRuler(list);
    drawHandle(list);
    list.popState();
}

void ZRVolumeSlider::resolveColors(const PaintProps& props) {
    const qk::Color text(props.textColor);
    majorColor = cssVarColor(*this, "--zr-volume-stroke-major", withAlpha(text, 0x80));
    minorColor = cssVarColor(*this, "--zr-volume-stroke-minor", withAlpha(text, 0x4D));
    numberColor = cssVarColor(*this, "--zr-volume-text", withAlpha(text, 0xCC));
    trackColor = cssVarColor(*this, "--zr-volume-ruler", withAlpha(text, 0x80));
    handleColor = cssVarColor(*this, "--zr-volume-handle", text);
    handleShadowColor = cssVarColor(*this, "--zr-volume-handle-shadow", qk::Color(0, 0, 0, 0x33));
    handleOverlayColor = cssVarColor(*this, "--zr-volume-handle-overlay", qk::Color(0xFF, 0xFF, 0xFF, 0x1A));
    handleBorderColor = cssVarColor(*this, "--zr-volume-handle-border", qk::Color(0, 0, 0, 0xB3));
    handleLineColor = cssVarColor(*this, "--zr-volume-handle-line", qk::Color(0, 0, 0, 0xFF));
}

void ZRVolumeSlider::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    if (!font) font = getFont();
    if (colorCache.refresh(*this, props)) resolveColors(props);
    draw(*list);
}

} // namespace zr
