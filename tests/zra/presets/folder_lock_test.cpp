// The preset folder's lock among users: a folder shared with a group, its
// owner's program writing the metadata file, another user who may only
// read the folder and one who may write it through the group. Each user is
// a process of its own under its own uid (the test runs as root).
#include "library_fixture.h"
#include "library_peer.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zra::test {
namespace {

namespace fs = std::filesystem;

constexpr PeerUser kMusician{65533, 65533};
constexpr PeerUser kGroupWriter{65532, 65532};
constexpr PeerUser kReader{65534, 65534};
constexpr gid_t kSharedGroup = 65532;

std::string keyOf(const std::string& name) {
    return "Pads/" + name + ".orvanepreset";
}

class SharedFolderLockTest : public LibraryTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the users' programs under their own uids";
        LibraryTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* name : {"Lead0", "Lead1", "Lead2"}) put(keyOf(name), "x");
        // The way down to the folder is open to every user; the folder is
        // the musician's, shared with the group (2775), its files too.
        for (fs::path at = folder; at.string().size() > root.size(); at = at.parent_path())
            ASSERT_EQ(::chmod(at.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            ASSERT_EQ(::lchown(entry.path().c_str(), kMusician.uid, kSharedGroup), 0);
        ASSERT_EQ(::chown(folder.c_str(), kMusician.uid, kSharedGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
        ASSERT_EQ(::chmod((folder + "/Pads").c_str(), 02775), 0);
        sync = root + "/sync";
        fs::create_directories(sync);
        ASSERT_EQ(::chmod(sync.c_str(), 0777), 0);
    }

    std::string sync;
};

// The other user takes every lock open to it and keeps it while the
// musician marks a favourite: a reader holds nothing that the musician's
// write waits for, and its favourite is saved; a writer through the group
// holds the folder's lock, and the musician is told so.
TEST_F(SharedFolderLockTest, OnlyAUserWhoMayWriteTheFolderHoldsItsLock) {
    struct Other {
        const char* what;
        PeerUser user;
        std::string lock;      // the other user's script line
        std::string took;      // what it answers
        std::string musician;  // what the musician's favourite answers
    };
    const Other others[] = {
        {"a user who may only read the folder", kReader, "lockasreader",
         "folder locked, Permission denied, Permission denied, Permission denied", "ok"},
        {"a user who may write the folder through its group", kGroupWriter, "lockfolder", "ok",
         "another program keeps the preset folder locked"},
    };
    int round = 0;
    for (const Other& other : others) {
        SCOPED_TRACE(other.what);
        const std::string n = std::to_string(round++);
        const std::string marked = keyOf("Lead" + n);
        // The musician writes once first, so the lock file is there for the other to try.
        LibraryPeer musician({"fav " + keyOf("Lead2"), "ready written" + n, "wait held" + n, "fav " + marked,
                              "ready done" + n},
                             root, sync, &kMusician);
        LibraryPeer taker({"wait written" + n, other.lock, "ready held" + n, "wait done" + n}, root, sync, &other.user);
        ASSERT_EQ(musician.finish(), 0);
        ASSERT_EQ(taker.finish(), 0);
        EXPECT_EQ(taker.output(), (std::vector<std::string>{"ok", other.took, "ok", "ok"}));
        EXPECT_EQ(musician.output(), (std::vector<std::string>{"ok", "ok", "ok", other.musician, "ok"}));
        const std::string meta = read(".library");
        EXPECT_EQ(meta.find("[" + marked + "]\nfavorite=1\n") != std::string::npos, other.musician == "ok")
            << meta;
        // Written by nobody and readable by nobody; writable by the users who may write the folder.
        struct stat lock {};
        ASSERT_EQ(::stat((folder + "/.library.lock").c_str(), &lock), 0);
        EXPECT_EQ(lock.st_mode & 07777, mode_t(0220));
        EXPECT_EQ(lock.st_size, 0);
        EXPECT_EQ(lock.st_gid, kSharedGroup);
    }
}

// Something else under the lock file's name, put there by another writer
// of the folder: a link to the musician's own file is not followed and the
// file is left as it was; the link, like a pipe, is replaced by a lock
// file, and the favourite is saved.
TEST_F(SharedFolderLockTest, ALinkOrAPipeUnderTheLockFilesNameIsReplacedNotFollowed) {
    const std::string notes = root + "/notes.txt";
    {
        std::ofstream(notes) << "mine";
    }
    ASSERT_EQ(::chown(notes.c_str(), kMusician.uid, kMusician.gid), 0);
    ASSERT_EQ(::chmod(notes.c_str(), 0600), 0);
    struct Planted {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const Planted planted[] = {
        {"a link to the musician's file", [&](const std::string& at) { fs::create_symlink(notes, at); }},
        {"a named pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
    };
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        const std::string at = folder + "/.library.lock";
        fs::remove(at);
        p.plant(at);
        ASSERT_EQ(::lchown(at.c_str(), kGroupWriter.uid, kGroupWriter.gid), 0);
        LibraryPeer musician({"fav " + keyOf("Lead1"), "unfav " + keyOf("Lead1")}, root, sync, &kMusician);
        ASSERT_EQ(musician.finish(), 0);
        EXPECT_EQ(musician.output(), (std::vector<std::string>{"ok", "ok"}));
        std::ifstream in(notes);
        std::string kept;
        std::getline(in, kept);
        EXPECT_EQ(kept, "mine");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
    }
}

} // namespace
} // namespace zra::test
