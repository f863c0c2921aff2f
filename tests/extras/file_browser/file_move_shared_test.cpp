// A move onto another volume, into a folder that the musician shares with
// another user (mode 2775, no sticky bit): the other user, watching it,
// swaps the folder the move makes for one of their own. The files must
// never land there, and the move must keep its sources and say why. Two
// real users: children of the test that run as two uids sharing a group.
#include "file_browser/file_tree_ops.h"
#include "support/runtime_fixture.h"
#include "support/shared_folders.h"
#include "zr/file/virtual_file_system.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zr {
namespace {

namespace fs = std::filesystem;
using test::kMusician;
using test::kOtherUser;
using test::kSharedGroup;
using test::SharedFolders;
using test::UserProcess;

// Waits (bounded) for a byte on the pipe; false when none came.
bool awaitByte(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&p, 1, timeoutMs) == 1 && ::read(fd, &byte, 1) == 1;
}

// The other user: waits for a folder named `name` to appear in `folder`,
// moves it aside and puts a folder of their own, open to all, in its
// place; then tells through `done`. "swapped" or what failed.
std::string swapTheNewFolder(const std::string& folder, const std::string& name, int ready, int done) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
        return "no watch";
    if (::write(ready, "r", 1) != 1) return "no ready";
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd p{watch, POLLIN, 0};
        if (::poll(&p, 1, 30000) != 1) return "no folder appeared";
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0) return "no event";
        bool seen = false;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name == event->name && (event->mask & IN_ISDIR) != 0) seen = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        if (!seen) continue;
        const std::string path = folder + "/" + name;
        if (::rename(path.c_str(), (folder + "/.aside").c_str()) != 0)
            return std::string("rename: ") + std::strerror(errno);
        if (::mkdir(path.c_str(), 0777) != 0 || ::chmod(path.c_str(), 0777) != 0)
            return std::string("mkdir: ") + std::strerror(errno);
        return ::write(done, "d", 1) == 1 ? "swapped" : "no done";
    }
}

class FileMoveShared : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        VirtualFileSystem& vfs = VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        if (!source.ok() || !destination.ok())
            GTEST_SKIP() << "needs root and two tmpfs mounts, for two users";
        set = source.home() + "/Set";
        putSet();
    }
    // The musician's own set of presets on the first volume.
    void putSet() const {
        ASSERT_TRUE(SharedFolders::makeFolder(set, 0755, kMusician, kMusician));
        for (const char* name : {"Bass1.orvanepreset", "Lead1.orvanepreset"})
            ASSERT_TRUE(SharedFolders::putFile(set + "/" + name, name, 0644, kMusician, kMusician));
        ASSERT_TRUE(SharedFolders::makeFolder(set + "/Pads", 0755, kMusician, kMusician));
        ASSERT_TRUE(
            SharedFolders::putFile(set + "/Pads/Warm.orvanepreset", "warm", 0644, kMusician, kMusician));
    }
    void TearDown() override {
        setFileTreeStepHook({});
        RuntimeFixture::TearDown();
    }

    void expectSourcesKept() const {
        EXPECT_EQ(SharedFolders::read(set + "/Bass1.orvanepreset"), "Bass1.orvanepreset");
        EXPECT_EQ(SharedFolders::read(set + "/Lead1.orvanepreset"), "Lead1.orvanepreset");
        EXPECT_EQ(SharedFolders::read(set + "/Pads/Warm.orvanepreset"), "warm");
    }
    static std::vector<std::string> namesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(entry.path().string());
        return names;
    }

    SharedFolders source, destination;
    std::string set;
};

// The swap lands between the making of the folder and its opening: the
// move waits there until the other user has swapped it.
TEST_F(FileMoveShared, AFolderSwappedForAnotherUsersIsNeverFilledAndTheSourcesStay) {
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const std::string into = destination.shared() + "/Set";
    UserProcess other(kOtherUser, kSharedGroup,
                      [&] { return swapTheNewFolder(destination.shared(), "Set", ready[1], done[1]); });
    ASSERT_TRUE(awaitByte(ready[0], 30000)) << "the other user did not start watching";
    const std::string answer = test::runAsUser(kMusician, kSharedGroup, [&] {
        setFileTreeStepHook([&](FileTreeStep step, const FilePath& path) {
            if (step == FileTreeStep::OpenFolder && path.view() == into) awaitByte(done[0], 30000);
            return false;
        });
        const FileTransferResult result = transferPath(FilePath(set), FilePath(into), true, false);
        return result.ok ? std::string("moved") : result.reason;
    });
    EXPECT_EQ(other.finish(), "swapped");
    EXPECT_EQ(answer, "the folder made for it was replaced or taken away by someone else");
    expectSourcesKept();
    EXPECT_TRUE(namesIn(into).empty()) << "the other user's folder got files";
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

// Unslowed, the race goes either way: each move either puts every file in
// a folder of the musician's own under the name asked for and removes the
// sources, or keeps the sources and says why; no file ever lands in the
// other user's folder.
TEST_F(FileMoveShared, AMoveRacedByTheOtherUserNeverHandsThemTheFiles) {
    const std::string into = destination.shared() + "/Set";
    int moved = 0, refused = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int ready[2], done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        UserProcess other(kOtherUser, kSharedGroup,
                          [&] { return swapTheNewFolder(destination.shared(), "Set", ready[1], done[1]); });
        ASSERT_TRUE(awaitByte(ready[0], 30000));
        const std::string answer = test::runAsUser(kMusician, kSharedGroup, [&] {
            const FileTransferResult result = transferPath(FilePath(set), FilePath(into), true, false);
            return result.ok ? std::string("moved") : result.reason;
        });
        EXPECT_EQ(other.finish(), "swapped");
        struct stat there {};
        ASSERT_EQ(::lstat(into.c_str(), &there), 0);
        if (answer == "moved") {
            ++moved;
            // Only possible when the swap came after the copy was whole: it
            // took the musician's own folder aside, files and all.
            EXPECT_FALSE(fs::exists(set));
            EXPECT_EQ(SharedFolders::read(destination.shared() + "/.aside/Pads/Warm.orvanepreset"), "warm");
        } else {
            ++refused;
            EXPECT_EQ(answer, "the folder made for it was replaced or taken away by someone else");
            expectSourcesKept();
        }
        EXPECT_EQ(there.st_uid, kOtherUser);
        EXPECT_TRUE(namesIn(into).empty()) << "the other user's folder got files";
        fs::remove_all(into);
        fs::remove_all(destination.shared() + "/.aside");
        for (int fd : {ready[0], ready[1], done[0], done[1]})
            ::close(fd);
        // Put back for the next round.
        if (!fs::exists(set)) putSet();
        if (HasFatalFailure()) return;
    }
    RecordProperty("moved", moved);
    RecordProperty("refused", refused);
}

// A move onto another volume keeps the mode whole, set-user and set-group
// bits too, as a rename on one volume would, where the copy keeps the
// source's owner and group; a copy, and a move whose copy has another
// owner, carry only the plain bits.
TEST_F(FileMoveShared, AMoveKeepsSetUserAndSetGroupBitsWhereTheOwnerStaysACopyDropsThem) {
    struct Case {
        const char* what;
        bool folder;
        mode_t mode;
        uid_t owner;
        bool move;
        mode_t expected;
    };
    const Case cases[] = {
        {"a set-user program, moved", false, 04755, 0, true, 04755},
        {"a set-user program, copied", false, 04755, 0, false, 0755},
        {"a set-group folder, moved", true, 02775, 0, true, 02775},
        {"a set-group folder, copied", true, 02775, 0, false, 0775},
        {"another user's set-user program, moved by this one", false, 04755, kMusician, true, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string from = source.root() + "/entry", to = destination.root() + "/entry";
        if (c.folder) {
            ASSERT_TRUE(SharedFolders::makeFolder(from, c.mode, c.owner, 0));
            ASSERT_TRUE(SharedFolders::putFile(from + "/inside", "x", 0644, c.owner, 0));
        } else {
            ASSERT_TRUE(SharedFolders::putFile(from, "#!/bin/sh\n", c.mode, c.owner, 0));
        }
        const FileTransferResult result = transferPath(FilePath(from), FilePath(to), c.move, false);
        ASSERT_TRUE(result.ok) << result.reason;
        struct stat copy {};
        ASSERT_EQ(::lstat(to.c_str(), &copy), 0);
        EXPECT_EQ(copy.st_mode & 07777, c.expected);
        fs::remove_all(from);
        fs::remove_all(to);
    }
}

} // namespace
} // namespace zr
