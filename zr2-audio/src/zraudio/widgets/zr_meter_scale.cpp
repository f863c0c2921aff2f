/*
 * Sets up a drawing helper with six labelled steps and feeds it the widget's bounds, font and
 * colours; resizing updates the bounds, painting the rest.
 */
#include "zraudio/widgets/zr_meter_scale.h"

#include "qk/string/format.h"

namespace zr {

ZRMeterScale::ZRMeterScale() {
    updateBounds();
    drawing.setFullSteps({-60.0f, -48.0f, -36.0f, -24.0f, -12.0f, 0.0f});
    // Maps -60 to 0, -24 to 0.6 and 0 to 1; it must match the ends of the step list above.
    drawing.stepToPosition = [](float v) { return (v + 60.0f) / 60.0f; };
    drawing.sampleToText = [](float v) { return stepText(v); };
}

ZRMeterScale::~ZRMeterScale() = default;

qk::ImmutableString ZRMeterScale::stepText(float value) {
    if (value == 0.0f) return qk::ImmutableString("0");
    return qk::sPrintf("%d", int(value));
}

void ZRMeterScale::updateBounds() {
    const qk::RectT<int> r = getPaddingRect();
    drawing.setBounds(float(r.x), float(r.y), float(r.w), float(r.h));
}

void ZRMeterScale::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    updateBounds();
}

void ZRMeterScale::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    drawing.setFont(getFont());
    // Colours are looked up again only when the cache reports a change, not on each paint.
    if (colorCache.refresh(*this, props)) {
        const qk::Color text(props.textColor);
        drawing.tickColor = cssVarColor(*this, "--zr-meter-scale-tick", text);
        drawing.labelColor = cssVarColor(*this, "--zr-meter-scale-text", text);
    }
    drawing.draw(*list);
}

} // namespace zr
