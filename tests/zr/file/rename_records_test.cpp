// Where a program keeps the records of its renames of several steps: a
// folder of this user's own that no one else may enter, under the state
// folder, or under the runtime folder where the state folder cannot give
// one. A records folder that is a link, another user's, or open to others
// is never used, however it came there.
#include "support/scoped_variable.h"
#include "support/user_process.h"
#include "temp_dir.h"
#include "zr/file/rename_records.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zr::test::ScopedVariable;
using zr::test::TempDir;

std::pair<dev_t, ino_t> numbersOf(int fd) {
    struct stat info {};
    ::fstat(fd, &info);
    return {info.st_dev, info.st_ino};
}

std::pair<dev_t, ino_t> numbersOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return {info.st_dev, info.st_ino};
}

// What stands at <state>/zr/renames before the program looks.
enum class Standing : uint8_t { Nothing, Folder, Link };

struct StateCase {
    const char* what;
    Standing standing;
    mode_t mode;
    bool anotherUsers;
    bool inState; // else the runtime folder's
};

const StateCase kStateCases[] = {
    {"a state folder still to be made", Standing::Nothing, 0, false, true},
    {"a records folder of an earlier run", Standing::Folder, 0700, false, true},
    {"a link to another folder of the user's", Standing::Link, 0, false, false},
    {"a records folder others may enter", Standing::Folder, 0755, false, false},
    {"another user's records folder", Standing::Folder, 0700, true, false},
};

void prepare(const StateCase& c, const std::string& state, const std::string& elsewhere) {
    const std::string records = state + "/zr/renames";
    if (c.standing == Standing::Nothing) return;
    fs::create_directories(state + "/zr");
    if (c.standing == Standing::Link) {
        fs::create_directory_symlink(elsewhere, records);
        return;
    }
    fs::create_directory(records);
    ::chmod(records.c_str(), c.mode);
    if (c.anotherUsers) ::chown(records.c_str(), zr::test::kOtherUser, zr::test::kSharedGroup);
}

TEST(RenameRecords, LiveInAPrivateFolderOfTheUsersOwnAndNeverThroughALinkOrSomeoneElsesFolder) {
    for (const StateCase& c : kStateCases) {
        SCOPED_TRACE(c.what);
        // Only root can give a folder to another user.
        if (c.anotherUsers && !zr::test::canBecomeOtherUsers()) continue;
        TempDir dir;
        const std::string state = dir / "home/.local/state", runtime = dir / "runtime", elsewhere = dir / "elsewhere";
        fs::create_directories(runtime);
        fs::create_directories(elsewhere);
        ::chmod(runtime.c_str(), 0700);
        ScopedVariable stateHome("XDG_STATE_HOME", state), runtimeHome("XDG_RUNTIME_DIR", runtime);
        prepare(c, state, elsewhere);
        const zr::FolderHandle records = zr::recordFolderForWriting();
        ASSERT_TRUE(records.isOpen()) << std::strerror(errno);
        const std::string expected = c.inState ? state + "/zr/renames" : runtime + "/zr-renames";
        EXPECT_EQ(numbersOf(records.fd()), numbersOf(expected)) << "not " << expected;
        struct stat info {};
        ASSERT_EQ(::fstat(records.fd(), &info), 0);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_TRUE(fs::is_empty(elsewhere)) << "the link was followed";
        // Both are looked at where there are two, the state folder's first.
        std::vector<std::pair<dev_t, ino_t>> found;
        for (const zr::FolderHandle& folder : zr::recordFolders()) found.push_back(numbersOf(folder.fd()));
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.back(), numbersOf(expected));
    }
}

// A record's name begins with its folder's numbers: the listing of the
// records gives the folders they name, each once, and nothing else.
TEST(RenameRecords, TellTheFoldersTheyNameByTheirNumbers) {
    TempDir dir;
    ScopedVariable stateHome("XDG_STATE_HOME", dir / "state"), runtimeHome("XDG_RUNTIME_DIR", dir / "none");
    const zr::FolderHandle records = zr::recordFolderForWriting();
    ASSERT_TRUE(records.isOpen());
    const std::string at = dir / "state/zr/renames/";
    for (const std::string& name : {zr::recordNamePrefix(0x803, 0x1a2b) + "1-0-0-0.rename",
                                    zr::recordNamePrefix(0x803, 0x1a2b) + "2-0-0-0.rename",
                                    zr::recordNamePrefix(0x10, 0x7) + "1-0-0-0.noting", std::string("stray"),
                                    std::string("803-x-1.rename")})
        std::ofstream(at + name) << "";
    EXPECT_EQ(zr::recordNamePrefix(0x803, 0x1a2b), "803-1a2b-");
    EXPECT_EQ(zr::recordedFolders(), (std::vector<zr::FolderNumbers>{{0x10, 0x7}, {0x803, 0x1a2b}}));
}

} // namespace
