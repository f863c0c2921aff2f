/*
 * Turns the ways of leaving a name edit into calls to the picker's endNaming, true to save and
 * false to cancel, and passes other events to the edit field. With no picker set it acts as a
 * plain field.
 */
#include "zraudio/widgets/zr_look_name_field.h"

#include "zr/widget/widget_event.h"
#include "zraudio/widgets/zr_look_picker.h"

namespace zr {

ZRLookNameField::ZRLookNameField() {
    setFocusSelectAll(true);
    setPlaceholderText(qk::ImmutableString("Name"));
    addCSSClass(makeZRID("analyzer-look-name"));
}

bool ZRLookNameField::onEvent(const WidgetEvent& event) {
    // Enter with a modifier held falls through to the base class.
    if (picker != nullptr && event.type == EventType::KeyDown && event.key == Key::Enter && event.modifierKeys == 0) {
        picker->endNaming(true);
        return true;
    }
    if (picker != nullptr && event.type == EventType::Shortcut && ZRID(uint32_t(event.value)) == makeZRID("close")) {
        picker->endNaming(false);
        return true;
    }
    return ZREditField::onEvent(event);
}

void ZRLookNameField::onFocusChanged(bool focused, FocusReason reason) {
    ZREditField::onFocusChanged(focused, reason);
    // Hiding the field after a save can also take its focus; endNaming ignores a call that comes
    // once the field is gone.
    if (!focused && picker != nullptr) picker->endNaming(false);
}

// Typing moves the caret only; the view hears nothing of it.
void ZRLookNameField::onChange() { checkCaretChange(false); }

} // namespace zr
