#include "zraudio/widgets/zr_value_chip.h"

#include "zr/containers/popup_alignment.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/style_context.h"

#include <algorithm>
#include <cmath>

// The value chip's geometry and painting.

namespace zr {

namespace {

const ZRID kLabelColourVar = makeZRID("--zr-value-chip-label");
const ZRID kValueColourVar = makeZRID("--zr-value-chip-value");
const ZRID kMenuOffsetVar = makeZRID("--zr-value-chip-menu-offset");
constexpr uint32_t kStartMiddle = 65;

} // namespace

float ZRValueChip::labelAreaWidth(const TextPaintConfig& config) const {
    const float text = labelText[0] != 0 ? FontStash::textWidth(config, labelText) : 0.0f;
    return std::max(text, float(minChars) * FontStash::textWidth(config, "0"));
}

float ZRValueChip::labelAreaWithSpacing(const TextPaintConfig& config) const {
    if (labelText[0] == 0) return 0;
    return labelAreaWidth(config) + FontStash::textWidth(config, " ");
}

float ZRValueChip::valueAreaWidth(const TextPaintConfig& config) const {
    char text[64];
    const auto width = [&](double v) {
        format(v, text, sizeof(text));
        return FontStash::textWidth(config, text);
    };
    float widest = 0;
    if (stepCount >= 2) {
        for (int i = 0; i < stepCount; ++i) widest = std::max(widest, width(stepValue(i)));
        return widest;
    }
    return std::max({0.0f, width(minValue), width(maxValue), width(defaultValue)});
}

PreferredSize ZRValueChip::onCalculatePreferredContentSize(SizeConstraints constraints) {
    FontPtr font = getFont();
    if (!font) return ZRWidget::onCalculatePreferredContentSize(constraints);
    const TextPaintConfig config = FontStash::makeTextConfig(font, 0);
    const int lineHeight = int(std::ceil(font->lineHeight));
    const float labelArea = labelAreaWidth(config);
    const float space = FontStash::textWidth(config, " ");
    PreferredSize size;
    size.minHeight = size.prefHeight = lineHeight;
    if (hosted == nullptr) {
        const float labelPart = labelArea > 0 ? labelArea + space : 0.0f;
        size.minWidth = size.prefWidth = int(std::ceil(labelPart + valueAreaWidth(config)));
        return size;
    }
    const PreferredSize child = hosted->getPreferredSize(SizeConstraints());
    const int labelPart = int(std::ceil(labelArea + space));
    size.minWidth = child.minWidth + labelPart;
    size.prefWidth = child.prefWidth + labelPart;
    size.minHeight = std::max(child.minHeight, lineHeight);
    size.prefHeight = std::max(child.prefHeight, lineHeight);
    return size;
}

int ZRValueChip::valueTextLeft() {
    FontPtr font = getFont();
    const float label = font ? labelAreaWithSpacing(FontStash::makeTextConfig(font, 0)) : 0.0f;
    float x = float(getPaddingRect().x) + label;
    const float offset = getCSSVarFloatByHash(kMenuOffsetVar, 0.0f);
    if (offset != float(PopupAlignment::kUnset) && offset != 0.0f) x -= dimConv().scaleFloat(offset);
    return roundPx(x);
}

void ZRValueChip::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    if (hosted == nullptr) return;
    FontPtr font = getFont();
    const int l = font ? int(std::ceil(labelAreaWithSpacing(FontStash::makeTextConfig(font, 0)))) : 0;
    const qk::RectT<int> p = getPaddingRect();
    hosted->setRect(p.x + l, p.y, std::max(0, p.w - l), p.h);
}

void ZRValueChip::refreshColours(const PaintProps& props) {
    const css::StyleContext* styles = getStyleContext();
    const uint32_t generation = styles != nullptr ? styles->version : 0;
    if (generation == seenGeneration && props.textColor == seenText && props.fillColor == seenBackground) return;
    seenGeneration = generation;
    seenText = props.textColor;
    seenBackground = props.fillColor;
    const qk::Color text(props.textColor);
    labelColour = getCSSVarColorByHash(kLabelColourVar, qk::Color((text.value & 0x00FFFFFFu) | 0x80000000u));
    valueColour = getCSSVarColorByHash(kValueColourVar, text);
}

void ZRValueChip::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    FontPtr font = getFont();
    if (!font) return;
    refreshColours(props);
    const qk::RectT<int> p = getPaddingRect();
    const float y = float(p.y) + float(p.h) / 2;
    const bool active = getCapturedWidget() == this || getHoveredWidget() == this;
    if (labelText[0] != 0) {
        const TextPaintConfig config = FontStash::makeTextConfig(font, active ? valueColour : labelColour, kStartMiddle);
        FontStash::drawText(list, config, {float(p.x), y}, labelText);
    }
    if (hosted != nullptr) return;
    const TextPaintConfig config = FontStash::makeTextConfig(font, valueColour, kStartMiddle);
    char text[64];
    format(value, text, sizeof(text));
    FontStash::drawText(list, config, {float(p.x) + labelAreaWithSpacing(config), y}, text);
}

} // namespace zr
