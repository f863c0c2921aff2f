#include "zr/containers/zr_expander.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_enum_keywords.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/widget_event.h"

namespace zr {

ZRExpander::ZRExpander() {
    setGravity(Gravity::LeftRight);
    layout.setAxis(LayoutAxis::Y);
    layout.setGravity(Gravity::All);
    layout.setCrossAxisSize(CrossAxisSize::Available);
    layout.setMainAxisAlign(MainAxisAlign::Start);
    layout.setMainAxisDistribution(LayoutDistribution::Gravity);
    layout.setLayoutOverflow(LayoutOverflow::Clip);
    layout.setPaintParentBackground(true);
    layout.addCSSClass(makeZRID("section-layout"));
    header.setGravity(Gravity::Default);
    header.setAxis(LayoutAxis::X);
    container.addCSSClass(makeZRID("section-container"));
    container.setGravity(Gravity::All);
    layout.addChildRelative(&header, WidgetZRel::Before, nullptr);
    layout.addChildRelative(&container, WidgetZRel::Before, nullptr);
    addChildRelative(&layout, WidgetZRel::Before, nullptr);
    updateToggle();
    header.setValue(container.getValue());
}

ZRExpander::~ZRExpander() {
    if (container.getParent() != nullptr) container.getParent()->removeChild(&container);
    if (header.getParent() != nullptr) header.getParent()->removeChild(&header);
    if (layout.getParent() != nullptr) layout.getParent()->removeChild(&layout);
}

void ZRExpander::deleteAllChildren() { container.deleteAllChildren(); }

void ZRExpander::setValue(int v) {
    header.setValue(v != 0 ? 1 : 0);
    container.setValue(v);
}

void ZRExpander::setAxis(LayoutAxis axis) {
    layout.setAxis(axis);
    header.setAxis(axis == LayoutAxis::X ? LayoutAxis::Y : LayoutAxis::X);
    updateToggle();
}

void ZRExpander::setReverseLayoutOrder(bool on) {
    layout.setReverseLayoutOrder(on);
    updateToggle();
}

void ZRExpander::setMoveContent(bool on) {
    moveContent = on;
    updateToggle();
}

void ZRExpander::updateToggle() {
    using Toggle = ZRToggleContainer::Toggle;
    const bool first = moveContent != layout.getReverseLayoutOrder();
    if (layout.getAxis() == LayoutAxis::X) container.setToggle(first ? Toggle::DrawerLeft : Toggle::DrawerRight);
    else container.setToggle(first ? Toggle::DrawerTop : Toggle::DrawerBottom);
}

bool ZRExpander::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Changed) return false;
    if (event.target == &container) {
        WidgetEvent again(event);
        again.target = this;
        invokeEvent(again);
        return true;
    }
    if (event.target == &header) {
        setValue(header.getValue());
        return true;
    }
    return false;
}

void ZRExpander::onProcessAfterChildren() {
    // The header follows the value however it was set.
    if (header.getValue() != container.getValue()) header.setValue(container.getValue());
}

void ZRExpander::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    layout.setRect(getPaddingRect());
}

void ZRExpander::onInflate(const InflateInfo& info) {
    AnimationBlocker blocker(true);
    ZRWidget::onInflate(info);
    ZRNode* node = info.node;
    if (node == nullptr) return;
    Logger& logger = inflateLogger(info);
    const int value = getValue();
    // A block's keys go to its part; the part already has its place, so
    // the inflation does not move it.
    if (ZRNode* block = node->getNodeInternal("header")) {
        if (info.reader != nullptr) info.reader->loadNodeTree(&header, block, info.callback);
        inflatePart(info, header, block);
    }
    if (ZRNode* block = node->getNodeInternal("container")) inflatePart(info, container, block);
    if (ZRNode* block = node->getNodeInternal("layout")) inflatePart(info, layout, block);
    setEasing(inflateEnum(node, "animation-easing", getEasing(), logger));
    setAnimationDuration(node->getValueFloat("animation-duration", getAnimationDuration(), logger));
    setReverseLayoutOrder(node->getValueBool("reverse-order", getReverseLayoutOrder(), logger));
    setMoveContent(node->getValueBool("move-content", moveContent, logger));
    setValue(value);
}

namespace {

// A member part that a resource block of its name configures.
template <class Part> class ExpanderPart : public InflateTargetBase {
public:
    ExpanderPart(std::string_view name, Part& (ZRExpander::*get)(), bool children, std::string_view display)
        : InflateTargetBase(name, name, display, {}, children), get(get) {}
    ZRWidget* getTarget(ZRWidget* widget) const override {
        ZRExpander* expander = typedCast<ZRExpander>(widget);
        return expander != nullptr ? &(expander->*get)() : nullptr;
    }
    Part& (ZRExpander::*get)();
};

} // namespace

WidgetTypeProperties& ZRExpander::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRExpander";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto easingProp = makeProperty("animation-easing", &ZRExpander::setEasing, &ZRExpander::getEasing, kOwner);
        describeLayoutProperty(built, easingProp, "Animation Easing",
                               "Animation easing function. Default uses the global default.");
        static auto durationProp = makeProperty("animation-duration", &ZRExpander::setAnimationDuration,
                                                &ZRExpander::getAnimationDuration, kOwner);
        durationProp.emptyValue = 0.0f; // the global default
        describeLayoutProperty(built, durationProp, "Animation Duration",
                               "Animation duration. 0 uses the global default.");
        static auto reverseProp = makeProperty("reverse-order", &ZRExpander::setReverseLayoutOrder,
                                               &ZRExpander::getReverseLayoutOrder, kOwner);
        describeLayoutProperty(built, reverseProp, "Reverse Order", "Reverse the layout order.");
        static auto moveProp =
            makeProperty("move-content", &ZRExpander::setMoveContent, &ZRExpander::getMoveContent, kOwner);
        describeLayoutProperty(built, moveProp, "Move Content", "Move the content with the animation.");
        static ExpanderPart<ZRExpanderHeader> headerPart("header", &ZRExpander::getHeader, true, "Header");
        static ExpanderPart<ZRToggleContainer> containerPart("container", &ZRExpander::getContainer, false,
                                                             "Container");
        static ExpanderPart<ZRBoxLayout> layoutPart("layout", &ZRExpander::getLayout, false, "Layout");
        built.add(headerPart);
        built.add(containerPart);
        built.add(layoutPart);
        return built;
    }();
    return properties;
}

} // namespace zr
