#include "zr/file/folder_handle.h"

#include "zr/file/native_stat.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zr {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Closes without losing the errno of the failure that came before.
void closeKeepingError(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

// Opens the entry `name` with O_NOFOLLOW and checks it is of `kind`; a pipe
// is opened without waiting for its other end.
int openEntry(int folder, std::string_view name, int flags, mode_t kind) {
    const int fd = ::openat(folder, std::string(name).c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    const bool looked = ::fstat(fd, &info) == 0;
    if (!looked || (info.st_mode & S_IFMT) != kind) {
        if (looked) errno = EINVAL; // something else stands there now
        closeKeepingError(fd);
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        closeKeepingError(fd);
        return -1;
    }
    return fd;
}

} // namespace

FolderHandle::~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderHandle FolderHandle::open(std::string_view path) {
    const std::string native(path.empty() ? std::string_view(".") : path);
    return FolderHandle(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

FolderHandle FolderHandle::openChild(std::string_view name) const {
    return FolderHandle(::openat(fd_, std::string(name).c_str(), kFolderFlags));
}

bool FolderHandle::makeChild(std::string_view name) const {
    return ::mkdirat(fd_, std::string(name).c_str(), 0700) == 0;
}

FolderHandle FolderHandle::openMadeChild(std::string_view name) const {
    // Never through a link: one put there at once is refused, not followed.
    FolderHandle child = openChild(name);
    if (!child.isOpen()) return child;
    struct stat info;
    if (::fstat(child.fd_, &info) != 0) return FolderHandle();
    // Not the bits it was made with: a stick's file system gives every
    // folder the same ones. What matters is that no one else may write it.
    std::vector<std::string> names;
    const bool fresh = info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
                       child.list(names) && names.empty();
    if (fresh) return child;
    errno = EPERM;
    return FolderHandle();
}

bool FolderHandle::list(std::vector<std::string>& names) const {
    return listFolder(fd_, names);
}

bool listFolder(int folder, std::vector<std::string>& names) {
    // The listing reads through a second descriptor of its own, which
    // closedir closes; the folder's own stays open.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    DIR* stream = ::fdopendir(copy);
    if (stream == nullptr) {
        closeKeepingError(copy);
        return false;
    }
    ::rewinddir(stream);
    names.clear();
    int error = 0;
    for (;;) {
        // The end leaves errno alone; a failure sets it.
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(stream);
    errno = error;
    return error == 0;
}

bool FolderHandle::status(EntryStatus& out) const {
    struct stat info;
    if (::fstat(fd_, &info) != 0) return false;
    out = entryStatusOf(info);
    return true;
}

bool FolderHandle::status(std::string_view name, EntryStatus& out) const {
    struct stat info;
    if (::fstatat(fd_, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    out = entryStatusOf(info);
    return true;
}

bool FolderHandle::readLink(std::string_view name, std::string& target) const {
    const std::string native(name);
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(fd_, native.c_str(), text.data(), text.size());
        if (n < 0) return false;
        if (size_t(n) < text.size()) {
            target.assign(text.data(), size_t(n));
            return true;
        }
        text.resize(text.size() * 2);
    }
}

int FolderHandle::openFileForReading(std::string_view name) const {
    return openEntry(fd_, name, O_RDONLY, S_IFREG);
}

int FolderHandle::createFilePrivate(std::string_view name, bool replace) const {
    const std::string native(name);
    constexpr int kNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(fd_, native.c_str(), kNew, 0600);
    if (fd >= 0 || errno != EEXIST || !replace) return fd;
    // What stands there is replaced, never written through: a link goes as
    // a link, and the copy is a new file of this user's own.
    EntryStatus there;
    if (!status(name, there)) return -1;
    if (there.kind == EntryStatus::Folder) {
        errno = EISDIR;
        return -1;
    }
    if (::unlinkat(fd_, native.c_str(), 0) != 0) return -1;
    return ::openat(fd_, native.c_str(), kNew, 0600);
}

bool FolderHandle::makeLink(std::string_view name, std::string_view target) const {
    return ::symlinkat(std::string(target).c_str(), fd_, std::string(name).c_str()) == 0;
}

bool FolderHandle::makeFifo(std::string_view name, uint32_t permissions) const {
    if (::mkfifoat(fd_, std::string(name).c_str(), 0600) != 0) return false;
    // Its bits set through the pipe just made; a failure leaves it private.
    const int fd = openEntry(fd_, name, O_RDONLY, S_IFIFO);
    if (fd >= 0) {
        setPermissionsOf(fd, permissions);
        ::close(fd);
    }
    return true;
}

bool FolderHandle::remove(std::string_view name, bool folder) const {
    return ::unlinkat(fd_, std::string(name).c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

bool FolderHandle::setTimes(std::string_view name, int64_t accessedNs, int64_t modifiedNs) const {
    const struct timespec times[2] = {timespecOfNs(accessedNs), timespecOfNs(modifiedNs)};
    return ::utimensat(fd_, std::string(name).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FolderHandle::setOwnPermissions(uint32_t permissions) const {
    return setPermissionsOf(fd_, permissions);
}

bool FolderHandle::setOwnTimes(int64_t accessedNs, int64_t modifiedNs) const {
    return setTimesOf(fd_, accessedNs, modifiedNs);
}

bool setPermissionsOf(int fd, uint32_t permissions) {
    return ::fchmod(fd, mode_t(permissions & kCopiedPermissionBits)) == 0;
}

bool setMovedPermissionsOf(int fd, const EntryStatus& source) {
    struct stat copy;
    if (::fstat(fd, &copy) != 0) return false;
    uint32_t bits = source.permissions & kCopiedPermissionBits;
    if (copy.st_uid == source.owner) bits |= source.permissions & S_ISUID;
    if (copy.st_gid == source.group) bits |= source.permissions & S_ISGID;
    return ::fchmod(fd, mode_t(bits)) == 0;
}

bool isOwnEntry(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
}

bool setTimesOf(int fd, int64_t accessedNs, int64_t modifiedNs) {
    const struct timespec times[2] = {timespecOfNs(accessedNs), timespecOfNs(modifiedNs)};
    return ::futimens(fd, times) == 0;
}

bool copyOpenFile(int from, int to, const std::atomic<bool>* stop) {
    char buffer[64 * 1024];
    for (;;) {
        if (stop != nullptr && stop->load(std::memory_order_acquire)) {
            errno = ECANCELED;
            return false;
        }
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                if (put == 0) errno = EIO;
                return false;
            }
            done += put;
        }
    }
    // A full disk or a failing device often shows only here.
    return ::fsync(to) == 0;
}

bool closeFile(int fd) {
    return fd < 0 || ::close(fd) == 0;
}

} // namespace zr
