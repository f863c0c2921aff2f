/*
 * Runs the platform file system and the desktop functions against real files in temporary folders.
 * The first tests cover file info, open modes, renaming, listings and special directories; the
 * later ones cover file URIs, revealing an item, and moving items to the trash and back.
 * Environment variables and the working directory belong to the whole process, so scoped helpers
 * change them and put them back in reverse order of declaration. Trash tests point XDG_DATA_HOME
 * into their own folder before they trash anything, which keeps the user's real trash out of it.
 * Tests that depend on permissions, ownership or mounts skip, or leave out that part, when the
 * process has the wrong rights.
 */
#include "support/read_only_folder.h"
#include "support/scratch_file_system.h"
#include "temp_dir.h"
#include "zr/file/desktop_integration.h"
#include "zr/file/file.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zr/file/xdg_directories.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using zr::FileInfo;
using zr::FilePath;
using zr::PlatformFileSystem;
using zr::test::TempDir;

// Sets an environment variable for the scope of a test.
class ScopedEnv {
public:
    ScopedEnv(char const* name, std::string const& value) : name_(name) {
        // The old value is copied, because the text getenv returns may change or go away with the
        // setenv that follows. The flag keeps an unset variable apart from one set to empty text.
        if (char const* old = std::getenv(name)) old_ = old, hadOld_ = true;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again, not left empty. Two guards on one name
    // nest correctly, since the later one is destroyed first and puts back the earlier one's
    // value.
    ~ScopedEnv() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // The pointer is kept without a copy, so the name must outlive the guard; the callers here
    // pass literals.
    char const* name_;
    std::string old_;
    bool hadOld_ = false;
};

// Collects the full paths a listing yields, sorted. If lastHandle is given it receives the handle
// as the iteration left it, so that a caller can check that the listing closed itself.
std::vector<std::string> listing(PlatformFileSystem const& fs, std::string const& dir,
                                 void** lastHandle = nullptr) {
    std::vector<std::string> names;
    // Starts as a value that is not null, so a null handle afterwards proves that the iterator
    // wrote it.
    void* handle = reinterpret_cast<void*>(1);
    FilePath entry;
    FilePath const d(dir);
    for (bool ok = fs.iteratorOpenHandle(&handle, d, entry); ok; ok = fs.iteratorNext(&handle, d, entry))
        names.emplace_back(entry.view());
    if (lastHandle) *lastHandle = handle;
    // The system returns directory entries in no set order, so they are sorted before anything is
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PlatformFileSystem, FileInfoTypesAndFlags) {
    TempDir dir;
    dir.write("plain.txt", "12345");
    dir.write(".hidden", "");
    dir.write("with.dot", "");
    dir.mkdir("sub");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "plain.txt", dir / "link");
    PlatformFileSystem fs("./");

    struct Case {
        char const* name;
        uint8_t type;
        bool hidden;
        uint64_t size;
    };
    // A link answers with its target's type and size, here the 5 bytes of plain.txt. Only a
    // leading dot hides a name, so "with.dot" is visible.
    Case const cases[] = {
        {"plain.txt", FileInfo::File, false, 5},   {".hidden", FileInfo::File, true, 0},
        {"with.dot", FileInfo::File, false, 0},    {"sub", FileInfo::Directory, false, 0},
        {"fifo", FileInfo::Other, false, 0},       {"link", FileInfo::File, false, 5},
        {"missing", FileInfo::NotFound, false, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FileInfo info = fs.getFileInfo(dir / c.name);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(bool(info.isHidden), c.hidden);
        // Sizes are compared for files alone, because what a directory reports depends on the file
        // system under it.
        if (c.type == FileInfo::File) {
            EXPECT_EQ(info.size, c.size);
        }
    }
    FileInfo plain = fs.getFileInfo(dir / "plain.txt");
    EXPECT_GT(plain.modified, 0);
    // File times and time() can come from clocks that differ by a fraction of a second, so one
    // second of slack is allowed.
    EXPECT_LE(plain.modified, std::time(nullptr) + 1);
    EXPECT_GT(plain.created, 0);

    // Root passes through a folder of mode 0, so this part runs for other users. An item that
    // cannot be looked up for lack of rights is an Error, which is a different answer from
    // NotFound.
    if (geteuid() != 0) {
        dir.mkdir("locked/inner");
        chmod((dir / "locked").c_str(), 0);
        EXPECT_EQ(fs.getFileInfo(dir / "locked/inner").type, FileInfo::Error);
        // The rights are given back so that the folder's content can be reached and removed
        // afterwards.
        chmod((dir / "locked").c_str(), 0700);
    }
}

// A named pipe without a writer: opening it for reading never waits, and
// reading finds its end.
TEST(PlatformFileSystem, OpeningAPipeToReadDoesNotWaitForAWriter) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    PlatformFileSystem fs("");
    std::unique_ptr<zr::FileSystemFileI> in(fs.openRead(dir / "fifo"));
    ASSERT_NE(in, nullptr);
    char buffer[4];
    EXPECT_EQ(in->read(buffer, 1, 4), 0u);
}

TEST(PlatformFileSystem, OpenModesCreateTruncateAndRequireExistence) {
    TempDir dir;
    PlatformFileSystem fs("");
    // An empty root stands for "/".
    EXPECT_EQ(fs.root().view(), "/");
    // Neither mode creates a file: the path still does not exist when openRead tries it on the
    // next line.
    EXPECT_EQ(fs.openReadWrite(dir / "new"), nullptr);
    EXPECT_EQ(fs.openRead(dir / "new"), nullptr);
    {
        // The inner scope closes the stream, which writes out its buffer before the file is opened
        // again below.
        std::unique_ptr<zr::FileSystemFileI> out(fs.openWrite(dir / "new"));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->write("abcdef", 1, 6), 6u);
        // Bytes still in the stream's buffer count towards the size.
        EXPECT_EQ(out->size(), 6u);
        EXPECT_EQ(out->getVirtualFileType(), zr::Native);
        EXPECT_EQ(out->getMemoryFileData().first, nullptr);
    }
    {
        std::unique_ptr<zr::FileSystemFileI> rw(fs.openReadWrite(dir / "new"));
        ASSERT_NE(rw, nullptr);
        // Opening for reading and writing does not truncate: two bytes written at position 2 turn
        // "abcdef" into "abXYef".
        EXPECT_TRUE(rw->seek(2, zr::FileSystemFileI::Begin));
        EXPECT_EQ(rw->write("XY", 1, 2), 2u);
    }
    EXPECT_EQ(dir.read("new"), "abXYef");
    std::unique_ptr<zr::FileSystemFileI> in(fs.openRead(dir / "new"));
    ASSERT_NE(in, nullptr);
    char buffer[8];
    EXPECT_EQ(in->read(buffer, 1, 2), 2u);
    // Measuring the size leaves the position where it was.
    EXPECT_EQ(in->size(), 6u);
    EXPECT_EQ(in->tell(), 2);
    // Continues at byte 2. Had size() left the stream at the end, this read would return 0.
    EXPECT_EQ(in->read(buffer + 2, 1, 4), 4u);
    EXPECT_EQ(std::string(buffer, 6), "abXYef");
    // The end indicator is set only once a read comes back short.
    EXPECT_FALSE(in->atEnd());
    EXPECT_EQ(in->read(buffer, 1, 1), 0u);
    EXPECT_TRUE(in->atEnd());
    // Seeking clears the end state and counts from the end: 6 bytes minus 1 is position 5.
    EXPECT_TRUE(in->seek(-1, zr::FileSystemFileI::End));
    EXPECT_EQ(in->tell(), 5);
}

TEST(PlatformFileSystem, RenameReplacesAndDirectoryOperations) {
    TempDir dir;
    dir.write("a", "A");
    dir.write("b", "B");
    PlatformFileSystem fs("./");
    // The target already exists and is replaced, so "b" then holds the content of "a".
    EXPECT_TRUE(fs.rename(dir / "a", dir / "b"));
    EXPECT_EQ(dir.read("b"), "A");
    EXPECT_TRUE(fs.makeDir(dir / "d"));
    // Making a folder that is already there reports failure, so true means that this call created
    // it.
    EXPECT_FALSE(fs.makeDir(dir / "d"));
    EXPECT_TRUE(fs.deleteDir(dir / "d"));
    EXPECT_TRUE(fs.deleteFile(dir / "b"));
    EXPECT_FALSE(fs.deleteFile(dir / "b"));
}

TEST(PlatformFileSystem, PathWithAnInnerNulNamesNothing) {
    TempDir dir;
    dir.write("a", "kept");
    dir.write("a.txt", "kept too");
    PlatformFileSystem fs("./");
    // Cut at the NUL these would name the file "a" or the folder itself.
    for (std::string const& path : {dir / std::string("a\0.txt", 6), dir.path() + std::string("\0/a", 3)}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fs.getFileInfo(path).type, FileInfo::NotFound);
        EXPECT_EQ(fs.openRead(path), nullptr);
        EXPECT_EQ(fs.openWrite(path), nullptr);
        EXPECT_FALSE(fs.deleteFile(path));
        EXPECT_FALSE(fs.deleteDir(path));
        EXPECT_FALSE(fs.rename(path, dir / "moved"));
        EXPECT_FALSE(fs.rename(dir / "a.txt", path));
    }
    // With the path cut at the NUL, openWrite would have emptied "a", deleteFile would have
    // removed it, and the last rename would have put "a.txt" in its place.
    EXPECT_EQ(dir.read("a"), "kept");
    EXPECT_EQ(dir.read("a.txt"), "kept too");
}

TEST(PlatformFileSystem, ListingSkipsDotEntriesAndClosesAtEnd) {
    TempDir dir;
    dir.mkdir("empty");
    dir.write("full/x", "");
    dir.write("full/.y", "");
    dir.mkdir("full/z");
    PlatformFileSystem fs("./");
    void* handle = nullptr;
    EXPECT_TRUE(listing(fs, dir / "empty", &handle).empty());
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(listing(fs, dir / "full", &handle),
              (std::vector<std::string>{dir / "full/.y", dir / "full/x", dir / "full/z"}));
    EXPECT_EQ(handle, nullptr);
    // A folder that cannot be opened looks like an empty one to the loop, because the opening call
    // itself returns false.
    EXPECT_TRUE(listing(fs, dir / "missing").empty());
    FileInfo info;
    // The info comes from the path alone, so no open listing is needed and the handle may be null.
    EXPECT_TRUE(fs.iteratorGetFileInfo(info, nullptr, FilePath(dir / "full/z")));
    EXPECT_EQ(info.type, FileInfo::Directory);
}

// The type a listing gives of each entry without a stat is the type its
// info gives: a link answers for what it leads to, a pipe is neither file
// nor folder.
TEST(PlatformFileSystem, AListingsEntryTypeIsTheTypeItsInfoGives) {
    TempDir dir;
    dir.write("file", "x");
    dir.mkdir("folder");
    std::filesystem::create_symlink(dir / "file", dir / "link-to-file");
    std::filesystem::create_symlink(dir / "folder", dir / "link-to-folder");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Links are followed, so each link has the type of its target, and a dangling one is NotFound
    // although its name is listed.
    const std::map<std::string, uint32_t> expected = {
        {"file", FileInfo::File},        {"folder", FileInfo::Directory}, {"link-to-file", FileInfo::File},
        {"link-to-folder", FileInfo::Directory}, {"dangling", FileInfo::NotFound}, {"pipe", FileInfo::Other},
    };
    PlatformFileSystem fs("./");
    void* handle = nullptr;
    FilePath entry;
    FilePath const d(dir.path());
    std::map<std::string, uint32_t> listed;
    for (bool ok = fs.iteratorOpenHandle(&handle, d, entry); ok; ok = fs.iteratorNext(&handle, d, entry)) {
        const std::string name(entry.getFileNameView());
        // Asked before iteratorNext, while the handle still stands on this entry.
        listed[name] = fs.iteratorGetFileType(handle, entry);
        EXPECT_EQ(listed[name], fs.getFileInfo(entry.view()).type) << name;
    }
    EXPECT_EQ(listed, expected);
}

// The number a listing gives of each entry is the entry's own inode
// number (a link's, not its target's), and a file put in place of another
// under its name lists with another number.
TEST(PlatformFileSystem, AListingsEntryNumberIsTheEntrysOwnInode) {
    TempDir dir;
    dir.write("file", "x");
    std::filesystem::create_symlink(dir / "file", dir / "link");
    PlatformFileSystem fs("./");
    // Lists the folder afresh on each call, so that numbers from before and after a change can be
    // compared.
    const auto numbers = [&] {
        std::map<std::string, uint64_t> listed;
        void* handle = nullptr;
        FilePath entry;
        FilePath const d(dir.path());
        for (bool ok = fs.iteratorOpenHandle(&handle, d, entry); ok; ok = fs.iteratorNext(&handle, d, entry)) {
            const std::string path(entry.view());
            struct stat st {};
            // lstat describes the link itself. With stat, the link would have the number of "file"
            // and the comparison would fail.
            EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
            EXPECT_EQ(fs.iteratorGetFileNumber(handle), uint64_t(st.st_ino)) << path;
            listed[std::string(entry.getFileNameView())] = fs.iteratorGetFileNumber(handle);
        }
        return listed;
    };
    const std::map<std::string, uint64_t> before = numbers();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_NE(before.at("file"), before.at("link"));
    // The new file is made while the old one still exists, so the two must have different inode
    // numbers. Deleting first and writing afterwards could give the freed number out again.
    dir.write("new", "x");
    std::filesystem::rename(dir / "new", dir / "file");
    EXPECT_NE(numbers().at("file"), before.at("file"));
}

TEST(PlatformFileSystem, SpecialDirectoriesFollowEnvironmentAndXdgRules) {
    TempDir dir;
    // The values cover the forms a line can take: "$HOME/..." and a bare "$HOME" are expanded, and
    // an absolute path is taken as it is. "$HOMEX/t" is not HOME followed by a slash, and
    // "relative" is not absolute, so both are passed over for the default.
    dir.write("config/user-dirs.dirs",
              "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"/abs/music\"\n"
              "XDG_TEMPLATES_DIR=\"$HOMEX/t\"\nXDG_PUBLICSHARE_DIR=\"$HOME\"\nXDG_VIDEOS_DIR=\"relative\"\n");
    // The home folder is never created: these lookups return paths and do not ask whether they
    // exist.
    ScopedEnv home("HOME", dir / "home");
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    PlatformFileSystem fs("./");
    using zr::SpecialDirectory;
    EXPECT_EQ(fs.getSpecialDirectory(SpecialDirectory::Temporary).view(), "/tmp/");
    EXPECT_EQ(fs.getSpecialDirectory(SpecialDirectory::Home).view(), dir / "home");
    EXPECT_EQ(fs.getSpecialDirectory(SpecialDirectory::Desktop).view(), dir / "home/Schreibtisch");
    EXPECT_EQ(fs.getSpecialDirectory(SpecialDirectory::ApplicationSupport).view(), dir / "data");
    EXPECT_EQ(zr::xdgUserDirectory("MUSIC", "Music").view(), "/abs/music");
    // The configured value is relative and therefore ignored, which leaves the second argument,
    // "Videos", placed under HOME.
    EXPECT_EQ(zr::xdgUserDirectory("VIDEOS", "Videos").view(), dir / "home/Videos");
    EXPECT_EQ(zr::xdgUserDirectory("TEMPLATES", "Templates").view(), dir / "home/Templates");
    EXPECT_EQ(zr::xdgUserDirectory("PUBLICSHARE", "Public").view(), dir / "home");
    // None and a value outside the enumeration both give ".", so a caller always gets a usable
    // path.
    EXPECT_EQ(fs.getSpecialDirectory(SpecialDirectory::None).view(), ".");
    EXPECT_EQ(fs.getSpecialDirectory(static_cast<SpecialDirectory>(99)).view(), ".");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(fs.getSpecialDirectory(SpecialDirectory::WorkingDirectory).view(), FilePath(cwd).view());
    FilePath exe = fs.getSpecialDirectory(SpecialDirectory::Executable);
    // The link is resolved to the real program file, not returned as "/proc/self/exe".
    EXPECT_EQ(exe.view(), std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(fs.getFileInfo(exe.view()).type, FileInfo::File);

    // Without the variables the documented defaults under HOME apply; relative values are ignored.
    ScopedEnv relative("XDG_DATA_HOME", "relative/data");
    // This folder has no user-dirs.dirs, so Desktop falls back to its default name under HOME
    // instead of "Schreibtisch".
    ScopedEnv noConfig("XDG_CONFIG_HOME", dir / "nothing-here");
    EXPECT_EQ(fs.getSpecialDirectory(SpecialDirectory::ApplicationSupport).view(), dir / "home/.local/share");
    EXPECT_EQ(fs.getSpecialDirectory(SpecialDirectory::Desktop).view(), dir / "home/Desktop");
}

TEST(DesktopIntegration, FileUriEscapesEverythingThatCouldSplitAnArgument) {
    struct Case {
        char const* path;
        char const* uri;
    };
    // The comma matters because dbus-send splits an array argument at commas. The percent sign is
    // escaped as well, or "/100%" could not be told from the start of an escape. Text outside
    // ASCII is escaped byte by byte, so one letter of two bytes gives two escapes.
    Case const cases[] = {
        {"/a/b.txt", "file:///a/b.txt"},  {"/it's \"q\"", "file:///it%27s%20%22q%22"},
        {"/a,b\nc", "file:///a%2Cb%0Ac"}, {"/\xC3\xA9", "file:///%C3%A9"},
        {"/100%", "file:///100%25"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(zr::fileUriOf(c.path), c.uri) << c.path;
}

TEST(DesktopIntegration, RevealPassesTheItemAsOneArgumentWithoutAShell) {
    TempDir dir;
    // Stand-ins for the tools, found first on PATH, that record their arguments.
    std::string const script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                               dir.path() + "/${0##*/}.args\"\nexit ${FAKE_STATUS:-0}\n";
    // One script serves for both tools: it names its output after the name it was started by,
    // writes one line for each argument, and exits with FAKE_STATUS, or 0 if that is unset.
    dir.write("bin/dbus-send", script);
    dir.write("bin/xdg-open", script);
    chmod((dir / "bin/dbus-send").c_str(), 0755);
    chmod((dir / "bin/xdg-open").c_str(), 0755);
    // PATH holds nothing but this folder, so the real tools cannot be started by mistake. The
    // script gets by with what the shell has built in.
    ScopedEnv path("PATH", dir / "bin");
    // The name holds both kinds of quotes, a semicolon, a command substitution and a line break,
    // which a shell would act on.
    std::string const awkward = dir / "it's \"a\"; $(touch pwned)\nname";
    dir.write("it's \"a\"; $(touch pwned)\nname", "x");

    EXPECT_TRUE(zr::File::revealInFileManager(FilePath(awkward)));
    std::string args = dir.read("dbus-send.args");
    // The line break directly after the URI shows that the argument ended there and was not split.
    EXPECT_NE(args.find("array:string:" + zr::fileUriOf(awkward) + "\n"), std::string::npos) << args;
    EXPECT_NE(args.find("org.freedesktop.FileManager1.ShowItems\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

    // From here on both tools fail. After dbus-send, xdg-open is tried with the folder that holds
    // the item, and since it fails too, the result is false.
    ScopedEnv failing("FAKE_STATUS", "1");
    EXPECT_FALSE(zr::File::revealInFileManager(FilePath(awkward)));
    EXPECT_EQ(dir.read("xdg-open.args"), dir.path() + "/\n");
    EXPECT_FALSE(zr::File::revealInFileManager(FilePath()));
}

TEST(DesktopIntegration, MoveToTrashFollowsTheTrashLayout) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    dir.write("work/take 1.wav", "first");
    dir.write("work/other/take 1.wav", "second");

    ASSERT_TRUE(zr::File::moveToTrash(FilePath(dir / "work/take 1.wav")));
    // Both items have the same file name, so the second has to find a free one and becomes "take
    // 1.wav.2" instead of replacing the first.
    ASSERT_TRUE(zr::File::moveToTrash(FilePath(dir / "work/other/take 1.wav")));
    EXPECT_FALSE(std::filesystem::exists(dir / "work/take 1.wav"));
    EXPECT_EQ(dir.read("data/Trash/files/take 1.wav"), "first");
    EXPECT_EQ(dir.read("data/Trash/files/take 1.wav.2"), "second");

    std::string info = dir.read("data/Trash/info/take 1.wav.trashinfo");
    std::string const expectedPath = "Path=" + zr::fileUriOf(dir / "work/take 1.wav").substr(7) + "\n";
    // Searching backwards from position 0 can match only at the very start, so the group header
    // has to be the first line.
    EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
    EXPECT_NE(info.find(expectedPath), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);
    // The trash folder did not exist before, and it is created for its owner alone.
    EXPECT_EQ(std::filesystem::status(dir / "data/Trash").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    EXPECT_FALSE(zr::File::moveToTrash(FilePath(dir / "work/missing")));
    EXPECT_FALSE(zr::File::moveToTrash(FilePath()));
}

// Tells whether two paths lead to the same file. It follows links, and gives 0 for a path that
// cannot be reached.
ino_t inodeOf(std::string const& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// What a caller needs to take a trashed item back: where it went, and a
// restore that puts the same file back and ends its info, never over
// another file.
TEST(DesktopIntegration, ATrashedItemTellsWhereItWentAndIsPutBackWhereItWas) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    dir.write("work/take.wav", "take");
    std::string const item = dir / "work/take.wav";
    ino_t const inode = inodeOf(item);

    zr::TrashedItem where;
    ASSERT_TRUE(zr::movePathToTrash(FilePath(item), &where));
    EXPECT_EQ(where.file, dir / "data/Trash/files/take.wav");
    EXPECT_EQ(where.info, dir / "data/Trash/info/take.wav.trashinfo");
    // An unchanged inode means that the item was renamed into the trash; a copy would be a new
    // file with another number.
    EXPECT_EQ(inodeOf(where.file), inode) << "the same file, moved";

    // Another file now takes the item's old place. The restore has to fail and leave both the file
    // and the trash info alone, so that it can be tried again once the place is free.
    dir.write("work/take.wav", "another");
    EXPECT_FALSE(zr::restoreFromTrash(where, FilePath(item))) << "never over a file there";
    EXPECT_EQ(dir.read("work/take.wav"), "another");
    EXPECT_TRUE(std::filesystem::exists(where.info));
    std::filesystem::remove(item);

    ASSERT_TRUE(zr::restoreFromTrash(where, FilePath(item)));
    EXPECT_EQ(dir.read("work/take.wav"), "take");
    EXPECT_EQ(inodeOf(item), inode);
    EXPECT_FALSE(std::filesystem::exists(where.file));
    EXPECT_FALSE(std::filesystem::exists(where.info));
    // The first restore used up both the trashed file and its info, so repeating it fails even
    // with the same record.
    EXPECT_FALSE(zr::restoreFromTrash(where, FilePath(item))) << "nothing left to put back";
}

// A caller that holds the item's folder open moves it by that way; the
// info still names the item's own path, and the trash is chosen by it.
TEST(DesktopIntegration, AnItemReachedThroughItsOpenFolderIsRecordedByItsPath) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    dir.write("work/take.wav", "take");
    // O_PATH gives a descriptor that cannot read the folder but still pins it, so the path through
    // /proc/self/fd keeps leading to this folder even if it is renamed.
    int const folder = ::open((dir / "work").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    std::string const reach = "/proc/self/fd/" + std::to_string(folder) + "/take.wav";
    EXPECT_TRUE(zr::trashCanTake(FilePath(dir / "work/take.wav"), FilePath(reach)));
    zr::TrashedItem where;
    // The first path is what gets recorded and what decides the trash; the last is the way the
    // file is really reached. A mix-up would write "/proc/self/fd/..." into the info, which means
    // nothing once the descriptor is closed.
    ASSERT_TRUE(zr::movePathToTrash(FilePath(dir / "work/take.wav"), &where, FilePath(reach)));
    EXPECT_EQ(where.file, dir / "data/Trash/files/take.wav");
    EXPECT_NE(dir.read("data/Trash/info/take.wav.trashinfo").find("\nPath=" + dir.path() + "/work/take.wav\n"),
              std::string::npos)
        << dir.read("data/Trash/info/take.wav.trashinfo");
    // The put-back can go through the open folder as well, while the plain path is still the one
    // compared with the info.
    ASSERT_TRUE(zr::restoreFromTrash(where, FilePath(dir / "work/take.wav"),
                                     FilePath("/proc/self/fd/" + std::to_string(folder) + "/take.wav")));
    EXPECT_EQ(dir.read("work/take.wav"), "take");
    ::close(folder);
}

// A folder the item cannot leave has no trash for it: made read-only by its
// mode, or (as root, whom modes do not stop) a file system mounted
// read-only, which no top directory trash can be made on either.
TEST(DesktopIntegration, NoTrashCanTakeAnItemOfAReadOnlyFolder) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    dir.write("work/take.wav", "take");
    // Shows that the trash works for a writable folder, so the refusals below come from the item
    // or its folder and not from the setup.
    EXPECT_TRUE(zr::trashCanTake(FilePath(dir / "work/take.wav")));
    EXPECT_FALSE(zr::trashCanTake(FilePath(dir / "work/missing.wav")));
    // The callback writes the item, since nothing can be added to the folder once it is read-only.
    zr::test::ReadOnlyFolder const locked(dir / "locked", [&] { dir.write("locked/take.wav", "take"); });
    if (!locked.ok()) GTEST_SKIP() << "as root, a tmpfs is needed for a folder root cannot write";
    EXPECT_FALSE(zr::trashCanTake(FilePath(dir / "locked/take.wav")));
    // The move is refused as trashCanTake foretold, and the item stays where it was with its
    // content.
    EXPECT_FALSE(zr::movePathToTrash(FilePath(dir / "locked/take.wav")));
    EXPECT_EQ(dir.read("locked/take.wav"), "take");
}

// Changes the working directory for the scope of a test.
class ScopedWorkingDirectory {
public:
    // The old directory is read in the initialiser, before the change in the body.
    explicit ScopedWorkingDirectory(std::string const& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    // Declared after the temporary folder, the guard is destroyed first, so the process has left
    // that folder by the time it goes.
    ~ScopedWorkingDirectory() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

TEST(DesktopIntegration, RelativeItemsAreTakenFromTheWorkingDirectoryNameAndAll) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    // "take.wav" is a decoy: it would be trashed instead if the tilde were dropped from the name.
    dir.write("work/~take.wav", "tilde");
    dir.write("work/take.wav", "plain");
    ScopedWorkingDirectory cwd(dir / "work");

    // No file system is registered: the working directory comes from the system.
    ASSERT_TRUE(zr::VirtualFileSystem::instance().getFileSystems().empty());
    ASSERT_TRUE(zr::File::moveToTrash(FilePath("~take.wav")));
    EXPECT_EQ(dir.read("data/Trash/files/~take.wav"), "tilde");
    EXPECT_EQ(dir.read("work/take.wav"), "plain");
    std::string const info = dir.read("data/Trash/info/~take.wav.trashinfo");
    std::string const expectedPath = "Path=" + zr::fileUriOf(dir / "work/~take.wav").substr(7) + "\n";
    EXPECT_NE(info.find(expectedPath), std::string::npos) << info;
}

TEST(DesktopIntegration, BackslashIsPartOfTheNameOfTheItemTrashed) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    // This is the file the path would lead to if the backslash were read as a separator; it has to
    // survive.
    dir.write("work/a/b", "unrelated");
    PlatformFileSystem fs("/");
    std::unique_ptr<zr::FileSystemFileI> created(fs.openWrite(FilePath(dir / "work/a\\b").view()));
    ASSERT_NE(created, nullptr);
    // Closes the new file before it is moved; only its name matters here.
    created.reset();
    ASSERT_TRUE(std::filesystem::exists(dir / "work/a\\b"));

    ASSERT_TRUE(zr::File::moveToTrash(FilePath(dir / "work/a\\b")));
    EXPECT_FALSE(std::filesystem::exists(dir / "work/a\\b"));
    EXPECT_EQ(dir.read("work/a/b"), "unrelated");
    EXPECT_TRUE(std::filesystem::exists(dir / "data/Trash/files/a\\b"));
}

// The shape a top directory's trash folders are given before trashing into it.
struct TopTrashCase {
    char const* label;
    // A plain function pointer is enough because the lambdas capture nothing, which is also why
    // the user id is passed in as text.
    void (*prepare)(TempDir const& top, std::string const& uid);
    // May hold "$uid", which the test replaces with the number of the current user.
    char const* expectedIn; // where the item lands, relative to the top; null: refused
};

// The mode given to mkdir is cut down by the umask, so chmod sets it exactly, sticky bit included.
// Missing parent folders are created with the default mode, not with this one.
void makeDirWithMode(std::string const& path, mode_t mode) {
    std::filesystem::create_directories(path);
    chmod(path.c_str(), mode);
}

TEST(DesktopIntegration, TopDirectoryTrashIsUsedOnlyWhenItPassesItsChecks) {
    std::string const uid = std::to_string(getuid());
    // There are two places to try, ".Trash/$uid" and then ".Trash-$uid". A fault in the shared one
    // merely moves on to the second, while a fault in the second refuses the item, since nothing
    // comes after it. Each prepared folder breaks a single rule, so a refusal can have just one
    // cause.
    TopTrashCase const cases[] = {
        {"absent trash is created", [](TempDir const&, std::string const&) {}, ".Trash-$uid"},
        {"private trash is used",
         [](TempDir const& top, std::string const& uid) { makeDirWithMode(top / (".Trash-" + uid), 0700); },
         ".Trash-$uid"},
        {"world-writable trash",
         [](TempDir const& top, std::string const& uid) { makeDirWithMode(top / (".Trash-" + uid), 0777); },
         nullptr},
        {"trash readable by others",
         [](TempDir const& top, std::string const& uid) { makeDirWithMode(top / (".Trash-" + uid), 0755); },
         nullptr},
        {"trash is a link to another folder",
         [](TempDir const& top, std::string const& uid) {
             // The target is private and belongs to the user, so the link itself is the one reason
             // to refuse.
             makeDirWithMode(top / "elsewhere", 0700);
             symlink((top / "elsewhere").c_str(), (top / (".Trash-" + uid)).c_str());
         },
         nullptr},
        {"files is a link to another folder",
         [](TempDir const& top, std::string const& uid) {
             // The trash folder passes its own checks here; the link sits one level below, in
             // place of "files".
             makeDirWithMode(top / (".Trash-" + uid), 0700);
             makeDirWithMode(top / "elsewhere", 0700);
             symlink((top / "elsewhere").c_str(), (top / (".Trash-" + uid + "/files")).c_str());
         },
         nullptr},
        {"info open to others",
         [](TempDir const& top, std::string const& uid) {
             makeDirWithMode(top / (".Trash-" + uid + "/info"), 0777);
             // Creating ".../info" also made its parent, with the default mode. Setting that to
             // 0700 leaves "info" as the one folder that is open to others.
             chmod((top / (".Trash-" + uid)).c_str(), 0700);
         },
         nullptr},
        {"sticky shared trash is used",
         [](TempDir const& top, std::string const&) { makeDirWithMode(top / ".Trash", 01777); }, ".Trash/$uid"},
        {"shared trash without the sticky bit is skipped",
         [](TempDir const& top, std::string const&) { makeDirWithMode(top / ".Trash", 0777); }, ".Trash-$uid"},
        {"shared trash that is a link is skipped",
         [](TempDir const& top, std::string const&) {
             makeDirWithMode(top / "shared", 01777);
             // The target has the sticky bit and would pass, so this shows that the link is not
             // followed.
             symlink((top / "shared").c_str(), (top / ".Trash").c_str());
         },
         ".Trash-$uid"},
        {"user folder in the shared trash open to others is skipped",
         [](TempDir const& top, std::string const& uid) {
             makeDirWithMode(top / ".Trash", 01777);
             // The shared folder is in order and the user's folder inside it is not, which moves
             // the choice on to ".Trash-$uid".
             makeDirWithMode(top / (".Trash/" + uid), 0777);
         },
         ".Trash-$uid"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir top;
        top.write("item.wav", "take");
        c.prepare(top, uid);
        // The top directory is handed in, so an ordinary folder can play the part of a mount's top
        // and no mount is needed.
        bool const moved = zr::movePathToTopDirTrash(FilePath(top / "item.wav"), FilePath(top.path()));
        if (c.expectedIn == nullptr) {
            EXPECT_FALSE(moved);
            EXPECT_EQ(top.read("item.wav"), "take");
            // Nothing may have gone through a link either. In the cases without "elsewhere" this
            // holds anyway.
            EXPECT_FALSE(std::filesystem::exists(top / "elsewhere/item.wav"));
            continue;
        }
        ASSERT_TRUE(moved);
        std::string trash = c.expectedIn;
        // Replaces the 4 characters of "$uid": for user 1000, ".Trash/$uid" becomes ".Trash/1000".
        trash.replace(trash.find("$uid"), 4, uid);
        EXPECT_EQ(top.read(trash + "/files/item.wav"), "take");
        // A top directory trash records the path relative to that directory, so the entry still
        // holds when the volume is mounted elsewhere.
        EXPECT_NE(top.read(trash + "/info/item.wav.trashinfo").find("\nPath=item.wav\n"), std::string::npos);
        struct stat st;
        // lstat shows a link as itself, and the mask 07777 takes in the special bits, so the mode
        // has to be exactly 0700.
        ASSERT_EQ(lstat((top / trash).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

TEST(DesktopIntegration, TopDirectoryTrashOwnedByAnotherUserIsRefused) {
    if (getuid() != 0) GTEST_SKIP() << "needs to hand a folder to another user";
    TempDir top;
    top.write("item.wav", "take");
    // The name and mode are what root's own trash would have, which leaves the owner as the one
    // thing that is wrong.
    makeDirWithMode(top / ".Trash-0", 0700);
    ASSERT_EQ(chown((top / ".Trash-0").c_str(), 4242, 4242), 0);
    EXPECT_FALSE(zr::movePathToTopDirTrash(FilePath(top / "item.wav"), FilePath(top.path())));
    EXPECT_EQ(top.read("item.wav"), "take");
}

// A put-back reads nothing but the item's name from what it is handed: the
// item of that name in the trash picked for the place it goes to, whose own
// info says it came from there. The info handed in is never removed.
TEST(DesktopIntegration, APutBackTakesTheItemOfItsNameOnlyToWhereItsOwnInfoSays) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    dir.write("work/take.wav", "take");
    dir.write("notes/todo.txt", "notes");
    std::string const item = dir / "work/take.wav";
    zr::TrashedItem where;
    ASSERT_TRUE(zr::movePathToTrash(FilePath(item), &where));

    // The name is right but the folder is not: the info records "work", so the item is not put
    // into "notes".
    EXPECT_FALSE(zr::restoreFromTrash(where, FilePath(dir / "notes/take.wav"))) << "not where it came from";
    EXPECT_FALSE(zr::restoreFromTrash({dir / "data/Trash/files/..", where.info}, FilePath(item)));
    EXPECT_FALSE(zr::restoreFromTrash({dir / "notes/todo.txt", where.info}, FilePath(item)));
    EXPECT_FALSE(std::filesystem::exists(dir / "notes/take.wav"));
    EXPECT_EQ(dir.read("notes/todo.txt"), "notes");
    EXPECT_EQ(dir.read("data/Trash/files/take.wav"), "take");
    EXPECT_TRUE(std::filesystem::exists(where.info));

    // Named in another folder and with another file as its info: by its name.
    ASSERT_TRUE(zr::restoreFromTrash({dir / "elsewhere/take.wav", dir / "notes/todo.txt"}, FilePath(item)));
    EXPECT_EQ(dir.read("work/take.wav"), "take");
    EXPECT_EQ(dir.read("notes/todo.txt"), "notes");
    EXPECT_FALSE(std::filesystem::exists(where.info)) << "its own info goes with it";
}

// What a trash's info says of where its item came from, read as the trash
// rules write it: the Path of the [Trash Info] group, percent-decoded.
TEST(DesktopIntegration, ATrashsInfoTellsWhereItsItemCameFrom) {
    struct Case {
        char const* info;
        char const* origin;  // "" for none
    };
    // In the first row "%20" becomes a space and "%25" a percent sign. The second shows that the
    // last line needs no line break, and the third that a Path in another group is passed over. A
    // broken escape such as "%2.", "%zz" or a lone "%" at the end voids the whole path, as does a
    // control character other than a line break or tab, whether escaped or raw.
    Case const cases[] = {
        {"[Trash Info]\nPath=/x/a%20b%25.wav\nDeletionDate=2026-01-01T10:00:00\n", "/x/a b%.wav"},
        {"[Trash Info]\nPath=/x/%41.wav", "/x/A.wav"},
        {"[Other]\nPath=/x/a.wav\n[Trash Info]\nPath=/y/b.wav\n", "/y/b.wav"},
        {"Path=/x/a.wav\n", ""},
        {"[Trash Info]\nDeletionDate=2026-01-01T10:00:00\n", ""},
        // A name another program gave a line break or a tab keeps it.
        {"[Trash Info]\nPath=/x/a%0A.wav\n", "/x/a\n.wav"},
        {"[Trash Info]\nPath=/x/a%09.wav\n", "/x/a\t.wav"},
        {"[Trash Info]\nPath=/x/a%1B.wav\n", ""},
        {"[Trash Info]\nPath=/x/a%00.wav\n", ""},
        {"[Trash Info]\nPath=/x/a\x01.wav\n", ""},
        {"[Trash Info]\nPath=/x/a%2.wav\n", ""},
        {"[Trash Info]\nPath=/x/a%zz.wav\n", ""},
        {"[Trash Info]\nPath=/x/a.wav%\n", ""},
        // The home trash records absolute paths only.
        {"[Trash Info]\nPath=a.wav\n", ""},
    };
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    dir.mkdir("work");
    dir.mkdir("data/Trash/files");
    // The trash is built by hand here, so it is given the same private mode that a trash created
    // by moveToTrash has.
    ASSERT_EQ(chmod((dir / "data/Trash").c_str(), 0700), 0);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.info);
        dir.write("data/Trash/info/item.trashinfo", c.info);
        // Picked anew for each case, after the info has been rewritten. No file named "item" is in
        // the trash: the origin is read from the info alone.
        zr::TrashFolder const trash = zr::TrashFolder::pickedFor(FilePath(dir / "work"));
        ASSERT_TRUE(trash.valid());
        EXPECT_EQ(trash.originOf("item"), c.origin);
    }
    // A name that would lead out of the trash or into a subfolder gets an empty answer instead of
    // a path.
    EXPECT_TRUE(zr::TrashFolder::pickedFor(FilePath(dir / "work")).originOf("..").empty());
    EXPECT_TRUE(zr::TrashFolder::pickedFor(FilePath(dir / "work")).itemPath("a/b").empty());
}

// A folder of the home's own file system bind-mounted elsewhere: no rename
// reaches the home trash from it, so its items go to the trash of the
// mount's top directory, and come back from there. A read-only bind mount
// has no trash at all.
TEST(DesktopIntegration, AnItemOnABindMountGoesToTheTrashOfItsMount) {
    std::string why;
    // The mounts below are made in a namespace of their own and stay unseen by the rest of the
    // system. Where that is not permitted, the test is skipped.
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    dir.write("source/take.wav", "take");
    dir.mkdir("bound");
    // Both folders report the same device number, so comparing devices would not reveal the
    // boundary; a rename across it fails all the same.
    ASSERT_EQ(mount((dir / "source").c_str(), (dir / "bound").c_str(), nullptr, MS_BIND, nullptr), 0);
    std::string const item = dir / "bound/take.wav";
    std::string const trash = dir / ("bound/.Trash-" + std::to_string(getuid()));

    EXPECT_TRUE(zr::trashCanTake(FilePath(item)));
    zr::TrashedItem where;
    ASSERT_TRUE(zr::movePathToTrash(FilePath(item), &where)) << std::strerror(errno);
    EXPECT_EQ(where.file, trash + "/files/take.wav");
    EXPECT_EQ(dir.read("bound/.Trash-" + std::to_string(getuid()) + "/files/take.wav"), "take");
    EXPECT_EQ(dir.read("bound/.Trash-" + std::to_string(getuid()) + "/info/take.wav.trashinfo").rfind(
                  "[Trash Info]\nPath=take.wav\n", 0),
              0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "data/Trash/files/take.wav"));
    // The info holds just "take.wav", and the origin is that name joined to the mount's top
    // directory.
    EXPECT_EQ(zr::TrashFolder::pickedFor(FilePath(dir / "bound")).originOf("take.wav"), item);
    ASSERT_TRUE(zr::restoreFromTrash(where, FilePath(item)));
    EXPECT_EQ(dir.read("bound/take.wav"), "take");
    EXPECT_FALSE(std::filesystem::exists(trash + "/info/take.wav.trashinfo"));
    // The home folder's own items still go to the home trash.
    dir.write("source/../work/home.wav", "home");
    ASSERT_TRUE(zr::movePathToTrash(FilePath(dir / "work/home.wav"), &where));
    EXPECT_EQ(where.file, dir / "data/Trash/files/home.wav");

    ASSERT_EQ(umount2((dir / "bound").c_str(), MNT_DETACH), 0);
    std::filesystem::remove_all(trash);
    ASSERT_EQ(mount((dir / "source").c_str(), (dir / "bound").c_str(), nullptr, MS_BIND, nullptr), 0);
    // The first mount call with MS_BIND does not apply the read-only flag, so it takes a second
    // call that remounts the bind.
    ASSERT_EQ(mount(nullptr, (dir / "bound").c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_FALSE(zr::trashCanTake(FilePath(item)));
    EXPECT_FALSE(zr::movePathToTrash(FilePath(item)));
    EXPECT_EQ(dir.read("bound/take.wav"), "take");
    // Unmounts the folder so that the temporary directory can be removed; MNT_DETACH works even
    // while something still uses the mount.
    umount2((dir / "bound").c_str(), MNT_DETACH);
}

TEST(DesktopIntegration, RelativePathIsRefusedWhenTheWorkingDirectoryIsGone) {
    TempDir dir;
    std::string const script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                               dir.path() + "/${0##*/}.args\"\n";
    dir.write("bin/dbus-send", script);
    dir.write("bin/xdg-open", script);
    chmod((dir / "bin/dbus-send").c_str(), 0755);
    chmod((dir / "bin/xdg-open").c_str(), 0755);
    ScopedEnv path("PATH", dir / "bin");
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    dir.mkdir("gone");
    ScopedWorkingDirectory cwd(dir / "gone");
    // The process still stands in the removed folder, so asking the system for the working
    // directory now fails and a relative name cannot be made absolute.
    ASSERT_EQ(rmdir((dir / "gone").c_str()), 0);

    // The first two names look like options. Passed on as they are, a tool would take them for
    // switches rather than files.
    for (char const* name : {"--help", "-rf", "take.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(zr::File::revealInFileManager(FilePath(name)));
        EXPECT_FALSE(zr::File::moveToTrash(FilePath(name)));
    }
    // The scripts write these files whenever they run, so their absence shows that neither tool
    // was started.
    EXPECT_FALSE(std::filesystem::exists(dir / "dbus-send.args"));
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg-open.args"));
}

} // namespace
