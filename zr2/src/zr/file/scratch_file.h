#pragma once

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

namespace zr {

// The file a save or a copy writes before it has its name: in the folder
// that name is in, under a hidden name of its own
// (".<name>.<pid>-<n>-<ticks>-<attempt>.part", the numbers in hex), made
// exclusively and locked from its making until it has its name or is gone.
// A clean-up tells a running writer's file from a dead one's by that lock,
// not by its process id, which another PID namespace does not see.
//
// The folder is a descriptor held open (the name relative to it), or
// AT_FDCWD with a path. One thread uses an object at a time.
class ScratchFile {
public:
    ScratchFile() = default;
    // Closes what is still open and lets go of the lock; removes nothing.
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes it beside `target` in the folder `at`, with the permission bits
    // `mode` (which the umask narrows). False with errno set where it cannot
    // be made; nothing is left behind then.
    bool open(int at, std::string_view target, mode_t mode);

    int fd() const { return fd_; }
    // Its name as the calls on `at` take it.
    const std::string& name() const { return name_; }
    // Closes the file and keeps the lock; false with errno set.
    bool close();
    // Closes and removes it, errno kept.
    void abandon();
    // Gives the closed file the name `target` in its folder: only while
    // nothing has that name, not even a link (EEXIST otherwise), or, with
    // `replace`, over a file or a link that stands there (a folder fails).
    // In one rename that promises not to replace where the file system has
    // one, else by a hard link and the removal of the scratch name, else
    // (no hard links either) by an empty stand-in of no permissions made
    // under the name while it is free, which the rename then replaces. A
    // process killed between two of those steps leaves the copy whole under
    // both names, or the empty stand-in. False with errno set; the scratch
    // file stays as it was.
    bool giveName(std::string_view target, bool replace);
    // Lets go of the lock.
    void release();

private:
    bool openNameless(mode_t mode, std::string_view target);
    bool openNamed(mode_t mode, std::string_view target);
    // False only where someone else holds a lock on the file; a file
    // system that keeps no locks leaves it unlocked, and true.
    bool lock();

    int at_ = AT_FDCWD;
    int fd_ = -1;
    int lockFd_ = -1; // shares the lock of fd_, and keeps it past fd_'s close
    std::string name_;
};

// Whether a file name is one that a ScratchFile is given; `pid` receives
// the process that made it.
bool isScratchFileName(std::string_view fileName, long& pid);
// Where the file system cannot make a nameless file, the scratch file is
// made under a name of this form, locked, and only then given its scratch
// name: a clean-up can judge it only by its process.
bool isPendingScratchName(std::string_view fileName, long& pid);

// Whether the writer that made a scratch file (of a name isScratchFileName
// knows) still runs: it holds a lock on the file while it writes. Unknown
// where the file cannot be opened or the file system keeps no locks.
enum class ScratchUse : uint8_t { Free, Held, Unknown };
ScratchUse scratchFileUse(const char* path);

// Removes from the open folder the scratch files that no writer holds any
// more and that are plainly this user's: of a scratch or pending name, a
// regular file of this user's own with no other link (a hard link of
// someone else's making passes the owner check), not locked (a pending one,
// or one where the file system keeps no locks, only when its process is
// gone). Everything is judged and removed through the folder's descriptor,
// the entry checked to be the one judged just before. Answers how many went.
size_t clearLeftoverScratchFiles(int folder);
// The same for the entries of `names` only (a listing just read them).
size_t clearLeftoverScratchFiles(int folder, const std::vector<std::string>& names);

} // namespace zr
