/*
 * Counts the users of each watched folder, keeps the backend's registrations in step, and delivers
 * reported changes in batches on the main thread. Reports pass through gather(), which stores each
 * distinct text under the lock and posts one flush for the whole batch; flushOnMainThread() then
 * takes the lists and calls the listeners. That state lives in Shared, which a posted flush keeps
 * alive after the watcher is gone. The lock covers the pending lists, not the listener lists.
 */
#include "zr/file/file_system_watcher.h"

#include "zr/runtime/main_thread_post.h"

#include <algorithm>

namespace zr {

FileSystemWatcher::FileSystemWatcher(BackendFactory factory) : shared_(std::make_shared<Shared>()) {
    // Without a factory there is no backend: start() fails, and addDir() and removeDir() do
    // nothing.
    if (factory) backend_.reset(factory(this));
}

FileSystemWatcher::~FileSystemWatcher() {
    // Clears running first, so a flush still in the queue delivers nothing.
    stop();
    backend_.reset();
    dirs_.clear();
}

FileSystemWatcher& FileSystemWatcher::instance() {
    static FileSystemWatcher watcher;
    return watcher;
}

void FileSystemWatcher::setCallback(ListenerFunction function, void* userData) {
    shared_->callback = function;
    shared_->callbackUserData = userData;
}

uint32_t FileSystemWatcher::addListener(ListenerFunction function, void* userData) {
    uint32_t id = nextListenerId_++;
    shared_->listeners.push_back({function, userData, id});
    return id;
}

void FileSystemWatcher::removeListener(uint32_t id) {
    auto& list = shared_->listeners;
    auto it = std::find_if(list.begin(), list.end(), [id](Listener const& l) { return l.id == id; });
    if (it != list.end()) list.erase(it);
}

uint32_t FileSystemWatcher::addPathListener(ListenerFunction function, void* userData) {
    if (function == nullptr) return 0;
    uint32_t id = nextListenerId_++;
    shared_->pathListeners.push_back({function, userData, id});
    shared_->hasPathListeners = true;
    return id;
}

void FileSystemWatcher::removePathListener(uint32_t id) {
    if (id == 0) return;
    auto& list = shared_->pathListeners;
    auto it = std::find_if(list.begin(), list.end(), [id](Listener const& l) { return l.id == id; });
    if (it != list.end()) list.erase(it);
    shared_->hasPathListeners = !list.empty();
}

std::string_view FileSystemWatcher::normalizeDir(std::string_view dir) {
    // Lets "/a/" and "/a" share one record, while "/" stays as it is.
    if (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
    return dir;
}

// The pointer goes into dirs_ and is invalid once a record is added or erased.
FileSystemWatcher::DirRef* FileSystemWatcher::findDir(std::string_view dir) {
    for (DirRef& ref : dirs_)
        if (ref.dir.view() == dir) return &ref;
    return nullptr;
}

bool FileSystemWatcher::start(std::string_view root) {
    if (!backend_ || !backend_->start(root)) return false;
    started_ = true;
    shared_->running = true;
    // stop() keeps dirs_, so a restart has to register those folders with the backend again.
    for (DirRef const& ref : dirs_)
        backend_->addDir(ref.dir.view(), ref.recursiveCount != 0);
    return true;
}

void FileSystemWatcher::ensureStarted() {
    if (!started_) start({});
}

void FileSystemWatcher::stop() {
    if (backend_) backend_->stop();
    started_ = false;
    shared_->running = false;
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->pendingDirs.clear();
}

void FileSystemWatcher::addDir(std::string_view dir, bool recursive) {
    if (!backend_) return;
    dir = normalizeDir(dir);
    // Must come before the new record is added, as start() registers everything in dirs_ and would
    // register this folder a second time.
    if (!started_) start({});
    if (DirRef* ref = findDir(dir)) {
        ++ref->useCount;
        // Only the first recursive user widens the watch. After a plain and a recursive addDir()
        // the counts are 2 and 1; removing the recursive one leaves 1 and 0, and removeDir()
        // narrows the watch again.
        if (recursive && ref->recursiveCount++ == 0) backend_->addDir(dir, true);
        return;
    }
    dirs_.push_back({qk::ImmutableString(dir), 1, recursive ? 1 : 0});
    backend_->addDir(dir, recursive);
}

// The recursive flag must match the one given to addDir(), or the two counts drift apart.
void FileSystemWatcher::removeDir(std::string_view dir, bool recursive) {
    if (!backend_) return;
    dir = normalizeDir(dir);
    DirRef* ref = findDir(dir);
    if (ref == nullptr) return;
    bool const wasRecursive = ref->recursiveCount != 0;
    if (recursive && ref->recursiveCount > 0) --ref->recursiveCount;
    if (--ref->useCount <= 0) {
        // Keeps the name alive past the erase, which destroys the record holding it.
        qk::ImmutableString text = ref->dir;
        dirs_.erase(dirs_.begin() + (ref - dirs_.data()));
        backend_->removeDir(text.view());
        return;
    }
    if (wasRecursive && ref->recursiveCount == 0) backend_->addDir(dir, false);
}

void FileSystemWatcher::clearDirs() {
    dirs_.clear();
    if (backend_) backend_->clearDirs();
}

void FileSystemWatcher::gather(std::vector<qk::ImmutableString> Shared::*list,
                               qk::ImmutableString const& text) {
    bool alreadyPosted = false;
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        auto& pending = (*shared_).*list;
        if (std::find(pending.begin(), pending.end(), text) == pending.end()) pending.push_back(text);
        // Set under the same lock that guards the flush's swap: a text either joins the batch
        // about to be taken or finds the flag cleared and posts a new flush.
        alreadyPosted = shared_->flushPosted.exchange(true);
    }
    if (alreadyPosted) return;
    // The delivery holds its own reference: the watcher may be gone when it runs.
    std::shared_ptr<Shared> shared = shared_;
    postToMainThread([shared] { shared->flushOnMainThread(); });
}

void FileSystemWatcher::reportChange(qk::ImmutableString const& dir) {
    gather(&Shared::pendingDirs, dir);
}

void FileSystemWatcher::reportPath(qk::ImmutableString const& path) {
    if (!shared_->hasPathListeners) return;
    gather(&Shared::pendingPaths, path);
}

void FileSystemWatcher::Shared::flushOnMainThread() {
    std::vector<qk::ImmutableString> dirs, paths;
    {
        std::lock_guard<std::mutex> guard(lock);
        flushPosted = false;
        dirs.swap(pendingDirs);
        paths.swap(pendingPaths);
    }
    // Whatever was taken above is dropped when the watcher has stopped.
    if (!running) return;
    if (!paths.empty() && !pathListeners.empty()) {
        // Iterates over a copy because a listener may add or remove listeners while it runs.
        std::vector<Listener> const copies = pathListeners;
        for (Listener const& l : copies)
            l.function(l.userData, paths);
    }
    if (dirs.empty()) return;
    // Copied before the callback runs, so a listener added during this delivery waits for the next
    // one.
    std::vector<Listener> const copies = listeners;
    if (callback) callback(callbackUserData, dirs);
    for (Listener const& l : copies) {
        if (l.function == nullptr) continue;
        // A listener removed earlier in this delivery is not called.
        bool stillListed =
            std::any_of(listeners.begin(), listeners.end(), [&](Listener const& x) { return x.id == l.id; });
        if (stillListed) l.function(l.userData, dirs);
    }
}

} // namespace zr
