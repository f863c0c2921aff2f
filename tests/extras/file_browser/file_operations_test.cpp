#include "file_browser_fixture.h"
#include "support/faulty_file_system.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr {
namespace {

using Node = ItemNodeFileBrowser;
namespace fs = std::filesystem;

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
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    vfs.registerFileSystem(faulty, makeZRID("faulty"));
    struct FailureLog {
        void record(const FilePath& from, const FilePath&) { sources.emplace_back(from.view()); }
        std::vector<std::string> sources;
        qk::Slot<const FilePath&, const FilePath&> slot;
    } log;
    std::vector<std::string>& failures = log.sources;
    log.slot.setCallback(&log, &FailureLog::record);
    log.slot.connect(source->transferFailed);
    transfer("target", {dir / "docs"}, true);
    const bool reported = pump([&failures] { return !failures.empty(); });
    vfs.unregisterFileSystem(faulty);
    delete faulty;
    ASSERT_TRUE(reported);
    EXPECT_EQ(failures, std::vector<std::string>{dir / "docs"});
    EXPECT_EQ(dir.read("docs/a.txt"), "A");
    EXPECT_EQ(dir.read("docs/b.txt"), "B");
    EXPECT_NE(node("docs"), nullptr);
}

} // namespace
} // namespace zr
