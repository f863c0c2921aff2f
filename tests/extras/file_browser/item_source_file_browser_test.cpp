#include "file_browser_fixture.h"
#include "support/pool_drain.h"
#include "support/pool_hold.h"
#include "zr/file/file_system_watcher.h"
#include "zr/file/file_tree_walk.h"
#include "zr/file/memory_file_system.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zr {
namespace {

using Node = ItemNodeFileBrowser;
namespace fs = std::filesystem;

class FileSource : public test::FileBrowserFixture {};

TEST_F(FileSource, ListsARealTreeInNaturalOrderFoldersFirst) {
    for (const char* name : {"file10.txt", "file2.txt", "File1.txt", "with space.md", "\xC3\xA9t\xC3\xA9.txt",
                             "a.b.c", ".hidden", "-rf", "line\nbreak"})
        dir.write(name, "x");
    std::string invalidUtf8 = "bad\xFF\xFE";
    dir.write(invalidUtf8, "x");
    dir.mkdir("sub 10");
    dir.mkdir("sub 9");
    dir.mkdir(".git");
    fs::create_directory_symlink(dir.path(), dir / "loop");
    fs::create_symlink(dir / "missing", dir / "dangling");

    ASSERT_TRUE(load(&root()));
    EXPECT_EQ(names(root()), diskNames(dir.path()));
    EXPECT_EQ(names(root()),
              (std::vector<std::string>{".git", "loop", "sub 9", "sub 10", "-rf", ".hidden", "a.b.c",
                                        invalidUtf8, "\xC3\xA9t\xC3\xA9.txt", "File1.txt", "file2.txt",
                                        "file10.txt", "line\nbreak", "with space.md"}));
    // The link back up is a folder like any other: it loads lazily, never by itself.
    Node* loop = node("loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->state, Node::kNotLoaded);
    EXPECT_TRUE(loop->path.view().ends_with("/loop/"));
    EXPECT_EQ(root().state, Node::kHasDirs | Node::kHasFiles);
    EXPECT_EQ(viewer.count("insert / 0+4"), 1u);
    EXPECT_EQ(viewer.count("insert / 4+10"), 1u);
    EXPECT_EQ(source->getWatchedDirs(),
              (std::vector<qk::ImmutableString>{qk::ImmutableString(dir.path() + "/")}));
}

TEST_F(FileSource, VisibilitySwitchesFilterListings) {
    dir.write("a.txt", "x");
    dir.write(".secret", "x");
    dir.mkdir("d");
    dir.mkdir(".cache");
    struct Case {
        FileVisibility shown;
        std::vector<std::string> expected;
    } cases[] = {
        {{0, 1, 1}, {".cache", "d"}},
        {{1, 1, 0}, {"d", "a.txt"}},
        {{1, 0, 1}, {".secret", "a.txt"}},
        {{1, 1, 1}, {".cache", "d", ".secret", "a.txt"}},
    };
    for (const Case& c : cases) {
        source->visibility = c.shown;
        source->refresh();
        ASSERT_TRUE(load(&root()));
        EXPECT_EQ(names(root()), c.expected);
    }
}

TEST_F(FileSource, CellsColumnsAndFlags) {
    std::string bytes(1536, 'x');
    dir.write("a.txt", bytes);
    dir.write(".bashrc", "");
    dir.write("small.", std::string(511, 'x'));
    dir.write("half", std::string(512, 'x'));
    dir.mkdir("folder");
    ASSERT_TRUE(load(&root()));
    struct Case {
        const char* name;
        const char* ext;
        const char* size;
    } cases[] = {{"a.txt", ".txt", "2 KB"},
                 {".bashrc", "", ""},
                 {"small.", ".", "0 KB"},
                 {"half", "", "1 KB"},
                 {"folder", "", ""}};
    for (const Case& c : cases) {
        const ItemIndex index = source->nodeIndex(node(c.name));
        ASSERT_TRUE(index.isValid()) << c.name;
        EXPECT_EQ(source->getString(index, 0).view(), c.name);
        EXPECT_EQ(source->getString(index, 1).view(), c.ext) << c.name;
        EXPECT_EQ(source->getString(index, 2).view(), c.size) << c.name;
        EXPECT_FALSE(source->getString(index, 3).empty());
    }
    const ItemIndex folder = source->nodeIndex(node("folder"));
    const ItemIndex file = source->nodeIndex(node("a.txt"));
    EXPECT_TRUE(source->getValue(folder, 1).getType() == ZRValue::Null);
    EXPECT_EQ(source->getFlags(folder), uint32_t(ItemFlags::MayHaveChildren | ItemFlags::ChildrenUnknown));
    EXPECT_EQ(source->getFlags(file), 0u);
    EXPECT_EQ(source->getImage(folder, 0), ItemSourceFileBrowser::kImageFolder);
    EXPECT_EQ(source->getImage(file, 0), ItemSourceFileBrowser::kImageFile);
    EXPECT_EQ(source->getImage(file, 1), 0u);
    ColumnParameters name, ext;
    source->getColumnParams(0, name);
    source->getColumnParams(1, ext);
    EXPECT_EQ(name.name.view(), "Name");
    EXPECT_FALSE(name.getReadOnly());
    EXPECT_EQ(ext.name.view(), "Ext");
    EXPECT_TRUE(ext.getReadOnly());
    EXPECT_EQ(ItemSourceFileBrowser::formatBytes(0).view(), "0 KB");
    EXPECT_EQ(ItemSourceFileBrowser::formatBytes(~uint64_t{0}).view(), "18014398509481984 KB");
}

TEST_F(FileSource, SortsByColumnFoldersStayFirst) {
    dir.write("b.zip", std::string(10, 'x'));
    dir.write("a.txt", std::string(30, 'x'));
    dir.write("c.md", std::string(20, 'x'));
    dir.mkdir("z");
    ASSERT_TRUE(load(&root()));
    struct Case {
        int column;
        ItemSource::SortOrder order;
        std::vector<std::string> expected;
    } cases[] = {
        {2, ItemSource::SortOrder::Ascending, {"z", "b.zip", "c.md", "a.txt"}},
        {2, ItemSource::SortOrder::Descending, {"z", "a.txt", "c.md", "b.zip"}},
        {1, ItemSource::SortOrder::Ascending, {"z", "c.md", "a.txt", "b.zip"}},
        {0, ItemSource::SortOrder::Ascending, {"z", "a.txt", "b.zip", "c.md"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(source->sort(c.order, c.column));
        EXPECT_EQ(names(root()), c.expected) << c.column;
    }
    EXPECT_FALSE(source->sort(&root(), ItemSource::SortOrder::None, 0));
}

TEST_F(FileSource, PathLookupStopsAtTheDeepestLoadedFolder) {
    dir.mkdir("a/b/c");
    ASSERT_TRUE(load(&root()));
    Node* a = node("a");
    ASSERT_NE(a, nullptr);
    const ItemIndex deep = source->getIndexFromPath(FilePath(dir / "a/b/c"));
    EXPECT_EQ(source->nodeOf(deep), a);
    EXPECT_EQ(node("a/b"), nullptr);
    ASSERT_TRUE(load(a));
    EXPECT_NE(node("a/b"), nullptr);
    EXPECT_FALSE(source->getIndexFromPath(FilePath("/elsewhere/a")).isValid());
    EXPECT_EQ(source->getIndexFromPath(FilePath(dir.path())), source->getRootIndex());
}

TEST_F(FileSource, ALargeFolderArrivesInChunksFoldersFirst) {
    for (int i = 0; i < 300; ++i)
        dir.mkdir("d" + std::to_string(i));
    for (int i = 0; i < 1000; ++i)
        dir.write("f" + std::to_string(i), "");
    ASSERT_TRUE(load(&root()));
    EXPECT_EQ(viewer.count("insert"), 4u);
    EXPECT_EQ(viewer.log[0], "insert / 0+300");
    EXPECT_EQ(viewer.log[1], "insert / 300+212");
    EXPECT_EQ(viewer.count("insert / 512+512"), 1u);
    EXPECT_EQ(viewer.count("insert / 1024+276"), 1u);
    EXPECT_EQ(names(root()), diskNames(dir.path()));
}

TEST_F(FileSource, RootChangesResetAndCancel) {
    dir.write("a", "");
    EXPECT_EQ(viewer.count("reset"), 0u);
    source->setRootPath(FilePath(dir.path() + "/"));
    EXPECT_TRUE(viewer.log.empty());
    source->loadChildren(source->getRootIndex());
    EXPECT_EQ(source->getLoader().pendingLoadCount(), 1u);
    source->setRootPath(FilePath(dir / "other/"));
    EXPECT_EQ(viewer.log, (std::vector<std::string>{"reset", "reset done"}));
    EXPECT_EQ(source->getLoader().pendingLoadCount(), 0u);
    EXPECT_EQ(root().state, Node::kNotLoaded);
    // The cancelled listing never adds a row.
    pump([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(root().childCount(), 0);
    EXPECT_EQ(viewer.count("insert"), 0u);
}

TEST_F(FileSource, PeeksTellWhichFoldersHoldSomething) {
    dir.mkdir("empty");
    dir.mkdir("full");
    dir.write("full/x", "");
    dir.mkdir("onlyHidden");
    dir.write("onlyHidden/.x", "");
    source->visibility.showHidden = 0;
    ASSERT_TRUE(load(&root()));
    for (const char* name : {"empty", "full", "onlyHidden"})
        source->submitPeek(source->nodeIndex(node(name)));
    EXPECT_NE(node("full")->state & Node::kPeekPending, 0u);
    ASSERT_TRUE(pump([&] {
        return (node("onlyHidden")->state & Node::kPeekPending) == 0 &&
               (node("full")->state & Node::kPeekPending) == 0 &&
               (node("empty")->state & Node::kPeekPending) == 0;
    }));
    EXPECT_EQ(node("empty")->state, Node::kNotLoaded | Node::kPeekEmpty);
    EXPECT_EQ(node("full")->state, Node::kNotLoaded | Node::kPeekHasChildren);
    EXPECT_EQ(node("onlyHidden")->state, Node::kNotLoaded | Node::kPeekEmpty);
    EXPECT_TRUE(source->getHasChildren(source->nodeIndex(node("full"))));
    EXPECT_FALSE(source->getHasChildren(source->nodeIndex(node("empty"))));
    EXPECT_EQ(source->getFlags(source->nodeIndex(node("empty"))), uint32_t(ItemFlags::MayHaveChildren));
}

TEST_F(FileSource, AChangeDuringAPeekPeeksExactlyOnceMore) {
    dir.mkdir("p");
    ASSERT_TRUE(load(&root()));
    Node* p = node("p");
    source->submitPeek(source->nodeIndex(p));
    const qk::ImmutableString changed(dir.path() + "/p");
    source->onDirsChanged(std::span<const qk::ImmutableString>(&changed, 1));
    EXPECT_NE(p->state & Node::kPeekAgain, 0u);
    dir.write("p/new", "");
    // The first answer is superseded by a second peek, which sees the file.
    ASSERT_TRUE(pump([&] { return (p->state & (Node::kPeekEmpty | Node::kPeekHasChildren)) != 0; }));
    EXPECT_EQ(p->state, Node::kNotLoaded | Node::kPeekHasChildren);
}

TEST_F(FileSource, ReconcileKeepsNodesOfEntriesThatStay) {
    dir.write("keep.txt", "1");
    dir.write("gone.txt", "1");
    dir.mkdir("folder");
    ASSERT_TRUE(load(&root()));
    Node* keep = node("keep.txt");
    Node* folder = node("folder");
    fs::remove(dir / "gone.txt");
    dir.write("new.txt", "1");
    dir.write("keep.txt", "22");
    viewer.log.clear();
    const qk::ImmutableString changed(dir.path());
    source->onDirsChanged(std::span<const qk::ImmutableString>(&changed, 1));
    // A second report while the first runs leads to exactly one more listing.
    source->onDirsChanged(std::span<const qk::ImmutableString>(&changed, 1));
    EXPECT_NE(root().state & Node::kReconcileAgain, 0u);
    ASSERT_TRUE(pump([&] { return (root().state & Node::kReconcilePending) == 0; }));
    EXPECT_EQ(names(root()), diskNames(dir.path()));
    EXPECT_EQ(node("keep.txt"), keep);
    EXPECT_EQ(node("folder"), folder);
    EXPECT_EQ(keep->info.size, 2u);
    EXPECT_EQ(viewer.count("remove"), 1u);
    EXPECT_EQ(viewer.count("insert"), 1u);
    EXPECT_EQ(viewer.count("data"), 1u);
}

TEST_F(FileSource, LoadDirectoryChildrenListsAtOnceWithoutTelling) {
    dir.write("x", "");
    dir.mkdir("y");
    ItemSourceFileBrowser::loadDirectoryChildren(&root(), source->visibility);
    EXPECT_EQ(names(root()), (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(root().state, Node::kHasFiles);
    EXPECT_TRUE(viewer.log.empty());
    auto* file = new Node();
    file->info.type = FileInfo::File;
    file->state = Node::kNotLoaded;
    ItemSourceFileBrowser::loadDirectoryChildren(file, source->visibility);
    EXPECT_EQ(file->state, Node::kLoadedEmpty);
    delete file;
}

// Two names that differ only in case are two rows; when one goes on disk
// the row that stays is the one that exists, with its own data.
TEST_F(FileSource, NamesThatDifferOnlyInCaseStayApart) {
    dir.write("README", "upper");
    dir.write("readme", "lower case");
    dir.write("ReadMe", "mixed");
    ASSERT_TRUE(load(&root()));
    EXPECT_EQ(names(root()), (std::vector<std::string>{"README", "ReadMe", "readme"}));
    Node* lower = node("readme");
    ASSERT_NE(lower, nullptr);
    fs::remove(dir / "README");
    const qk::ImmutableString changed(dir.path());
    source->onDirsChanged(std::span<const qk::ImmutableString>(&changed, 1));
    ASSERT_TRUE(pump([&] { return (root().state & Node::kReconcilePending) == 0; }));
    EXPECT_EQ(names(root()), (std::vector<std::string>{"ReadMe", "readme"}));
    EXPECT_EQ(node("readme"), lower);
    EXPECT_EQ(lower->info.size, 10u);
    EXPECT_EQ(node("ReadMe")->info.size, 5u);
}

// So do names that differ only in their normal form (an NFD name from a
// Mac's disk beside the NFC one typed here); names beyond ASCII stand among
// the Latin ones.
TEST_F(FileSource, NamesThatDifferOnlyInNormalFormStayApartAmongTheLatinOnes) {
    const std::string nfc = "Caf\xC3\xA9.txt", nfd = "Cafe\xCC\x81.txt";
    for (const std::string& name : {nfc, nfd, std::string("cafe.txt"), std::string("Zebra.txt"),
                                    std::string("\xC4\xB0nce.txt"), std::string("ince.txt"),
                                    std::string("\xC3\x89" "cho.txt"), std::string("Fade.txt")})
        dir.write(name, name);
    ASSERT_TRUE(load(&root()));
    EXPECT_EQ(names(root()), (std::vector<std::string>{"cafe.txt", nfd, nfc, "\xC3\x89" "cho.txt", "Fade.txt",
                                                       "ince.txt", "\xC4\xB0nce.txt", "Zebra.txt"}));
    Node* composed = node(nfc);
    ASSERT_NE(composed, nullptr);
    fs::remove(dir / nfd);
    const qk::ImmutableString changed(dir.path());
    source->onDirsChanged(std::span<const qk::ImmutableString>(&changed, 1));
    ASSERT_TRUE(pump([&] { return (root().state & Node::kReconcilePending) == 0; }));
    EXPECT_EQ(names(root()), diskNames(dir.path()));
    EXPECT_EQ(node(nfc), composed);
    EXPECT_EQ(composed->info.size, nfc.size());
    EXPECT_EQ(node(nfd), nullptr);
}

// A folder of 3,000 entries arrives 512 rows a pass. It leaves the tree
// after its first pass: deleted in the browser, gone on disk when its
// parent is listed again, or moved into a folder that is not listed (its
// node goes, the entry shows up when that folder is opened). The rest of
// its listing must go nowhere: not into freed memory, not into the next
// folder made.
TEST_F(FileSource, AFolderThatLeavesWhileItsListingArrivesGetsNoMoreRows) {
    enum class Leaves { DeletedHere, RemovedOnDisk, MovedAway };
    const char* const ways[] = {"deleted here", "removed on disk", "moved away"};
    for (const Leaves way : {Leaves::DeletedHere, Leaves::RemovedOnDisk, Leaves::MovedAway}) {
        SCOPED_TRACE(ways[int(way)]);
        fs::remove_all(dir / "big");
        fs::remove_all(dir / "untitled folder");
        fs::remove_all(dir / "elsewhere");
        dir.mkdir("elsewhere");
        for (int i = 0; i < 300; ++i)
            dir.mkdir("big/sub " + std::to_string(i));
        for (int i = 0; i < 2700; ++i)
            dir.write("big/f" + std::to_string(i), "");
        source->refresh();
        ASSERT_TRUE(load(&root()));
        Node* big = node("big");
        ASSERT_NE(big, nullptr);
        source->loadChildren(source->nodeIndex(big));
        // The first pass is in, the other five are still to come.
        ASSERT_TRUE(pump([big] { return big->childCount() > 0; }));
        ASSERT_NE(big->state & Node::kLoading, 0u);
        ASSERT_LT(big->childCount(), 3000);
        if (way == Leaves::DeletedHere) {
            const ItemIndex picked[] = {source->nodeIndex(big)};
            source->deleteNodes(picked);
        } else if (way == Leaves::MovedAway) {
            const qk::ImmutableString moved[] = {qk::ImmutableString(dir / "big")};
            source->transferInto(source->nodeIndex(node("elsewhere")), moved, true, false);
            ASSERT_EQ(node("big"), nullptr);
        } else {
            fs::remove_all(dir / "big");
            const qk::ImmutableString changed(dir.path());
            source->onDirsChanged(std::span<const qk::ImmutableString>(&changed, 1));
            ASSERT_TRUE(pump([this] { return node("big") == nullptr; }));
        }
        // Freed nodes are reused first: a new folder may take big's place.
        const ItemIndex made = source->createFolderIn(source->getRootIndex());
        ASSERT_TRUE(made.isValid());
        Node* fresh = source->nodeOf(made);
        // The watcher reports the new folder, and the root is listed again
        // while big may still be on its way off the disk: its row stays gone.
        bool cameBack = false;
        const auto watchRow = [&] { cameBack = cameBack || node("big") != nullptr; };
        FileSourceLoader& loader = source->getLoader();
        ASSERT_TRUE(pump([&] { return loader.pendingLoadCount() == 0 && loader.pendingDeleteCount() == 0; },
                         std::chrono::seconds(20), watchRow));
        pump([] { return false; }, std::chrono::milliseconds(50), watchRow);
        EXPECT_FALSE(cameBack);
        EXPECT_EQ(fresh->childCount(), 0);
        EXPECT_FALSE(fs::exists(dir / "big"));
        EXPECT_EQ(names(root()), diskNames(dir.path()));
    }
}

// A point a worker stops at until the test thread opens it.
class Gate {
public:
    // Worker side: tells the test it got here, then waits.
    void pass() {
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        changed.wait(lock, [this] { return opened; });
    }
    bool waitReached() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return reached; });
    }
    void open() {
        std::lock_guard lock(mutex);
        opened = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool opened = false;
};

// While it lives, deletes stop before their last step, the removal of the
// emptied folder at `path`, until the gate opens: the folder stays on disk
// as behind a slow disk.
class DeleteHold {
public:
    explicit DeleteHold(std::string path) {
        setFileTreeStepHook([gate = gate, path = std::move(path)](FileTreeStep step, const FilePath& at) {
            if (step == FileTreeStep::Delete && at.view() == path) gate->pass();
            return false;
        });
    }
    ~DeleteHold() {
        gate->open();
        // The hook goes once no walk can be inside it.
        test::drainPool(ZRSystem::getThreadPool());
        setFileTreeStepHook({});
    }
    DeleteHold(const DeleteHold&) = delete;
    DeleteHold& operator=(const DeleteHold&) = delete;

    const std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// While it lives, the next listing of `folder` stops once it has read the
// disk, before it hands its result over, until the gate opens. It is the
// last mount the listing visits, and adds no entry of its own.
class ListingHold : public MemoryFileSystem {
public:
    explicit ListingHold(std::string folder) : folder(std::move(folder)) {
        // The mount list changes only while no listing runs.
        test::drainPool(ZRSystem::getThreadPool());
        VirtualFileSystem::instance().registerFileSystem(this, makeZRID("listhold"));
    }
    ~ListingHold() override {
        gate->open();
        test::drainPool(ZRSystem::getThreadPool());
        VirtualFileSystem::instance().unregisterFileSystem(this);
    }
    ListingHold(const ListingHold&) = delete;
    ListingHold& operator=(const ListingHold&) = delete;

    bool iteratorOpenHandle(void** handle, const FilePath& dir, FilePath& entry) const override {
        FilePath bare(dir);
        bare.removeTrailingSlash();
        if (bare.view() == folder && armed.exchange(false)) gate->pass();
        return MemoryFileSystem::iteratorOpenHandle(handle, dir, entry);
    }

    mutable std::atomic<bool> armed{false};
    const std::shared_ptr<Gate> gate = std::make_shared<Gate>();

private:
    const std::string folder;
};

// The user deletes a folder, and its parent is listed while the folder is
// still on disk: after a watcher report, after a refresh, or after a
// watcher report whose listing read the disk during the delete and reaches
// the tree only after the delete ended. The row the user removed stays
// gone throughout.
TEST_F(FileSource, AFolderBeingDeletedStaysOutOfListingsMadeMeanwhile) {
    enum class Listing { WatcherReport, Refresh, ReadBeforeMergedAfter };
    const char* const listings[] = {"watcher report", "refresh", "read during the delete, merged after it"};
    dir.write("keep.txt", "K");
    for (const Listing listing : {Listing::WatcherReport, Listing::Refresh, Listing::ReadBeforeMergedAfter}) {
        SCOPED_TRACE(listings[int(listing)]);
        dir.write("doomed/a.txt", "A");
        dir.mkdir("doomed/sub");
        source->refresh();
        ASSERT_TRUE(load(&root()));
        FileSourceLoader& loader = source->getLoader();
        // Until this thread runs them, no watcher report starts a listing.
        ASSERT_TRUE(pump([&] { return loader.pendingReconcileCount() == 0; }));
        Node* doomed = node("doomed");
        ASSERT_NE(doomed, nullptr);
        bool cameBack = false;
        const auto watchRow = [&] { cameBack = cameBack || node("doomed") != nullptr; };
        const qk::ImmutableString rootPath(dir.path());
        {
            ListingHold listingHold(dir.path());
            DeleteHold deleteHold(dir / "doomed");
            const ItemIndex picked[] = {source->nodeIndex(doomed)};
            source->deleteNodes(picked);
            ASSERT_TRUE(deleteHold.gate->waitReached());
            ASSERT_TRUE(fs::exists(dir / "doomed"));
            if (listing == Listing::WatcherReport) {
                source->onDirsChanged(std::span<const qk::ImmutableString>(&rootPath, 1));
                ASSERT_TRUE(pump([&] { return loader.pendingReconcileCount() == 0; },
                                 std::chrono::seconds(20), watchRow));
            } else if (listing == Listing::Refresh) {
                source->refresh();
                source->loadChildren(source->getRootIndex());
                ASSERT_TRUE(pump([&] { return ItemSourceFileBrowser::isDirLoaded(&root()); },
                                 std::chrono::seconds(20), watchRow));
            } else {
                listingHold.armed = true;
                source->onDirsChanged(std::span<const qk::ImmutableString>(&rootPath, 1));
                ASSERT_TRUE(listingHold.gate->waitReached());
                deleteHold.gate->open();
                ASSERT_TRUE(pump([&] { return loader.pendingDeleteCount() == 0; }, std::chrono::seconds(20),
                                 watchRow));
                listingHold.gate->open();
                ASSERT_TRUE(pump([&] { return loader.pendingReconcileCount() == 0; },
                                 std::chrono::seconds(20), watchRow));
            }
            EXPECT_FALSE(cameBack);
        }
        ASSERT_TRUE(pump([&] { return loader.pendingLoadCount() == 0 && loader.pendingDeleteCount() == 0; },
                         std::chrono::seconds(20), watchRow));
        pump([] { return false; }, std::chrono::milliseconds(50), watchRow);
        EXPECT_FALSE(cameBack);
        EXPECT_FALSE(fs::exists(dir / "doomed"));
        EXPECT_EQ(names(root()), diskNames(dir.path()));
    }
}

// The folder is listed again, the listing is made but not yet merged, and
// the browser changes a row itself: the listing, older than the change, is
// taken again instead of merged, so the row made or renamed stays the one
// the browser has (before, the merge took it away, and the user's new
// folder vanished with its rename field).
TEST_F(FileSource, AListingOlderThanTheBrowsersOwnChangeIsTakenAgain) {
    enum class Change { NewFolder, Rename };
    for (const Change change : {Change::NewFolder, Change::Rename}) {
        SCOPED_TRACE(change == Change::NewFolder ? "new folder" : "rename");
        fs::remove_all(dir / "untitled folder");
        fs::remove(dir / "renamed");
        dir.write("a", "");
        source->refresh();
        ASSERT_TRUE(load(&root()));
        const qk::ImmutableString changed(dir.path());
        source->onDirsChanged(std::span<const qk::ImmutableString>(&changed, 1));
        // The worker has listed the folder once it posts the merge, which
        // waits for this thread.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!source->getLoader().syncPosted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(source->getLoader().syncPosted);
        Node* mine = nullptr;
        std::string name;
        if (change == Change::NewFolder) {
            mine = source->nodeOf(source->createFolderIn(source->getRootIndex()));
            name = "untitled folder";
        } else {
            mine = node("a");
            ASSERT_TRUE(source->renameNode(source->nodeIndex(mine), "renamed"));
            name = "renamed";
        }
        ASSERT_NE(mine, nullptr);
        ASSERT_TRUE(pump([this] { return source->getLoader().pendingReconcileCount() == 0; }));
        pump([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(node(name), mine) << "the browser's own row stays";
        EXPECT_EQ(names(root()), diskNames(dir.path()));
    }
}

// On a slow disk the user renames a folder (or the folder above it, or
// moves it) right after expanding it, before its listing ran: the listing
// must not find the old path empty and leave the folder without rows. The
// workers are held busy, so the listing waits as behind a slow disk.
TEST_F(FileSource, AFolderRenamedBeforeItsListingRanIsListedWhereItIsNow) {
    struct Case {
        const char* what;
        std::string parent;  // holds "slow", the folder expanded
        std::string renamed; // what the user renames, or moves into `into`
        const char* newName;
        std::string into;
        std::string listedAt; // where "slow" is afterwards
    } const cases[] = {
        {"itself renamed", "c0", "c0/slow", "renamed", "", "c0/renamed"},
        {"its folder renamed", "c1", "c1", "c1 renamed", "", "c1 renamed/slow"},
        {"moved into another folder", "c2", "c2/slow", nullptr, "c2/elsewhere", "c2/elsewhere/slow"},
    };
    for (const Case& c : cases) {
        dir.write(c.parent + "/slow/a.txt", "A");
        dir.write(c.parent + "/slow/b.txt", "B");
        dir.mkdir(c.parent + "/slow/sub");
        dir.mkdir(c.parent + "/elsewhere");
    }
    ASSERT_TRUE(load(&root()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(load(node(c.parent)));
        if (!c.into.empty()) {
            ASSERT_TRUE(load(node(c.into)));
        }
        Node* slow = node(c.parent + "/slow");
        ASSERT_NE(slow, nullptr);
        {
            test::PoolHold busy(ZRSystem::getThreadPool());
            source->loadChildren(source->nodeIndex(slow));
            if (c.into.empty()) {
                ASSERT_TRUE(source->renameNode(source->nodeIndex(node(c.renamed)), c.newName));
            } else {
                const std::vector<qk::ImmutableString> moved{qk::ImmutableString(dir / c.renamed)};
                source->transferInto(source->nodeIndex(node(c.into)), moved, true, false);
            }
        }
        ASSERT_TRUE(pump([slow] { return ItemSourceFileBrowser::isDirLoaded(slow); }));
        EXPECT_EQ(node(c.listedAt), slow);
        EXPECT_EQ(names(*slow), (std::vector<std::string>{"sub", "a.txt", "b.txt"}));
        EXPECT_EQ(slow->state & Node::kLoadedEmpty, 0u);
        EXPECT_NE(node(c.listedAt + "/a.txt"), nullptr) << "the rows carry the new path";
    }
}

// Renamed after its first pass: the rows still to come take the folder's
// new path, as those already in did.
TEST_F(FileSource, AFolderRenamedWhileItsListingArrivesGivesEveryRowItsNewPath) {
    for (int i = 0; i < 1500; ++i)
        dir.write("big/f" + std::to_string(i), "");
    dir.mkdir("big/sub");
    ASSERT_TRUE(load(&root()));
    Node* big = node("big");
    source->loadChildren(source->nodeIndex(big));
    ASSERT_TRUE(pump([big] { return big->childCount() > 0; }));
    ASSERT_NE(big->state & Node::kLoading, 0u);
    ASSERT_TRUE(source->renameNode(source->nodeIndex(big), "renamed"));
    ASSERT_TRUE(pump([big] { return ItemSourceFileBrowser::isDirLoaded(big); }));
    EXPECT_EQ(big->childCount(), 1501);
    const std::string prefix = dir.path() + "/renamed/";
    for (int32_t row = 0; row < big->childCount(); ++row) {
        const Node* child = big->childAt(row);
        ASSERT_EQ(child->path.view(), prefix + child->name.toString() + (child->isDir() ? "/" : "")) << row;
    }
    ASSERT_TRUE(load(node("renamed/sub")));
}

// Another thread creates, renames and deletes entries while the browser
// watches; once the disk is quiet the tree matches readdir.
TEST_F(FileSource, WatchedTreeConvergesToTheDiskConcurrent) {
    for (int i = 0; i < 10000; ++i)
        dir.write("seed " + std::to_string(i), "");
    dir.mkdir("inner");
    ASSERT_TRUE(load(&root()));
    ASSERT_TRUE(load(node("inner")));
    std::atomic<bool> written{false};
    std::thread writer([this, &written] {
        for (int i = 0; i < 300; ++i) {
            const std::string n = std::to_string(i);
            dir.write("new " + n + ".txt", n);
            dir.write("inner/\xC3\xBC" + n, n);
            if (i % 3 == 0) fs::rename(dir / ("new " + n + ".txt"), dir / ("moved " + n));
            if (i % 5 == 0) fs::remove(dir / ("seed " + std::to_string(i / 5)));
            if (i % 7 == 0) fs::remove(dir / ("inner/\xC3\xBC" + n));
        }
        written = true;
    });
    // The tree takes in reports while the writer is still at work.
    auto converged = [this, &written] {
        return written && names(root()) == diskNames(dir.path()) &&
               names(*node("inner")) == diskNames(dir / "inner");
    };
    const bool matched = pump(converged);
    writer.join();
    EXPECT_TRUE(matched) << names(root()).size() << " rows against " << diskNames(dir.path()).size();
}

} // namespace
} // namespace zr
