#include "zr/file/scratch_file.h"

#include "qk/string/grapheme.h"
#include "zr/file/folder_handle.h"
#include "zr/file/move_note.h" // kStandInMode

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zr {

namespace {

// Room left in a file name for the unique part of the scratch file's name.
constexpr size_t kMaxBaseBytes = 200;
constexpr int kNameAttempts = 64;
constexpr std::string_view kScratchEnd = ".part";
constexpr std::string_view kPendingEnd = ".open";

std::string_view folderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string_view nameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A name beside the target, hidden from listings; unique enough that the
// exclusive create almost never has to try again.
std::string candidateName(std::string_view target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    char unique[64];
    std::snprintf(unique, sizeof unique, ".%x-%x-%llx-%x", unsigned(::getpid()), counter.fetch_add(1),
                  static_cast<unsigned long long>(ticks), attempt);
    const std::string_view folder = folderOf(target);
    std::string name;
    if (!folder.empty()) {
        name.append(folder);
        if (name.back() != '/') name += '/';
    }
    name += '.';
    // Cut between characters: a listing shows the name as text.
    const std::string_view base = nameOf(target);
    name.append(base.substr(0, size_t(qk::grapheme::fitBytes(base, int(kMaxBaseBytes)))));
    name.append(unique);
    name.append(kScratchEnd);
    return name;
}

// The scratch name with the ending of a file still being made.
std::string pendingNameOf(const std::string& scratchName) {
    return scratchName.substr(0, scratchName.size() - kScratchEnd.size()) + std::string(kPendingEnd);
}

bool isHexRun(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// ".<name>.<pid>-<n>-<ticks>-<attempt><end>", the numbers in hex.
bool parseScratchName(std::string_view name, std::string_view end, long& pid) {
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(end)) return false;
    name.remove_suffix(end.size());
    const size_t dot = name.rfind('.');
    // At least one byte of the saved file's name before the unique part.
    if (dot == std::string_view::npos || dot < 2) return false;
    std::string_view unique = name.substr(dot + 1);
    std::string_view parts[4];
    for (int k = 0; k < 4; ++k) {
        const size_t dash = k < 3 ? unique.find('-') : unique.size();
        if (dash == std::string_view::npos) return false;
        parts[k] = unique.substr(0, dash);
        if (!isHexRun(parts[k])) return false;
        unique.remove_prefix(k < 3 ? dash + 1 : dash);
    }
    pid = std::strtol(std::string(parts[0]).c_str(), nullptr, 16);
    return true;
}

} // namespace

ScratchFile::~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
    release();
}

bool ScratchFile::open(int at, std::string_view target, mode_t mode) {
    at_ = at;
    if (openNameless(mode, target)) return true;
    return openNamed(mode, target);
}

bool ScratchFile::lock() {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        return true;
    }
    return errno != EWOULDBLOCK;
}

// Made nameless, locked, then linked under a free name: no one sees the
// file under its name before the lock. False where the system cannot (no
// O_TMPFILE on this file system, no /proc), with nothing left behind.
bool ScratchFile::openNameless(mode_t mode, std::string_view target) {
    const std::string folder(folderOf(target));
    fd_ = ::openat(at_, folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 0777);
    if (fd_ < 0) return false;
    lock();
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        name_ = candidateName(target, attempt);
        if (::linkat(AT_FDCWD, self, at_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    ::close(fd_);
    fd_ = -1;
    release();
    return false;
}

// Without nameless files: made under a pending name, which a clean-up
// judges by its process only, locked there, then renamed to its scratch
// name, so it never has that name unlocked. A file system that keeps no
// locks leaves it unlocked; the clean-up falls back on the process id there.
bool ScratchFile::openNamed(mode_t mode, std::string_view target) {
    int lastError = EEXIST;
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        name_ = candidateName(target, attempt);
        const std::string pending = pendingNameOf(name_);
        fd_ = ::openat(at_, pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
        if (fd_ < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // Another program's clean-up may be testing the new file's lock
        // right now, and keeps it a moment: this file would then go on
        // unlocked, for the next clean-up to take. A fresh one is made.
        if (!lock()) {
            lastError = errno;
            ::close(fd_);
            fd_ = -1;
            ::unlinkat(at_, pending.c_str(), 0);
            continue;
        }
        // A plain rename, never a hard link and an unlink: a FUSE file
        // system may give the new name an inode of its own, without the
        // lock. The name is this writer's by its making (process, count and
        // time); something else under it is only ever left in place.
        struct stat taken;
        const bool free = ::fstatat(at_, name_.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
        if (free && ::renameat(at_, pending.c_str(), at_, name_.c_str()) == 0) return true;
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        ::unlinkat(at_, pending.c_str(), 0);
        release();
        errno = error;
        if (free) return false;
    }
    errno = lastError;
    return false;
}

bool ScratchFile::close() {
    const int closed = ::close(fd_);
    fd_ = -1;
    return closed == 0;
}

void ScratchFile::abandon() {
    const int error = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Closed before the name goes: FUSE keeps a file removed while open
    // under a hidden name of its own until it is closed.
    release();
    ::unlinkat(at_, name_.c_str(), 0);
    errno = error;
}

void ScratchFile::release() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

namespace {

// The scratch file `from` takes the free name `to` by way of an empty
// stand-in: made only while the name is free, then replaced by the rename.
bool renameOntoStandIn(int at, const char* from, const char* to) {
    const int standIn = ::openat(at, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kStandInMode);
    if (standIn < 0) return false;
    ::close(standIn);
    if (::renameat(at, from, at, to) == 0) return true;
    const int error = errno;
    ::unlinkat(at, to, 0);
    errno = error;
    return false;
}

// `unlocked` lets go of the file's lock before its scratch name goes.
template <typename Unlock> bool renameWithoutReplacingAt(int at, const char* from, const char* to, Unlock&& unlocked) {
    if (::renameat2(at, from, at, to, RENAME_NOREPLACE) == 0) return true;
    // FUSE and some network file systems answer EINVAL for the flag.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A hard link fails on a taken name just as atomically. The lock goes
    // first (FUSE would keep the name removed while it is open under a
    // hidden one); a clean-up meanwhile leaves a file of two links alone.
    if (::linkat(at, from, at, to, 0) == 0) {
        unlocked();
        ::unlinkat(at, from, 0);
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return false;
    return renameOntoStandIn(at, from, to);
}

} // namespace

bool ScratchFile::giveName(std::string_view target, bool replace) {
    const std::string to(target);
    if (!replace) return renameWithoutReplacingAt(at_, name_.c_str(), to.c_str(), [this] { release(); });
    // Over a file or a link; a folder in its place fails the rename.
    return ::renameat(at_, name_.c_str(), at_, to.c_str()) == 0;
}

bool isScratchFileName(std::string_view name, long& pid) {
    return parseScratchName(name, kScratchEnd, pid);
}

bool isPendingScratchName(std::string_view name, long& pid) {
    return parseScratchName(name, kPendingEnd, pid);
}

namespace {

ScratchUse useOf(int fd) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return ScratchUse::Free;
    return errno == EWOULDBLOCK ? ScratchUse::Held : ScratchUse::Unknown;
}

bool processGone(long pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool plainlyOwn(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

// Judged by the entry itself, never through a link, then opened and judged
// again by what was opened: a device is never opened.
bool removeIfLeftOver(int folder, const std::string& name, bool pending, long pid) {
    struct stat before;
    if (::fstatat(folder, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !plainlyOwn(before)) return false;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened;
    bool gone = false;
    if (::fstat(fd, &opened) == 0 && plainlyOwn(opened) && opened.st_ino == before.st_ino &&
        opened.st_dev == before.st_dev) {
        const ScratchUse use = useOf(fd);
        const bool over = use == ScratchUse::Free ? (!pending || processGone(pid))
                                                  : use == ScratchUse::Unknown && processGone(pid);
        // Still the entry judged, with the lock held while it goes.
        struct stat now;
        gone = over && ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
               now.st_ino == opened.st_ino && now.st_dev == opened.st_dev && ::unlinkat(folder, name.c_str(), 0) == 0;
    }
    ::close(fd);
    return gone;
}

} // namespace

size_t clearLeftoverScratchFiles(int folder) {
    std::vector<std::string> names;
    if (!listFolder(folder, names)) return 0;
    return clearLeftoverScratchFiles(folder, names);
}

size_t clearLeftoverScratchFiles(int folder, const std::vector<std::string>& names) {
    size_t removed = 0;
    for (const std::string& name : names) {
        long pid = 0;
        const bool scratch = isScratchFileName(name, pid);
        const bool pending = !scratch && isPendingScratchName(name, pid);
        if ((scratch || pending) && removeIfLeftOver(folder, name, pending, pid)) ++removed;
    }
    return removed;
}

ScratchUse scratchFileUse(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ScratchUse::Free : ScratchUse::Unknown;
    const ScratchUse use = useOf(fd);
    ::close(fd);
    return use;
}

} // namespace zr
