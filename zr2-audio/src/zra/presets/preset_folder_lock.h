#pragma once

#include <chrono>
#include <string>

namespace zra {

// An exclusive lock among the programs that write one preset folder, for as
// long as the object lives (the libraries take it around their check of the
// metadata file and the rename that replaces it).
//
// The lock is an flock on a file of its own in the folder, which only a
// user who may write the folder can open: it is made writable, and
// readable by nobody, for the same classes of users as the folder. A user
// who can only read the folder cannot hold it and keep the writers
// waiting. The file is opened without following a link and used only when
// it is a regular file; one that is not (a link, a pipe), or that this
// user cannot open, is replaced when this user may write the folder.
//
// Earlier versions lock the folder itself; that lock is taken as well when
// it comes free within a moment, and otherwise gone without, since a mere
// reader can hold it.
class PresetFolderLock {
public:
    enum class State {
        Held,       // this program holds the folder's lock
        Busy,       // another program held it for longer than the wait
        Unguarded,  // the file system keeps no locks, or the folder is not there
        Refused,    // the lock file cannot be used; see reason()
    };

    PresetFolderLock(const std::string& dir, const std::string& fileName, std::chrono::milliseconds wait);
    ~PresetFolderLock();
    PresetFolderLock(const PresetFolderLock&) = delete;
    PresetFolderLock& operator=(const PresetFolderLock&) = delete;

    State state() const { return state_; }
    // "the preset folder's lock file <path> ...: <the system's reason>".
    const std::string& reason() const { return reason_; }

private:
    void lockFile(std::chrono::milliseconds wait);
    void lockFolderForOlderVersions();
    // The lock file opened for writing: made when missing, replaced when it
    // cannot be used; -1 with reason_ set.
    int openLockFile(int mode);
    void refuse(const std::string& why);

    std::string path_;
    std::string fileName_;
    int dirFd_ = -1;
    int fileFd_ = -1;
    State state_ = State::Unguarded;
    std::string reason_;
};

} // namespace zra
