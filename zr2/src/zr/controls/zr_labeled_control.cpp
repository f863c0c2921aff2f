#include "zr/controls/zr_labeled_control.h"
#include "zr/controls/layout_or_label_part.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"

namespace zr {

namespace {

// The focus reason the widget base gives a pointer press.
constexpr FocusReason kPointerFocus = 2;

} // namespace

ZRLabeledControl::ZRLabeledControl() : layout(LayoutAxis::X) {
    addChildRelative(&layout, WidgetZRel::Before, nullptr);
    label.setIgnoreInput(true);
    label.setGravity(Gravity(int(Gravity::LeftRight) | int(Gravity::Top)));
    label.setTextAlign(TextAlign::Left);
    layout.addChildRelative(&label, WidgetZRel::Before, nullptr);
    layout.setRect(getPaddingRect());
    layout.setGravity(Gravity::All);
    layout.setCrossAxisAlign(CrossAxisAlign::Center);
    layout.setMainAxisAlign(MainAxisAlign::Start);
    layout.setFlag(wflag::kTextSelectPress, false);
    label.setSqueezable(true);
}

ZRLabeledControl::~ZRLabeledControl() {
    if (label.getParent() != nullptr) label.getParent()->removeChild(&label);
    if (layout.getParent() == this) removeChild(&layout);
}

ZRWidget* ZRLabeledControl::getClickTarget() const {
    ZRWidget* first = layout.getFirstChild();
    ZRWidget* last = layout.getLastChild();
    if (first == nullptr || first == last) return nullptr;
    ZRWidget* control = first != &label ? first : last;
    return typedCast<ZRLabeledControl>(control) != nullptr ? nullptr : control;
}

void ZRLabeledControl::setValue(int v) {
    if (ZRWidget* control = getClickTarget()) control->setValue(v);
}

int ZRLabeledControl::getValue() const {
    ZRWidget* control = getClickTarget();
    return control != nullptr ? control->getValue() : 0;
}

bool ZRLabeledControl::getDoesTextFit() const {
    return label.getVisibility() != Visibility::Gone && label.getDoesTextFit();
}

bool ZRLabeledControl::getTooltip(TooltipContent* content) const {
    if (ZRWidget::getTooltip(content)) return true;
    if (!label.getShowOverflowTooltip() || getDoesTextFit()) return false;
    if (content != nullptr) content->text = label.getText();
    return true;
}

PreferredSize ZRLabeledControl::onCalculatePreferredContentSize(SizeConstraints) {
    return layout.getPreferredSize(SizeConstraints{});
}

// ---- Input -------------------------------------------------------------------------------

void ZRLabeledControl::mirrorPress(ZRWidget* control, const WidgetEvent& event) {
    const bool release = (event.type == EventType::MouseUp || event.type == EventType::Click) &&
                         event.button == MouseButton::Left;
    const bool pressed = !release && event.target != nullptr &&
                         (uint32_t(event.target->getAutoState()) & uint32_t(WidgetState::Pressed)) != 0;
    control->setState(WidgetState::Pressed, pressed);
}

bool ZRLabeledControl::onEvent(const WidgetEvent& event) {
    ZRWidget* control = getClickTarget();
    if (event.type == EventType::HoverChanged) {
        const ZRWidget* hovered = getHoveredWidget();
        const bool on = event.value != 0 || hovered == this || (control != nullptr && hovered == control);
        setState(WidgetState::Hovered, on);
        if (control != nullptr) control->setState(WidgetState::Hovered, on);
        label.invalidate();
        return false;
    }
    if (control == nullptr || event.type == EventType::Changed || event.target == control) return false;
    if (event.type == EventType::MouseDown) setFocusedWidget(control, kPointerFocus);
    mirrorPress(control, event);
    WidgetEvent forwarded = event;
    const qk::Vec2T<int> at{event.targetX, event.targetY};
    const qk::Vec2T<int> pos = event.target != nullptr ? control->convertFromRoot(event.target->convertToRoot(at)) : at;
    forwarded.targetX = pos.x;
    forwarded.targetY = pos.y;
    return control->invokeEvent(forwarded);
}

void ZRLabeledControl::onHoverChanged(bool hovered, bool hoverHidden) {
    if (ZRWidget* control = getClickTarget()) {
        if (hovered) control->setState(WidgetState::Hovered, !hoverHidden);
        else if (getHoveredWidget() != control) control->setState(WidgetState::Hovered, false);
    }
    label.invalidate();
}

// ---- Resources and reflection -------------------------------------------------------------

void ZRLabeledControl::onInflate(const InflateInfo& info) {
    ZRNode* node = info.node;
    if (node == nullptr) {
        ZRWidget::onInflate(info);
        return;
    }
    Logger& logger = inflateLogger(info);
    setSqueezable(node->getValueBool("squeezable", getSqueezable(), logger));
    setReverseLayoutOrder(node->getValueBool("reverse-order", getReverseLayoutOrder(), logger));
    setShowOverflowTooltip(node->getValueBool("overflow-tooltip", getShowOverflowTooltip(), logger));
    ZRWidget::onInflate(info);
    if (ZRNode* block = node->getNodeInternal("layout")) {
        if (info.reader != nullptr) info.reader->loadNodeTree(&layout, block, info.callback);
        inflatePart(info, layout, block);
    }
    if (ZRNode* block = node->getNodeInternal("textfield")) inflatePart(info, label, block);
}

WidgetTypeProperties& ZRLabeledControl::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRLabeledControl";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Bool;
        static auto squeeze = makeProperty("squeezable", &ZRLabeledControl::setSqueezable,
                                           &ZRLabeledControl::getSqueezable, kOwner);
        describeLayoutProperty(built, squeeze, "Squeezable", "Allow squeezing below preferred size, down to width 0.");
        static auto reverse = makeProperty("reverse-order", &ZRLabeledControl::setReverseLayoutOrder,
                                           &ZRLabeledControl::getReverseLayoutOrder, kOwner);
        describeLayoutProperty(built, reverse, "Reverse Order", "Reverse the layout order.");
        static auto tooltip = makeProperty("overflow-tooltip", &ZRLabeledControl::setShowOverflowTooltip,
                                           &ZRLabeledControl::getShowOverflowTooltip, kOwner);
        describeLayoutProperty(built, tooltip, "Overflow Tooltip",
                               "Show text in a tooltip when content overflows. Ignored if a custom tooltip is set.");
        static LayoutOrLabelPart<ZRLabeledControl> layoutPart("layout", "Layout", true);
        static LayoutOrLabelPart<ZRLabeledControl> textPart("textfield", "Text Field", false);
        built.add(layoutPart);
        built.add(textPart);
        return built;
    }();
    return properties;
}

} // namespace zr
