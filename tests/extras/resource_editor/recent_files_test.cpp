/*
 * Checks how the recent files list behaves in memory, how it is written to an ini file and read
 * back, and where that file lives. RecentFilesFile gives each test a fresh folder and a path in it
 * for the ini file, which does not exist until the test makes it. Such tests put down exact bytes,
 * call the read or write function, and then look at the bytes, the folder's entries or the inode.
 */
#include "resource_editor/inicpp.h"
#include "resource_editor/recent_files.h"
#include "support/saved_file_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zr::re {
namespace {

class RecentFilesFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/zr_recent_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/zrresourceeditor.ini";
    }
    // Recursive, because some tests leave a folder at the ini path or nested folders below.
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads it. Binary mode keeps "\r\n" as written.
    void writeText(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string readText() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    ino_t inode() const {
        // Starts zeroed, so a path that stat can't read gives inode 0.
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_ino;
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder.c_str())) {
            // readdir promises no order, so the result can be compared directly only while one
            // entry is expected.
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(d);
        }
        return names;
    }
    std::vector<std::string> paths(const RecentFiles& files) {
        std::vector<std::string> out;
        for (const FilePath& p : files.getEntries()) out.push_back(std::string(p.view()));
        return out;
    }

    std::string folder;
    std::string path;
};

TEST_F(RecentFilesFile, MissingKeysAreSkipped) {
    // The gap at file02 doesn't end the reading: file03 is still found and becomes the second
    // entry.
    writeText("[recent]\nfile01=/one.zr2\nfile03=/three.zr2\n");
    RecentFiles files;
    readRecentFiles(FilePath(path), files);
    EXPECT_EQ(paths(files), (std::vector<std::string>{"/one.zr2", "/three.zr2"}));
}

TEST_F(RecentFilesFile, WritesKeepTheRestOfTheFileAndUnchangedValuesDoNotRewrite) {
    writeText("# my settings\r\n[window]\r\nwidth=800\r\n[recent]\r\nfile01=/old.zr2\r\nfile05=/kept.zr2\r\n");
    RecentFiles files;
    // The newest file goes to the front, so adding b and then a makes /a.zr2 file01 and /b.zr2
    // file02.
    files.add(FilePath("/b.zr2"));
    files.add(FilePath("/a.zr2"));
    ASSERT_TRUE(writeRecentFiles(FilePath(path), files));
    // file01 is changed where it stands. file02 is new and goes to the end of its section, with
    // the file's own "\r\n". file05 stays although the list has only two entries, as do the
    // comment and the other section.
    EXPECT_EQ(readText(), "# my settings\r\n[window]\r\nwidth=800\r\n[recent]\r\nfile01=/a.zr2\r\nfile05=/kept.zr2\r\n"
                          "file02=/b.zr2\r\n");
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"zrresourceeditor.ini"})); // no temporary file left
    // A save that puts a new file in place of the old one would normally change the inode. The
    // same inode after a second, equal write shows that the file was not replaced.
    const ino_t before = inode();
    ASSERT_TRUE(writeRecentFiles(FilePath(path), files));
    EXPECT_EQ(inode(), before);
}

TEST_F(RecentFilesFile, AnUnreadableFileIsNeverReplaced) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); // reading a folder fails
    inicpp::IniManager ini(path);
    // A file that can't be read must not pass for an empty one, or the save would replace the
    // user's content. The call reports failure, and the checks below find the folder still there
    // with nothing beside it.
    EXPECT_FALSE(ini.set("recent", "file01", "/x.zr2", {}));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"zrresourceeditor.ini"}));
}

TEST_F(RecentFilesFile, TheSettingsFolderIsCreated) {
    // Two folder levels above the file don't exist yet, and the write has to make both.
    const std::string nested = folder + "/config/Orvane/zrresourceeditor.ini";
    RecentFiles files;
    files.add(FilePath("/a.zr2"));
    ASSERT_TRUE(writeRecentFiles(FilePath(nested), files));
    RecentFiles back;
    readRecentFiles(FilePath(nested), back);
    EXPECT_EQ(paths(back), (std::vector<std::string>{"/a.zr2"}));
}

// The settings file is the user's: it may be a link into a folder of
// dotfiles, be readable by others, and sit beside files of theirs.
TEST(RecentFilesSettings, WritingKeepsTheUsersSettingsFileWhatItWas) {
    RecentFiles files;
    files.add(FilePath("/projects/panel.zr2"));
    test::expectSaveKeepsTheUsersFile(
        {"zrresourceeditor.ini", "; mine\n[recent]\nfile01=/old.zr2\n",
         [&](const std::string& path) { return writeRecentFiles(FilePath(path), files); },
         {".temp.ini", "zrresourceeditor.ini.temp", ".zrresourceeditor.ini.tmp"}});
}

TEST(RecentFiles, AddMovesToTheFrontAndKeepsTen) {
    RecentFiles files;
    for (int i = 1; i <= 12; ++i) files.add(FilePath("/f" + std::to_string(i)));
    // Twelve adds with room for ten: /f1 and /f2 drop off the old end, which leaves /f12 down to
    // /f3.
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.getEntries().front().view(), "/f12");
    EXPECT_EQ(files.getEntries().back().view(), "/f3");
    files.add(FilePath("/f10")); // third: to the front
    EXPECT_EQ(files.getEntries()[0].view(), "/f10");
    EXPECT_EQ(files.getEntries()[1].view(), "/f12");
    // Still ten, because a path already in the list is moved and not added a second time.
    EXPECT_EQ(files.size(), 10);
    files.add(FilePath("/f10"));
    EXPECT_EQ(files.getEntries()[0].view(), "/f10");
    // Keys count from 1 and are padded to two digits, which is enough for the ten entries.
    EXPECT_EQ(recentFileKey(1), "file01");
    EXPECT_EQ(recentFileKey(10), "file10");
}

TEST(RecentFiles, TheSettingsFileLivesInTheConfigFolder) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied, because the pointers from getenv may not survive the setenv calls below. Later the
    // old pointers only tell whether a variable was set at all, so one that was unset is not
    // brought back as an empty string.
    const std::string savedConfig = oldConfig ? oldConfig : "";
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(getEditorIniPath().view(), "/cfg/Orvane/zrresourceeditor.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/someone", 1);
    // HOME counts only once XDG_CONFIG_HOME is gone, and then ".config" is put in between. With
    // both unset the path is empty.
    EXPECT_EQ(getEditorIniPath().view(), "/home/someone/.config/Orvane/zrresourceeditor.ini");
    ::unsetenv("HOME");
    EXPECT_TRUE(getEditorIniPath().empty()); // disabled, not the home folder nor "."
    if (oldConfig) ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
} // namespace zr::re
