#pragma once

#include "zr/file/file_path.h"

#include <string_view>

namespace zr {

// Per-user folders after the XDG base and user directory rules. Each falls
// back to the documented default under HOME, and to "." without a HOME.

// $XDG_DATA_HOME, else ~/.local/share.
FilePath xdgDataHome();
// $XDG_CONFIG_HOME, else ~/.config.
FilePath xdgConfigHome();
// $XDG_STATE_HOME, else ~/.local/state.
FilePath xdgStateHome();
// The XDG_<key>_DIR entry of user-dirs.dirs ("DESKTOP", "MUSIC", ...), else
// HOME with `fallbackName` appended.
FilePath xdgUserDirectory(std::string_view key, std::string_view fallbackName);

} // namespace zr
