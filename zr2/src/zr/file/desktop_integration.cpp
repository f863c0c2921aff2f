#include "zr/file/desktop_integration.h"

#include "zr/file/replace_file.h"
#include "zr/file/xdg_directories.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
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

// A trash folder whose files/ and info/ are open and checked, and its path.
struct TrashDirs {
    DirFd files;
    DirFd info;
    std::string root;
    bool valid() const { return files.valid() && info.valid(); }
};

TrashDirs openTrashDirs(DirFd const& trash, DirRule rule, std::string root) {
    TrashDirs dirs;
    if (!trash.valid()) return dirs;
    dirs.root = std::move(root);
    dirs.files = openCheckedDir(trash.get(), "files", true, rule);
    dirs.info = openCheckedDir(trash.get(), "info", true, rule);
    return dirs;
}

// The top directory of the mount that holds `path`: the highest ancestor on the same device.
FilePath mountTopOf(FilePath const& path, dev_t device) {
    FilePath top = path;
    for (;;) {
        std::string_view parentView = top.getParent();
        if (parentView.empty()) return top;
        FilePath parent(parentView);
        parent.removeTrailingSlash();
        struct stat st;
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != device) return top;
        top = parent;
        if (top.isRoot()) return top;
    }
}

// The trash of a top directory: $topdir/.Trash/$uid when $topdir/.Trash is a
// real sticky folder and the user's folder in it passes, else $topdir/.Trash-$uid.
// A folder that fails its checks is never used: another user could reach
// whatever is put there.
TrashDirs openTopDirTrash(FilePath const& topDir) {
    DirFd top(open(topDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.valid()) return {};
    std::string const uid = std::to_string(getuid());
    std::string const topPath = topDir.isRoot() ? std::string() : std::string(topDir.view());
    DirFd shared = openCheckedDir(top.get(), ".Trash", false, DirRule::Sticky);
    if (shared.valid()) {
        TrashDirs dirs = openTrashDirs(openCheckedDir(shared.get(), uid.c_str(), true, DirRule::Private),
                                       DirRule::Private, topPath + "/.Trash/" + uid);
        if (dirs.valid()) return dirs;
    }
    return openTrashDirs(openCheckedDir(top.get(), (".Trash-" + uid).c_str(), true, DirRule::Private),
                         DirRule::Private, topPath + "/.Trash-" + uid);
}

TrashDirs openHomeTrash(dev_t device) {
    FilePath dataHome = xdgDataHome();
    if (dataHome.empty() || !dataHome.isAbsolute()) return {};
    makePrivateDirTree(dataHome);
    DirFd data(open(dataHome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!data.valid()) return {};
    DirFd trash = openCheckedDir(data.get(), "Trash", true, DirRule::OwnedByUser);
    struct stat st;
    if (!trash.valid() || fstat(trash.get(), &st) != 0 || st.st_dev != device) return {};
    FilePath root = dataHome;
    root.removeTrailingSlash();
    return openTrashDirs(trash, DirRule::OwnedByUser, std::string(root.view()) + "/Trash");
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
    struct stat st;
    if (!absoluteWithoutTrailingSlash(path, item) || item.isRoot() ||
        lstat(reach.empty() ? item.c_str() : reach.c_str(), &st) != 0)
        return false;
    trash = openHomeTrash(st.st_dev);
    if (trash.valid()) {
        pathValue = std::string(item.view());
        return true;
    }
    FilePath const top = mountTopOf(item, st.st_dev);
    trash = openTopDirTrash(top);
    pathValue = pathBelow(top, item);
    return trash.valid();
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

bool restoreFromTrash(TrashedItem const& item, FilePath const& to, FilePath const& reach) {
    if (item.file.empty() || to.empty()) return false;
    if (!renameWithoutReplacing(item.file.c_str(), reach.empty() ? to.c_str() : reach.c_str())) return false;
    // A file manager lists an item by its info: without the item it is a stray.
    if (!item.info.empty()) unlink(item.info.c_str());
    return true;
}

bool movePathToTopDirTrash(FilePath const& item, FilePath const& topDir) {
    if (!item.isAbsolute() || item.isRoot()) return false;
    TrashDirs trash = openTopDirTrash(topDir);
    return trash.valid() && moveIntoTrash(item, item, trash, pathBelow(topDir, item), nullptr);
}

} // namespace zr
