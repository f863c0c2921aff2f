#pragma once

#include "zr/file/entry_name.h"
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
// home trash under $XDG_DATA_HOME/Trash when the item is on the same mount
// (a rename can reach it), else the trash of the top directory of the
// item's own mount (a file system of its own, or a bind mount of the
// home's). `trashed` (when given) receives where it went. `reach` (when not
// empty) is another path of the same entry by which the move takes it (one
// through a folder held open); `path` still chooses the trash and is what
// the .trashinfo records.
bool movePathToTrash(FilePath const& path, TrashedItem* trashed = nullptr, FilePath const& reach = {});

// Whether movePathToTrash could take the item now: it is there, its folder
// lets it go, and its mount has a trash this user may use (the home trash
// or a top directory's, made where missing as a move would). `reach` as for
// movePathToTrash.
bool trashCanTake(FilePath const& path, FilePath const& reach = {});

// The trash a move picks for the items of one folder, opened (nothing is
// made where missing) with its files/ and info/ checked as a move checks
// them. What is read of an item in it and done to it goes through these
// open folders, by the item's plain name, never through a path that another
// program could have written.
class TrashFolder {
public:
    // The trash for items of the existing `folder`; `reach` (when not empty)
    // is another path of that folder (one through a folder held open). Not
    // valid() where this user has none there.
    static TrashFolder pickedFor(FilePath const& folder, FilePath const& reach = {});

    TrashFolder() = default;
    TrashFolder(TrashFolder&& other) noexcept;
    TrashFolder& operator=(TrashFolder&& other) noexcept;
    TrashFolder(TrashFolder const&) = delete;
    TrashFolder& operator=(TrashFolder const&) = delete;
    ~TrashFolder();

    bool valid() const { return files_ >= 0 && info_ >= 0; }
    // A path naming files/<name> through the open folder (for a stat, say);
    // empty for a name that is not plain.
    std::string itemPath(std::string_view name) const;
    // Where info/<name>.trashinfo says the item came from: absolute and
    // percent-decoded, a relative path taken from the trash's top directory.
    // Empty where that info is missing, not a regular file, or names no
    // path this trash could have recorded.
    std::string originOf(std::string_view name) const;
    // Moves files/<name> to `to`, never over an entry there, and removes
    // its info.
    bool restore(std::string_view name, FilePath const& to) const;

private:
    int files_ = -1;
    int info_ = -1;
    std::string top_;  // the top directory of a top directory's trash; "" for "/"
    bool home_ = false;
};

// Puts a trashed item back as a file manager's restore does: the item of
// that name in the trash picked for `to`'s folder, renamed to `to` (never
// over an entry there) when its own info says it came from there, its info
// removed. Only the name of item.file is read. `reach` as for
// movePathToTrash, of `to`.
bool restoreFromTrash(TrashedItem const& item, FilePath const& to, FilePath const& reach = {});

// Moves the absolute item into the trash of `topDir`: $topDir/.Trash/$uid when
// $topDir/.Trash is a sticky folder and not a link, else $topDir/.Trash-$uid.
// Each folder used must be a real folder owned by the user with mode 0700;
// the call fails rather than use one that is not.
bool movePathToTopDirTrash(FilePath const& item, FilePath const& topDir);

} // namespace zr
