/*
 * Draws a widget's subtree at one scale while the children keep their own coordinates. A factor
 * from the layout attribute or the published property goes through setScale, which clamps it,
 * stores it and hands it on as a render transform.
 */
#include "zr_render_scale_container.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/paint_props.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr double kMinScale = 0.000001;

// std::max would keep a NaN in its first argument.
double clampScale(double value) {
    // NaN fails the comparison and takes the floor, as do 0, -2 and tiny positives such as 1e-9.
    return value > kMinScale ? value : kMinScale;
}

int roundEdge(double v) {
    return int(std::lround(v));
}

} // namespace

void ZRRenderScaleContainer::setScale(double value) {
    scaleFactor = clampScale(value);
    applyRenderScale();
}

void ZRRenderScaleContainer::applyRenderScale() {
    RenderTransform transform;
    transform.scale = float(scaleFactor);
    transform.relativeCenterPoint = {0.0f, 0.0f};
    setRenderTransform(transform);
}

void ZRRenderScaleContainer::setChildBaseRect(ZRWidget* child, const qk::RectT<double>& rect) {
    if (child == nullptr) return;
    // The size comes from the rounded edges: x 0.4 with w 10.3 gives edges 0 and 11, and a
    // neighbour starting at 10.7 also lands on 11. Rounding w alone would give 10 and leave a gap.
    const int left = roundEdge(rect.x), top = roundEdge(rect.y);
    const int right = roundEdge(rect.x + rect.w), bottom = roundEdge(rect.y + rect.h);
    child->setGravity(Gravity::Default);
    child->setRect(left, top, right - left, bottom - top);
}

void ZRRenderScaleContainer::onInflate(const InflateInfo& info) {
    // The current factor serves as the lookup's default, and the result still passes through the
    // clamp.
    if (ZRNode* node = info.node) setScale(node->getValueDouble("scale", scaleFactor, inflateLogger(info)));
    ZRWidget::onInflate(info);
}

void ZRRenderScaleContainer::onPaint(DrawList*, PaintProps& props, const qk::RectT<int>&) {
    // The clip is in screen pixels while the children are scaled: culling
    // them against it would drop children that are in view.
    props.paintChildrenUnclipped = 1;
}

// ZRWidget's own resize handling is deliberately not called, so it cannot move children placed by
// setChildBaseRect.
void ZRRenderScaleContainer::onResized(qk::Vec2T<int>) {}

WidgetTypeProperties& ZRRenderScaleContainer::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto scaleProp = makeProperty("scale", &ZRRenderScaleContainer::setScale,
                                             &ZRRenderScaleContainer::scale, "ZRRenderScaleContainer");
        describeLayoutProperty(built, scaleProp, "Scale",
                               "Uniform render-time scale applied to the whole subtree (1.0 = design size).");
        return built;
    }();
    return properties;
}

} // namespace zr
