#pragma once

#include "qk/string/immutable_string.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace zr {

class FileSystemWatcher;

// The operating-system side of the watcher. Reports go to the owner's
// reportChange (registered text of a watched directory) and reportPath (a
// changed path), from the backend's own thread.
class FileSystemWatcherBackend {
public:
    virtual ~FileSystemWatcherBackend() = default;
    virtual bool start(std::string_view root) = 0;
    virtual void stop() = 0;
    virtual void addDir(std::string_view dir, bool recursive) = 0;
    virtual void removeDir(std::string_view dir) = 0;
    virtual void clearDirs() = 0;
};

FileSystemWatcherBackend* createFileSystemWatcherBackend(FileSystemWatcher* owner);

// Tells the UI that watched native directories changed. Directories are
// watched with use counts, optionally recursively; changes are gathered on
// the backend's thread and delivered in batches on the UI thread (through
// postToMainThread), each changed directory at most once per batch.
//
// Threads: registration of directories and listeners and the deliveries run
// on the UI thread; reportChange and reportPath come from the backend's thread.
class FileSystemWatcher {
public:
    using ListenerFunction = void (*)(void* userData, std::span<qk::ImmutableString const> paths);
    using BackendFactory = FileSystemWatcherBackend* (*)(FileSystemWatcher* owner);

    explicit FileSystemWatcher(BackendFactory factory = &createFileSystemWatcherBackend);
    ~FileSystemWatcher();
    FileSystemWatcher(FileSystemWatcher const&) = delete;
    FileSystemWatcher& operator=(FileSystemWatcher const&) = delete;

    static FileSystemWatcher& instance();
    static bool isSupported() { return true; }

    void setCallback(ListenerFunction function, void* userData);
    uint32_t addListener(ListenerFunction function, void* userData);
    void removeListener(uint32_t id);
    // 0 (and no id used up) for a null function.
    uint32_t addPathListener(ListenerFunction function, void* userData);
    void removePathListener(uint32_t id);
    bool hasPathListeners() const { return shared_->hasPathListeners.load(); }

    void addDir(std::string_view dir, bool recursive);
    void removeDir(std::string_view dir, bool recursive);
    void clearDirs();

    bool start(std::string_view root);
    void ensureStarted();
    void stop();
    bool started() const { return started_; }

    static std::string_view normalizeDir(std::string_view dir);

    // Backend side.
    void reportChange(qk::ImmutableString const& dir);
    void reportChange(std::string_view dir) { reportChange(qk::ImmutableString(dir)); }
    void reportPath(qk::ImmutableString const& path);

private:
    struct Listener {
        ListenerFunction function;
        void* userData;
        uint32_t id;
    };

    // State that queued deliveries keep alive after the watcher is gone.
    struct Shared {
        std::mutex lock;
        std::vector<qk::ImmutableString> pendingDirs;
        ListenerFunction callback = nullptr;
        void* callbackUserData = nullptr;
        std::vector<Listener> listeners;
        std::atomic<bool> running{true};
        std::atomic<bool> flushPosted{false};
        std::vector<qk::ImmutableString> pendingPaths;
        std::vector<Listener> pathListeners;
        std::atomic<bool> hasPathListeners{false};

        void flushOnMainThread();
    };

    struct DirRef {
        qk::ImmutableString dir;
        int32_t useCount;
        int32_t recursiveCount;
    };

    void gather(std::vector<qk::ImmutableString> Shared::*list, qk::ImmutableString const& text);
    DirRef* findDir(std::string_view dir);

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<FileSystemWatcherBackend> backend_;
    bool started_ = false;
    std::vector<DirRef> dirs_;
    uint32_t nextListenerId_ = 1;
};

} // namespace zr
