#include "zr/file/desktop_integration.h"

#include "zr/file/entry_name.h"
#include "zr/file/replace_file.h"
#include "zr/file/xdg_directories.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace zr {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string percentEncode(std::string_view text) {
    static char const hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c) || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Runs a tool found on PATH with exactly these arguments, its output
// discarded; true when it exits with status 0.
bool runTool(std::vector<std::string> const& args) {
    std::vector<char*> argv;
    for (std::string const& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Relative paths name items of the process's working directory, as the
// native calls read them. A leading '~' is part of the name here: taking it
// for a folder would hand another item to the file manager or the trash.
// False when the working directory is gone: a relative name handed on as it
// stands could be read as an option ("--help") by the tools it reaches.
bool absoluteWithoutTrailingSlash(FilePath const& path, FilePath& absolute) {
    absolute = path;
    if (!path.isAbsolute()) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr || cwd[0] != '/') return false;
        path.getAbsolute(absolute, FilePath(cwd));
    }
    absolute.removeTrailingSlash();
    return absolute.isAbsolute();
}

// Creates the folder and any missing parents, as the base directory rules ask, with mode 0700.
void makePrivateDirTree(FilePath const& dir) {
    std::string_view text = dir.view();
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == '/') mkdir(std::string(text.substr(0, i)).c_str(), 0700);
    mkdir(dir.c_str(), 0700);
}

// An open folder, closed when the object goes.
class DirFd {
public:
    DirFd() = default;
    explicit DirFd(int fd) : fd_(fd) {}
    DirFd(DirFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    DirFd& operator=(DirFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    DirFd(DirFd const&) = delete;
    DirFd& operator=(DirFd const&) = delete;
    ~DirFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

enum class DirRule {
    Private,     // a folder of this user alone: owned by the user, mode 0700
    OwnedByUser, // owned by the user, whatever the mode (the home trash)
    Sticky,      // a shared folder with the sticky bit ($topdir/.Trash)
};

// Opens `name` below `parent` as a folder that must not be a symbolic link,
// creating it with mode 0700 first when `create` is set, and checks it after
// the rule on the open descriptor, so that the folder checked is the folder used.
DirFd openCheckedDir(int parent, char const* name, bool create, DirRule rule) {
    if (create) mkdirat(parent, name, 0700);
    DirFd dir(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!dir.valid() || fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return DirFd();
    bool const ok = rule == DirRule::Sticky ? (st.st_mode & S_ISVTX) != 0
                                            : st.st_uid == getuid() &&
                                                  (rule == DirRule::OwnedByUser || (st.st_mode & 07777) == 0700);
    return ok ? std::move(dir) : DirFd();
}

// A trash folder whose files/ and info/ are open and checked, its path, and
// the top directory its info's relative paths start from (none for the
// home trash, whose info names absolute paths).
struct TrashDirs {
    DirFd files;
    DirFd info;
    std::string root;
    FilePath top;
    bool home = false;
    bool valid() const { return files.valid() && info.valid(); }
};

TrashDirs openTrashDirs(DirFd const& trash, DirRule rule, std::string root, bool create) {
    TrashDirs dirs;
    if (!trash.valid()) return dirs;
    dirs.root = std::move(root);
    dirs.files = openCheckedDir(trash.get(), "files", create, rule);
    dirs.info = openCheckedDir(trash.get(), "info", create, rule);
    return dirs;
}

// Where an entry lies: its device, and its mount as the system numbers it
// (0 where the kernel does not say). Two mounts of one file system (a bind
// mount) share the device, yet no rename crosses from one to the other.
struct MountOf {
    dev_t device = 0;
    uint64_t mount = 0;
    bool found = false;
};

MountOf mountOf(int dir, char const* path, int flags) {
    struct statx sx {};
    if (statx(dir, path, flags, STATX_MNT_ID, &sx) != 0) return {};
    return {makedev(sx.stx_dev_major, sx.stx_dev_minor), (sx.stx_mask & STATX_MNT_ID) != 0 ? sx.stx_mnt_id : 0,
            true};
}

bool sameMount(MountOf const& a, MountOf const& b) {
    return a.found && b.found && a.device == b.device && (a.mount == 0 || b.mount == 0 || a.mount == b.mount);
}

// The top directory of the mount that holds `path`: its highest ancestor on the same mount.
FilePath mountTopOf(FilePath const& path, MountOf const& where) {
    FilePath top = path;
    for (;;) {
        std::string_view parentView = top.getParent();
        if (parentView.empty()) return top;
        FilePath parent(parentView);
        parent.removeTrailingSlash();
        if (!sameMount(mountOf(AT_FDCWD, parent.c_str(), 0), where)) return top;
        top = parent;
        if (top.isRoot()) return top;
    }
}

// The trash of a top directory: $topdir/.Trash/$uid when $topdir/.Trash is a
// real sticky folder and the user's folder in it passes, else $topdir/.Trash-$uid.
// A folder that fails its checks is never used: another user could reach
// whatever is put there. Missing folders are made only when `create`.
TrashDirs openTopDirTrash(FilePath const& topDir, bool create) {
    DirFd top(open(topDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.valid()) return {};
    std::string const uid = std::to_string(getuid());
    std::string const topPath = topDir.isRoot() ? std::string() : std::string(topDir.view());
    DirFd shared = openCheckedDir(top.get(), ".Trash", false, DirRule::Sticky);
    TrashDirs dirs;
    if (shared.valid())
        dirs = openTrashDirs(openCheckedDir(shared.get(), uid.c_str(), create, DirRule::Private), DirRule::Private,
                             topPath + "/.Trash/" + uid, create);
    if (!dirs.valid())
        dirs = openTrashDirs(openCheckedDir(top.get(), (".Trash-" + uid).c_str(), create, DirRule::Private),
                             DirRule::Private, topPath + "/.Trash-" + uid, create);
    dirs.top = topDir;
    return dirs;
}

// The home trash, when an item lying `where` can be renamed into it.
TrashDirs openHomeTrash(MountOf const& where, bool create) {
    FilePath dataHome = xdgDataHome();
    if (dataHome.empty() || !dataHome.isAbsolute()) return {};
    if (create) makePrivateDirTree(dataHome);
    DirFd data(open(dataHome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!data.valid()) return {};
    DirFd trash = openCheckedDir(data.get(), "Trash", create, DirRule::OwnedByUser);
    if (!trash.valid()) return {};
    FilePath root = dataHome;
    root.removeTrailingSlash();
    TrashDirs dirs = openTrashDirs(trash, DirRule::OwnedByUser, std::string(root.view()) + "/Trash", create);
    if (!dirs.valid() || !sameMount(mountOf(dirs.files.get(), "", AT_EMPTY_PATH), where)) return {};
    dirs.home = true;
    return dirs;
}

// The trash this user's items lying `where` go to: the home trash where a
// rename reaches it, else the trash of the top directory of the mount, for
// `at` (the item, or the folder of items, as an absolute path).
TrashDirs pickTrash(FilePath const& at, MountOf const& where, bool create) {
    TrashDirs home = openHomeTrash(where, create);
    if (home.valid()) return home;
    return openTopDirTrash(mountTopOf(at, where), create);
}

std::string deletionDateNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Writes the .trashinfo first with O_EXCL, which claims the name atomically.
bool claimTrashName(TrashDirs const& trash, std::string const& name, std::string const& pathValue) {
    std::string const infoName = name + ".trashinfo";
    int fd = openat(trash.info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    if (fd < 0) return false;
    std::string content =
        "[Trash Info]\nPath=" + percentEncode(pathValue) + "\nDeletionDate=" + deletionDateNow() + "\n";
    bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written) unlinkat(trash.info.get(), infoName.c_str(), 0);
    return written;
}

void releaseTrashName(TrashDirs const& trash, std::string const& name) {
    unlinkat(trash.info.get(), (name + ".trashinfo").c_str(), 0);
}

// Moves the item (reached as `reach`) into an open trash; `pathValue` is
// what its info records.
bool moveIntoTrash(FilePath const& item, FilePath const& reach, TrashDirs const& trash, std::string const& pathValue,
                   TrashedItem* trashed) {
    std::string const baseName(item.getFileNameView());
    for (int attempt = 0; attempt < 10000; ++attempt) {
        std::string name = attempt == 0 ? baseName : baseName + "." + std::to_string(attempt + 1);
        if (!claimTrashName(trash, name, pathValue)) {
            if (errno == EEXIST) continue;
            return false;
        }
        struct stat existing;
        // rename() would replace a leftover file of that name: pick another.
        if (fstatat(trash.files.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            releaseTrashName(trash, name);
            continue;
        }
        if (renameat(AT_FDCWD, reach.c_str(), trash.files.get(), name.c_str()) == 0) {
            if (trashed != nullptr)
                *trashed = {trash.root + "/files/" + name, trash.root + "/info/" + name + ".trashinfo"};
            return true;
        }
        int const error = errno;
        releaseTrashName(trash, name);
        errno = error;
        return false;
    }
    return false;
}

// The item's path relative to the top directory, as a top-directory trash records it.
std::string pathBelow(FilePath const& topDir, FilePath const& item) {
    std::string_view value = item.view();
    if (topDir.containsPath(item)) {
        value.remove_prefix(topDir.size());
        while (!value.empty() && value[0] == '/')
            value.remove_prefix(1);
    }
    return std::string(value);
}

// The item as an absolute path and the trash that takes it, with what its
// info records; false when it is not there or its file system has no trash
// for this user.
bool trashFor(FilePath const& path, FilePath const& reach, FilePath& item, TrashDirs& trash, std::string& pathValue) {
    if (!absoluteWithoutTrailingSlash(path, item) || item.isRoot()) return false;
    MountOf const where = mountOf(AT_FDCWD, reach.empty() ? item.c_str() : reach.c_str(), AT_SYMLINK_NOFOLLOW);
    if (!where.found) return false;
    trash = pickTrash(item, where, true);
    pathValue = trash.home ? std::string(item.view()) : pathBelow(trash.top, item);
    return trash.valid();
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The bytes a percent-encoded value stands for; false for a broken escape
// or a control byte, which no path this program trashes holds.
bool percentDecode(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
            c = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        }
        if (isRefusedNameByte(static_cast<unsigned char>(c))) return false;
        out.push_back(c);
    }
    return true;
}

// The Path value of an info's [Trash Info] group, as written; empty when it has none.
std::string_view infoPathValue(std::string_view text) {
    bool inGroup = false;
    while (!text.empty()) {
        size_t const end = text.find('\n');
        std::string_view const line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.starts_with('[')) inGroup = line == "[Trash Info]";
        else if (inGroup && line.starts_with("Path=")) return line.substr(5);
    }
    return {};
}

// The whole of a small regular file of the folder, not through a link; false otherwise.
bool readSmallFileAt(int dir, std::string const& name, std::string& text) {
    int const fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    constexpr off_t kLargest = 64 * 1024;
    bool const ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargest;
    text.resize(ok ? static_cast<size_t>(st.st_size) : 0);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t const n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    return ok;
}

} // namespace

std::string fileUriOf(std::string_view absolutePath) {
    return "file://" + percentEncode(absolutePath);
}

bool revealPathInFileManager(FilePath const& path) {
    FilePath absolute;
    if (!absoluteWithoutTrailingSlash(path, absolute)) return false;
    std::vector<std::string> const showItems = {"dbus-send",
                                                "--session",
                                                "--print-reply",
                                                "--reply-timeout=5000",
                                                "--dest=org.freedesktop.FileManager1",
                                                "/org/freedesktop/FileManager1",
                                                "org.freedesktop.FileManager1.ShowItems",
                                                "array:string:" + fileUriOf(absolute.view()),
                                                "string:"};
    if (runTool(showItems)) return true;
    std::string folder(absolute.getParent());
    if (folder.empty()) folder = absolute.view();
    return runTool({"xdg-open", folder});
}

bool movePathToTrash(FilePath const& path, TrashedItem* trashed, FilePath const& reach) {
    FilePath item;
    TrashDirs trash;
    std::string pathValue;
    if (!trashFor(path, reach, item, trash, pathValue)) return false;
    return moveIntoTrash(item, reach.empty() ? item : reach, trash, pathValue, trashed);
}

bool trashCanTake(FilePath const& path, FilePath const& reach) {
    FilePath item;
    TrashDirs trash;
    std::string pathValue;
    if (!trashFor(path, reach, item, trash, pathValue)) return false;
    // The move takes the entry out of its folder, which the folder must allow.
    FilePath folder((reach.empty() ? item : reach).getParent());
    folder.removeTrailingSlash();
    return !folder.empty() && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

TrashFolder::TrashFolder(TrashFolder&& other) noexcept
    : files_(std::exchange(other.files_, -1)), info_(std::exchange(other.info_, -1)), top_(std::move(other.top_)),
      home_(other.home_) {}

TrashFolder& TrashFolder::operator=(TrashFolder&& other) noexcept {
    std::swap(files_, other.files_);
    std::swap(info_, other.info_);
    std::swap(top_, other.top_);
    std::swap(home_, other.home_);
    return *this;
}

TrashFolder::~TrashFolder() {
    if (files_ >= 0) ::close(files_);
    if (info_ >= 0) ::close(info_);
}

TrashFolder TrashFolder::pickedFor(FilePath const& folder, FilePath const& reach) {
    TrashFolder picked;
    FilePath at;
    if (!absoluteWithoutTrailingSlash(folder, at)) return picked;
    MountOf const where = mountOf(AT_FDCWD, reach.empty() ? at.c_str() : reach.c_str(), 0);
    if (!where.found) return picked;
    TrashDirs dirs = pickTrash(at, where, false);
    if (!dirs.valid()) return picked;
    picked.files_ = dirs.files.release();
    picked.info_ = dirs.info.release();
    picked.home_ = dirs.home;
    picked.top_ = dirs.top.isRoot() ? std::string() : std::string(dirs.top.view());
    return picked;
}

std::string TrashFolder::itemPath(std::string_view name) const {
    if (!valid() || !isPlainEntryName(name)) return {};
    return "/proc/self/fd/" + std::to_string(files_) + "/" + std::string(name);
}

std::string TrashFolder::originOf(std::string_view name) const {
    std::string text, path;
    if (!valid() || !isPlainEntryName(name) || !readSmallFileAt(info_, std::string(name) + ".trashinfo", text) ||
        !percentDecode(infoPathValue(text), path) || path.empty())
        return {};
    if (path[0] == '/') return path;
    // Relative paths start from a top directory; the home trash has none.
    return home_ ? std::string() : top_ + "/" + path;
}

bool TrashFolder::restore(std::string_view name, FilePath const& to) const {
    std::string const item = itemPath(name);
    if (item.empty() || to.empty()) {
        errno = EINVAL;
        return false;
    }
    if (!renameWithoutReplacing(item.c_str(), to.c_str())) return false;
    // A file manager lists an item by its info: without the item it is a stray.
    unlinkat(info_, (std::string(name) + ".trashinfo").c_str(), 0);
    return true;
}

bool restoreFromTrash(TrashedItem const& item, FilePath const& to, FilePath const& reach) {
    FilePath target;
    if (item.file.empty() || !absoluteWithoutTrailingSlash(to, target) || target.isRoot()) return false;
    FilePath folder(target.getParent()), reachFolder(reach.getParent());
    folder.removeTrailingSlash();
    reachFolder.removeTrailingSlash();
    TrashFolder const trash = TrashFolder::pickedFor(folder, reachFolder);
    FilePath const file(item.file);
    std::string_view const name = file.getFileNameView();
    // Only an item whose own info says it came from there.
    if (trash.originOf(name) != target.view()) {
        errno = ENOENT;
        return false;
    }
    return trash.restore(name, reach.empty() ? target : reach);
}

bool movePathToTopDirTrash(FilePath const& item, FilePath const& topDir) {
    if (!item.isAbsolute() || item.isRoot()) return false;
    TrashDirs trash = openTopDirTrash(topDir, true);
    return trash.valid() && moveIntoTrash(item, item, trash, pathBelow(topDir, item), nullptr);
}

} // namespace zr
