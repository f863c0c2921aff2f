#pragma once

#include "manager_fixture.h"
#include "support/shared_folders.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zra::test {

// The fixture's preset folder shared by two musicians as a group (2775, no
// sticky bit, every folder and file the group's), and the musician's
// private home (0700) holding notes.txt (0600). Needs root, for the two
// users: children of the test that run as two uids.
class SharedPresetFolderTest : public PresetManagerTest {
protected:
    void SetUp() override {
        PresetManagerTest::SetUp();
        if (HasFatalFailure()) return;
        if (!zr::test::canBecomeOtherUsers()) GTEST_SKIP() << "needs root, for two users";
        namespace fs = std::filesystem;
        // Everyone may pass through the test's folders; the preset folder
        // and its banks are the group's.
        for (fs::path at = folder; at.string().size() >= root.size(); at = at.parent_path())
            ASSERT_EQ(::chmod(at.c_str(), 0755), 0) << at;
        shareWithTheGroup(folder);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            shareWithTheGroup(entry.path());
        home = root + "/home";
        ASSERT_TRUE(zr::test::SharedFolders::makeFolder(home, 0700, zr::test::kMusician, zr::test::kMusician));
        ASSERT_TRUE(zr::test::SharedFolders::putFile(notes(), kNotes, 0600, zr::test::kMusician,
                                                     zr::test::kMusician));
    }
    static void shareWithTheGroup(const std::filesystem::path& path) {
        const bool folder = std::filesystem::is_directory(std::filesystem::symlink_status(path));
        ASSERT_EQ(::chown(path.c_str(), 0, zr::test::kSharedGroup), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), folder ? 02775 : 0664), 0) << path;
    }
    std::string notes() const { return home + "/notes.txt"; }
    // The other user takes away what has the name and puts a link to the
    // musician's notes there.
    void plantLink(const std::string& rel) {
        const std::string at = folder + "/" + rel;
        const std::string done = zr::test::runAsUser(zr::test::kOtherUser, zr::test::kSharedGroup, [&] {
            ::unlink(at.c_str());
            return std::string(::symlink(notes().c_str(), at.c_str()) == 0 ? "planted" : std::strerror(errno));
        });
        ASSERT_EQ(done, "planted");
    }
    void expectNotesAndLinkKept(const std::string& rel) {
        EXPECT_EQ(zr::test::SharedFolders::read(notes()), kNotes);
        EXPECT_TRUE(std::filesystem::is_symlink(folder + "/" + rel)) << rel << " is no longer the link";
        struct stat info {};
        ASSERT_EQ(::stat(notes().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, zr::test::kMusician);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }

    static constexpr const char* kNotes = "the musician's own notes\n";
    std::string home;
};

} // namespace zra::test
