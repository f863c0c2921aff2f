/*
 * Keeps an integer within limits in step with a text field and two step buttons. Clicks, arrow
 * keys and typing all arrive in onEvent: steps go through steppedValue and setValue, which
 * rewrites the field, while typed text goes through parseInteger and changes only the number.
 * Either way a Changed event leaves the spin box just when the stored value differs. Whether the
 * field is focusable doubles as the editing state, shared by ZREdit and toggleEditing. A new axis
 * or button layout rebuilds the children, which are members and are unlinked before destruction.
 */
#include "zr/controls/compound/zr_spin_box.h"

#include "zr/input/focus_mover.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"

#include <climits>
#include <cstdio>
#include <tuple>

namespace zr {

namespace {

constexpr FocusReason kPlatformFocusReason = 1, kPointerFocusReason = 2;

Gravity gravityOf(uint8_t bits) { return Gravity(bits); }

constexpr uint8_t kL = uint8_t(Gravity::Left), kR = uint8_t(Gravity::Right), kT = uint8_t(Gravity::Top),
                  kB = uint8_t(Gravity::Bottom);

// Gravity of a button on the leading side of the field (or of both buttons
// placed before it), and on the trailing side.
Gravity leadingGravity(LayoutAxis axis) { return gravityOf(axis == LayoutAxis::X ? kL | kT | kB : kL | kR | kT); }
Gravity trailingGravity(LayoutAxis axis) { return gravityOf(axis == LayoutAxis::X ? kR | kT | kB : kL | kR | kB); }

} // namespace

// ---- The number field ------------------------------------------------------------

bool ZRSpinBox::ZREdit::onEvent(const WidgetEvent& e) {
    if (e.type == EventType::MouseDown && e.button == MouseButton::Left && e.target == this &&
        getCapturedWidget() == this) {
        // Outside editing the field is not focusable, so this has to come before the focus
        // request. Both precede the base handler, which then sees the press with the focus already
        // requested.
        setIsFocusable(true);
        setFocusedWidget(this, kPointerFocusReason);
    }
    return ZREditField::onEvent(e);
}

void ZRSpinBox::ZREdit::onFocusChanged(bool focused, FocusReason reason) {
    ZREditField::onFocusChanged(focused, reason);
    // Leaving the field ends editing. A loss with the platform reason is the exception: the field
    // stays focusable and isEditing() stays true.
    if (!focused && reason != kPlatformFocusReason) setIsFocusable(false);
}

// ---- Construction ------------------------------------------------------------------

ZRSpinBox::ZRSpinBox() : layout(LayoutAxis::X) {
    layout.setGravity(Gravity::All);
    layout.setCrossAxisSize(CrossAxisSize::Available);
    layout.setMainAxisDistribution(LayoutDistribution::Gravity);
    layout.setSpacing(0);
    addChildRelative(&layout, WidgetZRel::Before, nullptr);
    layout.setRect(getPaddingRect());
    for (auto [button, icon, id] : {std::tuple{&decButton, &decIcon, kDecId}, std::tuple{&incButton, &incIcon, kIncId}}) {
        button->setID(id);
        button->setIsFocusable(false);
        button->setAutoRepeat(true);
        icon->setGravity(Gravity::All);
        // With input ignored by the icon, a press on the arrow has the button as its target, which
        // onEvent compares by address.
        icon->setIgnoreInput(true);
        button->getLayout().addChildRelative(icon, WidgetZRel::Before, nullptr);
    }
    edit.setTextAlign(TextAlign::Center);
    edit.setEditType(EditType::Number);
    edit.setFocusSelectAll(true);
    // Matches the initial value; setValueInternal writes the text only on a change, so setValue(0)
    // would not fill it in.
    edit.setText(qk::ImmutableString("0"));
    edit.setIsFocusable(false);
    updateButtonLayoutInternal();
    setIsFocusable(true);
}

ZRSpinBox::~ZRSpinBox() {
    // The children are members, so each is unlinked from its current parent before member
    // destruction starts. A parent can be null: with ButtonLayout::Gone the buttons are in no
    // layout.
    for (ZRWidget* w : {static_cast<ZRWidget*>(&edit), static_cast<ZRWidget*>(&decButton),
                        static_cast<ZRWidget*>(&incButton)})
        if (ZRWidget* parent = w->getParent()) parent->removeChild(w);
    for (ZRButton* b : {&decButton, &incButton}) {
        ZRIcon* icon = b == &decButton ? &decIcon : &incIcon;
        if (ZRWidget* parent = icon->getParent()) parent->removeChild(icon);
    }
    if (layout.getParent() == this) removeChild(&layout);
}

// ---- Value ---------------------------------------------------------------------------

void ZRSpinBox::sendChanged() {
    WidgetEvent e(EventType::Changed);
    e.value = 0;
    invokeEvent(e);
}

void ZRSpinBox::setValueInternal(int v, bool updateText) {
    const int clamped = v > maximum ? maximum : (v <= minimum ? minimum : v);
    if (clamped == value) return;
    // Stored before the text is set: should setText report Changed, onEvent parses the same
    // number, finds no difference and sends no second event.
    value = clamped;
    if (updateText) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        edit.setText(qk::ImmutableString(text), CaretPosBegin);
    }
    sendChanged();
}

void ZRSpinBox::setLimits(qk::RangeT<int> limits) {
    // A minimum above the maximum is lowered to it: {10, 5} gives 5 to 5.
    const int low = limits.min < limits.max ? limits.min : limits.max;
    if (low == minimum && limits.max == maximum) return;
    minimum = low;
    maximum = limits.max;
    // Clamps the current value to the new range and sends Changed only if that moves it: 50 under
    // limits 0 to 20 becomes 20.
    setValue(value);
}

int ZRSpinBox::steppedValue(int v, int s, bool up) {
    using Wide = long long;
    // For a positive step this is the remainder in 0 to s - 1, also for negative v, where % alone
    // can give a negative one. For v = -7 and s = 5 it is 3, so up gives -5 and down -10; for v =
    // 10 it is 0, so the steps go to 15 and 5. The wide type keeps sums near the int limits from
    // overflowing before the last line clamps them.
    const Wide m = ((Wide(v) % s) + s) % s;
    const Wide next = up ? Wide(v) + s - m : (m != 0 ? Wide(v) - m : Wide(v) - s);
    return next > INT_MAX ? INT_MAX : (next < INT_MIN ? INT_MIN : int(next));
}

bool ZRSpinBox::incValue() {
    // steppedValue divides by the step. Otherwise the result is true even at a limit where nothing
    // changes, so the key or click still counts as handled.
    if (step == 0) return false;
    setValue(steppedValue(value, step, true));
    return true;
}

bool ZRSpinBox::decValue() {
    if (step == 0) return false;
    setValue(steppedValue(value, step, false));
    return true;
}

int ZRSpinBox::parseInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // Capped at 2147483648, one above INT_MAX, so that -2147483648 can still be reached by
        // negation while longer digit runs cannot overflow n.
        if (n > (long long)INT_MAX + 1) n = (long long)INT_MAX + 1;
    }
    if (negative) n = -n;
    return n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : int(n));
}

// ---- Layout ------------------------------------------------------------------------------

void ZRSpinBox::setButtonLayout(ButtonLayout l) {
    if (l == buttonLayout) return;
    buttonLayout = l;
    updateButtonLayoutInternal();
}

void ZRSpinBox::setRotateArrows(bool on) {
    if (on == rotateArrows) return;
    rotateArrows = on;
    updateArrowSkins();
}

void ZRSpinBox::setAxis(LayoutAxis axis) {
    if (axis == layout.getAxis()) return;
    layout.setAxis(axis);
    updateButtonLayoutInternal();
}

void ZRSpinBox::updateArrowSkins() {
    static constexpr ZRID kArrows[] = {makeZRID("arrow-left"), makeZRID("arrow-right"), makeZRID("arrow-up"),
                                       makeZRID("arrow-down")};
    for (ZRID cls : kArrows) {
        decIcon.removeCSSClass(cls);
        incIcon.removeCSSClass(cls);
    }
    const bool vertical = layout.getAxis() == LayoutAxis::Y;
    // Rotation swaps the pair for the axis: a horizontal box with rotateArrows shows down on the
    // decrement button and up on the increment button.
    const bool upDown = rotateArrows ? !vertical : vertical;
    decIcon.addCSSClass(upDown ? kArrows[3] : kArrows[0]);
    incIcon.addCSSClass(upDown ? kArrows[2] : kArrows[1]);
}

void ZRSpinBox::updateButtonLayoutInternal() {
    // Everything is taken out and added again, because the order of the add calls sets the order
    // in the layout.
    for (ZRWidget* w : {static_cast<ZRWidget*>(&edit), static_cast<ZRWidget*>(&decButton),
                        static_cast<ZRWidget*>(&incButton)})
        if (ZRWidget* parent = w->getParent()) parent->removeChild(w);
    updateArrowSkins();
    edit.setGravity(Gravity::All);
    const LayoutAxis axis = layout.getAxis();
    decButton.setAxis(axis);
    incButton.setAxis(axis);
    // Horizontally the decrement button comes first, at the left; vertically the increment button
    // does, so up is on top.
    ZRButton* first = axis == LayoutAxis::X ? &decButton : &incButton;
    ZRButton* second = first == &decButton ? &incButton : &decButton;
    auto add = [this](ZRWidget* w) { layout.addChildRelative(w, WidgetZRel::Before, nullptr); };
    switch (buttonLayout) {
        case ButtonLayout::Before:
            first->setGravity(leadingGravity(axis));
            second->setGravity(leadingGravity(axis));
            add(first), add(second), add(&edit);
            break;
        case ButtonLayout::Both:
            first->setGravity(leadingGravity(axis));
            second->setGravity(trailingGravity(axis));
            add(first), add(&edit), add(second);
            break;
        case ButtonLayout::After:
            first->setGravity(trailingGravity(axis));
            second->setGravity(trailingGravity(axis));
            add(&edit), add(first), add(second);
            break;
        case ButtonLayout::Gone:
            add(&edit);
            break;
    }
}

void ZRSpinBox::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZRWidget::onPaddingRectChanged(oldPaddingRect);
    layout.setOuterRect(getPaddingRect());
    updateArrowSkins();
}

PreferredSize ZRSpinBox::onCalculatePreferredContentSize(SizeConstraints) {
    return layout.getPreferredSize(SizeConstraints{});
}

// ---- Events ----------------------------------------------------------------------------------

void ZRSpinBox::toggleEditing() {
    if (edit.isFocusable()) {
        // The focus goes back to the spin box before the field stops being focusable, so arrow
        // keys step again. The field may be editable without holding the focus, hence the check.
        if (getFocusedWidget() == &edit) setFocusedWidget(this, 0);
        edit.setIsFocusable(false);
        return;
    }
    edit.setIsFocusable(true);
    if (getFocusedWidget() == this) setFocusedWidget(&edit, 0);
}

bool ZRSpinBox::handleKey(const WidgetEvent& e) {
    const bool isKey = e.type == EventType::KeyDown || e.type == EventType::KeyUp || e.type == EventType::KeyPressed;
    // While the visible focus is on the spin box, keys that move the focus are left unhandled for
    // navigation. Enter first hides the focus mark, and from then on such keys can step the value;
    // a second Enter starts editing. With alwaysShowFocusVisible this stage is skipped and keys
    // act at once.
    if (isKey && getFocusedWidget() == this && isFocusVisible() && !ZRSystem::getOptions().alwaysShowFocusVisible) {
        if (FocusMover::eventMovesFocus(e)) return false;
        if (e.type == EventType::KeyDown && e.key == Key::Enter) {
            setFocusVisible(false);
            return true;
        }
    }
    if (e.type != EventType::KeyDown) return false;
    if (e.key == Key::Enter) {
        toggleEditing();
        return true;
    }
    const bool vertical = layout.getAxis() == LayoutAxis::Y;
    const Key up = vertical ? Key::Up : Key::Right, down = vertical ? Key::Down : Key::Left;
    const Key padUp = vertical ? Key::GamepadUp : Key::GamepadRight;
    const Key padDown = vertical ? Key::GamepadDown : Key::GamepadLeft;
    // Arrows across the axis fall through as unhandled, such as Up in a horizontal box.
    if (e.key == up || e.key == padUp) return incValue();
    if (e.key == down || e.key == padDown) return decValue();
    return false;
}

bool ZRSpinBox::onEvent(const WidgetEvent& e) {
    switch (e.type) {
        case EventType::KeyDown:
        case EventType::KeyUp:
        case EventType::KeyPressed:
            // Keys typed into the field are the field's, except Enter,
            // which ends typing.
            if (e.target == &edit && !(e.type == EventType::KeyDown && e.key == Key::Enter)) return false;
            return handleKey(e);
        case EventType::Click:
            if (e.target == &decButton) return decValue();
            if (e.target == &incButton) return incValue();
            return false;
        case EventType::Changed: {
            if (e.target != &edit) return false;
            const int typed = parseInteger(edit.getText().view());
            // The text stays as typed while the number is clamped: with limits 10 to 100, typing
            // 25 gives 10 after the 2 and 25 after the 5. Rewriting the field here would disturb
            // the typing.
            const int clamped = typed > maximum ? maximum : (typed <= minimum ? minimum : typed);
            if (clamped != value) {
                value = clamped;
                sendChanged();
            }
            return true;
        }
        default:
            return false;
    }
}

// ---- Resources and properties -----------------------------------------------------------------

void ZRSpinBox::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // Current settings serve as defaults, so an attribute left out changes nothing.
        if (ZRNode* limits = node->getNode("limits"))
            setLimits({limits->getValueInt("min", minimum, logger), limits->getValueInt("max", maximum, logger)});
        setStep(node->getValueInt("step", step, logger));
        const qk::ImmutableString buttons = node->getValueString("buttons", {}, logger);
        for (const EnumInfoEntry& entry : EnumInfoDef<ButtonLayout>::kInfo)
            if (buttons.view() == entry.keyword) setButtonLayout(ButtonLayout(entry.value));
        setRotateArrows(node->getValueBool("rotate-arrows", rotateArrows, logger));
    }
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRSpinBox::staticTypeProperties() {
    // Built once, on first use, from a copy of the base class properties; the property objects are
    // static, so they outlive the lambda that registers them.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRSpinBox";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Index;
        static auto buttons =
            makeProperty("buttons", &ZRSpinBox::setButtonLayout, &ZRSpinBox::getButtonLayout, kOwner);
        describeLayoutProperty(built, buttons, "Button Layout", "Button placement relative to the value.");
        static auto rotate =
            makeProperty("rotate-arrows", &ZRSpinBox::setRotateArrows, &ZRSpinBox::getRotateArrows, kOwner);
        describeLayoutProperty(built, rotate, "Rotate Arrows", "Rotate arrows when the dropdown is opened.");
        static auto stepProp = makeProperty("step", &ZRSpinBox::setStep, &ZRSpinBox::getStep, kOwner);
        describeLayoutProperty(built, stepProp, "Step Size", "Increment/decrement step size.");
        static auto limits = makeProperty("limits", &ZRSpinBox::setLimits, &ZRSpinBox::getLimits, kOwner);
        describeLayoutProperty(built, limits, "Limits", "Min and max limits.");
        return built;
    }();
    return properties;
}

} // namespace zr
