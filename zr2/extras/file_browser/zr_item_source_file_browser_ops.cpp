/*
 * Changes files on disk and keeps the tree in step with them. Renames, new entries and moves
 * within the tree touch the disk here and then edit the nodes, while deletes, copies and other
 * moves go to the loader and come back through applyDeleteResult and applyTransferResult. Those
 * results are matched by path, as the tree may have changed meanwhile.
 */
#include "file_browser/file_source_loader.h"
#include "file_browser/file_transfer_plan.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "zr/async/event_loop.h"
#include "zr/file/file_system_file_i.h"
#include "zr/file/file_system_watcher.h"
#include "zr/file/virtual_file_system.h"
#include "zr/model/item_source_viewer.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace zr {

namespace {

using Node = ItemNodeFileBrowser;

FilePath bareOf(const FilePath& path) {
    FilePath bare(path);
    bare.removeTrailingSlash();
    return bare;
}

bool exists(const FilePath& path) {
    return VirtualFileSystem::instance().getFileInfo(path.view()).exists();
}

FileInfo infoOf(const FilePath& path) {
    return VirtualFileSystem::instance().getFileInfo(path.view());
}

FilePath withFolderSlash(FilePath path, bool folder) {
    if (folder) path.addTrailingSlash();
    return path;
}

} // namespace

FilePath ItemSourceFileBrowser::makeUniqueChildPath(const FilePath& folder, std::string_view name) {
    return uniqueChildPathIn(folder, name, &exists);
}

ItemIndex ItemSourceFileBrowser::resolveDirTarget(const ItemIndex& index) {
    const Node* node = nodeOf(index);
    // An invalid or foreign index means the root; a file means the folder that holds it.
    if (node == nullptr) return getRootIndex();
    if (node->isDir()) return index.id == ItemIndex::kRootId ? getRootIndex() : nodeIndex(node);
    const ItemIndex parent = getIndexParent(index);
    return parent.isValid() ? parent : getRootIndex();
}

// ---- Rename ----------------------------------------------------------------------------

bool ItemSourceFileBrowser::setValue(const ItemIndex& index, int column, const ZRValue& value) {
    if (column != 0 || value.getType() != ZRValue::String) return false;
    return renameNode(index, value.getAsString().view());
}

bool ItemSourceFileBrowser::renameNode(const ItemIndex& index, std::string_view newName) {
    Node* node = nodeOf(index);
    if (node == nullptr || node == &getRootItem()) return false;
    // The unchanged name is a success; further down, exists would find the entry itself and
    // refuse.
    if (newName == node->name.view() && !newName.empty()) return true;
    const FilePath oldPath = bareOf(node->path);
    const FilePath destination = childPathIn(FilePath(oldPath.getParent()), newName);
    if (destination.empty() || exists(destination)) return false;
    if (!VirtualFileSystem::instance().rename(oldPath.view(), destination.view(), false)) return false;
    // Must come before the node's path changes: the watched entries for this folder and those
    // below it are stored under the old path.
    if (node->isDir() && FileSystemWatcher::isSupported()) unwatchDirSubtree(oldPath.view());
    loader->listingOutdated(node->parent);
    node->name = qk::ImmutableString(newName);
    node->displayName = {};
    updateNodePathRecursive(node, withFolderSlash(destination, node->isDir()));
    invokeAfterItemDataChanged(nodeIndex(node));
    std::shared_ptr<FileSourceLoader> shared = loader;
    // The row moves to its sorted place in a later turn of the main thread. The closure holds the
    // loader and the path, not this source or the node, as either may be gone by then.
    async::EventLoop::postToMainThread([shared, destination] {
        ItemSourceFileBrowser* source = shared->browser;
        if (source == nullptr) return;
        Node* renamed = source->findNodeExact(destination);
        if (renamed == nullptr) return;
        source->resortNode(source->nodeIndex(renamed));
        if (Node* moved = source->findNodeExact(destination))
            source->scrollViewersTo(source->nodeIndex(moved));
    });
    return true;
}

void ItemSourceFileBrowser::scrollViewersTo(const ItemIndex& index) {
    // Collected first, so no scrolling happens while the viewer list is being walked.
    std::vector<ZRTreeView*> trees;
    for (qk::Link* l = getViewerList().getHead(); l != nullptr; l = l->getNext())
        if (auto* tree = typedCast<ZRTreeView>(ItemSourceViewer::fromLink(l)->getViewerWidget()))
            trees.push_back(tree);
    for (ZRTreeView* tree : trees)
        tree->scrollToIndex(index);
}

// ---- New entries and deletion ---------------------------------------------------------------

ItemIndex ItemSourceFileBrowser::createFolderIn(const ItemIndex& index) {
    return createEntryIn(index, true);
}

ItemIndex ItemSourceFileBrowser::createFileIn(const ItemIndex& index) {
    return createEntryIn(index, false);
}

ItemIndex ItemSourceFileBrowser::createEntryIn(const ItemIndex& index, bool folder) {
    Node* target = nodeOf(resolveDirTarget(index));
    if (target == nullptr || !target->isDir()) return ItemIndex::kInvalidIndex;
    const FilePath path = makeUniqueChildPath(target->path, folder ? "untitled folder" : "untitled");
    if (path.empty()) return ItemIndex::kInvalidIndex;
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    if (folder) {
        // makeDir would accept a folder that appeared meanwhile; that one is
        // not ours to present as new, but it is not harmed either.
        if (!vfs.makeDir(path.view())) return ItemIndex::kInvalidIndex;
    } else {
        // Opening creates the empty file, and the handle is released at the end of this block.
        std::unique_ptr<FileSystemFileI> file(vfs.openWriteNew(path.view()));
        if (!file) return ItemIndex::kInvalidIndex;
    }
    // The entry is on disk by now, but an unlisted folder gets no row; the entry appears when the
    // folder is loaded. An invalid index therefore does not prove that nothing was created.
    if (!isDirLoaded(target)) return ItemIndex::kInvalidIndex;
    return insertNodeSorted(target, makeNodeForPath(path));
}

void ItemSourceFileBrowser::deleteNodes(std::span<const ItemIndex> indexes) {
    std::vector<Node*> picked;
    for (const ItemIndex& index : indexes) {
        Node* node = nodeOf(index);
        // The root, detached nodes and repeated indexes are left out, so each node is in the list
        // once.
        if (node != nullptr && node != &getRootItem() && node->parent != nullptr &&
            std::find(picked.begin(), picked.end(), node) == picked.end())
            picked.push_back(node);
    }
    // Deleting a folder takes the nodes below it along, so a picked child must not be deleted
    // again: with "/a" and "/a/b" picked, only "/a" remains. This needs the full list, as the
    // child may be picked first.
    auto hasPickedAncestor = [&picked](const Node* node) {
        for (const Node* up = node->parent; up != nullptr; up = up->parent)
            if (std::find(picked.begin(), picked.end(), up) != picked.end()) return true;
        return false;
    };
    std::vector<Node*> roots;
    for (Node* node : picked)
        if (!hasPickedAncestor(node)) roots.push_back(node);
    for (Node* node : roots) {
        // Copied now, because the node must not be used after deleteItem. The row disappears at
        // once and the deletion on disk runs in the background.
        const FilePath path = bareOf(node->path);
        if (node->isDir() && FileSystemWatcher::isSupported()) unwatchDirSubtree(path.view());
        loader->listingOutdated(node->parent);
        deleteItem(nodeIndex(node), false);
        FileSourceLoader::submitDelete(loader, path);
    }
}

void ItemSourceFileBrowser::applyDeleteResult(const FileDeleteResult& result) {
    // Listings made while it ran leave its row out (the loader), so a
    // delete that went needs nothing more here.
    if (result.ok) return;
    const FilePath bare = bareOf(result.path);
    Node* parent = findNodeExact(FilePath(bare.getParent()));
    // The row is brought back only if the parent is listed and has none of that name, since a
    // listing may have restored it already.
    if (parent != nullptr && isDirLoaded(parent) &&
        nodeOf(findChildByName(parent, bare.getFileNameView())) == nullptr)
        insertNodeSorted(parent, makeNodeForPath(bare));
    deleteReported.emit(result);
}

// ---- Copy and move ---------------------------------------------------------------------------

void ItemSourceFileBrowser::transferInto(const ItemIndex& targetIndex,
                                         std::span<const qk::ImmutableString> paths, bool move,
                                         bool overwrite, TransferNotice notice) {
    Node* target = nodeOf(resolveDirTarget(targetIndex));
    if (target == nullptr || !target->isDir()) return;
    const FilePath targetPath = bareOf(target->path);
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    // planTransfer refills this for each path, and source and destination below refer into it, so
    // they hold for one turn of the loop only.
    TransferPlan plan;
    std::vector<FileSourceLoader::TransferItem> onWorker;
    for (const qk::ImmutableString& text : paths) {
        // Outside input: anything may arrive here, so the plan checks it all.
        // A copy takes its free name where it is made: the target is not
        // looked at here, on the UI thread, for each entry.
        if (!planTransfer(targetPath, text.view(), move, overwrite, &infoOf, plan, !move)) continue;
        // The plan compares paths as text; through a link the target may
        // still lie inside the folder.
        if (plan.info.type == FileInfo::Directory && folderHoldsPath(plan.source, targetPath)) continue;
        const FilePath& source = plan.source;
        const FilePath& destination = plan.destination;
        bool removeSourceNode = false;
        Node* inTree = findNodeExact(source);
        // A move of something already in the tree is tried as a rename first. When that works, the
        // node moves along with its children; when it fails, the worker moves the entry and
        // removeSourceNode has the old row deleted afterwards. Sources outside the tree go
        // straight to the worker.
        if (move && inTree != nullptr) {
            if (vfs.rename(source.view(), destination.view(), false)) {
                if (inTree->isDir() && FileSystemWatcher::isSupported()) unwatchDirSubtree(source.view());
                if (Node* node = detachNode(nodeIndex(inTree))) {
                    node->name = qk::ImmutableString(destination.getFileNameView());
                    node->displayName = {};
                    updateNodePathRecursive(node, withFolderSlash(destination, node->isDir()));
                    insertNodeSorted(target, node);
                }
                continue;
            }
            removeSourceNode = true;
        }
        onWorker.push_back({source, destination, removeSourceNode});
    }
    // Reached even with nothing left for the worker, as when each move was a rename.
    FileSourceLoader::submitTransfers(loader, targetPath, std::move(onWorker), move, overwrite, notice);
}

void ItemSourceFileBrowser::onTransferComplete(const FilePath& destination, const FileInfo& info,
                                               bool removeSourceNode, const FilePath& source, bool ok) {
    if (!ok) return;
    if (removeSourceNode) {
        if (Node* node = findNodeExact(source)) {
            if (node->isDir() && FileSystemWatcher::isSupported()) unwatchDirSubtree(bareOf(source).view());
            deleteItem(nodeIndex(node), false);
        }
    }
    const FilePath bare = bareOf(destination);
    Node* parent = findNodeExact(FilePath(bare.getParent()));
    // An unlisted parent shows the entry once it is loaded.
    if (parent == nullptr || !isDirLoaded(parent)) return;
    const ItemIndex existing = findChildByName(parent, bare.getFileNameView());
    // An overwritten entry, or one that a listing has added already, has a row, which is updated
    // instead of doubled.
    if (Node* node = nodeOf(existing)) {
        if (info.exists()) {
            node->info = info;
            // Keeps the size cell of a folder blank, as sizeText returns no text for this value.
            if (node->isDir()) node->info.size = std::numeric_limits<uint64_t>::max();
        }
        invokeAfterItemDataChanged(existing);
        return;
    }
    insertNodeSorted(parent, makeNodeForInfo(bare, info));
}

void ItemSourceFileBrowser::applyTransferResult(const FileTransferResult& result, bool removeSourceNode) {
    const bool sourceStays = !result.leftBehind.empty();
    // A source that kept entries still exists, so its row stays even if the caller asked for its
    // removal.
    onTransferComplete(result.destination, result.destinationInfo, removeSourceNode && !sourceStays, result.source,
                       result.ok);
    if (sourceStays) {
        Node* kept = findNodeExact(result.source);
        // Part of its contents may have moved, so the rows below it are compared with the disk
        // again.
        if (kept != nullptr && kept->isDir() && isDirLoaded(kept)) loader->submitReconcile(kept);
    }
    // Complete success is silent here; only failures and leftovers are reported.
    if (!result.ok || sourceStays) transferReported.emit(result);
}

// Edits no rows, as applyTransferResult does that; the report is only passed on to listeners.
void ItemSourceFileBrowser::applyTransferRunEnd(const FileTransferRunReport& report) {
    transferRunEnded.emit(report);
}

} // namespace zr
