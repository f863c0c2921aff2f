#pragma once

#include "zr/file/folder_handle.h"
#include "zr/file/replace_file.h"

#include <string>
#include <string_view>

namespace zr {

// A folder at or below a root folder that other users may write too, held
// open for writes into it. Whoever can write a folder on the way can swap
// a folder below it for a link to one of this user's own folders outside
// the root, and a write by path would land there. So the folder is reached
// from the root down one folder at a time through handles, and a link on
// the way is followed only when it is this user's own and leads to a
// folder of this user's own (or when it is the system's, in a folder only
// this user or the system can write). Calls by path then go through
// pathOf, which names the open folder itself wherever someone else could
// change the way to it, so a swap made after the walk is not followed
// either. On a mount that has no folder handles (memory, archives) the
// path is taken as given.
class FolderInside {
public:
    // `folder` is `root` or a path below it ("<root>/Pads/Soft"), compared
    // with the root name by name. Below the root it holds plain names
    // only: an empty, "." or ".." part is refused, so the walk never
    // climbs above the root but through a link it may follow. Missing
    // folders, the root too, are made when `makeMissing`, as a save makes
    // them; a link's missing target is not.
    static FolderInside reach(std::string_view root, std::string_view folder, bool makeMissing = false);

    bool ok() const { return error_ == 0; }
    explicit operator bool() const { return ok(); }
    // errno of the step that failed: EPERM for a refused link.
    int error() const { return error_; }
    // Whether a link on the way, a folder outside the root or a path that
    // is not plain below it was refused, rather than the system failing a
    // step.
    bool refused() const { return refusal_ != nullptr; }
    // Why the folder was not reached, in words ("it passes through
    // another user's link"), else the system's text for error().
    std::string why() const;
    // A failed save's result for the folder not reached (at the Resolve step).
    ReplaceFileResult asSaveResult() const;
    // The path by which native calls and the virtual file system reach the
    // entry `name` of the folder.
    std::string pathOf(std::string_view name) const;

private:
    FolderHandle folder_;
    std::string path_;
    int error_ = 0;
    const char* refusal_ = nullptr;
};

} // namespace zr
