/*
 * Lists folders on pool threads and brings the results into the browser's tree on the main thread.
 * addLoadTask and submitReconcile queue a Task, threadTask fills it with sorted nodes, and one
 * posted synchronize merges finished re-listings and hands over first loads in chunks. Workers
 * write only to the task's own lists, not to the tree or its nodes. Deletes are numbered as they
 * end and a task remembers the count at its start, so entries deleted meanwhile are dropped before
 * they become rows. Peeks go their own way and are dropped when the generation counter has moved
 * on.
 */
#include "file_browser/file_source_loader.h"

#include "file_browser/file_listing.h"
#include "file_browser/file_name_order.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "qk/string/normal_form.h"
#include "zr/async/event_loop.h"
#include "zr/file/directory_iterator.h"
#include "zr/file/file_system_watcher.h"
#include "zr/file/file_tree_walk.h"
#include "zr/file/folder_handle.h"
#include "zr/file/scratch_file.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <string>
#include <utility>

namespace zr {

namespace {

using Node = ItemNodeFileBrowser;

// Both branches must give the order of compareFileNamesNatural, the tie on bytes included, because
// reconcileGroup walks the sorted lists with that comparison.
void sortNatural(std::vector<Node*>& nodes) {
    const bool ascii =
        std::all_of(nodes.begin(), nodes.end(), [](const Node* n) { return qk::unicode::isAscii(n->name.view()); });
    if (ascii) {
        std::sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
            return compareFileNamesNatural(a->name.view(), b->name.view()) < 0;
        });
        return;
    }
    // Names beyond ASCII are folded once each, not at every comparison.
    std::vector<std::pair<std::string, Node*>> keyed;
    keyed.reserve(nodes.size());
    for (Node* n : nodes) keyed.emplace_back(fileNameOrderKey(n->name.view()), n);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second->name.view() < b.second->name.view();
    });
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = keyed[i].second;
}

bool isScratchEntry(std::string_view name) {
    long pid = 0;
    return !name.empty() && name.front() == '.' && (isScratchFileName(name, pid) || isPendingScratchName(name, pid));
}

// Frees only the nodes from index `from` on, as those before it belong to the tree. With 5 nodes
// and `from` 3, nodes 3 and 4 are deleted.
void deleteNodes(std::vector<Node*>& nodes, size_t from) {
    for (size_t i = from; i < nodes.size(); ++i)
        delete nodes[i];
    nodes.clear();
}

constexpr uint32_t kContentBits = Node::kLoadedEmpty | Node::kHasFiles | Node::kHasDirs;

uint32_t contentState(const Node& node) {
    uint32_t bits = 0;
    if (node.dirs.getCount() > 0) bits |= Node::kHasDirs;
    if (node.files.getCount() > 0) bits |= Node::kHasFiles;
    return bits != 0 ? bits : Node::kLoadedEmpty;
}

bool infoDiffers(const Node& a, const Node& b) {
    return a.info.size != b.info.size || a.info.modified != b.info.modified ||
           a.info.created != b.info.created || a.info.type != b.info.type ||
           a.displayName.view() != b.displayName.view();
}

FilePath childPathOf(const Node& folder, const Node& child) {
    FilePath path(folder.path);
    path.addTrailingSlash();
    path.append(child.name.view());
    if (child.isDir()) path.addTrailingSlash();
    return path;
}

bool liesWithin(const Node* node, const Node* top) {
    for (; node != nullptr; node = node->parent)
        if (node == top) return true;
    return false;
}

} // namespace

FileSourceLoader::Task::~Task() {
    deleteNodes(dirs, dirsApplied);
    deleteNodes(files, filesApplied);
}

FileSourceLoader::FileSourceLoader(ItemSourceFileBrowser* owner)
    : browser(owner), pool(ZRSystem::getThreadPool(2), 2), peekPool(ZRSystem::getThreadPool(2), 1),
      transferPool(ZRSystem::getThreadPool(2), 1) {}

FileSourceLoader::~FileSourceLoader() = default;

FileSourceLoader::TaskPtr FileSourceLoader::makeTask(Node* node, const FilePath& path,
                                                     const FileVisibility& visibility, bool isReconcile) {
    auto task = std::make_shared<Task>();
    task->path = path;
    task->node = node;
    task->visibility = visibility;
    task->isReconcile = isReconcile;
    // Taken before the worker starts reading. With 3 here, a delete that ends as number 4 may
    // still show in the listing and is filtered out of it; number 3 was over before and is not.
    task->deletesEndedBefore = deletesEnded;
    return task;
}

void FileSourceLoader::submitListing(std::list<TaskPtr>& list, const TaskPtr& task) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(task);
    }
    // The job holds both loader and task, so neither is destroyed under a worker, even when the
    // lists have already dropped the task.
    std::shared_ptr<FileSourceLoader> self = shared_from_this();
    pool.submit([self, task] { threadTask(self, task); });
}

void FileSourceLoader::addLoadTask(Node* node, const FilePath& path, const FileVisibility& visibility) {
    if (node == nullptr) return;
    node->state &= ~uint32_t(Node::kNotLoaded | Node::kLoading | Node::kPeekBits);
    node->state |= Node::kLoading;
    submitListing(loadTasks, makeTask(node, path, visibility, false));
}

void FileSourceLoader::submitReconcile(Node* node) {
    if (node == nullptr || browser == nullptr) return;
    // One re-listing runs per folder at a time. Requests that come meanwhile only set
    // kReconcileAgain, so three reports during one listing lead to a single further listing,
    // started by applyReconcile.
    if ((node->state & Node::kReconcilePending) != 0) {
        node->state |= Node::kReconcileAgain;
        return;
    }
    node->state |= Node::kReconcilePending;
    submitListing(reconcileTasks, makeTask(node, node->path, browser->visibility, true));
}

bool FileSourceLoader::listSorted(const FilePath& path, const FileVisibility& visibility,
                                  const std::atomic<bool>& cancelled, std::vector<Node*>& dirs,
                                  std::vector<Node*>& files) {
    ListedEntry entry;
    std::vector<std::string> scratch;
    for (DirectoryIterator it(path); it && !cancelled; ++it) {
        // A copy's or a save's file before it has its name is never a row.
        if (isScratchEntry(it->getFileNameView())) {
            scratch.emplace_back(it->getFileNameView());
            continue;
        }
        if (!readListedEntry(it, visibility, entry)) continue;
        Node* node = makeListedNode(entry, *it);
        (node->isDir() ? dirs : files).push_back(node);
    }
    if (cancelled) {
        deleteNodes(dirs, 0);
        deleteNodes(files, 0);
        return false;
    }
    // A look at the folder clears what a copy or a save killed on the way
    // left there.
    if (!scratch.empty() && walksOnDisk(path)) {
        const FolderHandle folder = FolderHandle::open(withoutTrailingSlash(path.view()));
        if (folder.isOpen()) clearLeftoverScratchFiles(folder.fd(), scratch);
    }
    sortNatural(dirs);
    sortNatural(files);
    return true;
}

void FileSourceLoader::threadTask(const std::shared_ptr<FileSourceLoader>& self, const TaskPtr& task) {
    if (task->cancelled) return;
    std::vector<Node*> dirs, files;
    if (!listSorted(task->path, task->visibility, task->cancelled, dirs, files)) return;
    {
        std::lock_guard<std::mutex> lock(task->mutex);
        task->dirs.swap(dirs);
        task->files.swap(files);
    }
    // Set only after the lists are in place: synchronize reads them without the task's mutex once
    // it sees `done`, so setting it earlier would let it read half-swapped vectors.
    task->done = true;
    self->postSynchronize();
}

void FileSourceLoader::postSynchronize() {
    // Many listings may finish close together; only the first posts, and the one synchronize it
    // posts takes in all that are done.
    if (syncPosted.exchange(true)) return;
    std::shared_ptr<FileSourceLoader> self = shared_from_this();
    async::EventLoop::postToMainThread([self] { self->synchronize(); });
}

void FileSourceLoader::removeTask(std::list<TaskPtr>& list, std::list<TaskPtr>::iterator& it) {
    std::lock_guard<std::mutex> lock(mutex);
    it = list.erase(it);
}

// The budget is shared by all tasks of one synchronize, and files start only when the folders are
// in. With 300 folders, 1000 files and a budget of 512, the first call adds 300 folders and 212
// files, the second 512 files, the third the last 276. A list with nothing left counts as in even
// at budget 0.
bool FileSourceLoader::applyChunk(Task& task, bool folders, int& budget) {
    std::vector<Node*>& fresh = folders ? task.dirs : task.files;
    uint64_t& applied = folders ? task.dirsApplied : task.filesApplied;
    if (applied >= fresh.size()) return true;
    if (budget <= 0) return false;
    Node* node = task.node;
    const int32_t count = int32_t(std::min<uint64_t>(fresh.size() - applied, uint64_t(budget)));
    node->state =
        (node->state & ~uint32_t(Node::kLoadedEmpty)) | (folders ? Node::kHasDirs : Node::kHasFiles);
    // Folder rows come before file rows: with 3 folders and 4 files in the tree, new folders start
    // at row 3 and new files at row 7.
    const int32_t firstRow = folders ? node->dirs.getCount() : node->childCount();
    browser->invokeBeforeItemsInsert(browser->nodeIndex(node), RowInsertion{{firstRow, count}});
    qk::ListAutoDeleteOf<Node>& list = node->listFor(folders);
    list.reserve(list.getCount() + count);
    // Renamed or moved while its rows came in (the listing was taken
    // before that): they follow the folder's present path.
    const bool moved = task.path.view() != node->path.view();
    for (int32_t i = 0; i < count; ++i) {
        Node* child = fresh[applied + uint64_t(i)];
        child->parent = node;
        if (moved) ItemSourceFileBrowser::updateNodePathRecursive(child, childPathOf(*node, *child));
        list.add(child);
    }
    browser->invokeAfterItemsInserted();
    applied += uint64_t(count);
    budget -= count;
    return applied >= fresh.size();
}

void FileSourceLoader::synchronize() {
    // Cleared before the lists are walked, so a listing that finishes during the walk posts
    // another call. Cleared at the end, its result could be left waiting.
    syncPosted = false;
    if (browser == nullptr) return;
    syncReconcileTasks();
    int budget = kSyncBudget;
    bool moreWork = false;
    for (auto it = loadTasks.begin(); it != loadTasks.end();) {
        TaskPtr task = *it; // keeps the task alive while it is worked on
        Node* node = task->node;
        // forgetSubtree clears the pointer because the node is going away, so this test has to
        // stand before the cancelled branch, which writes to the node.
        if (node == nullptr) {
            removeTask(loadTasks, it);
            continue;
        }
        if (task->cancelled) {
            node->state &= ~uint32_t(Node::kLoading);
            removeTask(loadTasks, it);
            continue;
        }
        if (!task->done) {
            ++it;
            continue;
        }
        if (task->dirsApplied == 0 && task->filesApplied == 0 && task->path.view() != node->path.view()) {
            // Renamed or moved before its rows came in: the listing may have
            // found nothing at the old path. The folder is listed where it is.
            removeTask(loadTasks, it);
            // Appends to the list being walked, which std::list allows without harm to `it`.
            addLoadTask(node, node->path, task->visibility);
            continue;
        }
        // Repeated on each pass, since a delete may have started between two chunks of the same
        // listing.
        dropDeletedEntries(*task, *node);
        const uint32_t before = node->state;
        const bool allIn = applyChunk(*task, true, budget) && applyChunk(*task, false, budget);
        if (!allIn) {
            if (node->state != before) browser->notifyNodeRowChanged(node);
            moreWork = true;
            ++it;
            continue;
        }
        node->state &= ~uint32_t(Node::kLoading);
        if (node->childCount() == 0) node->state = Node::kLoadedEmpty;
        if (FileSystemWatcher::isSupported()) browser->watchDir(node->path.view());
        if (node->state != before) browser->notifyNodeRowChanged(node);
        removeTask(loadTasks, it);
    }
    pruneDeletes();
    // The remaining rows go through the event loop again, which gives other main-thread work its
    // turn between chunks.
    if (moreWork) postSynchronize();
}

void FileSourceLoader::syncReconcileTasks() {
    for (auto it = reconcileTasks.begin(); it != reconcileTasks.end();) {
        TaskPtr task = *it;
        if (task->cancelled) {
            removeTask(reconcileTasks, it);
        } else if (task->done) {
            // The merge may append a new re-listing to this same list; `it` stays valid, and the
            // finished task is erased afterwards.
            applyReconcile(*task);
            removeTask(reconcileTasks, it);
        } else {
            ++it;
        }
    }
}

void FileSourceLoader::applyReconcile(Task& task) {
    // Looked up again by the listed path, as the tree may have changed while the worker read. If
    // no loaded folder is there now, nothing is merged and ~Task frees the nodes.
    Node* node = browser->findNodeExact(task.path);
    if (node == nullptr || !node->isDir() || !ItemSourceFileBrowser::isDirLoaded(node)) return;
    if (task.outdated) {
        // Merged, it would take back what the browser did meanwhile.
        node->state &= ~uint32_t(Node::kReconcilePending | Node::kReconcileAgain);
        // Works only with the pending bit cleared just before; otherwise submitReconcile would
        // merely set kReconcileAgain and start nothing.
        submitReconcile(node);
        return;
    }
    dropDeletedEntries(task, *node);
    // Keeps the kReconcileAgain bit, which is cleared before the merge but acted on after it. The
    // later comparison uses afterClear instead, so that dropping the two bookkeeping bits alone
    // does not count as a changed row.
    const uint32_t remembered = node->state;
    node->state &= ~uint32_t(Node::kReconcilePending | Node::kReconcileAgain);
    const uint32_t afterClear = node->state;
    reconcileGroup(node, node->dirs, task.dirs, true);
    reconcileGroup(node, node->files, task.files, false);
    task.dirsApplied = task.dirs.size();
    task.filesApplied = task.files.size();
    node->state = (node->state & ~kContentBits) | contentState(*node);
    if (node->state != afterClear) browser->notifyNodeRowChanged(node);
    if ((remembered & Node::kReconcileAgain) != 0) submitReconcile(node);
}

// Walks two lists sorted alike, once. With a, b, d in the tree and a, c, d on disk, a matches, b
// sorts before c and is gone, c sorts before d and is added, d matches. Changes are collected
// first and made after the walk, because removing or inserting rows would shift the index `e`. A
// matching old node stays and takes over the new data, so its place in the tree and its children
// survive.
void FileSourceLoader::reconcileGroup(Node* node, qk::ListAutoDeleteOf<Node>& existing,
                                      std::vector<Node*>& fresh, bool folders) {
    std::vector<Node*> gone, added;
    int32_t e = 0;
    size_t f = 0;
    while (e < existing.getCount() && f < fresh.size()) {
        Node* old = existing.get(e);
        const int c = compareFileNamesNatural(old->name.view(), fresh[f]->name.view());
        if (c == 0) {
            if (infoDiffers(*old, *fresh[f])) {
                old->info = fresh[f]->info;
                old->displayName = fresh[f]->displayName;
                browser->invokeAfterItemDataChanged(browser->nodeIndex(old));
            }
            delete fresh[f];
            ++e;
            ++f;
        } else if (c > 0) {
            added.push_back(fresh[f++]);
        } else {
            gone.push_back(old);
            ++e;
        }
    }
    for (; e < existing.getCount(); ++e)
        gone.push_back(existing.get(e));
    for (; f < fresh.size(); ++f)
        added.push_back(fresh[f]);
    // Every fresh node is adopted or deleted here; the task must not free them again.
    fresh.clear();
    for (Node* old : gone) {
        // Comes before deleteItem, since the path is read from the node that is about to go.
        if (folders && FileSystemWatcher::isSupported()) browser->unwatchDirSubtree(old->path.view());
        // The index is asked for anew for each row, because every earlier removal shifts the rows
        // behind it.
        browser->deleteItem(browser->nodeIndex(old), false);
    }
    for (Node* n : added)
        browser->insertNodeSorted(node, n);
}

void FileSourceLoader::cancelAllTasks() {
    for (const TaskPtr& task : loadTasks)
        task->cancelled = true;
    std::lock_guard<std::mutex> lock(mutex);
    for (const TaskPtr& task : loadTasks) {
        if (task->node == nullptr) continue;
        // The folder counts as unlisted again, so it can be loaded later. Clearing task->node as
        // well matters because a worker may still hold the task after the list is emptied.
        task->node->state = Node::kNotLoaded;
        task->node = nullptr;
    }
    loadTasks.clear();
}

void FileSourceLoader::forgetSubtree(const Node* top) {
    if (top == nullptr) return;
    // Only marked here: the lists may be being walked further up the stack
    // (a merge deletes rows from inside syncReconcileTasks); the walks drop
    // marked tasks themselves.
    for (std::list<TaskPtr>* list : {&loadTasks, &reconcileTasks}) {
        for (const TaskPtr& task : *list) {
            if (task->node == nullptr || !liesWithin(task->node, top)) continue;
            task->cancelled = true;
            // From here on the task no longer leads to the node, so the node may be freed while a
            // worker is still listing its folder.
            task->node = nullptr;
        }
    }
}

void FileSourceLoader::listingOutdated(const Node* folder) {
    for (const TaskPtr& task : reconcileTasks)
        if (task->node == folder) task->outdated = true;
}

void FileSourceLoader::cancelAllReconciles() {
    for (const TaskPtr& task : reconcileTasks)
        task->cancelled = true;
    std::lock_guard<std::mutex> lock(mutex);
    reconcileTasks.clear();
}

// ---- Deletes in flight ------------------------------------------------------------------

size_t FileSourceLoader::pendingDeleteCount() const {
    return size_t(
        std::count_if(deletes.begin(), deletes.end(), [](const DeleteRun& d) { return d.endedAs == 0; }));
}

// Matches only a run still under way, since an ended run of the same path may be kept for older
// listings. A success takes the next number, counted from 1, as 0 stands for running; a failure
// removes the run, so later listings show the entry.
void FileSourceLoader::deleteEnded(const FilePath& path, bool ok) {
    const std::string_view bare = withoutTrailingSlash(path.view());
    const auto run = std::find_if(deletes.begin(), deletes.end(), [bare](const DeleteRun& d) {
        return d.endedAs == 0 && d.path.view() == bare;
    });
    if (run == deletes.end()) return;
    // What a failed delete left is there to be listed.
    if (ok)
        run->endedAs = ++deletesEnded;
    else
        deletes.erase(run);
    pruneDeletes();
}

bool FileSourceLoader::deletedSince(const Task& task, std::string_view folder, std::string_view name) const {
    for (const DeleteRun& d : deletes) {
        // A running delete always counts. An ended one counts only if it ended after the task was
        // made: with 3 in the task, numbers 1 to 3 are passed over and 4 is not.
        if (d.endedAs != 0 && d.endedAs <= task.deletesEndedBefore) continue;
        if (d.path.getFileNameView() == name && withoutTrailingSlash(d.path.getParent()) == folder) return true;
    }
    return false;
}

// Compacts each list in place, starting behind the nodes already handed to the tree, which must be
// neither freed nor moved. With a, b, c, d, one applied and b deleted, the list becomes a, c, d
// and the applied count still holds.
void FileSourceLoader::dropDeletedEntries(Task& task, const Node& folder) {
    if (deletes.empty()) return;
    const std::string_view at = withoutTrailingSlash(folder.path.view());
    for (const bool folders : {true, false}) {
        std::vector<Node*>& fresh = folders ? task.dirs : task.files;
        auto kept = fresh.begin() + std::ptrdiff_t(folders ? task.dirsApplied : task.filesApplied);
        for (auto it = kept; it != fresh.end(); ++it) {
            if (deletedSince(task, at, (*it)->name.view()))
                delete *it;
            else
                *kept++ = *it;
        }
        fresh.erase(kept, fresh.end());
    }
}

// A delete can be forgotten once every listed task was made after it ended. With 5 ended and tasks
// made at 3 and 4, numbers 1 to 3 go while 4 and 5 stay. Without tasks all ended ones go; running
// ones are kept in either case.
void FileSourceLoader::pruneDeletes() {
    if (deletes.empty()) return;
    uint64_t oldest = deletesEnded;
    for (const std::list<TaskPtr>* list : {&loadTasks, &reconcileTasks})
        for (const TaskPtr& task : *list)
            oldest = std::min(oldest, task->deletesEndedBefore);
    std::erase_if(deletes, [oldest](const DeleteRun& d) { return d.endedAs != 0 && d.endedAs <= oldest; });
}

// ---- Peeks ---------------------------------------------------------------------------

bool FileSourceLoader::peekHasVisibleEntry(const FilePath& path, const FileVisibility& visibility,
                                           const std::atomic<uint32_t>& counter, uint32_t start) {
    ListedEntry entry;
    for (DirectoryIterator it(path); it; ++it) {
        // This false means given up, not empty. submitPeek compares the generation again before it
        // applies a result, so the answer does not reach the tree.
        if (counter != start) return false;
        if (readListedEntry(it, visibility, entry)) return true;
    }
    return false;
}

void FileSourceLoader::submitPeek(const std::shared_ptr<FileSourceLoader>& self, const FilePath& path,
                                  const FileVisibility& visibility) {
    // Fixed at submission and compared before the read, at each entry and before the result is
    // applied. The folder is passed on by path, not by node, since its node may be gone by then.
    const uint32_t g = self->generation;
    self->peekPool
        .submit([self, path, visibility, g] {
            if (self->generation != g) return false;
            return peekHasVisibleEntry(path, visibility, self->generation, g);
        })
        .then([self, path, g](bool found) {
            if (self->browser == nullptr || self->generation != g) return;
            self->browser->applyPeek(path, found);
        });
}

} // namespace zr
