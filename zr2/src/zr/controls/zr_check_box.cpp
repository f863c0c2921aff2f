/*
 * Republishes the events of the inner click target as events of the check box, so owners can
 * listen to the box alone. onEvent picks the listed types and resend rewrites the position and
 * sends a copy through invokeEvent. The resending flag tells that copy apart when it comes back
 * through onEvent.
 */
#include "zr/controls/zr_check_box.h"

namespace zr {

namespace {

bool isResent(EventType type) {
    switch (type) {
    case EventType::Click:
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseMove:
    case EventType::TouchDown:
    case EventType::TouchUp:
    case EventType::TouchMove:
    case EventType::TouchCancel:
    case EventType::Changed:
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::KeyPressed: return true;
    default: return false;
    }
}

} // namespace

ZRCheckBox::ZRCheckBox() {
    layout.addChildRelative(&mark, WidgetZRel::After, nullptr);
    label.setTextAlign(TextAlign::Left);
}

ZRCheckBox::~ZRCheckBox() {
    if (mark.getParent() != nullptr) mark.getParent()->removeChild(&mark);
}

bool ZRCheckBox::resend(const WidgetEvent& event) {
    WidgetEvent own = event;
    const qk::Vec2T<int> pos = convertFromRoot(event.target->convertToRoot({event.targetX, event.targetY}));
    own.targetX = pos.x;
    own.targetY = pos.y;
    // A handler may destroy the box during invokeEvent. After that no member may be touched, not
    // even the flag, so the event is just reported as handled.
    WidgetSafePtr alive(this);
    resending = 1;
    const bool handled = invokeEvent(own);
    if (!alive) return true;
    resending = 0;
    return handled;
}

bool ZRCheckBox::onEvent(const WidgetEvent& event) {
    ZRWidget* control = getClickTarget();
    if (resending == 0 && control != nullptr && event.target == control) {
        // The rest of the group is updated before the copy goes out, so owners hear of the change
        // after their group has settled.
        if (event.type == EventType::Changed && control->getValue() != 0 &&
            (mark.getClickOnOnly() || getGroupID() != 0))
            ZRToggleButton::updateGroupWidgets(this);
        if (isResent(event.type)) return resend(event);
    }
    // Our own copies are for the owners; handing them to the control again
    // would make it see each event twice.
    if (resending != 0 && event.target == this) return false;
    return ZRLabeledControl::onEvent(event);
}

} // namespace zr
