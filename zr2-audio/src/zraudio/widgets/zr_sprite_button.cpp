/*
 * Implements a two-frame button whose state on selects the frame to draw. Presses and releases
 * arrive in onEvent: toggle mode goes through setValue and reports Changed, while push mode sets
 * on directly just for the time of the press. The release sends the Click, if getHitStatus still
 * accepts the point. Padding, scale and style changes all lead back to updateSizeFromStrip.
 */
#include "zraudio/widgets/zr_sprite_button.h"

#include "zraudio/widgets/strip_sizing.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>

namespace zr {

ZRSpriteButton::ZRSpriteButton() { setIsFocusable(true); }

ZRSpriteButton::~ZRSpriteButton() = default;

void ZRSpriteButton::setValue(int value) {
    const bool next = value != 0;
    if (next == on) return;
    // The state is stored before the event goes out, so a listener calling getValue sees the new
    // value.
    on = next;
    invalidate();
    WidgetEvent changed(EventType::Changed);
    changed.target = this;
    invokeEvent(changed);
}

void ZRSpriteButton::setHitInset(int left, int top, int right, int bottom) {
    const int values[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i)
        inset[i] = int16_t(std::clamp(values[i], 0, 32767));
}

void ZRSpriteButton::updateSizeFromStrip() { applyStripSize(*this, 2); }

void ZRSpriteButton::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZRWidget::onPaddingRectChanged(oldPaddingRect);
    updateSizeFromStrip();
}

void ZRSpriteButton::onUIScaleChanged(float scale) {
    ZRWidget::onUIScaleChanged(scale);
    updateSizeFromStrip();
}

bool ZRSpriteButton::applyCSSLayoutAffecting(const css::ComputedStyle* style) {
    const bool changed = ZRWidget::applyCSSLayoutAffecting(style);
    // A new style can bring another strip, so the size is taken again after the base has applied
    // it.
    updateSizeFromStrip();
    return changed;
}

void ZRSpriteButton::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const BitmapFragment* strip = getCSSBackgroundFragment();
    if (strip == nullptr || strip->size.x <= 0 || strip->size.y <= 0) return;
    const float half = float(strip->size.y) * 0.5f;
    const qk::RectT<int> pad = getPaddingRect();
    // The first four numbers are the target rectangle, the last four the source within the strip.
    // For a strip 40 wide and 60 high, half is 30: off draws from y 0 and on from y 30, each 30
    // high.
    const float part[8] = {float(pad.x), float(pad.y), float(pad.w), float(pad.h),
                           0.0f, on ? half : 0.0f, float(strip->size.x), half};
    list->atlasImageStretchPart(strip->image, part, qk::Color(0xFFFFFFFFu), 0);
}

HitStatus ZRSpriteButton::getHitStatus(qk::Vec2T<int> point, bool flag) const {
    const HitStatus base = ZRWidget::getHitStatus(point, flag);
    // The insets can only narrow what the base accepts; with all four at 0 the base decides alone.
    if (base == HitStatus::None || (inset[0] | inset[1] | inset[2] | inset[3]) == 0) return base;
    const qk::DimensionConverter conv = dimConv();
    int px[4];
    for (int i = 0; i < 4; ++i)
        px[i] = std::clamp(conv.scaleInt(inset[i]), -32767, 32767);
    // Left and top edges count as inside, right and bottom do not: 100 pixels wide with insets of
    // 10 accepts x from 10 to 89.
    const bool inside =
        point.x >= px[0] && point.y >= px[1] && point.x < rect.w - px[2] && point.y < rect.h - px[3];
    return inside ? base : HitStatus::None;
}

bool ZRSpriteButton::isPress(const WidgetEvent& e) const {
    if (e.type == EventType::TouchDown) return true;
    return e.type == EventType::MouseDown && (e.button == MouseButton::Left || e.touch);
}

bool ZRSpriteButton::isRelease(const WidgetEvent& e) const {
    return e.type == EventType::TouchUp || (e.type == EventType::MouseUp && (e.button == MouseButton::Left || e.touch));
}

bool ZRSpriteButton::onEvent(const WidgetEvent& e) {
    if (e.target != this) return false;
    if (isPress(e)) {
        if (toggleMode) {
            // The value flips on the press and stays flipped even if the release lands outside;
            // only the click is then missing.
            setValue(on ? 0 : 1);
        } else if (!on) {
            // Push mode bypasses setValue, so holding the button down sends no Changed event.
            on = true;
            invalidate();
        }
        return true;
    }
    if (!isRelease(e)) return false;
    // This button sends its own click; the pointer layer's would be a second.
    setCancelClick(true);
    const bool inside = getHitStatus({e.targetX, e.targetY}, e.touch) != HitStatus::None;
    // The button is up again before the click goes out, so a click listener in push mode reads the
    // value 0.
    if (!toggleMode && on) {
        on = false;
        invalidate();
    }
    if (inside) {
        WidgetEvent click(EventType::Click);
        click.target = this;
        click.count = 1;
        click.targetX = e.targetX;
        click.targetY = e.targetY;
        invokeEvent(click);
    }
    return true;
}

void ZRSpriteButton::onInflate(const InflateInfo& info) {
    // The present mode serves as the default, so a node without the attribute changes nothing.
    if (ZRNode* node = info.node) setToggle(node->getValueBool("toggle", toggleMode, inflateLogger(info)));
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRSpriteButton::staticTypeProperties() {
    // Built once, on first use, from a copy of the base's properties; toggleProp is static too and
    // outlives the lambda.
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto toggleProp =
            makeProperty("toggle", &ZRSpriteButton::setToggle, &ZRSpriteButton::toggle, "ZRSpriteButton");
        describeLayoutProperty(built, toggleProp, "Toggle", "");
        return built;
    }();
    return properties;
}

} // namespace zr
