#pragma once

#include "zr/input/input_types.h"

#include <string>
#include <string_view>

namespace zr::gui_driver {

// Modifier words joined by '+' or '|', case ignored: "shift", "alt",
// "ctrl", "cmd", "super" and "meta". The words name the keys the user
// presses: "ctrl" and "cmd" give the command key's bit, which is the Ctrl
// key off macOS, where the Super bit stands for Ctrl; "super" and "meta"
// give the other bit. An empty token gives none. False, with the error
// answer in error, for a word that names no modifier.
bool parseMods(std::string_view token, ModifierKeys& mods, std::string& error);
// "left" (also absent), "middle" or "right", case ignored; None for any
// other word.
MouseButton parseButton(std::string_view token);
// A single character or a key name; Key::None when unknown.
Key parseKey(std::string_view token);
// What the key types without modifiers; 0 for none.
int keyCharUnshiftedFromKey(Key key);

} // namespace zr::gui_driver
