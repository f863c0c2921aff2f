#include "zr/file/folder_inside.h"

#include "zr/file/file_path.h"
#include "zr/file/file_tree_walk.h" // walksOnDisk

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zr {

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;
constexpr const char* kOthersLink = "it passes through another user's link";
constexpr const char* kOthersFolder = "it passes through a link to another user's folder";
constexpr const char* kOutside = "it is not inside the folder it was meant for";
constexpr const char* kNotPlain = "its path below the folder has an empty, \".\" or \"..\" part";

// Whether anyone but this user and the system may add, rename or remove
// entries in the folder.
bool othersMayChange(const struct stat& folder) {
    const uid_t self = ::geteuid();
    return (folder.st_uid != self && folder.st_uid != 0) || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// Cuts the text up to the next slash off the front of `path`, with the slash.
std::string_view takePart(std::string_view& path) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    return part;
}

// A name that opens the entry it says, and only that: "." and ".." open
// other folders, and the system reads a name only up to a zero byte.
bool plainPart(std::string_view part) {
    return !part.empty() && part != "." && part != ".." && part.find('\0') == std::string_view::npos;
}

enum class Place { Below, Outside, NotPlain };

// Where `folder` is against `root`, compared name by name (a doubled slash
// within the root is the root still, and so are the slashes a root given
// with them at its end brings to a path made of it); `below` gets the part
// below it, which must be plain names only, so that the walk never climbs.
Place placeOf(std::string_view root, std::string_view folder, std::string_view& below) {
    if (root.starts_with('/') != folder.starts_with('/')) return Place::Outside;
    const std::string_view trimmed = withoutTrailingSlashes(root);
    size_t endSlashes = root.size() - trimmed.size();
    root = trimmed;
    if (folder.starts_with('/')) folder.remove_prefix(1);
    for (;;) {
        while (root.starts_with('/')) root.remove_prefix(1);
        if (root.empty()) break;
        while (folder.starts_with('/')) folder.remove_prefix(1);
        if (takePart(root) != takePart(folder)) return Place::Outside;
    }
    for (; endSlashes > 0 && folder.starts_with('/'); --endSlashes) folder.remove_prefix(1);
    below = folder;
    while (!folder.empty())
        if (!plainPart(takePart(folder))) return Place::NotPlain;
    return Place::Below;
}

struct Walk {
    bool makeMissing = false;
    int hops = 0;
    // A folder passed that others may change: the way may change after
    // the walk too.
    bool shared = false;
    int error = 0;
    const char* refusal = nullptr;

    bool fail(int code, const char* words = nullptr) {
        error = code != 0 ? code : EIO;
        refusal = words;
        return false;
    }
};

bool enter(FolderHandle& at, FolderHandle next, Walk& walk) {
    struct stat info;
    if (::fstat(next.fd(), &info) != 0) return walk.fail(errno);
    walk.shared = walk.shared || othersMayChange(info);
    at = std::move(next);
    return true;
}

bool descend(FolderHandle& at, std::string_view path, Walk& walk);

// The text of the link the descriptor (opened with O_PATH) stands for.
bool readLinkOf(int link, size_t sizeHint, std::string& out) {
    std::string text(sizeHint > 0 ? sizeHint + 1 : 256, '\0');
    for (int tries = 0; tries < 8; ++tries) {
        const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
        if (n < 0) return false;
        if (size_t(n) < text.size()) {
            text.resize(size_t(n));
            out = std::move(text);
            return true;
        }
        text.resize(text.size() * 2);
    }
    errno = ENAMETOOLONG;
    return false;
}

// Whether the walk may go where the link leads: a link of this user's own,
// or one the system put in a folder only this user or the system can
// write. `own` tells which.
bool trustedLink(int link, const FolderHandle& holder, bool& own, size_t& size, Walk& walk) {
    struct stat info, folder;
    if (::fstat(link, &info) != 0 || ::fstat(holder.fd(), &folder) != 0) return walk.fail(errno);
    // What stood there a moment ago is gone: whatever it is now is no
    // folder the walk opened.
    if (!S_ISLNK(info.st_mode)) return walk.fail(ENOTDIR);
    own = info.st_uid == ::geteuid();
    size = size_t(info.st_size);
    if (own || (info.st_uid == 0 && !othersMayChange(folder))) return true;
    return walk.fail(EPERM, kOthersLink);
}

// Follows the link `name` in `at`, opened as the link itself so that the
// one judged is the one read.
bool followLink(FolderHandle& at, const std::string& name, Walk& walk) {
    if (++walk.hops > kMaxLinkHops) return walk.fail(ELOOP);
    const int link = ::openat(at.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (link < 0) return walk.fail(errno);
    bool own = false;
    size_t size = 0;
    std::string target;
    const bool read = trustedLink(link, at, own, size, walk) && (readLinkOf(link, size, target) || walk.fail(errno));
    ::close(link);
    if (!read) return false;
    if (target.empty()) return walk.fail(ENOENT);
    FolderHandle start = target.front() == '/' ? FolderHandle::open("/") : at.openChild(".");
    if (!start.isOpen()) return walk.fail(errno);
    // Only the folders below the root are made, never a link's missing target.
    const bool makeMissing = std::exchange(walk.makeMissing, false);
    const bool reached = descend(start, target, walk);
    walk.makeMissing = makeMissing;
    if (!reached) return false;
    struct stat info;
    if (::fstat(start.fd(), &info) != 0) return walk.fail(errno);
    if (own && info.st_uid != ::geteuid()) return walk.fail(EPERM, kOthersFolder);
    at = std::move(start);
    return true;
}

bool step(FolderHandle& at, const std::string& name, Walk& walk) {
    // Never through a link here: real folders (and a link target's "..")
    // open, links fail.
    FolderHandle next = at.openChild(name);
    if (!next.isOpen() && errno == ENOENT && walk.makeMissing) {
        if (::mkdirat(at.fd(), name.c_str(), 0777) != 0 && errno != EEXIST) return walk.fail(errno);
        next = at.openChild(name);
    }
    if (next.isOpen()) return enter(at, std::move(next), walk);
    if (errno != ELOOP && errno != ENOTDIR) return walk.fail(errno);
    return followLink(at, name, walk);
}

bool descend(FolderHandle& at, std::string_view path, Walk& walk) {
    while (!path.empty()) {
        const std::string name(takePart(path));
        if (name.empty() || name == ".") continue;
        if (!step(at, name, walk)) return false;
    }
    return true;
}

// Makes the folder and those above it that are missing, by path.
void makeFoldersOf(std::string_view path) {
    for (size_t slash = path.find('/', 1); slash != std::string_view::npos; slash = path.find('/', slash + 1))
        ::mkdir(std::string(path.substr(0, slash)).c_str(), 0777);
    ::mkdir(std::string(path).c_str(), 0777);
}

// A path that names the open folder itself, whatever becomes of the path it
// was reached by; empty where the system has none.
std::string pathOfOpen(const FolderHandle& folder) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", folder.fd());
    struct stat named, held;
    if (::stat(path, &named) != 0 || ::fstat(folder.fd(), &held) != 0) return {};
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) return {};
    return path;
}

} // namespace

FolderInside FolderInside::reach(std::string_view root, std::string_view folder, bool makeMissing) {
    FolderInside out;
    out.path_ = std::string(folder);
    if (!root.empty() && !walksOnDisk(FilePath(root))) return out;
    std::string_view below;
    const Place place = root.empty() ? Place::Outside : placeOf(root, folder, below);
    if (place != Place::Below) {
        out.error_ = EPERM;
        out.refusal_ = place == Place::Outside ? kOutside : kNotPlain;
        return out;
    }
    Walk walk;
    walk.makeMissing = makeMissing;
    FolderHandle at;
    const std::string_view topPath = withoutTrailingSlashes(root);
    FolderHandle top = FolderHandle::open(topPath);
    // The root is trusted as given: a missing one is made by its path.
    if (!top.isOpen() && errno == ENOENT && makeMissing) {
        makeFoldersOf(topPath);
        top = FolderHandle::open(topPath);
    }
    const bool reached = (top.isOpen() || walk.fail(errno)) && enter(at, std::move(top), walk) &&
                         descend(at, below, walk);
    if (!reached) {
        out.error_ = walk.error;
        out.refusal_ = walk.refusal;
        return out;
    }
    out.folder_ = std::move(at);
    // Where no one else can change the way, the path is as good as the
    // handle; without /proc it is what is left.
    if (walk.shared)
        if (std::string held = pathOfOpen(out.folder_); !held.empty()) out.path_ = std::move(held);
    return out;
}

std::string FolderInside::why() const {
    if (ok()) return {};
    return refusal_ != nullptr ? std::string(refusal_) : std::string(std::strerror(error_));
}

ReplaceFileResult FolderInside::asSaveResult() const {
    if (ok()) return {};
    return ReplaceFileResult{ReplaceFileStep::Resolve, error_, refusal_};
}

std::string FolderInside::pathOf(std::string_view name) const {
    std::string path = path_;
    if (!path.empty() && path.back() != '/') path += '/';
    path.append(name);
    return path;
}

} // namespace zr
