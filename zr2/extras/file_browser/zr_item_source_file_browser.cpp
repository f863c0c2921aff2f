/*
 * Keeps the folder tree in step with its root path, the loader and the file system watcher. The
 * state bits of a node steer this: kNotLoaded lets loadChildren queue a listing and submitPeek
 * start a peek, while a loaded folder is merged again when onDirsChanged names it. Peek results
 * and watcher changes arrive as paths and are matched with findNodeExact, so a node that has gone
 * is skipped.
 */
#include "file_browser/zr_item_source_file_browser.h"

#include "file_browser/file_listing.h"
#include "file_browser/file_source_loader.h"
#include "zr/file/directory_iterator.h"
#include "zr/file/file_system_watcher.h"

#include <algorithm>

namespace zr {

namespace {

using Node = ItemNodeFileBrowser;

} // namespace

ItemSourceFileBrowser::ItemSourceFileBrowser() {
    Node& root = getRootItem();
    root.path = FilePath("/");
    root.info.type = FileInfo::Directory;
    root.state = Node::kNotLoaded;
    loader = std::make_shared<FileSourceLoader>(this);
    if (FileSystemWatcher::isSupported())
        watchListenerId = FileSystemWatcher::instance().addListener(&onWatchChangeThunk, this);
}

ItemSourceFileBrowser::~ItemSourceFileBrowser() {
    if (watchListenerId != 0) {
        releaseWatchedDirs();
        FileSystemWatcher::instance().removeListener(watchListenerId);
    }
    cancelEverything();
    // The transfers this source started end with it.
    loader->stopTransfers();
    // Others may still hold the loader through a shared_ptr, such as the closure renameNode posts;
    // they find a null browser and stop.
    loader->browser = nullptr;
    loader.reset();
    Node& root = getRootItem();
    if (root.childCount() == 0) return;
    invokeBeforeSourceReset();
    deleteRootChildren();
    invokeAfterSourceReset();
}

// Runs before nodes are deleted in bulk, as load tasks were handed Node pointers.
void ItemSourceFileBrowser::cancelEverything() {
    loader->cancelAllReconciles();
    loader->cancelAllTasks();
    loader->generation.fetch_add(1);
}

void ItemSourceFileBrowser::setRootPath(const FilePath& path) {
    Node& root = getRootItem();
    if (path.view() == root.path.view()) return;
    invokeBeforeSourceReset();
    cancelEverything();
    deleteRootChildren();
    root.path = path;
    root.info = FileInfo{};
    root.info.type = FileInfo::Directory;
    // Without the trailing slash the last part is the folder's own name: "/srv/data/" gives
    // "data".
    FilePath bare(path);
    bare.removeTrailingSlash();
    root.name = qk::ImmutableString(bare.getFileNameView());
    root.state = Node::kNotLoaded;
    if (FileSystemWatcher::isSupported()) releaseWatchedDirs();
    invokeAfterSourceReset();
}

void ItemSourceFileBrowser::refresh() {
    cancelEverything();
    deleteAllItems();
}

// ---- Loading and peeking --------------------------------------------------------------

bool ItemSourceFileBrowser::isDirLoaded(const Node* node) {
    return node != nullptr && (node->state & (Node::kNotLoaded | Node::kLoading)) == 0;
}

void ItemSourceFileBrowser::loadChildren(const ItemIndex& index) {
    Node* node = nodeOf(index);
    if (node == nullptr || (node->state & Node::kNotLoaded) == 0) return;
    loader->addLoadTask(node, node->path, visibility);
}

void ItemSourceFileBrowser::loadDirectoryChildren(Node* node, const FileVisibility& shown) {
    if (node == nullptr || (node->state & Node::kNotLoaded) == 0) return;
    if (!node->info.exists() || !node->isDir()) {
        // A path that is missing or no folder counts as loaded and empty, so it is not listed
        // again.
        node->state = Node::kLoadedEmpty;
        return;
    }
    node->state = Node::kLoading;
    ListedEntry entry;
    for (DirectoryIterator it(node->path); it; ++it) {
        if (!readListedEntry(it, shown, entry)) continue;
        Node* child = makeListedNode(entry, *it);
        child->parent = node;
        node->listFor(child->isDir()).add(child);
    }
    node->state = Node::kLoadedEmpty;
    if (node->dirs.getCount() > 0) node->state = Node::kHasDirs;
    if (node->files.getCount() > 0) node->state = Node::kHasFiles;
}

bool ItemSourceFileBrowser::acceptsPeek(const Node* node) {
    constexpr uint32_t kMask =
        Node::kNotLoaded | Node::kLoading | Node::kPeekPending | Node::kPeekEmpty | Node::kPeekHasChildren;
    // Equality means that kNotLoaded is set and the other four bits are clear: kNotLoaded with
    // kPeekEmpty fails, as that answer is known. kPeekAgain is outside the mask and does not
    // matter.
    return node != nullptr && node->isDir() && (node->state & kMask) == Node::kNotLoaded;
}

void ItemSourceFileBrowser::submitPeek(const ItemIndex& index) {
    Node* node = nodeOf(index);
    if (!acceptsPeek(node)) return;
    // Set before the work goes out, so a second call fails acceptsPeek. The loader gets the path
    // and not the node, which may be deleted meanwhile.
    node->state |= Node::kPeekPending;
    FileSourceLoader::submitPeek(loader, node->path, visibility);
}

void ItemSourceFileBrowser::applyPeek(const FilePath& path, bool hasVisibleEntry) {
    Node* node = findNodeExact(path);
    if (node == nullptr) return;
    node->state &= ~uint32_t(Node::kPeekPending);
    // Loading began while the peek ran, so the listing decides and this answer is dropped.
    if ((node->state & Node::kNotLoaded) == 0) return;
    const uint32_t before = node->state;
    // A change came in during the peek, so this answer may be stale. With both flags cleared,
    // acceptsPeek lets a fresh peek through.
    if ((node->state & Node::kPeekAgain) != 0) {
        node->state &= ~uint32_t(Node::kPeekAgain);
        submitPeek(nodeIndex(node));
        return;
    }
    node->state &= ~uint32_t(Node::kPeekEmpty | Node::kPeekHasChildren | Node::kPeekAgain);
    node->state |= hasVisibleEntry ? Node::kPeekHasChildren : Node::kPeekEmpty;
    if (node->state != before) notifyNodeRowChanged(node);
}

// ---- Watching -------------------------------------------------------------------------

void ItemSourceFileBrowser::onWatchChangeThunk(void* userData, std::span<const qk::ImmutableString> paths) {
    static_cast<ItemSourceFileBrowser*>(userData)->onDirsChanged(paths);
}

void ItemSourceFileBrowser::onDirsChanged(std::span<const qk::ImmutableString> paths) {
    for (const qk::ImmutableString& changed : paths) {
        Node* node = findNodeExact(FilePath(changed));
        if (node == nullptr || !node->isDir()) continue;
        // Loaded folders are merged, a running peek is marked to be repeated, and a finished one
        // is cleared and run again. An unloaded folder that was never peeked needs nothing.
        if (isDirLoaded(node)) {
            loader->submitReconcile(node);
        } else if ((node->state & Node::kPeekPending) != 0) {
            node->state |= Node::kPeekAgain;
        } else if ((node->state & (Node::kPeekEmpty | Node::kPeekHasChildren)) != 0) {
            node->state &= ~uint32_t(Node::kPeekPending | Node::kPeekEmpty | Node::kPeekHasChildren);
            submitPeek(nodeIndex(node));
        }
    }
}

void ItemSourceFileBrowser::watchDir(std::string_view path) {
    if (!FileSystemWatcher::isSupported()) return;
    // One entry per path, so each addDir is matched by a single removeDir.
    for (const qk::ImmutableString& dir : watchedDirs)
        if (dir.view() == path) return;
    FileSystemWatcher::instance().addDir(path, false);
    watchedDirs.emplace_back(path);
}

void ItemSourceFileBrowser::unwatchDirSubtree(std::string_view path) {
    const std::string_view base = withoutTrailingSlash(path);
    auto inside = [base](const qk::ImmutableString& entry) {
        const std::string_view e = withoutTrailingSlash(entry.view());
        // The character after the base must be a slash: for "/a/b" the entry "/a/b/c" has one at
        // position 4 and matches, "/a/bc" does not. A base that still ends in a slash needs no
        // such test.
        return e == base || (e.size() > base.size() && e.starts_with(base) &&
                             (base.back() == '/' || e[base.size()] == '/'));
    };
    // The watcher is told before the entries are erased, as they hold the exact paths passed to
    // addDir.
    for (const qk::ImmutableString& entry : watchedDirs)
        if (inside(entry)) FileSystemWatcher::instance().removeDir(entry.view(), false);
    std::erase_if(watchedDirs, inside);
}

void ItemSourceFileBrowser::releaseWatchedDirs() {
    for (const qk::ImmutableString& entry : watchedDirs)
        FileSystemWatcher::instance().removeDir(entry.view(), false);
    watchedDirs.clear();
}

} // namespace zr
