#include "zr/file/move_note.h"

#include "qk/string/grapheme.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zr {

namespace {

std::atomic<MoveStepHook> stepHook{nullptr};

constexpr std::string_view kNoteEnd = ".moving";
// A note is written and locked under this ending, and takes its name only
// whole: a note under its name is never half written nor, while its rename
// runs, unlocked.
constexpr std::string_view kPendingEnd = ".noting";
constexpr std::string_view kFormat = "zr move 2";
// Notes of before the claim was noted: read as of a claim never made.
constexpr std::string_view kFirstFormat = "zr move 1";
constexpr std::string_view kClaimWord = "claimed";
// Room left in a file name for the unique part.
constexpr int kMaxBaseBytes = 200;
constexpr unsigned kNameAttempts = 64;
constexpr size_t kMaxNoteBytes = 4096;

constexpr const char* kKindNames[] = {"link", "claim", "folder", "entries"};

std::string folderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string_view leafOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view fittedLeaf(std::string_view leaf) {
    return leaf.substr(0, size_t(qk::grapheme::fitBytes(leaf, kMaxBaseBytes)));
}

bool sameFolder(const std::string& a, const std::string& b) {
    struct stat x, y;
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// A plain name of an entry of the note's own folder: the note never leads
// anywhere else.
bool isPlainLeaf(std::string_view leaf) {
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.size() > 255) return false;
    for (const char c : leaf)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

std::string noteBase(const std::string& folder, std::string_view toLeaf, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    char unique[64];
    std::snprintf(unique, sizeof unique, ".%x-%x-%llx-%x", unsigned(::getpid()), counter.fetch_add(1),
                  static_cast<unsigned long long>(ticks), attempt);
    return folder + "/." + std::string(fittedLeaf(toLeaf)) + unique;
}

// Which entry a name holds: a removed entry's inode may be given to the
// next one made, its birth time (where kept) tells them apart.
struct Identity {
    unsigned long long device = 0, inode = 0;
    bool born = false;
    unsigned long long birthSeconds = 0, birthNanos = 0;
};

bool operator==(const Identity& a, const Identity& b) {
    return a.device == b.device && a.inode == b.inode && a.born == b.born && a.birthSeconds == b.birthSeconds &&
           a.birthNanos == b.birthNanos;
}

bool identityOf(const char* path, Identity& out) {
    struct statx info {};
    if (::statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) != 0) return false;
    out = Identity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, (info.stx_mask & STATX_BTIME) != 0};
    if (out.born) {
        // Kept as its bits: a time before 1970 comes back the same.
        out.birthSeconds = static_cast<unsigned long long>(info.stx_btime.tv_sec);
        out.birthNanos = info.stx_btime.tv_nsec;
    }
    return true;
}

struct Note {
    MoveKind kind = MoveKind::Link;
    std::string to, from;
    // The entry that moves, as it was before the first step.
    unsigned long long device = 0, inode = 0;
    // What the rename made under the new name, once it had made it.
    bool claimed = false;
    Identity claim{};
};

std::string identityText(const struct stat& info) {
    return std::to_string(static_cast<unsigned long long>(info.st_dev)) + " " +
           std::to_string(static_cast<unsigned long long>(info.st_ino));
}

std::string claimText(const Identity& claim) {
    std::string text = std::string(kClaimWord) + " " + std::to_string(claim.device) + " " + std::to_string(claim.inode);
    if (claim.born) text += " " + std::to_string(claim.birthSeconds) + " " + std::to_string(claim.birthNanos);
    return text + "\n";
}

// Numbers in decimal, one blank between them; as many as `out` holds, or
// fewer where `fewest` allows. How many there were, 0 where it is not that.
size_t parseNumbers(std::string_view text, unsigned long long* out, size_t most, size_t fewest) {
    size_t count = 0;
    while (count < most) {
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, out[count]);
        if (error != std::errc() || stop == text.data()) return 0;
        ++count;
        if (stop == end) return count >= fewest ? count : 0;
        if (*stop != ' ') return 0;
        text.remove_prefix(size_t(stop - text.data()) + 1);
    }
    return 0;
}

// "claimed", the device, the inode and, where the file system keeps one,
// the birth time (seconds, nanoseconds).
bool parseClaim(std::string_view line, Note& out) {
    if (!line.starts_with(std::string(kClaimWord) + " ")) return false;
    unsigned long long numbers[4];
    const size_t count = parseNumbers(line.substr(kClaimWord.size() + 1), numbers, 4, 2);
    if (count != 2 && count != 4) return false;
    out.claimed = true;
    out.claim = Identity{numbers[0], numbers[1], count == 4, count == 4 ? numbers[2] : 0, count == 4 ? numbers[3] : 0};
    return true;
}

// "zr move 2", the kind, the new name, the old name (empty where it is in
// another folder), the entry's device and inode; a line each, and a last
// one of the claim once it is made. A note of the first form has none.
bool parseNote(std::string_view text, Note& out) {
    std::string_view lines[5];
    for (std::string_view& line : lines) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;
        line = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    const bool first = lines[0] == kFirstFormat;
    if (!first && lines[0] != kFormat) return false;
    int kind = -1;
    for (int k = 0; k < 4; ++k)
        if (lines[1] == kKindNames[k]) kind = k;
    if (kind < 0 || !isPlainLeaf(lines[2]) || (!lines[3].empty() && !isPlainLeaf(lines[3]))) return false;
    out = Note{MoveKind(kind), std::string(lines[2]), std::string(lines[3])};
    unsigned long long entry[2];
    if (parseNumbers(lines[4], entry, 2, 2) != 2) return false;
    out.device = entry[0];
    out.inode = entry[1];
    if (first || text.empty()) return text.empty();
    // A claim line cut off by the kill: the claim cannot be told.
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return true;
    return end + 1 == text.size() && parseClaim(text.substr(0, end), out);
}

bool isStandIn(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_size == 0 && (info.st_mode & 07777) == kStandInMode;
}

// Whether `path` holds what the rename made there itself.
bool holdsClaim(const std::string& path, const Note& note) {
    Identity now;
    return note.claimed && identityOf(path.c_str(), now) && now == note.claim;
}

bool isEntryOf(const struct stat& info, const Note& note) {
    return static_cast<unsigned long long>(info.st_dev) == note.device &&
           static_cast<unsigned long long>(info.st_ino) == note.inode;
}

// The links of the file as the file system has them now: FUSE keeps each
// name's count apart, and one name's does not drop when another is unlinked.
unsigned linkCountNow(const std::string& path) {
    struct statx now {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_NLINK, &now) != 0) return 0;
    return now.stx_nlink;
}

CutMove::End settleLink(const std::string& folder, const Note& note, bool claimHeld) {
    // Not the link the rename made: the name is someone else's.
    if (!claimHeld) return CutMove::End::Undone;
    if (note.from.empty()) {
        // Its old name is in another folder: the second link goes from here.
        const std::string path = folder + "/" + note.to;
        const unsigned links = linkCountNow(path);
        if (links == 1) return CutMove::End::Whole;
        return links > 1 && ::unlink(path.c_str()) == 0 ? CutMove::End::Undone : CutMove::End::Left;
    }
    const std::string from = folder + "/" + note.from;
    struct stat source;
    if (::lstat(from.c_str(), &source) != 0 || !isEntryOf(source, note)) return CutMove::End::Whole;
    // Both names hold the file: the rename is whole once the old one goes,
    // as where it had come in one step.
    return ::unlink(from.c_str()) == 0 ? CutMove::End::Whole : CutMove::End::Left;
}

// Puts one rename right from where it stopped: what it made under the new
// name goes while the old name still holds the entry (a stand-in or an
// empty folder; the moved entries go back). Of a file under both names the
// old one goes, as the rename had meant, or the new one where the old is in
// another folder, which the note does not lead to. Only the entry the
// claim made, by its identity, is ever touched under the new name.
CutMove::End settle(const std::string& folder, const Note& note) {
    const std::string to = folder + "/" + note.to;
    struct stat target;
    if (::lstat(to.c_str(), &target) != 0) return CutMove::End::Undone;
    // Stopped before its claim, or the claim failed on a name already
    // taken: nothing moved, and what is there is not the rename's.
    if (!note.claimed) return CutMove::End::Undone;
    const bool claimHeld = holdsClaim(to, note);
    if (note.kind == MoveKind::Claim) {
        if (!claimHeld || !isStandIn(target)) return CutMove::End::Whole;
        return ::unlink(to.c_str()) == 0 ? CutMove::End::Undone : CutMove::End::Left;
    }
    if (note.kind == MoveKind::Link) return settleLink(folder, note, claimHeld);
    // Without the old name nothing tells a claimed folder from the one it became.
    if (note.from.empty()) return CutMove::End::Left;
    const std::string from = folder + "/" + note.from;
    struct stat source;
    if (::lstat(from.c_str(), &source) != 0) return CutMove::End::Whole;
    if (!claimHeld || !S_ISDIR(target.st_mode) || !S_ISDIR(source.st_mode)) return CutMove::End::Left;
    if (note.kind == MoveKind::FolderClaim)
        return ::rmdir(to.c_str()) == 0 ? CutMove::End::Undone : CutMove::End::Left;
    return mergeFolderInto(to, from) ? CutMove::End::Undone : CutMove::End::Left;
}

void settleLocked(const std::string& folder, const std::string& name, int fd, bool own, std::vector<CutMove>& out) {
    const std::string path = folder + "/" + name;
    // A rename starts only once its note has its name.
    if (name.ends_with(kPendingEnd)) {
        if (own) ::unlink(path.c_str());
        return;
    }
    char text[kMaxNoteBytes];
    const ssize_t read = ::read(fd, text, sizeof text);
    Note note;
    // Of no rename of this version: left as it is.
    if (read <= 0 || !parseNote(std::string_view(text, size_t(read)), note)) return;
    if (!name.starts_with("." + std::string(fittedLeaf(note.to)) + ".")) return;
    const CutMove::End end = own ? settle(folder, note) : CutMove::End::Theirs;
    if (end == CutMove::End::Undone || end == CutMove::End::Whole) ::unlink(path.c_str());
    out.push_back({note.to, note.from, end});
}

// One note of the folder; nothing added where a rename still runs (its
// lock is held) or a note is only being made.
void settleNote(const std::string& folder, const std::string& name, std::vector<CutMove>& out) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    const bool file = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool own = file && info.st_uid == ::geteuid();
    // Held by the rename, or by another program putting it right now.
    if (!file || ::flock(fd, (own ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    // Kept locked until the note goes: no other program acts on it meanwhile.
    settleLocked(folder, name, fd, own, out);
    ::close(fd);
}

} // namespace

void setMoveStepHook(MoveStepHook hook) {
    stepHook.store(hook);
}

bool isMoveNoteName(std::string_view name) {
    return name.size() > 1 && name.front() == '.' && (name.ends_with(kNoteEnd) || name.ends_with(kPendingEnd));
}

bool MoveNote::open(MoveKind kind, const char* from, const char* to) {
    const std::string folder = folderOf(to);
    const std::string_view toLeaf = leafOf(to);
    const bool beside = sameFolder(folderOf(from), folder);
    struct stat entry;
    if (::lstat(from, &entry) != 0) return false;
    const std::string text = std::string(kFormat) + "\n" + kKindNames[int(kind)] + "\n" + std::string(toLeaf) + "\n" +
                             (beside ? std::string(leafOf(from)) : std::string()) + "\n" + identityText(entry) + "\n";
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string base = noteBase(folder, toLeaf, attempt);
        const std::string pending = base + std::string(kPendingEnd);
        // Readable by the folder's other users, whose programs then see by
        // its lock whether it still runs.
        fd_ = ::open(pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ < 0 && errno == EEXIST) continue;
        if (fd_ < 0) return false;
        path_ = base + std::string(kNoteEnd);
        // A rename, as a FUSE file system may give a second link an inode
        // (and so a lock) of its own.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && writeAll(fd_, text) && ::rename(pending.c_str(), path_.c_str()) == 0)
            return true;
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        ::unlink(pending.c_str());
        errno = error;
        return false;
    }
    errno = EEXIST;
    return false;
}

bool MoveNote::claimed(const char* path) {
    Identity claim{};
    if (!identityOf(path, claim)) return false;
    if (!writeAll(fd_, claimText(claim)) || ::fsync(fd_) != 0) return false;
    step(MoveStep::Claimed);
    return true;
}

void MoveNote::step(MoveStep step) const {
    if (const MoveStepHook hook = stepHook.load()) hook(step);
}

void MoveNote::close() {
    if (fd_ < 0) return;
    // Removed while locked, so that no one takes it for a rename cut short;
    // FUSE keeps an open file's removed name hidden only until the close.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

std::vector<CutMove> settleCutMoves(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (isMoveNoteName(entry->d_name)) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::vector<CutMove> out;
    for (const std::string& name : names) settleNote(folder, name, out);
    return out;
}

bool makeFolderWithMode(const std::string& path, unsigned mode) {
    const mode_t bits = mode_t(mode) & 07777;
    if (::mkdir(path.c_str(), bits) != 0) return false;
    struct stat made;
    if (::lstat(path.c_str(), &made) == 0 && (made.st_mode & 07777) != bits) ::chmod(path.c_str(), bits);
    return true;
}

bool mergeFolderInto(const std::string& from, const std::string& to, const MoveNote* note) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(from.c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string a = from + "/" + name, b = to + "/" + name;
        if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) != 0) {
            const int error = errno;
            struct stat inner, there;
            const bool folder = ::lstat(a.c_str(), &inner) == 0 && S_ISDIR(inner.st_mode);
            // A folder in both (one half moved before), or one that cannot move whole.
            const bool merge = folder && ((error == EEXIST && ::lstat(b.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) ||
                                          (error == EXDEV && makeFolderWithMode(b, inner.st_mode)));
            if (!merge || !mergeFolderInto(a, b, note)) {
                if (!merge) errno = error;
                return false;
            }
        }
        if (note != nullptr) note->step(MoveStep::EntryMoved);
    }
    return ::rmdir(from.c_str()) == 0;
}

} // namespace zr
