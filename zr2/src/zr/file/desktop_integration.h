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
// never through a shell. Blocks until the tool exits. False for a relative
// path when the working directory is gone.
bool revealPathInFileManager(FilePath const& path);

// Moves the item to the user's trash after the freedesktop Trash rules: the
// home trash under $XDG_DATA_HOME/Trash when the item is on the same device,
// else the trash of the top directory of the item's own file system.
bool movePathToTrash(FilePath const& path);

// Moves the absolute item into the trash of `topDir`: $topDir/.Trash/$uid when
// $topDir/.Trash is a sticky folder and not a link, else $topDir/.Trash-$uid.
// Each folder used must be a real folder owned by the user with mode 0700;
// the call fails rather than use one that is not.
bool movePathToTopDirTrash(FilePath const& item, FilePath const& topDir);

} // namespace zr
