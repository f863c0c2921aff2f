/*
 * Keeps the range a ruler shows and the limits around it, and turns setter calls and drags into
 * new ranges. The value setters end in storeValues, which repaints but sends no event; drags pass
 * from onEvent through zoomDrag to zoomTo, which stores the range itself, repaints and sends
 * Changed. Both ranges are held in the unit that type and logScale define, so fromHz and toHz must
 * run with the flag that matches the stored numbers.
 */
#include "ruler/zr_ruler.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zoom_info.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr double kMinWidth = 1e-8;

// Keeps a range inside the limits and at least kMinWidth wide.
qk::RangeT<double> clampTo(qk::RangeT<double> r, qk::RangeT<double> limits) {
    // Each side is cut on its own rather than the range being moved, so the width can shrink:
    // -5..10 in limits 0..20 becomes 0..10.
    const double lo = r.min > limits.max ? limits.max : std::max(r.min, limits.min);
    const double hi = r.max > limits.max ? limits.max : std::max(r.max, lo + kMinWidth);
    return {lo, hi};
}

} // namespace

ZRRuler::ZRRuler() {
    addCSSClass(kOwnClass);
}

ZRRuler::~ZRRuler() = default;

ZRID ZRRuler::cssTypeId() const {
    static const ZRID id = makeZRID("ZRRuler");
    return id;
}

void ZRRuler::setAxis(LayoutAxis newAxis) {
    if (newAxis == axis) return;
    axis = newAxis;
    invalidate();
}

void ZRRuler::setColors(qk::Color text, qk::Color tick) {
    if (text == textColour && tick == tickColour) return;
    textColour = text;
    tickColour = tick;
    invalidate();
}

double ZRRuler::scaled(double units) const {
    const qk::DimensionConverter conv = dimConv();
    if (conv.srcDpi == conv.dstDpi || conv.srcDpi == 0) return units;
    return units * double(conv.dstDpi) / double(conv.srcDpi);
}

int ZRRuler::scaledInt(int units) const {
    const qk::DimensionConverter conv = dimConv();
    if (conv.srcDpi == conv.dstDpi || conv.srcDpi == 0) return units;
    return (units * conv.dstDpi + conv.srcDpi / 2) / conv.srcDpi;
}

void ZRRuler::storeValues(qk::RangeT<double> newValues) {
    if (newValues == values) return;
    values = newValues;
    invalidate();
}

void ZRRuler::setValues(qk::RangeT<double> newValues, bool clampToLimits) {
    storeValues(clampToLimits ? clampTo(newValues, limits) : newValues);
}

void ZRRuler::setLimits(const qk::RangeT<double>& newLimits, bool clampValues) {
    if (newLimits == limits) return;
    limits = newLimits;
    // Values already inside the new limits stay as they are. The limits alone need no repaint, as
    // painting reads only values.
    if (clampValues && !(values.min >= limits.min && values.max <= limits.max)) storeValues(clampTo(values, limits));
}

void ZRRuler::setValuesAndLimits(const qk::RangeT<double>& newValues, const qk::RangeT<double>& newLimits,
                                 bool clampToLimits) {
    // The new limits go in first because setValues clamps against the member.
    limits = newLimits;
    setValues(newValues, clampToLimits);
}

bool ZRRuler::convertsFrequency() const {
    return logScale && (type == RulerType::Frequency || type == RulerType::MidiNote);
}

double ZRRuler::fromHz(double hz) const {
    if (!convertsFrequency()) return hz;
    // Octaves from 440 Hz: 880 Hz gives 1, so 6.75 on the frequency scale or note 81. The floor on
    // hz keeps the logarithm finite for zero and negative input.
    const double octaves = std::log2(std::max(hz, kMinWidth) / 440.0);
    return type == RulerType::Frequency ? octaves + 5.75 : 12.0 * octaves + 69.0;
}

double ZRRuler::toHz(double value) const {
    if (!convertsFrequency()) return value;
    const double octaves = type == RulerType::Frequency ? value - 5.75 : (value - 69.0) / 12.0;
    return 440.0 * std::exp2(octaves);
}

void ZRRuler::setFreqValuesAndLimits(const qk::RangeT<double>& valuesHz, const qk::RangeT<double>& limitsHz) {
    limits = {fromHz(limitsHz.min), fromHz(limitsHz.max)};
    storeValues({fromHz(valuesHz.min), fromHz(valuesHz.max)});
}

void ZRRuler::setLogScale(bool on) {
    if (on == logScale) return;
    // Both ranges go to Hz under the old flag before logScale changes, and come back under the new
    // one; converting after the flip would read the old numbers in the wrong unit.
    qk::RangeT<double> valuesHz(toHz(values.min), toHz(values.max));
    qk::RangeT<double> limitsHz(toHz(limits.min), toHz(limits.max));
    logScale = on;
    if (on)
        for (qk::RangeT<double>* r : {&valuesHz, &limitsHz}) {
            r->min = std::max(r->min, kMinWidth);
            r->max = std::max(r->max, r->min + kMinWidth);
        }
    setFreqValuesAndLimits(valuesHz, limitsHz);
}

double ZRRuler::valueToPixels(double value, double length) const {
    const double span = values.max - values.min;
    // An empty range maps every value to 0 instead of dividing by zero.
    return span > 0.0 ? (value - values.min) * length / span : 0.0;
}

double ZRRuler::roundToDigits(double value, double exponent) {
    const double unit = std::pow(10.0, exponent);
    return std::floor(value / unit) * unit;
}

double ZRRuler::firstTickAtOrBelow(double value, double exponent) {
    return roundToDigits(value, exponent);
}

void ZRRuler::zoomTo(double zoom, double anchor, double panPixels) {
    const double z = std::clamp(zoom, 1.0, std::max(maxZoom, 1.0));
    const double w = (limits.max - limits.min) / z;
    // Keeps the value at the anchor in place: limits and values 0..100, zoom 4 and anchor 0.5 give
    // w 25, p 50 and the range 37.5..62.5. A range that crosses a limit is moved back whole, so
    // its width survives.
    const double p = values.min + (values.max - values.min) * anchor;
    qk::RangeT<double> r(p - w * anchor, p + w * (1.0 - anchor));
    if (r.min < limits.min) r = {limits.min, limits.min + w};
    else if (r.max > limits.max) r = {limits.max - w, limits.max};

    const qk::RectT<int> rect = getRect();
    const double length = std::max(double(axis == LayoutAxis::X ? rect.w : rect.h), 1.0);
    const double width = r.max - r.min, shift = width * panPixels / length;
    r = {r.min - shift, r.max - shift};
    if (r.max > limits.max) r = {limits.max - width, limits.max};
    else if (r.min < limits.min) r = {limits.min, limits.min + width};
    if (r == values) return;
    // Stored before the event so that listeners read the new range; an unchanged range has already
    // returned above and sends nothing.
    values = r;
    invalidate();
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
}

void ZRRuler::zoomDrag(qk::Vec2T<int> delta, qk::Vec2T<int> position) {
    const bool horizontal = axis == LayoutAxis::X;
    const double along = horizontal ? delta.x : delta.y, across = horizontal ? delta.y : delta.x;
    const double pos = horizontal ? position.x : position.y;
    const double length = horizontal ? getRect().w : getRect().h;
    const double zoom = std::fabs(limits.max - limits.min) / std::max(values.max - values.min, 1e-10);
    double newZoom = zoom;
    if (dragZoom) {
        ZoomInfo::Axis scale;
        scale.max = maxZoom;
        // Zoom moves along the slider scale of ZoomInfo, with 250 layout units of drag across the
        // ruler adding 1 to the slider value.
        const double slider = scale.zoomToSlider(zoom) + across / scaled(250.0);
        newZoom = std::clamp(scale.sliderToZoom(slider), 1.0, std::max(maxZoom, 1.0));
    }
    const double pan = dragPan ? along : 0.0;
    // The anchor is the pointer's place before this move: at 520 after a pan of 20 over 1000
    // pixels it is 0.5. zoomTo then shifts the range by the pan, so the value stays under the
    // pointer unless a limit stops it.
    if (newZoom != zoom || pan != 0.0) zoomTo(newZoom, (pos - pan) / std::max(length, 1.0), pan);
}

bool ZRRuler::onEvent(const WidgetEvent& event) {
    if (event.target != this || !(dragZoom || dragPan)) return false;
    switch (event.type) {
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::TouchDown:
    case EventType::TouchUp: return true;
    case EventType::MouseMove:
        // Mouse moves count only while this ruler holds the capture, so plain hovering does not
        // pan; touch moves need no such check.
        if (getCapturedWidget() != this) return false;
        [[fallthrough]];
    case EventType::TouchMove:
        zoomDrag({event.deltaX, event.deltaY}, {event.targetX, event.targetY});
        return true;
    default: return false;
    }
}

void ZRRuler::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        bool found = false;
        // The current members are passed as fallbacks here and below, and an unknown type name
        // leaves found false, so the type stays.
        const RulerType wanted =
            EnumInfo<RulerType>::fromString(node->getValueString("type").view(), type, found);
        if (found && wanted != type) {
            type = wanted;
            invalidate();
        }
        ticksAtBottom = node->getValueInt("ticks-at-bottom", ticksAtBottom ? 1 : 0, logger) != 0;
        dragZoom = node->getValueBool("drag-zoom", dragZoom, logger);
        dragPan = node->getValueBool("drag-pan", dragPan, logger);
    }
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRRuler::staticTypeProperties() {
    // Built once, on the first call, starting from the base widget's set.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRRuler";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto zoomProp = makeProperty("drag-zoom", &ZRRuler::setDragZoom, &ZRRuler::getDragZoom, kOwner);
        describeLayoutProperty(built, zoomProp, "Drag Zoom", "Zoom the values with a drag across the ruler.");
        static auto panProp = makeProperty("drag-pan", &ZRRuler::setDragPan, &ZRRuler::getDragPan, kOwner);
        describeLayoutProperty(built, panProp, "Drag Pan", "Pan the values with a drag along the ruler.");
        return built;
    }();
    return properties;
}

} // namespace zr
