// Saves into a folder that two users share: a link that the other user put
// in a file's place never aims the musician's save at one of the
// musician's own files, and nothing that is no file is ever replaced. The
// two users are real: children of the test that run as two uids sharing a
// group.
#include "support/shared_folders.h"
#include "zr/file/replace_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zr::test;

// Folds success and refusal into one string: runAsUser hands a string back from the child, and a
// case can then name either outcome in a single field.
std::string answerOf(const zr::ReplaceFileResult& result) {
    return result.ok() ? "ok" : result.reason();
}

// The plant runs in a child under the other user's uid, so what it makes belongs to that user. The
// child itself turns errno into text, since its errno is never seen by the parent; a failed plant
// then shows its cause in the ASSERT_EQ against "done".
std::string asOther(const std::function<bool()>& plant) {
    return runAsUser(kOtherUser, kSharedGroup,
                     [&] { return std::string(plant() ? "done" : std::strerror(errno)); });
}

std::string asMusician(const std::function<bool()>& plant) {
    return runAsUser(kMusician, kSharedGroup,
                     [&] { return std::string(plant() ? "done" : std::strerror(errno)); });
}

// Each case plants something at Bass1, saves over it as the musician, then checks four things: the
// answer, the notes, the file behind the link, and the node at Bass1 itself.
TEST(ReplaceFileShared, ALinkIsFollowedOnlyWhenItAndItsFileAreTheSaversOwn) {
    struct Case {
        const char* what;
        // Run in the shared folder before the musician saves "Bass1".
        std::function<void(const SharedFolders&)> plant;
        // Compared word for word with reason(), so rewording a message in replaceFile means
        // changing it here too.
        std::string answer;
        std::string notes; // what the musician's notes hold after
        // Empty only skips the check; it does not assert that the file is absent.
        std::string kept;  // what the musician's other file holds after ("" when there is none)
    };
    const std::string notes = "the musician's own notes\n";
    const Case cases[] = {
        {"the other user's link to the musician's notes",
         [](const SharedFolders& f) {
             // A fatal assertion in here returns from this lambda alone; the loop below has to ask
             // whether one failed.
             ASSERT_EQ(
                 asOther([&] { return ::symlink(f.notes().c_str(), (f.shared() + "/Bass1").c_str()) == 0; }),
                 "done");
         },
         "finding the file: it is a link that another user put there", notes, ""},
        {"the other user's relative link up to the musician's home",
         [](const SharedFolders& f) {
             // A relative target is resolved from the folder that holds the link, so from the
             // shared folder it climbs one level and enters home.
             ASSERT_EQ(asOther([&] {
                           return ::symlink("../home/notes.txt", (f.shared() + "/Bass1").c_str()) == 0;
                       }),
                       "done");
         },
         "finding the file: it is a link that another user put there", notes, ""},
        {"the musician's own link to a file the other user saved",
         [](const SharedFolders& f) {
             // Mode 0664 lets the shared group write, so the refusal expected here comes from who
             // owns the file, not from its permissions.
             ASSERT_EQ(asOther([&] {
                           return SharedFolders::putFile(f.shared() + "/theirs", "their preset", 0664,
                                                         kOtherUser, kSharedGroup);
                       }),
                       "done");
             ASSERT_EQ(asMusician([&] { return ::symlink("theirs", (f.shared() + "/Bass1").c_str()) == 0; }),
                       "done");
         },
         "finding the file: it is a link to another user's file", notes, ""},
        {"the musician's own link to a file of the musician's own",
         [](const SharedFolders& f) {
             // Written by the test process itself, with the musician passed as owner. The text
             // "old" must become "new preset bytes", which shows that the save went through the
             // link.
             ASSERT_TRUE(SharedFolders::putFile(f.home() + "/kept", "old", 0600, kMusician, kMusician));
             ASSERT_EQ(asMusician([&] {
                           return ::symlink((f.home() + "/kept").c_str(), (f.shared() + "/Bass1").c_str()) ==
                                  0;
                       }),
                       "done");
         },
         "ok", notes, "new preset bytes"},
        {"a preset the other user saved there before",
         [](const SharedFolders& f) {
             // No link here: a plain file of another user's may be replaced, as the ownership rule
             // concerns links.
             ASSERT_EQ(asOther([&] {
                           return SharedFolders::putFile(f.shared() + "/Bass1", "their preset", 0664,
                                                         kOtherUser, kSharedGroup);
                       }),
                       "done");
         },
         "ok", notes, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New folders for each case, so that no Bass1 is left over from the one before.
        SharedFolders folders;
        if (!folders.ok()) GTEST_SKIP() << "needs root and a tmpfs, for two users";
        c.plant(folders);
        // Stops the test when a plant failed, as the checks below would then judge a save over the
        // wrong thing.
        if (HasFatalFailure()) return;
        const std::string bass = folders.shared() + "/Bass1";
        // lstat looks at the link itself, where stat would report the file it leads to.
        struct stat before {};
        ASSERT_EQ(::lstat(bass.c_str(), &before), 0);

        const std::string answer = runAsUser(
            kMusician, kSharedGroup, [&] { return answerOf(zr::replaceFile(bass, "new preset bytes")); });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(SharedFolders::read(folders.notes()), c.notes);
        if (!c.kept.empty()) {
            EXPECT_EQ(SharedFolders::read(folders.home() + "/kept"), c.kept);
        }
        struct stat after {};
        ASSERT_EQ(::lstat(bass.c_str(), &after), 0);
        if (c.answer == "ok") {
            // Replacing the link with a plain file would give true before and false after.
            EXPECT_EQ(S_ISLNK(after.st_mode), S_ISLNK(before.st_mode)) << "a link must stay a link";
            if (!S_ISLNK(after.st_mode)) {
                EXPECT_EQ(SharedFolders::read(bass), "new preset bytes");
            }
        } else {
            // Refused: nothing in the folder changed.
            EXPECT_EQ(after.st_ino, before.st_ino);
            // Holds for each refused case because all of them plant a link at Bass1.
            EXPECT_TRUE(S_ISLNK(after.st_mode));
            for (const auto& entry : fs::directory_iterator(folders.shared())) {
                EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path();
            }
        }
    }
}

// Run as root, a save never replaces a device or a pipe, whether the path
// names it or a link leads there: the node itself stays.
TEST(ReplaceFileShared, ADeviceOrAPipeIsNeverReplacedByASave) {
    // The saves below run in the test process, with no change of user. The links and nodes are
    // thus the saver's own, and what refuses them is the kind of thing they lead to.
    SharedFolders folders;
    if (!folders.ok()) GTEST_SKIP() << "needs root and a tmpfs";
    const std::string device = folders.root() + "/zero";
    const dev_t number = makedev(1, 5);
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, number), 0);
    const std::string pipe = folders.shared() + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(::symlink(device.c_str(), (folders.shared() + "/.library").c_str()), 0);
    ASSERT_EQ(::symlink("pipe", (folders.shared() + "/piped").c_str()), 0);
    // This link leads to the very folder that holds it.
    ASSERT_EQ(::symlink(folders.shared().c_str(), (folders.shared() + "/folder").c_str()), 0);
    struct Case {
        const char* saved;
        const char* reason;
    };
    const Case cases[] = {
        {".library", "finding the file: it is a link to a device"},
        {"piped", "finding the file: it is a link to a pipe"},
        {"pipe", "finding the file: a pipe is in its place"},
        {"folder", "finding the file: it is a link to a folder"},
    };
    // The cases can share one set of folders, since each save must be refused and leave everything
    // as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        EXPECT_EQ(answerOf(zr::replaceFile(folders.shared() + "/" + c.saved, "[metadata]\n")), c.reason);
    }
    struct stat node {};
    ASSERT_EQ(::lstat(device.c_str(), &node), 0);
    EXPECT_TRUE(S_ISCHR(node.st_mode));
    // st_rdev is the device the node stands for, while st_dev would be the filesystem it lies on.
    // A different character device put in its place would pass the check above but not this one.
    EXPECT_EQ(node.st_rdev, number);
    ASSERT_EQ(::lstat(pipe.c_str(), &node), 0);
    EXPECT_TRUE(S_ISFIFO(node.st_mode));
    EXPECT_TRUE(fs::is_symlink(folders.shared() + "/.library"));
}

} // namespace
