#pragma once

namespace zr {

class WidgetEvent;

// What an event asks of a find box: its buttons ("prev", "next", "close"),
// its match-case toggle and find field by id, Enter for the next and
// Shift+Enter for the previous match, and the "close" shortcut.
enum class FindBoxCommand { None, Prev, Next, Close, MatchCase, Find };

FindBoxCommand findBoxCommand(const WidgetEvent& event);

} // namespace zr
