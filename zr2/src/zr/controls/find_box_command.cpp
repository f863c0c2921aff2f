/*
 * Translates one widget event into a find box command, keeping no state and touching no widget; an
 * event that matches nothing yields None.
 */
#include "zr/controls/find_box_command.h"

#include "zr/file/zr_id.h"
#include "zr/widget/widget_event.h"

namespace zr {

FindBoxCommand findBoxCommand(const WidgetEvent& event) {
    const uint32_t id = event.targetId();
    switch (event.type) {
    case EventType::Click:
        if (id == makeZRID("prev")) return FindBoxCommand::Prev;
        if (id == makeZRID("next")) return FindBoxCommand::Next;
        if (id == makeZRID("close")) return FindBoxCommand::Close;
        return FindBoxCommand::None;
    case EventType::Changed:
        if (id == makeZRID("match_case")) return FindBoxCommand::MatchCase;
        if (id == makeZRID("find")) return FindBoxCommand::Find;
        return FindBoxCommand::None;
    case EventType::KeyDown:
        if (event.key != Key::Enter) return FindBoxCommand::None;
        // Modifiers are compared for equality, so Ctrl+Shift+Enter gives None. The target is not
        // checked: Enter counts from whichever widget sent it.
        if (event.modifierKeys == 0) return FindBoxCommand::Next;
        if (event.modifierKeys == modifier::kShift) return FindBoxCommand::Prev;
        return FindBoxCommand::None;
    case EventType::Shortcut:
        // A shortcut carries its id in the event's value, not in its target.
        return uint32_t(event.value) == makeZRID("close") ? FindBoxCommand::Close : FindBoxCommand::None;
    default: return FindBoxCommand::None;
    }
}

} // namespace zr
