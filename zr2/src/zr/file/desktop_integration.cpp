#include "zr/file/desktop_integration.h"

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
FilePath absoluteWithoutTrailingSlash(FilePath const& path) {
    FilePath absolute = path;
    char cwd[PATH_MAX];
    if (!path.isAbsolute() && getcwd(cwd, sizeof cwd) != nullptr) path.getAbsolute(absolute, FilePath(cwd));
    absolute.removeTrailingSlash();
    return absolute;
}

bool makePrivateDir(FilePath const& dir) {
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Creates the folder and any missing parents, as the base directory rules ask, with mode 0700.
bool makePrivateDirTree(FilePath const& dir) {
    std::string_view text = dir.view();
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == '/') mkdir(std::string(text.substr(0, i)).c_str(), 0700);
    return makePrivateDir(dir);
}

bool ensureTrashDirs(FilePath const& trash) {
    FilePath files = trash, info = trash;
    files.append("files");
    info.append("info");
    return makePrivateDir(trash) && makePrivateDir(files) && makePrivateDir(info);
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

// Picks the trash folder for an item on `device`, creating it when needed.
// `relativeTo` is set for a top-directory trash, whose entries name paths relative to the mount.
bool chooseTrash(FilePath const& item, dev_t device, FilePath& trash, FilePath& relativeTo) {
    FilePath dataHome = xdgDataHome();
    if (!dataHome.empty() && makePrivateDirTree(dataHome)) {
        FilePath home = dataHome;
        home.append("Trash");
        struct stat st;
        if (ensureTrashDirs(home) && stat(home.c_str(), &st) == 0 && st.st_dev == device) {
            trash = home;
            relativeTo = FilePath();
            return true;
        }
    }
    FilePath top = mountTopOf(item, device);
    trash = top;
    trash.append(".Trash-" + std::to_string(getuid()));
    relativeTo = top;
    return ensureTrashDirs(trash);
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
bool claimTrashName(FilePath const& trash, std::string const& name, std::string const& pathValue) {
    FilePath infoPath = trash;
    infoPath.append("info");
    infoPath.append(name + ".trashinfo");
    int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    std::string content =
        "[Trash Info]\nPath=" + percentEncode(pathValue) + "\nDeletionDate=" + deletionDateNow() + "\n";
    bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written) unlink(infoPath.c_str());
    return written;
}

void releaseTrashName(FilePath const& trash, std::string const& name) {
    FilePath infoPath = trash;
    infoPath.append("info");
    infoPath.append(name + ".trashinfo");
    unlink(infoPath.c_str());
}

} // namespace

std::string fileUriOf(std::string_view absolutePath) {
    return "file://" + percentEncode(absolutePath);
}

bool revealPathInFileManager(FilePath const& path) {
    FilePath absolute = absoluteWithoutTrailingSlash(path);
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

bool movePathToTrash(FilePath const& path) {
    FilePath item = absoluteWithoutTrailingSlash(path);
    struct stat st;
    if (item.isRoot() || lstat(item.c_str(), &st) != 0) return false;
    FilePath trash, relativeTo;
    if (!chooseTrash(item, st.st_dev, trash, relativeTo)) return false;
    std::string_view pathValue = item.view();
    if (!relativeTo.empty() && relativeTo.containsPath(item)) {
        pathValue.remove_prefix(relativeTo.size());
        while (!pathValue.empty() && pathValue[0] == '/')
            pathValue.remove_prefix(1);
    }
    std::string const baseName(item.getFileNameView());
    for (int attempt = 0; attempt < 10000; ++attempt) {
        std::string name = attempt == 0 ? baseName : baseName + "." + std::to_string(attempt + 1);
        if (!claimTrashName(trash, name, std::string(pathValue))) {
            if (errno == EEXIST) continue;
            return false;
        }
        FilePath target = trash;
        target.append("files");
        target.append(name);
        struct stat existing;
        // rename() would replace a leftover file of that name: pick another.
        if (lstat(target.c_str(), &existing) == 0) {
            releaseTrashName(trash, name);
            continue;
        }
        if (::rename(item.c_str(), target.c_str()) == 0) return true;
        releaseTrashName(trash, name);
        return false;
    }
    return false;
}

} // namespace zr
