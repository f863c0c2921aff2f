#include "file_browser/file_tree_ops.h"

#include "file_browser/file_source_loader.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "zr/async/event_loop.h"
#include "zr/file/directory_iterator.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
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

// The entry itself, a link as a link; kind Missing when nothing is there.
EntryStatus statusOf(const FilePath& path, bool followLinks = false) {
    EntryStatus status;
    VirtualFileSystem::instance().getEntryStatus(path.view(), followLinks, status);
    return status;
}

// The first thing that went wrong in a walk over a tree, which goes on.
struct FirstFailure {
    FilePath path;
    int error = 0;

    bool fail(const FilePath& at, int code) {
        if (path.empty()) {
            path = at;
            error = code != 0 ? code : EIO;
        }
        return false;
    }
};

bool deleteEntry(FirstFailure& failure, const FilePath& path) {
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
    bool all = true;
    for (const FilePath& child : childrenOf(path))
        all = deleteEntry(failure, child) && all;
    errno = 0;
    return (vfs.deleteDir(path.view()) || failure.fail(path, errno)) && all;
}

// One copy of a tree: what it copied whole, so that a move removes exactly
// that, and the first failure.
struct CopyRun {
    bool overwrite = false;
    bool keepTimes = false;
    FileIdentity destinationRoot;
    bool rootKnown = false;
    struct Copied {
        FilePath path;
        EntryStatus status; // as it was before the copy read it
    };
    std::vector<Copied> entries;   // everything but folders
    std::vector<Copied> folders;   // parents before their children
    std::vector<FilePath> leftOut; // sockets and devices
    bool madeFolder = false;
    FirstFailure failure;
};

// Makes a link or a pipe; a copy that may overwrite first takes away what
// stands in the way, unless that is a folder.
template <typename Make> bool makeInPlace(const CopyRun& run, const FilePath& destination, Make&& make) {
    if (make()) return true;
    if (errno != EEXIST || !run.overwrite || statusOf(destination).kind == EntryStatus::Folder) return false;
    return VirtualFileSystem::instance().deleteFile(destination.view()) && make();
}

bool copyEntry(CopyRun& run, const FilePath& source, const FilePath& destination);

bool copyFolder(CopyRun& run, const FilePath& source, const FilePath& destination,
                const EntryStatus& status) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    if (run.rootKnown && status.identity == run.destinationRoot)
        return run.failure.fail(source, EINVAL); // the copy itself, met inside the source
    errno = 0;
    const bool made = vfs.makeDirPrivate(destination.view());
    // A folder that is there already takes the copy in; anything else is
    // the reason, named as the system gave it.
    const int error = errno;
    if (!made && statusOf(destination, true).kind != EntryStatus::Folder)
        return run.failure.fail(source, error);
    run.madeFolder = run.madeFolder || made;
    if (!run.rootKnown) run.rootKnown = vfs.getFileIdentity(destination.view(), run.destinationRoot);
    run.folders.push_back({source, status});
    bool all = true;
    for (const FilePath& child : childrenOf(source)) {
        FilePath target(destination);
        target.append(child.getFileNameView());
        all = copyEntry(run, child, target) && all;
    }
    // Only now: a folder without write permission must first be filled,
    // and every entry made in it changed its times.
    if (made) {
        vfs.setPermissions(destination.view(), status.permissions);
        if (run.keepTimes) vfs.setTimes(destination.view(), status.accessedNs, status.modifiedNs);
    }
    return all;
}

bool copyEntry(CopyRun& run, const FilePath& source, const FilePath& destination) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    errno = 0;
    EntryStatus status;
    if (!vfs.getEntryStatus(source.view(), false, status))
        return run.failure.fail(source, errno != 0 ? errno : ENOENT);
    bool copied = false;
    errno = 0;
    switch (status.kind) {
    case EntryStatus::Folder:
        return copyFolder(run, source, destination, status);
    case EntryStatus::File:
        copied = vfs.copyFile(source.view(), destination.view(), run.overwrite);
        break;
    case EntryStatus::Link: {
        // Copied as the link it is: what it points at may be anywhere, even
        // above it, and is no part of this tree.
        std::string target;
        copied = vfs.readLink(source.view(), target) &&
                 makeInPlace(run, destination, [&] { return vfs.makeLink(destination.view(), target); });
        break;
    }
    case EntryStatus::Fifo:
        copied = makeInPlace(run, destination,
                             [&] { return vfs.makeFifo(destination.view(), status.permissions); });
        break;
    default:
        // A socket belongs to the program that listens on it, a device to
        // the system: a copy would stand for neither.
        run.leftOut.push_back(source);
        return true;
    }
    if (!copied) return run.failure.fail(source, errno);
    run.entries.push_back({source, status});
    if (run.keepTimes) vfs.setTimes(destination.view(), status.accessedNs, status.modifiedNs);
    return true;
}

bool copyTop(CopyRun& run, const FilePath& source, const FilePath& destination) {
    if (statusOf(source).kind == EntryStatus::Folder &&
        folderHoldsPath(source, FilePath(destination.getParent())))
        return run.failure.fail(source, EINVAL);
    return copyEntry(run, source, destination);
}

bool contains(const std::vector<FilePath>& list, const FilePath& path) {
    return std::any_of(list.begin(), list.end(), [&](const FilePath& p) { return p.view() == path.view(); });
}

// The second half of a move across volumes: the copied entries go, unless
// they changed since they were read (another program wrote, replaced or
// touched them: their copies do not hold that), then each source folder,
// deepest first, when nothing is left in it. Returns what stayed.
std::vector<FilePath> removeCopiedSources(const CopyRun& run) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    std::vector<FilePath> left = run.leftOut;
    for (const CopyRun::Copied& entry : run.entries) {
        if (!statusOf(entry.path).unchangedSince(entry.status) || !vfs.deleteFile(entry.path.view()))
            left.push_back(entry.path);
    }
    std::vector<FilePath> stayed;
    for (auto it = run.folders.rbegin(); it != run.folders.rend(); ++it) {
        // Its times change as it empties; it must still be the folder that
        // was copied, not a link or another folder put in its place.
        const EntryStatus now = statusOf(it->path);
        const bool same = now.kind == EntryStatus::Folder && now.identity == it->status.identity;
        if (!same || !vfs.deleteDir(it->path.view())) stayed.push_back(it->path);
    }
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

FileDeleteResult deletePath(const FilePath& path) {
    FileDeleteResult result;
    result.path = bareOf(path);
    FirstFailure failure;
    result.ok = deleteEntry(failure, result.path);
    if (!result.ok) {
        result.failedPath = failure.path;
        result.reason = systemErrorText(failure.error);
    }
    return result;
}

bool deletePathRecursive(const FilePath& path) {
    return deletePath(path).ok;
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
    run.keepTimes = move;
    if (!copyTop(run, source, destination)) {
        // Nothing of the source is removed; entries copied whole stay in
        // the destination, a file cut short was removed by the copy.
        result.failedPath = run.failure.path;
        result.reason = systemErrorText(run.failure.error);
        result.partialCopyKept = run.madeFolder || !run.entries.empty();
        return result;
    }
    result.ok = true;
    result.leftBehind = move ? removeCopiedSources(run) : run.leftOut;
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
    self->pool.submit([self, path] {
        FileDeleteResult result = deletePath(path);
        async::EventLoop::postToMainThread([self, result = std::move(result)] {
            if (self->browser != nullptr) self->browser->applyDeleteResult(result);
        });
    });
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
