#pragma once

#include "file_browser/file_transfer_run.h"
#include "file_browser/file_tree_ops.h"
#include "file_browser/item_node_file_browser.h"
#include "zr/async/sub_pool.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace zr {

class ItemSourceFileBrowser;

// The slow disk work of one file-system item source: folder listings (first
// loads and re-listings after a watcher report), peeks, deletes and
// transfers run on workers; their results return to the UI thread, where
// they change the tree. Shared: work in flight keeps it alive after the
// source is gone, and then finds `browser` null and applies nothing.
class FileSourceLoader : public std::enable_shared_from_this<FileSourceLoader> {
public:
    // One folder listing. The worker fills dirs and files (sorted); the UI
    // thread hands them to the tree, possibly over several calls. Nodes that
    // never reached the tree go with the task.
    struct Task {
        ~Task();

        FilePath path;
        std::vector<ItemNodeFileBrowser*> dirs;
        std::vector<ItemNodeFileBrowser*> files;
        uint64_t dirsApplied = 0;
        uint64_t filesApplied = 0;
        std::mutex mutex;
        ItemNodeFileBrowser* node = nullptr;
        FileVisibility visibility;
        std::atomic<bool> done{false};
        std::atomic<bool> cancelled{false};
        bool isReconcile = false;
        // UI thread: the browser changed the folder's rows while this
        // listing ran, so it may not show that change.
        bool outdated = false;
        // UI thread: how many deletes had ended when the task was made; one
        // that ended later may still be in the listing.
        uint64_t deletesEndedBefore = 0;
    };
    using TaskPtr = std::shared_ptr<Task>;
    // Nodes handed to the tree per UI-thread call at most.
    static constexpr int kSyncBudget = 512;

    explicit FileSourceLoader(ItemSourceFileBrowser* browser);
    ~FileSourceLoader();

    void addLoadTask(ItemNodeFileBrowser* node, const FilePath& path, const FileVisibility& visibility);
    void submitReconcile(ItemNodeFileBrowser* node);
    static void submitPeek(const std::shared_ptr<FileSourceLoader>& self, const FilePath& path,
                           const FileVisibility& visibility);
    static bool peekHasVisibleEntry(const FilePath& path, const FileVisibility& visibility,
                                    const std::atomic<uint32_t>& counter, uint32_t start);
    static void submitDelete(const std::shared_ptr<FileSourceLoader>& self, const FilePath& path);
    using TransferItem = FileTransferRun::Item;
    // Copies or moves the entries one after another into `target` on a
    // worker, whatever the frames do; each result returns to the UI thread
    // as it comes, so the rows show the transfer's progress, and the
    // transfer's report when it ends. One transfer runs at a time.
    static void submitTransfers(const std::shared_ptr<FileSourceLoader>& self, const FilePath& target,
                                std::vector<TransferItem> items, bool move, bool overwrite, TransferNotice notice);
    // The browser goes: its transfers stop (FileTransferRun).
    void stopTransfers();
    static void threadTask(const std::shared_ptr<FileSourceLoader>& self, const TaskPtr& task);
    // The worker's listing: new nodes of the kept entries, each kind in
    // natural order. Stops early, and returns false having freed what it
    // made, once `cancelled` is set.
    static bool listSorted(const FilePath& path, const FileVisibility& visibility,
                           const std::atomic<bool>& cancelled, std::vector<ItemNodeFileBrowser*>& dirs,
                           std::vector<ItemNodeFileBrowser*>& files);

    void synchronize();
    void syncReconcileTasks();
    void applyReconcile(Task& task);
    void reconcileGroup(ItemNodeFileBrowser* node, qk::ListAutoDeleteOf<ItemNodeFileBrowser>& existing,
                        std::vector<ItemNodeFileBrowser*>& fresh, bool folders);
    void cancelAllTasks();
    void cancelAllReconciles();
    // Drops the listings of a node and of every folder below it, before the
    // node leaves the tree: none of them may write into it afterwards.
    void forgetSubtree(const ItemNodeFileBrowser* top);
    // The browser changed a folder's rows itself (a new entry, a rename, a
    // move, a delete): a listing of it under way is taken again, not merged.
    void listingOutdated(const ItemNodeFileBrowser* folder);

    size_t pendingLoadCount() const { return loadTasks.size(); }
    size_t pendingDeleteCount() const;
    size_t pendingReconcileCount() const { return reconcileTasks.size(); }
    size_t pendingTransferCount() const { return transfers.size(); }

    std::atomic<bool> syncPosted{false};
    std::atomic<uint32_t> generation{0};
    ItemSourceFileBrowser* browser = nullptr;

private:
    // A delete the browser started. Its entry may still be on disk while it
    // runs, and a listing may have read it there: such a listing must not
    // bring back the row the user removed.
    struct DeleteRun {
        FilePath path; // without trailing "/"
        // 0 while it runs; then its place among the deletes that ended.
        uint64_t endedAs = 0;
    };

    TaskPtr makeTask(ItemNodeFileBrowser* node, const FilePath& path, const FileVisibility& visibility,
                     bool isReconcile);
    void submitListing(std::list<TaskPtr>& list, const TaskPtr& task);
    void postSynchronize();
    void removeTask(std::list<TaskPtr>& list, std::list<TaskPtr>::iterator& it);
    // Hands over nodes of one list while the budget lasts; true when all are in.
    bool applyChunk(Task& task, bool folders, int& budget);
    void deleteEnded(const FilePath& path, bool ok);
    void transferEnded(const std::shared_ptr<FileTransferRun>& run);
    // Frees the nodes, not yet in the tree, of entries whose delete runs or
    // ended after the task was made.
    void dropDeletedEntries(Task& task, const ItemNodeFileBrowser& folder);
    bool deletedSince(const Task& task, std::string_view folder, std::string_view name) const;
    // Forgets the ended deletes that no task in the lists can have seen.
    void pruneDeletes();

    std::mutex mutex;
    std::list<TaskPtr> loadTasks;
    std::list<TaskPtr> reconcileTasks;
    std::vector<DeleteRun> deletes;
    // UI thread: the transfers started and not yet ended.
    std::vector<std::shared_ptr<FileTransferRun>> transfers;
    uint64_t deletesEnded = 0;
    async::SubPool pool;
    async::SubPool peekPool;
    async::SubPool transferPool;
};

} // namespace zr
