#include "zr/file/inotify_watcher_backend.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace zr {

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                                IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string withoutTrailingSlash(std::string_view text) {
    if (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    return std::string(text);
}

std::string resolve(std::string const& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) return path;
    return withoutTrailingSlash(buffer);
}

// A covers B when B equals A or lies below it.
bool covers(std::string const& a, std::string const& b) {
    if (b.size() < a.size() || b.compare(0, a.size(), a) != 0) return false;
    return b.size() == a.size() || b[a.size()] == '/' || a == "/";
}

bool strictlyBelow(std::string const& root, std::string const& path) {
    return path.size() > root.size() && covers(root, path);
}

std::string parentOf(std::string const& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    return path.substr(0, slash);
}

// The path itself or the closest folder above it that exists.
std::string existingAncestorOf(std::string path) {
    struct stat st;
    while (!path.empty() && (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        path = parentOf(path);
    return path.empty() ? "/" : path;
}

std::string childPath(std::string const& dir, char const* name) {
    // Appending in place rather than through operator+ keeps GCC 12's -O3
    // restrict analysis from raising a false overlap warning.
    std::string path = dir;
    if (path != "/") path += '/';
    path += name;
    return path;
}

// Calls visit(path, isFolder) for each entry of dir. Symbolic links are
// never taken for folders: a link cycle would never end.
template <class Visit> void forEachEntry(std::string const& dir, Visit visit) {
    DIR* stream = opendir(dir.c_str());
    if (stream == nullptr) return;
    while (dirent* item = readdir(stream)) {
        char const* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        std::string child = childPath(dir, name);
        struct stat st;
        const bool folder = lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        visit(std::move(child), folder);
    }
    closedir(stream);
}

} // namespace

FileSystemWatcherBackend* createFileSystemWatcherBackend(FileSystemWatcher* owner) {
    return new InotifyWatcherBackend(owner);
}

InotifyWatcherBackend::InotifyWatcherBackend(FileSystemWatcher* owner) : owner_(owner) {}

InotifyWatcherBackend::~InotifyWatcherBackend() {
    stop();
}

bool InotifyWatcherBackend::start(std::string_view) {
    stop();
    inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd_ < 0) return false;
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        close(inotifyFd_);
        inotifyFd_ = -1;
        return false;
    }
    reader_ = std::thread([this] { readerLoop(); });
    return true;
}

void InotifyWatcherBackend::stop() {
    if (reader_.joinable()) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
        reader_.join();
    }
    if (inotifyFd_ >= 0) close(inotifyFd_);
    if (wakeFd_ >= 0) close(wakeFd_);
    inotifyFd_ = -1;
    wakeFd_ = -1;
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
    watchPaths_.clear();
    watchIds_.clear();
    changedPaths_.clear();
    overflowed_ = false;
}

void InotifyWatcherBackend::addDir(std::string_view dir, bool recursive) {
    std::string path = withoutTrailingSlash(dir);
    std::string real = resolve(path);
    std::lock_guard<std::mutex> guard(lock_);
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](Entry const& e) { return e.path.view() == path; });
    if (it != entries_.end())
        it->recursive = recursive;
    else
        entries_.push_back({qk::ImmutableString(path), real, recursive});
    syncWatchesLocked();
}

void InotifyWatcherBackend::removeDir(std::string_view dir) {
    std::string path = withoutTrailingSlash(dir);
    std::lock_guard<std::mutex> guard(lock_);
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](Entry const& e) { return e.path.view() == path; });
    if (it == entries_.end()) return;
    entries_.erase(it);
    dropUnneededWatchesLocked();
}

void InotifyWatcherBackend::clearDirs() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
    syncWatchesLocked();
}

size_t InotifyWatcherBackend::watchCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return watchPaths_.size();
}

void InotifyWatcherBackend::addWatchLocked(std::string const& dir) {
    if (inotifyFd_ < 0 || watchIds_.count(dir)) return;
    int wd = inotify_add_watch(inotifyFd_, dir.c_str(), kWatchMask);
    if (wd < 0) return;
    // One inode reached under two names keeps one descriptor: the newer name wins.
    auto previous = watchPaths_.find(wd);
    if (previous != watchPaths_.end()) watchIds_.erase(previous->second);
    watchPaths_[wd] = dir;
    watchIds_[dir] = wd;
}

void InotifyWatcherBackend::watchTreeLocked(std::string const& dir) {
    addWatchLocked(dir);
    forEachEntry(dir, [&](std::string child, bool folder) {
        if (folder) watchTreeLocked(child);
    });
}

void InotifyWatcherBackend::queueContentsLocked(std::string const& dir, bool recursive) {
    forEachEntry(dir, [&](std::string child, bool folder) {
        if (recursive && folder) queueContentsLocked(child, true);
        queueChangeLocked(std::move(child));
    });
}

void InotifyWatcherBackend::queueChangeLocked(std::string path) {
    if (std::find(changedPaths_.begin(), changedPaths_.end(), path) == changedPaths_.end())
        changedPaths_.push_back(std::move(path));
}

void InotifyWatcherBackend::syncWatchesLocked() {
    if (inotifyFd_ < 0) return;
    std::unordered_map<std::string, int> before;
    before.swap(watchIds_);
    watchPaths_.clear();
    // Re-adding an existing watch returns its descriptor, so watches that are
    // still needed survive; the rest are removed below.
    for (Entry const& e : entries_) {
        // Gone for now: its nearest existing ancestor tells when it comes back.
        // A folder made below that ancestor before its watch was in place
        // sends no event, so look again once the watch is there.
        std::string ancestor = existingAncestorOf(e.realPath);
        while (ancestor != e.realPath) {
            addWatchLocked(ancestor);
            std::string const now = existingAncestorOf(e.realPath);
            if (now == ancestor) break;
            ancestor = now;
        }
        if (ancestor != e.realPath) {
            continue;
        } else if (e.recursive) {
            watchTreeLocked(e.realPath);
        } else {
            addWatchLocked(e.realPath);
        }
    }
    for (auto const& [dir, wd] : before)
        if (!watchPaths_.count(wd)) inotify_rm_watch(inotifyFd_, wd);
}

// Whether a remaining entry needs the watch of `watched`: its own folder,
// one of a recursive entry's tree, or an ancestor that stands in for an
// entry's folder that is gone.
bool InotifyWatcherBackend::neededLocked(std::string const& watched) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](Entry const& e) {
        return e.realPath == watched || (e.recursive && covers(e.realPath, watched)) ||
               (!watchIds_.count(e.realPath) && covers(watched, e.realPath));
    });
}

// Judged from the watches alone, never by a look at the disk: a folder
// given up goes at once even where its disk stopped answering.
void InotifyWatcherBackend::dropUnneededWatchesLocked() {
    for (auto it = watchIds_.begin(); it != watchIds_.end();) {
        if (neededLocked(it->first)) {
            ++it;
            continue;
        }
        inotify_rm_watch(inotifyFd_, it->second);
        watchPaths_.erase(it->second);
        it = watchIds_.erase(it);
    }
}

bool InotifyWatcherBackend::resyncLocked() {
    std::vector<bool> watched;
    for (Entry const& e : entries_)
        watched.push_back(watchIds_.count(e.realPath) != 0);
    syncWatchesLocked();
    bool back = false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        std::string const& real = entries_[i].realPath;
        if (watched[i] || !watchIds_.count(real)) continue;
        queueChangeLocked(real);
        // What was put in the folder before its watch was in place sent no event.
        queueContentsLocked(real, entries_[i].recursive);
        back = true;
    }
    return back;
}

bool InotifyWatcherBackend::watchedForItselfLocked(std::string const& dir) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](Entry const& e) {
        return e.realPath == dir || (e.recursive && covers(e.realPath, dir));
    });
}

bool InotifyWatcherBackend::bringsBackAnEntryLocked(std::string const& path) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](Entry const& e) {
        return covers(path, e.realPath) && !watchIds_.count(e.realPath);
    });
}

bool InotifyWatcherBackend::coveredByRecursiveLocked(std::string const& dir) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](Entry const& e) { return e.recursive && covers(e.realPath, dir); });
}

bool InotifyWatcherBackend::processEvents(char const* buffer, size_t length) {
    std::lock_guard<std::mutex> guard(lock_);
    bool queued = false;
    size_t offset = 0;
    while (offset + sizeof(inotify_event) <= length) {
        inotify_event event;
        std::memcpy(&event, buffer + offset, sizeof event);
        char const* name = event.len ? buffer + offset + sizeof(inotify_event) : nullptr;
        offset += sizeof(inotify_event) + event.len;
        if (offset > length) break;
        if (event.mask & IN_Q_OVERFLOW) {
            overflowed_ = true;
            queued = true;
            continue;
        }
        auto found = watchPaths_.find(event.wd);
        if (found == watchPaths_.end()) continue;
        std::string const dir = found->second;
        if (event.mask & IN_IGNORED) {
            watchIds_.erase(dir);
            watchPaths_.erase(found);
            // A registered folder that went away is watched for through its ancestor.
            queued = resyncLocked() || queued;
            continue;
        }
        std::string path = name && name[0] ? childPath(dir, name) : dir;
        if ((event.mask & (IN_CREATE | IN_MOVED_TO)) && bringsBackAnEntryLocked(path))
            queued = resyncLocked() || queued;
        // A watch kept only on an ancestor of a registered folder that is
        // gone reports nothing of its own.
        if (!watchedForItselfLocked(dir)) continue;
        if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) &&
            coveredByRecursiveLocked(path)) {
            watchTreeLocked(path);
            // Likewise for a new folder of a watched tree.
            queueContentsLocked(path, true);
        }
        queueChangeLocked(std::move(path));
        queued = true;
    }
    return queued;
}

void InotifyWatcherBackend::collectReportsLocked(std::string const& path, Reports& out) const {
    if (owner_->hasPathListeners()) out.paths.emplace_back(path);
    std::string const parent = parentOf(path);
    auto byReal = [&](std::string const& real) {
        return std::find_if(entries_.begin(), entries_.end(),
                            [&](Entry const& e) { return e.realPath == real; });
    };
    for (std::string const* real : {&parent, &path}) {
        auto it = byReal(*real);
        if (it != entries_.end() && !it->path.empty()) out.dirs.push_back(it->path);
    }
    for (Entry const& e : entries_)
        if (e.recursive && strictlyBelow(e.realPath, path)) out.dirs.push_back(e.path);
}

void InotifyWatcherBackend::flushChanges() {
    Reports reports;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (overflowed_) {
            for (Entry const& e : entries_)
                reports.dirs.push_back(e.path);
            overflowed_ = false;
        }
        for (std::string const& path : changedPaths_)
            collectReportsLocked(path, reports);
        changedPaths_.clear();
    }
    // Reported after releasing the lock: a delivery that runs at once on this
    // thread may call back into addDir or removeDir.
    for (qk::ImmutableString const& path : reports.paths)
        owner_->reportPath(path);
    for (qk::ImmutableString const& dir : reports.dirs)
        owner_->reportChange(dir);
}

void InotifyWatcherBackend::readerLoop() {
    using Clock = std::chrono::steady_clock;
    alignas(inotify_event) char buffer[64 * 1024];
    Clock::time_point lastFlush = Clock::now() - kBatchInterval;
    bool pending = false;
    for (;;) {
        int timeoutMs = -1;
        if (pending) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lastFlush + kBatchInterval -
                                                                              Clock::now());
            timeoutMs = static_cast<int>(std::max<int64_t>(0, left.count()));
        }
        pollfd fds[2] = {{inotifyFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int ready = poll(fds, 2, timeoutMs);
        if (ready < 0 && errno != EINTR) return;
        // A stop request, or a descriptor that can no longer be read (polling it would spin).
        if ((fds[1].revents & POLLIN) || (fds[0].revents & (POLLERR | POLLNVAL))) return;
        if (fds[0].revents & POLLIN) {
            ssize_t got;
            while ((got = read(inotifyFd_, buffer, sizeof buffer)) > 0)
                pending = processEvents(buffer, static_cast<size_t>(got)) || pending;
        }
        // The first change after a quiet spell goes out at once; later ones wait for the batch.
        if (pending && Clock::now() >= lastFlush + kBatchInterval) {
            flushChanges();
            lastFlush = Clock::now();
            pending = false;
        }
    }
}

} // namespace zr
