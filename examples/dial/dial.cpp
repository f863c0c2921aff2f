#include "dial.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dial {

namespace {

// The dial turns clockwise over three quarters of a circle, from the lower
// left (the minimum) to the lower right, the gap at the bottom.
constexpr float kStartAngle = 0.75f * std::numbers::pi_v<float>;
constexpr float kSweep = 1.5f * std::numbers::pi_v<float>;
constexpr zr::StrokeFlags kStroke = zr::strokeflag::kCapRound | zr::strokeflag::kAntiAliased;
// The track's colour unless a sheet sets --dial-track.
constexpr qk::Color kTrackFallback(0x60, 0x60, 0x60);

} // namespace

Dial::Dial() {
    // Focus comes with a click and with Tab; keys go to the focused widget.
    setIsFocusable(true);
}

void Dial::setRange(double low, double high) {
    minimum = std::min(low, high);
    maximum = std::max(low, high);
    setValueDouble(value);
}

void Dial::setValueDouble(double newValue) {
    const double kept = std::isnan(newValue) ? minimum : std::clamp(newValue, minimum, maximum);
    if (kept == value) return;
    value = kept;
    // The look changed: the widget is painted again in the next frame.
    invalidate();
}

int Dial::getValue() const {
    return int(std::lround(value));
}

double Dial::ratio() const {
    return maximum > minimum ? (value - minimum) / (maximum - minimum) : 0.0;
}

bool Dial::turnTo(double newValue, bool inProgress) {
    const double before = value;
    setValueDouble(newValue);
    if (value == before) return false;
    sendChanged(inProgress);
    return true;
}

void Dial::sendChanged(bool inProgress) {
    // Handlers of this widget hear it first, then those of its parents.
    zr::WidgetEvent event(zr::EventType::Changed);
    event.inProgress = inProgress;
    invokeEvent(event);
}

bool Dial::onEvent(const zr::WidgetEvent& event) {
    // Events of widgets inside pass by on their way up; a dial has none.
    if (event.target != this) return false;
    switch (event.type) {
        case zr::EventType::MouseDown:
            // The widget under a press holds the pointer until the release:
            // the moves come here even outside it (getCapturedWidget()).
            if (event.button != zr::MouseButton::Left) return false;
            dragging = true;
            dragMoved = false;
            pressY = event.targetY;
            pressValue = value;
            return true;
        case zr::EventType::MouseMove:
            return dragging && drag(event);
        case zr::EventType::MouseUp:
            if (!dragging) return false;
            dragging = false;
            // The gesture's last word: the value it ends at.
            if (dragMoved) sendChanged(false);
            return true;
        case zr::EventType::Wheel:
            // Wheel steps come as the content would scroll: up is negative.
            if (event.wheelDeltaY == 0.0f) return false;
            return turnTo(value + (event.wheelDeltaY < 0 ? kKeyStep : -kKeyStep) * (maximum - minimum), false);
        case zr::EventType::KeyDown:
            return key(event);
        default:
            return false;
    }
}

bool Dial::drag(const zr::WidgetEvent& event) {
    // Up turns up. The distance is in the framework's units, so the dial
    // turns alike at every UI scale.
    const double pixels = double(dimConv().scaleInt(kDragUnits));
    const double moved = double(pressY - event.targetY) / pixels * (maximum - minimum);
    if (turnTo(pressValue + moved, true)) dragMoved = true;
    return true;
}

bool Dial::key(const zr::WidgetEvent& event) {
    const double range = maximum - minimum;
    switch (event.key) {
        case zr::Key::Up:
        case zr::Key::Right: turnTo(value + kKeyStep * range, false); return true;
        case zr::Key::Down:
        case zr::Key::Left: turnTo(value - kKeyStep * range, false); return true;
        case zr::Key::PageUp: turnTo(value + kPageStep * range, false); return true;
        case zr::Key::PageDown: turnTo(value - kPageStep * range, false); return true;
        case zr::Key::Home: turnTo(minimum, false); return true;
        case zr::Key::End: turnTo(maximum, false); return true;
        default: return false;
    }
}

void Dial::onCaptureChanged(bool captured) {
    // A drag the framework broke off (a popup took the pointer) still ends
    // with a final Changed.
    if (captured || !dragging) return;
    dragging = false;
    if (dragMoved) sendChanged(false);
}

void Dial::onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>&) {
    // The framework has drawn the CSS box (background, border) already; the
    // dial goes inside its padding, in the widget's own pixels.
    const qk::RectT<int> box = getPaddingRect();
    const float size = float(std::min(box.w, box.h));
    if (size < 8.0f) return;
    const float cx = float(box.x) + float(box.w) / 2.0f, cy = float(box.y) + float(box.h) / 2.0f;
    const float width = std::max(2.0f, size * 0.1f);
    const float radius = (size - width) / 2.0f;
    const float turn = kStartAngle + kSweep * float(ratio());
    // The sheet's color for the widget's state (:hover, :active, :focus).
    const qk::Color ink(props.textColor);

    list->beginPath();
    list->arc(cx, cy, radius, kStartAngle, kStartAngle + kSweep, zr::Winding::CW);
    list->strokePath(getCSSVarColor("--dial-track", kTrackFallback), width, kStroke);
    if (turn > kStartAngle) {
        list->beginPath();
        list->arc(cx, cy, radius, kStartAngle, turn, zr::Winding::CW);
        list->strokePath(ink, width, kStroke);
    }
    // The pointer: a dot half way in, at the value's angle.
    list->beginPath();
    list->circle(cx + 0.5f * radius * std::cos(turn), cy + 0.5f * radius * std::sin(turn), width * 0.6f);
    list->fillPath(ink, zr::fillflag::kAntiAliased);
}

void Dial::onInflate(const zr::InflateInfo& info) {
    if (zr::ZRNode* node = info.node) {
        if (zr::ZRNode* range = node->getNode("range"))
            setRange(range->getValueDouble("min", minimum), range->getValueDouble("max", maximum));
    }
    // id, value, lp and the rest; the value comes after the range, so it is
    // kept within the range the text gives.
    zr::ZRWidget::onInflate(info);
}

} // namespace dial
