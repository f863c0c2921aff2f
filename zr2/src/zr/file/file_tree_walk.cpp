#include "zr/file/file_tree_walk.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file_system_file_system_i.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace zr {

namespace {

// Deep enough for any real tree; a path that long fails to resolve anyway.
constexpr int kMaxFolderDepth = 4096;

FileTreeStepHook& stepHook() {
    static FileTreeStepHook hook;
    return hook;
}

bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

bool keptFolder(const FileTreeDeleteOptions& options, std::string_view name) {
    return options.keepHiddenFolders && isHiddenName(name);
}

bool deleteFileTreeAt(const FileTreePlace& at, FileTreeFailure& failure, const FileTreeDeleteOptions& options);

bool deleteChildren(const FolderHandle& folder, const FilePath& path, FileTreeFailure& failure,
                    const FileTreeDeleteOptions& options) {
    std::vector<std::string> names;
    if (!folder.list(names)) return failure.fail(path, errno);
    std::sort(names.begin(), names.end());
    bool all = true;
    for (const std::string& name : names)
        all = deleteFileTreeAt({folder, name, childPathOf(path, name)}, failure, options) && all;
    return all;
}

bool deleteFileTreeAt(const FileTreePlace& at, FileTreeFailure& failure, const FileTreeDeleteOptions& options) {
    errno = 0;
    EntryStatus status;
    if (!at.folder.status(at.name, status))
        return errno == ENOENT || failure.fail(at.path, errno); // gone already is deleted
    bool all = true, emptied = false;
    if (status.kind == EntryStatus::Folder) {
        if (keptFolder(options, at.name)) return true; // its parent stays and says so
        const FolderHandle inside = fileTreeStepRefused(FileTreeStep::OpenFolder, at.path)
                                        ? FolderHandle()
                                        : at.folder.openChild(at.name);
        if (inside.isOpen()) {
            emptied = true;
            all = deleteChildren(inside, at.path, failure, options);
        } else if (errno == ENOENT) {
            return true;
        } else if (errno != ELOOP && errno != ENOTDIR) {
            return failure.fail(at.path, errno);
        }
        // Else it is no folder any more: it goes as what it became.
    }
    if (fileTreeStepRefused(FileTreeStep::Delete, at.path)) return failure.fail(at.path, errno);
    if (at.folder.remove(at.name, emptied)) return all;
    // A folder swapped for a link while it was emptied: the link goes.
    if (emptied && errno == ENOTDIR && at.folder.remove(at.name, false)) return all;
    return (errno == ENOENT || failure.fail(at.path, errno)) && all;
}

// The same walk by path through the virtual file system, for mounts that
// have no folder handles.
bool deleteByPath(const FilePath& path, FileTreeFailure& failure, const FileTreeDeleteOptions& options) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    errno = 0;
    EntryStatus status;
    if (!vfs.getEntryStatus(path.view(), false, status)) {
        // Gone already is deleted; a path that cannot be looked at is not.
        const int error = errno;
        return error == 0 || error == ENOENT || error == ENOTDIR || failure.fail(path, error);
    }
    errno = 0;
    if (status.kind != EntryStatus::Folder) return vfs.deleteFile(path.view()) || failure.fail(path, errno);
    if (keptFolder(options, path.getFileNameView())) return true;
    std::vector<FilePath> children;
    for (DirectoryIterator it(path); it; ++it) children.push_back(barePathOf(*it));
    std::sort(children.begin(), children.end(),
              [](const FilePath& a, const FilePath& b) { return a.view() < b.view(); });
    bool all = true;
    for (const FilePath& child : children) {
        const std::string_view name = child.getFileNameView();
        if (name != "." && name != "..") all = deleteByPath(child, failure, options) && all;
    }
    errno = 0;
    return (vfs.deleteDir(path.view()) || failure.fail(path, errno)) && all;
}

} // namespace

void setFileTreeStepHook(FileTreeStepHook hook) {
    stepHook() = std::move(hook);
}

bool fileTreeStepRefused(FileTreeStep step, const FilePath& path) {
    const FileTreeStepHook& hook = stepHook();
    if (!hook || !hook(step, path)) return false;
    errno = EIO;
    return true;
}

bool FileTreeFailure::fail(const FilePath& at, int code, const char* why) {
    if (path.empty()) {
        path = at;
        error = code != 0 ? code : EIO;
        words = why;
    }
    return false;
}

FilePath childPathOf(const FilePath& folder, std::string_view name) {
    FilePath child(folder);
    child.append(name);
    return child;
}

FilePath barePathOf(const FilePath& path) {
    FilePath bare(path);
    bare.removeTrailingSlash();
    return bare;
}

bool walksOnDisk(const FilePath& path) {
    const auto& systems = VirtualFileSystem::instance().getFileSystems();
    FilePath probe = barePathOf(path);
    for (int level = 0; level < kMaxFolderDepth && !probe.empty(); ++level) {
        for (auto it = systems.rbegin(); it != systems.rend(); ++it) {
            EntryStatus status;
            if (it->fileSystem->getEntryStatus(probe.view(), false, status))
                return typedCast<PlatformFileSystem>(it->fileSystem) != nullptr;
        }
        FilePath parent = barePathOf(FilePath(probe.getParent()));
        if (parent.view() == probe.view()) break;
        probe = std::move(parent);
    }
    // Nothing holds any of it: a relative path from the working folder, or
    // a disk path whose folders are all missing.
    return true;
}

bool deleteFileTree(const FilePath& path, FileTreeFailure& failure, const FileTreeDeleteOptions& options) {
    const FilePath bare = barePathOf(path);
    if (bare.getFileNameView().empty()) return failure.fail(bare, EINVAL);
    if (!walksOnDisk(bare)) return deleteByPath(bare, failure, options);
    // The top is reached by its path as given; all below it through handles.
    const FolderHandle parent = FolderHandle::open(bare.getParent());
    if (!parent.isOpen()) return errno == ENOENT || errno == ENOTDIR || failure.fail(bare, errno);
    return deleteFileTreeAt({parent, bare.getFileNameView(), bare}, failure, options);
}

} // namespace zr
