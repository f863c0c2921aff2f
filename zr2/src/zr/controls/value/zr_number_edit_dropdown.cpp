/*
 * Pairs a double number edit with a slider in a popup and keeps their values in step. A press,
 * Enter or pointer focus opens the popup, and a press on the button is handed on to the slider
 * thumb, so one press can open and drag. Changed events from the slider set the edit; changes of
 * the edit go back to the slider unless it is being dragged. Events are suspended while the popup
 * is set up or the slider is written, and the earlier flag is put back afterwards so that nested
 * calls do not release it early.
 */
#include "zr/controls/value/zr_number_edit_dropdown.h"

#include "zr/controls/value/zr_number_edit_slider.h"
#include "zr/layout/layout_inflate.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/widget/inflate_info.h"

namespace zr {

namespace {

constexpr FocusReason kPointerFocus = 2;

// The parents are checked too, since a widget goes away with any ancestor that is being deleted.
// Null counts as not deleting.
bool isDeleting(const ZRWidget* w) {
    for (; w != nullptr; w = w->getParent())
        if (w->isDying() || w->getFlag(wflag::kDeleting)) return true;
    return false;
}

} // namespace

// ---- Slider popup ----------------------------------------------------------------

ZRSliderPopup::ZRSliderPopup(ZRWidget* target) : ZRPopupWindow(target, popup_option::kKeepOpenForTarget) {
    layout.addCSSClass(makeZRID("padding"));
    layout.setGravity(Gravity::All);
    layout.setOuterRect(getPaddingRect());
    // A press anywhere in the popup lands on the slider.
    layout.setFlag(wflag::kClampHitX, true);
    layout.setFlag(wflag::kClampHitY, true);
    slider.setGravity(Gravity::All);
    layout.addChildRelative(&slider, WidgetZRel::Before, nullptr);
    slider.setOuterRect(layout.getPaddingRect());
    addChildRelative(&layout, WidgetZRel::Before, nullptr);
}

// Layout and slider are members, destroyed before the base class destructor runs. They are
// unhooked first so the base finds no dead children.
ZRSliderPopup::~ZRSliderPopup() {
    if (slider.getParent() == &layout) layout.removeChild(&slider);
    if (layout.getParent() == this) removeChild(&layout);
}

void ZRSliderPopup::setAxis(LayoutAxis a) {
    layout.setAxis(a);
    slider.setAxis(a);
}

// ---- Dropdown --------------------------------------------------------------------

ZRNumberEditDropdown::ZRNumberEditDropdown() {
    button.addCSSClass(makeZRID("flat"));
    button.addCSSClass(makeZRID("narrow"));
    button.setIsFocusable(false);
    button.setConsumeMouseMove(true);
    icon.addCSSClass(makeZRID("caret-down"));
    button.getLayout().addChildRelative(&icon, WidgetZRel::Before, nullptr);
    contentBox().addChildRelative(&button, WidgetZRel::Before, nullptr);
    setEmptyValue(std::nullopt);
    // Without dragging, the base edit acts as a plain text field: presses are free to open the
    // slider and Enter reaches commitText.
    setDraggable(false);
}

ZRNumberEditDropdown::~ZRNumberEditDropdown() {
    // Clearing the pointer first makes getPopupIfOpen return null during the rest of the teardown.
    // Icon and button are members and must leave their parents before they are destroyed.
    popup = nullptr;
    if (ZRWidget* parent = icon.getParent()) parent->removeChild(&icon);
    if (ZRWidget* parent = button.getParent()) parent->removeChild(&button);
}

WidgetTypeProperties& ZRNumberEditDropdown::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRNumberEditFloat::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Double;
        return built;
    }();
    return properties;
}

ZRSliderPopup* ZRNumberEditDropdown::getPopupIfOpen() const {
    // A closing popup lingers until it is deleted; it counts as closed.
    ZRSliderPopup* open = popup ? typedCast<ZRSliderPopup>(popup.get()) : nullptr;
    return open != nullptr && !isDeleting(open) ? open : nullptr;
}

ZRSliderPopup* ZRNumberEditDropdown::openPopup() {
    if (ZRSliderPopup* open = getPopupIfOpen()) return open;
    const bool wasHeld = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    PopupAlignment alignment(Align::Bottom);
    // A horizontal popup is at least as wide as the edit; a vertical one may be narrower.
    alignment.atLeastTargetWidth = axis == LayoutAxis::X;
    auto* created = new ZRSliderPopup(this);
    popup = created;
    ZRSlider& slider = created->getSlider();
    slider.setRange(ZRNumberEditSlider::calcEffectiveDragRange(getDragRange(), getClamp()));
    slider.setValueDouble(getValueDouble());
    slider.setPower(getPower());
    created->setAxis(axis);
    created->show(alignment);
    setFlag(wflag::kEventsSuspended, wasHeld);
    return created;
}

void ZRNumberEditDropdown::closePopup() {
    if (ZRSliderPopup* open = getPopupIfOpen()) open->close();
}

void ZRNumberEditDropdown::pressIntoSlider(ZRSliderPopup* opened, const WidgetEvent& event) {
    if (isDeleting(opened)) return;
    const bool wasHeld = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, true);
    ZRSlider::Thumb& thumb = opened->getSlider().getThumb();
    // The thumb takes the capture before it gets the press, so later moves go to it. The copied
    // event carries the press position in the thumb's own coordinates.
    setCapturedWidget(&thumb, MouseButton::Left, false);
    WidgetEvent copy = event;
    const qk::Vec2T<int> at = thumb.convertFromRoot(getMouseDownRootPos());
    copy.targetX = at.x;
    copy.targetY = at.y;
    thumb.invokeEvent(copy);
    setFocusedWidget(&opened->getSlider(), kPointerFocus);
    setFlag(wflag::kEventsSuspended, wasHeld);
}

bool ZRNumberEditDropdown::handlePress(const WidgetEvent& event) {
    if (event.button != MouseButton::Left) return true;
    if (event.target == &button || button.isAncestorOf(event.target)) {
        // The button toggles: with the popup open, a press only closes it.
        if (getPopupIfOpen() != nullptr) closePopup();
        else pressIntoSlider(openPopup(), event);
    } else if (event.target == this || isAncestorOf(event.target)) {
        // A press on the text opens the popup but is not passed on, so no thumb drag starts.
        openPopup();
    }
    return true;
}

bool ZRNumberEditDropdown::handleChanged(const WidgetEvent& event) {
    ZRSliderPopup* open = getPopupIfOpen();
    if (open == nullptr) return false;
    ZRSlider& slider = open->getSlider();
    if (event.target == &slider) {
        // This may raise a Changed event of the edit itself, which comes back to the branch below.
        setValueDouble(slider.getValueDouble());
        return true;
    }
    if (event.target == this) {
        ZRWidget* captured = getCapturedWidget();
        const bool dragging = captured != nullptr && (captured == &slider || slider.isAncestorOf(captured));
        // During a drag the edit's value, perhaps limited by its clamp, is not written back, so
        // the thumb is not pulled from under the pointer.
        if (!dragging) {
            const bool wasHeld = getFlag(wflag::kEventsSuspended);
            setFlag(wflag::kEventsSuspended, true);
            slider.setValueDouble(getValueDouble());
            setFlag(wflag::kEventsSuspended, wasHeld);
        }
    }
    return false;
}

bool ZRNumberEditDropdown::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Shortcut && ZRID(uint32_t(event.value)) == kCloseCommand) closePopup();
    // Enter also continues to the base class, which commits the text. If that changes the value,
    // handleChanged brings the newly opened slider up to date.
    if (event.type == EventType::KeyDown && event.key == Key::Enter) {
        if (getPopupIfOpen() != nullptr) closePopup();
        else openPopup();
    }
    if (event.type == EventType::MouseMove && getPopupIfOpen() != nullptr && getCapturedWidget() != nullptr)
        return true;
    if (event.type == EventType::MouseDown) return handlePress(event);
    if (event.type == EventType::Changed && handleChanged(event)) return true;
    return ZRNumberEditFloat::onEvent(event);
}

void ZRNumberEditDropdown::onFocusChanged(bool focused, FocusReason reason) {
    // The base handler may run code that deletes this widget, so members are touched only after
    // the check.
    WidgetSafePtrT<ZRWidget> self(this);
    ZRNumberEditFloat::onFocusChanged(focused, reason);
    if (!self || !focused) return;
    ZRWidget* captured = getCapturedWidget();
    // The button is left out because handlePress toggles for it; a popup opened here could be
    // closed again by the same press.
    if (captured == this || (reason == kPointerFocus && captured != &button)) openPopup();
}

void ZRNumberEditDropdown::commitText(bool rewrite) {
    ZRNumberEditFloat::commitText(rewrite);
    if (getPopupIfOpen() == nullptr) return;
    ZRWidget* focused = getFocusedWidget();
    // Focus inside the popup's slider keeps it open, as does no focus at all; it closes when focus
    // went to a widget whose events do not reach this edit.
    if (focused != nullptr && focused != this && !isEventDestinationFor(focused)) closePopup();
}

void ZRNumberEditDropdown::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) setPower(node->getValueDouble("power", getPower(), inflateLogger(info)));
    ZRNumberEditFloat::onInflate(info);
}

} // namespace zr
