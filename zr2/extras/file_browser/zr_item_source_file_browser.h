#pragma once

#include "file_browser/file_transfer_run.h"
#include "file_browser/file_tree_ops.h"
#include "file_browser/item_node_file_browser.h"
#include "qk/container/signal.h"
#include "zr/model/item_source_array_list.h"

#include <memory>
#include <span>
#include <vector>

namespace zr {

class FileSourceLoader;
class ZRIcon;

// One folder of the virtual file system and everything below it as a lazily
// loaded tree with five columns (name, extension, size, modified, created).
// Folders are listed in the background when a viewer first needs their
// rows, peeked to learn whether they hold anything, watched once loaded and
// merged with the disk when the watcher reports a change.
//
// UI thread only; the loader's task bodies run on workers and never touch
// the tree.
class ItemSourceFileBrowser : public ItemSourceArrayListBaseT<ItemNodeFileBrowser> {
    ZR_TYPED_OBJECT(ItemSourceFileBrowser, ItemSourceArrayListBaseT<ItemNodeFileBrowser>)

public:
    using Node = ItemNodeFileBrowser;
    using FileVisibility = zr::FileVisibility;
    // Fills `out` with an icon class string for a node; empty keeps the default.
    using IconClassHook = void (*)(void* userData, const Node* node, bool expanded, qk::ImmutableString& out);

    static constexpr ZRID kImageDrive = 0x4F68B43C;
    static constexpr ZRID kImageNetworkDrive = 0x583FF154;
    static constexpr ZRID kImageFolder = 0xD37D528E;
    static constexpr ZRID kImageFile = 0x46632200;

    ItemSourceFileBrowser();
    ~ItemSourceFileBrowser() override;

    // ---- Root and switches ---------------------------------------------------------
    void setRootPath(const FilePath& path);
    FilePath getRootPath() { return getRootItem().path; }
    void refresh();
    FileVisibility visibility;
    void setIconClassHook(IconClassHook hook, void* userData) {
        iconClassHook = hook;
        iconClassHookData = userData;
    }
    FileSourceLoader& getLoader() { return *loader; }

    // ---- Loading and peeking -------------------------------------------------------
    void loadChildren(const ItemIndex& index);
    void submitPeek(const ItemIndex& index);
    // An unloaded folder that was not peeked yet and is not being peeked.
    static bool acceptsPeek(const Node* node);
    void applyPeek(const FilePath& path, bool hasVisibleEntry);
    static void loadDirectoryChildren(Node* node, const FileVisibility& visibility);
    static bool isDirLoaded(const Node* node);

    // ---- Lookup ----------------------------------------------------------------------
    ItemIndex getIndexFromPath(const FilePath& path) { return findIndexFromPath(path, this, visibility); }
    static ItemIndex findIndexFromPath(const FilePath& path, ItemSourceFileBrowser* source,
                                       const FileVisibility& visibility);
    // The node of exactly this path (trailing "/" ignored), or null.
    Node* findNodeExact(const FilePath& path);
    ItemIndex nodeIndex(const Node* node);
    static int getRow(const Node* node);
    ItemIndex findChildByName(Node* folder, std::string_view name);
    Node* nodeOf(const ItemIndex& index) { return index.source == this ? itemOf(index) : nullptr; }

    // ---- Tree edits --------------------------------------------------------------------
    Node* makeNodeForPath(const FilePath& path);
    // A node of what the path was found to be (null when it was missing).
    Node* makeNodeForInfo(const FilePath& path, const FileInfo& info);
    ItemIndex insertNodeSorted(Node* folder, Node* node);
    Node* detachNode(const ItemIndex& index);
    void resortNode(const ItemIndex& index);
    static void updateNodePathRecursive(Node* node, const FilePath& path);
    bool passesVisibility(const Node* node) const;
    // Tells viewers that a folder's own row (its state) changed.
    void notifyNodeRowChanged(const Node* node);

    // ---- File operations -----------------------------------------------------------------
    // Failures come back as false or an invalid index; nothing on disk is
    // ever replaced.
    bool renameNode(const ItemIndex& index, std::string_view newName);
    ItemIndex resolveDirTarget(const ItemIndex& index);
    void deleteNodes(std::span<const ItemIndex> indexes);
    ItemIndex createFolderIn(const ItemIndex& index);
    ItemIndex createFileIn(const ItemIndex& index);
    // A child of folder named after `name` that does not exist yet ("notes
    // copy.txt", "notes copy 2.txt", ...); empty when every candidate is taken.
    static FilePath makeUniqueChildPath(const FilePath& folder, std::string_view name);
    // Copies or moves outside paths into the target folder. Entries that are
    // missing, would go into themselves or would leave the folder are skipped.
    // A copy takes the first of its copy names that is free when it is made
    // ("notes copy.txt", ...). The transfer belongs to this source: it stops
    // when the source goes (FileTransferRun).
    void transferInto(const ItemIndex& target, std::span<const qk::ImmutableString> paths, bool move,
                      bool overwrite, TransferNotice notice = TransferNotice::StatusLine);
    // `info` is what the destination was when the worker read it.
    void onTransferComplete(const FilePath& destination, const FileInfo& info, bool removeSourceNode,
                            const FilePath& source, bool ok);
    // A finished background transfer: the tree follows, a source folder
    // that kept entries stays and is listed again, and what went wrong or
    // stayed behind is reported.
    void applyTransferResult(const FileTransferResult& result, bool removeSourceNode);
    // A background copy or move that failed (its source is where it was),
    // or one that left entries behind.
    qk::Signal<const FileTransferResult&> transferReported;
    // A transfer ended (not stopped): what it did.
    void applyTransferRunEnd(const FileTransferRunReport& report);
    qk::Signal<const FileTransferRunReport&> transferRunEnded;
    // A finished background delete: one that failed brings its row back at
    // once (what is left of it) and is reported.
    void applyDeleteResult(const FileDeleteResult& result);
    qk::Signal<const FileDeleteResult&> deleteReported;

    // ---- Watching ----------------------------------------------------------------------
    void onDirsChanged(std::span<const qk::ImmutableString> paths);
    static void onWatchChangeThunk(void* userData, std::span<const qk::ImmutableString> paths);
    void watchDir(std::string_view path);
    void unwatchDirSubtree(std::string_view path);
    void releaseWatchedDirs();
    const std::vector<qk::ImmutableString>& getWatchedDirs() const { return watchedDirs; }

    // ---- Cells -------------------------------------------------------------------------
    static qk::ImmutableString formatBytes(uint64_t bytes);
    static qk::ImmutableString formatTime(int64_t seconds);
    static ZRIcon* findIconImage(ZRWidget* widget);
    void stampIconClass(ZRIcon* icon, const ItemIndex& index, bool expanded);
    void restampRowIcon(ZRWidget* row, const ItemIndex& index, bool expanded);

    // ---- Item source -------------------------------------------------------------------
    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return 5; }
    void getColumnParams(int column, ColumnParameters& params) override;
    uint32_t getFlags(const ItemIndex& index) override;
    ZRID getImage(const ItemIndex& index, int column) override;
    ZRID getID(const ItemIndex&) override { return 0; }
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;
    void onBeforeAddItemChildWidgets(const ItemIndex& index) override { loadChildren(index); }
    uint32_t getCapabilities() override { return Editing; }
    bool setValue(const ItemIndex& index, int column, const ZRValue& value) override;
    ItemIndex getIndexChild(int row, const ItemIndex& parent) override;
    ItemIndex getIndexNext(const ItemIndex& index) override;
    ItemIndex getIndexPrev(const ItemIndex& index) override;
    ItemIndex getIndexParent(const ItemIndex& index) override;
    ItemIndex getIndexFirstChild(const ItemIndex& parent) override;
    ItemIndex getIndexLastChild(const ItemIndex& parent) override;
    int getNumChildren(const ItemIndex& index) override;
    bool getHasChildren(const ItemIndex& index) override;
    ItemIndex addItemBefore(const ItemIndex& sibling, Node* node, bool quiet) override;
    ItemIndex addItem(const ItemIndex& parent, Node* node, bool quiet) override;
    void deleteItem(const ItemIndex& index, bool quiet) override;
    void deleteAllItems() override;
    using ItemSourceArrayListBaseT<ItemNodeFileBrowser>::sort;
    bool sort(Node* node, SortOrder order, int column) override;
    int sortCompare(const Node* a, const Node* b, int column) const override;

private:
    ItemIndex createEntryIn(const ItemIndex& index, bool folder);
    void scrollViewersTo(const ItemIndex& index);
    ItemIndex insertAtRow(const ItemIndex& parentIndex, Node* parent, int row, Node* node, bool quiet);
    void cancelEverything();
    void deleteRootChildren();

    std::shared_ptr<FileSourceLoader> loader;
    uint32_t watchListenerId = 0;
    std::vector<qk::ImmutableString> watchedDirs;
    IconClassHook iconClassHook = nullptr;
    void* iconClassHookData = nullptr;
    qk::ImmutableString iconScratch;
};

} // namespace zr
