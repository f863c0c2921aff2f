// Reflected properties and resource keywords of the slider composite.

#include "zr/controls/value/zr_number_edit_slider.h"

#include "zr/controls/value/node_numbers.h"
#include "zr/controls/value/number_edit_clamp_properties.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/widget/inflate_info.h"

namespace zr {

namespace {

// A member of the composite that a nested node of its name configures.
template <ZRWidget& (*Member)(ZRNumberEditSlider&)> class MemberPart : public InflateTargetBase {
public:
    // The same name serves as both of the base's first two arguments, so the nested node is found
    // under the member's own name.
    MemberPart(std::string_view name, std::string_view displayName)
        : InflateTargetBase(name, name, displayName, {}, false) {}
    // Gives null for a null widget or one that is not this composite, so a part cannot reach into
    // an unrelated widget.
    ZRWidget* getTarget(ZRWidget* widget) const override {
        auto* composite = widget != nullptr ? typedCast<ZRNumberEditSlider>(widget) : nullptr;
        return composite != nullptr ? &Member(*composite) : nullptr;
    }
};

// These adapters return the members as plain ZRWidget references, the one signature MemberPart
// accepts as its template argument.
ZRWidget& layoutOf(ZRNumberEditSlider& s) { return s.getLayout(); }
ZRWidget& sliderOf(ZRNumberEditSlider& s) { return s.getSlider(); }
ZRWidget& editOf(ZRNumberEditSlider& s) { return s.getEditField(); }

} // namespace

WidgetTypeProperties& ZRNumberEditSlider::staticTypeProperties() {
    // Built once, on the first call, starting from a copy of the ZRWidget table, so the additions
    // below do not show up on other widgets. The property and part objects are static too. They
    // finish construction before the table does and are therefore destroyed after it, so the
    // table's entries outlive the table.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRNumberEditSlider";
        using S = ZRNumberEditSlider;
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Double;
        static auto place = makeProperty("edit-placement", &S::setEditPlacement, &S::getEditPlacement, kOwner);
        describeLayoutProperty(built, place, "Edit Placement", "");
        // Writing through setClamp means a reflected write also updates the slider and reports a
        // value moved by the clamp.
        static auto clamp = makeProperty("clamp", &S::setClamp, &S::getClamp, kOwner);
        describeLayoutProperty(built, clamp, "Value Clamp", "Set the min, max clamp.");
        // Reads and writes the optional range, so a slider without one reads as empty here and not
        // as its effective range.
        static auto range = makeProperty("range", &S::setRange, &S::getRange, kOwner);
        describeLayoutProperty(built, range, "Slider Range", "Set the value range of the slider.");
        static auto response = makeProperty("power", &S::setPower, &S::getPower, kOwner);
        describeLayoutProperty(built, response, "Power",
                               "Set the response of the slider. Set power to 1 for linear and power > 1 for log "
                               "response.");
        static auto digitCount = makeProperty("digits", &S::setDigits, &S::getDigits, kOwner);
        describeLayoutProperty(built, digitCount, "Digits", "Set the number of decimal digits.");
        static auto empty = makeProperty("empty-value", &S::setEmptyValue, &S::getEmptyValue, kOwner);
        describeLayoutProperty(built, empty, "Empty Value", "Set a value for which no text is displayed.");
        static auto placeholder =
            makeProperty("placeholder", &S::setPlaceholderText, &S::getPlaceholderText, kOwner);
        describeLayoutProperty(built, placeholder, "Placeholder text",
                               "Set the placeholder text.\nIt will be visible only when the textfield is empty.");
        static auto format = makeProperty("format-str", &S::setFormatString, &S::getFormatString, kOwner);
        describeLayoutProperty(built, format, "Format String", "");
        static auto selectAll = makeProperty("focus-select-all", &S::setFocusSelectAll, &S::getFocusSelectAll, kOwner);
        describeLayoutProperty(built, selectAll, "Focus Select All",
                               "Set to true if all text should be selected when the widget is focused.");
        static auto wheelProp = makeProperty("wheel", &S::setWheel, &S::getWheel, kOwner);
        describeLayoutProperty(built, wheelProp, "Wheel", "Change the value by mouse wheel.");
        static MemberPart<&layoutOf> layoutPart("layout", "Layout");
        static MemberPart<&sliderOf> sliderPart("slider", "Slider");
        static MemberPart<&editOf> editPart("editfield", "Edit Field");
        built.add(layoutPart);
        built.add(sliderPart);
        built.add(editPart);
        return built;
    }();
    return properties;
}

void ZRNumberEditSlider::inflateMembers(const InflateInfo& info) {
    const std::pair<const char*, ZRWidget*> members[] = {
        {"layout", &layout}, {"slider", &slider}, {"editfield", &editfield}};
    for (auto [name, member] : members) {
        ZRNode* sub = info.node->getNode(name);
        if (sub == nullptr) continue;
        // Each member gets a fresh copy, so neither the caller's info nor the next member sees
        // this node or target.
        InflateInfo inner = info;
        inner.node = sub;
        // The parent depends on the placement: for an overlay the edit's parent is the composite,
        // otherwise it is the layout. That is why the placement has to be applied before the
        // members are inflated.
        inner.target = member->getParent();
        member->onInflate(inner);
    }
}

// Each setting takes its current value as the fallback, so a keyword the node leaves out changes
// nothing. The order matters: the range reads what the clamp has just changed, and the nested
// nodes come last.
void ZRNumberEditSlider::onInflate(const InflateInfo& info) {
    ZRNode* node = info.node;
    if (node == nullptr) {
        ZRWidget::onInflate(info);
        return;
    }
    Logger& logger = inflateLogger(info);
    setEditPlacement(inflateEnum(node, "edit-placement", placement, logger));
    if (ZRNode* clamp = node->getNode("clamp")) {
        // A side missing from the node keeps its present limit, and a side without a limit stays
        // without one.
        setClamp({node_numbers::readOptional<double>(clamp, "min", getClampLow(), logger), node_numbers::readOptional<double>(clamp, "max", getClampHigh(), logger)});
    }
    if (ZRNode* range = node->getNode("range")) {
        // Taken after the clamp is applied, because setClamp renews the slider's range. If the
        // effective range is now 0 to 50, a range node giving just min 10 results in 10 to 50.
        const Range current = getEffectiveRange();
        setRange(Range(node_numbers::read<double>(range, "min", current.min, logger),
                       node_numbers::read<double>(range, "max", current.max, logger)));
    }
    setPower(node->getValueDouble("power", getPower(), logger));
    setFocusSelectAll(node->getValueBool("focus-select-all", getFocusSelectAll(), logger));
    setDigits(node->getValueInt("digits", getDigits(), logger));
    setEmptyValue(node_numbers::readOptional<double>(node, "empty-value", getEmptyValue(), logger));
    setWheel(node->getValueBool("wheel", wheel, logger));
    const qk::ImmutableString placeholderText = node->getValueString("placeholder", {}, logger);
    // An empty string counts as not given, so a node cannot clear a placeholder or format set
    // earlier.
    if (!placeholderText.empty()) setPlaceholderText(placeholderText);
    const qk::ImmutableString format = node->getValueString("format-str", {}, logger);
    if (!format.empty()) setFormatString(format);
    ZRWidget::onInflate(info);
    // Running last lets a nested node override what the composite set: digits in an editfield node
    // would win over digits given on the composite.
    inflateMembers(info);
}

} // namespace zr
