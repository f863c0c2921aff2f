#pragma once

#include "zr/file/entry_identity.h"
#include "zr/file/folder_handle.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// Where a file system cannot rename without replacing in one step (FUSE),
// or cannot move a folder whole (an overlay's lower layer), a rename takes
// several steps, and a process killed between them leaves something that
// is neither the old state nor the new: a stand-in or an empty folder under
// the new name, a file under both names, a folder split in two.
//
// Such a rename keeps a record of itself in this user's own records folder
// (rename_records.h), where no one else can write or lock: which folder,
// by its identity, which plain names in it, which entry moves, that the
// rename is about to make an entry under the new name (synced before it is
// made) and, synced before anything moves onto it, which entry that was.
// The record is locked while the rename runs; the next look at the folder
// by a program of this user puts a rename cut short right from its record
// alone, touching only entries of the identities it gives, or, killed
// between the making and its record, only an entry that cannot be anyone
// else's: a second link of the very file that moves, or an empty stand-in
// of no permissions, this user's own, under a name that was free when the
// record said it would be made. Where no birth time tells a folder made after the noted one went
// from it (FUSE), only the note still there, by name and identity, shows
// the folder is the one: without it only a stand-in goes, and no name of a
// file, and the record goes too. A note
// beside the new name, locked as long, shows other programs that a rename
// runs there, and another user's program what was cut short; nothing is
// ever moved or removed on a note's word, for anyone who may write the
// folder can make one, even as a link to a file of this user's own.
enum class MoveKind : uint8_t {
    Link,        // a hard link under the new name, then the old one unlinked
    Claim,       // an empty stand-in under the new name, then the rename onto it
    FolderClaim, // an empty folder under the new name, then the rename onto it
    Entries,     // a folder under the new name that takes the entries one by one
};

// The steps after which a test may stop the process: Made comes once the
// entry under the new name is made and before the record has its identity;
// Failed after a rename that did not happen, just before its note goes.
enum class MoveStep : uint8_t { Noted, Made, Claimed, EntryMoved, Moved, Failed };
using MoveStepHook = void (*)(MoveStep step);
// For tests: called at each step of every checked rename of this process.
void setMoveStepHook(MoveStepHook hook);

class MoveNote {
public:
    MoveNote() = default;
    MoveNote(const MoveNote&) = delete;
    MoveNote& operator=(const MoveNote&) = delete;
    ~MoveNote() { close(); }

    // Writes and locks the record and the note for a rename of `from` to
    // `to`; false with errno set where they cannot be made (the rename
    // should not start then).
    bool open(MoveKind kind, const char* from, const char* to);
    // The rename is about to make its entry at `path`, the new name, which
    // is free now: recorded, synced, before the call that makes it. False
    // with errno set (EEXIST for a taken name) where it cannot be; nothing
    // should be made then.
    bool making(const char* path);
    // The call did not make it (the name was taken): what is there is not
    // the rename's.
    void refused();
    // The rename made the entry at `path` under the new name: the record
    // takes its identity, synced, before anything moves onto it, and only
    // an entry of that identity is ever put right. False with errno set
    // where it cannot be recorded (the claim should go then).
    bool claimed(const char* path);
    void step(MoveStep step) const;
    // The rename is whole, or was undone: the note and the record go.
    void close();

private:
    void dropRecord();

    FolderHandle folder_, records_;
    std::string noteName_, recordName_;
    EntryIdentity noteIdentity_;
    int note_ = -1, record_ = -1;
};

// Why the last MoveNote::open of this thread found no records folder to
// take its record: each folder tried and what stopped it, in words
// ("~/.local/state/zr/renames: No space left on device; ..."),
// empty where the record was kept or the failure was elsewhere. The same
// words go to stderr when it happens.
const std::string& recordRefusal();

// A stand-in's own mode: no file that is meant to be kept has it, and no
// umask can change it.
constexpr unsigned kStandInMode = 0;

// Whether a file name is one a note is given.
bool isMoveNoteName(std::string_view fileName);

// What a look at the notes of a folder found of a rename cut short.
struct CutMove {
    enum class End : uint8_t {
        Undone, // the old name holds it all again
        Whole,  // the new name holds it all
        Left,   // not put right: something is in the way
        Theirs, // another user's rename, by its note: left for their program
    };
    std::string name; // the new name, as in the folder
    std::string from; // the old name where it was in the folder too
    End end = End::Undone;
};

// Puts right every rename cut short whose record names `folder`: a
// stand-in, an empty claimed folder or a second link goes, a folder split
// in two gets its moved entries back. Renames still running are left
// alone, and reported nowhere; another user's rename is only reported, by
// its note. This user's own notes still under their pending name that no
// record backs and no running rename holds (a kill before the record was
// made) go, as do records of a folder that went, whose numbers this one
// has now.
std::vector<CutMove> settleCutMoves(const std::string& folder);

// Removes the record `name` of the open records folder where its folder
// went: the folder's path leads to no folder of its identity, while the
// folder that held it is there, on the same disk (a folder out of reach
// keeps its records). True where it went.
// A record of a running rename, or one that cannot be read, is kept. A
// folder renamed after its rename was cut short loses its record too: that
// rename is not put right then.
bool forgetRecordOfGoneFolder(int records, const std::string& name);

// Moves every entry of `from` into the folder `to`, a folder that is in
// both merged the same way, one taken by something else failing the move
// with EEXIST; a folder that cannot move whole is made anew in `to` with
// its own mode. `from` goes once empty. On a failure what moved stays where
// it went (errno set). The note, when given, hears of each entry moved.
bool mergeFolderInto(const std::string& from, const std::string& to, const MoveNote* note = nullptr);

// Makes a folder with exactly `mode` (as a rename would keep it), whatever
// the umask.
bool makeFolderWithMode(const std::string& path, unsigned mode);

} // namespace zr
