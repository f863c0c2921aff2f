/*
 * Turns what the system says of a path into the program's own records. One route converts a stat
 * the caller already holds into an EntryStatus with nanosecond times; the other asks statx itself
 * and fills a FileInfo with whole seconds. Reading a link's text stands apart from both.
 */
#include "zr/file/native_stat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace zr {

namespace {

uint8_t typeFromMode(uint32_t mode) {
    if (S_ISREG(mode)) return FileInfo::File;
    if (S_ISDIR(mode)) return FileInfo::Directory;
    return FileInfo::Other;
}

bool nameIsHidden(char const* path) {
    // Goes by the last part of the path alone: "/a/.b" is hidden, "/.a/b" is not. A path ending in
    // a slash leaves an empty name, which is not hidden.
    char const* slash = std::strrchr(path, '/');
    char const* name = slash ? slash + 1 : path;
    return name[0] == '.';
}

EntryStatus::Kind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryStatus::File;
    if (S_ISDIR(mode)) return EntryStatus::Folder;
    // Comes up only for a stat taken without following links.
    if (S_ISLNK(mode)) return EntryStatus::Link;
    if (S_ISFIFO(mode)) return EntryStatus::Fifo;
    if (S_ISSOCK(mode)) return EntryStatus::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return EntryStatus::Device;
    return EntryStatus::Other;
}

int64_t nanosecondsOf(const struct timespec& time) {
    return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

EntryStatus entryStatusOf(const struct stat& info) {
    EntryStatus out;
    out.kind = kindOf(info.st_mode);
    // Keeps the set-user, set-group and sticky bits with the access bits and drops the file type:
    // 0100644 becomes 0644.
    out.permissions = uint32_t(info.st_mode & 07777);
    out.owner = uint32_t(info.st_uid);
    out.group = uint32_t(info.st_gid);
    out.identity.device = uint64_t(info.st_dev);
    out.identity.inode = uint64_t(info.st_ino);
    out.size = uint64_t(info.st_size);
    out.accessedNs = nanosecondsOf(info.st_atim);
    out.modifiedNs = nanosecondsOf(info.st_mtim);
    out.changedNs = nanosecondsOf(info.st_ctim);
    return out;
}

struct timespec timespecOfNs(int64_t ns) {
    struct timespec time;
    time.tv_sec = time_t(ns / 1000000000);
    time.tv_nsec = long(ns % 1000000000);
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder, while
    // tv_nsec must lie in 0 to 999999999. For -1 ns, 0 s and -1 ns become -1 s and 999999999 ns.
    if (time.tv_nsec < 0) {
        time.tv_nsec += 1000000000;
        --time.tv_sec;
    }
    return time;
}

FileInfo nativeFileInfo(char const* realPath, bool birthTimeAsCreated) {
    FileInfo info;
    struct statx sx;
    unsigned mask = STATX_BASIC_STATS | (birthTimeAsCreated ? STATX_BTIME : 0);
    // The path itself first, so that a symbolic link is known as one; its
    // record then describes the target, as every caller expects.
    bool link = false;
    int status = statx(AT_FDCWD, realPath, AT_SYMLINK_NOFOLLOW, mask, &sx);
    if (status == 0 && S_ISLNK(sx.stx_mode)) {
        link = true;
        status = statx(AT_FDCWD, realPath, 0, mask, &sx);
    }
    if (status != 0) {
        // A link whose target is gone also ends here as NotFound, from the second statx, with
        // isSymlink not yet set.
        info.type = errno == ENOENT ? FileInfo::NotFound : FileInfo::Error;
        return info;
    }
    info.type = typeFromMode(sx.stx_mode);
    info.isSymlink = link ? 1 : 0;
    info.size = sx.stx_size;
    info.modified = sx.stx_mtime.tv_sec;
    if (!birthTimeAsCreated)
        info.created = sx.stx_ctime.tv_sec;
    else if (sx.stx_mask & STATX_BTIME)
        info.created = sx.stx_btime.tv_sec;
    // File systems without a birth time leave "created" at the last status change.
    else
        info.created = sx.stx_ctime.tv_sec;
    info.isHidden = nameIsHidden(realPath) ? 1 : 0;
    return info;
}

bool nativeReadLink(char const* path, size_t sizeHint, std::string& out) {
    // The spare byte lets a link of exactly sizeHint bytes pass at the first try, since readlink
    // cuts silently and only a result shorter than the buffer is surely whole. A hint of 0 works
    // too, the buffer growing 1, 2, 4 and so on.
    std::string text(sizeHint + 1, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path, text.data(), text.size());
        if (n < 0) return false;
        if (size_t(n) < text.size()) {
            out.assign(text.data(), size_t(n));
            return true;
        }
        // Possibly cut short (the link grew since it was looked at).
        text.resize(text.size() * 2);
    }
}

} // namespace zr
