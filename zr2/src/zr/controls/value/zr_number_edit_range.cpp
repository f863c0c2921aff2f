/*
 * Joins two number edits into one range widget, built for int and double. A new range comes in
 * through setValueRange, from code or from onInflate, while a change made in one edit arrives in
 * onEvent. Both paths put the pair in order with the composite's events suspended, then send one
 * Changed from the composite. The edits themselves hold the two numbers, so there is no second
 * copy to keep in step.
 */
#include "zr/controls/value/zr_number_edit_range.h"

#include "zr/controls/value/node_numbers.h"
#include "zr/controls/value/number_edit_math.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/widget/inflate_info.h"

#include <cmath>

namespace zr {

namespace {

// The maximum lies below the minimum (or either is no number).
template <typename ValueT> bool outOfOrder(ValueT low, ValueT high) {
    // Comparisons with NaN are false, so high < low alone would pass a NaN pair as ordered. An int
    // has no NaN, so the test is compiled for floating types alone.
    if constexpr (std::is_floating_point_v<ValueT>) {
        if (std::isnan(low) || std::isnan(high)) return true;
    }
    return high < low;
}

} // namespace

template <typename ValueT> ZRNumberEditRangeT<ValueT>::ZRNumberEditRangeT() : ZRBoxLayout(LayoutAxis::X) {
    minEdit.internalSetValueT(ValueT(0), false, false);
    maxEdit.internalSetValueT(ValueT(100), false, false);
    addChildRelative(&minEdit, WidgetZRel::Before, nullptr);
    addChildRelative(&maxEdit, WidgetZRel::Before, nullptr);
    setMainAxisDistribution(LayoutDistribution::EqualAvailable);
    // Two fields, not a run of text to select across.
    setFlag(wflag::kTextSelectPress, false);
}

// The edits are members and are destroyed before the base class is, so they leave the child list
// here while they still exist. An edit that has another parent by now is left alone.
template <typename ValueT> ZRNumberEditRangeT<ValueT>::~ZRNumberEditRangeT() {
    for (ZRWidget* w : {static_cast<ZRWidget*>(&maxEdit), static_cast<ZRWidget*>(&minEdit)})
        if (w->getParent() == this) removeChild(w);
}

template <typename ValueT> WidgetTypeProperties& ZRNumberEditRangeT<ValueT>::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        using E = ZRNumberEditRangeT<ValueT>;
        WidgetTypeProperties built(ZRBoxLayout::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Double;
        constexpr const char* kOwner = "ZRNumberEditRangeT<ValueT>";
        static auto range = makeProperty("range", &E::setValueRange, &E::getValueRange, kOwner);
        describeLayoutProperty(built, range, "Value Range", "Set the value range min, max.");
        static auto format = makeProperty("format-str", &E::setFormatString, &E::getFormatString, kOwner);
        describeLayoutProperty(built, format, "Format String", "");
        return built;
    }();
    return properties;
}

template <typename ValueT> void ZRNumberEditRangeT<ValueT>::sendChanged() {
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
}

template <typename ValueT> void ZRNumberEditRangeT<ValueT>::setValueRange(Range r) {
    // A reversed range gives way to its maximum: {10, 4} is stored as 4 and 4.
    const ValueT lo = number_edit::minOf(r.min, r.max), hi = r.max;
    if (lo == minEdit.getValueT() && hi == maxEdit.getValueT()) return;
    // The old flag is put back rather than cleared, so events that a caller had already suspended
    // stay suspended.
    const bool wasHeld = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    minEdit.internalSetValueT(lo, false, false);
    maxEdit.internalSetValueT(hi, false, false);
    setFlag(wflag::kEventsSuspended, wasHeld);
    sendChanged();
}

template <typename ValueT> void ZRNumberEditRangeT<ValueT>::setFormatString(const qk::ImmutableString& format) {
    minEdit.setFormatString(format);
    maxEdit.setFormatString(format);
}

template <typename ValueT> bool ZRNumberEditRangeT<ValueT>::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Changed || (event.target != &minEdit && event.target != &maxEdit))
        return ZRBoxLayout::onEvent(event);
    if (outOfOrder(minEdit.getValueT(), maxEdit.getValueT())) {
        const bool wasHeld = getFlag(wflag::kEventsSuspended);
        setFlag(wflag::kEventsSuspended, true);
        // The edited side wins. With 10 to 20, a minimum of 30 gives 30 and 30, while a maximum of
        // 5 gives 5 and 5.
        if (event.target == &minEdit) maxEdit.internalSetValueT(minEdit.getValueT(), false, false);
        else minEdit.internalSetValueT(maxEdit.getValueT(), false, false);
        setFlag(wflag::kEventsSuspended, wasHeld);
    }
    WidgetEvent changed(EventType::Changed);
    // Listeners can tell a change still under way from a finished one, as they could with the
    // edit's own event.
    changed.inProgress = event.inProgress;
    invokeEvent(changed);
    return true;
}

template <typename ValueT> void ZRNumberEditRangeT<ValueT>::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        const qk::ImmutableString format = node->getValueString("format-str", {}, logger);
        if (!format.empty()) setFormatString(format);
        if (ZRNode* range = node->getNode("range")) {
            // Each side falls back on its current value, so a node that names just one side moves
            // that side, within the ordering rule of setValueRange.
            setValueRange({node_numbers::read<ValueT>(range, "min", minEdit.getValueT(), logger),
                           node_numbers::read<ValueT>(range, "max", maxEdit.getValueT(), logger)});
        }
    }
    ZRWidget::onInflate(info);
}

template class ZRNumberEditRangeT<int>;
template class ZRNumberEditRangeT<double>;

} // namespace zr
