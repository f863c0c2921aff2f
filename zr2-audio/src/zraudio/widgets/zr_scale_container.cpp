/*
 * Keeps an unrounded design rectangle in each placed child's layout data and derives pixel
 * rectangles from it, so repeated scaling does not pile up rounding errors. A scale set directly,
 * read from a resource or fitted to the design size passes through setScale, which bounds it,
 * tells the children their new UI scale and then places them. Resizing refits the scale when a
 * design size is set.
 */
#include "zraudio/widgets/zr_scale_container.h"

#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/runtime/logger.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zr {

namespace {

// The design rectangle a child carries in its parent-layout value.
class RectDBox : public TypedObject {
    ZR_TYPED_OBJECT(RectDBox, TypedObject)

public:
    explicit RectDBox(const qk::RectT<double>& r) : rect(r) {}
    qk::RectT<double> rect;
};

// Null stands for a child without a design rectangle yet; the callers then create one, skip the
// child or report false.
RectDBox* boxOf(const ZRValue& value) {
    if (value.getType() != ZRValue::Object) return nullptr;
    return typedCast<RectDBox>(value.getObject());
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp comes before the cast
// because converting an out-of-range double to int is undefined.
int32_t roundEdge(double v) {
    const double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    return int32_t(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

qk::RectT<int> ZRScaleContainer::placeRect(const qk::RectT<double>& d, double s) {
    const int32_t left = roundEdge(s * d.x), top = roundEdge(s * d.y);
    const int32_t right = roundEdge(s * (d.x + d.w)), bottom = roundEdge(s * (d.y + d.h));
    return {left, top, right - left, bottom - top};
}

void ZRScaleContainer::setChildBaseRect(ZRWidget* child, const qk::RectT<double>& design) {
    if (child == nullptr) return;
    if (RectDBox* box = boxOf(child->getLayoutData())) box->rect = design;
    else child->getLayoutData().setObject(new RectDBox(design));
    placeChild(child);
}

bool ZRScaleContainer::childBaseRect(const ZRWidget* child, qk::RectT<double>& out) const {
    if (child == nullptr) return false;
    const RectDBox* box = boxOf(const_cast<ZRWidget*>(child)->getLayoutData());
    // On false, out keeps what the caller had in it.
    if (box == nullptr) return false;
    out = box->rect;
    return true;
}

void ZRScaleContainer::captureBaseRects() {
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        const qk::RectT<int>& r = c->getRect();
        setChildBaseRect(c, {double(r.x), double(r.y), double(r.w), double(r.h)});
    }
}

void ZRScaleContainer::placeChild(ZRWidget* child) {
    if (const RectDBox* box = boxOf(child->getLayoutData())) child->setRect(placeRect(box->rect, scaleFactor));
}

void ZRScaleContainer::applyScale() {
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        // A child seen for the first time has its current rectangle taken as unscaled: 100 wide at
        // scale 0.5 becomes 50. The stored 100 keeps the next call from shrinking it again.
        if (boxOf(c->getLayoutData()) == nullptr) {
            const qk::RectT<int>& r = c->getRect();
            c->getLayoutData().setObject(new RectDBox({double(r.x), double(r.y), double(r.w), double(r.h)}));
        }
        placeChild(c);
    }
}

void ZRScaleContainer::setScale(double s) {
    // max() keeps the bound for NaN only with the bound first.
    s = std::isnan(s) ? kMinScale : std::max(s, kMinScale);
    if (s == scaleFactor) return;
    // Stored before the loop because childUIScale reads it. The children learn the UI scale before
    // applyScale sets their rectangles, so layout triggered by the new size can already use it.
    scaleFactor = s;
    const float childScale = childUIScale();
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) c->invokeUIScaleUpdate(childScale, false);
    applyScale();
}

void ZRScaleContainer::setDesignSize(double width, double height) {
    if (width == designW && height == designH) return;
    designW = width;
    designH = height;
    fitDesign();
}

void ZRScaleContainer::fitDesign() {
    // Without a design size, or with the widget still nearly empty, the current scale stays.
    if (designW <= 0 || designH <= 0 || rect.w < 2 || rect.h < 2) return;
    // The smaller ratio keeps the whole design visible: 400x300 in 800x450 gives min(2, 1.5) =
    // 1.5. Placement starts at the origin, so the spare width is left on the right.
    setScale(std::min(rect.w / designW, rect.h / designH));
}

void ZRScaleContainer::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    fitDesign();
}

void ZRScaleContainer::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = info.logger != nullptr ? *info.logger : systemLogger();
        const double w = node->getValueDouble("design-width", designW, logger);
        const double h = node->getValueDouble("design-height", designH, logger);
        if (w != designW || h != designH) {
            designW = w;
            designH = h;
            fitDesign();
        }
        // Read after the fit, whose result serves as the default: without the attribute the fitted
        // scale stays. An explicit scale wins here, but with a design size set the next resize
        // fits again.
        setScale(node->getValueDouble("scale", scaleFactor, logger));
    }
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRScaleContainer::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        // Static, so the property object outlives the lambda that registers it.
        static auto scaleProp =
            makeProperty("scale", &ZRScaleContainer::setScale, &ZRScaleContainer::scale, "ZRScaleContainer");
        scaleProp.displayName = qk::ImmutableString("Scale");
        scaleProp.description = qk::ImmutableString(
            "Uniform scale applied to the subtree: its UI scale and every child's design rect (1.0 = design size).");
        built.add(scaleProp);
        return built;
    }();
    return properties;
}

} // namespace zr
