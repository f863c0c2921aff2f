#include "zr/file/replace_file.h"

#include "zr/file/move_note.h"
#include "zr/file/native_stat.h"
#include "zr/file/scratch_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr {

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;

std::string_view folderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

const char* stepText(ReplaceFileStep step) {
    switch (step) {
    case ReplaceFileStep::Resolve: return "finding the file";
    case ReplaceFileStep::Create: return "creating the new file";
    case ReplaceFileStep::Write: return "writing";
    case ReplaceFileStep::Sync: return "syncing";
    case ReplaceFileStep::Close: return "closing";
    case ReplaceFileStep::Rename: return "replacing the old file";
    case ReplaceFileStep::None: break;
    }
    return "";
}

ReplaceFileResult failed(ReplaceFileStep step, int error) {
    return ReplaceFileResult{step, error != 0 ? error : EIO};
}

} // namespace

std::string ReplaceFileResult::reason() const {
    if (ok()) return {};
    return std::string(stepText(failedStep)) + ": " + why();
}

std::string ReplaceFileResult::why() const {
    if (ok()) return {};
    return refusal != nullptr ? std::string(refusal) : std::string(std::strerror(error));
}

namespace {

ReplaceFileResult refused(int error, const char* words) {
    return ReplaceFileResult{ReplaceFileStep::Resolve, error, words};
}

// What a save refuses to replace, reached by its own name or at the end of
// a chain of links; nothing for a regular file.
ReplaceFileResult refusalOfKind(mode_t mode, bool throughLink) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode))
        return refused(EISDIR, throughLink ? "it is a link to a folder" : "a folder is in its place");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return refused(EINVAL, throughLink ? "it is a link to a device" : "a device is in its place");
    if (S_ISFIFO(mode))
        return refused(EINVAL, throughLink ? "it is a link to a pipe" : "a pipe is in its place");
    return refused(EINVAL, throughLink ? "it is a link to something that is no file"
                                       : "something that is no file is in its place");
}

bool othersMayWrite(const struct stat& folder) {
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Whether a save goes where the link leads: a link of this user's own, or
// one the system put in a folder that only this user or the system can
// write. Anyone else's link may have been put there to aim this user's save
// at one of their files.
bool linkIsTrusted(const struct stat& link, std::string_view linkPath) {
    const uid_t self = ::geteuid();
    if (link.st_uid == self) return true;
    if (link.st_uid != 0) return false;
    const std::string folder(folderOf(linkPath));
    struct stat holder;
    if (::stat(folder.empty() ? "." : folder.c_str(), &holder) != 0) return false;
    return !othersMayWrite(holder) && (holder.st_uid == self || holder.st_uid == 0);
}

} // namespace

ReplaceFileResult resolveSaveTarget(std::string_view path, std::string& out) {
    if (path.empty()) return failed(ReplaceFileStep::Resolve, ENOENT);
    std::string current(path);
    bool throughLink = false;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0) {
            // Not there yet: a new file, or a link whose target is still to be made.
            if (errno != ENOENT) return failed(ReplaceFileStep::Resolve, errno);
            out = std::move(current);
            return {};
        }
        if (!S_ISLNK(info.st_mode)) {
            if (ReplaceFileResult kind = refusalOfKind(info.st_mode, throughLink); !kind) return kind;
            if (throughLink && info.st_uid != ::geteuid())
                return refused(EPERM, "it is a link to another user's file");
            out = std::move(current);
            return {};
        }
        if (!linkIsTrusted(info, current)) return refused(EPERM, "it is a link that another user put there");
        std::string target;
        if (!nativeReadLink(current.c_str(), size_t(info.st_size), target))
            return failed(ReplaceFileStep::Resolve, errno);
        if (target.empty()) return failed(ReplaceFileStep::Resolve, ENOENT);
        if (target.front() != '/') {
            const std::string_view folder = folderOf(current);
            if (!folder.empty()) target = std::string(folder) + (folder.back() == '/' ? "" : "/") + target;
        }
        current = std::move(target);
        throughLink = true;
    }
    return failed(ReplaceFileStep::Resolve, ELOOP);
}

ReplaceFileResult checkReplaceable(const std::string& target) {
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0) return {};
    // A link put there since the target was found is replaced as a link.
    if (S_ISLNK(info.st_mode)) return {};
    return refusalOfKind(info.st_mode, false);
}

namespace {

ReplaceFileResult abandoned(ScratchFile& scratch, ReplaceFileStep step, int error) {
    scratch.abandon();
    return failed(step, error);
}

ReplaceFileResult openScratch(std::string_view target, mode_t mode, ScratchFile& out) {
    if (out.open(AT_FDCWD, target, mode)) return {};
    return failed(ReplaceFileStep::Create, errno);
}

// Writes, syncs and closes the scratch file; on failure it is gone.
ReplaceFileResult fillScratch(ScratchFile& scratch, std::string_view bytes) {
    if (!writeAll(scratch.fd(), bytes)) return abandoned(scratch, ReplaceFileStep::Write, errno);
    if (::fsync(scratch.fd()) != 0) return abandoned(scratch, ReplaceFileStep::Sync, errno);
    if (!scratch.close()) return abandoned(scratch, ReplaceFileStep::Close, errno);
    return {};
}

// The rename lasts through a crash only once the folder is synced; the
// file is saved either way, so a folder that cannot sync fails nothing.
void syncFolderOf(std::string_view target) {
    const std::string folder(folderOf(target));
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

} // namespace

ReplaceFileResult replaceFile(std::string_view path, std::string_view bytes) {
    std::string target;
    if (ReplaceFileResult found = resolveSaveTarget(path, target); !found) return found;

    // Anything but a regular file there was refused above.
    struct stat old;
    const bool existed = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A new file gets what the process's umask leaves of the usual bits.
    const mode_t mode = existed ? (old.st_mode & 07777) : 0666;

    ScratchFile scratch;
    if (ReplaceFileResult opened = openScratch(target, mode, scratch); !opened) return opened;
    if (existed) {
        // The umask took bits the old file had; ownership is kept where the
        // system lets us (a user saving their own file changes nothing).
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            const int kept = ::fchown(scratch.fd(), old.st_uid, old.st_gid);
            (void)kept;
        }
        if (::fchmod(scratch.fd(), mode) != 0) return abandoned(scratch, ReplaceFileStep::Create, errno);
    }
    if (ReplaceFileResult filled = fillScratch(scratch, bytes); !filled) return filled;
    // Never renamed over something put there meanwhile that is no file.
    if (ReplaceFileResult still = checkReplaceable(target); !still) {
        scratch.abandon();
        return still;
    }
    if (::rename(scratch.name().c_str(), target.c_str()) != 0) return abandoned(scratch, ReplaceFileStep::Rename, errno);
    syncFolderOf(target);
    return {};
}

ReplaceFileResult createFile(std::string_view path, std::string_view bytes) {
    if (path.empty()) return failed(ReplaceFileStep::Resolve, ENOENT);
    const std::string target(path);
    ScratchFile scratch;
    if (ReplaceFileResult opened = openScratch(target, 0666, scratch); !opened) return opened;
    if (ReplaceFileResult filled = fillScratch(scratch, bytes); !filled) return filled;
    if (!renameWithoutReplacing(scratch.name().c_str(), target.c_str()))
        return abandoned(scratch, ReplaceFileStep::Rename, errno);
    syncFolderOf(target);
    return {};
}

ReplaceFileResult saveFile(std::string_view path, std::string_view bytes, SaveMode mode) {
    return mode == SaveMode::NewName ? createFile(path, bytes) : replaceFile(path, bytes);
}

namespace {

// Makes the entry under the new name while it is free, the record told
// first: a stand-in of no permissions, which no file that is meant to be
// kept has (a folder's gets its mode once its identity is recorded). A
// name taken meanwhile fails with EEXIST, and the record says that what
// stands there is not ours.
bool makeStandIn(const char* to, bool folder, MoveNote& note) {
    if (!note.making(to)) return false;
    bool made = false;
    if (folder) {
        made = makeFolderWithMode(to, kStandInMode);
    } else {
        const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kStandInMode);
        made = fd >= 0;
        if (made) ::close(fd);
    }
    if (!made) {
        note.refused();
        return false;
    }
    note.step(MoveStep::Made);
    return true;
}

// The stand-in's identity into the record, then a folder's mode, the old
// one's; the stand-in goes where either fails.
bool claimStandIn(const char* to, bool folder, unsigned mode, MoveNote& note) {
    if (note.claimed(to) && (!folder || ::chmod(to, mode_t(mode) & 07777) == 0)) {
        note.step(MoveStep::Claimed);
        return true;
    }
    const int error = errno;
    if (folder) ::rmdir(to);
    else ::unlink(to);
    errno = error;
    return false;
}

// The new name claimed first by a stand-in, then replaced by the rename. A
// folder replaces only an empty folder, so one that something was put into
// meanwhile fails the rename instead.
bool renameOntoClaim(const char* from, const char* to, const struct stat& source, MoveNote& note) {
    const bool folder = S_ISDIR(source.st_mode);
    if (!makeStandIn(to, folder, note) || !claimStandIn(to, folder, source.st_mode, note)) return false;
    if (::rename(from, to) == 0) return true;
    const int error = errno;
    if (folder) ::rmdir(to);
    else ::unlink(to);
    errno = error == ENOTEMPTY ? EEXIST : error;
    return false;
}

// A folder that cannot move whole (an overlay's folder of its lower layer
// answers EXDEV): a folder made under the new name while it is free, with
// the old one's mode, takes its entries one by one, folders among them the
// same way where they must, and the old folder goes once empty. On a
// failure what moved goes back.
bool moveByEntries(const std::string& from, const std::string& to, MoveNote& note) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0 || !makeStandIn(to.c_str(), true, note) ||
        !claimStandIn(to.c_str(), true, st.st_mode, note))
        return false;
    if (mergeFolderInto(from, to, &note)) return true;
    const int error = errno;
    mergeFolderInto(to, from);
    errno = error;
    return false;
}

// Whether the folder `to` goes into is on the file system of `from`: an
// EXDEV between the two then comes from that file system itself (an
// overlay), not from a move from one file system to another, which the
// callers copy with checks of their own.
bool onOneFileSystem(const struct stat& from, const char* to) {
    const std::string target(to);
    const size_t slash = target.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    struct stat folder;
    return ::stat(parent.c_str(), &folder) == 0 && folder.st_dev == from.st_dev;
}

bool linkThenUnlink(const char* from, const char* to, MoveNote& note) {
    if (!note.making(to)) return false;
    if (::link(from, to) != 0) {
        note.refused();
        return false;
    }
    note.step(MoveStep::Made);
    const bool claimed = note.claimed(to);
    if (claimed) note.step(MoveStep::Claimed);
    if (claimed && ::unlink(from) == 0) return true;
    const int error = errno;
    ::unlink(to);
    errno = error;
    return false;
}

// A rename of several steps, with a note beside the new name from before
// the first until after the last (errno as the steps left it).
template <class Steps>
bool renameInSteps(MoveKind kind, const char* from, const char* to, const Steps& steps) {
    MoveNote note;
    if (!note.open(kind, from, to)) return false;
    note.step(MoveStep::Noted);
    const bool done = steps(note);
    const int error = errno;
    note.step(done ? MoveStep::Moved : MoveStep::Failed);
    note.close();
    errno = error;
    return done;
}

} // namespace

bool renameWithoutReplacing(const char* from, const char* to) {
    forgetRecordRefusal();
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    struct stat st;
    if (errno == EXDEV) {
        if (::lstat(from, &st) != 0 || !S_ISDIR(st.st_mode) || !onOneFileSystem(st, to)) {
            errno = EXDEV;
            return false;
        }
        return renameInSteps(MoveKind::Entries, from, to,
                             [&](MoveNote& note) { return moveByEntries(from, to, note); });
    }
    // FUSE and some network file systems answer EINVAL for the flag.
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::lstat(from, &st) != 0) return false;
    const auto ontoClaim = [&](MoveNote& note) { return renameOntoClaim(from, to, st, note); };
    if (S_ISDIR(st.st_mode)) return renameInSteps(MoveKind::FolderClaim, from, to, ontoClaim);
    // A hard link fails on an existing name just as atomically, and leaves
    // no stand-in under the name meanwhile; where there are none, the claim.
    if (renameInSteps(MoveKind::Link, from, to, [&](MoveNote& note) { return linkThenUnlink(from, to, note); }))
        return true;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return false;
    return renameInSteps(MoveKind::Claim, from, to, ontoClaim);
}

std::string renameFailureText(int error) {
    return recordRefusal().empty() ? std::string(std::strerror(error)) : recordRefusal();
}

} // namespace zr
