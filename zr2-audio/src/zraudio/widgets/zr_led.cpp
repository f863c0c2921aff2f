/*
 * Draws a lamp whose look follows a brightness of 0 to 1. setBrightness stores the value and asks
 * for a repaint, and onPaint then picks paintStrip when the CSS background has a usable size, or
 * paintProcedural when it does not. Both draw the lamp first and add the glow on top, scaled by
 * the gain. Padding, scale and CSS changes all lead back to updateSizeFromStrip, after the base
 * class has handled them.
 */
#include "zraudio/widgets/zr_led.h"

#include "zraudio/widgets/strip_sizing.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr FillFlags kFillAA = 4;
constexpr StrokeFlags kStrokeRoundSquare = 25;

// Adding 0.5 before the cast rounds to nearest. It relies on t being within 0..1, which lensColor
// ensures: 34 to 255 at t = 0.5 gives 145.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    return uint8_t(float(from) + (float(to) - float(from)) * t + 0.5f);
}

bool usableStrip(const BitmapFragment* strip) {
    return strip != nullptr && strip->size.x > 0 && strip->size.y > 0;
}

} // namespace

ZRLed::ZRLed() {
    setIsFocusable(false);
    setIgnoreDirectInput(true);
}

ZRLed::~ZRLed() = default;

void ZRLed::setBrightness(double value) {
    // Clamping comes before the comparison, so setting 1.5 on a lamp already at 1 neither repaints
    // nor reports a change.
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (clamped == brightness) return;
    brightness = clamped;
    invalidate();
    WidgetEvent changed(EventType::Changed);
    changed.target = this;
    invokeEvent(changed);
}

void ZRLed::setLitThreshold(float value) {
    threshold = value;
    invalidate();
}

void ZRLed::setGlowGain(float value) {
    gain = value;
    invalidate();
}

qk::Color ZRLed::lensColor(const ProceduralStyle& s, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return qk::Color(lerpByte(s.off.r(), s.on.r(), t), lerpByte(s.off.g(), s.on.g(), t),
                     lerpByte(s.off.b(), s.on.b(), t), lerpByte(s.off.a(), s.on.a(), t));
}

void ZRLed::updateSizeFromStrip() { applyStripSize(*this, 3); }

void ZRLed::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZRWidget::onPaddingRectChanged(oldPaddingRect);
    updateSizeFromStrip();
}

void ZRLed::onUIScaleChanged(float scale) {
    ZRWidget::onUIScaleChanged(scale);
    updateSizeFromStrip();
}

bool ZRLed::applyCSSLayoutAffecting(const css::ComputedStyle* style) {
    const bool changed = ZRWidget::applyCSSLayoutAffecting(style);
    updateSizeFromStrip();
    return changed;
}

void ZRLed::paintStrip(DrawList* list, const BitmapFragment& strip) {
    // Integer division keeps the frames on whole pixel rows: a strip 100 pixels high has frames of
    // 33, and its last row is not used.
    const float frame = float(strip.size.y / 3);
    const qk::RectT<int> pad = getPaddingRect();
    const bool lit = brightness >= double(threshold);
    // The first four numbers are the target rectangle, the last four the source within the strip.
    // Source y is 0 for the off frame and one frame height for the on frame; the switch is hard,
    // at the threshold.
    const float part[8] = {float(pad.x), float(pad.y), float(pad.w), float(pad.h),
                           0.0f, lit ? frame : 0.0f, float(strip.size.x), frame};
    list->atlasImageStretchPart(strip.image, part, qk::Color(0xFFFFFFFFu), 0);
    const float glow = std::clamp(gain * float(brightness), 0.0f, 1.0f);
    if (glow <= 0.0f) return;
    // Brightness 0.5 with gain 1 gives level 128. The level tints all four channels, so the added
    // glow frame fades evenly.
    const auto level = uint8_t(std::lround(glow * 255.0f));
    const float glowPart[8] = {part[0], part[1], part[2], part[3], 0.0f, 2.0f * frame, part[6], frame};
    // The saved state confines additive blending to the glow; without the matching popState, later
    // drawing would be added too.
    list->pushState();
    list->globalBlendMode(BlendMode::Add);
    list->atlasImageStretchPart(strip.image, glowPart, qk::Color(level, level, level, level), 0);
    list->popState();
}

void ZRLed::paintProcedural(DrawList* list) {
    const qk::RectT<int> pad = getPaddingRect();
    const float size = float(std::min(pad.w, pad.h));
    if (size < 3.0f) return;
    const float cx = float(pad.x) + float(pad.w) * 0.5f, cy = float(pad.y) + float(pad.h) * 0.5f;
    const float radius = size * 0.5f;
    const float rimWidth = std::max(radius * 0.22f, 1.0f);
    // The rim is stroked centred on this radius, so pulling it in by half the rim width puts the
    // outer edge on the widget's edge. At size 40 the radius is 20, the rim 4.4 wide and the lens
    // radius 17.8, so the rim spans 15.6 to 20.
    const float lensRadius = radius - rimWidth * 0.5f;
    const float t = std::clamp(float(brightness), 0.0f, 1.0f);
    const qk::Color lens = lensColor(style, t);
    if (lens.a() != 0) {
        list->beginPath();
        list->circle(cx, cy, lensRadius);
        list->fillPath(lens, kFillAA);
    }
    if (style.rim.a() != 0) {
        list->beginPath();
        list->circle(cx, cy, lensRadius);
        list->strokePath(style.rim, rimWidth, kStrokeRoundSquare);
    }
    const float glow = std::clamp(t * gain, 0.0f, 1.0f);
    if (glow <= 0.0f) return;
    qk::Color halo = style.on;
    // The halo's alpha tops out at 110 of 255, so even at full glow the lens shows through. Its
    // circle is 1.35 times the radius and reaches outside the padding rectangle: 27 against 20 at
    // size 40.
    halo.setA(uint8_t(std::lround(glow * 110.0f)));
    list->pushState();
    list->globalBlendMode(BlendMode::Add);
    list->beginPath();
    list->circle(cx, cy, radius * 1.35f);
    list->fillPath(halo, kFillAA);
    list->popState();
}

void ZRLed::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const BitmapFragment* strip = getCSSBackgroundFragment();
    if (usableStrip(strip))
        paintStrip(list, *strip);
    else
        paintProcedural(list);
}

void ZRLed::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // The current value is passed as the fallback for each key.
        setLitThreshold(node->getValueFloat("lit-threshold", threshold, logger));
        setGlowGain(node->getValueFloat("glow-gain", gain, logger));
    }
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRLed::staticTypeProperties() {
    // The lambda runs once, on the first call: it copies the base widget's table and adds the two
    // properties. They are static, so they live as long as the table that describes them.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRLed";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto thresholdProp = makeProperty("lit-threshold", &ZRLed::setLitThreshold, &ZRLed::litThreshold, kOwner);
        describeLayoutProperty(built, thresholdProp, "Lit Threshold", "");
        static auto gainProp = makeProperty("glow-gain", &ZRLed::setGlowGain, &ZRLed::glowGain, kOwner);
        describeLayoutProperty(built, gainProp, "Glow Gain", "");
        return built;
    }();
    return properties;
}

} // namespace zr
