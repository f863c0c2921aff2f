/*
 * Turns Enter, Esc and the loss of focus into callbacks and leaves other events to the base edit
 * field.
 */
#include "zra/presets/pm_field.h"

#include "zr/widget/widget_event.h"

namespace zra {

// The callbacks may hold what the field points into; they go first.
PmField::~PmField() {
    onCommit = nullptr;
    onCancel = nullptr;
}

std::string PmField::text() const {
    return std::string(getText().view());
}

bool PmField::onEvent(const zr::WidgetEvent& event) {
    if (event.type == zr::EventType::KeyDown && event.target == this) {
        if (event.key == zr::Key::Esc && onCancel) {
            onCancel();
            return true;
        }
        // In a multi-line field Enter goes on to the base class.
        if (event.key == zr::Key::Enter && !getMultiline()) {
            if (onCommit) onCommit();
            return true;
        }
    }
    return zr::ZREditField::onEvent(event);
}

void PmField::onFocusChanged(bool focused, zr::FocusReason reason) {
    // The base class handles the change first, so onCommit runs after its work on the blur is
    // done.
    zr::ZREditField::onFocusChanged(focused, reason);
    if (!focused && commitOnBlur && onCommit) onCommit();
}

bool PmField::onEnter() {
    if (!onCommit) return zr::ZREditField::onEnter();
    onCommit();
    return true;
}

} // namespace zra
