/*
 * Maps a horizontal pointer position to a fraction from 0 to 1 and draws it as a bar with a knob.
 * Presses, captured moves and releases go through moveTo, which stores the fraction and sends
 * Changed. The host's way in is setPosition, which sends nothing and gives way while the widget
 * holds the capture. Both end in the same position field, from which onPaint works out the
 * geometry.
 */
#include "zraudio/widgets/zr_recorder_timeline.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {
constexpr FillFlags kFillAA = 4;
}

ZRRecorderTimeline::ZRRecorderTimeline() { setIsFocusable(false); }

float ZRRecorderTimeline::conv(float dip) const { return dimConv().scaleFloat(dip); }

bool ZRRecorderTimeline::isHeld() const { return getCapturedWidget() == this; }

void ZRRecorderTimeline::setPosition(double fraction) {
    if (isHeld()) return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == position) return;
    position = fraction;
    invalidate();
}

void ZRRecorderTimeline::moveTo(int x, bool inProgress) {
    qk::RectT<int> const pad = getPaddingRect();
    // With padding x 10 and width 200, x = 60 gives 0.25 and x = 5 clamps to 0. The width test
    // keeps an empty rectangle from dividing by zero.
    double const at = pad.w < 1 ? 0.0 : std::clamp(double(x - pad.x) / double(pad.w), 0.0, 1.0);
    if (at != position) {
        position = at;
        invalidate();
    }
    // Sent even when the position stayed the same, so a release without movement still delivers
    // the final event with inProgress false.
    WidgetEvent changed(EventType::Changed);
    changed.inProgress = inProgress;
    invokeEvent(changed);
}

bool ZRRecorderTimeline::onEvent(const WidgetEvent& event) {
    if (event.target != this) return false;
    switch (event.type) {
    case EventType::MouseDown:
        if (event.button != MouseButton::Left) return false;
        moveTo(event.targetX, true);
        return true;
    case EventType::MouseMove:
        if (!isHeld()) return false;
        moveTo(event.targetX, true);
        return true;
    case EventType::MouseUp:
        if (event.button != MouseButton::Left) return false;
        moveTo(event.targetX, false);
        return true;
    default: return false;
    }
}

PreferredSize ZRRecorderTimeline::onCalculatePreferredContentSize(SizeConstraints) {
    PreferredSize size;
    size.minWidth = roundPx(conv(40));
    size.prefWidth = roundPx(conv(200));
    size.minHeight = size.prefHeight = roundPx(conv(12));
    size.maxWidth = size.maxHeight = 10000;
    return size;
}

void ZRRecorderTimeline::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    if (colorCache.refresh(*this, props)) {
        // The fallbacks derive from the text color: 0x33 is 20 % alpha for the track, 0xB3 about
        // 70 % for the played part.
        qk::Color const paint(props.textColor);
        track = cssVarColor(*this, "--zr-recorder-timeline-track", withAlpha(paint, 0x33));
        played = cssVarColor(*this, "--zr-recorder-timeline-played", withAlpha(paint, 0xB3));
        knob = cssVarColor(*this, "--zr-recorder-timeline-head", paint);
    }
    qk::RectT<int> const pad = getPaddingRect();
    // The knob radius also insets both ends of the track, so the knob stays within the padding at
    // 0 and 1. Padding x 0, width 200 and r 5 give a track from 5 to 195, with the knob at 100 for
    // position 0.5.
    float const r = std::min(conv(5), float(pad.h) * 0.5f);
    float const t = conv(3);
    float const x0 = float(pad.x) + r;
    float const x1 = float(pad.x + pad.w) - r;
    float const y = float(pad.y) + (float(pad.h) - t) * 0.5f;
    float const end = x0 + (x1 - x0) * float(position);
    list->beginPath();
    // A widget narrower than two radii would give a negative width, hence the bound.
    list->roundedRect(x0, y, std::max(x1 - x0, 0.0f), t, t * 0.5f);
    list->fillPath(track, kFillAA);
    list->beginPath();
    list->roundedRect(x0, y, std::max(end - x0, 0.0f), t, t * 0.5f);
    list->fillPath(played, kFillAA);
    list->beginPath();
    list->circle(end, float(pad.y) + float(pad.h) * 0.5f, r);
    list->fillPath(knob, kFillAA);
}

} // namespace zr
