#pragma once

#include "zr/file/file_path.h"

#include <string>
#include <string_view>

namespace zr {

// "file://" URI of an absolute path with every byte outside the unreserved
// set and '/' percent-encoded, so that no character of the path can change
// how a receiver splits or reads the argument.
std::string fileUriOf(std::string_view absolutePath);

// Asks the session's file manager to show the item selected
// (org.freedesktop.FileManager1.ShowItems through dbus-send), else opens its
// folder with xdg-open. Both run as processes with a fixed argument vector,
// never through a shell. Blocks until the tool exits.
bool revealPathInFileManager(FilePath const& path);

// Moves the item to the user's trash after the freedesktop Trash rules: the
// home trash under $XDG_DATA_HOME/Trash when the item is on the same device,
// else $topdir/.Trash-$uid on the item's own file system.
bool movePathToTrash(FilePath const& path);

} // namespace zr
