#include "zr/file/native_stat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr {

namespace {

uint8_t typeFromMode(uint32_t mode) {
    if (S_ISREG(mode)) return FileInfo::File;
    if (S_ISDIR(mode)) return FileInfo::Directory;
    return FileInfo::Other;
}

bool nameIsHidden(char const* path) {
    char const* slash = std::strrchr(path, '/');
    char const* name = slash ? slash + 1 : path;
    return name[0] == '.';
}

} // namespace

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
