#pragma once

#include "qk/string/immutable_string.h"
#include "zr/file/file_system_watcher.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zr {

// Watches directories with inotify: one watch per directory, a recursive
// entry watches its whole tree and follows subdirectories created later. One
// reader thread polls the inotify descriptor and an eventfd (for stopping);
// the first change after a quiet spell is reported at once, later ones are
// gathered for 75 ms. A queue overflow reports every watched directory, so
// listeners re-read everything. A registered folder that is deleted is
// watched for on its nearest existing ancestor and watched again, and
// reported, once it is created anew.
//
// Threads: the public calls (start, stop, addDir, removeDir, clearDirs)
// come from the owner's UI thread and change notifications from the reader
// thread. `lock_` protects the entry and watch tables and is never held
// while the owner is being notified.
class InotifyWatcherBackend : public FileSystemWatcherBackend {
public:
    static constexpr std::chrono::milliseconds kBatchInterval{75};

    explicit InotifyWatcherBackend(FileSystemWatcher* owner);
    ~InotifyWatcherBackend() override;

    bool start(std::string_view root) override;
    void stop() override;
    void addDir(std::string_view dir, bool recursive) override;
    void removeDir(std::string_view dir) override;
    void clearDirs() override;

    // Number of directories with a live watch.
    size_t watchCount() const;
    // Takes a buffer of raw inotify events as read from the descriptor and
    // queues the changes they describe; returns whether any were queued.
    bool processEvents(char const* buffer, size_t length);
    // Reports what processEvents queued.
    void flushChanges();

private:
    struct Entry {
        qk::ImmutableString path; // as registered, without a trailing '/'
        std::string realPath;     // resolved, without a trailing '/'
        bool recursive;
    };

    void readerLoop();
    void syncWatchesLocked();
    bool neededLocked(std::string const& watched) const;
    // Removes the watches no registered folder needs any more.
    void dropUnneededWatchesLocked();
    void addWatchLocked(std::string const& dir);
    void watchTreeLocked(std::string const& dir);
    // Queues every entry of dir (of its whole tree when recursive) as changed.
    void queueContentsLocked(std::string const& dir, bool recursive);
    void queueChangeLocked(std::string path);
    bool coveredByRecursiveLocked(std::string const& dir) const;
    // Whether the watch of `dir` serves a registered folder rather than only
    // waiting, on an ancestor, for a deleted one to come back.
    bool watchedForItselfLocked(std::string const& dir) const;
    bool bringsBackAnEntryLocked(std::string const& path) const;
    // Watches again what is needed now; registered folders that came back
    // are queued as changed. Returns whether any came back.
    bool resyncLocked();
    struct Reports {
        std::vector<qk::ImmutableString> paths;
        std::vector<qk::ImmutableString> dirs;
    };
    void collectReportsLocked(std::string const& path, Reports& out) const;

    FileSystemWatcher* owner_;
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
    std::unordered_map<int, std::string> watchPaths_; // watch descriptor -> real directory
    std::unordered_map<std::string, int> watchIds_;
    std::vector<std::string> changedPaths_;
    bool overflowed_ = false;
    int inotifyFd_ = -1;
    int wakeFd_ = -1;
    std::thread reader_;
};

} // namespace zr
