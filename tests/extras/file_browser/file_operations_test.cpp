#include "file_browser_fixture.h"
#include "support/faulty_file_system.h"
#include "support/thread_gate.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zr {
namespace {

using Node = ItemNodeFileBrowser;
namespace fs = std::filesystem;

// Collects what the source reports of background transfers.
struct TransferReports {
    TransferReports() { slot.setCallback(this, &TransferReports::record); }
    void record(const FileTransferResult& result) { results.push_back(result); }
    std::vector<FileTransferResult> results;
    qk::Slot<const FileTransferResult&> slot;
};

class FileOperations : public test::FileBrowserFixture {
protected:
    void SetUp() override {
        FileBrowserFixture::SetUp();
        dir.mkdir("target");
        dir.mkdir("docs/deep");
        dir.write("docs/a.txt", "A");
        dir.write("docs/b.txt", "B");
        dir.write("notes.txt", "N");
        ASSERT_TRUE(load(&root()));
        ASSERT_TRUE(load(node("docs")));
        ASSERT_TRUE(load(node("target")));
        viewer.log.clear();
    }
    ItemIndex at(const std::string& relative) { return source->nodeIndex(node(relative)); }
    void transfer(const std::string& target, std::vector<std::string> paths, bool move) {
        std::vector<qk::ImmutableString> list;
        for (const std::string& p : paths)
            list.emplace_back(p);
        source->transferInto(at(target), list, move, false);
    }
    // Moves "docs" into "target" with `faulty` in front of the disk, runs
    // `meanwhile` while the move is under way, and returns the first report
    // (none when the time ran out).
    std::optional<FileTransferResult> moveDocsThrough(test::FaultyFileSystem* faulty,
                                                      const std::function<void()>& meanwhile = {}) {
        VirtualFileSystem& vfs = VirtualFileSystem::instance();
        vfs.registerFileSystem(faulty, makeZRID("faulty"));
        TransferReports reports;
        reports.slot.connect(source->transferReported);
        transfer("target", {dir / "docs"}, true);
        if (meanwhile) meanwhile();
        const bool reported = pump([&reports] { return !reports.results.empty(); });
        // The list of file systems is the program's start-up's: no listing
        // may read it while it changes. New work only starts from a pump.
        test::drainPool(ZRSystem::getThreadPool());
        vfs.unregisterFileSystem(faulty);
        delete faulty;
        if (!reported) return std::nullopt;
        return reports.results[0];
    }
    bool settled() {
        return pump([this] { return quietFor(); }, std::chrono::seconds(20));
    }
    // No background work left: the loader's pool has nothing queued or running.
    bool quietFor() {
        pump([] { return false; }, std::chrono::milliseconds(30));
        return true;
    }
};

TEST_F(FileOperations, RenameOnDiskAndInTheTree) {
    Node* a = node("docs/a.txt");
    struct Case {
        const char* name;
        bool ok;
    } refused[] = {{"b.txt", false}, {"", false},   {"x/y", false},
                   {"x\\y", false},  {"..", false}, {".", false}};
    for (const Case& c : refused)
        EXPECT_EQ(source->renameNode(at("docs/a.txt"), c.name), c.ok) << c.name;
    EXPECT_EQ(dir.read("docs/b.txt"), "B");
    EXPECT_TRUE(source->renameNode(at("docs/a.txt"), "a.txt"));
    EXPECT_TRUE(source->setValue(at("docs/a.txt"), 0, ZRValue(qk::ImmutableString("z first.txt"))));
    EXPECT_EQ(dir.read("docs/z first.txt"), "A");
    EXPECT_FALSE(fs::exists(dir / "docs/a.txt"));
    EXPECT_EQ(node("docs/z first.txt"), a);
    settled();
    EXPECT_EQ(names(*node("docs")), (std::vector<std::string>{"deep", "b.txt", "z first.txt"}));
    // A renamed folder takes its subtree's paths along.
    ASSERT_TRUE(load(node("docs/deep")));
    EXPECT_TRUE(source->renameNode(at("docs"), "papers"));
    EXPECT_EQ(node("papers/deep")->path.view(), dir.path() + "/papers/deep/");
    EXPECT_FALSE(source->renameNode(source->getRootIndex(), "x"));
}

TEST_F(FileOperations, NewEntriesGetUniqueNames) {
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(source->createFolderIn(at("target")).isValid());
    EXPECT_TRUE(source->createFileIn(at("target")).isValid());
    EXPECT_EQ(names(*node("target")), (std::vector<std::string>{"untitled folder", "untitled folder copy",
                                                                "untitled folder copy 2", "untitled"}));
    EXPECT_TRUE(fs::is_directory(dir / "target/untitled folder copy 2"));
    // A file index stands for its folder; an unloaded folder gets the entry on disk only.
    EXPECT_TRUE(source->createFileIn(at("notes.txt")).isValid());
    EXPECT_TRUE(fs::exists(dir / "untitled"));
    EXPECT_FALSE(source->createFileIn(at("docs/deep")).isValid());
    EXPECT_TRUE(fs::exists(dir / "docs/deep/untitled"));

    dir.write("target/notes.txt", "");
    dir.write("target/notes copy.txt", "");
    EXPECT_EQ(ItemSourceFileBrowser::makeUniqueChildPath(FilePath(dir / "target"), "notes.txt").view(),
              dir / "target/notes copy 2.txt");
    EXPECT_EQ(ItemSourceFileBrowser::makeUniqueChildPath(FilePath(dir / "target"), ".cfg").view(),
              dir / "target/.cfg");
    for (const char* hostile : {"..", "../x", "a/b", "", "."})
        EXPECT_TRUE(ItemSourceFileBrowser::makeUniqueChildPath(FilePath(dir / "target"), hostile).empty())
            << hostile;
}

TEST_F(FileOperations, DeletingAFolderWithItsFileSubmitsOneDelete) {
    const ItemIndex picked[] = {at("docs/a.txt"), at("docs"), at("docs/a.txt")};
    source->deleteNodes(picked);
    EXPECT_EQ(viewer.log, (std::vector<std::string>{"remove / 0"}));
    EXPECT_EQ(node("docs"), nullptr);
    ASSERT_TRUE(pump([this] { return !fs::exists(dir / "docs"); }));
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
}

TEST_F(FileOperations, DeletingKeepsWhatALinkPointsAt) {
    dir.mkdir("precious");
    dir.write("precious/keep", "K");
    fs::create_directory_symlink(dir / "precious", dir / "docs/link");
    EXPECT_TRUE(deletePathRecursive(FilePath(dir / "docs")));
    EXPECT_FALSE(fs::exists(dir / "docs"));
    EXPECT_EQ(dir.read("precious/keep"), "K");
}

TEST_F(FileOperations, CopyAndMoveWithinTheTree) {
    Node* docs = node("docs");
    // Onto its own folder: a move does nothing, a copy makes "a copy.txt".
    transfer("docs", {dir / "docs/a.txt"}, true);
    transfer("docs", {dir / "docs/a.txt"}, false);
    ASSERT_TRUE(pump([this] { return node("docs/a copy.txt") != nullptr; }));
    EXPECT_EQ(dir.read("docs/a copy.txt"), "A");
    // No folder goes into itself or below itself.
    transfer("docs/deep", {dir / "docs"}, true);
    transfer("docs", {dir / "docs"}, false);
    settled();
    EXPECT_TRUE(fs::is_directory(dir / "docs/deep"));
    EXPECT_FALSE(fs::exists(dir / "docs/deep/docs"));
    EXPECT_FALSE(fs::exists(dir / "docs/docs"));
    // A loaded folder moved on the same volume keeps its node and children.
    Node* deep = node("docs/deep");
    ASSERT_TRUE(load(deep));
    transfer("target", {dir / "docs"}, true);
    EXPECT_EQ(node("target/docs"), docs);
    EXPECT_EQ(node("target/docs/deep"), deep);
    EXPECT_EQ(deep->path.view(), dir.path() + "/target/docs/deep/");
    EXPECT_EQ(dir.read("target/docs/a.txt"), "A");
}

TEST_F(FileOperations, PastedPathListsNeverLeaveTheTargetFolder) {
    dir.write("outside/-rf", "dash");
    dir.write("outside/line\nbreak", "nl");
    dir.write("outside/bad\xFF", "utf");
    transfer("target",
             {dir / "outside/-rf", dir / "outside/line\nbreak", dir / "outside/bad\xFF",
              dir / "outside/../notes.txt", "relative/path", "", "/", dir / "outside/missing",
              std::string("/tmp\0/x", 7)},
             false);
    ASSERT_TRUE(pump([this] { return names(*node("target")).size() == 4; }));
    EXPECT_EQ(names(*node("target")),
              (std::vector<std::string>{"-rf", "bad\xFF", "line\nbreak", "notes.txt"}));
    EXPECT_EQ(dir.read("target/line\nbreak"), "nl");
    EXPECT_EQ(dir.read("notes.txt"), "N");
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().string().starts_with(dir.path())) << e.path();
}

TEST_F(FileOperations, AFailedBackgroundMoveKeepsTheSourceAndSaysSo) {
    auto* faulty = new test::FaultyFileSystem();
    // Renames fail as across volumes; the copy of b.txt fails part way.
    const std::string failingTarget = dir / "target/docs/b.txt";
    faulty->fails = [failingTarget](test::FaultyFileSystem::Op op, std::string_view path) {
        return op == test::FaultyFileSystem::Op::Rename ||
               (op == test::FaultyFileSystem::Op::Write && path == failingTarget);
    };
    const std::optional<FileTransferResult> reported = moveDocsThrough(faulty);
    ASSERT_TRUE(reported.has_value());
    const FileTransferResult& result = *reported;
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.source.view(), dir / "docs");
    EXPECT_EQ(result.failedPath.view(), dir / "docs/b.txt");
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(dir.read("docs/a.txt"), "A");
    EXPECT_EQ(dir.read("docs/b.txt"), "B");
    EXPECT_FALSE(fs::exists(dir / "target/docs/b.txt")) << "no partial copy stays";
    EXPECT_NE(node("docs"), nullptr);
}

// "docs/inside" leads back to "docs": a copy of "docs" into anything
// reached through it would copy into itself without end.
TEST_F(FileOperations, LinksIntoTheSourceFolderNeverLetItCopyIntoItself) {
    fs::create_directory_symlink(dir / "docs", dir / "inside");
    fs::create_directory_symlink(dir / "docs", dir / "target/alias");
    struct Case {
        std::string folder, path;
        bool holds;
    } const cases[] = {
        {dir / "docs", dir / "inside", true},
        {dir / "docs", dir / "inside/deep", true},
        {dir / "docs", dir / "target/alias/deep", true},
        {dir / "inside", dir / "docs/deep", true},
        {dir / "docs/deep", dir / "inside", false},
        {dir / "docs", dir / "target", false},
        {dir / "docs", dir / "missing/deep", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderHoldsPath(FilePath(c.folder), FilePath(c.path)), c.holds) << c.folder << " " << c.path;
    // Pasted or dropped: nothing happens, and not even the worker copies.
    for (const bool move : {false, true})
        source->transferInto(source->getIndexFromPath(FilePath(dir / "docs/deep")),
                             std::vector<qk::ImmutableString>{qk::ImmutableString(dir / "inside")}, move, false);
    EXPECT_FALSE(copyPathRecursive(FilePath(dir / "docs"), FilePath(dir / "inside/deep/docs"), false));
    EXPECT_FALSE(copyPathRecursive(FilePath(dir / "docs"), FilePath(dir / "target/alias/docs"), false));
    settled();
    EXPECT_EQ(diskNames(dir / "docs/deep"), std::vector<std::string>{});
    EXPECT_EQ(diskNames(dir / "docs"), (std::vector<std::string>{"deep", "a.txt", "b.txt"}));
}

// A link whose target is gone is no file to a lookup that follows links,
// yet it is there: deleting it, or a folder holding it, removes it.
TEST_F(FileOperations, DanglingLinksAreDeletedAsLinks) {
    dir.write("kept/precious", "P");
    fs::create_symlink(dir / "nowhere", dir / "docs/dangling");
    fs::create_symlink(dir / "kept/precious", dir / "docs/to file");
    fs::create_symlink(dir / "nowhere", dir / "alone");
    EXPECT_TRUE(deletePathRecursive(FilePath(dir / "alone")));
    EXPECT_FALSE(fs::is_symlink(dir / "alone"));
    ASSERT_TRUE(load(node("docs")));
    const ItemIndex picked[] = {at("docs")};
    source->deleteNodes(picked);
    ASSERT_TRUE(pump([this] { return !fs::exists(fs::symlink_status(dir / "docs")); }));
    EXPECT_EQ(dir.read("kept/precious"), "P");
}

// Moves across volumes are copy and delete: what another program writes
// into the folder while the copy runs was never copied and must stay.
class FileMoveConcurrent : public FileOperations {};

TEST_F(FileMoveConcurrent, AFolderMovedAcrossVolumesKeepsWhatAppearedMeanwhile) {
    dir.mkdir("docs/deep/deeper");
    dir.write("docs/deep/c.txt", "C");
    ASSERT_TRUE(load(node("docs")));
    auto* faulty = new test::FaultyFileSystem();
    test::ThreadGate copied;
    std::atomic<bool> first{true};
    // Renames fail as across volumes; the worker stops once at its first
    // delete, when every entry it listed has been copied.
    faulty->fails = [&](test::FaultyFileSystem::Op op, std::string_view) {
        if (op == test::FaultyFileSystem::Op::DeleteFile && first.exchange(false)) copied.holdHere();
        return op == test::FaultyFileSystem::Op::Rename;
    };
    const std::optional<FileTransferResult> reported = moveDocsThrough(faulty, [&] {
        copied.waitUntilInside();
        dir.write("docs/late.txt", "L");
        dir.write("docs/deep/late too.txt", "T");
        copied.release();
    });
    ASSERT_TRUE(reported.has_value());
    const FileTransferResult& result = *reported;
    EXPECT_TRUE(result.ok);
    std::vector<std::string> left;
    for (const FilePath& p : result.leftBehind)
        left.emplace_back(p.view());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{dir / "docs/deep/late too.txt", dir / "docs/late.txt"}));
    // Everything that was there moved; what came later stayed, with its folders.
    EXPECT_EQ(dir.read("target/docs/a.txt"), "A");
    EXPECT_EQ(dir.read("target/docs/deep/c.txt"), "C");
    EXPECT_TRUE(fs::is_directory(dir / "target/docs/deep/deeper"));
    EXPECT_EQ(dir.read("docs/late.txt"), "L");
    EXPECT_EQ(dir.read("docs/deep/late too.txt"), "T");
    EXPECT_EQ(diskNames(dir / "docs"), (std::vector<std::string>{"deep", "late.txt"}));
    EXPECT_EQ(diskNames(dir / "docs/deep"), (std::vector<std::string>{"late too.txt"}));
    // The source row stays and is listed again; the moved folder shows up.
    ASSERT_TRUE(pump([this] { return node("docs/late.txt") != nullptr && node("target/docs") != nullptr; }));
    EXPECT_EQ(node("docs/a.txt"), nullptr);
}

} // namespace
} // namespace zr
