#include "file_browser/file_source_loader.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "zr/async/event_loop.h"
#include "zr/file/directory_iterator.h"
#include "zr/file/virtual_file_system.h"

#include <vector>

namespace zr {

namespace {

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

bool deleteTree(const FilePath& path, const FileInfo& info) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    // A link goes as a link: what it points at is not part of this tree.
    if (info.type != FileInfo::Directory || info.isSymlink) return vfs.deleteFile(path.view());
    bool all = true;
    for (const FilePath& child : childrenOf(path))
        all = deletePathRecursive(child) && all;
    return all && vfs.deleteDir(path.view());
}

bool copyTree(const FilePath& source, const FilePath& destination, bool overwrite, bool followLinks) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    const FileInfo info = vfs.getFileInfo(source.view());
    if (!info.exists()) return false;
    if (info.type != FileInfo::Directory) return vfs.copyFile(source.view(), destination.view(), overwrite);
    // Folders reached through a link inside the tree are not copied: a link
    // back up the tree would never end.
    if (info.isSymlink && !followLinks) return false;
    vfs.makeDir(destination.view());
    bool all = true;
    for (const FilePath& child : childrenOf(source)) {
        FilePath target(destination);
        target.append(child.getFileNameView());
        all = copyTree(child, target, overwrite, false) && all;
    }
    return all;
}

} // namespace

bool deletePathRecursive(const FilePath& path) {
    FilePath bare(path);
    bare.removeTrailingSlash();
    const FileInfo info = VirtualFileSystem::instance().getFileInfo(bare.view());
    if (!info.exists()) return true;
    return deleteTree(bare, info);
}

bool copyPathRecursive(const FilePath& source, const FilePath& destination, bool overwrite) {
    return copyTree(source, destination, overwrite, true);
}

void FileSourceLoader::submitDelete(const std::shared_ptr<FileSourceLoader>& self, const FilePath& path) {
    self->pool.submit([self, path] { deletePathRecursive(path); });
}

void FileSourceLoader::submitTransfer(const std::shared_ptr<FileSourceLoader>& self, const FilePath& source,
                                      const FilePath& destination, bool move, bool overwrite,
                                      bool removeSourceNode) {
    self->pool.submit([self, source, destination, move, overwrite, removeSourceNode] {
        bool ok;
        if (move) {
            ok = VirtualFileSystem::instance().rename(source.view(), destination.view(), overwrite);
            // Across volumes: copy, and remove the original only once the
            // copy is complete.
            if (!ok) ok = copyPathRecursive(source, destination, overwrite) && deletePathRecursive(source);
        } else {
            ok = copyPathRecursive(source, destination, overwrite);
        }
        async::EventLoop::postToMainThread([self, source, destination, removeSourceNode, ok] {
            if (self->browser != nullptr)
                self->browser->onTransferComplete(destination, removeSourceNode, source, ok);
        });
    });
}

} // namespace zr
