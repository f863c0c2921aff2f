// The file a copy or a save writes before it has its name: it takes that
// name only while nothing else has it, on every file system, and a look at
// the folder clears the scratch files that nothing holds and that are
// plainly this user's, leaving everything else alone.
#include "support/scratch_file_system.h"
#include "temp_dir.h"
#include "zr/file/scratch_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zr::ScratchFile;
using zr::test::TempDir;

std::string hex(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lx", value);
    return text;
}

// A process id that no process has now: a child that ended.
long goneProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FolderFd {
public:
    explicit FolderFd(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderFd() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

TEST(ScratchFile, AFolderLookClearsOnlyScratchFilesNoOneHoldsThatArePlainlyOurs) {
    TempDir dir;
    const std::string self = hex(::getpid());
    FolderFd folder(dir.path());
    ASSERT_GE(folder.fd, 0);
    // A copy under way in this process: its scratch file stays locked.
    ScratchFile running;
    ASSERT_TRUE(running.open(folder.fd, "running.wav", 0600));
    dir.write("keep.txt", "mine");
    struct Case {
        const char* what;
        std::string name;
        std::function<void(const std::string&)> make;
        bool goes;
    };
    const auto file = [&](const std::string& path) { std::ofstream(path) << "left"; };
    const Case cases[] = {
        {"a dead copy's file", ".take.wav." + self + "-0-0-0.part", file, true},
        {"a dead copy's file of a process gone", ".take.wav." + hex(goneProcess()) + "-1-0-0.part", file, true},
        {"a pending file of a process gone", ".song.wav." + hex(goneProcess()) + "-2-0-0.open", file, true},
        {"a pending file of a process that runs", ".song.wav." + self + "-3-0-0.open", file, false},
        {"a name of another form", ".take.wav.part", file, false},
        {"a folder", ".dir." + self + "-4-0-0.part", [](const std::string& p) { fs::create_directory(p); }, false},
        {"a link to a file of ours", ".link." + self + "-5-0-0.part",
         [&](const std::string& p) { fs::create_symlink(dir / "keep.txt", p); }, false},
        {"a second link of a file of ours", ".hard." + self + "-6-0-0.part",
         [&](const std::string& p) { fs::create_hard_link(dir / "keep.txt", p); }, false},
        {"a pipe", ".pipe." + self + "-7-0-0.part", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, false},
        {"another user's file", ".theirs." + self + "-8-0-0.part",
         [&](const std::string& p) {
             file(p);
             if (::chown(p.c_str(), 65534, 65534) != 0) fs::remove(p);
         },
         false},
    };
    for (const Case& c : cases)
        c.make(dir / c.name);
    EXPECT_EQ(zr::clearLeftoverScratchFiles(folder.fd), size_t(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "another user's file" && ::geteuid() != 0) continue; // not made without root
        EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.goes);
    }
    EXPECT_TRUE(fs::exists(dir / running.name())) << "the copy under way keeps its file";
    EXPECT_EQ(readAll(dir / "keep.txt"), "mine");
    running.abandon();
}

// Each file system the way it can: a rename that promises not to replace
// (tmpfs), a hard link and an unlink (FUSE, which answers EINVAL for the
// promise). A taken name, even by a link to nothing, is refused and left
// as it was; a free one takes the whole file; a replacing name goes over a
// file but never over a folder.
class ScratchFileOn : public testing::TestWithParam<zr::test::FileSystemKind> {};

TEST_P(ScratchFileOn, TakesItsNameOnlyWhereNothingElseHasIt) {
    std::string why;
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    TempDir dir;
    zr::test::ScratchFileSystem disk(GetParam(), dir / "disk", dir / "scratch");
    if (!disk.ok()) GTEST_SKIP() << zr::test::nameOf(GetParam()) << ": " << disk.why();
    const std::string at = dir / "disk";
    std::ofstream(at + "/taken.wav") << "theirs";
    fs::create_symlink(at + "/nowhere", at + "/dangling.wav");
    fs::create_directory(at + "/folder.wav");
    FolderFd folder(at);
    ASSERT_GE(folder.fd, 0);
    struct Case {
        const char* name;
        bool replace;
        int error; // 0: named
        std::string after;
    };
    const Case cases[] = {
        {"taken.wav", false, EEXIST, "theirs"}, {"dangling.wav", false, EEXIST, ""}, {"folder.wav", false, EEXIST, ""},
        {"free.wav", false, 0, "copy"},         {"taken.wav", true, 0, "copy"},      {"folder.wav", true, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.replace ? " replacing" : ""));
        ScratchFile scratch;
        ASSERT_TRUE(scratch.open(folder.fd, c.name, 0600));
        ASSERT_EQ(::write(scratch.fd(), "copy", 4), 4);
        ASSERT_TRUE(scratch.close());
        errno = 0;
        const bool named = scratch.giveName(c.name, c.replace);
        EXPECT_EQ(named, c.error == 0) << std::strerror(errno);
        if (c.error > 0) {
            EXPECT_EQ(errno, c.error) << std::strerror(errno);
        }
        if (!named) {
            EXPECT_TRUE(fs::exists(at + "/" + scratch.name())) << "the scratch file stays as it was";
            scratch.abandon();
        } else {
            EXPECT_FALSE(fs::exists(at + "/" + scratch.name()));
        }
        if (!c.after.empty()) {
            EXPECT_EQ(readAll(at + "/" + c.name), c.after);
        }
    }
    EXPECT_TRUE(fs::is_symlink(at + "/dangling.wav"));
    EXPECT_TRUE(fs::is_directory(at + "/folder.wav"));
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(at)) {
        ++entries;
        long pid = 0;
        EXPECT_FALSE(zr::isScratchFileName(entry.path().filename().string(), pid)) << entry.path();
    }
    EXPECT_EQ(entries, size_t(4));
}

INSTANTIATE_TEST_SUITE_P(, ScratchFileOn, testing::Values(zr::test::FileSystemKind::Tmpfs, zr::test::FileSystemKind::Fuse),
                         [](const testing::TestParamInfo<zr::test::FileSystemKind>& info) {
                             return std::string(zr::test::nameOf(info.param));
                         });

} // namespace
