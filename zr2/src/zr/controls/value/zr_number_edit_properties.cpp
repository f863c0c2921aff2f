// Reflected properties and resource keywords of the number edit.

#include "zr/controls/value/zr_number_edit.h"

#include "zr/controls/value/node_numbers.h"
#include "zr/controls/value/number_edit_clamp_properties.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/resource/property/property_metadata.h"
#include "zr/text/zr_edit_field.h"
#include "zr/widget/inflate_info.h"

namespace zr {

template <typename ValueT> WidgetTypeProperties& ZRNumberEditT<ValueT>::staticTypeProperties() {
    // Built once for int and once for double, on the first call. The property objects are static
    // as well, so they outlive the lambda that registers them.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRNumberEditT<ValueT>";
        using E = ZRNumberEditT<ValueT>;
        // The base is the plain widget's set, not the edit field's, so an edit field property
        // appears here only if it is added explicitly, as the content box target is below.
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = std::is_same_v<ValueT, int> ? WidgetTypeProperties::Index : WidgetTypeProperties::Double;
        static auto clamp = makeProperty("clamp", &E::setClamp, &E::getClamp, kOwner);
        describeLayoutProperty(built, clamp, "Value Clamp", "Set the min, max clamp.");
        static auto dragRange = makeProperty("drag-range", &E::setDragRange, &E::getDragRange, kOwner);
        describeLayoutProperty(built, dragRange, "Drag Range", "Set the draggable range.");
        static auto dragClamp = makeProperty("drag-clamp", &E::setDragClamp, &E::getDragClamp, kOwner);
        describeLayoutProperty(built, dragClamp, "Drag Clamp",
                               "Stop a drag at the ends of the drag range. Off, the range only scales the drag "
                               "speed.");
        static auto digitCount = makeProperty("digits", &E::setDigits, &E::getDigits, kOwner);
        // -1 is the field's own default and stands for no digit count, which is why the lower
        // limit is -1 and not 0. Values up to 100 are accepted although the slider range covers
        // just 0 to 6.
        digitCount.emptyValue = -1;
        digitCount.range.clampMin = -1;
        digitCount.range.clampMax = 100;
        digitCount.range.sliderRange = std::pair<int, int>(0, 6);
        describeLayoutProperty(built, digitCount, "Digits", "Set the number of decimal digits.");
        static auto empty = makeProperty("empty-value", &E::setEmptyValue, &E::getEmptyValue, kOwner);
        describeLayoutProperty(built, empty, "Empty Value", "Set a value for which no text is displayed.");
        static auto format = makeProperty("format-str", &E::setFormatString, &E::getFormatString, kOwner);
        describeLayoutProperty(built, format, "Format String", "");
        static auto drag = makeProperty("draggable", &E::setDraggable, &E::getDraggable, kOwner);
        describeLayoutProperty(built, drag, "Draggable", "Value can be changed by dragging.");
        static auto response = makeProperty("power", &E::setPower, &E::getPower, kOwner);
        describeLayoutProperty(built, response, "Power",
                               "Response power. 1.0 = linear, >1.0 = more precision at low end.");
        static auto dragSpeed = makeProperty("speed", &E::setSpeed, &E::getSpeed, kOwner);
        describeLayoutProperty(built, dragSpeed, "Speed", "Scale the drag speed.");
        built.add(editFieldContentBoxTarget());
        return built;
    }();
    return properties;
}

// The clamp must be read before the drag range, because the drag range takes its missing ends from
// the effective range, which depends on the clamp. With a clamp of 0 to 50 and a drag range that
// names only a min of 10, the result is 10 to 50.
template <typename ValueT> void ZRNumberEditT<ValueT>::inflateBounds(ZRNode* node, Logger& logger) {
    if (ZRNode* clamp = node->getNode("clamp")) {
        // A bound the node does not name keeps its current state, including being unset. Both go
        // in through one call, so no half-updated clamp is applied.
        setClamp({node_numbers::readOptional<ValueT>(clamp, "min", getClampLow(), logger),
                  node_numbers::readOptional<ValueT>(clamp, "max", getClampHigh(), logger)});
    }
    if (ZRNode* range = node->getNode("drag-range")) {
        const Range current = getEffectiveDragRange();
        const Range given(node_numbers::read<ValueT>(range, "min", current.min, logger),
                          node_numbers::read<ValueT>(range, "max", current.max, logger));
        // The flag is tested first because an unset dragRange holds zeros and would otherwise look
        // equal to a given range of 0 to 0.
        if (!hasDragRange || !(given == dragRange)) setDragRange(given);
    }
}

template <typename ValueT> void ZRNumberEditT<ValueT>::onInflate(const InflateInfo& info) {
    ZRNode* node = info.node;
    // Without a node there are no keywords to read, and the edit keeps its settings.
    if (node == nullptr) {
        ZRWidget::onInflate(info);
        return;
    }
    Logger& logger = inflateLogger(info);
    // Most keywords below pass the current setting as the default, so inflating again with a
    // keyword left out does not reset it. This one decides whether selectAllForEditing selects the
    // text.
    setFocusSelectAll(node->getValueBool("focus-select-all", edit->focusSelectAll, logger));
    storeDigits(node->getValueInt("digits", digits, logger));
    setEmptyValue(node_numbers::readOptional<ValueT>(node, "empty-value", getEmptyValue(), logger));
    setDraggable(node->getValueBool("draggable", draggable, logger));
    dragClamp = node->getValueBool("drag-clamp", dragClamp, logger);
    power = node->getValueDouble("power", power, logger);
    // Speed differs: without the keyword it returns to 1.0, whatever was set before.
    setSpeed(node->getValueFloat("speed", 1.0f, logger));
    const qk::ImmutableString placeholderText = node->getValueString("placeholder", {}, logger);
    if (!placeholderText.empty()) setPlaceholderText(placeholderText);
    const qk::ImmutableString format = node->getValueString("format-str", {}, logger);
    // A missing and an empty string look the same here, so a resource can replace the format but
    // not clear it; the placeholder follows the same rule.
    if (!format.empty()) setFormatString(format);
    ZRWidget::onInflate(info);
    inflateBounds(node, logger);
    inflateEditFieldContentBox(*this, info);
}

#define ZR_NUMBER_EDIT_PROPERTY_MEMBERS(T)                                                                     \
    template WidgetTypeProperties& ZRNumberEditT<T>::staticTypeProperties();                                  \
    template void ZRNumberEditT<T>::inflateBounds(ZRNode*, Logger&);                                           \
    template void ZRNumberEditT<T>::onInflate(const InflateInfo&);
// As these template bodies are not in the header, both instances are generated here. A member
// added to this source needs its own line in the macro.
ZR_NUMBER_EDIT_PROPERTY_MEMBERS(int)
ZR_NUMBER_EDIT_PROPERTY_MEMBERS(double)
#undef ZR_NUMBER_EDIT_PROPERTY_MEMBERS

} // namespace zr
