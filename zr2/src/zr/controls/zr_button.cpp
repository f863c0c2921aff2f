#include "zr/controls/zr_button.h"
#include "zr/controls/layout_or_label_part.h"

#include "zr/controls/zr_toggle_button.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

constexpr ZRID kAutoRepeatMessage = makeZRID("ZRButton.autoRepeat");

} // namespace

void ZRButton::ButtonLayout::onChildAdded(ZRWidget*, InvokeInfo info) {
    if (info == InvokeInfo::Normal) owner.applyTextFieldVisibility(nullptr);
}

void ZRButton::ButtonLayout::onChildRemove(ZRWidget* child, InvokeInfo info) {
    if (info == InvokeInfo::Normal) owner.applyTextFieldVisibility(child);
}

ZRButton::ZRButton() : layout(*this) {
    setIsFocusable(true);
    setClickByKey(true);
    setNoInputToChildren(true);
    addChildRelative(&layout, WidgetZRel::Before, nullptr);
    label.setGravity(Gravity::All);
    label.setIgnoreInput(true);
    label.setDefaultAlignment(TextAlign::Center);
    layout.addChildRelative(&label, WidgetZRel::Before, nullptr);
    layout.setRect(getPaddingRect());
    layout.setGravity(Gravity::All);
    layout.setPaintOverflowFadeout(false);
    layout.setMainAxisDistribution(LayoutDistribution::Gravity);
    layout.setIgnoreDirectInput(true);
}

ZRButton::~ZRButton() {
    if (label.getParent() != nullptr) label.getParent()->removeChild(&label);
    if (layout.getParent() == this) removeChild(&layout);
}

// ---- Text ------------------------------------------------------------------------------

void ZRButton::setText(const qk::ImmutableString& text) {
    label.setText(text);
    updateTextFieldVisibility();
}

void ZRButton::setTextDirection(TextDirection direction) {
    if (direction != label.getTextDirection()) label.setTextDirection(direction);
}

void ZRButton::applyTextFieldVisibility(const ZRWidget* leaving) {
    bool visible = hasBit(kKeepTextFieldVisible) || !label.getTextRef().empty();
    if (!visible) {
        // Alone in the layout the label keeps its line; beside an icon it goes.
        visible = true;
        for (ZRWidget* c = layout.getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (c != &label && c != leaving) visible = false;
    }
    label.setVisibility(visible ? Visibility::Visible : Visibility::Gone);
}

bool ZRButton::getDoesTextFit() const {
    return label.getVisibility() != Visibility::Gone && label.getDoesTextFit();
}

bool ZRButton::getTooltip(TooltipContent* content) const {
    if (ZRWidget::getTooltip(content)) return true;
    if (!hasBit(kShowOverflowTooltip)) return false;
    if (label.getVisibility() != Visibility::Gone && label.getDoesTextFit()) return false;
    if (content != nullptr) content->text = label.getText();
    return true;
}

// ---- Value -------------------------------------------------------------------------------

int ZRButton::getValue() const {
    return hasState(isToggle() ? WidgetState::Active : WidgetState::Pressed) ? 1 : 0;
}

void ZRButton::applyTextLines() {
    if (hasBit(kToggleTextLines)) {
        if ((getValue() != 0) != label.getStartAtNewline()) {
            label.setStartAtNewline(getValue() != 0);
            updateTextFieldVisibility();
        }
    } else if (label.getStartAtNewline()) {
        label.setStartAtNewline(false);
        updateTextFieldVisibility();
    }
}

void ZRButton::setValue(int v) {
    if (getValue() == (v != 0 ? 1 : 0)) return;
    const bool toggle = isToggle();
    setState(toggle ? WidgetState::Active : WidgetState::Pressed, v != 0);
    applyTextLines();
    if (!toggle) return;
    WidgetSafePtr alive(this);
    WidgetEvent changed(EventType::Changed);
    changed.target = this;
    invokeEvent(changed);
    if (alive && v != 0 && getGroupID() != 0) ZRToggleButton::updateGroupWidgets(this);
}

void ZRButton::setToggleMode(bool on) {
    const bool wasToggle = isToggle();
    const bool becomesToggle = on || getGroupID() != 0;
    if (wasToggle != becomesToggle && getValue() != 0)
        setState(wasToggle ? WidgetState::Active : WidgetState::Pressed, false);
    setBit(kToggleMode, on);
}

void ZRButton::setToggleTextLines(bool on) {
    if (hasBit(kToggleTextLines) == on) return;
    setBit(kToggleTextLines, on);
    applyTextLines();
}

bool ZRButton::groupHasOtherToggleButtons() const {
    const auto otherToggle = [this](const ZRWidget* w) {
        const ZRButton* b = w != this ? typedCast<ZRButton>(w) : nullptr;
        return b != nullptr && b->isToggle();
    };
    for (const ZRWidget* w = getNextInGroup(true, nullptr); w != nullptr && w != this;
         w = w->getNextInGroup(true, nullptr))
        if (otherToggle(w)) return true;
    for (const ZRWidget* w = getPrevInGroup(true); w != nullptr && w != this; w = w->getPrevInGroup(true))
        if (otherToggle(w)) return true;
    return false;
}

// ---- Events ------------------------------------------------------------------------------

bool ZRButton::isTrigger(const WidgetEvent& event) const {
    if (event.target != this) return false;
    const bool onDown = hasBit(kToggleOnMouseDown);
    if (onDown && event.type == EventType::TouchDown && isExtraTouchEvent(event)) return true;
    return event.type == (onDown ? EventType::MouseDown : EventType::Click) && event.button == MouseButton::Left;
}

bool ZRButton::isKeyTrigger(const WidgetEvent& event) const {
    return event.type == EventType::Click && getFocusedWidget() == this && getCapturedWidget() == nullptr &&
           !getFlag(wflag::kHasTouches);
}

bool ZRButton::slideToGroupSibling(const WidgetEvent& event, bool& handled) {
    if (event.type != EventType::MouseMove || event.target != this || getCapturedWidget() != this ||
        hasBit(kNoGroupSlide) || getGroupID() == 0)
        return false;
    handled = true;
    auto* other = typedCast<ZRButton>(getHoveredWidget());
    if (other == nullptr || other == this || !isFromSameGroupAs(other)) return false;
    const qk::Vec2T<int> pos = other->convertFromRoot(convertToRoot({event.targetX, event.targetY}));
    // Neither button may take the hand-over for a click.
    const bool cancel = getCancelClick();
    setCancelClick(true);
    setCapturedWidget(other, MouseButton::Left, false);
    setCancelClick(cancel);
    WidgetEvent moved = event;
    moved.target = other;
    moved.targetX = pos.x;
    moved.targetY = pos.y;
    WidgetSafePtr alive(other);
    other->invokeEvent(moved);
    if (alive && hasBit(kToggleOnMouseDown)) other->setValue(1);
    return true;
}

bool ZRButton::onEvent(const WidgetEvent& event) {
    if (isToggle() && (isTrigger(event) || isKeyTrigger(event))) {
        const bool on = getValue() != 0;
        const bool stays = on && (hasBit(kClickOnOnly) || (getGroupID() != 0 && groupHasOtherToggleButtons()));
        if (!stays) {
            WidgetSafePtr alive(this);
            setValue(on ? 0 : 1);
            if (!alive) return true;
        }
    }
    bool grouped = false;
    if (slideToGroupSibling(event, grouped)) return true;
    if (grouped) return true;
    if (!hasBit(kConsumeMouseMove)) return false;
    return event.type == EventType::MouseMove || event.type == EventType::TouchMove;
}

// ---- Auto-repeat ------------------------------------------------------------------------

void ZRButton::onCaptureChanged(bool captured) {
    deleteMessagesById(kAutoRepeatMessage);
    if (captured && hasBit(kAutoRepeat))
        postNewMessageDelayed(kAutoRepeatMessage, nullptr, ZRSystem::getOptions().autoClickDelay);
}

void ZRButton::onMessageReceived(Message* message) {
    if (message->id != kAutoRepeatMessage) return;
    if (!getCancelClick()) {
        const qk::Vec2T<int> pos = convertFromRoot(getMouseMoveRootPos());
        const HitStatus hit = getHitStatus(pos, false);
        ZRWidget* holder = getCapturedWidget();
        if ((hit == HitStatus::Hit || hit == HitStatus::HitNoChildren) && holder != nullptr) {
            WidgetEvent click = WidgetEvent::at(EventType::Click, pos.x, pos.y, 0);
            click.target = holder;
            click.count = 1;
            click.button = MouseButton::None;
            click.touch = true;
            WidgetSafePtr alive(this);
            holder->invokeEvent(click);
            if (!alive) return;
        }
    }
    postNewMessageDelayed(kAutoRepeatMessage, nullptr, ZRSystem::getOptions().autoClickInterval);
}

// ---- Geometry ---------------------------------------------------------------------------

void ZRButton::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZRWidget::onPaddingRectChanged(oldPaddingRect);
    layout.setOuterRect(getPaddingRect());
}

PreferredSize ZRButton::onCalculatePreferredContentSize(SizeConstraints) {
    return layout.getPreferredSize(SizeConstraints{});
}

// ---- Resources and reflection -------------------------------------------------------------

void ZRButton::onInflate(const InflateInfo& info) {
    ZRNode* node = info.node;
    if (node == nullptr) {
        ZRWidget::onInflate(info);
        return;
    }
    Logger& logger = inflateLogger(info);
    setSqueezable(node->getValueBool("squeezable", getSqueezable(), logger));
    setAutoRepeat(node->getValueBool("auto-repeat", getAutoRepeat(), logger));
    setToggleMode(node->getValueBool("toggle-mode", getToggleMode(), logger));
    setToggleOnMouseDown(node->getValueBool("toggle-on-down", getToggleOnMouseDown(), logger));
    setToggleTextLines(node->getValueBool("toggle-text", getToggleTextLines(), logger));
    setConsumeMouseMove(node->getValueBool("consume-move", getConsumeMouseMove(), logger));
    setClickOnOnly(node->getValueBool("click-on-only", getClickOnOnly(), logger));
    setTextDirection(inflateEnum(node, "text-direction", getTextDirection(), logger));
    setShowOverflowTooltip(node->getValueBool("overflow-tooltip", getShowOverflowTooltip(), logger));
    ZRWidget::onInflate(info);
    // The parts already have their places: their blocks only configure them.
    if (ZRNode* block = node->getNodeInternal("textfield")) inflatePart(info, label, block);
    if (ZRNode* block = node->getNodeInternal("layout")) inflatePart(info, layout, block);
}

WidgetTypeProperties& ZRButton::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRButton";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Bool;
        static auto squeeze = makeProperty("squeezable", &ZRButton::setSqueezable, &ZRButton::getSqueezable, kOwner);
        describeLayoutProperty(built, squeeze, "Squeezable", "Allow squeezing below preferred size, down to width 0.");
        static auto repeat = makeProperty("auto-repeat", &ZRButton::setAutoRepeat, &ZRButton::getAutoRepeat, kOwner);
        describeLayoutProperty(built, repeat, "Auto Repeat", "Fire repeatedly while pressed.");
        static auto toggle = makeProperty("toggle-mode", &ZRButton::setToggleMode, &ZRButton::getToggleMode, kOwner);
        describeLayoutProperty(built, toggle, "Toggle Mode", "Toggle on and off instead of firing click events.");
        static auto onDown =
            makeProperty("toggle-on-down", &ZRButton::setToggleOnMouseDown, &ZRButton::getToggleOnMouseDown, kOwner);
        describeLayoutProperty(built, onDown, "Toggle on Down",
                               "Toggle value on mouse down instead of click, when in toggle mode.");
        static auto direction =
            makeProperty("text-direction", &ZRButton::setTextDirection, &ZRButton::getTextDirection, kOwner);
        describeLayoutProperty(built, direction, "Text Direction", "Direction of the text.");
        static auto lines =
            makeProperty("toggle-text", &ZRButton::setToggleTextLines, &ZRButton::getToggleTextLines, kOwner);
        describeLayoutProperty(built, lines, "Toggle Text Lines", "Display the second line of text when pressed.");
        static auto move =
            makeProperty("consume-move", &ZRButton::setConsumeMouseMove, &ZRButton::getConsumeMouseMove, kOwner);
        describeLayoutProperty(built, move, "Consume Mouse Move",
                               "Prevent mouse move events from propagating to the parent.");
        static auto onOnly = makeProperty("click-on-only", &ZRButton::setClickOnOnly, &ZRButton::getClickOnOnly, kOwner);
        describeLayoutProperty(built, onOnly, "Click On Only",
                               "Only allow setting the button to the on state when clicking.");
        static auto tooltip = makeProperty("overflow-tooltip", &ZRButton::setShowOverflowTooltip,
                                           &ZRButton::getShowOverflowTooltip, kOwner);
        describeLayoutProperty(built, tooltip, "Overflow Tooltip",
                               "Show text in a tooltip when content overflows. Ignored if a custom tooltip is set.");
        static LayoutOrLabelPart<ZRButton> layoutPart("layout", "Layout", true);
        static LayoutOrLabelPart<ZRButton> textPart("textfield", "Text Field", false);
        built.add(layoutPart);
        built.add(textPart);
        return built;
    }();
    return properties;
}

} // namespace zr
