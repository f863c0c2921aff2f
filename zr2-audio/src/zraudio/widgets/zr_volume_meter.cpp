/*
 * Shows a level in dB by wrapping a VolumeMeter drawing in a widget. The value set on the widget
 * goes straight into the drawing, which holds the level itself, and a repaint is requested. Bounds
 * follow the padding rectangle on each resize, while font and colours are handed over in onPaint
 * just before drawing.
 */
#include "zraudio/widgets/zr_volume_meter.h"

namespace zr {

ZRVolumeMeter::ZRVolumeMeter() {
    drawing.setMinDisplayedLevel(-60.0f);
    drawing.setMaxDisplayedLevel(0.0f);
    // Starting at the bottom of the range makes the meter read empty until a first value arrives.
    drawing.setCurrentLevel(-60.0f);
    drawing.setShowRuler(true);
    updateBounds();
}

ZRVolumeMeter::~ZRVolumeMeter() = default;

void ZRVolumeMeter::updateBounds() {
    const qk::RectT<int> r = getPaddingRect();
    drawing.setBounds(float(r.x), float(r.y), float(r.w), float(r.h));
}

void ZRVolumeMeter::setValueDouble(double dB) {
    drawing.setCurrentLevel(float(dB));
    invalidate();
}

void ZRVolumeMeter::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    updateBounds();
}

void ZRVolumeMeter::resolveColors(const PaintProps& props) {
    const qk::Color text(props.textColor);
    VolumeMeter& m = drawing;
    // Both gradient ends and the clip colour fall back to what the meter already holds, the others
    // to colours from props.
    m.gradientStart = cssVarColor(*this, "--zr-volume-meter-grad-start", m.gradientStart);
    m.gradientEnd = cssVarColor(*this, "--zr-volume-meter-grad-end", m.gradientEnd);
    m.backgroundColor = cssVarColor(*this, "--zr-volume-meter-background", qk::Color(props.fillColor));
    m.overloadColor = cssVarColor(*this, "--zr-volume-meter-overload", withAlpha(text, 0x66));
    m.overloadClipColor = cssVarColor(*this, "--zr-volume-meter-overload-clip", m.overloadClipColor);
    m.majorMarkColor = cssVarColor(*this, "--zr-volume-meter-stroke-major", withAlpha(text, 0x80));
    m.minorMarkColor = cssVarColor(*this, "--zr-volume-meter-stroke-minor", withAlpha(text, 0x4D));
    m.rulerTextColor = cssVarColor(*this, "--zr-volume-meter-text", withAlpha(text, 0xCC));
}

void ZRVolumeMeter::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    drawing.setFont(getFont());
    if (colorCache.refresh(*this, props)) resolveColors(props);
    drawing.draw(*list);
}

} // namespace zr
