#include "support/scratch_file_system.h"
#include "temp_dir.h"
#include "zr/file/inotify_watcher_backend.h"
#include "zr/runtime/main_thread_post.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <csignal>
#include <deque>
#include <future>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <vector>

namespace {

using zr::FileSystemWatcher;
using zr::InotifyWatcherBackend;
using zr::test::TempDir;
namespace fs = std::filesystem;

// The test thread plays the UI thread: deliveries posted from the reader
// thread wait here until the test runs them.
struct MainQueue {
    std::mutex lock;
    std::condition_variable posted;
    std::deque<zr::MainThreadTask> tasks;
};
MainQueue* g_queue = nullptr;

void postToQueue(zr::MainThreadTask task) {
    std::lock_guard<std::mutex> guard(g_queue->lock);
    g_queue->tasks.push_back(std::move(task));
    g_queue->posted.notify_one();
}

InotifyWatcherBackend* g_backend = nullptr;
zr::FileSystemWatcherBackend* makeBackend(FileSystemWatcher* owner) {
    g_backend = new InotifyWatcherBackend(owner);
    return g_backend;
}

class InotifyWatcherConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        g_queue = &queue;
        zr::setMainThreadPoster(&postToQueue);
        watcher = std::make_unique<FileSystemWatcher>(&makeBackend);
        watcher->addListener(&InotifyWatcherConcurrent::onDirs, this);
        watcher->addPathListener(&InotifyWatcherConcurrent::onPaths, this);
    }
    void TearDown() override {
        watcher.reset();
        zr::setMainThreadPoster(nullptr);
        g_queue = nullptr;
        g_backend = nullptr;
    }

    static void onDirs(void* self, std::span<qk::ImmutableString const> dirs) {
        for (auto const& d : dirs)
            static_cast<InotifyWatcherConcurrent*>(self)->dirs.insert(std::string(d.view()));
    }
    static void onPaths(void* self, std::span<qk::ImmutableString const> paths) {
        for (auto const& p : paths)
            static_cast<InotifyWatcherConcurrent*>(self)->paths.insert(std::string(p.view()));
    }

    // Runs deliveries as they arrive until `done` holds; the timeout is only a
    // guard against a hang, never a wait for the result.
    template <class Predicate> bool deliverUntil(Predicate done) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            std::deque<zr::MainThreadTask> ready;
            {
                std::unique_lock<std::mutex> guard(queue.lock);
                if (!queue.posted.wait_until(guard, deadline, [&] { return !queue.tasks.empty(); }))
                    return false;
                ready.swap(queue.tasks);
            }
            for (auto& task : ready)
                task();
        }
        return true;
    }
    bool reported(std::string const& dir) {
        return deliverUntil([&] { return dirs.count(dir) > 0; });
    }
    void clear() {
        dirs.clear();
        paths.clear();
    }
    // Writes into a sentinel folder and waits for it: every earlier event has then been delivered.
    void settle(TempDir const& dir) {
        dir.mkdir("sentinel");
        watcher->addDir(dir / "sentinel", false);
        dir.write("sentinel/touch", "x");
        ASSERT_TRUE(reported(dir / "sentinel"));
    }

    MainQueue queue;
    std::unique_ptr<FileSystemWatcher> watcher;
    std::set<std::string> dirs;
    std::set<std::string> paths;
};

TEST_F(InotifyWatcherConcurrent, ReportsCreateModifyRenameAndDelete) {
    TempDir dir;
    dir.mkdir("w");
    watcher->addDir(dir / "w/", false);
    ASSERT_EQ(g_backend->watchCount(), 1u);

    struct Step {
        char const* what;
        std::function<void()> act;
        std::string changedPath;
    };
    std::vector<Step> const steps = {
        {"create", [&] { dir.write("w/f", "1"); }, dir / "w/f"},
        {"modify", [&] { std::ofstream(dir / "w/f", std::ios::app) << "2"; }, dir / "w/f"},
        {"rename", [&] { fs::rename(dir / "w/f", dir / "w/g"); }, dir / "w/g"},
        {"delete", [&] { fs::remove(dir / "w/g"); }, dir / "w/g"},
        {"new folder", [&] { dir.mkdir("w/sub"); }, dir / "w/sub"},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.what);
        clear();
        step.act();
        EXPECT_TRUE(deliverUntil([&] { return dirs.count(dir / "w") && paths.count(step.changedPath); }));
        EXPECT_EQ(dirs, std::set<std::string>{dir / "w"});
    }
}

TEST_F(InotifyWatcherConcurrent, PlainWatchIgnoresDeeperChangesRecursiveFollowsNewFolders) {
    TempDir dir;
    dir.mkdir("plain/sub");
    dir.mkdir("deep/sub");
    watcher->addDir(dir / "plain", false);
    watcher->addDir(dir / "deep", true);
    EXPECT_EQ(g_backend->watchCount(), 3u);

    dir.write("plain/sub/f", "x");
    dir.write("deep/sub/f", "x");
    ASSERT_TRUE(reported(dir / "deep"));
    settle(dir);
    EXPECT_EQ(dirs.count(dir / "plain"), 0u);
    EXPECT_EQ(paths.count(dir / "plain/sub/f"), 0u);

    // A folder made after the watch began is followed, also one level further down.
    clear();
    dir.mkdir("deep/new");
    ASSERT_TRUE(reported(dir / "deep"));
    dir.mkdir("deep/new/inner");
    ASSERT_TRUE(deliverUntil([&] { return paths.count(dir / "deep/new/inner"); }));
    clear();
    dir.write("deep/new/inner/file", "x");
    // The path and its registered folder may come in two deliveries.
    EXPECT_TRUE(deliverUntil([&] { return paths.count(dir / "deep/new/inner/file") && dirs.count(dir / "deep"); }));

    // Dropping the recursive use drops the watches below.
    watcher->removeDir(dir / "deep", false);
    EXPECT_EQ(g_backend->watchCount(), 2u); // plain and the sentinel
}

TEST_F(InotifyWatcherConcurrent, WatchedFolderItselfChangingIsReported) {
    TempDir dir;
    dir.mkdir("gone");
    watcher->addDir(dir / "gone", false);
    fs::remove(dir / "gone");
    EXPECT_TRUE(reported(dir / "gone"));
}

// A registered folder that is deleted and created again is watched again:
// changes inside the new folder are reported like those in the old one.
TEST_F(InotifyWatcherConcurrent, FolderThatComesBackIsWatchedAgain) {
    struct Shape {
        char const* what;
        bool recursive;
        bool parentWatched; // the parent is registered too and stays
    };
    for (Shape const shape : {Shape{"plain", false, false}, Shape{"recursive", true, false},
                              Shape{"inside a watched parent", false, true}}) {
        SCOPED_TRACE(shape.what);
        bool const recursive = shape.recursive;
        TempDir dir;
        dir.mkdir("deep/w");
        if (shape.parentWatched) watcher->addDir(dir / "deep", false);
        watcher->addDir(dir / "deep/w", recursive);
        fs::remove_all(dir / (shape.parentWatched ? "deep/w" : "deep"));
        ASSERT_TRUE(reported(dir / "deep/w"));
        settle(dir); // the deletion has been taken in

        clear();
        dir.mkdir("deep/w/sub");
        settle(dir); // and so has the folder's return
        EXPECT_TRUE(dirs.count(dir / "deep/w")) << "the folder's return is a change of it";
        // A write may arrive in more than one batch: wait for the path itself.
        auto reportedPath = [&](std::string const& path) {
            return deliverUntil([&] { return paths.count(path) > 0; });
        };
        clear();
        dir.write("deep/w/f", "1");
        ASSERT_TRUE(reportedPath(dir / "deep/w/f"));
        EXPECT_TRUE(reported(dir / "deep/w"));
        if (recursive) {
            clear();
            dir.write("deep/w/sub/g", "2");
            ASSERT_TRUE(reportedPath(dir / "deep/w/sub/g"));
            EXPECT_TRUE(reported(dir / "deep/w"));
        }
        // Nothing beside the folder is reported while it was gone or since.
        EXPECT_FALSE(paths.count(dir / "deep"));
        if (shape.parentWatched) watcher->removeDir(dir / "deep", false);
        watcher->removeDir(dir / "deep/w", recursive);
        watcher->removeDir(dir / "sentinel", false);
        watcher->removeDir(dir / "sentinel", false);
    }
}

TEST_F(InotifyWatcherConcurrent, FilesWrittenAsAFolderComesBackAreReported) {
    for (bool const recursive : {false, true}) {
        SCOPED_TRACE(recursive ? "recursive" : "plain");
        TempDir dir;
        dir.mkdir("deep/w");
        watcher->addDir(dir / "deep/w", recursive);
        fs::remove_all(dir / "deep");
        ASSERT_TRUE(reported(dir / "deep/w"));
        settle(dir);

        clear();
        // No pause between the folders and their files: the watches on the
        // new folders come after the files.
        dir.mkdir("deep/w/sub");
        dir.write("deep/w/f", "1");
        dir.write("deep/w/sub/g", "2");
        EXPECT_TRUE(deliverUntil([&] { return paths.count(dir / "deep/w/f") > 0; }));
        EXPECT_TRUE(reported(dir / "deep/w"));
        if (recursive) {
            EXPECT_TRUE(deliverUntil([&] { return paths.count(dir / "deep/w/sub/g") > 0; }));
            clear();
            dir.mkdir("deep/w/sub/new/newer");
            dir.write("deep/w/sub/new/newer/h", "3");
            EXPECT_TRUE(deliverUntil([&] { return paths.count(dir / "deep/w/sub/new/newer/h") > 0; }));
        }
        watcher->removeDir(dir / "deep/w", recursive);
        watcher->removeDir(dir / "sentinel", false);
    }
}

TEST_F(InotifyWatcherConcurrent, ReportsUnderTheRegisteredTextOfALink) {
    TempDir dir;
    dir.mkdir("real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    watcher->addDir(dir / "link", false);
    dir.write("real/f", "x");
    EXPECT_TRUE(reported(dir / "link"));
    EXPECT_EQ(dirs.count(dir / "real"), 0u);
}

TEST_F(InotifyWatcherConcurrent, QueueOverflowReportsEveryWatchedFolder) {
    TempDir dir;
    dir.mkdir("a");
    dir.mkdir("b/c");
    watcher->addDir(dir / "a", false);
    watcher->addDir(dir / "b", true);
    watcher->addDir(dir / "b/c", false);
    // The kernel reports a lost queue as one event with no watch.
    alignas(inotify_event) char buffer[sizeof(inotify_event)];
    inotify_event overflow{};
    overflow.wd = -1;
    overflow.mask = IN_Q_OVERFLOW;
    std::memcpy(buffer, &overflow, sizeof overflow);
    ASSERT_TRUE(g_backend->processEvents(buffer, sizeof buffer));
    g_backend->flushChanges();
    EXPECT_TRUE(deliverUntil([&] { return dirs.size() == 3; }));
    EXPECT_EQ(dirs, (std::set<std::string>{dir / "a", dir / "b", dir / "b/c"}));
}

TEST_F(InotifyWatcherConcurrent, ABurstArrivesInFewBatches) {
    TempDir dir;
    dir.mkdir("w");
    int deliveries = 0;
    struct Counter {
        static void count(void* n, std::span<qk::ImmutableString const>) { ++*static_cast<int*>(n); }
    };
    watcher->addListener(&Counter::count, &deliveries);
    watcher->addDir(dir / "w", false);
    for (int i = 0; i < 200; ++i)
        dir.write("w/f" + std::to_string(i), "x");
    ASSERT_TRUE(deliverUntil([&] { return paths.count(dir / "w/f199"); }));
    // Each delivery carries everything gathered so far: far fewer calls than changes.
    EXPECT_LT(deliveries, 50);
}

// Folders on a disk that stopped answering (FUSE without caches, its
// process stopped): giving one up, as a browser that closes does, drops its
// watch without a look at the disk, while what is still watched stays.
TEST_F(InotifyWatcherConcurrent, AFolderGivenUpGoesWithoutWaitingOnItsStalledDisk) {
    std::string why;
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    TempDir dir;
    zr::test::ScratchFileSystem disk(zr::test::FileSystemKind::Fuse, dir / "disk", dir / "scratch", false,
                                     "entry_timeout=0,attr_timeout=0,negative_timeout=0");
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    fs::create_directories(dir / "disk/a");
    fs::create_directories(dir / "disk/b/sub");
    watcher->addDir(dir / "disk/a", false);
    watcher->addDir(dir / "disk/b", true);
    ASSERT_EQ(g_backend->watchCount(), 3u);
    ASSERT_EQ(::kill(disk.fuseProcess(), SIGSTOP), 0);
    struct Resume {
        pid_t fuse;
        ~Resume() { ::kill(fuse, SIGCONT); }
    } resume{disk.fuseProcess()};
    struct Case {
        std::string folder;
        bool recursive;
        size_t watchesLeft;
    };
    const Case cases[] = {{dir / "disk/a", false, 2}, {dir / "disk/b", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::future<void> given =
            std::async(std::launch::async, [&] { watcher->removeDir(c.folder, c.recursive); });
        // Only a guard: a removal that waits on the disk never ends, until
        // the disk answers again.
        const bool ended = given.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!ended) ::kill(disk.fuseProcess(), SIGCONT);
        given.wait();
        ASSERT_TRUE(ended) << "it waited on the disk";
        EXPECT_EQ(g_backend->watchCount(), c.watchesLeft);
    }
}

} // namespace
