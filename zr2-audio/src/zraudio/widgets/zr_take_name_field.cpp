/*
 * Decides when an edited name is reported: commit sends Changed on Enter or focus loss, and the
 * typing flag marks the base's own reports so that onEvent can swallow them.
 */
#include "zraudio/widgets/zr_take_name_field.h"

#include "zr/widget/widget_event.h"

namespace zr {

namespace {
constexpr ZRID kCloseShortcut = makeZRID("close");
}

ZRTakeNameField::ZRTakeNameField() {
    setFocusSelectAll(true);
    setPlaceholderText("No recordings");
}

void ZRTakeNameField::commit() {
    // The listener has to store the accepted name with setCommittedName; until then each commit of
    // the same text reports it again.
    if (getText().view() == committed.view()) return;
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
}

void ZRTakeNameField::dropFocus() {
    if (getFocusedWidget() == this) setFocusedWidget(nullptr, FocusReason(1));
}

// Edits report through the base class as they happen; keep those to the
// field, the panel hears only of committed names.
void ZRTakeNameField::onChange() {
    typing = true;
    ZREditFieldCustom::onChange();
    typing = false;
}

bool ZRTakeNameField::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Changed && event.target == this && typing) return true;
    if (event.type == EventType::KeyDown && event.key == Key::Enter && event.modifierKeys == 0) {
        commit();
        dropFocus();
        return true;
    }
    if (event.type == EventType::Shortcut && uint32_t(event.value) == uint32_t(kCloseShortcut)) {
        // Restoring the text first lets the commit on focus loss find no difference.
        setText(committed);
        dropFocus();
        return true;
    }
    return ZREditFieldCustom::onEvent(event);
}

void ZRTakeNameField::onFocusChanged(bool focused, FocusReason reason) {
    if (!focused) {
        // A listener may delete this field during commit, so the base is called only if it still
        // exists.
        WidgetSafePtr self(this);
        commit();
        if (!self) return;
    }
    ZREditFieldCustom::onFocusChanged(focused, reason);
}

} // namespace zr
