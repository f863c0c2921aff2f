#include "file_browser_fixture.h"
#include "support/faulty_file_system.h"
#include "support/scoped_tmpfs.h"
#include "support/thread_gate.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <time.h>
#include <unistd.h>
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

std::vector<std::string> pathsOf(const std::vector<FilePath>& list) {
    std::vector<std::string> out;
    for (const FilePath& p : list)
        out.emplace_back(p.view());
    std::sort(out.begin(), out.end());
    return out;
}

struct stat entryStatus(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

mode_t permissionsOf(const std::string& path) {
    return entryStatus(path).st_mode & 07777;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void setModified(const std::string& path, const struct timespec& time) {
    const struct timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A socket bound at path, as a running program holds one; closed and gone
// with the object.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof(address.sun_path)) return;
        std::copy(path.begin(), path.end(), address.sun_path);
        bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~BoundSocket() {
        if (fd >= 0) ::close(fd);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    int fd;
    bool bound = false;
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
    // Moves "docs" (or `folder`) into "target" (or `target`) with `faulty`
    // in front of the disk, runs `meanwhile` while the move is under way,
    // and returns the first report (none when the time ran out or the move
    // went without one).
    std::optional<FileTransferResult> moveDocsThrough(test::FaultyFileSystem* faulty,
                                                      const std::function<void()>& meanwhile = {},
                                                      const std::string& folder = "docs",
                                                      const std::string& target = "target") {
        VirtualFileSystem& vfs = VirtualFileSystem::instance();
        vfs.registerFileSystem(faulty, makeZRID("faulty"));
        TransferReports reports;
        reports.slot.connect(source->transferReported);
        transfer(target, {dir / folder}, true);
        if (meanwhile) meanwhile();
        // A clean move tells nothing: that its source is gone shows it is over.
        const std::string moved = dir / folder;
        const bool reported =
            pump([&] { return !reports.results.empty() || !fs::exists(moved); }) && !reports.results.empty();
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
    // The watcher may list the copy as soon as it is made, before its bytes.
    ASSERT_TRUE(pump([this] { return node("docs/a copy.txt") != nullptr && dir.read("docs/a copy.txt") == "A"; }))
        << "the copy is listed and whole";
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
    faulty->fails = [](test::FaultyFileSystem::Op op, std::string_view) {
        return op == test::FaultyFileSystem::Op::Rename;
    };
    setFileTreeStepHook([failingTarget](FileTreeStep step, const FilePath& path) {
        return step == FileTreeStep::WriteFile && path.view() == failingTarget;
    });
    const std::optional<FileTransferResult> reported = moveDocsThrough(faulty);
    setFileTreeStepHook({});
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
        return op == test::FaultyFileSystem::Op::Rename;
    };
    setFileTreeStepHook([&](FileTreeStep step, const FilePath&) {
        if (step == FileTreeStep::Delete && first.exchange(false)) copied.holdHere();
        return false;
    });
    const std::optional<FileTransferResult> reported = moveDocsThrough(faulty, [&] {
        copied.waitUntilInside();
        dir.write("docs/late.txt", "L");
        dir.write("docs/deep/late too.txt", "T");
        copied.release();
    });
    setFileTreeStepHook({});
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

// The other volume: a tmpfs of the test's own, mounted at "other" inside the
// browser's folder, so a rename there fails as between two disks and a move
// is a copy and a delete.
class FileOperationsAcrossVolumes : public FileOperations {
protected:
    void SetUp() override {
        FileOperations::SetUp();
        if (!other.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
        struct stat here, there;
        ASSERT_EQ(::stat(dir.path().c_str(), &here), 0);
        ASSERT_EQ(::stat(other.path().c_str(), &there), 0);
        ASSERT_NE(here.st_dev, there.st_dev);
        ASSERT_TRUE(load(node("other")));
    }

    test::ScopedTmpfs other{dir / "other", "4m"};
};

// "project/Samples" points at the library. Moved onto another volume it
// used to copy the library's files and then delete them through the link,
// reporting a clean move; copied, it became a copy of the whole library.
TEST_F(FileOperationsAcrossVolumes, ALinkToAFolderMovesAndCopiesAsALink) {
    dir.write("library/kick.wav", "K");
    dir.write("library/drums/snare.wav", "S");
    dir.mkdir("project");
    source->refresh();
    ASSERT_TRUE(load(&root()));
    ASSERT_TRUE(load(node("project")));
    ASSERT_TRUE(load(node("other")));
    TransferReports reports;
    reports.slot.connect(source->transferReported);
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        const std::string name = move ? "Samples" : "Loops";
        fs::create_directory_symlink("../library", dir / ("project/" + name));
        transfer("other", {dir / ("project/" + name)}, move);
        ASSERT_TRUE(pump([&] { return node("other/" + name) != nullptr; }));
        settled();
        EXPECT_TRUE(fs::is_symlink(other / name));
        std::error_code notALink;
        EXPECT_EQ(fs::read_symlink(other / name, notALink).string(), "../library");
        EXPECT_EQ(fs::is_symlink(dir / ("project/" + name)), !move);
        EXPECT_EQ(dir.read("library/kick.wav"), "K");
        EXPECT_EQ(dir.read("library/drums/snare.wav"), "S");
    }
    EXPECT_TRUE(reports.results.empty());
}

// Inside a folder moved or copied to another volume: links of every kind
// go as links, a pipe is made anew, a socket (its program's) stays and is
// named, and the rest goes on.
TEST_F(FileOperationsAcrossVolumes, LinksPipesAndSocketsInsideAFolderGoAsWhatTheyAre) {
    dir.write("library/kick.wav", "K");
    struct Link {
        const char* name;
        std::string target;
    } const links[] = {
        {"to folder", dir / "library"}, {"to file", "a.txt"}, {"dangling", dir / "nowhere"},
        {"loop", "loop"},               {"up", ".."},         {"to device", "/dev/null"},
    };
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        const std::string name = move ? "moved" : "copied";
        const std::string from = dir / name, to = other / name;
        dir.write(name + "/a.txt", "A");
        dir.write(name + "/deep/b.txt", "B");
        for (const Link& link : links)
            fs::create_symlink(link.target, from + "/" + link.name);
        ASSERT_EQ(::mkfifo((from + "/deep/pipe").c_str(), 0600), 0);
        ASSERT_EQ(::chmod((from + "/deep/pipe").c_str(), 0640), 0);
        BoundSocket socket(from + "/app.sock");
        ASSERT_TRUE(socket.bound);
        const FileTransferResult result = transferPath(FilePath(from), FilePath(to), move, false);
        EXPECT_TRUE(result.ok) << result.failedPath.view() << ": " << result.reason;
        EXPECT_EQ(pathsOf(result.leftBehind), std::vector<std::string>{from + "/app.sock"});
        std::error_code notALink;
        for (const Link& link : links) {
            ASSERT_TRUE(fs::is_symlink(to + "/" + link.name)) << link.name;
            EXPECT_EQ(fs::read_symlink(to + "/" + link.name, notALink).string(), link.target);
        }
        EXPECT_TRUE(S_ISFIFO(entryStatus(to + "/deep/pipe").st_mode));
        EXPECT_EQ(permissionsOf(to + "/deep/pipe"), 0640u);
        EXPECT_EQ(bytesOf(to + "/a.txt"), "A");
        EXPECT_EQ(bytesOf(to + "/deep/b.txt"), "B");
        EXPECT_FALSE(fs::exists(fs::symlink_status(to + "/app.sock")));
        EXPECT_EQ(dir.read("library/kick.wav"), "K");
        std::vector<std::string> stayed;
        for (const auto& e : fs::directory_iterator(from))
            stayed.push_back(e.path().filename().string());
        EXPECT_EQ(stayed.size(), move ? 1u : std::size(links) + 3) << "a move leaves the socket alone";
        EXPECT_TRUE(fs::exists(fs::symlink_status(from + "/app.sock")));
    }
}

// A key only its owner may read, a script that runs, private and read-only
// folders: copies and moves to another volume keep the permission bits
// (whatever the umask), and a move keeps the times, to the nanosecond, as
// mv does.
TEST_F(FileOperationsAcrossVolumes, CopiesKeepPermissionBitsAndMovesKeepTimes) {
    struct Entry {
        std::string path;
        mode_t mode;
        bool folder;
    } const tree[] = {
        {"", 0750, true},           {"id_key", 0600, false},       {"run.sh", 0700, false},
        {"notes.txt", 0664, false}, {"private", 0700, true},       {"private/diary", 0640, false},
        {"drop", 01777, true},      {"sealed", 0555, true},        {"sealed/log", 0444, false},
    };
    const mode_t mask = ::umask(022);
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        const std::string from = dir / (move ? "keys moved" : "keys copied");
        const std::string to = other / (move ? "keys moved" : "keys copied");
        for (const Entry& e : tree) {
            if (e.folder)
                fs::create_directories(from + "/" + e.path);
            else
                std::ofstream(from + "/" + e.path) << e.path;
        }
        // Bits and times last, deepest first: filling a folder changes its times.
        struct timespec time{1600000000, 123456789};
        for (auto e = std::rbegin(tree); e != std::rend(tree); ++e) {
            ASSERT_EQ(::chmod((from + "/" + e->path).c_str(), e->mode), 0);
            setModified(from + "/" + e->path, time);
            time.tv_nsec += 1111;
        }
        const FileTransferResult result = transferPath(FilePath(from), FilePath(to), move, false);
        EXPECT_TRUE(result.ok) << result.reason;
        time = {1600000000, 123456789};
        for (auto e = std::rbegin(tree); e != std::rend(tree); ++e) {
            const struct stat st = entryStatus(to + "/" + e->path);
            EXPECT_EQ(st.st_mode & 07777, e->mode) << e->path;
            if (move) {
                EXPECT_EQ(st.st_mtim.tv_sec, time.tv_sec) << e->path;
                EXPECT_EQ(st.st_mtim.tv_nsec, time.tv_nsec) << e->path;
            }
            time.tv_nsec += 1111;
        }
        EXPECT_EQ(fs::exists(from), !move);
    }
    ::umask(mask);
}

TEST_F(FileOperations, PipesSocketsAndLinksInsideAFolderAreDeletedAsThemselves) {
    dir.write("kept/precious", "P");
    ASSERT_EQ(::mkfifo((dir / "docs/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "docs/deep/pipe").c_str(), 0600), 0);
    fs::create_directory_symlink(dir / "kept", dir / "docs/deep/to folder");
    fs::create_symlink(dir / "kept/precious", dir / "docs/to file");
    BoundSocket socket(dir / "docs/app.sock");
    ASSERT_TRUE(socket.bound);
    const ItemIndex picked[] = {at("docs")};
    source->deleteNodes(picked);
    ASSERT_TRUE(
        pump([this] { return !fs::exists(fs::symlink_status(dir / "docs")); }, std::chrono::seconds(5)));
    EXPECT_EQ(dir.read("kept/precious"), "P");
    // Alone, each goes too.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_TRUE(deletePathRecursive(FilePath(dir / "pipe")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "pipe")));
}

// Waits until the clock that stamps file changes has passed the last change
// of path, so that a change made now shows in its status-change time.
void waitPastChangeTime(const std::string& path) {
    const struct stat st = entryStatus(path);
    for (int i = 0; i < 1000; ++i) {
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const bool later = now.tv_sec > st.st_ctim.tv_sec ||
                           (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec);
        if (later) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void rewriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    ::close(fd);
}

class FileMoveAcrossVolumesConcurrent : public FileOperationsAcrossVolumes {};

// Another program rewrites a file of the same length after the move copied
// it and before the move deletes it: a settings file saved, a WAV header
// patched when a take ends, a tool that puts the time back. The file keeps
// its new content where it was and is named among what stayed.
TEST_F(FileMoveAcrossVolumesConcurrent, AFileRewrittenAfterItWasCopiedStaysWithItsNewContent) {
    using Rewrite = void (*)(const std::string& path);
    struct Case {
        const char* what;
        Rewrite rewrite;
    } const cases[] = {
        {"rewritten in place", [](const std::string& path) { rewriteInPlace(path, "Z"); }},
        {"rewritten, its time put back",
         [](const std::string& path) {
             const struct timespec was = entryStatus(path).st_mtim;
             rewriteInPlace(path, "Z");
             setModified(path, was);
         }},
        {"replaced by a file of the same size and time",
         [](const std::string& path) {
             const struct timespec was = entryStatus(path).st_mtim;
             std::ofstream(path + ".new") << "Z";
             setModified(path + ".new", was);
             fs::rename(path + ".new", path);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "take " + std::to_string(n++);
        dir.write(folder + "/a.wav", "A");
        dir.write(folder + "/b.wav", "B");
        auto* faulty = new test::FaultyFileSystem();
        test::ThreadGate copied;
        std::atomic<bool> first{true};
        std::string deletedFirst;
        // The worker stops at its first delete, when it has copied all; the
        // other file is the one rewritten.
        setFileTreeStepHook([&](FileTreeStep step, const FilePath& path) {
            if (step == FileTreeStep::Delete && first.exchange(false)) {
                deletedFirst = path.view();
                copied.holdHere();
            }
            return false;
        });
        std::string rewritten;
        const std::optional<FileTransferResult> reported = moveDocsThrough(
            faulty,
            [&] {
                // The transfer may wait for work the UI thread still has to finish.
                if (!pump([&] { return copied.isInside(); })) return;
                rewritten = dir / (folder + (deletedFirst.ends_with("a.wav") ? "/b.wav" : "/a.wav"));
                waitPastChangeTime(rewritten);
                c.rewrite(rewritten);
                copied.release();
            },
            folder, "other");
        setFileTreeStepHook({});
        if (!reported.has_value()) {
            ADD_FAILURE() << "reported as a clean move";
            continue;
        }
        EXPECT_TRUE(reported->ok);
        EXPECT_EQ(pathsOf(reported->leftBehind), std::vector<std::string>{rewritten});
        EXPECT_EQ(bytesOf(rewritten), "Z") << "the new content stays";
        const std::string copy = other / (folder + "/" + fs::path(rewritten).filename().string());
        EXPECT_NE(bytesOf(copy), "Z") << "the copy holds what was read";
        EXPECT_FALSE(fs::exists(deletedFirst));
    }
}

// Another program puts a link in place of a folder the move has copied,
// before the move deletes it: what the link leads to is never deleted,
// neither a file of the same size and time nor an empty folder.
TEST_F(FileMoveAcrossVolumesConcurrent, AFolderSwappedForALinkLosesNothingThroughIt) {
    dir.write("swap/a.wav", "A");
    dir.write("swap/deep/c.wav", "C");
    dir.mkdir("swap/deep/empty");
    dir.write("precious/c.wav", "P");
    dir.mkdir("precious/empty");
    setModified(dir / "precious/c.wav", entryStatus(dir / "swap/deep/c.wav").st_mtim);
    auto* faulty = new test::FaultyFileSystem();
    test::ThreadGate copied;
    const std::string held = dir / "swap/a.wav";
    // Held when the worker deletes a.wav: whatever it deleted before, it
    // checks and deletes the rest of the tree after the swap.
    setFileTreeStepHook([&](FileTreeStep step, const FilePath& path) {
        if (step == FileTreeStep::Delete && path.view() == held) copied.holdHere();
        return false;
    });
    const std::optional<FileTransferResult> reported = moveDocsThrough(
        faulty,
        [&] {
            if (!pump([&] { return copied.isInside(); })) return;
            fs::rename(dir / "swap/deep", dir / "swap/deep before");
            fs::create_directory_symlink(dir / "precious", dir / "swap/deep");
            copied.release();
        },
        "swap", "other");
    setFileTreeStepHook({});
    ASSERT_TRUE(reported.has_value());
    EXPECT_TRUE(reported->ok);
    EXPECT_EQ(dir.read("precious/c.wav"), "P");
    EXPECT_TRUE(fs::is_directory(dir / "precious/empty"));
    EXPECT_TRUE(fs::is_symlink(dir / "swap/deep"));
    EXPECT_EQ(bytesOf(other / "swap/deep/c.wav"), "C");
    EXPECT_FALSE(fs::exists(held));
}

} // namespace
} // namespace zr
