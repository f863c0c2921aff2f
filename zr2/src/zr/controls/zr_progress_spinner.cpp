#include "zr/controls/zr_progress_spinner.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"

#include <cmath>
#include <utility>
#include <numbers>

namespace zr {

WidgetTypeProperties& ZRProgressSpinner::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Bool;
        static auto speed =
            makeProperty("speed", &ZRProgressSpinner::setSpeed, &ZRProgressSpinner::getSpeed, "ZRProgressSpinner");
        // Only what editors offer: any speed may still be stored.
        speed.range.sliderRange = std::pair(0.01f, 10.0f);
        describeLayoutProperty(built, speed, "Speed", "Speed multiplier for the spinner animation.");
        return built;
    }();
    return properties;
}

void ZRProgressSpinner::setValue(int v) {
    const int32_t on = v > 0 ? 1 : 0;
    if (on == spinning) return;
    spinning = on;
    if (on != 0) invalidate();
}

void ZRProgressSpinner::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) speed = node->getValueFloat("speed", speed, inflateLogger(info));
    ZRWidget::onInflate(info);
}

void ZRProgressSpinner::paintWidget(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                    ZRWidget* firstChild) {
    constexpr double kTurn = 2.0 * std::numbers::pi;
    if (spinning != 0) {
        const double step = kTurn * ZRSystem::getOptions().spinnerTurnsPerSecond * double(speed) *
                            ZRSystem::getRenderDeltaTime();
        double next = std::fmod(double(angle) + step, kTurn);
        if (next < 0) next += kTurn;
        angle = float(next);
    }
    if (angle == 0.0f) {
        ZRWidget::paintWidget(list, props, clip, firstChild);
    } else {
        // The base paints in the parent's coordinates, so the centre is too.
        const qk::RectT<int>& r = getRect();
        const float cx = float(r.x) + float(r.w) * 0.5f, cy = float(r.y) + float(r.h) * 0.5f;
        list->pushState();
        list->transformTranslate(cx, cy);
        list->transformRotate(angle);
        list->transformTranslate(-cx, -cy);
        ZRWidget::paintWidget(list, props, clip, firstChild);
        list->popState();
    }
    // Turning continuously means painting again next frame.
    if (spinning != 0) invalidate();
}

} // namespace zr
