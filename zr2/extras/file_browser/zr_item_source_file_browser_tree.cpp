/*
 * Keeps the browser's node tree in step with the row indexes handed to views: it walks the tree,
 * finds nodes by path, and inserts, removes and sorts them. A folder node holds two lists, and its
 * rows count through the folders first and then the files, so edits convert between a row and a
 * position in one list. Edits that notify do so in pairs around the change, and the loader is told
 * before a node it may still be listing is deleted. Two families of edits exist: insertNodeSorted,
 * detachNode and resortNode keep natural name order, while addItem and addItemBefore put a node
 * where the caller says.
 */
#include "file_browser/file_listing.h"
#include "file_browser/file_name_order.h"
#include "file_browser/file_source_loader.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "zr/file/virtual_file_system.h"

#include <limits>

namespace zr {

namespace {

using Node = ItemNodeFileBrowser;

int compareNames(const Node* a, const Node* b) {
    return compareFileNamesNatural(a->name.view(), b->name.view());
}

// Compares instead of subtracting, because a difference of unsigned sizes would wrap: 3 minus 5 as
// size_t is a huge positive number.
template <typename T> int threeWay(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareExtensions(std::string_view a, std::string_view b) {
    const std::string_view ea = fileNameExtension(a), eb = fileNameExtension(b);
    const size_t n = std::min(ea.size(), eb.size());
    // Bytes are compared as unsigned, so those above 0x7F sort after ASCII whatever the signedness
    // of char. Case counts.
    for (size_t i = 0; i < n; ++i)
        if (ea[i] != eb[i])
            return static_cast<unsigned char>(ea[i]) < static_cast<unsigned char>(eb[i]) ? -1 : 1;
    // With one extension a prefix of the other, the shorter comes first: no extension, then "c",
    // then "cpp".
    return threeWay(ea.size(), eb.size());
}

void sortStable(qk::ListOf<Node>& list, ItemSource::SortOrder order, const ItemSourceFileBrowser& source,
                int column) {
    // Insertion sort: x is held aside while larger neighbours move up one slot, then dropped into
    // the gap. It needs no extra storage, but its cost grows with the square of the list's length.
    for (int32_t i = 1; i < list.getCount(); ++i) {
        Node* x = list.get(i);
        int32_t j = i;
        for (; j > 0; --j) {
            const int c = source.sortCompare(x, list.get(j - 1), column);
            // A tie stops the shift in both directions, so equal entries keep their present order;
            // sorting by name and then by size leaves names ordered within one size, descending
            // too.
            const bool staysBehind = order == ItemSource::SortOrder::Ascending ? c >= 0 : c <= 0;
            if (staysBehind) break;
            list.set(list.get(j - 1), j);
        }
        list.set(x, j);
    }
}

// Position before the first entry that is not before `node` in natural order.
int32_t sortedPosition(const qk::ListOf<Node>& list, const Node* node) {
    // The scan gives a properly sorted place only while the list is in ascending natural order. A
    // node equal to an existing entry lands before it.
    int32_t at = 0;
    while (at < list.getCount() && compareNames(node, list.get(at)) > 0)
        ++at;
    return at;
}

} // namespace

// ---- Navigation --------------------------------------------------------------------

ItemIndex ItemSourceFileBrowser::getIndexChild(int row, const ItemIndex& parent) {
    // There is no range check on the row: getIndexNext and getIndexPrev step past either end and
    // depend on childAt answering null there.
    const Node* node = nodeOf(parent);
    const Node* child = node != nullptr ? node->childAt(row) : nullptr;
    return child != nullptr ? indexOf(child, row) : ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceFileBrowser::getIndexNext(const ItemIndex& index) {
    const ItemIndex parent = getIndexParent(index);
    return parent.isValid() ? getIndexChild(index.row + 1, parent) : ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceFileBrowser::getIndexPrev(const ItemIndex& index) {
    const ItemIndex parent = getIndexParent(index);
    return parent.isValid() ? getIndexChild(index.row - 1, parent) : ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceFileBrowser::getIndexParent(const ItemIndex& index) {
    const Node* node = nodeOf(index);
    // The root and detached nodes have no parent index, and through this getIndexNext and
    // getIndexPrev find no siblings for them either.
    if (node == nullptr || node == &getRootItem() || node->parent == nullptr) return ItemIndex::kInvalidIndex;
    return nodeIndex(node->parent);
}

ItemIndex ItemSourceFileBrowser::getIndexFirstChild(const ItemIndex& parent) {
    return getIndexChild(0, parent);
}

ItemIndex ItemSourceFileBrowser::getIndexLastChild(const ItemIndex& parent) {
    const Node* node = nodeOf(parent);
    return node != nullptr ? getIndexChild(node->childCount() - 1, parent) : ItemIndex::kInvalidIndex;
}

int ItemSourceFileBrowser::getNumChildren(const ItemIndex& index) {
    const Node* node = nodeOf(index);
    return node != nullptr ? node->childCount() : 0;
}

bool ItemSourceFileBrowser::getHasChildren(const ItemIndex& index) {
    const Node* node = nodeOf(index);
    if (node == nullptr) return false;
    if (node->childCount() > 0) return true;
    // A folder not yet listed has no child nodes, so the peeked flag answers for it. Once
    // kNotLoaded is cleared only real children count, whatever the peek said.
    return (node->state & Node::kNotLoaded) != 0 && (node->state & Node::kPeekHasChildren) != 0;
}

ItemIndex ItemSourceFileBrowser::nodeIndex(const Node* node) {
    if (node == nullptr) return ItemIndex::kInvalidIndex;
    if (node == &getRootItem()) return getRootIndex();
    // A node outside the tree still gets an index, at row 0. That differs from a node whose parent
    // no longer lists it, which gets the invalid index.
    if (node->parent == nullptr) return indexOf(node, 0);
    const int32_t row = node->parent->rowOf(node);
    return row >= 0 ? indexOf(node, row) : ItemIndex::kInvalidIndex;
}

int ItemSourceFileBrowser::getRow(const Node* node) {
    if (node == nullptr) return -1;
    return node->parent != nullptr ? node->parent->rowOf(node) : 0;
}

// ---- Lookup --------------------------------------------------------------------------

ItemIndex ItemSourceFileBrowser::findIndexFromPath(const FilePath& path, ItemSourceFileBrowser* source,
                                                   const FileVisibility&) {
    if (source == nullptr) return ItemIndex::kInvalidIndex;
    const std::vector<qk::ImmutableString> parts = path.burst();
    const std::vector<qk::ImmutableString> rootParts = source->getRootItem().path.burst();
    // A path shorter than the root's, or one that differs in any of the root's parts, lies outside
    // this tree.
    if (rootParts.size() > parts.size()) return ItemIndex::kInvalidIndex;
    for (size_t i = 0; i < rootParts.size(); ++i)
        if (rootParts[i].view() != parts[i].view()) return ItemIndex::kInvalidIndex;
    ItemIndex at = source->getRootIndex();
    for (size_t i = rootParts.size(); i < parts.size(); ++i) {
        const ItemIndex next = source->findChildByName(source->nodeOf(at), parts[i].view());
        // A missing part ends the walk but not the lookup: the result is the deepest node present.
        // Asked for a/b/c below the root when only a is loaded, it returns a, so a valid index
        // does not prove that the path was found.
        if (!next.isValid()) break;
        at = next;
    }
    return at;
}

ItemSourceFileBrowser::Node* ItemSourceFileBrowser::findNodeExact(const FilePath& path) {
    Node* node = nodeOf(getIndexFromPath(path));
    // Turns a nearest-ancestor answer into null by comparing the node's own path. Trailing slashes
    // are ignored on both sides, since updateNodePathRecursive gives child folders one.
    if (node == nullptr || withoutTrailingSlash(node->path.view()) != withoutTrailingSlash(path.view()))
        return nullptr;
    return node;
}

ItemIndex ItemSourceFileBrowser::findChildByName(Node* folder, std::string_view name) {
    if (folder == nullptr) return ItemIndex::kInvalidIndex;
    // Rows run through folders before files, so a folder wins over a file of the same name. The
    // match is exact, case included.
    for (int32_t row = 0; row < folder->childCount(); ++row) {
        const Node* child = folder->childAt(row);
        if (child->name.view() == name) return indexOf(child, row);
    }
    return ItemIndex::kInvalidIndex;
}

// ---- Tree edits ----------------------------------------------------------------------

bool ItemSourceFileBrowser::passesVisibility(const Node* node) const {
    return node != nullptr && passesVisibilityRule(node->info, visibility, false);
}

ItemSourceFileBrowser::Node* ItemSourceFileBrowser::makeNodeForPath(const FilePath& path) {
    FilePath bare(path);
    bare.removeTrailingSlash();
    return makeNodeForInfo(bare, VirtualFileSystem::instance().getFileInfo(bare.view()));
}

ItemSourceFileBrowser::Node* ItemSourceFileBrowser::makeNodeForInfo(const FilePath& path, const FileInfo& info) {
    FilePath bare(path);
    bare.removeTrailingSlash();
    // Nothing is allocated for a path that does not exist, so callers get null and can pass it
    // straight to insertNodeSorted, which accepts null.
    if (!info.exists()) return nullptr;
    ListedEntry entry;
    entry.name = qk::ImmutableString(bare.getFileNameView());
    entry.info = info;
    return makeListedNode(entry, bare);
}

// Takes ownership of the node once both arguments are non-null: it ends up in the folder's list or
// is deleted. With a null folder the node stays with the caller.
ItemIndex ItemSourceFileBrowser::insertNodeSorted(Node* folder, Node* node) {
    if (folder == nullptr || node == nullptr) return ItemIndex::kInvalidIndex;
    // A folder that is unlisted or being listed takes no single rows; the node is dropped, as is
    // one that the visibility rule hides.
    if (!passesVisibility(node) || (folder->state & (Node::kNotLoaded | Node::kLoading)) != 0) {
        // A node moved here may still be listing itself or a folder below.
        loader->forgetSubtree(node);
        delete node;
        return ItemIndex::kInvalidIndex;
    }
    const bool isFolder = node->isDir();
    qk::ListAutoDeleteOf<Node>& list = folder->listFor(isFolder);
    const int32_t at = sortedPosition(list, node);
    // Views count files after folders: with 3 folders, a file at position 2 of its list is row 5.
    const int32_t row = isFolder ? at : folder->dirs.getCount() + at;
    const ItemIndex parentIndex = nodeIndex(folder);
    // Announced before the list changes, so observers still see the old rows at this point; the
    // matching call follows only when list, parent and state agree.
    invokeBeforeItemsInsert(parentIndex, RowInsertion{{row, 1}});
    list.add(node, at);
    node->parent = folder;
    // Clears the loaded-empty mark and records the kind just added; the other state bits survive.
    folder->state =
        (folder->state & ~uint32_t(Node::kLoadedEmpty)) | (isFolder ? Node::kHasDirs : Node::kHasFiles);
    loader->listingOutdated(folder);
    invokeAfterItemsInserted();
    return indexOf(node, row);
}

// Takes the node out without deleting it, so the caller owns it and must reinsert or delete it.
// Its children stay attached.
ItemSourceFileBrowser::Node* ItemSourceFileBrowser::detachNode(const ItemIndex& index) {
    Node* node = nodeOf(index);
    if (node == nullptr || node == &getRootItem() || node->parent == nullptr) return nullptr;
    Node* parent = node->parent;
    const int32_t row = parent->rowOf(node);
    if (row < 0) return nullptr;
    loader->listingOutdated(parent);
    // A removal names its first and last row, an insertion its row and count: row 4 alone is {4,
    // 4} here but {4, 1} in insertNodeSorted.
    invokeBeforeItemsRemove(nodeIndex(parent), RowRemoval{{row, row}});
    qk::ListAutoDeleteOf<Node>& list = parent->listFor(row < parent->dirs.getCount());
    list.remove(list.find(node));
    node->parent = nullptr;
    invokeAfterItemsRemoved();
    return node;
}

// Restores the order around one node whose name has changed, assuming that the rest of its list is
// still sorted.
void ItemSourceFileBrowser::resortNode(const ItemIndex& index) {
    Node* node = nodeOf(index);
    if (node == nullptr || node == &getRootItem() || node->parent == nullptr) return;
    Node* parent = node->parent;
    qk::ListAutoDeleteOf<Node>& list = parent->listFor(parent->dirs.find(node) >= 0);
    const int32_t at = list.find(node);
    if (at < 0) return;
    // With the others in order, the two neighbours decide. If b in a, b, c becomes d, then c no
    // longer follows it and the node must move; if it becomes bb, only its data changed.
    const bool prevInOrder = at == 0 || compareNames(list.get(at - 1), node) <= 0;
    const bool nextInOrder = at + 1 >= list.getCount() || compareNames(node, list.get(at + 1)) <= 0;
    if (prevInOrder && nextInOrder) {
        invokeAfterItemDataChanged(nodeIndex(node));
        return;
    }
    // Reinsertion applies the visibility rule again and may delete the node, so callers must not
    // use an old pointer or index after this.
    if (Node* detached = detachNode(nodeIndex(node))) insertNodeSorted(parent, detached);
}

void ItemSourceFileBrowser::updateNodePathRecursive(Node* node, const FilePath& path) {
    if (node == nullptr) return;
    // The given path is stored as it is; those below are rebuilt from the names. Under /x/new, a
    // folder c gets /x/new/c/ and a file d gets /x/new/d. Only nodes already loaded are reached.
    node->path = path;
    for (int32_t row = 0; row < node->childCount(); ++row) {
        Node* child = node->childAt(row);
        FilePath childPath(path);
        childPath.addTrailingSlash();
        childPath.append(child->name.view());
        if (child->isDir()) childPath.addTrailingSlash();
        updateNodePathRecursive(child, childPath);
    }
}

void ItemSourceFileBrowser::notifyNodeRowChanged(const Node* node) {
    if (node == nullptr || node == &getRootItem()) return;
    // A detached node has a null parent, which yields an invalid index and so no notification.
    const ItemIndex parent = nodeIndex(node->parent);
    const int32_t row = getRow(node);
    if (parent.isValid() && row >= 0) invokeAfterItemDataChanged(parent, RowDataChange{{row, row}});
}

// ---- Array-list operations -------------------------------------------------------------

ItemIndex ItemSourceFileBrowser::insertAtRow(const ItemIndex& parentIndex, Node* parent, int row, Node* node,
                                             bool quiet) {
    if (node == nullptr || parent == nullptr) return ItemIndex::kInvalidIndex;
    const bool isFolder = node->isDir();
    // The row must suit the node's kind: up to the folder count for a folder, from the folder
    // count on for a file. Neither sorting, visibility nor the folder's state is looked at here.
    const int32_t at = isFolder ? row : row - parent->dirs.getCount();
    if (!quiet) invokeBeforeItemsInsert(parentIndex, RowInsertion{{row, 1}});
    parent->listFor(isFolder).add(node, at);
    node->parent = parent;
    if (!quiet) invokeAfterItemsInserted();
    return indexOf(node, row);
}

ItemIndex ItemSourceFileBrowser::addItem(const ItemIndex& parentIndex, Node* node, bool quiet) {
    Node* parent = nodeOf(parentIndex);
    if (parent == nullptr || node == nullptr) return ItemIndex::kInvalidIndex;
    // With 2 folders and 3 files, a new folder becomes row 2 and a new file row 5.
    const int32_t row = node->isDir() ? parent->dirs.getCount() : parent->childCount();
    return insertAtRow(parentIndex, parent, row, node, quiet);
}

ItemIndex ItemSourceFileBrowser::addItemBefore(const ItemIndex& sibling, Node* node, bool quiet) {
    if (nodeOf(sibling) == nullptr || sibling.id == ItemIndex::kRootId || node == nullptr)
        return ItemIndex::kInvalidIndex;
    const ItemIndex parentIndex = getIndexParent(sibling);
    Node* parent = nodeOf(parentIndex);
    // A row equal to the child count is let through and means appending.
    if (parent == nullptr || sibling.row > parent->childCount()) return ItemIndex::kInvalidIndex;
    // The row decides the list; a node of the other kind would break the
    // folders-first order, so it goes to its own list's nearest end.
    const bool rowInFolders = sibling.row < parent->dirs.getCount();
    // With 2 folders, a folder aimed before row 4 goes to row 2, the end of the folders; a file
    // aimed before row 0 also goes to row 2, the start of the files.
    int32_t row = sibling.row;
    if (node->isDir() && !rowInFolders) row = parent->dirs.getCount();
    if (!node->isDir() && rowInFolders) row = parent->dirs.getCount();
    return insertAtRow(parentIndex, parent, row, node, quiet);
}

void ItemSourceFileBrowser::deleteItem(const ItemIndex& index, bool quiet) {
    Node* node = nodeOf(index);
    if (node == nullptr || node == &getRootItem() || node->parent == nullptr) return;
    Node* parent = node->parent;
    // An index can outlive a change of rows; unless its row still holds this very node, nothing is
    // deleted.
    if (parent->childAt(index.row) != node) return;
    // Settled before the removal, which changes the folder count that this test and the file
    // offset depend on.
    const bool isFolderRow = index.row < parent->dirs.getCount();
    loader->forgetSubtree(node);
    if (!quiet) invokeBeforeItemsRemove(nodeIndex(parent), RowRemoval{{index.row, index.row}});
    qk::ListAutoDeleteOf<Node>& list = parent->listFor(isFolderRow);
    delete list.remove(isFolderRow ? index.row : index.row - parent->dirs.getCount());
    if (!quiet) invokeAfterItemsRemoved();
}

// Sends no notifications and leaves the root's state alone; deleteAllItems supplies both around
// it.
void ItemSourceFileBrowser::deleteRootChildren() {
    Node& root = getRootItem();
    root.dirs.deleteAll();
    root.files.deleteAll();
}

void ItemSourceFileBrowser::deleteAllItems() {
    // Watches are released even if the root is empty, when the rest, including the reset
    // notifications, is skipped.
    releaseWatchedDirs();
    Node& root = getRootItem();
    if (root.childCount() == 0) return;
    invokeBeforeSourceReset();
    // No listing may go on writing into the nodes that go now, nor add rows
    // to a root that is to be listed anew.
    cancelEverything();
    deleteRootChildren();
    // Replaces all the state bits, so no loading or empty mark outlives the nodes it described.
    root.state = Node::kNotLoaded;
    invokeAfterSourceReset();
}

// Sorts the two lists apart, so folders stay on top in descending order too. It sends no
// notification, and indexes taken earlier may afterwards name a different row.
bool ItemSourceFileBrowser::sort(Node* node, SortOrder order, int column) {
    if (order == SortOrder::None || node == nullptr) return false;
    sortStable(node->dirs, order, *this, column);
    sortStable(node->files, order, *this, column);
    return true;
}

int ItemSourceFileBrowser::sortCompare(const Node* a, const Node* b, int column) const {
    if (a->isDir() != b->isDir()) return a->isDir() ? -1 : 1;
    switch (column) {
    case 0:
        return compareNames(a, b);
    case 1:
        return compareExtensions(a->name.view(), b->name.view());
    case 2:
        return threeWay(a->info.size, b->info.size);
    case 3:
        return threeWay(a->info.modified, b->info.modified);
    case 4:
        return threeWay(a->info.created, b->info.created);
    default:
        // An unknown column makes all entries of a kind equal, and the stable sort then leaves
        // them as they were.
        return 0;
    }
}

} // namespace zr
