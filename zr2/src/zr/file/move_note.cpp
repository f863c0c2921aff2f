#include "zr/file/move_note.h"

#include "qk/string/grapheme.h"
#include "zr/file/entry_identity.h"
#include "zr/file/entry_name.h"
#include "zr/file/rename_records.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr {

namespace {

std::atomic<MoveStepHook> stepHook{nullptr};

constexpr std::string_view kNoteEnd = ".moving";
// A note or a record is written and locked under this ending, and takes
// its name only whole: under its name it is never half written nor, while
// its rename runs, unlocked.
constexpr std::string_view kPendingEnd = ".noting";
constexpr std::string_view kRecordEnd = ".rename";
// The note's form: the rename's kind and names, for other users' programs.
constexpr std::string_view kNoteFormat = "zr move 3";
// Notes of earlier versions, still read for what they tell of another
// user's rename.
constexpr std::string_view kOlderNoteFormats[] = {"zr move 1", "zr move 2"};
constexpr std::string_view kRecordFormat = "zr rename 2";
// Records of the first form name no path, and tell nothing before the claim.
constexpr std::string_view kFirstRecordFormat = "zr rename 1";
constexpr std::string_view kMakingLine = "making";
constexpr std::string_view kClaimWord = "claimed ";
constexpr std::string_view kRefusedLine = "refused";
// Room left in a file name for the unique part.
constexpr int kMaxBaseBytes = 200;
constexpr unsigned kNameAttempts = 64;
constexpr size_t kMaxRecordBytes = 4096;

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

// ".<pid>-<count>-<ticks>-<attempt>" in hex: no other rename makes it.
std::string uniquePart(unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    char unique[64];
    std::snprintf(unique, sizeof unique, ".%x-%x-%llx-%x", unsigned(::getpid()), counter.fetch_add(1),
                  static_cast<unsigned long long>(ticks), attempt);
    return unique;
}

void closeKeepingError(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

// Names go into a record a line each: a line feed in one (or the escape
// itself) is written escaped.
std::string escapedName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

bool unescapeName(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size() || (text[i] != '\\' && text[i] != 'n')) return false;
        out += text[i] == 'n' ? '\n' : '\\';
    }
    return true;
}

// Splits off the first `count` lines; false where there are fewer.
bool takeLines(std::string_view& text, std::string_view* lines, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;
        lines[i] = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    return true;
}

int kindOf(std::string_view name) {
    for (int k = 0; k < 4; ++k)
        if (name == kKindNames[k]) return k;
    return -1;
}

// What this user's program wrote of its own rename, where no one else can
// write: the only thing a rename cut short is put right from.
struct Record {
    MoveKind kind = MoveKind::Link;
    EntryIdentity folder; // the folder of the new name
    std::string to, from; // from is empty where the old name is in another folder
    EntryIdentity source; // the entry that moves, as it was before the first step
    std::string note;     // the note's name beside the new one
    EntryIdentity noteIdentity;
    std::string path;     // the folder's path when the rename began
    // The rename was about to make its entry under the new name, free then.
    bool making = false;
    // The call that makes it failed: nothing under the new name is ours.
    bool refused = false;
    // What the rename made under the new name, once it had made it.
    bool claimed = false;
    EntryIdentity claim;
    // Of the first form, which had no making line: written just before
    // the making all the same, so one without a claim may have made it.
    bool firstForm = false;

    bool mayHaveMade() const { return firstForm || (making && !refused); }
};

std::string recordText(const Record& r) {
    return std::string(kRecordFormat) + "\n" + kKindNames[int(r.kind)] + "\n" + identityText(r.folder) + "\n" +
           escapedName(r.to) + "\n" + escapedName(r.from) + "\n" + identityText(r.source) + "\n" +
           escapedName(r.note) + "\n" + identityText(r.noteIdentity) + "\n" + escapedName(r.path) + "\n";
}

// The lines after the first ones, each as the rename came to it: the
// making, then the claim or the refusal. A line that the kill cut off is
// one never written.
bool parseSteps(std::string_view text, bool first, Record& out) {
    for (size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
        const std::string_view line = text.substr(0, end);
        if (!first && !out.making && line == kMakingLine)
            out.making = true;
        else if ((first || out.making) && !out.claimed && !out.refused && line.starts_with(kClaimWord))
            out.claimed = parseIdentity(line.substr(kClaimWord.size()), out.claim);
        else if (out.making && !out.claimed && line == kRefusedLine)
            out.refused = true;
        else
            return false;
        if (!out.making && !out.claimed) return false;
    }
    return true;
}

// The lines recordText writes, then the steps'.
bool parseRecord(std::string_view text, Record& out) {
    std::string_view lines[9];
    if (!takeLines(text, lines, 1)) return false;
    const bool first = lines[0] == kFirstRecordFormat;
    if (!first && lines[0] != kRecordFormat) return false;
    if (!takeLines(text, lines + 1, first ? 7 : 8)) return false;
    const int kind = kindOf(lines[1]);
    if (kind < 0 || !parseIdentity(lines[2], out.folder) || !unescapeName(lines[3], out.to) ||
        !unescapeName(lines[4], out.from) || !parseIdentity(lines[5], out.source) ||
        !unescapeName(lines[6], out.note) || !parseIdentity(lines[7], out.noteIdentity) ||
        (!first && !unescapeName(lines[8], out.path)))
        return false;
    out.kind = MoveKind(kind);
    out.firstForm = first;
    // Plain names of the folder's own entries: a record leads nowhere else.
    if (!isPlainEntryName(out.to) || (!out.from.empty() && !isPlainEntryName(out.from)) || !isPlainEntryName(out.note))
        return false;
    return parseSteps(text, first, out);
}

// What a note tells other users' programs of a rename: its names.
bool parseNote(std::string_view text, CutMove& out) {
    std::string_view lines[4];
    if (!takeLines(text, lines, 4)) return false;
    bool known = lines[0] == kNoteFormat;
    for (const std::string_view older : kOlderNoteFormats) known = known || lines[0] == older;
    if (!known || kindOf(lines[1]) < 0 || !isPlainEntryName(lines[2]) ||
        (!lines[3].empty() && !isPlainEntryName(lines[3])))
        return false;
    out = CutMove{std::string(lines[2]), std::string(lines[3]), CutMove::End::Theirs};
    return true;
}

// Makes `name` in `folder` holding `text`, locked and whole: written under
// `pending` first, which a clean-up takes for a rename never started.
// `made` hears the file's identity before anything is written. The open
// file, or -1 with errno set and nothing left behind.
template <class Made>
int makeLockedFile(int folder, const std::string& pending, const std::string& name, mode_t mode,
                   const std::string& text, const Made& made) {
    const int fd = ::openat(folder, pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    EntryIdentity identity;
    // A rename, not a link: a FUSE file system may give a second link an
    // inode (and so a lock) of its own.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && identityOf(fd, identity) && made(identity) && writeAll(fd, text) &&
        ::renameat(folder, pending.c_str(), folder, name.c_str()) == 0)
        return fd;
    closeKeepingError(fd);
    const int error = errno;
    ::unlinkat(folder, pending.c_str(), 0);
    errno = error;
    return -1;
}

std::string pendingNoteName(const std::string& note) {
    return note.substr(0, note.size() - kNoteEnd.size()) + std::string(kPendingEnd);
}

bool holds(int folder, const std::string& name, const EntryIdentity& identity) {
    EntryIdentity now;
    return identityAt(folder, name.c_str(), now) && now == identity;
}

// Where the note the rename made is still in the folder, under its name or
// its pending one.
bool holdsNote(int folder, const Record& r) {
    return holds(folder, r.note, r.noteIdentity) || holds(folder, pendingNoteName(r.note), r.noteIdentity);
}

// The same folder by device and inode: an overlay gives a folder a new
// birth time when it copies it up to take a change.
bool holdsFolder(int folder, const std::string& name, const EntryIdentity& identity) {
    EntryIdentity now;
    return identityAt(folder, name.c_str(), now) && now.sameNumbers(identity);
}

// The note goes where it still is the one the rename made.
void removeNote(int folder, const std::string& name, const EntryIdentity& identity) {
    if (holds(folder, name, identity)) ::unlinkat(folder, name.c_str(), 0);
}

bool isStandIn(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_size == 0 && (info.st_mode & 07777) == kStandInMode;
}

// Whether the entry under the new name is the one the rename made where
// the kill came before its identity was recorded: the name was free when
// the record said it would be made, and what has it is a stand-in of no
// permissions (a folder's may have the set-group bit its parent gave it;
// one with entries fails its removal), empty, this user's own: no one else
// can make one so, and no one keeps such an entry.
bool madeByRename(int folder, const Record& r) {
    struct stat info;
    if (::fstatat(folder, r.to.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != ::geteuid()) return false;
    if (r.kind != MoveKind::Claim) return S_ISDIR(info.st_mode) && (info.st_mode & 05777) == kStandInMode;
    return isStandIn(info) && info.st_nlink == 1;
}

// The links of the file as the file system has them now: FUSE keeps each
// name's count apart, and one name's does not drop when another is unlinked.
unsigned linkCountNow(int folder, const std::string& name) {
    struct statx now {};
    if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_NLINK, &now) != 0) return 0;
    return now.stx_nlink;
}

bool makeFolderAt(int folder, const char* name, unsigned mode) {
    const mode_t bits = mode_t(mode) & 07777;
    if (::mkdirat(folder, name, bits) != 0) return false;
    struct stat made;
    if (::fstatat(folder, name, &made, AT_SYMLINK_NOFOLLOW) == 0 && (made.st_mode & 07777) != bits)
        ::fchmodat(folder, name, bits, 0);
    return true;
}

int openFolderAt(int folder, const char* name, bool follow) {
    return ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
}

bool namesIn(int folder, std::vector<std::string>& names) {
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (dir == nullptr) {
        if (copy >= 0) ::close(copy);
        return false;
    }
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    return true;
}

// Every entry of the open folder `from` into the open folder `to`, as
// mergeFolderInto does; `from` itself stays, empty once all went.
bool mergeEntries(int from, int to, const MoveNote* note) {
    std::vector<std::string> names;
    if (!namesIn(from, names)) return false;
    for (const std::string& name : names) {
        const char* leaf = name.c_str();
        if (::renameat2(from, leaf, to, leaf, RENAME_NOREPLACE) != 0) {
            const int error = errno;
            struct stat inner, there;
            const bool folder = ::fstatat(from, leaf, &inner, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(inner.st_mode);
            // A folder in both (one half moved before), or one that cannot move whole.
            const bool merge =
                folder && ((error == EEXIST && ::fstatat(to, leaf, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISDIR(there.st_mode)) ||
                           (error == EXDEV && makeFolderAt(to, leaf, inner.st_mode)));
            if (!merge) {
                errno = error;
                return false;
            }
            const int a = openFolderAt(from, leaf, false), b = openFolderAt(to, leaf, false);
            const bool merged = a >= 0 && b >= 0 && mergeEntries(a, b, note);
            if (a >= 0) closeKeepingError(a);
            if (b >= 0) closeKeepingError(b);
            if (!merged || ::unlinkat(from, leaf, AT_REMOVEDIR) != 0) return false;
        }
        if (note != nullptr) note->step(MoveStep::EntryMoved);
    }
    return true;
}

// The moved entries back into the old folder, which the rename had made
// its claim on; each of the two the one the record names.
bool mergeBack(int folder, const Record& r) {
    const int claim = openFolderAt(folder, r.to.c_str(), false), source = openFolderAt(folder, r.from.c_str(), false);
    EntryIdentity a, b;
    const bool merged = claim >= 0 && source >= 0 && identityOf(claim, a) && a == r.claim && identityOf(source, b) &&
                        b.sameNumbers(r.source) && mergeEntries(claim, source, nullptr);
    if (claim >= 0) closeKeepingError(claim);
    if (source >= 0) closeKeepingError(source);
    return merged && ::unlinkat(folder, r.to.c_str(), AT_REMOVEDIR) == 0;
}

// `sure`: the folder is the one the record was written for; where it may
// be another of its numbers, no name of a file goes.
CutMove::End settleLink(int folder, const Record& r, bool claimHeld, bool sure) {
    // Not the link the rename made: the name is someone else's.
    if (!claimHeld) return CutMove::End::Undone;
    if (r.from.empty()) {
        // Its old name is in another folder: the second link goes from here.
        const unsigned links = linkCountNow(folder, r.to);
        if (links == 1) return CutMove::End::Whole;
        return sure && links > 1 && ::unlinkat(folder, r.to.c_str(), 0) == 0 ? CutMove::End::Undone
                                                                              : CutMove::End::Left;
    }
    if (!holds(folder, r.from, r.source)) return CutMove::End::Whole;
    // Both names hold the file: the rename is whole once the old one goes,
    // as where it had come in one step.
    return sure && ::unlinkat(folder, r.from.c_str(), 0) == 0 ? CutMove::End::Whole : CutMove::End::Left;
}

// Puts one rename right from where it stopped: what it made under the new
// name goes while the old name still holds the entry (a stand-in or an
// empty folder; the moved entries go back). Of a file under both names the
// old one goes, as the rename had meant, or the new one where the old is in
// another folder. Only entries of the identities the record gives are
// touched, and only in the open folder it names.
// Killed after the making and before the record had the identity of what
// it made: nothing moved yet. A second link of the file that moves is the
// rename's, or one that makes the new name hold the file all the same; a
// stand-in goes only where it can be no one else's.
CutMove::End settleMade(int folder, const Record& r, bool sure) {
    if (r.kind == MoveKind::Link) return settleLink(folder, r, holds(folder, r.to, r.source), sure);
    if (!madeByRename(folder, r)) return CutMove::End::Undone;
    const int flags = r.kind == MoveKind::Claim ? 0 : AT_REMOVEDIR;
    return ::unlinkat(folder, r.to.c_str(), flags) == 0 ? CutMove::End::Undone : CutMove::End::Left;
}

CutMove::End settle(int folder, const Record& r, bool sure) {
    struct stat target;
    if (::fstatat(folder, r.to.c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0) return CutMove::End::Undone;
    // Stopped before its making, or the making failed on a name already
    // taken: nothing moved, and what is there is not the rename's.
    if (!r.claimed) return r.mayHaveMade() ? settleMade(folder, r, sure) : CutMove::End::Undone;
    const bool claimHeld = holds(folder, r.to, r.claim);
    if (r.kind == MoveKind::Claim) {
        if (!claimHeld || !isStandIn(target)) return CutMove::End::Whole;
        return ::unlinkat(folder, r.to.c_str(), 0) == 0 ? CutMove::End::Undone : CutMove::End::Left;
    }
    if (r.kind == MoveKind::Link) return settleLink(folder, r, claimHeld, sure);
    // Without the old name nothing tells a claimed folder from the one it became.
    if (r.from.empty()) return CutMove::End::Left;
    struct stat source;
    if (::fstatat(folder, r.from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) return CutMove::End::Whole;
    if (!claimHeld || !S_ISDIR(target.st_mode) || !S_ISDIR(source.st_mode) || !holdsFolder(folder, r.from, r.source))
        return CutMove::End::Left;
    if (r.kind == MoveKind::FolderClaim)
        return ::unlinkat(folder, r.to.c_str(), AT_REMOVEDIR) == 0 ? CutMove::End::Undone : CutMove::End::Left;
    return sure && mergeBack(folder, r) ? CutMove::End::Undone : CutMove::End::Left;
}

// One record of a rename whose folder is the open `folder` (identity
// `here`); nothing where the rename still runs (its lock is held) or
// another program of this user's puts it right now.
void settleRecord(int folder, const EntryIdentity& here, int records, const std::string& name,
                  std::vector<CutMove>& out) {
    const int fd = ::openat(records, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    // Kept locked until the record goes: no other program acts on it meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    // Unlocked while still pending: its rename never started.
    if (name.ends_with(kPendingEnd)) ::unlinkat(records, name.c_str(), 0);
    char text[kMaxRecordBytes];
    const ssize_t read = name.ends_with(kRecordEnd) ? ::read(fd, text, sizeof text) : 0;
    Record r;
    if (read > 0 && parseRecord(std::string_view(text, size_t(read)), r)) {
        const std::string pendingNote = pendingNoteName(r.note);
        // Of a folder that went, whose numbers another one has now.
        if (!(r.folder == here)) {
            ::unlinkat(records, name.c_str(), 0);
        } else {
            // Without birth times only the note the rename made there tells
            // this folder from a later one of its numbers, and another
            // member may have taken it: unsure, only a stand-in goes, which
            // no one else can have made, and the record goes whatever came.
            const bool sure = r.folder.born || holdsNote(folder, r);
            const CutMove::End end = settle(folder, r, sure);
            if (end == CutMove::End::Undone || end == CutMove::End::Whole || !sure) {
                removeNote(folder, r.note, r.noteIdentity);
                removeNote(folder, pendingNote, r.noteIdentity);
                ::unlinkat(records, name.c_str(), 0);
            }
            out.push_back({r.to, r.from, end});
        }
    }
    ::close(fd);
}

// The unique part of a pending note's name, as its record's name has it:
// "<pid>-<count>-<ticks>-<attempt>"; empty where the name has none.
std::string_view uniqueOfNote(std::string_view name) {
    name.remove_suffix(kPendingEnd.size());
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    const std::string_view unique = name.substr(dot + 1);
    if (unique.empty() || unique.find_first_not_of("0123456789abcdef-") != std::string_view::npos ||
        std::count(unique.begin(), unique.end(), '-') != 3)
        return {};
    return unique;
}

// Whether one of this user's records, whatever its state, is of the note.
bool backedByRecord(const std::vector<FolderHandle>& records, const std::string& prefix, std::string_view unique) {
    for (const FolderHandle& at : records)
        for (const std::string_view end : {kRecordEnd, kPendingEnd}) {
            const std::string name = prefix + std::string(unique) + std::string(end);
            struct stat info;
            if (::fstatat(at.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return true;
        }
    return false;
}

// Whether the bytes are those of a note, or of one cut off while written.
bool looksLikeNote(std::string_view text) {
    const std::string_view start = "zr move ";
    return text.size() <= start.size() ? start.starts_with(text) : text.starts_with(start);
}

// This user's own note, still under its pending name, that no record
// backs and no rename holds: its rename was killed before it made its
// record, and never started. Known by more than its name: a regular file
// of one link, of this user's, that holds a note or nothing; removed under
// its lock. (A note under its own name without a record is left: it may
// be of an earlier version, which kept none.)
void clearOwnLeftover(int folder, const std::string& name, const std::vector<FolderHandle>& records,
                      const std::string& prefix) {
    if (!name.ends_with(kPendingEnd)) return;
    const std::string_view unique = uniqueOfNote(name);
    if (unique.empty() || backedByRecord(records, prefix, unique)) return;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    char text[kMaxRecordBytes];
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const ssize_t read = ::read(fd, text, sizeof text);
        EntryIdentity opened;
        if (read >= 0 && size_t(read) < sizeof text && looksLikeNote(std::string_view(text, size_t(read))) &&
            identityOf(fd, opened) && holds(folder, name, opened))
            ::unlinkat(folder, name.c_str(), 0);
    }
    ::close(fd);
}

// Another user's note that no running rename holds: their program puts it
// right; this one only says so, and touches nothing.
void tellTheirNote(int folder, const std::string& name, std::vector<CutMove>& out) {
    if (name.ends_with(kPendingEnd)) return;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    char text[kMaxRecordBytes];
    CutMove cut;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid != ::geteuid() &&
        ::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        const ssize_t read = ::read(fd, text, sizeof text);
        if (read > 0 && parseNote(std::string_view(text, size_t(read)), cut) &&
            name.starts_with("." + std::string(fittedLeaf(cut.name)) + "."))
            out.push_back(std::move(cut));
    }
    ::close(fd);
}

} // namespace

void setMoveStepHook(MoveStepHook hook) {
    stepHook.store(hook);
}

bool isMoveNoteName(std::string_view name) {
    return name.size() > 1 && name.front() == '.' && (name.ends_with(kNoteEnd) || name.ends_with(kPendingEnd));
}

namespace {

// The folder's path as the kernel has it, for the record only: a records
// sweep tells by it whether the folder is still there.
std::string pathOfFolder(int folder) {
    char link[40], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t n = ::readlink(link, path, sizeof path);
    return n > 0 && size_t(n) < sizeof path && path[0] == '/' ? std::string(path, size_t(n)) : std::string();
}

thread_local std::string refusalWords;

} // namespace

const std::string& recordRefusal() {
    return refusalWords;
}

void forgetRecordRefusal() {
    refusalWords.clear();
}

bool MoveNote::open(MoveKind kind, const char* from, const char* to) {
    close();
    refusalWords.clear();
    const std::string folderPath = folderOf(to);
    const std::string_view toLeaf = leafOf(to);
    const bool beside = sameFolder(folderOf(from), folderPath);
    Record r;
    r.kind = kind;
    r.to = std::string(toLeaf);
    if (beside) r.from = std::string(leafOf(from));
    folder_ = FolderHandle::open(folderPath);
    if (!folder_.isOpen() || !identityAt(AT_FDCWD, from, r.source)) return false;
    r.path = pathOfFolder(folder_.fd());
    std::vector<RecordFolderChoice> choices = recordFoldersForWriting();
    const std::string noteText = std::string(kNoteFormat) + "\n" + kKindNames[int(kind)] + "\n" + r.to + "\n" +
                                 r.from + "\n" + std::to_string(r.source.device) + " " +
                                 std::to_string(r.source.inode) + "\n";
    bool recordRefused = false;
    size_t taken = choices.size();
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string unique = uniquePart(attempt);
        const std::string base = "." + std::string(fittedLeaf(toLeaf)) + unique;
        r.note = base + std::string(kNoteEnd);
        // The record comes once the note is made: an overlay copies the
        // folder up for it, and gives the folder its lasting numbers then.
        // Each records folder in turn, till one takes it.
        const auto record = [&](const EntryIdentity& noteIdentity) {
            r.noteIdentity = noteIdentity;
            if (!identityOf(folder_.fd(), r.folder)) return false;
            const std::string named = recordNamePrefix(r.folder.device, r.folder.inode) + unique.substr(1);
            std::string why;
            int error = EPERM;
            for (size_t k = 0; k < choices.size(); ++k) {
                RecordFolderChoice& choice = choices[k];
                if (!choice.folder.isOpen()) {
                    why += (why.empty() ? "" : "; ") + choice.why;
                    continue;
                }
                record_ = makeLockedFile(choice.folder.fd(), named + std::string(kPendingEnd),
                                         named + std::string(kRecordEnd), 0600, recordText(r),
                                         [](const EntryIdentity&) { return true; });
                if (record_ >= 0) {
                    records_ = std::move(choice.folder);
                    recordName_ = named + std::string(kRecordEnd);
                    taken = k;
                    return true;
                }
                error = errno;
                why += (why.empty() ? "" : "; ") + choice.path + ": " + std::strerror(error);
            }
            refusalWords = "no folder could keep the rename's record: " + why;
            // Where the program's own message gives only errno, this says
            // which folders were tried and why.
            std::fprintf(stderr, "a rename to %s was refused: %s\n", to, refusalWords.c_str());
            recordRefused = true;
            errno = error;
            return false;
        };
        // Readable by the folder's other users, whose programs then see by
        // its lock whether it still runs.
        note_ = makeLockedFile(folder_.fd(), base + std::string(kPendingEnd), r.note, 0644, noteText, record);
        if (note_ >= 0) {
            noteName_ = r.note;
            noteIdentity_ = r.noteIdentity;
            return true;
        }
        const int error = errno;
        dropRecord();
        if (taken < choices.size()) choices[taken].folder = std::move(records_);
        taken = choices.size();
        errno = error;
        // A clean-up of this user's may have taken the note for one left
        // behind, before it was locked: another name then.
        if (recordRefused || (error != EEXIST && error != EWOULDBLOCK && error != ENOENT)) return false;
    }
    errno = EEXIST;
    return false;
}

bool MoveNote::making(const char* path) {
    // A name already taken fails here: what stands under it was never the
    // rename's, and the record says nothing of it.
    struct stat there;
    if (::lstat(path, &there) == 0) errno = EEXIST;
    if (errno != ENOENT) return false;
    return writeAll(record_, std::string(kMakingLine) + "\n") && ::fsync(record_) == 0;
}

void MoveNote::refused() {
    const int error = errno;
    if (writeAll(record_, std::string(kRefusedLine) + "\n")) (void)::fsync(record_);
    errno = error;
}

bool MoveNote::claimed(const char* path) {
    EntryIdentity claim;
    if (!identityAt(AT_FDCWD, path, claim)) return false;
    // Synced, and the record's own name with it, before anything moves.
    return writeAll(record_, std::string(kClaimWord) + identityText(claim) + "\n") && ::fsync(record_) == 0 &&
           ::fsync(records_.fd()) == 0;
}

void MoveNote::step(MoveStep step) const {
    if (const MoveStepHook hook = stepHook.load()) hook(step);
}

void MoveNote::dropRecord() {
    if (record_ < 0) return;
    ::unlinkat(records_.fd(), recordName_.c_str(), 0);
    ::close(record_);
    record_ = -1;
}

void MoveNote::close() {
    if (note_ >= 0) {
        // Removed while locked, so that no one takes it for a rename cut
        // short; FUSE keeps an open file's removed name hidden only until
        // the close. The note before the record: a record whose note is
        // gone had done or undone all, and goes unread.
        removeNote(folder_.fd(), noteName_, noteIdentity_);
        ::close(note_);
        note_ = -1;
    }
    dropRecord();
    folder_ = FolderHandle();
    records_ = FolderHandle();
}

std::vector<CutMove> settleCutMoves(const std::string& folderPath) {
    std::vector<CutMove> out;
    const FolderHandle folder = FolderHandle::open(folderPath);
    EntryIdentity here;
    if (!folder.isOpen() || !identityOf(folder.fd(), here)) return out;
    const std::string prefix = recordNamePrefix(here.device, here.inode);
    for (const FolderHandle& records : recordFolders()) {
        std::vector<std::string> names;
        if (!records.list(names)) continue;
        for (const std::string& name : names)
            if (name.starts_with(prefix)) settleRecord(folder.fd(), here, records.fd(), name, out);
    }
    const std::vector<FolderHandle> records = recordFolders();
    std::vector<std::string> names;
    if (folder.list(names))
        for (const std::string& name : names) {
            if (!isMoveNoteName(name)) continue;
            tellTheirNote(folder.fd(), name, out);
            clearOwnLeftover(folder.fd(), name, records, prefix);
        }
    return out;
}

namespace {

bool folderWent(const Record& r) {
    struct stat holder;
    if (r.path.empty() || ::stat(folderOf(r.path).c_str(), &holder) != 0 || holder.st_dev != r.folder.device)
        return false;
    const FolderHandle folder = FolderHandle::open(r.path);
    EntryIdentity now;
    if (!folder.isOpen()) return errno == ENOENT || errno == ENOTDIR;
    return identityOf(folder.fd(), now) && !(now == r.folder);
}

} // namespace

bool forgetRecordOfGoneFolder(int records, const std::string& name) {
    if (!name.ends_with(kRecordEnd)) return false;
    const int fd = ::openat(records, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    char text[kMaxRecordBytes];
    Record r;
    bool went = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const ssize_t read = ::read(fd, text, sizeof text);
        went = read > 0 && parseRecord(std::string_view(text, size_t(read)), r) && folderWent(r) &&
               ::unlinkat(records, name.c_str(), 0) == 0;
    }
    ::close(fd);
    return went;
}

bool makeFolderWithMode(const std::string& path, unsigned mode) {
    return makeFolderAt(AT_FDCWD, path.c_str(), mode);
}

bool mergeFolderInto(const std::string& from, const std::string& to, const MoveNote* note) {
    const int a = openFolderAt(AT_FDCWD, from.c_str(), true);
    if (a < 0) return false;
    const int b = openFolderAt(AT_FDCWD, to.c_str(), true);
    const bool merged = b >= 0 && mergeEntries(a, b, note);
    closeKeepingError(a);
    if (b >= 0) closeKeepingError(b);
    return merged && ::rmdir(from.c_str()) == 0;
}

} // namespace zr
