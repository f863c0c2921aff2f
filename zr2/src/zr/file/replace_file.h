#pragma once

// The saves write through a scratch file (isScratchFileName and the rest
// are declared there).
#include "zr/file/scratch_file.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zr {

// Saving a whole file over one that may exist, on the real disk (the path
// goes to the native calls as the platform file system passes it).
//
// A path that is a symbolic link is followed to the file it names, so the
// link stays and its target gets the bytes, as resolveSaveTarget allows. The
// bytes go to a new file of a name no one else uses, beside that target,
// created exclusively with the old file's permission bits (the default ones
// for a new file) and synced to the device; only then is it renamed over
// the target. Any failure removes the new file and leaves the old one as it
// was; a refused target is never touched.
enum class ReplaceFileStep : uint8_t {
    None,     // saved
    Resolve,  // following links, or the target is no regular file
    Create,   // making the file beside it
    Write,    // writing the bytes (a full disk shows here)
    Sync,     // pushing them to the device
    Close,
    Rename,
};

struct ReplaceFileResult {
    ReplaceFileStep failedStep = ReplaceFileStep::None;
    int error = 0; // errno of the call that failed
    // Set when the save would not write where the path leads, in words
    // ("it is a link that another user put there"); error is then EPERM,
    // EISDIR for a folder or EINVAL for anything else that is no file.
    const char* refusal = nullptr;

    bool ok() const { return failedStep == ReplaceFileStep::None; }
    explicit operator bool() const { return ok(); }
    // "writing: No space left on device"; empty when saved.
    std::string reason() const;
    // The refusal or the system's text for error, without the step.
    std::string why() const;
};

ReplaceFileResult replaceFile(std::string_view path, std::string_view bytes);

// How a save treats a name that is taken.
enum class SaveMode : uint8_t {
    Replace, // as replaceFile
    NewName, // as createFile
};

// Saves a new file under a name that must be free: the bytes go to a file
// of their own beside it, as with replaceFile, and that file takes the name
// only when nothing is there, not even a link, also when something appears
// while the bytes are written. A taken name fails at the Rename step with
// EEXIST and is left as it was. Links are not followed.
ReplaceFileResult createFile(std::string_view path, std::string_view bytes);
ReplaceFileResult saveFile(std::string_view path, std::string_view bytes, SaveMode mode);

// Renames without ever replacing what has the new name; false with errno
// set (EEXIST for a taken name). A file system that cannot promise that in
// one step (FUSE) gets a hard link, then the unlink; a folder, or a file
// where there are no hard links, a stand-in made under the new name only
// while it is free, which the rename then replaces. A folder that cannot
// move whole within its file system (an overlay's lower layer) moves entry
// by entry into a folder made under the new name with the old one's mode.
// Those renames of several steps keep a record in this user's own records
// folder, and a note beside the new name, while they run (none starts
// without them); settleCutMoves (move_note.h) puts right one that a kill
// cut short.
bool renameWithoutReplacing(const char* from, const char* to);

// Words for the user on a renameWithoutReplacing of this thread that just
// failed with `error`: where no records folder could keep the rename's
// record, each folder tried and why; else the system's text for `error`.
std::string renameFailureText(int error);

// The file a save of path writes: path itself, or where its chain of links
// ends (which need not exist yet). In a folder others can write, another
// user may put a link to any file of this user's own in a file's place, so
// a link is followed only when it is this user's own (or the system's, in a
// folder only this user or the system can write), and only to a regular
// file of this user's own or to nothing yet. A chain ending at a folder, a
// device, a pipe or a socket is refused too: a rename would replace that
// thing itself. Refusals and failures (a loop of links, a link that cannot
// be read) come at the Resolve step.
ReplaceFileResult resolveSaveTarget(std::string_view path, std::string& out);
// Asked just before the rename over a resolved target: refused when what
// stands there now is a folder, a device, a pipe or a socket.
ReplaceFileResult checkReplaceable(const std::string& target);

} // namespace zr
