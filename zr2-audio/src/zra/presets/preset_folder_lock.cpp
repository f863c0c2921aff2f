#include "zra/presets/preset_folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zra {

namespace {

// How long a lock waits for the folder's own lock, which earlier versions
// hold only from their check to their rename.
constexpr auto kOlderLockWait = std::chrono::milliseconds(50);
constexpr auto kPoll = std::chrono::milliseconds(2);

// Write, and no read, for each class of user that may write the folder.
mode_t lockModeFor(const struct stat& folder) {
    mode_t mode = S_IWUSR;
    if ((folder.st_mode & S_IWGRP) != 0) mode |= S_IWGRP;
    if ((folder.st_mode & S_IWOTH) != 0) mode |= S_IWOTH;
    return mode;
}

// An exclusive flock within `wait`: 0 once held, else EWOULDBLOCK when it
// stayed held elsewhere, or the system's error.
int flockWithin(int fd, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        if (std::chrono::steady_clock::now() >= until) return EWOULDBLOCK;
        std::this_thread::sleep_for(kPoll);
    }
    return 0;
}

// An existing lock file, opened for writing only when it is a regular file
// (a pipe would block the open, a device would be opened); -1 with errno.
int openExistingLockFile(int dirFd, const char* name) {
    struct stat before {};
    if (::fstatat(dirFd, name, &before, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (!S_ISREG(before.st_mode)) {
        errno = S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const int fd = ::openat(dirFd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat opened {};
    // Swapped between the look and the open: not the file that was checked.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != before.st_ino ||
        opened.st_dev != before.st_dev) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The lock file's permission bits as the folder's are now, where this
// user may set them: a folder shared later with its group lets the group's
// writers in, and no read bit stays.
void settleMode(int fd, const struct stat& folder, mode_t mode) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) return;
    if (st.st_gid != folder.st_gid) (void)::fchown(fd, uid_t(-1), folder.st_gid);
    if ((st.st_mode & 07777) != mode) (void)::fchmod(fd, mode);
}

} // namespace

PresetFolderLock::PresetFolderLock(const std::string& dir, const std::string& fileName,
                                   std::chrono::milliseconds wait)
    : path_(dir + "/" + fileName), fileName_(fileName) {
    dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) return;
    lockFile(wait);
    if (state_ == State::Held || state_ == State::Unguarded) lockFolderForOlderVersions();
}

PresetFolderLock::~PresetFolderLock() {
    // Closing gives the locks back; the file stays for the next lock.
    if (fileFd_ >= 0) ::close(fileFd_);
    if (dirFd_ >= 0) ::close(dirFd_);
}

void PresetFolderLock::lockFile(std::chrono::milliseconds wait) {
    struct stat folder {};
    if (::fstat(dirFd_, &folder) != 0) return;
    const mode_t mode = lockModeFor(folder);
    fileFd_ = openLockFile(int(mode));
    if (fileFd_ < 0) return;
    settleMode(fileFd_, folder, mode);
    const int error = flockWithin(fileFd_, wait);
    // A file system that keeps no locks leaves the write unguarded.
    if (error == 0) state_ = State::Held;
    else if (error == EWOULDBLOCK) state_ = State::Busy;
}

int PresetFolderLock::openLockFile(int mode) {
    const char* name = fileName_.c_str();
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::openat(dirFd_, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode_t(mode));
        if (fd >= 0) return fd;
        // A folder this user cannot write (or a full or read-only disk):
        // the write that asked fails on its own, and says why.
        if (errno != EEXIST) return -1;
        fd = openExistingLockFile(dirFd_, name);
        if (fd >= 0) return fd;
        const int error = errno;
        // A link, a pipe, or a file of another user's that this one cannot
        // open: only writers of the folder get this far, and nobody can
        // hold a lock on such an entry, so it goes and a new file is made.
        if (attempt == 0 && error != EISDIR && ::unlinkat(dirFd_, name, 0) == 0) continue;
        refuse(error == EINVAL ? "is not a regular file" : std::string("cannot be opened: ") + std::strerror(error));
        return -1;
    }
    refuse("keeps being replaced");
    return -1;
}

void PresetFolderLock::lockFolderForOlderVersions() {
    // Held or not, the write goes on: closing the folder gives it back.
    (void)flockWithin(dirFd_, kOlderLockWait);
}

void PresetFolderLock::refuse(const std::string& why) {
    state_ = State::Refused;
    reason_ = "the preset folder's lock file " + path_ + " " + why;
}

} // namespace zra
