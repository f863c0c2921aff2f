// The way to a folder inside a folder that two users share: a folder that
// the other user swapped for a link never leads the musician's write
// outside, before the walk or after it; the musician's own links to
// folders of the musician's own are followed. The two users are real:
// children of the test that run as two uids sharing a group.
#include "support/shared_folders.h"
#include "temp_dir.h"
#include "zr/file/folder_inside.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zr::test;

constexpr const char* kOthersLink = "it passes through another user's link";
constexpr const char* kOthersFolder = "it passes through a link to another user's folder";

// The child has its own errno, so the reason for a failure is read there, at once after act. The
// call that fails must be the last thing in act that touches errno.
std::string as(uid_t user, const std::function<bool()>& act) {
    return runAsUser(user, kSharedGroup, [&] { return std::string(act() ? "done" : std::strerror(errno)); });
}

// mkdir cuts its mode by the umask, so chmod sets 02775 again: group write lets the second user
// make and rename entries inside. A folder that is there already fails with EEXIST and keeps its
// mode.
bool makeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 02775) == 0 && ::chmod(path.c_str(), 02775) == 0;
}

// The target is stored as given and not looked up. A relative one counts from the folder that
// holds the link: "../home" at shared/Bank leads to the home beside the shared folder.
bool plantLink(const std::string& target, const std::string& at) {
    return ::symlink(target.c_str(), at.c_str()) == 0;
}

// Reaches `folder` below the shared folder and makes "new" in it through
// the way: "ok", or why not.
std::string writeThrough(const std::string& root, const std::string& folder, bool makeMissing) {
    const zr::FolderInside way = zr::FolderInside::reach(root, folder, makeMissing);
    if (!way) return way.why();
    // O_EXCL with O_CREAT fails when "new" is there already, even as a link, so "ok" proves that
    // this call made the file. The prefix below keeps a failure here apart from a refusal by the
    // walk.
    const int fd = ::open(way.pathOf("new").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::string("could not write: ") + std::strerror(errno);
    ::close(fd);
    return "ok";
}

// Ownership decides: the other user's link is refused even when it leads to the musician's own
// home, while a folder the other user made is fine when named directly and refused when a link
// leads to it.
TEST(FolderInside, ALinkOnTheWayIsFollowedOnlyWhenItAndItsFolderAreTheWritersOwn) {
    struct Case {
        const char* what;
        std::function<void(const SharedFolders&)> plant;
        std::string folder;  // below the shared folder
        std::string answer;
        std::string written; // where "new" is after, below the test's disk ("" when nowhere)
    };
    const Case cases[] = {
        {"a folder the other user made",
         [](const SharedFolders& f) { ASSERT_EQ(as(kOtherUser, [&] { return makeFolder(f.shared() + "/Theirs"); }), "done"); },
         "Theirs", "ok", "shared/Theirs/new"},
        {"the other user's link to the musician's home",
         [](const SharedFolders& f) { ASSERT_EQ(as(kOtherUser, [&] { return plantLink(f.home(), f.shared() + "/Bank"); }), "done"); },
         "Bank", kOthersLink, ""},
        {"the other user's relative link up to the musician's home",
         [](const SharedFolders& f) { ASSERT_EQ(as(kOtherUser, [&] { return plantLink("../home", f.shared() + "/Bank"); }), "done"); },
         "Bank", kOthersLink, ""},
        {"the other user's link deeper down",
         [](const SharedFolders& f) {
             // The musician owns Pads, but its group may write in it, so the other user can plant
             // a link one level down.
             ASSERT_EQ(as(kMusician, [&] { return makeFolder(f.shared() + "/Pads"); }), "done");
             ASSERT_EQ(as(kOtherUser, [&] { return plantLink(f.home(), f.shared() + "/Pads/Soft"); }), "done");
         },
         "Pads/Soft", kOthersLink, ""},
        {"the musician's own link to the musician's own folder",
         [](const SharedFolders& f) { ASSERT_EQ(as(kMusician, [&] { return plantLink(f.home(), f.shared() + "/Mine"); }), "done"); },
         "Mine", "ok", "home/new"},
        {"the musician's own link to a folder the other user made",
         [](const SharedFolders& f) {
             ASSERT_EQ(as(kOtherUser, [&] { return makeFolder(f.shared() + "/Theirs"); }), "done");
             ASSERT_EQ(as(kMusician, [&] { return plantLink("Theirs", f.shared() + "/Mine"); }), "done");
         },
         "Mine", kOthersFolder, ""},
        {"the musician's own link to the other user's link",
         [](const SharedFolders& f) {
             ASSERT_EQ(as(kOtherUser, [&] { return plantLink(f.home(), f.shared() + "/Bank"); }), "done");
             // Mine leads to Bank and Bank leads home. The first link and the final folder are
             // both the musician's, so only a check of each link in the chain finds the one in the
             // middle that is not.
             ASSERT_EQ(as(kMusician, [&] { return plantLink("Bank", f.shared() + "/Mine"); }), "done");
         },
         "Mine", kOthersLink, ""},
        {"the musician's own link to a file",
         [](const SharedFolders& f) { ASSERT_EQ(as(kMusician, [&] { return plantLink(f.notes(), f.shared() + "/Mine"); }), "done"); },
         "Mine", std::strerror(ENOTDIR), ""},
        {"folders not there yet", [](const SharedFolders&) {}, "Made/Below", "ok", "shared/Made/Below/new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new disk for each case lets names such as Bank and Mine be planted again and keeps a
        // "new" of an earlier case out of the search below.
        SharedFolders folders;
        if (!folders.ok()) GTEST_SKIP() << "needs root and a tmpfs, for two users";
        c.plant(folders);
        // An ASSERT inside plant returns from that lambda only, so the test has to stop here
        // itself; otherwise the write would run against a scene that was never set.
        if (HasFatalFailure()) return;
        const std::string answer = runAsUser(kMusician, kSharedGroup, [&] {
            return writeThrough(folders.shared(), folders.shared() + "/" + c.folder, true);
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(SharedFolders::read(folders.notes()), "the musician's own notes\n");
        // The iterator doesn't step through links to folders by default, so a file shows up once,
        // under its real folder: a write through Mine is found as home/new, not as
        // shared/Mine/new.
        for (const auto& entry : fs::recursive_directory_iterator(folders.root())) {
            if (entry.path().filename() != "new") continue;
            EXPECT_EQ(fs::relative(entry.path(), folders.root()).string(), c.written) << "written there";
        }
        // The loop above also passes when it finds no "new" at all, so the expected file is asked
        // for by name.
        if (!c.written.empty()) {
            EXPECT_TRUE(fs::exists(folders.root() + "/" + c.written));
        }
    }
}

// The other user swaps the folder for a link to the musician's home after
// the walk reached it: the write goes into the folder the walk reached,
// now under another name inside the shared folder.
TEST(FolderInside, AFolderSwappedAfterTheWalkStillTakesTheWrite) {
    SharedFolders folders;
    if (!folders.ok()) GTEST_SKIP() << "needs root and a tmpfs, for two users";
    const std::string bank = folders.shared() + "/Bank";
    ASSERT_EQ(as(kMusician, [&] { return makeFolder(bank); }), "done");
    // The two pipes fix the order: cue tells the other user that the walk is over, done tells the
    // musician that the swap is. They are made before either child starts, so that both inherit
    // the ends.
    int cue[2], done[2];
    ASSERT_EQ(::pipe(cue), 0);
    ASSERT_EQ(::pipe(done), 0);
    // Started first and left waiting, because runAsUser below comes back only with the musician's
    // answer, which itself waits for the swap.
    zr::test::UserProcess other(kOtherUser, kSharedGroup, [&] {
        char byte = 0;
        if (::read(cue[0], &byte, 1) != 1) return std::string("no cue");
        // The rename has to come first, as symlink fails with EEXIST while the name is taken. The
        // folder stays the same one; only its name changes.
        const bool swapped = ::rename(bank.c_str(), (folders.shared() + "/aside").c_str()) == 0 && plantLink(folders.home(), bank);
        const std::string answer = swapped ? "swapped" : std::strerror(errno);
        // The byte goes out after a failed swap as well, so the musician doesn't wait for nothing;
        // the answer then tells of the failure.
        return ::write(done[1], "x", 1) == 1 ? answer : std::string("no answer");
    });
    const std::string answer = runAsUser(kMusician, kSharedGroup, [&] {
        const zr::FolderInside way = zr::FolderInside::reach(folders.shared(), bank);
        if (!way) return way.why();
        char byte = 0;
        if (::write(cue[1], "x", 1) != 1 || ::read(done[0], &byte, 1) != 1) return std::string("no swap");
        // By now the name in bank is the other user's link, and opening bank + "/new" would land
        // in the musician's home. pathOf has to lead to the folder that was reached, whatever it
        // is called now.
        const int fd = ::open(way.pathOf("new").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return std::string(std::strerror(errno));
        ::close(fd);
        return std::string("written");
    });
    EXPECT_EQ(other.finish(), "swapped");
    EXPECT_EQ(answer, "written");
    EXPECT_TRUE(fs::exists(folders.shared() + "/aside/new"));
    EXPECT_FALSE(fs::exists(folders.home() + "/new")) << "written through the other user's link";
    for (int fd : {cue[0], cue[1], done[0], done[1]}) ::close(fd);
}

// A save into a preset folder not made yet makes it, as it makes a bank's.
TEST(FolderInside, AMissingRootIsMadeOnlyWhenAsked) {
    zr::test::TempDir disk;
    const std::string root = disk / "data/presets";
    EXPECT_EQ(zr::FolderInside::reach(root, root + "/Bank").why(), std::strerror(ENOENT));
    // data is the topmost missing folder, so looking for it alone shows whether any part of
    // data/presets/Bank was made.
    EXPECT_FALSE(fs::exists(disk / "data"));
    EXPECT_EQ(writeThrough(root, root + "/Bank", true), "ok");
    EXPECT_TRUE(fs::exists(root + "/Bank/new"));
}

TEST(FolderInside, AFolderOutsideTheRootIsRefused) {
    SharedFolders folders;
    if (!folders.ok()) GTEST_SKIP() << "needs root and a tmpfs";
    // The "-more" path begins with the root's text but names a sibling. No such folder is made
    // here, yet the expected answer is the refusal and not ENOENT.
    for (const std::string& folder : {folders.home(), folders.shared() + "-more", std::string()}) {
        SCOPED_TRACE(folder);
        const zr::FolderInside way = zr::FolderInside::reach(folders.shared(), folder);
        EXPECT_FALSE(way.ok());
        EXPECT_EQ(way.why(), "it is not inside the folder it was meant for");
    }
}

// A way named with parts that climb, stay or are empty below the root is
// refused before anything is opened or made, at any depth; the root is
// matched name by name, so a sibling whose name begins with the root's is
// outside. Beside them, plain ways still lead where they say, and this
// user's own link still leads where the link rules allow.
TEST(FolderInside, APathThatIsNotPlainBelowTheRootIsRefused) {
    zr::test::TempDir disk;
    const std::string root = disk / "presets";
    for (const char* folder : {"presets/Pads/Soft", "presets2/Bank", "outside"}) disk.mkdir(folder);
    // The target counts from presets, so Up leads to the folder outside beside it. Link and target
    // belong to the user who runs the test, so the walk may follow it out of the root.
    ASSERT_TRUE(plantLink("../outside", root + "/Up"));
    constexpr const char* kNotPlain = "its path below the folder has an empty, \".\" or \"..\" part";
    constexpr const char* kOutside = "it is not inside the folder it was meant for";
    struct Case {
        const char* what;
        std::string root, folder;
        const char* answer;
        std::string written;  // where "new" lands, below the disk ("" when nowhere)
    };
    // Slashes are counted against the root as given. With root presets/, the path presets//Pads
    // has one slash for the root and one that joins, and passes; presets///Pads leaves an empty
    // part and is refused. With root presets, presets//Pads already has the empty part. The zero
    // byte case needs its length of 8, as the string would otherwise end at the zero and be just
    // "/..".
    const Case cases[] = {
        {"the root itself", root, root, "ok", "presets/new"},
        {"a bank", root, root + "/Pads", "ok", "presets/Pads/new"},
        {"a bank below a bank", root, root + "/Pads/Soft", "ok", "presets/Pads/Soft/new"},
        {"a trailing slash", root, root + "/Pads/", "ok", "presets/Pads/new"},
        {"a root given with a trailing slash", root + "/", root + "/Pads", "ok", "presets/Pads/new"},
        {"a path made of a root given with a trailing slash", root + "/", root + "//Pads", "ok", "presets/Pads/new"},
        {"one slash more than such a root brings", root + "/", root + "///Pads", kNotPlain, ""},
        {"a doubled slash within the root", root, disk.path() + "//presets/Pads", "ok", "presets/Pads/new"},
        {"a folder to be made", root, root + "/Made", "ok", "presets/Made/new"},
        {"this user's own link up and out, as the link rules allow", root, root + "/Up", "ok", "outside/new"},
        {".. right below the root", root, root + "/..", kNotPlain, ""},
        {".. out to a folder beside the root", root, root + "/../outside", kNotPlain, ""},
        {".. out to a folder to be made beside it", root, root + "/../made", kNotPlain, ""},
        {".. back into the root", root, root + "/Pads/../Pads", kNotPlain, ""},
        {".. at depth two", root, root + "/Pads/Soft/../../../outside", kNotPlain, ""},
        {".. last, at depth three", root, root + "/Pads/Soft/New/..", kNotPlain, ""},
        {".. after a link", root, root + "/Up/../presets2", kNotPlain, ""},
        {"a . part", root, root + "/./Pads", kNotPlain, ""},
        {"a . part last", root, root + "/Pads/.", kNotPlain, ""},
        {"an empty part right below the root", root, root + "//Pads", kNotPlain, ""},
        {"an empty part deeper", root, root + "/Pads//Soft", kNotPlain, ""},
        {"an absolute path after the root", root, root + "/" + disk.path() + "/outside", kNotPlain, ""},
        {"a zero byte cutting a name to ..", root, root + std::string("/..\0Pads", 8), kNotPlain, ""},
        {"a sibling that begins as the root", root, root + "2/Bank", kOutside, ""},
        {"a sibling that climbs back in", root, root + "2/../presets/Pads", kOutside, ""},
        {"the root's own folder", root, disk.path(), kOutside, ""},
        {"a relative path for an absolute root", root, "presets/Pads", kOutside, ""},
    };
    const auto before = SharedFolders::treeOf(disk.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(writeThrough(c.root, c.folder, true), c.answer);
        // Refusals are asked for a second time, to see that both texts go with EPERM. This runs
        // before the next look at the tree, so anything it made would show there.
        if (std::string(c.answer) != "ok") {
            const zr::FolderInside way = zr::FolderInside::reach(c.root, c.folder, true);
            EXPECT_EQ(way.error(), EPERM);
            EXPECT_TRUE(way.refused());
        }
        auto after = SharedFolders::treeOf(disk.path());
        if (!c.written.empty()) {
            // erase gives 1 only when the file is in the tree, so this both checks the expected
            // file and takes it out of the comparison. The unlink that follows is needed too: five
            // cases write presets/Pads/new, and O_EXCL would fail on the second.
            EXPECT_EQ(after.erase(disk / c.written), 1u) << "not written there";
            ::unlink((disk / c.written).c_str());
        }
        // One case makes this folder; in the others the erase and the rmdir do nothing. The rmdir
        // comes after the unlink, as it removes only an empty folder.
        after.erase(root + "/Made");
        ::rmdir((root + "/Made").c_str());
        EXPECT_EQ(after, before) << "touched or made outside the way";
    }
}

} // namespace
