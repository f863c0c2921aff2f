#include "file_browser/file_tree_ops.h"

#include "file_browser/file_source_loader.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "zr/async/event_loop.h"
#include "zr/file/directory_iterator.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zr {

namespace {

// Deep enough for any real tree; a path that long fails to resolve anyway.
constexpr int kMaxFolderDepth = 4096;

std::vector<FilePath> childrenOf(const FilePath& folder) {
    std::vector<FilePath> out;
    for (DirectoryIterator it(folder); it; ++it) {
        FilePath entry(*it);
        entry.removeTrailingSlash();
        const std::string_view name = entry.getFileNameView();
        if (name != "." && name != "..") out.push_back(entry);
    }
    return out;
}

FilePath bareOf(const FilePath& path) {
    FilePath bare(path);
    bare.removeTrailingSlash();
    return bare;
}

bool deleteTree(const FilePath& path, const FileInfo& info) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    // A link goes as a link: what it points at is not part of this tree.
    if (info.type != FileInfo::Directory || info.isSymlink) return vfs.deleteFile(path.view());
    bool all = true;
    for (const FilePath& child : childrenOf(path))
        all = deletePathRecursive(child) && all;
    return all && vfs.deleteDir(path.view());
}

// One copy of a tree: what it copied whole, so that a move removes exactly
// that, and the first failure.
struct CopyRun {
    bool overwrite = false;
    FileIdentity destinationRoot;
    bool rootKnown = false;
    struct CopiedFile {
        FilePath path;
        FileInfo info; // as read before the copy
    };
    std::vector<CopiedFile> files;
    std::vector<FilePath> folders; // parents before their children
    FilePath failedPath;
    int error = 0;

    bool fail(const FilePath& path, int code) {
        if (failedPath.empty()) {
            failedPath = path;
            error = code != 0 ? code : EIO;
        }
        return false;
    }
};

bool copyEntry(CopyRun& run, const FilePath& source, const FilePath& destination, bool top) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    const FileInfo info = vfs.getFileInfo(source.view());
    if (!info.exists()) return run.fail(source, ENOENT);
    if (info.type != FileInfo::Directory) {
        errno = 0;
        if (!vfs.copyFile(source.view(), destination.view(), run.overwrite)) return run.fail(source, errno);
        run.files.push_back({source, info});
        return true;
    }
    // Folders reached through a link inside the tree are not copied: a link
    // back up the tree would never end.
    if (info.isSymlink && !top) return run.fail(source, ELOOP);
    FileIdentity identity;
    if (run.rootKnown && vfs.getFileIdentity(source.view(), identity) && identity == run.destinationRoot)
        return run.fail(source, EINVAL); // the copy itself, met inside the source
    vfs.makeDir(destination.view());
    if (top) run.rootKnown = vfs.getFileIdentity(destination.view(), run.destinationRoot);
    run.folders.push_back(source);
    bool all = true;
    for (const FilePath& child : childrenOf(source)) {
        FilePath target(destination);
        target.append(child.getFileNameView());
        all = copyEntry(run, child, target, false) && all;
    }
    return all;
}

bool copyTop(CopyRun& run, const FilePath& source, const FilePath& destination) {
    const FileInfo info = VirtualFileSystem::instance().getFileInfo(source.view());
    if (info.type == FileInfo::Directory && folderHoldsPath(source, FilePath(destination.getParent())))
        return run.fail(source, EINVAL);
    return copyEntry(run, source, destination, true);
}

bool sameContent(const FileInfo& a, const FileInfo& b) {
    return a.type == b.type && a.size == b.size && a.modified == b.modified;
}

bool contains(const std::vector<FilePath>& list, const FilePath& path) {
    return std::any_of(list.begin(), list.end(), [&](const FilePath& p) { return p.view() == path.view(); });
}

// The second half of a move across volumes: the copied files go (unless
// they changed since they were read), then each source folder, deepest
// first, when nothing is left in it. Returns what stayed.
std::vector<FilePath> removeCopiedSources(const CopyRun& run) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    std::vector<FilePath> left;
    for (const CopyRun::CopiedFile& file : run.files) {
        if (!sameContent(vfs.getFileInfo(file.path.view()), file.info) || !vfs.deleteFile(file.path.view()))
            left.push_back(file.path);
    }
    std::vector<FilePath> stayed;
    for (auto it = run.folders.rbegin(); it != run.folders.rend(); ++it)
        if (!vfs.deleteDir(it->view())) stayed.push_back(*it);
    for (const FilePath& folder : stayed)
        for (const FilePath& child : childrenOf(folder))
            if (!contains(stayed, child) && !contains(left, child)) left.push_back(child);
    return left;
}

// strerror_r comes in two forms, one returning the text and one filling the buffer.
[[maybe_unused]] const char* errorTextOf(int, const char* buffer) {
    return buffer;
}
[[maybe_unused]] const char* errorTextOf(const char* text, const char*) {
    return text;
}

} // namespace

std::string systemErrorText(int error) {
    char buffer[256] = "";
    return std::string(errorTextOf(strerror_r(error, buffer, sizeof buffer), buffer));
}

bool deletePathRecursive(const FilePath& path) {
    const FilePath bare = bareOf(path);
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    const FileInfo info = vfs.getFileInfo(bare.view());
    // A link whose target is gone is no file to the lookup, but it is there.
    if (!info.exists()) return !vfs.isLink(bare.view()) || vfs.deleteFile(bare.view());
    return deleteTree(bare, info);
}

bool copyPathRecursive(const FilePath& source, const FilePath& destination, bool overwrite) {
    CopyRun run;
    run.overwrite = overwrite;
    return copyTop(run, source, destination);
}

FileTransferResult transferPath(const FilePath& source, const FilePath& destination, bool move,
                                bool overwrite) {
    FileTransferResult result;
    result.source = source;
    result.destination = destination;
    result.move = move;
    if (move && VirtualFileSystem::instance().rename(source.view(), destination.view(), overwrite)) {
        result.ok = true;
        return result;
    }
    CopyRun run;
    run.overwrite = overwrite;
    if (!copyTop(run, source, destination)) {
        // Nothing of the source is removed; files copied whole stay in the
        // destination, a file cut short was removed by the copy.
        result.failedPath = run.failedPath;
        result.reason = systemErrorText(run.error);
        return result;
    }
    result.ok = true;
    if (move) result.leftBehind = removeCopiedSources(run);
    return result;
}

bool folderHoldsPath(const FilePath& folder, const FilePath& path) {
    const FilePath outer = bareOf(folder), inner = bareOf(path);
    if (outer.empty() || inner.empty()) return false;
    if (outer.containsPath(inner)) return true;
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    FileIdentity wanted;
    if (!vfs.getFileIdentity(outer.view(), wanted)) return false;
    // Climb by "..", which the system resolves from where a link leads,
    // not from the link's own place; the root is its own parent.
    std::string probe(inner.view());
    FileIdentity previous;
    for (int level = 0; level < kMaxFolderDepth; ++level) {
        FileIdentity here;
        if (!vfs.getFileIdentity(probe, here)) return false;
        if (here == wanted) return true;
        if (level > 0 && here == previous) return false;
        previous = here;
        probe += "/..";
    }
    return false;
}

void FileSourceLoader::submitDelete(const std::shared_ptr<FileSourceLoader>& self, const FilePath& path) {
    self->pool.submit([self, path] { deletePathRecursive(path); });
}

void FileSourceLoader::submitTransfer(const std::shared_ptr<FileSourceLoader>& self, const FilePath& source,
                                      const FilePath& destination, bool move, bool overwrite,
                                      bool removeSourceNode) {
    self->pool.submit([self, source, destination, move, overwrite, removeSourceNode] {
        FileTransferResult result = transferPath(source, destination, move, overwrite);
        async::EventLoop::postToMainThread([self, removeSourceNode, result = std::move(result)] {
            if (self->browser != nullptr) self->browser->applyTransferResult(result, removeSourceNode);
        });
    });
}

} // namespace zr
