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

// Where a trash put an item: the item under the trash's files/ folder, and
// the .trashinfo under its info/ folder that names where it came from.
struct TrashedItem {
    std::string file;
    std::string info;
};

// Moves the item to the user's trash after the freedesktop Trash rules: the
// home trash under $XDG_DATA_HOME/Trash when the item is on the same device,
// else the trash of the top directory of the item's own file system.
// `trashed` (when given) receives where it went. `reach` (when not empty)
// is another path of the same entry by which the move takes it (one
// through a folder held open); `path` still chooses the trash and is what
// the .trashinfo records.
bool movePathToTrash(FilePath const& path, TrashedItem* trashed = nullptr, FilePath const& reach = {});

// Whether movePathToTrash could take the item now: it is there, its folder
// lets it go, and its file system has a trash this user may use (the home
// trash or a top directory's, made where missing as a move would). `reach`
// as for movePathToTrash.
bool trashCanTake(FilePath const& path, FilePath const& reach = {});

// Puts a trashed item back as a file manager's restore does: renamed to
// `to` (never over an entry there), its .trashinfo removed. `reach` as for
// movePathToTrash, of `to`.
bool restoreFromTrash(TrashedItem const& item, FilePath const& to, FilePath const& reach = {});

// Moves the absolute item into the trash of `topDir`: $topDir/.Trash/$uid when
// $topDir/.Trash is a sticky folder and not a link, else $topDir/.Trash-$uid.
// Each folder used must be a real folder owned by the user with mode 0700;
// the call fails rather than use one that is not.
bool movePathToTopDirTrash(FilePath const& item, FilePath const& topDir);

} // namespace zr
