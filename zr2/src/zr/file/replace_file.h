#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zr {

// Saving a whole file over one that may exist, on the real disk (the path
// goes to the native calls as the platform file system passes it).
//
// A path that is a symbolic link is followed to the file it names, so the
// link stays and its target gets the bytes. The bytes go to a new file of a
// name no one else uses, beside that target, created exclusively with the
// old file's permission bits (the default ones for a new file) and synced to
// the device; only then is it renamed over the target. Any failure removes
// the new file and leaves the old one as it was.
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

    bool ok() const { return failedStep == ReplaceFileStep::None; }
    explicit operator bool() const { return ok(); }
    // "writing: No space left on device"; empty when saved.
    std::string reason() const;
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

// Renames without ever replacing what has the new name (a file system that
// cannot promise that in one step gets a hard link, then the unlink); false
// with errno set (EEXIST for a taken name).
bool renameWithoutReplacing(const char* from, const char* to);

// Whether a file name is one that replaceFile and createFile give their own
// file while they write it; `pid` receives the process that made it.
bool isScratchFileName(std::string_view fileName, long& pid);

// Whether the save that made a scratch file (of a name isScratchFileName
// knows) still runs: it holds a lock on the file while it writes. Unknown
// where the file cannot be opened or the file system keeps no locks.
enum class ScratchUse : uint8_t { Free, Held, Unknown };
ScratchUse scratchFileUse(const char* path);

// The file a save of path writes: path itself, or where its chain of links
// ends (which need not exist yet). False with errno set for a loop of links
// or a link that cannot be read.
bool resolveSavedPath(std::string_view path, std::string& out);

} // namespace zr
