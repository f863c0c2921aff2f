/*
 * Checks how a watcher turns directory watches into backend calls and change reports into
 * deliveries. The backend only records its calls in the fixture's list, and the main-thread poster
 * only queues tasks, so a test decides with runPosted() when a delivery happens. Reports gather
 * until then, and listeners receive them as one batch. Backend log and task queue are reached
 * through globals, which SetUp must point at the fixture before a watcher is used.
 */
#include "zr/async/event_loop.h"
#include "zr/file/file_system_watcher.h"
#include "zr/runtime/main_thread_post.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zr::FileSystemWatcher;
using zr::FileSystemWatcherBackend;

// Records every call the watcher makes; reports are injected by the test.
class RecordingBackend : public FileSystemWatcherBackend {
public:
    // Static because the watcher creates its backend through a factory and the tests never hold
    // the instance. While it is null, calls go unrecorded.
    static inline std::vector<std::string>* log = nullptr;
    static inline bool refuseStart = false;

    bool start(std::string_view) override {
        // Noted before the result is returned, so a refused start shows up in the log as well.
        note("start");
        return !refuseStart;
    }
    void stop() override { note("stop"); }
    void addDir(std::string_view dir, bool recursive) override {
        // The suffix marks a recursive watch: "/a" is logged as "add /a r", or as "add /a" when
        // only the directory itself is watched.
        note("add " + std::string(dir) + (recursive ? " r" : ""));
    }
    void removeDir(std::string_view dir) override { note("remove " + std::string(dir)); }
    void clearDirs() override { note("clear"); }

private:
    static void note(std::string text) {
        if (log) log->push_back(std::move(text));
    }
};

FileSystemWatcherBackend* makeRecordingBackend(FileSystemWatcher*) {
    return new RecordingBackend();
}

// Deliveries wait here until the test plays the UI thread.
std::vector<zr::MainThreadTask>* g_posted = nullptr;
void queuePoster(zr::MainThreadTask task) {
    g_posted->push_back(std::move(task));
}

struct Received {
    std::vector<std::vector<std::string>> batches;
    // Makes one batch per call, so the size of batches counts deliveries. The paths are copied
    // into strings because the span is only a view of the caller's data.
    static void record(void* self, std::span<qk::ImmutableString const> paths) {
        std::vector<std::string> batch;
        for (auto const& p : paths)
            batch.emplace_back(p.view());
        static_cast<Received*>(self)->batches.push_back(std::move(batch));
    }
};

class FileSystemWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingBackend::log = &calls;
        RecordingBackend::refuseStart = false;
        g_posted = &posted;
        zr::setMainThreadPoster(&queuePoster);
    }
    void TearDown() override {
        // Clearing the poster returns later tests to the event loop; the two pointers below would
        // otherwise dangle once the fixture is destroyed.
        zr::setMainThreadPoster(nullptr);
        RecordingBackend::log = nullptr;
        g_posted = nullptr;
    }
    void runPosted() {
        std::vector<zr::MainThreadTask> tasks;
        // The queue is emptied before the tasks run, so a task that posts again adds to the next
        // round and cannot invalidate this loop.
        tasks.swap(posted);
        for (auto& task : tasks)
            task();
    }

    std::vector<std::string> calls;
    std::vector<zr::MainThreadTask> posted;
};

TEST_F(FileSystemWatcherTest, UseCountsKeepADirectoryWatched) {
    FileSystemWatcher watcher(&makeRecordingBackend);
    watcher.addDir("/w/", false);
    // "/w/" and "/w" name the same directory, so this raises its use count to two without a second
    // backend call. The first removal lowers it to one in silence, the next reaches zero and sends
    // "remove /w", and the last finds nothing to remove.
    watcher.addDir("/w", false);
    watcher.removeDir("/w", false);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "add /w"}));
    watcher.removeDir("/w/", false);
    watcher.removeDir("/w", false);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "add /w", "remove /w"}));
}

TEST_F(FileSystemWatcherTest, RecursiveUsesSwitchTheBackendFlag) {
    FileSystemWatcher watcher(&makeRecordingBackend);
    watcher.addDir("/w", false);
    // Plain and recursive uses are counted apart. The first recursive use adds the directory again
    // with the flag; the second changes nothing. When both are gone, the remaining plain use adds
    // it once more without the flag. No remove comes in between, so a backend must take a repeated
    // add as a change of flag.
    watcher.addDir("/w", true);
    watcher.addDir("/w", true);
    watcher.removeDir("/w", true);
    watcher.removeDir("/w", true);
    watcher.removeDir("/w", false);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "add /w", "add /w r", "add /w", "remove /w"}));
}

TEST_F(FileSystemWatcherTest, RepeatedReportsCollapseIntoOneDelivery) {
    FileSystemWatcher watcher(&makeRecordingBackend);
    Received first, second, callback;
    watcher.setCallback(&Received::record, &callback);
    watcher.addListener(&Received::record, &first);
    watcher.addListener(&Received::record, &second);
    watcher.addDir("/w", false);
    for (int i = 0; i < 3; ++i)
        watcher.reportChange(std::string_view("/w"));
    // Four reports make one task and one batch: "/w" appears once, and "/v" follows it in the
    // order of first report.
    watcher.reportChange(std::string_view("/v"));
    EXPECT_EQ(posted.size(), 1u);
    runPosted();
    std::vector<std::vector<std::string>> const expected = {{"/w", "/v"}};
    EXPECT_EQ(first.batches, expected);
    EXPECT_EQ(second.batches, expected);
    EXPECT_EQ(callback.batches, expected);

    // A report after the delivery started posts a new one.
    watcher.reportChange(std::string_view("/w"));
    EXPECT_EQ(posted.size(), 1u);
    runPosted();
    EXPECT_EQ(first.batches.size(), 2u);
}

struct Remover {
    FileSystemWatcher* watcher;
    uint32_t victim;
    int calls = 0;
    static void run(void* self, std::span<qk::ImmutableString const>) {
        auto* r = static_cast<Remover*>(self);
        ++r->calls;
        // Runs inside the delivery, while the watcher is still going through its listeners.
        r->watcher->removeListener(r->victim);
    }
};

TEST_F(FileSystemWatcherTest, ListenerRemovedDuringDeliveryIsNotCalled) {
    FileSystemWatcher watcher(&makeRecordingBackend);
    Remover remover{&watcher, 0};
    Received victim;
    watcher.addListener(&Remover::run, &remover);
    // The victim has to be registered second: listeners run in order of registration, and the
    // remover must get its turn first. The id is known only now, hence the 0 above.
    remover.victim = watcher.addListener(&Received::record, &victim);
    watcher.reportChange(std::string_view("/w"));
    runPosted();
    EXPECT_EQ(remover.calls, 1);
    EXPECT_TRUE(victim.batches.empty());
}

TEST_F(FileSystemWatcherTest, StopDropsUndeliveredChangesAndRestartReregisters) {
    FileSystemWatcher watcher(&makeRecordingBackend);
    Received received;
    watcher.addListener(&Received::record, &received);
    watcher.addDir("/a", true);
    watcher.addDir("/b", false);
    watcher.reportChange(std::string_view("/a"));
    // The task is already queued and still runs below, but it finds nothing to deliver. The
    // watched directories survive the stop, unlike the pending changes.
    watcher.stop();
    runPosted();
    EXPECT_TRUE(received.batches.empty());
    EXPECT_FALSE(watcher.started());

    calls.clear();
    // Adding any directory starts the watcher again, and the ones it remembers are registered
    // before the new one, with their recursive flags.
    watcher.addDir("/c", false);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "add /a r", "add /b", "add /c"}));
    watcher.reportChange(std::string_view("/c"));
    runPosted();
    EXPECT_EQ(received.batches, (std::vector<std::vector<std::string>>{{"/c"}}));
}

TEST_F(FileSystemWatcherTest, FailedStartIsRetriedByTheNextWatch) {
    FileSystemWatcher watcher(&makeRecordingBackend);
    RecordingBackend::refuseStart = true;
    // The directory is remembered and passed to the backend even though the start was refused. The
    // next addDir tries the start again and repeats "/a" before adding "/b".
    watcher.addDir("/a", false);
    EXPECT_FALSE(watcher.started());
    RecordingBackend::refuseStart = false;
    watcher.addDir("/b", false);
    EXPECT_TRUE(watcher.started());
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "add /a", "start", "add /a", "add /b"}));
}

TEST_F(FileSystemWatcherTest, PathReportsNeedAPathListener) {
    FileSystemWatcher watcher(&makeRecordingBackend);
    // A null function is not registered and yields id 0, which no real listener gets; removing id
    // 0 below is harmless.
    EXPECT_EQ(watcher.addPathListener(nullptr, nullptr), 0u);
    EXPECT_FALSE(watcher.hasPathListeners());
    // With nobody listening for paths, the report is discarded and no task is posted.
    watcher.reportPath(qk::ImmutableString("/w/f"));
    EXPECT_TRUE(posted.empty());

    Received paths, dirs;
    uint32_t id = watcher.addPathListener(&Received::record, &paths);
    EXPECT_NE(id, 0u);
    watcher.addListener(&Received::record, &dirs);
    EXPECT_TRUE(watcher.hasPathListeners());
    watcher.reportPath(qk::ImmutableString("/w/f"));
    watcher.reportPath(qk::ImmutableString("/w/f"));
    runPosted();
    EXPECT_EQ(paths.batches, (std::vector<std::vector<std::string>>{{"/w/f"}}));
    // Path reports and directory reports are kept apart, so a directory listener is not called
    // when only a path was reported.
    EXPECT_TRUE(dirs.batches.empty());
    watcher.removePathListener(0);
    watcher.removePathListener(id);
    EXPECT_FALSE(watcher.hasPathListeners());
}

struct OrderLog {
    std::vector<std::string> names;
    // The callback gets a single untyped pointer, so the tag bundles the shared log with the name
    // to write into it.
    struct Tag {
        OrderLog* log;
        char const* name;
    };
    static void record(void* tag, std::span<qk::ImmutableString const>) {
        auto* t = static_cast<Tag*>(tag);
        t->log->names.emplace_back(t->name);
    }
};

TEST_F(FileSystemWatcherTest, OneDeliveryCallsPathListenersThenTheCallbackThenListeners) {
    FileSystemWatcher watcher(&makeRecordingBackend);
    OrderLog order;
    OrderLog::Tag path{&order, "path"}, callback{&order, "callback"}, first{&order, "first"},
        second{&order, "second"};
    uint32_t const firstId = watcher.addListener(&OrderLog::record, &first);
    watcher.addListener(nullptr, nullptr); // a listener without a function is skipped
    uint32_t const pathId = watcher.addPathListener(&OrderLog::record, &path);
    uint32_t const secondId = watcher.addListener(&OrderLog::record, &second);
    // Both kinds of listener draw their ids from one counter.
    EXPECT_LT(firstId, pathId);
    EXPECT_LT(pathId, secondId);
    watcher.setCallback(&OrderLog::record, &callback);
    // The directory is reported before the path, yet the path listener runs first: the order
    // follows the kind of listener, not the order of the reports. Both reports share one task.
    watcher.reportChange(std::string_view("/w"));
    watcher.reportPath(qk::ImmutableString("/w/f"));
    EXPECT_EQ(posted.size(), 1u);
    runPosted();
    EXPECT_EQ(order.names, (std::vector<std::string>{"path", "callback", "first", "second"}));
}

TEST_F(FileSystemWatcherTest, ClearDirsForgetsEveryDirectory) {
    FileSystemWatcher watcher(&makeRecordingBackend);
    watcher.addDir("/a", true);
    watcher.addDir("/b", false);
    watcher.clearDirs();
    watcher.removeDir("/a", true); // no longer known: nothing reaches the backend
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "add /a r", "add /b", "clear"}));
    watcher.stop();
    calls.clear();
    // Only "/c" is registered on restart, which shows that clearDirs() also emptied the list that
    // a restart would repeat.
    watcher.addDir("/c", false);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "add /c"}));
}

TEST_F(FileSystemWatcherTest, DeliveryOutlivesTheWatcher) {
    // Held by pointer so that it can be destroyed while its task still waits in the queue.
    auto watcher = std::make_unique<FileSystemWatcher>(&makeRecordingBackend);
    watcher->reportChange(std::string_view("/w"));
    watcher.reset();
    runPosted(); // must not touch the destroyed watcher
    SUCCEED();
}

TEST(FileSystemWatcher, NormalizeDirDropsOneTrailingSlash) {
    EXPECT_EQ(FileSystemWatcher::normalizeDir("/a/"), "/a");
    // The root keeps its slash, since dropping it would leave an empty name.
    EXPECT_EQ(FileSystemWatcher::normalizeDir("/"), "/");
    EXPECT_EQ(FileSystemWatcher::normalizeDir("/a//"), "/a/");
    EXPECT_TRUE(FileSystemWatcher::isSupported());
}

// Runs outside the fixture, so no poster is set and the delivery goes to the current event loop.
// The report itself calls no listener; the tick does.
TEST(FileSystemWatcher, DeliversThroughTheEventLoopWithoutAPoster) {
    FileSystemWatcher watcher(&makeRecordingBackend);
    Received received;
    watcher.addListener(&Received::record, &received);
    watcher.reportChange(std::string_view("/w"));
    EXPECT_TRUE(received.batches.empty());
    zr::async::EventLoop::current().tick();
    EXPECT_EQ(received.batches, (std::vector<std::vector<std::string>>{{"/w"}}));
}

} // namespace
