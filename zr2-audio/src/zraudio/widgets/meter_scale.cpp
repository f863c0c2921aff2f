/*
 * Lays out and draws a row of text labels for a list of step values. The setters only mark what is
 * out of date; draw then runs updateLabels before updateMargins, because the margins come from the
 * widths of the outer labels. drawFullSteps needs both results, since it places each label by its
 * fraction of the width between the margins.
 */
#include "zraudio/widgets/meter_scale.h"

#include "qk/string/format.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"

namespace zr {

namespace {
constexpr uint32_t kMeasureFlags = 17;
constexpr uint32_t kLabelFlags = 66;
} // namespace

void MeterScale::setBounds(float bx, float by, float bw, float bh) {
    // The margins depend on the width alone; position and height are read afresh at each draw.
    if (bw != width) layoutDirty = true;
    x = bx;
    y = by;
    width = bw;
    height = bh;
}

void MeterScale::setFullSteps(const std::vector<float>& newSteps) {
    if (&newSteps != &steps) steps = newSteps;
    labelsDirty = layoutDirty = true;
}

void MeterScale::setFont(const FontPtr& newFont) {
    // Fonts are compared by pointer, so handing in the same one again costs no new measuring.
    if (newFont.get() == font.get()) return;
    font = newFont;
    labelsDirty = true;
}

float MeterScale::defaultStepToPosition(float value) const {
    // Guards the division below against a zero span. For steps from -60 to 0, a value of -15 gives
    // 0.75.
    if (steps.empty() || steps.front() == steps.back()) return 0.0f;
    return (value - steps.front()) / (steps.back() - steps.front());
}

qk::ImmutableString MeterScale::defaultSampleToText(float value) { return qk::sPrintf("%.2f", double(value)); }

float MeterScale::measureTextWidth(const qk::ImmutableString& text) const {
    if (!font) return 0.0f;
    return FontStash::textWidth(FontStash::makeTextConfig(font, labelColor, kMeasureFlags), text.view());
}

float MeterScale::measureTextHeight(const qk::ImmutableString& text) const {
    if (!font) return defaultTextHeight;
    qk::RectT<float> box;
    FontStash::textBounds(FontStash::makeTextConfig(font, labelColor, kMeasureFlags), text.view(), box);
    return box.h;
}

void MeterScale::updateLabels() {
    if (!labelsDirty) return;
    labels.resize(steps.size());
    labelWidths.resize(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        // Assigning sampleToText marks nothing dirty, so a new converter takes effect at the next
        // rebuild.
        labels[i] = sampleToText ? sampleToText(steps[i]) : defaultSampleToText(steps[i]);
        labelWidths[i] = measureTextWidth(labels[i]);
    }
    labelsDirty = false;
    layoutDirty = true;
}

void MeterScale::updateMargins() {
    // With no steps the layout stays dirty and the old margins stand until some arrive.
    if (!layoutDirty || steps.empty()) return;
    leftMargin = labelWidths.empty() ? 0.0f : labelWidths.front() * 0.5f;
    rightMargin = labelWidths.empty() ? 0.0f : labelWidths.back() * 0.5f;
    // Outer labels 20 and 10 wide in a width of 200 leave 200 - 10 - 5 = 185.
    const float effective = width - leftMargin - rightMargin;
    if (effective != effectiveWidth) {
        effectiveWidth = effective;
        if (onWidthChanged) onWidthChanged(effective);
    }
    layoutDirty = false;
}

float MeterScale::positionOf(float value) const {
    return stepToPosition ? stepToPosition(value) : defaultStepToPosition(value);
}

void MeterScale::drawTick(DrawList& list, float tx, float ty) const { list.fillQuad(tx, ty, 4.0f, 1.0f, tickColor); }

void MeterScale::drawLabel(DrawList& list, float lx, float ly, const qk::ImmutableString& text) const {
    if (!font) return;
    FontStash::drawText(&list, FontStash::makeTextConfig(font, labelColor, kLabelFlags), {lx, ly}, text.view());
}

void MeterScale::drawFullSteps(DrawList& list) const {
    for (size_t i = 0; i < steps.size() && i < labels.size(); ++i) {
        const float cx = x + leftMargin + positionOf(steps[i]) * effectiveWidth;
        const float cy = y + height * 0.5f;
        // A negative step gets a bar 4 wide that ends 2 before the label's left edge: centre 100
        // and label width 20 put it from 84 to 88.
        if (steps[i] < 0.0f) drawTick(list, cx - labelWidths[i] * 0.5f - 2.0f - 4.0f, cy - 0.5f);
        drawLabel(list, cx, cy, labels[i]);
    }
}

void MeterScale::draw(DrawList& list) {
    updateLabels();
    updateMargins();
    list.pushState();
    drawFullSteps(list);
    list.popState();
}

} // namespace zr
