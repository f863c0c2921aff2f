/*
 * Checks how the one shared virtual file system spreads each request over the file systems
 * registered with it, and how files, directory iterators and copies behave on top of that. Lookups
 * go from the newest registration to the oldest, while listings walk from the oldest to the
 * newest. Fakes with scripted answers show who was asked and in what order; memory and platform
 * file systems show real contents, permission bits and refusals by the kernel. Since the tests
 * share one instance, the fixture shuts it down after each of its tests, and the fakes a test
 * registered must not be used after that.
 */
#include "support/file_size_limit.h"
#include "temp_dir.h"
#include "zr/file/directory_iterator.h"
#include "zr/file/file.h"
#include "zr/file/memory_file_system.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zr/file/zip_file_system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using zr::FileInfo;
using zr::FilePath;
using zr::VirtualFileSystem;

// An open file that serves a fixed text, optionally failing before its end.
class ScriptedFile : public zr::FileSystemFileI {
public:
    // The failure point is a byte offset; SIZE_MAX means the text is served to its end.
    ScriptedFile(std::string content, size_t failAfter)
        : content_(std::move(content)), failAfter_(failAfter) {}
    uint64_t size() override { return content_.size(); }
    size_t read(void* buffer, size_t itemSize, size_t count) override {
        // Reading stops at the failure point while size() and atEnd() still speak of the whole
        // text. With 40000 bytes and a failure at 20000, the reads end after 20000 bytes, size()
        // stays 40000 and atEnd() stays false, which is how a caller can tell an error from the
        // end.
        size_t end = std::min(content_.size(), failAfter_);
        // The inner min keeps the subtraction from wrapping below zero if the position ever lies
        // past the end.
        size_t n = std::min(itemSize * count, end - std::min(end, position_));
        std::memcpy(buffer, content_.data() + position_, n);
        position_ += n;
        // Counts whole items as fread does, and an item size of zero gives zero instead of a
        // division by zero.
        return itemSize ? n / itemSize : 0;
    }
    size_t write(void const*, size_t, size_t) override { return 0; }
    bool seek(int64_t, SeekOrigin) override { return false; }
    int64_t tell() override { return static_cast<int64_t>(position_); }
    bool atEnd() override { return position_ >= content_.size(); }
    int getVirtualFileType() const override { return zr::Memory; }
    std::pair<uint8_t const*, uint64_t> getMemoryFileData() const override { return {nullptr, 0}; }

private:
    std::string content_;
    size_t failAfter_;
    size_t position_ = 0;
};

// A file system with a fixed table of answers that records what it is asked.
class FakeFileSystem : public zr::FileSystemFileSystemI {
public:
    std::map<std::string, uint8_t> types;
    std::map<std::string, std::string> contents;
    size_t failReadAfter = SIZE_MAX;
    std::vector<std::string> calls;
    // False by default, so a fake refuses to make folders but still records that it was asked.
    bool acceptMakeDir = false;
    FilePath special;
    mutable int closedHandles = 0; // listings closed before their end

    zr::FileSystemFileI* openRead(std::string_view path) override {
        calls.push_back("openRead " + std::string(path));
        auto it = contents.find(std::string(path));
        // The caller owns the new file; each open starts again at the first byte.
        return it == contents.end() ? nullptr : new ScriptedFile(it->second, failReadAfter);
    }
    zr::FileSystemFileI* openWrite(std::string_view) override { return nullptr; }
    zr::FileSystemFileI* openReadWrite(std::string_view) override { return nullptr; }
    // Deleting and renaming claim success for any path, so a test learns who was chosen from the
    // recorded calls and not from the result.
    bool deleteFile(std::string_view path) override { return record("deleteFile", path); }
    bool deleteDir(std::string_view path) override { return record("deleteDir", path); }
    bool makeDir(std::string_view path) override {
        record("makeDir", path);
        return acceptMakeDir;
    }
    bool rename(std::string_view from, std::string_view) override { return record("rename", from); }
    FileInfo getFileInfo(std::string_view path) const override {
        FileInfo info;
        auto it = types.find(std::string(path));
        // A path missing from the table is Other, an answer the virtual file system passes over.
        // Lookups are not recorded, so an empty call list means that nothing was opened, changed
        // or asked for a special folder, not that nobody looked.
        info.type = it == types.end() ? uint8_t{FileInfo::Other} : it->second;
        return info;
    }
    FilePath getSpecialDirectory(zr::SpecialDirectory) const override {
        // The interface makes this method const, yet the question has to be recorded.
        const_cast<FakeFileSystem*>(this)->calls.push_back("special");
        return special;
    }
    bool iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const override {
        return step(handle, dir, entry);
    }
    bool iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const override {
        *handle = nullptr;
        return step(handle, dir, entry);
    }
    bool iteratorCloseHandle(void** handle) const override {
        // Counts only listings that still have a handle; one that ran to its end has a null handle
        // already and adds nothing.
        if (*handle != nullptr) ++closedHandles;
        *handle = nullptr;
        return true;
    }
    bool iteratorGetFileInfo(FileInfo& info, void*, FilePath const& entry) const override {
        info = getFileInfo(entry.view());
        return true;
    }
    bool iteratorGetDisplayName(qk::ImmutableString&, void*) const override { return false; }

private:
    bool record(char const* what, std::string_view path) {
        calls.push_back(std::string(what) + " " + std::string(path));
        return true;
    }
    // Lists the table's direct children of `dir` in key order; the handle counts entries given.
    bool step(void** handle, FilePath const& dir, FilePath& entry) const {
        // The handle is no pointer to anything: it carries the number of entries given so far, and
        // null means none. With /d/a and /d/both in the table and one given, /d/a is skipped
        // because 0 < 1, then /d/both is returned and the handle becomes 2. Each step walks the
        // table again from the start, so nothing has to be freed.
        auto given = reinterpret_cast<uintptr_t>(*handle);
        uintptr_t index = 0;
        for (auto const& [path, type] : types) {
            if (!dir.containsChild(FilePath(path))) continue;
            if (index++ < given) continue;
            *handle = reinterpret_cast<void*>(index);
            entry = FilePath(path);
            return true;
        }
        *handle = nullptr;
        return false;
    }
};

// Registered file systems are left to the shared instance, so tests do not delete them, except one
// that a test has taken off the list first.
class VirtualFileSystemTest : public ::testing::Test {
protected:
    // Empties the list even when a test stopped at a failed assertion; otherwise its file systems
    // would answer in the next test.
    void TearDown() override { vfs.shutdown(); }

    // The default id is the same for every fake, so two of them in one test differ only by their
    // order of registration.
    FakeFileSystem* addFake(zr::ZRID id = 1) {
        auto* fake = new FakeFileSystem();
        vfs.registerFileSystem(fake, id);
        return fake;
    }
    // Takes ownership of the file. A null file gives a text of its own, so that a missing file is
    // not mistaken for an empty one.
    static std::string readAll(zr::FileSystemFileI* raw) {
        std::unique_ptr<zr::FileSystemFileI> file(raw);
        if (!file) return "<null>";
        std::string out(file->size(), '\0');
        // The item size is 1, so the result of read is a number of bytes, and a short read
        // shortens the text.
        out.resize(file->read(out.data(), 1, out.size()));
        return out;
    }
    // Keeps the order and the duplicates of the iterator, as the listing tests depend on both.
    static std::vector<std::string> list(char const* dir) {
        std::vector<std::string> names;
        for (zr::DirectoryIterator it{FilePath(dir)}; it; ++it)
            names.emplace_back(it->view());
        return names;
    }

    VirtualFileSystem& vfs = VirtualFileSystem::instance();
};

// With nobody registered, deleting counts as done because there is nothing to delete, while
// making, renaming and copying fail because nobody can do them. The special folder falls back to
// the current one.
TEST_F(VirtualFileSystemTest, EmptyListGivesTheDocumentedAnswers) {
    EXPECT_EQ(vfs.openRead("/a"), nullptr);
    EXPECT_FALSE(vfs.fileExists("/a"));
    EXPECT_TRUE(vfs.deleteFile("/a"));
    EXPECT_TRUE(vfs.deleteDir("/a"));
    EXPECT_FALSE(vfs.makeDir("/a"));
    EXPECT_FALSE(vfs.rename("/a", "/b", true));
    EXPECT_FALSE(vfs.copyFile("/a", "/b", true));
    EXPECT_EQ(vfs.getFileInfo("/a").type, FileInfo::None);
    EXPECT_EQ(vfs.getSpecialDirectory(zr::SpecialDirectory::Home).view(), ".");
    EXPECT_FALSE(zr::DirectoryIterator(FilePath("/")));
}

// Both file systems carry the same id, which shows that an id is no unique key: a second
// registration adds to the list and does not replace the first.
TEST_F(VirtualFileSystemTest, NewestRegisteredFileSystemAnswersFirst) {
    auto* older = new zr::MemoryFileSystem();
    auto* newer = new zr::MemoryFileSystem();
    older->addFile("/res/a.css", reinterpret_cast<uint8_t const*>("older"), 5);
    older->addFile("/res/only-old", reinterpret_cast<uint8_t const*>("old"), 3);
    newer->addFile("/res/a.css", reinterpret_cast<uint8_t const*>("newer"), 5);
    vfs.registerFileSystem(older, VirtualFileSystem::kMemoryId);
    vfs.registerFileSystem(newer, VirtualFileSystem::kMemoryId);
    EXPECT_EQ(readAll(vfs.openRead("/res/a.css")), "newer");
    // The newest one lacks this path, so the search goes on to the older one.
    EXPECT_EQ(readAll(vfs.openRead("/res/only-old")), "old");

    auto* newest = new zr::MemoryFileSystem();
    newest->addFile("/res/a.css", reinterpret_cast<uint8_t const*>("newest"), 6);
    vfs.registerFileSystem(newest, VirtualFileSystem::kMemoryId);
    EXPECT_EQ(readAll(vfs.openRead("/res/a.css")), "newest");

    // Taking it off the list hands it back to the test, which then has to delete it; the order
    // matters, as the list would otherwise hold a dangling pointer.
    vfs.unregisterFileSystem(newest);
    delete newest;
    EXPECT_EQ(readAll(vfs.openRead("/res/a.css")), "newer");
    EXPECT_EQ(vfs.getFileSystems().size(), 2u);
    // The list itself is in order of registration, oldest at index 0, although lookups run through
    // it backwards.
    EXPECT_EQ(vfs.getFileSystems()[0].fileSystem, older);
}

// The second fake is asked first. Its three kinds of absence must not hide the file that the older
// one has, but a real answer from it wins.
TEST_F(VirtualFileSystemTest, FileInfoSkipsAnswersThatMeanAbsence) {
    FakeFileSystem* old = addFake();
    FakeFileSystem* fresh = addFake();
    old->types["/p"] = FileInfo::File;
    for (uint8_t absent : {FileInfo::Other, FileInfo::NotFound, FileInfo::Error}) {
        fresh->types["/p"] = absent;
        EXPECT_EQ(vfs.getFileInfo("/p").type, FileInfo::File) << int(absent);
    }
    fresh->types["/p"] = FileInfo::Directory;
    EXPECT_EQ(vfs.getFileInfo("/p").type, FileInfo::Directory);
}

TEST_F(VirtualFileSystemTest, MakeDirOnExistingDirectorySucceedsWithoutCreating) {
    FakeFileSystem* old = addFake();
    FakeFileSystem* fresh = addFake();
    old->types["/d"] = FileInfo::Directory;
    EXPECT_TRUE(vfs.makeDir("/d"));
    // The newest one is asked to create and refuses. The older one already has the folder, which
    // counts as success, so it gets no request at all.
    EXPECT_EQ(fresh->calls, std::vector<std::string>{"makeDir /d"});
    EXPECT_TRUE(old->calls.empty());

    fresh->calls.clear();
    old->acceptMakeDir = true;
    // Here neither has the path: the newer one refuses again, the search goes on, and the older
    // one creates it.
    EXPECT_TRUE(vfs.makeDir("/new"));
    EXPECT_EQ(old->calls, std::vector<std::string>{"makeDir /new"});
}

TEST_F(VirtualFileSystemTest, DeleteAndRenameGoToTheFileSystemThatHasThePath) {
    FakeFileSystem* old = addFake();
    FakeFileSystem* fresh = addFake();
    old->types["/f"] = FileInfo::File;
    old->types["/dir"] = FileInfo::Directory;
    fresh->types["/taken"] = FileInfo::File;
    EXPECT_TRUE(vfs.deleteFile("/f"));
    EXPECT_TRUE(vfs.deleteDir("/dir"));
    // The target lives in another file system than the source and still blocks the rename. No call
    // is made for it, which is why the list below holds a single rename.
    EXPECT_FALSE(vfs.rename("/f", "/taken", false));
    EXPECT_TRUE(vfs.rename("/f", "/taken", true));
    EXPECT_EQ(old->calls, (std::vector<std::string>{"deleteFile /f", "deleteDir /dir", "rename /f"}));
    // Although newest, it lacks both sources and is not asked; nor is it told to remove its /taken
    // when replacing is allowed.
    EXPECT_TRUE(fresh->calls.empty());
}

// The fake is registered last, so it is asked first for reading, but it opens nothing for writing.
// The source therefore comes from the fake and the target goes to the platform file system.
TEST_F(VirtualFileSystemTest, CopyFileCrossesFileSystemsAndReportsReadErrors) {
    zr::test::TempDir dir;
    vfs.registerFileSystem(new zr::PlatformFileSystem("./"), VirtualFileSystem::kPlatformId);
    FakeFileSystem* fake = addFake();
    std::string const big(40000, 'q');
    fake->contents["/res/big"] = big;
    fake->types["/res/big"] = FileInfo::File;

    std::string const target = dir / "copy";
    EXPECT_TRUE(vfs.copyFile("/res/big", target, false));
    EXPECT_EQ(dir.read("copy"), big);
    // The target now exists and replacing was not allowed.
    EXPECT_FALSE(vfs.copyFile("/res/big", target, false));
    // A copy of a file onto itself succeeds even without replacing and must leave the content as
    // it is; opening the target for writing first would have emptied its own source.
    EXPECT_TRUE(vfs.copyFile(target, target, false));
    EXPECT_EQ(dir.read("copy"), big);

    // A read error part way: no partial copy is left to pass for the file.
    fake->failReadAfter = 20000;
    EXPECT_FALSE(vfs.copyFile("/res/big", target, true));
    // The complete copy made above is gone as well, since replacing was asked for.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(vfs.copyFile("/res/missing", dir / "other", true));
    // Nobody can create the target: nothing is copied.
    fake->failReadAfter = SIZE_MAX;
    EXPECT_FALSE(vfs.copyFile("/res/big", dir / "no-such-folder/copy", true));
    // The copy does not create missing parent folders on its way.
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

// A real refusal by the kernel, in a child process whose files may not grow
// past 64 KiB: a file just over that has its last bytes refused only when
// the buffer is flushed at the end, a larger one already in a write. Either
// way the copy fails with the reason, leaves no partial copy and keeps the
// source; one that fits still copies.
TEST_F(VirtualFileSystemTest, CopyFileOntoAFullDiskFailsAndLeavesNoPartialCopy) {
    // In this style the child starts the test program anew and runs only this test, and the size
    // limit is set in the child alone, so later tests can still write large files.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr size_t kLimit = 64 * 1024;
    auto copyEverySize = [this] {
        zr::test::TempDir dir;
        vfs.registerFileSystem(new zr::PlatformFileSystem("./"), VirtualFileSystem::kPlatformId);
        struct Case {
            const char* name;
            // The sizes are 65636, 262144 and 65436 bytes against a limit of 65536.
            size_t bytes;
            bool fits;
        } const cases[] = {{"tail in the buffer", kLimit + 100, false},
                           {"refused in a write", 4 * kLimit, false},
                           {"fits", kLimit - 100, true}};
        // The sources are written before the limit is set, as two of them are larger than it
        // allows.
        for (const Case& c : cases)
            dir.write(c.name, std::string(c.bytes, 'x'));
        // The code 100 stands apart from the failure counts, which go no higher than 3.
        if (!zr::test::limitFileSizes(kLimit)) zr::test::endChild("no limit\n", 100);
        std::string report;
        int failures = 0;
        for (const Case& c : cases) {
            const std::string copy = dir / (std::string(c.name) + " copy");
            // Cleared before the copy and read straight after it, because the checks that follow
            // make system calls of their own and may change it.
            errno = 0;
            const bool ok = vfs.copyFile(dir / c.name, copy, false);
            const int error = errno;
            // All must hold at once: the result matches, the copy exists exactly when it fits, a
            // refusal carries EFBIG, and the source has kept its full length.
            const bool good = ok == c.fits && std::filesystem::exists(copy) == c.fits &&
                              (c.fits || error == EFBIG) && dir.read(c.name).size() == c.bytes;
            if (!good) {
                ++failures;
                report += std::string(c.name) + ": ok " + std::to_string(ok) + " errno " + std::to_string(error) +
                          "\n";
            }
        }
        // A failed expectation in the child would not reach the parent, so the child counts its
        // own failures and ends with that count; the parent accepts only zero.
        zr::test::endChild(report, failures);
    };
    EXPECT_EXIT(copyEverySize(), testing::ExitedWithCode(0), "");
}

// A platform file system that does not see one path: its presence check
// misses a target that appears between the check and the write.
class LateTargetFileSystem : public zr::PlatformFileSystem {
public:
    explicit LateTargetFileSystem(std::string late) : zr::PlatformFileSystem("./"), late(std::move(late)) {}
    FileInfo getFileInfo(std::string_view path) const override {
        // Only the lookup is blind. Opening and renaming are inherited and still meet the real
        // entry, which gives the same situation as a target created just after the check, without
        // a race in the test. The path must be spelled exactly as stored.
        return path == late ? FileInfo{} : zr::PlatformFileSystem::getFileInfo(path);
    }
    std::string late;
};

TEST_F(VirtualFileSystemTest, NoReplaceKeepsATargetThatAppearsAfterTheCheck) {
    zr::test::TempDir dir;
    dir.write("source", "new");
    dir.write("target", "precious");
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_directory(dir / "emptyTarget");
    vfs.registerFileSystem(new LateTargetFileSystem(dir / "target"), VirtualFileSystem::kPlatformId);
    // The check sees no target, so the refusal has to come from the renaming or creating step
    // itself.
    EXPECT_FALSE(vfs.rename(dir / "source", dir / "target", false));
    EXPECT_FALSE(vfs.copyFile(dir / "source", dir / "target", false));
    EXPECT_EQ(dir.read("target"), "precious");
    EXPECT_EQ(dir.read("source"), "new");
    // A folder never replaces an empty folder either.
    static_cast<LateTargetFileSystem*>(vfs.getFileSystems().back().fileSystem)->late = dir / "emptyTarget";
    // The blind spot has moved to the empty folder. A plain POSIX rename would put one folder in
    // place of another empty one without complaint, so this case needs a refusal of its own.
    EXPECT_FALSE(vfs.rename(dir / "folder", dir / "emptyTarget", false));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    // Free targets still work, and replacing stays possible when asked for.
    EXPECT_TRUE(vfs.rename(dir / "folder", dir / "moved", false));
    EXPECT_TRUE(vfs.copyFile(dir / "source", dir / "copy", false));
    EXPECT_EQ(dir.read("copy"), "new");
    // The source is still there to be moved because the refused rename above left it alone.
    EXPECT_TRUE(vfs.rename(dir / "source", dir / "target", true));
    EXPECT_EQ(dir.read("target"), "new");
}

// Looks at the entry itself and not at the target of a link. The mask keeps the permission, set-id
// and sticky bits and drops the file type; a missing entry gives 0.
mode_t modeBitsOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A copy is its owner's alone until it is whole, so that no one can open it
// early and read on as the bytes arrive; then it takes its source's bits,
// whatever the umask, but never set-user or set-group.
TEST_F(VirtualFileSystemTest, ACopyIsPrivateUntilWholeThenTakesItsSourcesBits) {
    zr::test::TempDir dir;
    vfs.registerFileSystem(new zr::PlatformFileSystem("./"), VirtualFileSystem::kPlatformId);
    // With this umask a file created as 0666 would end up as 0644, so the 0666 case passes only if
    // the bits are set explicitly. The umask belongs to the whole process, so the old one is put
    // back at the end.
    const mode_t mask = ::umask(022);
    struct Case {
        mode_t source, copy;
    } const cases[] = {{0600, 0600}, {0700, 0700},  {0640, 0640}, {0666, 0666},
                       {0444, 0444}, {04755, 0755}, {02750, 0750}};
    for (const Case& c : cases) {
        // The number is written in decimal, so 0600 gives "mode 384"; it only has to differ
        // between cases.
        const std::string name = "mode " + std::to_string(c.source);
        dir.write(name, "secret");
        // Set after writing, so that the umask has no say in the source's bits and the read-only
        // case can be filled first.
        ASSERT_EQ(::chmod((dir / name).c_str(), c.source), 0);
        EXPECT_TRUE(vfs.copyFile(dir / name, dir / (name + " copy"), false));
        EXPECT_EQ(modeBitsOf(dir / (name + " copy")), c.copy) << std::oct << c.source;
    }
    // Fed through a pipe, the copy is looked at while it is being written.
    ASSERT_EQ(::mkfifo((dir / "feed").c_str(), 0644), 0);
    // Held open for writing before the copy opens it, so that its reads wait.
    const int feed = ::open((dir / "feed").c_str(), O_RDWR);
    ASSERT_GE(feed, 0);
    mode_t whileCopying = 0;
    // A second thread is needed because the copy blocks this one until the pipe delivers. It waits
    // up to about two seconds for the target to appear, notes its bits while no byte has been
    // sent, then writes and closes; the close gives the copy its end of file. If the target never
    // appears the bits read as 0, and the test fails instead of hanging.
    std::thread feeder([&] {
        for (int i = 0; i < 2000 && !std::filesystem::exists(dir / "fed"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        whileCopying = modeBitsOf(dir / "fed");
        EXPECT_EQ(::write(feed, "secret", 6), 6);
        ::close(feed);
    });
    EXPECT_TRUE(vfs.copyFile(dir / "feed", dir / "fed", false));
    // Joined before the noted bits are read, since the other thread writes them without a lock.
    feeder.join();
    // The pipe itself was asked for as 0644, so 0600 cannot have been taken from the source.
    EXPECT_EQ(whileCopying, 0600u);
    EXPECT_EQ(dir.read("fed"), "secret");
    ::umask(mask);
}

// Kinds the lookup of files and folders cannot see are entries all the
// same: each is told apart, and deleting one removes it (a link, never its
// target).
TEST_F(VirtualFileSystemTest, EntryStatusTellsEachKindAndDeleteFileRemovesIt) {
    zr::test::TempDir dir;
    vfs.registerFileSystem(new zr::PlatformFileSystem("./"), VirtualFileSystem::kPlatformId);
    dir.write("file", "F");
    dir.mkdir("folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "file", dir / "link");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    std::filesystem::create_symlink("/dev/null", dir / "to device");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "socket";
    // Strictly less, so that a zero from the cleared address remains behind the path.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding is what creates the socket's entry in the folder; the descriptor is closed at the
    // end.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    using Kind = zr::EntryStatus::Kind;
    struct Case {
        const char* name;
        // The first is the kind of the entry itself, the second the kind found after following
        // links. They differ only for links: "dangling" is a Link, but Missing when followed.
        Kind kind, followed;
        bool deletable;
    } const cases[] = {
        {"file", Kind::File, Kind::File, true},        {"folder", Kind::Folder, Kind::Folder, false},
        {"pipe", Kind::Fifo, Kind::Fifo, true},        {"socket", Kind::Socket, Kind::Socket, true},
        {"link", Kind::Link, Kind::File, true},        {"dangling", Kind::Link, Kind::Missing, true},
        {"to device", Kind::Link, Kind::Device, true}, {"missing", Kind::Missing, Kind::Missing, false},
    };
    for (const Case& c : cases) {
        zr::EntryStatus status, followed;
        // The result tells whether an entry is there, so a dangling link still gives true when it
        // is not followed.
        EXPECT_EQ(vfs.getEntryStatus(dir / c.name, false, status), c.kind != Kind::Missing) << c.name;
        vfs.getEntryStatus(dir / c.name, true, followed);
        EXPECT_EQ(status.kind, c.kind) << c.name;
        EXPECT_EQ(followed.kind, c.followed) << c.name;
    }
    // A separate loop, because deleting "file" while the kinds are still being read would turn
    // "link" into a dangling one.
    for (const Case& c : cases) {
        if (!c.deletable) continue;
        EXPECT_TRUE(vfs.deleteFile(dir / c.name)) << c.name;
        // Asks about the entry without following it; a plain existence check would call a leftover
        // dangling link gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / c.name))) << c.name;
    }
    ::close(sock);
}

// None is answered with the current folder before any file system is asked, even though the fake
// has an answer ready. The FilePath constructor takes the same route through the shared instance.
TEST_F(VirtualFileSystemTest, SpecialDirectoryNoneAsksNobody) {
    FakeFileSystem* fake = addFake();
    fake->special = FilePath("/special");
    EXPECT_EQ(vfs.getSpecialDirectory(zr::SpecialDirectory::None).view(), ".");
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_EQ(vfs.getSpecialDirectory(zr::SpecialDirectory::Home).view(), "/special");
    EXPECT_EQ(FilePath(zr::SpecialDirectory::Desktop).view(), "/special");
}

TEST_F(VirtualFileSystemTest, ListingWalksFileSystemsOldestFirstWithDuplicates) {
    FakeFileSystem* old = addFake();
    FakeFileSystem* fresh = addFake();
    old->types["/d/a"] = FileInfo::File;
    old->types["/d/both"] = FileInfo::File;
    fresh->types["/d/both"] = FileInfo::File;
    fresh->types["/d/z"] = FileInfo::Directory;
    fresh->types["/e/x"] = FileInfo::File;
    // The path both of them know appears twice: the listing goes through one file system after the
    // other and does not merge them.
    EXPECT_EQ(list("/d"), (std::vector<std::string>{"/d/a", "/d/both", "/d/both", "/d/z"}));

    zr::DirectoryIterator it{FilePath("/d")};
    ASSERT_TRUE(it);
    EXPECT_EQ(it.getFS(), old);
    qk::ImmutableString name;
    EXPECT_TRUE(it.getDisplayName(name));
    // The fake gives no display name, so this one is taken from the last part of the entry's path.
    EXPECT_EQ(name.view(), "a");
    EXPECT_EQ(it.getFileInfo().type, FileInfo::File);
    // The older one has nothing under /e, so the walk passes over it and stops at the newer one.
    it = FilePath("/e");
    ASSERT_TRUE(it);
    EXPECT_EQ(it->view(), "/e/x");
    EXPECT_EQ(it.getFS(), fresh);
    zr::DirectoryIterator moved = std::move(it);
    EXPECT_FALSE(it);
    EXPECT_TRUE(moved);
    // Moving onto an iterator with an open listing closes that listing first.
    zr::DirectoryIterator target{FilePath("/d")};
    ASSERT_TRUE(target);
    // Earlier steps may have closed listings too, so only the difference counts. The target has
    // given one entry, so its handle is not null and the close is counted.
    int const closedBefore = old->closedHandles;
    target = std::move(moved);
    EXPECT_EQ(old->closedHandles, closedBefore + 1);
    EXPECT_EQ(target->view(), "/e/x");
    moved = std::move(target);
    // /e/x was the only entry, so this step runs off the end. The iterator then names no file
    // system, and asking for a display name clears the "a" that the variable still held.
    ++moved;
    EXPECT_FALSE(moved);
    EXPECT_EQ(moved.getFS(), nullptr);
    EXPECT_FALSE(moved.getDisplayName(name));
    EXPECT_TRUE(name.empty());
}

TEST_F(VirtualFileSystemTest, IteratorDescendsIntoItsOwnCurrentEntry) {
    FakeFileSystem* fake = addFake();
    fake->types["/d/sub"] = FileInfo::Directory;
    fake->types["/d/sub/inner"] = FileInfo::File;
    zr::DirectoryIterator it{FilePath("/d")};
    ASSERT_TRUE(it);
    ASSERT_EQ(it->view(), "/d/sub");
    // The argument is a reference to the iterator's own entry. The assignment must take the path
    // before it closes the listing or changes the entry, or it would open the wrong folder.
    it = *it;
    ASSERT_TRUE(it);
    EXPECT_EQ(it->view(), "/d/sub/inner");
}

TEST_F(VirtualFileSystemTest, IteratorFileInfoFallsBackToOtherFileSystems) {
    FakeFileSystem* old = addFake();
    FakeFileSystem* fresh = addFake();
    old->types["/d/x"] = FileInfo::Directory;
    fresh->types["/d/y"] = FileInfo::Other; // listed here, known nowhere
    fresh->types["/d/x"] = FileInfo::Other; // listed here, known to the older one
    std::vector<std::pair<std::string, int>> seen;
    for (zr::DirectoryIterator it{FilePath("/d")}; it; ++it)
        seen.emplace_back(it->view(), it.getFileInfo().type);
    // The older one gives /d/x as a folder. The newer one lists /d/x and /d/y in key order but
    // knows neither: the first is resolved by asking the older one, the second is known to nobody
    // and becomes None.
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, int>>{
                  {"/d/x", FileInfo::Directory}, {"/d/x", FileInfo::Directory}, {"/d/y", FileInfo::None}}));
}

TEST_F(VirtualFileSystemTest, NativeFileSystemsWithOneRootAreListedOnce) {
    zr::test::TempDir dir;
    dir.write("one", "1");
    vfs.registerFileSystem(new zr::PlatformFileSystem("./"), VirtualFileSystem::kPlatformId);
    vfs.registerFileSystem(new zr::PlatformFileSystem("."), VirtualFileSystem::kPlatformId);
    // The two roots are spelled differently but name one folder, so the second is left out of the
    // listing.
    EXPECT_EQ(list(dir.path().c_str()), std::vector<std::string>{dir / "one"});
    vfs.registerFileSystem(new zr::PlatformFileSystem("/"), VirtualFileSystem::kPlatformId);
    // The root "/" is a different one, and as the listed path is absolute, the same file now shows
    // up twice.
    EXPECT_EQ(list(dir.path().c_str()).size(), 2u);
}

TEST_F(VirtualFileSystemTest, MakeDirTreeCreatesEachParentInOrder) {
    FakeFileSystem* fake = addFake();
    // The fake refuses each level, yet the next one is still tried; the result is false in the
    // end.
    EXPECT_FALSE(zr::makeDirTree(FilePath("/a/b/c")));
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"makeDir /a", "makeDir /a/b", "makeDir /a/b/c"}));

    zr::test::TempDir dir;
    vfs.registerFileSystem(new zr::PlatformFileSystem("./"), VirtualFileSystem::kPlatformId);
    // The levels above the new ones exist already, which counts as success, so the walk reaches x,
    // y and z.
    EXPECT_TRUE(zr::makeDirTree(FilePath(dir / "x/y/z")));
    EXPECT_EQ(vfs.getFileInfo(dir / "x/y/z").type, FileInfo::Directory);
}

TEST_F(VirtualFileSystemTest, FileHandleOpensClosesAndMoves) {
    auto* memory = new zr::MemoryFileSystem();
    memory->addFile("/m/one", reinterpret_cast<uint8_t const*>("one"), 3);
    vfs.registerFileSystem(memory, VirtualFileSystem::kMemoryId);

    zr::File file;
    // A file that was never opened has fixed answers; being at its end makes a read loop stop at
    // once.
    EXPECT_EQ(file.tell(), -1);
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.size(), 0u);
    EXPECT_EQ(file.getMemoryFileData().first, nullptr);

    ASSERT_TRUE(file.openRead(FilePath("/m/one")));
    EXPECT_EQ(file.mode(), zr::FileMode::Read);
    // Opening with no mode is refused before anything is closed, unlike the failing open further
    // down.
    EXPECT_FALSE(file.open(FilePath("/m/one"), zr::FileMode::None));
    EXPECT_TRUE(file.opened());

    zr::File moved = std::move(file);
    EXPECT_FALSE(file.opened());
    EXPECT_EQ(file.mode(), zr::FileMode::None);
    char text[4] = {};
    // The fourth byte stays zero, so the three bytes read form a terminated string.
    EXPECT_EQ(moved.read(text, 1, 3), 3u);
    EXPECT_STREQ(text, "one");

    // A failing open still closes what was open.
    EXPECT_FALSE(moved.openRead(FilePath("/m/missing")));
    EXPECT_FALSE(moved.opened());
    EXPECT_EQ(moved.mode(), zr::FileMode::None);
    // Only the memory file system is registered here, and it opens nothing for writing, not even a
    // path it has.
    EXPECT_FALSE(moved.openWrite(FilePath("/m/one")));
}

TEST_F(VirtualFileSystemTest, InitializeRegistersBuiltInsAndShutdownDeletesEvenUnregisteredOnes) {
    vfs.initialize();
    // At least three, as the order of the first ones is checked and further ones may follow.
    ASSERT_GE(vfs.getFileSystems().size(), 3u);
    EXPECT_EQ(vfs.getFileSystems()[0].id, VirtualFileSystem::kPlatformId);
    EXPECT_EQ(vfs.getFileSystems()[1].id, VirtualFileSystem::kMemoryId);
    EXPECT_EQ(vfs.getFileSystems()[2].id, VirtualFileSystem::kZipId);
    EXPECT_EQ(vfs.getFileSystems()[0].fileSystem, vfs.platformFileSystem());
    vfs.addMemoryFile("/mem/file", reinterpret_cast<uint8_t const*>("mem"), 3);
    EXPECT_EQ(readAll(vfs.openRead("/mem/file")), "mem");
    // An unregistered built-in is still deleted at shutdown (the sanitizers would see a leak).
    vfs.unregisterFileSystem(vfs.memoryFileSystem());
    EXPECT_EQ(vfs.openRead("/mem/file"), nullptr);
    vfs.shutdown();
    EXPECT_TRUE(vfs.getFileSystems().empty());
    // The built-ins are forgotten as well as deleted. The fixture then shuts down a second time,
    // so a repeated shutdown must do no harm.
    EXPECT_EQ(vfs.memoryFileSystem(), nullptr);
    EXPECT_EQ(vfs.zipFileSystem(), nullptr);
}

// These file systems live on the stack and are never registered, as the shared instance would
// otherwise hold pointers to objects that end with the test.
TEST(FileSystemTypes, AnswerTypeQueriesAsDeclared) {
    zr::MemoryFileSystem memory;
    zr::PlatformFileSystem native("./");
    zr::ZipFileSystem zip;
    struct Case {
        zr::FileSystemFileSystemI const* fs;
        char const* name;
        int level;
    };
    Case const cases[] = {
        {&memory, "MemoryFileSystem", 2},
        {&native, "PlatformFileSystem", 2},
        // The zip file system has no identity of its own.
        {&zip, "FileSystemFileSystemI", 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.fs->className(), c.name);
        // The level grows with the depth of the type: 1 for the common interface, 2 for the types
        // derived from it. The zip file system gives the name and level of that interface.
        EXPECT_EQ(c.fs->typeLevel(), c.level);
        EXPECT_TRUE(c.fs->isOfTypeId(zr::FileSystemFileSystemI::staticTypeId()));
    }
    // The wrong type gives null and not a pointer that only looks right.
    EXPECT_EQ(zr::typedCast<zr::PlatformFileSystem>(static_cast<zr::TypedObject*>(&memory)), nullptr);
    // The ids are made from these exact texts, so changing a text changes the id that file systems
    // are registered under.
    EXPECT_EQ(VirtualFileSystem::kPlatformId, zr::makeZRID("platform"));
    EXPECT_EQ(VirtualFileSystem::kMemoryId, zr::makeZRID("memory"));
    EXPECT_EQ(VirtualFileSystem::kZipId, zr::makeZRID("zip"));
    EXPECT_EQ(VirtualFileSystem::kMappedId, zr::makeZRID("modres"));
}

} // namespace
