#include "file_browser/file_tree_ops.h"

#include "file_browser/file_source_loader.h"
#include "file_browser/file_transfer_plan.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "zr/async/event_loop.h"
#include "zr/async/thread_pool.h"
#include "zr/file/directory_iterator.h"
#include "zr/file/file_tree_walk.h"
#include "zr/file/folder_handle.h"
#include "zr/file/scratch_file.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zr {

namespace {

// Deep enough for any real tree; a path that long fails to resolve anyway.
constexpr int kMaxFolderDepth = 4096;

// The entry itself, a link as a link; kind Missing when nothing is there.
EntryStatus statusOf(const FilePath& path, bool followLinks = false) {
    EntryStatus status;
    VirtualFileSystem::instance().getEntryStatus(path.view(), followLinks, status);
    return status;
}

using Place = FileTreePlace;

// The folder that holds the top of a walk, opened by path as given.
FolderHandle parentFolderOf(const FilePath& path) {
    return FolderHandle::open(path.getParent());
}

// One copy of a tree: what it copied whole, so that a move removes exactly
// that, and the first failure.
struct CopyRun {
    bool overwrite = false;
    bool keepTimes = false;
    bool keepMode = false; // a move's: set-user and set-group bits too, where they still mean the same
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
    bool byPath = false; // on a mount without folder handles
    // The top entry takes the first of its copy names that is free when
    // it is made; madeName is the one it took.
    bool freeName = false;
    std::string madeName;
    const std::atomic<bool>* stop = nullptr;
    FileTreeFailure failure;

    bool stopped() const { return stop != nullptr && stop->load(std::memory_order_acquire); }
};

constexpr const char* kStoppedWords = "the transfer was stopped";

// Makes the entry at `to` through make(name): under its own name, or, for
// the top entry of a copy that takes a free name, under the first of its
// copy names that no entry has when it is made. False with errno set.
template <typename Make> bool makeUnderName(CopyRun& run, const Place& to, bool top, Make&& make) {
    if (!top || !run.freeName) return make(to.name);
    for (int number = 0; number <= kLastCopyNumber; ++number) {
        std::string name = copyNameOf(to.name, number);
        if (make(std::string_view(name))) {
            run.madeName = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// The name and path the entry at `to` was made under.
std::string_view madeNameOf(const CopyRun& run, const Place& to, bool top) {
    return top && !run.madeName.empty() ? std::string_view(run.madeName) : to.name;
}

// Makes a link or a pipe; a copy that may overwrite first takes away what
// stands in the way, unless that is a folder.
template <typename Make> bool makeInPlace(CopyRun& run, const Place& to, bool top, Make&& make) {
    if (fileTreeStepRefused(FileTreeStep::MakeEntry, to.path)) return false;
    if (makeUnderName(run, to, top, make)) return true;
    EntryStatus there;
    if (errno != EEXIST || !run.overwrite || !to.folder.status(to.name, there) ||
        there.kind == EntryStatus::Folder) {
        errno = EEXIST;
        return false;
    }
    return to.folder.remove(to.name, false) && make(to.name);
}

// The source's bits on the copy, open and of this user's own. A file
// system that keeps no such bits fails that, and the copy stays private;
// only an entry that is no longer this user's own stops the walk.
bool setModeOf(const CopyRun& run, int copy, const EntryStatus& source) {
    const bool set =
        run.keepMode ? setMovedPermissionsOf(copy, source) : setPermissionsOf(copy, source.permissions);
    if (set || isOwnEntry(copy)) return true;
    errno = EPERM;
    return false;
}

// The folder a copy goes into: one made now, opened only while it is still
// the one made (another user who may write the destination can put a folder
// of their own in its place), or a real folder that was there already.
FolderHandle openCopyFolder(CopyRun& run, const Place& to, bool top, bool& made) {
    made = false;
    if (fileTreeStepRefused(FileTreeStep::MakeFolder, to.path)) return FolderHandle();
    made = makeUnderName(run, to, top, [&](std::string_view name) { return to.folder.makeChild(name); });
    // A folder under a free name is always one of its own, never merged into.
    if (!made && (errno != EEXIST || (top && run.freeName))) return FolderHandle();
    if (fileTreeStepRefused(FileTreeStep::OpenFolder, to.path)) return FolderHandle();
    const std::string_view name = madeNameOf(run, to, top);
    return made ? to.folder.openMadeChild(name) : to.folder.openChild(name);
}

constexpr const char* kNotTheFolderMade = "the folder made for it was replaced or taken away by someone else";

// The file's bytes into a scratch file of this user's own beside the
// name, which takes the source's bits once whole and only then the name:
// the name never shows a file cut short, also when the process is killed
// meanwhile. What a failed copy wrote goes.
bool copyFileAt(CopyRun& run, const Place& from, const Place& to, const EntryStatus& status, bool top) {
    EntryStatus there;
    if (!(top && run.freeName) && to.folder.status(to.name, there) && there.identity == status.identity)
        return true; // itself
    const int source = from.folder.openFileForReading(from.name);
    if (source < 0) return false;
    ScratchFile copy;
    if (fileTreeStepRefused(FileTreeStep::MakeEntry, to.path) || !copy.open(to.folder.fd(), to.name, 0600)) {
        closeFile(source);
        return false;
    }
    bool ok = !fileTreeStepRefused(FileTreeStep::WriteFile, to.path) && copyOpenFile(source, copy.fd(), run.stop);
    // Where the bits cannot be set (a stick's file system) the copy stays
    // private, which hides nothing the source showed.
    if (ok) ok = setModeOf(run, copy.fd(), status);
    closeFile(source);
    ok = copy.close() && ok;
    if (ok) ok = makeUnderName(run, to, top, [&](std::string_view name) { return copy.giveName(name, run.overwrite); });
    if (!ok) {
        if (errno == 0) errno = EIO;
        copy.abandon();
    }
    return ok;
}

bool copyEntry(CopyRun& run, const Place& from, const Place& to, bool top = false);

bool copyChildren(CopyRun& run, const FolderHandle& source, const FilePath& sourcePath, const FolderHandle& copy,
                  const FilePath& copyPath) {
    std::vector<std::string> names;
    if (!source.list(names)) return run.failure.fail(sourcePath, errno);
    bool all = true;
    for (const std::string& name : names) {
        const FilePath childFrom = childPathOf(sourcePath, name), childTo = childPathOf(copyPath, name);
        all = copyEntry(run, {source, name, childFrom}, {copy, name, childTo}) && all;
    }
    return all;
}

bool copyFolder(CopyRun& run, const Place& from, const Place& to, bool top) {
    const FolderHandle source =
        fileTreeStepRefused(FileTreeStep::OpenFolder, from.path) ? FolderHandle() : from.folder.openChild(from.name);
    EntryStatus status;
    if (!source.isOpen() || !source.status(status)) return run.failure.fail(from.path, errno);
    if (run.rootKnown && status.identity == run.destinationRoot)
        return run.failure.fail(from.path, EINVAL); // the copy itself, met inside the source
    // A folder that is there already takes the copy in; anything else,
    // also a link to a folder, is refused with the system's reason.
    bool made = false;
    const FolderHandle copy = openCopyFolder(run, to, top, made);
    run.madeFolder = run.madeFolder || made;
    if (!copy.isOpen()) return run.failure.fail(from.path, errno, made ? kNotTheFolderMade : nullptr);
    const FilePath copyPath =
        top && !run.madeName.empty() ? childPathOf(FilePath(to.path.getParent()), run.madeName) : to.path;
    EntryStatus own;
    if (!run.rootKnown && copy.status(own)) {
        run.destinationRoot = own.identity;
        run.rootKnown = true;
    }
    run.folders.push_back({from.path, status});
    const bool all = copyChildren(run, source, from.path, copy, copyPath);
    // Only now, through the folder made: one without write permission must
    // first be filled, and every entry made in it changed its times.
    if (made && !fileTreeStepRefused(FileTreeStep::SetMode, copyPath)) {
        if (!setModeOf(run, copy.fd(), status)) return run.failure.fail(from.path, errno, kNotTheFolderMade);
        if (run.keepTimes) copy.setOwnTimes(status.accessedNs, status.modifiedNs);
    }
    return all;
}

bool copyEntry(CopyRun& run, const Place& from, const Place& to, bool top) {
    if (run.stopped()) return run.failure.fail(from.path, ECANCELED, kStoppedWords);
    errno = 0;
    EntryStatus status;
    if (!from.folder.status(from.name, status)) return run.failure.fail(from.path, errno != 0 ? errno : ENOENT);
    bool copied = false;
    errno = 0;
    switch (status.kind) {
    case EntryStatus::Folder:
        return copyFolder(run, from, to, top);
    case EntryStatus::File:
        copied = copyFileAt(run, from, to, status, top);
        break;
    case EntryStatus::Link: {
        // Copied as the link it is: what it points at may be anywhere, even
        // above it, and is no part of this tree.
        std::string target;
        copied = from.folder.readLink(from.name, target) &&
                 makeInPlace(run, to, top, [&](std::string_view name) { return to.folder.makeLink(name, target); });
        break;
    }
    case EntryStatus::Fifo:
        copied = makeInPlace(run, to, top,
                             [&](std::string_view name) { return to.folder.makeFifo(name, status.permissions); });
        break;
    default:
        // A socket belongs to the program that listens on it, a device to
        // the system: a copy would stand for neither.
        run.leftOut.push_back(from.path);
        return true;
    }
    if (!copied) return run.failure.fail(from.path, errno, errno == ECANCELED ? kStoppedWords : nullptr);
    run.entries.push_back({from.path, status});
    if (run.keepTimes) to.folder.setTimes(madeNameOf(run, to, top), status.accessedNs, status.modifiedNs);
    return true;
}

// The copy by path through the virtual file system, for memory and archive
// mounts, which have no folder handles.
std::vector<FilePath> childrenOf(const FilePath& folder) {
    std::vector<FilePath> out;
    for (DirectoryIterator it(folder); it; ++it) {
        FilePath entry = barePathOf(*it);
        const std::string_view name = entry.getFileNameView();
        if (name != "." && name != "..") out.push_back(entry);
    }
    return out;
}

template <typename Make> bool makeByPath(const CopyRun& run, const FilePath& destination, Make&& make) {
    if (make()) return true;
    if (errno != EEXIST || !run.overwrite || statusOf(destination).kind == EntryStatus::Folder) return false;
    return VirtualFileSystem::instance().deleteFile(destination.view()) && make();
}

bool copyEntryByPath(CopyRun& run, const FilePath& source, const FilePath& destination);

bool copyFolderByPath(CopyRun& run, const FilePath& source, const FilePath& destination, const EntryStatus& status) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    if (run.rootKnown && status.identity == run.destinationRoot) return run.failure.fail(source, EINVAL);
    errno = 0;
    const bool made = vfs.makeDirPrivate(destination.view());
    const int error = errno;
    if (!made && statusOf(destination, true).kind != EntryStatus::Folder) return run.failure.fail(source, error);
    run.madeFolder = run.madeFolder || made;
    if (!run.rootKnown) run.rootKnown = vfs.getFileIdentity(destination.view(), run.destinationRoot);
    run.folders.push_back({source, status});
    bool all = true;
    for (const FilePath& child : childrenOf(source))
        all = copyEntryByPath(run, child, childPathOf(destination, child.getFileNameView())) && all;
    if (made) {
        vfs.setPermissions(destination.view(), status.permissions);
        if (run.keepTimes) vfs.setTimes(destination.view(), status.accessedNs, status.modifiedNs);
    }
    return all;
}

bool copyEntryByPath(CopyRun& run, const FilePath& source, const FilePath& destination) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    errno = 0;
    EntryStatus status;
    if (!vfs.getEntryStatus(source.view(), false, status)) return run.failure.fail(source, errno != 0 ? errno : ENOENT);
    bool copied = false;
    errno = 0;
    switch (status.kind) {
    case EntryStatus::Folder:
        return copyFolderByPath(run, source, destination, status);
    case EntryStatus::File:
        copied = vfs.copyFile(source.view(), destination.view(), run.overwrite);
        break;
    case EntryStatus::Link: {
        std::string target;
        copied = vfs.readLink(source.view(), target) &&
                 makeByPath(run, destination, [&] { return vfs.makeLink(destination.view(), target); });
        break;
    }
    case EntryStatus::Fifo:
        copied = makeByPath(run, destination, [&] { return vfs.makeFifo(destination.view(), status.permissions); });
        break;
    default:
        run.leftOut.push_back(source);
        return true;
    }
    if (!copied) return run.failure.fail(source, errno);
    run.entries.push_back({source, status});
    if (run.keepTimes) vfs.setTimes(destination.view(), status.accessedNs, status.modifiedNs);
    return true;
}

bool refusedIntoItself(CopyRun& run, const FilePath& source, const FilePath& destinationFolder) {
    if (statusOf(source).kind == EntryStatus::Folder && folderHoldsPath(source, destinationFolder))
        return !run.failure.fail(source, EINVAL);
    return false;
}

// The top entry into the folder that takes it, held open.
bool copyTopInto(CopyRun& run, const FilePath& source, const FolderHandle& into, const FilePath& destination) {
    const FilePath from = barePathOf(source);
    if (from.getFileNameView().empty() || destination.getFileNameView().empty())
        return run.failure.fail(source, EINVAL);
    const FolderHandle sourceParent = parentFolderOf(from);
    if (!sourceParent.isOpen()) return run.failure.fail(source, errno);
    return copyEntry(run, {sourceParent, from.getFileNameView(), source}, {into, destination.getFileNameView(), destination},
                     true);
}

bool copyTop(CopyRun& run, const FilePath& source, const FilePath& destination) {
    if (refusedIntoItself(run, source, FilePath(destination.getParent()))) return false;
    const FilePath from = barePathOf(source), to = barePathOf(destination);
    run.byPath = !walksOnDisk(from) || !walksOnDisk(to);
    if (run.byPath) return copyEntryByPath(run, source, destination);
    if (to.getFileNameView().empty()) return run.failure.fail(source, EINVAL);
    const FolderHandle destinationParent = parentFolderOf(to);
    if (!destinationParent.isOpen()) return run.failure.fail(source, errno);
    return copyTopInto(run, source, destinationParent, to);
}

bool contains(const std::vector<FilePath>& list, const FilePath& path) {
    return std::any_of(list.begin(), list.end(), [&](const FilePath& p) { return p.view() == path.view(); });
}

// A move's removal of its copied sources by path, for mounts without
// folder handles: what changed since it was read stays, and each folder
// goes only when it is still the one read and empty.
std::vector<FilePath> removeCopiedSourcesByPath(const CopyRun& run) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    std::vector<FilePath> left = run.leftOut;
    for (const CopyRun::Copied& entry : run.entries) {
        if (!statusOf(entry.path).unchangedSince(entry.status) || !vfs.deleteFile(entry.path.view()))
            left.push_back(entry.path);
    }
    std::vector<FilePath> stayed;
    for (auto it = run.folders.rbegin(); it != run.folders.rend(); ++it) {
        const EntryStatus now = statusOf(it->path);
        const bool same = now.kind == EntryStatus::Folder && now.identity == it->status.identity;
        if (!same || !vfs.deleteDir(it->path.view())) stayed.push_back(it->path);
    }
    for (const FilePath& folder : stayed)
        for (const FilePath& child : childrenOf(folder))
            if (!contains(stayed, child) && !contains(left, child)) left.push_back(child);
    return left;
}

// The second half of a move across volumes: the copied entries go, unless
// they changed since they were read (another program wrote, replaced or
// touched them: their copies do not hold that), then each source folder,
// deepest first, when nothing is left in it. Both walks go through the
// folders the copy read, each still the same folder, never through a link
// put in the place of one.
class SourceRemoval {
public:
    explicit SourceRemoval(const CopyRun& run) : left_(run.leftOut) {
        for (const CopyRun::Copied& entry : run.entries) entries_.emplace(std::string(entry.path.view()), &entry);
        for (const CopyRun::Copied& folder : run.folders) folders_.emplace(std::string(folder.path.view()), &folder);
    }

    // Returns what stayed.
    std::vector<FilePath> run(const FilePath& source) {
        const FolderHandle parent = parentFolderOf(barePathOf(source));
        if (!parent.isOpen()) return left_;
        const Place top{parent, barePathOf(source).getFileNameView(), source};
        removeEntries(top);
        // Entries never reached lay in a folder that is no longer the one read.
        for (const auto& [path, entry] : entries_)
            if (!reached_.contains(path)) left_.push_back(entry->path);
        if (folders_.contains(std::string(source.view()))) removeFolder(top);
        return left_;
    }

private:
    // The folder at the place, when it is still the one the copy read.
    FolderHandle sameFolder(const Place& at) const {
        const auto it = folders_.find(std::string(at.path.view()));
        if (it == folders_.end()) return FolderHandle();
        FolderHandle folder = at.folder.openChild(at.name);
        EntryStatus now;
        if (!folder.isOpen() || !folder.status(now) || now.identity != it->second->status.identity) return FolderHandle();
        return folder;
    }

    void removeEntries(const Place& at) {
        const std::string key(at.path.view());
        if (const auto it = entries_.find(key); it != entries_.end()) {
            reached_.insert(key);
            EntryStatus now;
            const bool same = at.folder.status(at.name, now) && now.unchangedSince(it->second->status);
            if (!same || fileTreeStepRefused(FileTreeStep::Delete, at.path) || !at.folder.remove(at.name, false))
                left_.push_back(at.path);
            return;
        }
        const FolderHandle folder = sameFolder(at);
        std::vector<std::string> names;
        if (!folder.isOpen() || !folder.list(names)) return;
        for (const std::string& name : names) {
            const FilePath child = childPathOf(at.path, name);
            removeEntries({folder, name, child});
        }
    }

    void removeFolder(const Place& at) {
        const FolderHandle folder = sameFolder(at);
        if (!folder.isOpen()) {
            stayed_.push_back(at.path);
            return;
        }
        std::vector<std::string> names;
        folder.list(names);
        for (const std::string& name : names) {
            const FilePath child = childPathOf(at.path, name);
            if (folders_.contains(std::string(child.view()))) removeFolder({folder, name, child});
        }
        // Its times change as it empties; it must still be the folder read.
        EntryStatus now;
        const bool same = at.folder.status(at.name, now) && now.kind == EntryStatus::Folder &&
                          now.identity == folders_.at(std::string(at.path.view()))->status.identity;
        if (same && at.folder.remove(at.name, true)) return;
        stayed_.push_back(at.path);
        // What it holds now that is named nowhere else stayed too.
        folder.list(names);
        for (const std::string& name : names) {
            const FilePath child = childPathOf(at.path, name);
            if (!contains(stayed_, child) && !contains(left_, child)) left_.push_back(child);
        }
    }

    std::unordered_map<std::string, const CopyRun::Copied*> entries_, folders_;
    std::unordered_set<std::string> reached_;
    std::vector<FilePath> left_, stayed_;
};

// Whether the folder a copy filled still has the destination's name: in a
// folder others may write, it may have been moved aside and another put
// there meanwhile. A copy of a single entry has nothing to check.
bool copyStillInPlace(CopyRun& run, const FilePath& destination, const FolderHandle* into = nullptr) {
    if (run.byPath || !run.rootKnown) return true;
    EntryStatus now;
    const bool found = into != nullptr
                           ? into->status(destination.getFileNameView(), now)
                           : VirtualFileSystem::instance().getEntryStatus(barePathOf(destination).view(), false, now);
    if (found && now.kind == EntryStatus::Folder && now.identity == run.destinationRoot) return true;
    return run.failure.fail(destination, EPERM, kNotTheFolderMade);
}

// A move on one volume is a rename by path, as transferPath's, under the
// first free one of the copy names where the transfer takes one.
bool renamedInto(const FilePath& source, const FilePath& targetPath, std::string_view name,
                 const FolderTransferOptions& options, FileTransferResult& result) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    const int last = options.freeName ? kLastCopyNumber : 0;
    for (int number = 0; number <= last; ++number) {
        const FilePath to = childPathOf(barePathOf(targetPath), copyNameOf(name, number));
        if (!options.overwrite && statusOf(to).kind != EntryStatus::Missing) continue;
        errno = 0;
        if (vfs.rename(source.view(), to.view(), options.overwrite)) {
            result.destination = to;
            result.ok = true;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// The transfer's end once its copy ran: a failure keeps every source, a
// move removes what it copied.
void finishTransfer(CopyRun& run, bool copied, const FolderHandle* into, FileTransferResult& result) {
    if (!copied || (result.move && !copyStillInPlace(run, result.destination, into))) {
        // Nothing of the source is removed; entries copied whole stay in
        // the destination, a file cut short was removed by the copy.
        result.failedPath = run.failure.path;
        result.reason = run.failure.words != nullptr ? std::string(run.failure.words)
                                                     : systemErrorText(run.failure.error);
        result.stopped = run.failure.words == kStoppedWords;
        result.partialCopyKept = run.madeFolder || !run.entries.empty();
        return;
    }
    result.ok = true;
    if (!result.move)
        result.leftBehind = run.leftOut;
    else
        result.leftBehind = run.byPath ? removeCopiedSourcesByPath(run) : SourceRemoval(run).run(result.source);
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
    result.path = barePathOf(path);
    FileTreeFailure failure;
    result.ok = deleteFileTree(result.path, failure);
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
    run.keepMode = move;
    // A move removes its sources only once their copy is in its place.
    finishTransfer(run, copyTop(run, source, destination), nullptr, result);
    return result;
}

FileTransferResult transferIntoFolder(const FolderHandle& target, const FilePath& targetPath,
                                      const FilePath& source, std::string_view name,
                                      const FolderTransferOptions& options) {
    FileTransferResult result;
    result.source = source;
    result.destination = childPathOf(barePathOf(targetPath), name);
    result.move = options.move;
    CopyRun run;
    run.overwrite = options.overwrite;
    run.keepTimes = options.move;
    run.keepMode = options.move;
    run.freeName = options.freeName;
    run.stop = options.stop;
    if (run.stopped()) {
        run.failure.fail(source, ECANCELED, kStoppedWords);
        finishTransfer(run, false, &target, result);
        return result;
    }
    if (options.move && renamedInto(source, targetPath, name, options, result)) return result;
    bool copied = false;
    if (!refusedIntoItself(run, source, barePathOf(targetPath))) {
        const FilePath from = barePathOf(source);
        if (walksOnDisk(from)) {
            copied = copyTopInto(run, source, target, result.destination);
        } else {
            // From a mount without folder handles only by path, under a
            // name looked up free just before.
            run.byPath = true;
            if (options.freeName)
                result.destination = uniqueChildPathIn(barePathOf(targetPath), name, [](const FilePath& p) {
                    return statusOf(p).kind != EntryStatus::Missing;
                });
            copied = !result.destination.empty() && copyEntryByPath(run, source, result.destination);
            if (result.destination.empty()) run.failure.fail(source, EEXIST);
        }
    }
    if (!run.madeName.empty()) result.destination = childPathOf(barePathOf(targetPath), run.madeName);
    finishTransfer(run, copied, &target, result);
    return result;
}

namespace {

// `path` and the folders above it by identity, as the system resolves "..":
// from where a link leads, not from the link's own place; the root is its
// own parent. Empty where `path` cannot be looked at.
std::vector<FileIdentity> climbOf(const FilePath& path) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    std::vector<FileIdentity> out;
    std::string probe(path.view());
    for (int level = 0; level < kMaxFolderDepth; ++level) {
        FileIdentity here;
        if (!vfs.getFileIdentity(probe, here)) return out;
        if (level > 0 && here == out.back()) return out;
        out.push_back(here);
        probe += "/..";
    }
    return out;
}

} // namespace

bool folderHoldsPath(const FilePath& folder, const FilePath& path) {
    const qk::ImmutableString one(folder.view());
    return anyFolderHoldsPath(std::span<const qk::ImmutableString>(&one, 1), path);
}

bool anyFolderHoldsPath(std::span<const qk::ImmutableString> folders, const FilePath& path) {
    const FilePath inner = barePathOf(path);
    if (inner.empty()) return false;
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    std::vector<FileIdentity> climb;
    bool climbed = false;
    for (const qk::ImmutableString& text : folders) {
        const FilePath outer = barePathOf(FilePath(text.view()));
        if (outer.empty()) continue;
        if (outer.containsPath(inner)) return true;
        FileIdentity wanted;
        if (!vfs.getFileIdentity(outer.view(), wanted)) continue;
        if (!climbed) {
            climb = climbOf(inner);
            climbed = true;
        }
        if (std::find(climb.begin(), climb.end(), wanted) != climb.end()) return true;
    }
    return false;
}

void FileSourceLoader::submitDelete(const std::shared_ptr<FileSourceLoader>& self, const FilePath& path) {
    self->deletes.push_back({barePathOf(path)});
    self->pool.submit([self, path] {
        FileDeleteResult result = deletePath(path);
        async::EventLoop::postToMainThread([self, result = std::move(result)] {
            self->deleteEnded(result.path, result.ok);
            if (self->browser != nullptr) self->browser->applyDeleteResult(result);
        });
    });
}

void FileSourceLoader::submitTransfers(const std::shared_ptr<FileSourceLoader>& self, const FilePath& target,
                                       std::vector<TransferItem> items, bool move, bool overwrite,
                                       TransferNotice notice) {
    if (items.empty()) return;
    const FilePath folder = barePathOf(target);
    // Held from the drop on: the whole transfer goes into the folder it was
    // given, whatever its path leads to later.
    FolderHandle held = walksOnDisk(folder) ? FolderHandle::open(folder.view()) : FolderHandle();
    auto run = std::make_shared<FileTransferRun>(folder, std::move(held), std::move(items), move, overwrite, notice);
    self->transfers.push_back(run);
    self->transferPool.submit([self, run] {
        async::ThreadPool::setLeftBehindNote([run] { run->tellStopped(true); });
        run->run([&self](FileTransferResult&& result, const TransferItem& item) {
            async::EventLoop::postToMainThread(
                [self, removeSourceNode = item.removeSourceNode, result = std::move(result)] {
                    if (self->browser != nullptr) self->browser->applyTransferResult(result, removeSourceNode);
                });
        });
        if (run->isStopped()) run->tellStopped(false);
        async::EventLoop::postToMainThread([self, run] { self->transferEnded(run); });
    });
}

void FileSourceLoader::transferEnded(const std::shared_ptr<FileTransferRun>& run) {
    transfers.erase(std::remove(transfers.begin(), transfers.end(), run), transfers.end());
    if (browser != nullptr && !run->isStopped()) browser->applyTransferRunEnd(run->report());
}

void FileSourceLoader::stopTransfers() {
    for (const std::shared_ptr<FileTransferRun>& run : transfers)
        run->stop();
}

} // namespace zr
