#pragma once

#include "zr/file/folder_handle.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zr {

// Where this user's program keeps the records of its renames of several
// steps (move_note.h): a folder that only this user may enter, so that no
// one else can write, replace or lock a record. It is
// $XDG_STATE_HOME/zr/renames (~/.local/state/zr/renames), and where that
// cannot be had as this user's own (a state folder of someone else's, as
// after a change of user that kept the environment) or cannot take a
// record (a full disk), zr-renames in the runtime folder ($XDG_RUNTIME_DIR,
// else /tmp/zr-runtime-<uid>). Each
// folder on the way that is missing is made 0700; the records folder
// itself is reached without following a link and must be this user's own
// and closed to everyone else.
//
// A record's name starts with the identity of the folder whose entries the
// rename moves, so that a look at a folder finds its own records only.

// The folder a new record goes to, made where missing; not open (errno
// set) where none can be had.
FolderHandle recordFolderForWriting();

// A folder a new record may go to, in the order a rename tries them: the
// state folder's, then the runtime folder's, each made where missing. One
// that cannot be had is not open and says why; a rename whose record the
// first cannot take (a full disk) tries the next.
struct RecordFolderChoice {
    std::string path;
    FolderHandle folder;
    std::string why; // "another user's folder", "No space left on device"
};
std::vector<RecordFolderChoice> recordFoldersForWriting();
// Every records folder there is, in the order a rename picks them.
std::vector<FolderHandle> recordFolders();

// "<device>-<inode>-" in hex: how the names of a folder's records begin.
std::string recordNamePrefix(uint64_t device, uint64_t inode);

using FolderNumbers = std::pair<uint64_t, uint64_t>; // device, inode
// The folders this user's records name, sorted, each once: a scan looks
// for records only in those. Records of folders that went are removed on
// the way (forgetRecordOfGoneFolder).
std::vector<FolderNumbers> recordedFolders();

} // namespace zr
