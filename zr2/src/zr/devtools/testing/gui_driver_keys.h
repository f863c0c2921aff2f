#pragma once

#include "zr/input/input_types.h"

#include <string_view>

namespace zr::gui_driver {

// Modifier parts joined by '+' or '|' ("ctrl", "shift", "alt", "super",
// "cmd", "meta"); parts that match nothing add nothing.
ModifierKeys parseMods(std::string_view token);
// "left" (also absent or unknown), "middle" or "right".
MouseButton parseButton(std::string_view token);
// A single character or a key name; Key::None when unknown.
Key parseKey(std::string_view token);
// What the key types without modifiers; 0 for none.
int keyCharUnshiftedFromKey(Key key);

} // namespace zr::gui_driver
