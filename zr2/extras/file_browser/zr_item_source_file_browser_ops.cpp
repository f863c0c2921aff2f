#include "file_browser/file_name_order.h"
#include "file_browser/file_source_loader.h"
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

constexpr int kLastCopyNumber = 99999;

FilePath bareOf(const FilePath& path) {
    FilePath bare(path);
    bare.removeTrailingSlash();
    return bare;
}

bool exists(const FilePath& path) { return VirtualFileSystem::instance().getFileInfo(path.view()).exists(); }

// A name that stays one entry of its folder: no separators, no NUL, and not
// one of the names that mean the folder itself or its parent.
bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// folder + "/" + name, or empty when that would not be a direct child.
FilePath childPath(const FilePath& folder, std::string_view name) {
    if (!isPlainName(name)) return {};
    FilePath out(bareOf(folder));
    out.append(name);
    out.removeTrailingSlash();
    return bareOf(folder).containsChild(out) ? out : FilePath();
}

FilePath withFolderSlash(FilePath path, bool folder) {
    if (folder) path.addTrailingSlash();
    return path;
}

} // namespace

FilePath ItemSourceFileBrowser::makeUniqueChildPath(const FilePath& folder, std::string_view name) {
    FilePath candidate = childPath(folder, name);
    if (candidate.empty() || !exists(candidate)) return candidate;
    const std::string_view ext = fileNameExtension(name);
    const std::string_view stem = name.substr(0, name.size() - ext.size());
    std::vector<char> text(name.size() + 32);
    for (int n = 1; n <= kLastCopyNumber; ++n) {
        if (n == 1) {
            std::snprintf(text.data(), text.size(), "%.*s copy%.*s", int(stem.size()), stem.data(), int(ext.size()),
                          ext.data());
        } else {
            std::snprintf(text.data(), text.size(), "%.*s copy %d%.*s", int(stem.size()), stem.data(), n,
                          int(ext.size()), ext.data());
        }
        candidate = childPath(folder, text.data());
        if (!candidate.empty() && !exists(candidate)) return candidate;
    }
    return {};
}

ItemIndex ItemSourceFileBrowser::resolveDirTarget(const ItemIndex& index) {
    const Node* node = nodeOf(index);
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
    if (node == nullptr || node == &getRootItem() || !isPlainName(newName)) return false;
    if (newName == node->name.view()) return true;
    const FilePath oldPath = bareOf(node->path);
    const FilePath destination = childPath(FilePath(oldPath.getParent()), newName);
    if (destination.empty() || exists(destination)) return false;
    if (!VirtualFileSystem::instance().rename(oldPath.view(), destination.view(), false)) return false;
    if (node->isDir() && FileSystemWatcher::isSupported()) unwatchDirSubtree(oldPath.view());
    node->name = qk::ImmutableString(newName);
    node->displayName = {};
    updateNodePathRecursive(node, withFolderSlash(destination, node->isDir()));
    invokeAfterItemDataChanged(nodeIndex(node));
    std::shared_ptr<FileSourceLoader> shared = loader;
    async::EventLoop::postToMainThread([shared, destination] {
        ItemSourceFileBrowser* source = shared->browser;
        if (source == nullptr) return;
        Node* renamed = source->findNodeExact(destination);
        if (renamed == nullptr) return;
        source->resortNode(source->nodeIndex(renamed));
        if (Node* moved = source->findNodeExact(destination)) source->scrollViewersTo(source->nodeIndex(moved));
    });
    return true;
}

void ItemSourceFileBrowser::scrollViewersTo(const ItemIndex& index) {
    std::vector<ZRTreeView*> trees;
    for (qk::Link* l = getViewerList().getHead(); l != nullptr; l = l->getNext())
        if (auto* tree = typedCast<ZRTreeView>(ItemSourceViewer::fromLink(l)->getViewerWidget())) trees.push_back(tree);
    for (ZRTreeView* tree : trees) tree->scrollToIndex(index);
}

// ---- New entries and deletion ---------------------------------------------------------------

ItemIndex ItemSourceFileBrowser::createFolderIn(const ItemIndex& index) { return createEntryIn(index, true); }

ItemIndex ItemSourceFileBrowser::createFileIn(const ItemIndex& index) { return createEntryIn(index, false); }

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
        std::unique_ptr<FileSystemFileI> file(vfs.openWriteNew(path.view()));
        if (!file) return ItemIndex::kInvalidIndex;
    }
    if (!isDirLoaded(target)) return ItemIndex::kInvalidIndex;
    return insertNodeSorted(target, makeNodeForPath(path));
}

void ItemSourceFileBrowser::deleteNodes(std::span<const ItemIndex> indexes) {
    std::vector<Node*> picked;
    for (const ItemIndex& index : indexes) {
        Node* node = nodeOf(index);
        if (node != nullptr && node != &getRootItem() && node->parent != nullptr &&
            std::find(picked.begin(), picked.end(), node) == picked.end())
            picked.push_back(node);
    }
    auto hasPickedAncestor = [&picked](const Node* node) {
        for (const Node* up = node->parent; up != nullptr; up = up->parent)
            if (std::find(picked.begin(), picked.end(), up) != picked.end()) return true;
        return false;
    };
    std::vector<Node*> roots;
    for (Node* node : picked)
        if (!hasPickedAncestor(node)) roots.push_back(node);
    for (Node* node : roots) {
        const FilePath path = bareOf(node->path);
        if (node->isDir() && FileSystemWatcher::isSupported()) unwatchDirSubtree(path.view());
        deleteItem(nodeIndex(node), false);
        FileSourceLoader::submitDelete(loader, path);
    }
}

// ---- Copy and move ---------------------------------------------------------------------------

void ItemSourceFileBrowser::transferInto(const ItemIndex& targetIndex, std::span<const qk::ImmutableString> paths,
                                         bool move, bool overwrite) {
    Node* target = nodeOf(resolveDirTarget(targetIndex));
    if (target == nullptr || !target->isDir()) return;
    const FilePath targetPath = bareOf(target->path);
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    for (const qk::ImmutableString& text : paths) {
        // Outside input: a path list may hold anything, one entry a line.
        if (text.view().find('\0') != std::string_view::npos) continue;
        const FilePath source = bareOf(FilePath(text));
        if (source.empty() || !source.isAbsolute() || source.isRoot()) continue;
        const FileInfo info = vfs.getFileInfo(source.view());
        if (!info.exists()) continue;
        if (move && bareOf(FilePath(source.getParent())).view() == targetPath.view()) continue;
        if (info.type == FileInfo::Directory && source.containsPath(targetPath)) continue;
        const std::string_view fileName = source.getFileNameView();
        FilePath destination = childPath(targetPath, fileName);
        if (destination.empty()) continue;
        if (exists(destination) && !(move && overwrite)) destination = makeUniqueChildPath(targetPath, fileName);
        if (destination.empty()) continue;

        bool removeSourceNode = false;
        Node* inTree = findNodeExact(source);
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
        FileSourceLoader::submitTransfer(loader, source, destination, move, overwrite, removeSourceNode);
    }
}

void ItemSourceFileBrowser::onTransferComplete(const FilePath& destination, bool removeSourceNode,
                                               const FilePath& source, bool ok) {
    if (!ok) {
        transferFailed.emit(source, destination);
        return;
    }
    if (removeSourceNode) {
        if (Node* node = findNodeExact(source)) {
            if (node->isDir() && FileSystemWatcher::isSupported()) unwatchDirSubtree(bareOf(source).view());
            deleteItem(nodeIndex(node), false);
        }
    }
    const FilePath bare = bareOf(destination);
    Node* parent = findNodeExact(FilePath(bare.getParent()));
    if (parent == nullptr || !isDirLoaded(parent)) return;
    const ItemIndex existing = findChildByName(parent, bare.getFileNameView());
    if (Node* node = nodeOf(existing)) {
        const FileInfo info = VirtualFileSystem::instance().getFileInfo(bare.view());
        if (info.exists()) {
            node->info = info;
            if (node->isDir()) node->info.size = std::numeric_limits<uint64_t>::max();
        }
        invokeAfterItemDataChanged(existing);
        return;
    }
    insertNodeSorted(parent, makeNodeForPath(bare));
}

} // namespace zr
