// Saving over a file on the real disk: links stay links, permission bits
// stay as they were, other files in the folder are never touched, and a
// save that fails (a full disk among others) leaves the old file whole.
#include "qk/string/grapheme.h"
#include "support/file_size_limit.h"
#include "support/scratch_file_system.h"
#include "support/forged_notes.h"
#include "support/scoped_tmpfs.h"
#include "support/scoped_variable.h"
#include "support/shared_folders.h"
#include "support/stopped_rename.h"
#include "support/syscall_kill.h"
#include "support/user_process.h"
#include "temp_dir.h"
#include "zr/file/entry_identity.h"
#include "zr/file/move_note.h"
#include "zr/file/rename_records.h"
#include "zr/file/replace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zr::ReplaceFileResult;
using zr::ReplaceFileStep;
using zr::replaceFile;
using zr::test::TempDir;

mode_t permissionsOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// Every name under the folder, links and hidden files included.
// Links are listed, never followed.
void collectEntries(const fs::path& folder, const std::string& prefix, std::set<std::string>& names) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = prefix + entry.path().filename().string();
        names.insert(name);
        if (fs::is_directory(fs::symlink_status(entry.path()))) collectEntries(entry.path(), name + "/", names);
    }
}

std::set<std::string> entriesUnder(const std::string& folder) {
    std::set<std::string> names;
    collectEntries(folder, "", names);
    return names;
}

// The process's umask for one test.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(ReplaceFile, KeepsThePermissionBitsOfTheFileItReplaces) {
    struct Case {
        const char* what;
        std::string name;
        bool exists;
        mode_t mode;   // of the old file
        mode_t umask;
        mode_t expect;
    };
    const Case cases[] = {
        {"a shared file", "settings.ini", true, 0644, 022, 0644},
        {"a private file", "settings.ini", true, 0600, 022, 0600},
        {"bits the umask would take", "layouts.txt", true, 0664, 022, 0664},
        {"group read only", "atlas.png", true, 0640, 077, 0640},
        {"an executable", "run.sh", true, 0755, 022, 0755},
        {"a name near the length limit", std::string(250, 'n'), true, 0600, 022, 0600},
        {"a new file under a usual umask", "new.zr2", false, 0, 022, 0644},
        {"a new file under a strict umask", "new.zr2", false, 0, 077, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / c.name;
        if (c.exists) {
            dir.write(c.name, "old bytes");
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        }
        ScopedUmask mask(c.umask);
        const ReplaceFileResult result = replaceFile(path, "new bytes");
        ASSERT_TRUE(result.ok()) << result.reason();
        EXPECT_EQ(dir.read(c.name), "new bytes");
        EXPECT_EQ(permissionsOf(path), c.expect) << std::oct << permissionsOf(path);
        EXPECT_EQ(entriesUnder(dir.path()), std::set<std::string>{c.name});
    }
}

TEST(ReplaceFile, WritesThroughLinksAndLeavesThemLinks) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name under the folder, link text
        std::string saved;                                       // the path saved to
        std::string real;                                        // the file that gets the bytes
        bool realExists;
    };
    // "@" in a link text stands for the folder's absolute path.
    const Case cases[] = {
        {"a link beside its file", {{"a/link", "real.txt"}}, "a/link", "a/real.txt", true},
        {"an absolute link into another folder", {{"a/link", "@/b/real.txt"}}, "a/link", "b/real.txt", true},
        {"a relative link up a folder", {{"a/link", "../b/real.txt"}}, "a/link", "b/real.txt", true},
        {"a chain of links", {{"a/first", "second"}, {"a/second", "../b/real.txt"}}, "a/first", "b/real.txt", true},
        {"a link to a file still to be made", {{"a/link", "made.txt"}}, "a/link", "a/made.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.mkdir("a");
        dir.mkdir("b");
        if (c.realExists) {
            dir.write(c.real, "old bytes");
            ASSERT_EQ(::chmod((dir / c.real).c_str(), 0640), 0);
        }
        for (const auto& [name, text] : c.links) {
            std::string target = text;
            if (target.front() == '@') target = dir.path() + target.substr(1);
            fs::create_symlink(target, dir / name);
        }
        const std::set<std::string> before = entriesUnder(dir.path());

        const ReplaceFileResult result = replaceFile(dir / c.saved, "new bytes");
        ASSERT_TRUE(result.ok()) << result.reason();
        EXPECT_EQ(dir.read(c.real), "new bytes");
        EXPECT_FALSE(fs::is_symlink(dir / c.real));
        if (c.realExists) {
            EXPECT_EQ(permissionsOf(dir / c.real), mode_t(0640));
        }
        for (const auto& [name, text] : c.links) {
            ASSERT_TRUE(fs::is_symlink(dir / name)) << name << " was replaced by a file";
            const std::string now = fs::read_symlink(dir / name).string();
            EXPECT_TRUE(now == text || now == dir.path() + text.substr(1)) << now;
        }
        std::set<std::string> expected = before;
        expected.insert(c.real);
        EXPECT_EQ(entriesUnder(dir.path()), expected);
    }
}

TEST(ReplaceFile, LeavesTheUsersOwnFilesBesideItAlone) {
    TempDir dir;
    // Names a save might have taken for its own file in passing.
    const std::vector<std::string> theirs = {"settings.ini.temp", "settings.ini.tmp", ".temp.ini",
                                             ".settings.ini.temp", "settings.ini~", ".settings.ini.part"};
    for (const std::string& name : theirs) dir.write(name, "the user's own " + name);
    dir.write("settings.ini", "old");
    const std::set<std::string> before = entriesUnder(dir.path());
    for (int round = 0; round < 3; ++round) {
        const ReplaceFileResult result = replaceFile(dir / "settings.ini", "round " + std::to_string(round));
        ASSERT_TRUE(result.ok()) << result.reason();
    }
    EXPECT_EQ(dir.read("settings.ini"), "round 2");
    for (const std::string& name : theirs) EXPECT_EQ(dir.read(name), "the user's own " + name) << name;
    EXPECT_EQ(entriesUnder(dir.path()), before);
}

// Every name a save gives an entry of the folder on its way, as inotify
// reports them.
std::set<std::string> namesMadeBy(const std::string& folder, const std::function<void()>& save) {
    std::set<std::string> names;
    const int watch = ::inotify_init1(IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_FROM) < 0) return names;
    save();
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) names.insert(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    return names;
}

// Whole UTF-8 sequences only, none cut short.
bool wholeCharacters(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// A name too long to keep whole in the file made beside it loses whole
// characters at its end, never part of one.
TEST(ReplaceFile, TheFileBesideALongNameKeepsWholeCharacters) {
    struct Case {
        const char* what;
        std::string name;
    };
    std::string cjk, families(9, 'a');
    for (int i = 0; i < 70; ++i) cjk += "\xE9\x9F\xB3"; // 音: byte 200 falls inside the 67th
    // Man, ZWJ, woman, ZWJ, girl: byte 200 falls after the 11th's woman.
    for (int i = 0; i < 11; ++i)
        families += "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const Case cases[] = {
        {"70 ideographs", cjk + ".zrp"},
        {"emoji families", families + ".zrp"},
        {"plain ASCII", std::string(240, 'a') + ".zrp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::set<std::string> names = namesMadeBy(dir.path(), [&] {
            const ReplaceFileResult result = replaceFile(dir / c.name, "bytes");
            EXPECT_TRUE(result.ok()) << result.reason();
        });
        EXPECT_EQ(dir.read(c.name), "bytes");
        int scratch = 0;
        for (const std::string& name : names) {
            if (name == c.name) continue;
            ++scratch;
            EXPECT_TRUE(wholeCharacters(name)) << testing::PrintToString(name);
            // A dot, then as much of the name as fits, cut where a
            // character of the name ends.
            const size_t kept = name.find(".", 1 + 150);
            ASSERT_NE(kept, std::string::npos) << name;
            const std::string head = name.substr(1, kept - 1);
            EXPECT_EQ(c.name.compare(0, head.size(), head), 0) << name;
            EXPECT_TRUE(qk::grapheme::isBoundary(c.name, int(head.size()))) << head.size();
        }
        EXPECT_GE(scratch, 1) << "no file was seen beside the target";
    }
}

// The child's answer packed into its exit code: the step, then errno.
int packResult(const ReplaceFileResult& r) { return int(r.failedStep) * 32 + std::min(r.error, 31); }
ReplaceFileResult unpackResult(int code) { return ReplaceFileResult{ReplaceFileStep(code / 32), code % 32}; }

TEST(ReplaceFile, AFailedSaveLeavesTheOldFileWholeAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> prepare;
        std::string saved;
        std::function<ReplaceFileResult(const std::string& path, const std::string& bytes)> save;
        ReplaceFileStep step;
        int error;
    };
    auto plain = [](const std::string& path, const std::string& bytes) { return replaceFile(path, bytes); };
    // A disk that fills up after 4096 bytes, in a child process.
    auto fullDisk = [](const std::string& path, const std::string& bytes) {
        const int code = zr::test::runWithFileSizeLimit(4096, [&] { return packResult(replaceFile(path, bytes)); });
        EXPECT_GE(code, 0) << "the child did not exit";
        return unpackResult(code < 0 ? 0 : code);
    };
    const Case cases[] = {
        {"the disk fills up", [](TempDir&) {}, "kept.bin", fullDisk, ReplaceFileStep::Write, EFBIG},
        {"the path is a folder", [](TempDir& d) { d.mkdir("folder"); }, "folder", plain, ReplaceFileStep::Resolve,
         EISDIR},
        {"the folder is missing", [](TempDir&) {}, "missing/kept.bin", plain, ReplaceFileStep::Create, ENOENT},
        {"links in a loop",
         [](TempDir& d) {
             fs::create_symlink("loop-b", d / "loop-a");
             fs::create_symlink("loop-a", d / "loop-b");
         },
         "loop-a", plain, ReplaceFileStep::Resolve, ELOOP},
    };
    const std::string old(200000, 'o');
    const std::string replacement(200000, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("kept.bin", old);
        ASSERT_EQ(::chmod((dir / "kept.bin").c_str(), 0600), 0);
        c.prepare(dir);
        const std::set<std::string> before = entriesUnder(dir.path());

        const ReplaceFileResult result = c.save(dir / c.saved, replacement);
        EXPECT_EQ(result.failedStep, c.step) << result.reason();
        EXPECT_EQ(result.error, c.error) << result.reason();
        EXPECT_FALSE(result.reason().empty());
        EXPECT_EQ(dir.read("kept.bin"), old);
        EXPECT_EQ(permissionsOf(dir / "kept.bin"), mode_t(0600));
        EXPECT_EQ(entriesUnder(dir.path()), before);
    }
    EXPECT_EQ(unpackResult(packResult({ReplaceFileStep::Write, EFBIG})).reason(), "writing: File too large");
    EXPECT_EQ(replaceFile("", "x").failedStep, ReplaceFileStep::Resolve);
}

TEST(CreateFile, TakesANameOnlyWhenNothingHasIt) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> prepare;
        ReplaceFileStep step;
        int error;
    };
    const Case cases[] = {
        {"a free name", [](TempDir&) {}, ReplaceFileStep::None, 0},
        {"a file of that name", [](TempDir& d) { d.write("new.zr2", "the user's own"); }, ReplaceFileStep::Rename,
         EEXIST},
        {"a link that points nowhere", [](TempDir& d) { fs::create_symlink("gone", d / "new.zr2"); },
         ReplaceFileStep::Rename, EEXIST},
        {"a link to a file", [](TempDir& d) {
             d.write("real", "the user's own");
             fs::create_symlink("real", d / "new.zr2");
         },
         ReplaceFileStep::Rename, EEXIST},
        {"a folder", [](TempDir& d) { d.mkdir("new.zr2"); }, ReplaceFileStep::Rename, EEXIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.prepare(dir);
        const std::set<std::string> before = entriesUnder(dir.path());
        const bool symlink = fs::is_symlink(dir / "new.zr2");
        ScopedUmask mask(022);
        const ReplaceFileResult result = zr::createFile(dir / "new.zr2", "new bytes");
        EXPECT_EQ(result.failedStep, c.step) << result.reason();
        EXPECT_EQ(result.error, c.error) << result.reason();
        std::set<std::string> expected = before;
        if (result.ok()) {
            expected.insert("new.zr2");
            EXPECT_EQ(dir.read("new.zr2"), "new bytes");
            EXPECT_EQ(permissionsOf(dir / "new.zr2"), mode_t(0644));
        }
        EXPECT_EQ(fs::is_symlink(dir / "new.zr2"), symlink);
        if (fs::exists(dir / "real")) {
            EXPECT_EQ(dir.read("real"), "the user's own");
        }
        EXPECT_EQ(entriesUnder(dir.path()), expected);
    }
    EXPECT_EQ(zr::createFile(TempDir() / "missing/new.zr2", "x").failedStep, ReplaceFileStep::Create);
}

// Processes that create one name at the same moment: one takes it, whole,
// and every other is told that it is taken.
TEST(CreateFile, OfProcessesCreatingOneNameAtOnceExactlyOneSucceeds) {
    constexpr int kProcesses = 4;
    constexpr int kRounds = 20;
    constexpr size_t kBytes = 64 * 1024;
    for (int round = 0; round < kRounds; ++round) {
        TempDir dir;
        const std::string path = dir / "new.zr2";
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(gate[1]);
                char ignored;
                (void)!::read(gate[0], &ignored, 1); // until the parent closes the pipe
                const ReplaceFileResult r = zr::createFile(path, std::string(kBytes, char('a' + p)));
                ::_exit(r.ok() ? 0 : r.error == EEXIST ? 1 : 2);
            }
            children.push_back(child);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        int created = 0, taken = 0;
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            created += WEXITSTATUS(status) == 0;
            taken += WEXITSTATUS(status) == 1;
        }
        ASSERT_EQ(created, 1) << "round " << round;
        ASSERT_EQ(taken, kProcesses - 1) << "round " << round;
        const std::string now = dir.read("new.zr2");
        ASSERT_EQ(now.size(), kBytes);
        EXPECT_EQ(std::count(now.begin(), now.end(), now.front()), long(kBytes));
        EXPECT_EQ(entriesUnder(dir.path()), std::set<std::string>{"new.zr2"});
    }
}

// What a save killed part way leaves is known by its name, with the
// process that wrote it; names the user might give files are not.
TEST(CreateFile, TheFileOfASaveKilledPartWayIsKnownByItsName) {
    const std::string big(64 << 20, 'b');
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
        TempDir dir;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(zr::createFile(dir / "big.bin", big).ok() ? 0 : 1);
        std::string left;
        for (int poll = 0; poll < 20000 && left.empty(); ++poll) {
            for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) left = entry.path().filename();
            if (left.empty()) ::usleep(50);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::set<std::string> names = entriesUnder(dir.path());
        if (names.count("big.bin") > 0 || names.empty()) continue; // it finished first
        ASSERT_EQ(names.size(), 1u);
        long pid = 0;
        EXPECT_TRUE(zr::isScratchFileName(*names.begin(), pid)) << *names.begin();
        EXPECT_EQ(pid, long(child));
        caught = true;
    }
    EXPECT_TRUE(caught) << "no save was caught in the middle";
    long pid = 0;
    for (const char* name : {".settings.ini.part", "settings.ini.part", ".a.1-2-3.part", ".a.x-2-3-4.part",
                             ".a.1-2-3-4.partial", "..1-2-3-4.part", "a.1-2-3-4.part"})
        EXPECT_FALSE(zr::isScratchFileName(name, pid)) << name;
    EXPECT_TRUE(zr::isScratchFileName(".a.b.1f-2-3c-4.part", pid));
    EXPECT_EQ(pid, 0x1f);
}

// Writers saving the same file at once each write a file of their own, so
// readers only ever find one writer's bytes, whole.
TEST(ReplaceFileConcurrent, WritersSavingOneFileNeverMixTheirBytes) {
    TempDir dir;
    const std::string path = dir / "shared.ini";
    constexpr int kWriters = 3;
    constexpr int kSaves = 40;
    constexpr size_t kBytes = 96 * 1024;
    ASSERT_TRUE(replaceFile(path, std::string(kBytes, 'A')).ok());
    std::atomic<int> failures{0};
    std::atomic<int> writersLeft{kWriters};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string bytes(kBytes, char('B' + w));
            for (int i = 0; i < kSaves; ++i)
                if (!replaceFile(path, bytes).ok()) failures.fetch_add(1);
            writersLeft.fetch_sub(1);
        });
    }
    int torn = 0;
    int reads = 0;
    while (writersLeft.load() > 0 || reads == 0) {
        const std::string now = dir.read("shared.ini");
        ++reads;
        if (now.size() != kBytes || std::count(now.begin(), now.end(), now.front()) != long(kBytes)) ++torn;
    }
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(entriesUnder(dir.path()), std::set<std::string>{"shared.ini"});
}

// Another program's clean-up judges a save's file by its lock, so the file
// is never there under its name without the lock. The watcher counts a file
// it locked while the file still had that name: the lock was free in a
// moment when the save's file was there, not yet renamed.
TEST(ReplaceFileConcurrent, ASavesFileIsNeverSeenUnlockedUnderItsName) {
    TempDir dir;
    const std::string path = dir / "watched.ini";
    std::atomic<bool> saving{true};
    std::atomic<int> failures{0};
    std::thread saver([&] {
        for (int i = 0; i < 3000; ++i)
            if (!replaceFile(path, "bytes").ok()) failures.fetch_add(1);
        saving.store(false);
    });
    int seen = 0, unlocked = 0;
    while (saving.load()) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with(".part")) continue;
            const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            ++seen;
            struct stat opened, named;
            if (::flock(fd, LOCK_SH | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
                ::lstat(entry.path().c_str(), &named) == 0 && opened.st_ino == named.st_ino)
                ++unlocked;
            ::close(fd);
        }
    }
    saver.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(unlocked, 0) << "of " << seen << " save files seen";
}

// On file systems that cannot rename without replacing in one step (FUSE
// answers EINVAL), and where a folder cannot move whole (an overlay's lower
// layer answers EXDEV), files and folders still move onto free names only,
// whole, and a taken name is refused with EEXIST, leaving both as they were.
class RenameWithoutReplacingOn : public testing::TestWithParam<zr::test::FileSystemKind> {};

TEST_P(RenameWithoutReplacingOn, MovesFilesAndFoldersOnlyOntoFreeNames) {
    std::string why;
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    TempDir dir;
    const zr::test::ScopedVariable state("XDG_STATE_HOME", dir / "state");
    zr::test::ScratchFileSystem disk(GetParam(), dir / "disk", dir / "scratch");
    if (!disk.ok()) GTEST_SKIP() << zr::test::nameOf(GetParam()) << ": " << disk.why();
    const std::string at = dir / "disk";
    const auto put = [&](const std::string& rel, const std::string& bytes) {
        fs::create_directories(fs::path(at + "/" + rel).parent_path());
        std::ofstream(at + "/" + rel, std::ios::binary) << bytes;
    };
    put("Pads/Soft/dim", "1");
    put("Pads/warm", "2");
    put("Keys/lead", "3");
    put("loose", "4");
    fs::create_directories(at + "/Empty");
    ASSERT_TRUE(disk.relayer()) << disk.why();
    const std::set<std::string> before = entriesUnder(at);
    struct Case {
        const char* from;
        const char* to;
    };
    for (const Case& taken : {Case{"Pads", "Keys"}, Case{"Pads", "Empty"}, Case{"Pads", "loose"}, Case{"loose", "Keys"},
                              Case{"Pads/warm", "loose"}}) {
        SCOPED_TRACE(std::string(taken.from) + " onto " + taken.to);
        errno = 0;
        EXPECT_FALSE(zr::renameWithoutReplacing((at + "/" + taken.from).c_str(), (at + "/" + taken.to).c_str()));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(entriesUnder(at), before);
    }
    ASSERT_TRUE(zr::renameWithoutReplacing((at + "/Pads").c_str(), (at + "/Soft Pads").c_str())) << std::strerror(errno);
    ASSERT_TRUE(zr::renameWithoutReplacing((at + "/loose").c_str(), (at + "/Keys/loose").c_str())) << std::strerror(errno);
    EXPECT_EQ(entriesUnder(at), (std::set<std::string>{"Empty", "Keys", "Keys/lead", "Keys/loose", "Soft Pads",
                                                       "Soft Pads/Soft", "Soft Pads/Soft/dim", "Soft Pads/warm"}));
    std::ifstream in(at + "/Soft Pads/Soft/dim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1");
}

// A rename of several steps, killed after any of them, is whole again once
// another process looks at the folder: every entry under the old name
// where the kill came before the rename proper, under the new one after
// it; no note, stand-in or second link stays, and the folder has its mode
// throughout (the new one too, while half its entries are in it).
struct CutRename {
    const char* what;
    zr::test::FileSystemKind disk;
    bool folder;
    // Another member of the shared folder renames the musician's preset:
    // the kernel refuses them a hard link to it, so a stand-in claims the name.
    bool otherUser;
    zr::test::StopPoint at;
    bool renamed;
    // A file that moves into the folder "Keys" beside it.
    bool intoAnother = false;
};

bool protectedHardLinks() {
    std::ifstream in("/proc/sys/fs/protected_hardlinks");
    int on = 0;
    return bool(in >> on) && on == 1;
}

// What the next look at the folder by a program of `uid` puts right (in a
// process of that user; the test's own is not the one killed).
std::vector<zr::CutMove> settledAs(uid_t uid, const std::string& folder) {
    if (uid == ::geteuid()) return zr::settleCutMoves(folder);
    const std::string said = zr::test::runAsUser(uid, zr::test::kSharedGroup, [&] {
        std::string out;
        for (const zr::CutMove& cut : zr::settleCutMoves(folder)) out += char('0' + int(cut.end)) + cut.name + "\n";
        return out;
    });
    std::vector<zr::CutMove> out;
    for (size_t at = 0, end; (end = said.find('\n', at)) != std::string::npos; at = end + 1)
        out.push_back({said.substr(at + 1, end - at - 1), {}, zr::CutMove::End(said[at] - '0')});
    return out;
}

// A temporary folder other users may enter.
struct OpenTempDir : TempDir {
    OpenTempDir() { ::chmod(path().c_str(), 0755); }
};

constexpr mode_t kBankMode = 02775;

// The shared bank a kill test renames in, on a file system of the kind
// asked for: the folder Pads (six entries, a folder among them), or the
// preset Warm.preset beside the folder Keys; the bank's mode throughout.
class CutBank {
public:
    CutBank(zr::test::FileSystemKind kind, bool folder, bool othersMayEnter)
        : folder_(folder), disk_(kind, dir_ / "disk", dir_ / "scratch", othersMayEnter),
          shared_(dir_ / "disk/shared"), state_("XDG_STATE_HOME", dir_ / "state") {}

    bool mounted() const { return disk_.ok(); }
    const std::string& why() const { return disk_.why(); }
    const std::string& shared() const { return shared_; }
    std::string from() const { return folder_ ? "Pads" : "Warm.preset"; }

    bool fill() {
        if (::mkdir(shared_.c_str(), 0755) != 0) return false;
        if (folder_) {
            for (const char* name : {"a", "b", "c", "Soft/x", "Soft/y", "d"}) put("Pads/" + std::string(name), name);
        } else {
            put(from(), "warm");
            if (::mkdir((shared_ + "/Keys").c_str(), kBankMode) != 0) return false;
        }
        if (!disk_.relayer()) return false;
        // Set on the overlay: the lower layer's copy does not keep the bits.
        for (const char* folder : {"", "/Pads", "/Pads/Soft", "/Keys"}) {
            const std::string path = shared_ + folder;
            if (::chown(path.c_str(), 0, zr::test::kSharedGroup) == 0) ::chmod(path.c_str(), kBankMode);
        }
        return true;
    }

    // What the old name holds, by one of its files.
    std::string heldBy(const std::string& name) const {
        std::ifstream in(shared_ + "/" + name + (folder_ ? "/Soft/y" : ""), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string heldBefore() const { return folder_ ? "Soft/y" : "warm"; }

private:
    void put(const std::string& rel, const std::string& bytes) {
        fs::create_directories(fs::path(shared_ + "/" + rel).parent_path());
        std::ofstream(shared_ + "/" + rel, std::ios::binary) << bytes;
        ::chmod((shared_ + "/" + rel).c_str(), 0644);
    }

    bool folder_;
    OpenTempDir dir_;
    zr::test::ScratchFileSystem disk_;
    std::string shared_;
    // This user's records of the renames stay with the test.
    zr::test::ScopedVariable state_;
};

void checkCutRename(const CutRename& c) {
    using zr::MoveStep;
    SCOPED_TRACE(std::string(c.what) + ", killed at " + zr::test::nameOf(c.at.step) + " #" + std::to_string(c.at.nth));
    CutBank bank(c.disk, c.folder, c.otherUser);
    if (!bank.mounted()) GTEST_SKIP() << zr::test::nameOf(c.disk) << ": " << bank.why();
    ASSERT_TRUE(bank.fill()) << bank.why();
    const std::string& shared = bank.shared();
    const mode_t bankMode = kBankMode;
    const std::string from = bank.from();
    const std::string to = c.folder ? "Soft Pads" : c.intoAnother ? "Keys/Warm.preset" : "Warm 2.preset";
    // Where the note is: beside the new name.
    const std::string noted = c.intoAnother ? shared + "/Keys" : shared;
    const std::set<std::string> before = entriesUnder(shared);
    std::set<std::string> after;
    for (const std::string& name : before)
        after.insert(name.starts_with(from) ? to + name.substr(from.size()) : name);

    const uid_t uid = c.otherUser ? zr::test::kOtherUser : 0;
    const zr::test::StopOutcome outcome = zr::test::runUntilStopped(
        [&] {
            // A rename keeps the folder's mode whatever the umask.
            ::umask(077);
            zr::renameWithoutReplacing((shared + "/" + from).c_str(), (shared + "/" + to).c_str());
        },
        c.at, uid, zr::test::kSharedGroup, [&] {
            // A rename still running is nobody's to put right.
            const std::set<std::string> running = entriesUnder(shared);
            EXPECT_TRUE(zr::settleCutMoves(noted).empty());
            EXPECT_TRUE(settledAs(uid, noted).empty());
            EXPECT_EQ(entriesUnder(shared), running);
        });
    ASSERT_NE(outcome, zr::test::StopOutcome::Failed);
    struct stat half;
    if (c.folder && ::lstat((shared + "/" + to).c_str(), &half) == 0) {
        // A stand-in of no permissions until its identity is recorded.
        if (c.at.step == MoveStep::Made) EXPECT_EQ(half.st_mode & 0777, 0u) << "the stand-in folder";
        else EXPECT_EQ(half.st_mode & 07777, bankMode) << "the new folder, before anyone looked";
    }

    if (c.otherUser && outcome == zr::test::StopOutcome::Killed) {
        // The musician's program leaves another user's rename to that user's.
        const std::set<std::string> halfDone = entriesUnder(shared);
        const std::vector<zr::CutMove> theirs = zr::settleCutMoves(noted);
        ASSERT_EQ(theirs.size(), 1u);
        EXPECT_EQ(theirs[0].end, zr::CutMove::End::Theirs);
        EXPECT_EQ(entriesUnder(shared), halfDone);
    }
    const std::vector<zr::CutMove> cut = settledAs(uid, noted);
    if (outcome == zr::test::StopOutcome::Killed) {
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_EQ(cut[0].name, fs::path(to).filename().string());
        EXPECT_EQ(cut[0].end, c.renamed ? zr::CutMove::End::Whole : zr::CutMove::End::Undone);
    } else {
        EXPECT_TRUE(cut.empty());
    }
    EXPECT_EQ(entriesUnder(shared), c.renamed ? after : before);
    const std::string holder = shared + "/" + (c.renamed ? to : from);
    EXPECT_EQ(bank.heldBy(c.renamed ? to : from), bank.heldBefore());
    struct stat held;
    ASSERT_EQ(::lstat(holder.c_str(), &held), 0);
    if (c.folder) {
        EXPECT_EQ(held.st_mode & 07777, bankMode);
    }
    EXPECT_TRUE(settledAs(uid, noted).empty()) << "put right twice";
}

TEST(RenameWithoutReplacingCut, AKillAtAnyStepLeavesEveryEntryUnderOneNameOnceTheFolderIsLookedAt) {
    using zr::MoveStep;
    using zr::test::FileSystemKind;
    std::string why;
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    const bool standIns = protectedHardLinks();
    const CutRename cases[] = {
        {"a file, by a hard link", FileSystemKind::Fuse, false, false, {MoveStep::Noted, 1}, false},
        // Made: the new name is there, its identity not yet in the record.
        {"a file, by a hard link", FileSystemKind::Fuse, false, false, {MoveStep::Made, 1}, true},
        {"a file, by a hard link", FileSystemKind::Fuse, false, false, {MoveStep::Claimed, 1}, true},
        {"a file, by a hard link", FileSystemKind::Fuse, false, false, {MoveStep::Moved, 1}, true},
        {"a file into another folder, by a hard link", FileSystemKind::Fuse, false, false, {MoveStep::Made, 1}, false, true},
        {"a file into another folder, by a hard link", FileSystemKind::Fuse, false, false, {MoveStep::Claimed, 1}, false, true},
        {"a file into another folder, by a hard link", FileSystemKind::Fuse, false, false, {MoveStep::Moved, 1}, true, true},
        {"a file into another folder, by a stand-in", FileSystemKind::Fuse, false, true, {MoveStep::Made, 1}, false, true},
        {"a file into another folder, by a stand-in", FileSystemKind::Fuse, false, true, {MoveStep::Claimed, 1}, false, true},
        {"a file, by a stand-in", FileSystemKind::Fuse, false, true, {MoveStep::Noted, 1}, false},
        {"a file, by a stand-in", FileSystemKind::Fuse, false, true, {MoveStep::Noted, 2}, false},
        {"a file, by a stand-in", FileSystemKind::Fuse, false, true, {MoveStep::Made, 1}, false},
        {"a file, by a stand-in", FileSystemKind::Fuse, false, true, {MoveStep::Claimed, 1}, false},
        {"a file, by a stand-in", FileSystemKind::Fuse, false, true, {MoveStep::Moved, 1}, true},
        {"a file, by a stand-in, not killed", FileSystemKind::Fuse, false, true, {MoveStep::Moved, 2}, true},
        {"a folder, onto a claim", FileSystemKind::Fuse, true, false, {MoveStep::Noted, 1}, false},
        {"a folder, onto a claim", FileSystemKind::Fuse, true, false, {MoveStep::Made, 1}, false},
        {"a folder, onto a claim", FileSystemKind::Fuse, true, false, {MoveStep::Claimed, 1}, false},
        {"a folder, onto a claim", FileSystemKind::Fuse, true, false, {MoveStep::Moved, 1}, true},
        {"a folder, onto a claim, not killed", FileSystemKind::Fuse, true, false, {MoveStep::Moved, 2}, true},
        {"a folder, entry by entry", FileSystemKind::Overlay, true, false, {MoveStep::Noted, 1}, false},
        {"a folder, entry by entry", FileSystemKind::Overlay, true, false, {MoveStep::Made, 1}, false},
        {"a folder, entry by entry", FileSystemKind::Overlay, true, false, {MoveStep::Claimed, 1}, false},
        {"a folder, entry by entry", FileSystemKind::Overlay, true, false, {MoveStep::EntryMoved, 1}, false},
        {"a folder, entry by entry", FileSystemKind::Overlay, true, false, {MoveStep::EntryMoved, 3}, false},
        {"a folder, entry by entry", FileSystemKind::Overlay, true, false, {MoveStep::EntryMoved, 5}, false},
        {"a folder, entry by entry", FileSystemKind::Overlay, true, false, {MoveStep::EntryMoved, 7}, false},
        {"a folder, entry by entry", FileSystemKind::Overlay, true, false, {MoveStep::Moved, 1}, true},
        {"a folder, entry by entry, not killed", FileSystemKind::Overlay, true, false, {MoveStep::Moved, 2}, true},
    };
    for (const CutRename& c : cases)
        if (standIns || !c.otherUser) checkCutRename(c);
    if (!standIns) GTEST_SKIP() << "fs.protected_hardlinks is off: the stand-in cases were left out";
}

// This user's records folder, as the program finds it now.
std::string recordsFolder() {
    return std::string(std::getenv("XDG_STATE_HOME")) + "/zr/renames";
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
        out.push_back(entry.path().filename().string());
    return out;
}

// The same renames killed as they enter any call that changes something
// (strace's fault injection, each call of each kind in turn, up to the run
// that ends without a kill): after the next look the bank is exactly as
// before the rename or exactly as after it, no note, stand-in, second link
// or record left, and a second look finds nothing.
struct EveryCallCase {
    const char* what;
    zr::test::FileSystemKind disk;
    bool folder;
    bool otherUser;
    // A file that moves into the folder "Keys" beside it.
    bool intoAnother = false;
};

constexpr const char* kChangingCalls[] = {"openat", "open",  "mkdir", "mkdirat",   "link",   "linkat",
                                          "unlink", "unlinkat", "rename", "renameat", "renameat2", "write",
                                          "fsync",  "chmod", "fchmodat", "rmdir"};

// Killed at the nth call `call`: false once the rename ended first.
bool checkKilledAtCall(const EveryCallCase& c, const char* call, int nth) {
    SCOPED_TRACE(std::string(c.what) + ", killed entering " + call + " #" + std::to_string(nth));
    CutBank bank(c.disk, c.folder, c.otherUser);
    if (!bank.mounted() || !bank.fill()) {
        ADD_FAILURE() << bank.why();
        return false;
    }
    const std::string& shared = bank.shared();
    const std::string from = bank.from();
    const std::string to = c.folder ? "Soft Pads" : c.intoAnother ? "Keys/Warm.preset" : "Warm 2.preset";
    const std::string noted = c.intoAnother ? shared + "/Keys" : shared;
    const std::set<std::string> before = entriesUnder(shared);
    std::set<std::string> after;
    for (const std::string& name : before) after.insert(name.starts_with(from) ? to + name.substr(from.size()) : name);
    const uid_t uid = c.otherUser ? zr::test::kOtherUser : 0;
    const zr::test::StopOutcome outcome = zr::test::runKilledAtSystemCall(
        [&] { zr::renameWithoutReplacing((shared + "/" + from).c_str(), (shared + "/" + to).c_str()); }, call, nth,
        uid, zr::test::kSharedGroup);
    EXPECT_NE(outcome, zr::test::StopOutcome::Failed) << "strace could not kill the rename";
    if (outcome != zr::test::StopOutcome::Killed) {
        EXPECT_EQ(entriesUnder(shared), after);
        return false;
    }
    const std::vector<zr::CutMove> cut = settledAs(uid, noted);
    const std::set<std::string> settled = entriesUnder(shared);
    EXPECT_TRUE(settled == before || settled == after) << "a stand-in, a note or a second link is left";
    EXPECT_EQ(bank.heldBy(settled == after ? to : from), bank.heldBefore());
    for (const zr::CutMove& told : cut)
        EXPECT_EQ(told.end, settled == after ? zr::CutMove::End::Whole : zr::CutMove::End::Undone);
    if (!c.otherUser) {
        EXPECT_TRUE(namesIn(recordsFolder()).empty()) << "a record is left";
    }
    EXPECT_TRUE(settledAs(uid, noted).empty()) << "put right twice";
    return true;
}

TEST(RenameWithoutReplacingCut, AKillAtEveryCallLeavesTheStateBeforeOrAfterOnceTheFolderIsLookedAt) {
    using zr::test::FileSystemKind;
    std::string why;
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    const bool standIns = protectedHardLinks();
    const EveryCallCase cases[] = {
        {"a file, by a hard link", FileSystemKind::Fuse, false, false},
        {"a file, by a stand-in", FileSystemKind::Fuse, false, true},
        {"a file into another folder, by a hard link", FileSystemKind::Fuse, false, false, true},
        {"a file into another folder, by a stand-in", FileSystemKind::Fuse, false, true, true},
        {"a folder, onto a claim", FileSystemKind::Fuse, true, false},
        {"a folder, entry by entry", FileSystemKind::Overlay, true, false},
    };
    {
        CutBank probe(FileSystemKind::Fuse, false, false);
        if (!probe.mounted()) GTEST_SKIP() << probe.why();
    }
    for (const EveryCallCase& c : cases) {
        if (c.otherUser && !standIns) continue;
        int kills = 0;
        for (const char* call : kChangingCalls) {
            // Bounded: a rename makes far fewer calls of one kind.
            int nth = 1;
            while (nth < 400 && checkKilledAtCall(c, call, nth) && !HasFailure()) ++nth;
            if (HasFailure()) return;
            kills += nth - 1;
        }
        // Each note, record, making and claim is written and synced.
        EXPECT_GT(kills, 12) << c.what;
        std::printf("%s: killed at %d calls\n", c.what, kills);
    }
    if (!standIns) GTEST_SKIP() << "fs.protected_hardlinks is off: the stand-in case was left out";
}

// Another program takes the new name after the rename found it free and
// before its claim, which then fails with EEXIST; the rename is killed
// just after that, before its note goes (or is not killed at all). The
// next look leaves what the other program put there exactly as it was,
// and the old name keeps everything.
enum class TakenBy : uint8_t { FolderWithEntries, EmptyFolder, File, LookalikeStandIn, SecondLink };

struct TakenName {
    const char* what;
    zr::test::FileSystemKind disk;
    bool folder;
    bool otherUser;
    TakenBy taken;
    // At which note the name is taken: a stand-in's comes after the
    // refused link's.
    int takenAtNote;
    // At a failure never reached, the rename is not killed.
    zr::test::StopPoint at;
};

constexpr int kNeverReached = 9;

// Everything under the folder but notes, with its kind, identity and bytes.
std::map<std::string, std::string> contentsUnder(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const std::string& name : entriesUnder(folder)) {
        if (zr::isMoveNoteName(fs::path(name).filename().string())) continue;
        struct stat info;
        if (::lstat((folder + "/" + name).c_str(), &info) != 0) continue;
        std::string& said = out[name];
        said = std::to_string(info.st_mode) + " " + std::to_string(info.st_ino) + " ";
        if (S_ISREG(info.st_mode)) {
            std::ifstream in(folder + "/" + name, std::ios::binary);
            said.append(std::istreambuf_iterator<char>(in), {});
        }
    }
    return out;
}

void takeName(TakenBy taken, const std::string& from, const std::string& to) {
    const auto write = [](const std::string& path, const char* bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    switch (taken) {
    case TakenBy::FolderWithEntries:
        ::mkdir(to.c_str(), 0755);
        ::mkdir((to + "/inner").c_str(), 0755);
        write(to + "/theirs", "theirs");
        write(to + "/inner/deep", "deep");
        break;
    case TakenBy::EmptyFolder: ::mkdir(to.c_str(), 0755); break;
    case TakenBy::File: write(to, "theirs"); break;
    case TakenBy::LookalikeStandIn:
        // Empty and without permissions, as a stand-in is.
        ::close(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, zr::kStandInMode));
        break;
    case TakenBy::SecondLink: ::link(from.c_str(), to.c_str()); break;
    }
}

void checkTakenName(const TakenName& c) {
    using zr::MoveStep;
    SCOPED_TRACE(std::string(c.what) + ", killed at " + zr::test::nameOf(c.at.step) + " #" + std::to_string(c.at.nth));
    CutBank bank(c.disk, c.folder, c.otherUser);
    if (!bank.mounted()) GTEST_SKIP() << zr::test::nameOf(c.disk) << ": " << bank.why();
    ASSERT_TRUE(bank.fill()) << bank.why();
    const std::string& shared = bank.shared();
    const std::string from = shared + "/" + bank.from();
    const std::string to = shared + "/" + (c.folder ? "Soft Pads" : "Warm 2.preset");
    const std::set<std::string> before = entriesUnder(shared);
    const uid_t uid = c.otherUser ? zr::test::kOtherUser : 0;
    int notes = 0;
    std::map<std::string, std::string> atKill;
    bool noted = false;
    const zr::test::StopOutcome outcome = zr::test::runUntilStopped(
        [&] {
            const bool moved = zr::renameWithoutReplacing(from.c_str(), to.c_str());
            ::_exit(!moved && errno == EEXIST ? 0 : 3);
        },
        c.at, uid, zr::test::kSharedGroup,
        [&] {
            atKill = contentsUnder(shared);
            for (const std::string& name : entriesUnder(shared)) noted = noted || zr::isMoveNoteName(name);
        },
        [&](MoveStep step) {
            if (step == MoveStep::Noted && ++notes == c.takenAtNote) takeName(c.taken, from, to);
        });
    const bool killed = c.at.nth != kNeverReached;
    ASSERT_EQ(outcome, killed ? zr::test::StopOutcome::Killed : zr::test::StopOutcome::Ended)
        << "the rename fails with EEXIST";
    if (killed) {
        EXPECT_TRUE(noted) << "killed before its note went";
        EXPECT_TRUE(atKill.contains(fs::path(to).filename().string())) << "the name was taken";
    }
    const std::map<std::string, std::string> settledFrom = contentsUnder(shared);
    const std::vector<zr::CutMove> cut = settledAs(uid, shared);
    if (killed) {
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_EQ(cut[0].end, zr::CutMove::End::Undone);
        EXPECT_EQ(contentsUnder(shared), atKill);
    } else {
        EXPECT_TRUE(cut.empty());
    }
    EXPECT_EQ(contentsUnder(shared), settledFrom);
    std::set<std::string> expected = before;
    for (const auto& [name, said] : settledFrom) expected.insert(name);
    EXPECT_EQ(entriesUnder(shared), expected) << "no note is left";
    for (const std::string& name : before) EXPECT_TRUE(settledFrom.contains(name)) << name;
    EXPECT_EQ(bank.heldBy(bank.from()), bank.heldBefore());
    EXPECT_TRUE(settledAs(uid, shared).empty()) << "put right twice";
}

TEST(RenameWithoutReplacingCut, ANameTakenBeforeTheClaimIsLeftToItsHolder) {
    using enum zr::test::FileSystemKind;
    using enum TakenBy;
    std::string why;
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    const bool standIns = protectedHardLinks();
    const zr::test::StopPoint killed{zr::MoveStep::Failed, 1}, standInKilled{zr::MoveStep::Failed, 2},
        notKilled{zr::MoveStep::Failed, kNeverReached};
    const TakenName cases[] = {
        {"a folder onto a claim; their folder with entries", Fuse, true, false, FolderWithEntries, 1, killed},
        {"a folder onto a claim; their empty folder", Fuse, true, false, EmptyFolder, 1, killed},
        {"a folder onto a claim; their folder with entries", Fuse, true, false, FolderWithEntries, 1, notKilled},
        {"a folder entry by entry; their folder with entries", Overlay, true, false, FolderWithEntries, 1, killed},
        {"a folder entry by entry; their empty folder", Overlay, true, false, EmptyFolder, 1, killed},
        {"a folder entry by entry; their folder with entries", Overlay, true, false, FolderWithEntries, 1, notKilled},
        {"a file by a hard link; their file", Fuse, false, false, File, 1, killed},
        {"a file by a hard link; their second link to it", Fuse, false, false, SecondLink, 1, killed},
        {"a file by a hard link; their file", Fuse, false, false, File, 1, notKilled},
        {"a file by a stand-in; their file", Fuse, false, true, File, 2, standInKilled},
        {"a file by a stand-in; their empty file of no permissions", Fuse, false, true, LookalikeStandIn, 2, standInKilled},
        {"a file by a stand-in; their file", Fuse, false, true, File, 2, notKilled},
    };
    for (const TakenName& c : cases)
        if (standIns || !c.otherUser) checkTakenName(c);
    if (!standIns) GTEST_SKIP() << "fs.protected_hardlinks is off: the stand-in cases were left out";
}

// A note of the form written before claims were noted, this user's own
// file, with no record of this user's beside it: the look touches nothing,
// the note included, and tells nothing.
TEST(RenameWithoutReplacingCut, ANoteOfTheFirstFormTouchesNothing) {
    struct Case {
        const char* kind;
        const char* from;
        const char* to;
        TakenBy taken;
    };
    for (const Case& c : {Case{"folder", "Pads", "Soft Pads", TakenBy::EmptyFolder},
                          Case{"entries", "Pads", "Soft Pads", TakenBy::EmptyFolder},
                          Case{"claim", "Warm.preset", "Warm 2.preset", TakenBy::LookalikeStandIn},
                          Case{"link", "Warm.preset", "Warm 2.preset", TakenBy::SecondLink}}) {
        SCOPED_TRACE(c.kind);
        TempDir dir;
        if (c.taken == TakenBy::EmptyFolder) dir.write(std::string(c.from) + "/a", "a");
        else dir.write(c.from, "warm");
        takeName(c.taken, dir / c.from, dir / c.to);
        const std::map<std::string, std::string> before = contentsUnder(dir.path());
        struct stat source;
        ASSERT_EQ(::lstat((dir / c.from).c_str(), &source), 0);
        dir.write("." + std::string(c.to) + ".1-0-0-0.moving",
                  std::string("zr move 1\n") + c.kind + "\n" + c.to + "\n" + c.from + "\n" +
                      std::to_string(source.st_dev) + " " + std::to_string(source.st_ino) + "\n");
        EXPECT_TRUE(zr::settleCutMoves(dir.path()).empty());
        EXPECT_EQ(contentsUnder(dir.path()), before);
        EXPECT_EQ(entriesUnder(dir.path()).size(), before.size() + 1) << "the note is kept";
    }
}

// A state folder of the user's own, where its program keeps its records.
std::string stateFolderOf(const TempDir& dir, uid_t uid) {
    const std::string state = dir / ("state-" + std::to_string(uid));
    zr::test::SharedFolders::makeFolder(state, 0700, uid, zr::test::kSharedGroup);
    return state;
}

// The musician's look at each folder with a forged note moves and removes
// nothing, the notes included, and tells nothing: in a sticky folder, where
// the other member cannot remove the musician's entries alone, and in one
// that is not, where it can.
TEST(RenameWithoutReplacingCut, ANoteAnotherMemberForgedMovesAndRemovesNothing) {
    if (!zr::test::canBecomeOtherUsers()) GTEST_SKIP() << "needs root, for two users";
    for (const mode_t mode : {mode_t(03775), mode_t(02775)}) {
        SCOPED_TRACE(mode == 03775 ? "sticky" : "not sticky");
        OpenTempDir dir;
        const std::string shared = dir / "shared";
        ASSERT_TRUE(zr::test::fillSharedPresetFolder(shared, mode));
        ASSERT_EQ(zr::test::plantForgedNotes(shared), "planted");
        for (const zr::test::ForgedNote& note : zr::test::kForgedNotes) {
            SCOPED_TRACE(note.kind);
            struct stat forged {};
            ASSERT_EQ(::lstat((shared + "/" + note.linked).c_str(), &forged), 0);
            EXPECT_EQ(forged.st_uid, zr::test::kMusician) << "the note is the musician's file";
        }
        const auto before = zr::test::SharedFolders::treeOf(shared);
        const std::string state = stateFolderOf(dir, zr::test::kMusician);
        const std::string told = zr::test::runAsUser(zr::test::kMusician, zr::test::kSharedGroup, [&] {
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
            std::string out;
            for (const char* folder : {"", "/Pads"})
                for (const zr::CutMove& cut : zr::settleCutMoves(shared + folder)) out += cut.name + "; ";
            return out;
        });
        EXPECT_EQ(told, "");
        EXPECT_EQ(zr::test::SharedFolders::treeOf(shared), before);
    }
}

// The musician's rename cut short, and another member holding a shared lock
// on its note (readable by the folder's users): the musician's next look
// puts the rename right all the same, note and all. Of a preset renamed by
// a hard link (both names left) and of one by a stand-in (the musician
// here is the other member of the folder, whom the kernel refuses a link
// to root's file).
TEST(RenameWithoutReplacingCut, ALockAnotherUserHoldsOnTheNoteHoldsNothingOff) {
    using zr::MoveStep;
    std::string why;
    if (!zr::test::canBecomeOtherUsers()) GTEST_SKIP() << "needs root, for two users";
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    struct Case {
        const char* what;
        uid_t renamer, holder;
        zr::CutMove::End end;
    };
    const bool standIns = protectedHardLinks();
    using zr::test::kMusician;
    using zr::test::kOtherUser;
    for (const Case& c : {Case{"by a hard link", 0, kOtherUser, zr::CutMove::End::Whole},
                          Case{"by a stand-in", kOtherUser, kMusician, zr::CutMove::End::Undone}}) {
        if (c.renamer != 0 && !standIns) continue;
        SCOPED_TRACE(c.what);
        CutBank bank(zr::test::FileSystemKind::Fuse, false, true);
        if (!bank.mounted()) GTEST_SKIP() << bank.why();
        ASSERT_TRUE(bank.fill()) << bank.why();
        const std::string& shared = bank.shared();
        const zr::test::StopOutcome outcome = zr::test::runUntilStopped(
            [&] {
                ::umask(022);
                zr::renameWithoutReplacing((shared + "/Warm.preset").c_str(), (shared + "/Warm 2.preset").c_str());
            },
            {MoveStep::Claimed, 1}, c.renamer, zr::test::kSharedGroup);
        ASSERT_EQ(outcome, zr::test::StopOutcome::Killed);
        std::string note;
        for (const std::string& name : entriesUnder(shared))
            if (zr::isMoveNoteName(name)) note = shared + "/" + name;
        ASSERT_FALSE(note.empty());
        // Held by a process of the other user until the pipe closes.
        int ready[2], hold[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(hold), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            const gid_t group = zr::test::kSharedGroup;
            ::close(ready[0]);
            ::close(hold[1]);
            const int fd = ::setgroups(1, &group) == 0 && ::setresgid(group, group, group) == 0 &&
                                   ::setresuid(c.holder, c.holder, c.holder) == 0
                               ? ::open(note.c_str(), O_RDONLY | O_CLOEXEC)
                               : -1;
            const char said = fd >= 0 && ::flock(fd, LOCK_SH) == 0 ? 'h' : 'n';
            (void)!::write(ready[1], &said, 1);
            char ignored;
            while (::read(hold[0], &ignored, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        char said = 0;
        EXPECT_EQ(::read(ready[0], &said, 1), 1);
        EXPECT_EQ(said, 'h') << "the other user holds no lock on the note";
        const std::vector<zr::CutMove> cut = settledAs(c.renamer, shared);
        ::close(hold[1]);
        ::close(ready[0]);
        ::waitpid(holder, nullptr, 0);
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_EQ(cut[0].end, c.end);
        const std::string kept = c.end == zr::CutMove::End::Whole ? "Warm 2.preset" : "Warm.preset";
        EXPECT_EQ(entriesUnder(shared), (std::set<std::string>{"Keys", kept}));
        EXPECT_EQ(bank.heldBy(kept), "warm");
    }
}

std::string identityOfPath(const std::string& path) {
    zr::EntryIdentity identity;
    return zr::identityAt(AT_FDCWD, path.c_str(), identity) ? zr::identityText(identity) : "";
}

// A record's text with each identity (a line of its own, or the claim's)
// that `numbers` has given the new one, all in one pass: the new folder
// may have the number the removed file had, and is not renumbered again.
std::string renumbered(std::string_view text, const std::map<std::string, std::string>& numbers) {
    constexpr std::string_view claim = "claimed ";
    std::string out;
    for (size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
        std::string line(text.substr(0, end));
        const size_t at = line.starts_with(claim) ? claim.size() : 0;
        if (const auto found = numbers.find(line.substr(at)); found != numbers.end())
            line.replace(at, std::string::npos, found->second);
        out += line + "\n";
    }
    return out + std::string(text);
}

// A filled bank on FUSE (no birth times, no rename that promises not to
// replace), and a preset rename in it killed once its claim is recorded:
// the file under both names.
class FuseBankCut : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
        bank_.emplace(zr::test::FileSystemKind::Fuse, false, false);
        if (!bank_->mounted()) GTEST_SKIP() << bank_->why();
        ASSERT_TRUE(bank_->fill()) << bank_->why();
    }
    const std::string& shared() const { return bank_->shared(); }
    static void killRenameAt(const std::string& from, const std::string& to, zr::MoveStep step) {
        const zr::test::StopOutcome outcome = zr::test::runUntilStopped(
            [&] { zr::renameWithoutReplacing(from.c_str(), to.c_str()); }, {step, 1});
        ASSERT_EQ(outcome, zr::test::StopOutcome::Killed);
    }
    static void killRenameAtClaim(const std::string& from, const std::string& to) {
        killRenameAt(from, to, zr::MoveStep::Claimed);
    }

    std::optional<CutBank> bank_;
};

// A record acts only on the folder it was written for. On FUSE no birth
// time tells a folder made anew from one that was removed, so a new folder
// may come with the numbers of a removed one whose rename was cut short,
// and entries of the numbers the record gives: here a preset under its
// name and under a second link, as the cut rename had left its own. Only
// the rename's note would show the folder is the one: without it the look
// at the new folder touches nothing in it, says so, and the record goes.
TEST_F(FuseBankCut, ARecordOfARemovedFolderLeavesAFolderWithItsNumbersAlone) {
    const std::string& shared = this->shared();
    killRenameAtClaim(shared + "/Warm.preset", shared + "/Warm 2.preset");
    const std::vector<std::string> records = namesIn(recordsFolder());
    ASSERT_EQ(records.size(), 1u);
    const std::string oldFolder = identityOfPath(shared), oldFile = identityOfPath(shared + "/Warm.preset");
    std::ifstream in(recordsFolder() + "/" + records[0]);
    std::string text(std::istreambuf_iterator<char>(in), {});
    in.close();

    // The folder goes, with the note and the links in it; the new one is
    // given its numbers, and its preset the preset's, as reuse would.
    fs::remove_all(shared);
    const std::string fresh = fs::path(shared).parent_path() / "Fresh";
    ASSERT_EQ(::mkdir(fresh.c_str(), 0755), 0);
    std::ofstream(fresh + "/Warm.preset") << "theirs";
    ASSERT_EQ(::link((fresh + "/Warm.preset").c_str(), (fresh + "/Warm 2.preset").c_str()), 0);
    text = renumbered(
        text, {{oldFolder, identityOfPath(fresh)}, {oldFile, identityOfPath(fresh + "/Warm.preset")}});
    zr::EntryIdentity numbers;
    ASSERT_TRUE(zr::identityAt(AT_FDCWD, fresh.c_str(), numbers));
    ASSERT_EQ(::unlink((recordsFolder() + "/" + records[0]).c_str()), 0);
    const std::string renamed = zr::recordNamePrefix(numbers.device, numbers.inode) + "1-0-0-0.rename";
    std::ofstream(recordsFolder() + "/" + renamed) << text;
    ::chmod((recordsFolder() + "/" + renamed).c_str(), 0600);

    const std::map<std::string, std::string> before = contentsUnder(fresh);
    const std::vector<zr::CutMove> cut = zr::settleCutMoves(fresh);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].end, zr::CutMove::End::Left);
    EXPECT_EQ(contentsUnder(fresh), before);
    EXPECT_TRUE(namesIn(recordsFolder()).empty()) << "the record of the removed folder is kept";
}

// The record as the version before wrote it: "zr rename 1", no folder
// path after the names, and no making line, only the claim once made.
std::string inFirstForm(std::string_view text) {
    std::string out;
    for (int line = 0; !text.empty(); ++line) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view said = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line == 8 || said == "making") continue;
        out += std::string(line == 0 ? "zr rename 1" : said) + "\n";
    }
    return out;
}

// A record the version before left where its rename of a preset by a hard
// link was killed after the link and before its claim line (or after it):
// the file under both names. The next look leaves it under one name, as
// for a record of today's form: the old name goes where both are in the
// bank, the new one where it came from another folder, and only where the
// new name holds the very file the record names; the record and the note
// go with it.
TEST_F(FuseBankCut, ARecordOfTheFormerVersionCutAfterItsLinkLeavesThePresetUnderOneName) {
    using enum zr::MoveStep;
    using enum zr::CutMove::End;
    struct Case {
        const char* what;
        const char* to;
        zr::MoveStep at;
        // Another program's file took the new name: the link had failed.
        bool theirs;
        zr::CutMove::End end;
        std::set<std::string> left;
    };
    const Case cases[] = {
        {"beside it, killed after the link", "Warm 2.preset", Made, false, Whole, {"Keys", "Warm 2.preset"}},
        {"beside it, killed after the claim", "Warm 2.preset", Claimed, false, Whole, {"Keys", "Warm 2.preset"}},
        {"into another folder, killed after the link", "Keys/Warm.preset", Made, false, Undone, {"Keys", "Warm.preset"}},
        {"beside it, their file under the new name", "Warm 2.preset", Made, true, Undone,
         {"Keys", "Warm.preset", "Warm 2.preset"}},
    };
    const std::string& shared = this->shared();
    const std::string from = shared + "/Warm.preset";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string to = shared + "/" + c.to;
        killRenameAt(from, to, c.at);
        if (c.theirs) {
            ASSERT_EQ(::unlink(to.c_str()), 0);
            std::ofstream(to) << "theirs";
        }
        const std::vector<std::string> records = namesIn(recordsFolder());
        ASSERT_EQ(records.size(), 1u);
        const std::string record = recordsFolder() + "/" + records[0];
        std::ifstream in(record);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        in.close();
        std::ofstream(record, std::ios::trunc) << inFirstForm(text);

        const std::string noted = fs::path(to).parent_path();
        const std::vector<zr::CutMove> cut = zr::settleCutMoves(noted);
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_EQ(cut[0].end, c.end);
        EXPECT_EQ(entriesUnder(shared), c.left) << "a second link or a note is left";
        const std::string held = c.end == Whole ? c.to : "Warm.preset";
        EXPECT_EQ(bank_->heldBy(held), "warm");
        if (c.theirs) {
            EXPECT_EQ(bank_->heldBy(c.to), "theirs");
        }
        EXPECT_TRUE(namesIn(recordsFolder()).empty()) << "the record is kept";
        EXPECT_TRUE(zr::settleCutMoves(noted).empty()) << "put right twice";
        if (c.theirs) ::unlink(to.c_str());
        if (held != "Warm.preset") {
            ASSERT_EQ(::rename((shared + "/" + held).c_str(), from.c_str()), 0);
        }
    }
}

// A record stays while its folder does, for that folder's next look, and
// goes at the next look at the records once the folder was removed (the
// records of the other cut rename, whose folder is there, stay).
TEST_F(FuseBankCut, RecordsOfFoldersThatWentGoAtTheNextLook) {
    const std::string& shared = this->shared();
    const std::string kept = shared + "/Keys", gone = shared + "/Gone";
    ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
    for (const std::string& folder : {kept, gone}) {
        std::ofstream(folder + "/Lead.preset") << "lead";
        killRenameAtClaim(folder + "/Lead.preset", folder + "/Lead 2.preset");
    }
    zr::EntryIdentity keys;
    ASSERT_TRUE(zr::identityAt(AT_FDCWD, kept.c_str(), keys));
    EXPECT_EQ(zr::recordedFolders().size(), 2u);
    fs::remove_all(gone);
    EXPECT_EQ(zr::recordedFolders(), (std::vector<zr::FolderNumbers>{{keys.device, keys.inode}}));
    ASSERT_EQ(namesIn(recordsFolder()).size(), 1u);
    EXPECT_TRUE(namesIn(recordsFolder())[0].starts_with(zr::recordNamePrefix(keys.device, keys.inode)));
    const std::vector<zr::CutMove> cut = zr::settleCutMoves(kept);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].end, zr::CutMove::End::Whole);
    EXPECT_EQ(entriesUnder(kept), (std::set<std::string>{"Lead 2.preset"}));
}

// A rename killed before it made its record leaves its note under the
// pending name, and no record backs it: the next look removes it, and
// nothing that is more than such a note: not another user's, not one a
// running rename holds or whose record it holds, not a file of the user's
// own given such a name, not a second link.
TEST(RenameWithoutReplacingCut, ALeftoverNoteOfTheUsersOwnGoesAndNothingElse) {
    TempDir dir;
    const zr::test::ScopedVariable state("XDG_STATE_HOME", dir / "state"), runtime("XDG_RUNTIME_DIR", dir / "none");
    const std::string bank = dir / "bank";
    dir.write("bank/Warm.preset", "warm");
    const std::string noteText = "zr move 3\nlink\nWarm 2.preset\nWarm.preset\n1 2\n";
    struct Note {
        const char* name;
        std::string text;
        bool goes;
    };
    const Note notes[] = {
        {".Warm 2.preset.1f-0-abc-0.noting", "", true},
        {".Warm 3.preset.1f-1-abc-0.noting", noteText, true},
        {".Soft.1f-2-abc-0.noting", "", false},          // held by a running rename
        {".Keys.1f-3-abc-0.noting", "", false},          // another user's
        {".Pads.1f-4-abc-0.noting", "preset bytes", false}, // the user's own file
        {".Lead.1f-5-abc-0.noting", "", false},          // its record is held
        {".Bass.1f-6-abc-0.noting", "", false},          // a second link
        {".Warm 4.preset.1f-7-abc-0.moving", noteText, false}, // under its own name
    };
    for (const Note& note : notes) dir.write("bank/" + std::string(note.name), note.text);
    const int held = ::open((bank + "/" + notes[2].name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const bool twoUsers = zr::test::canBecomeOtherUsers();
    if (twoUsers) {
        ASSERT_EQ(::chown((bank + "/" + notes[3].name).c_str(), zr::test::kOtherUser, zr::test::kSharedGroup), 0);
    }
    ASSERT_EQ(::link((bank + "/" + notes[6].name).c_str(), (bank + "/bass").c_str()), 0);
    const zr::FolderHandle records = zr::recordFolderForWriting();
    ASSERT_TRUE(records.isOpen());
    zr::EntryIdentity folder;
    ASSERT_TRUE(zr::identityAt(AT_FDCWD, bank.c_str(), folder));
    const std::string record = recordsFolder() + "/" + zr::recordNamePrefix(folder.device, folder.inode) + "1f-5-abc-0.rename";
    std::ofstream(record) << "zr rename 2\n";
    const int recordHeld = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(recordHeld, LOCK_EX), 0);

    EXPECT_TRUE(zr::settleCutMoves(bank).empty());
    std::set<std::string> expected{"Warm.preset", "bass"};
    for (const Note& note : notes)
        if (!note.goes) expected.insert(note.name);
    EXPECT_EQ(entriesUnder(bank), expected);
    EXPECT_EQ(dir.read("bank/Warm.preset"), "warm");
    EXPECT_TRUE(fs::exists(record));
    ::close(held);
    ::close(recordHeld);
    if (!twoUsers) GTEST_SKIP() << "not root: another user's note was not tried";
}

// The state folder's disk is full: the rename keeps its record in the
// runtime folder, and one cut short there is put right by the next look.
// Where the runtime folder is another user's too, the rename is refused,
// nothing moves, and the words name each folder and why.
TEST_F(FuseBankCut, ARecordTheStateFolderCannotTakeGoesToTheRuntimeFolder) {
    const std::string& shared = this->shared();
    TempDir dir;
    zr::test::ScopedTmpfs full(dir / "full", "64k");
    if (!full.mounted()) GTEST_SKIP() << "no tmpfs of the test's own";
    fs::create_directories(full / "zr/renames");
    ::chmod((full / "zr").c_str(), 0700);
    ::chmod((full / "zr/renames").c_str(), 0700);
    {
        std::ofstream fill(full / "fill", std::ios::binary);
        const std::string block(4096, 'x');
        while (fill.write(block.data(), std::streamsize(block.size())) && fill.flush()) {
        }
    }
    fs::create_directories(dir / "runtime");
    ::chmod((dir / "runtime").c_str(), 0700);
    const zr::test::ScopedVariable state("XDG_STATE_HOME", full.path()), runtime("XDG_RUNTIME_DIR", dir / "runtime");
    const std::string from = shared + "/Warm.preset", to = shared + "/Warm 2.preset";

    killRenameAtClaim(from, to);
    EXPECT_TRUE(namesIn(full / "zr/renames").empty());
    EXPECT_EQ(namesIn(dir / "runtime/zr-renames").size(), 1u);
    const std::vector<zr::CutMove> cut = zr::settleCutMoves(shared);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].end, zr::CutMove::End::Whole);
    EXPECT_EQ(entriesUnder(shared), (std::set<std::string>{"Keys", "Warm 2.preset"}));
    EXPECT_TRUE(namesIn(dir / "runtime/zr-renames").empty());

    // Without a runtime folder, its stand-in under /tmp held by another
    // user (in a /tmp of the child's own, the test's folders bound back).
    if (!zr::test::canBecomeOtherUsers()) GTEST_SKIP() << "needs root, for another user's folder";
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string said = zr::test::runAsUser(0, 0, [&] {
        // Through a folder of the child's own outside /tmp: a bind takes
        // only mounts of the child's namespace.
        const std::string keep[] = {dir.path(), fs::path(shared).parent_path().parent_path()};
        const std::string runtimeStandIn = "/tmp/zr-runtime-" + std::to_string(::geteuid());
        const auto bind = [](const std::string& from, const std::string& to) {
            std::error_code ignored;
            fs::create_directories(to, ignored);
            return ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
        };
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/mnt", "tmpfs", 0, "mode=0700") != 0 || !bind(keep[0], "/mnt/0") || !bind(keep[1], "/mnt/1") ||
            ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0 || !bind("/mnt/0", keep[0]) || !bind("/mnt/1", keep[1]))
            return std::string("no /tmp of its own");
        if (::mkdir(runtimeStandIn.c_str(), 0700) != 0 ||
            ::chown(runtimeStandIn.c_str(), zr::test::kOtherUser, zr::test::kSharedGroup) != 0)
            return std::string("no folders bound back");
        errno = 0;
        const bool moved = zr::renameWithoutReplacing((shared + "/Warm 2.preset").c_str(), from.c_str());
        return std::string(moved ? "moved" : std::strerror(errno)) + "\n" + zr::recordRefusal();
    });
    EXPECT_EQ(said, std::string(std::strerror(ENOSPC)) + "\nno folder could keep the rename's record: " + full.path() +
                        "/zr/renames: " + std::strerror(ENOSPC) + "; /tmp/zr-runtime-0: another user's folder");
    EXPECT_EQ(entriesUnder(shared), (std::set<std::string>{"Keys", "Warm 2.preset"}));
}

// Where neither the state nor the runtime folder can take a record, the
// words a caller shows name both and why; the next failure for another
// reason gives the system's words again.
TEST_F(FuseBankCut, ARefusedRecordIsWhatTheFailureSays) {
    const std::string& shared = this->shared();
    TempDir dir;
    zr::test::ScopedTmpfs full(dir / "full", "64k");
    if (!full.mounted()) GTEST_SKIP() << "no tmpfs of the test's own";
    {
        std::ofstream fill(full / "fill", std::ios::binary);
        const std::string block(4096, 'x');
        while (fill.write(block.data(), std::streamsize(block.size())) && fill.flush()) {
        }
    }
    const zr::test::ScopedVariable state("XDG_STATE_HOME", full.path()), runtime("XDG_RUNTIME_DIR", full.path());
    const std::string from = shared + "/Warm.preset";

    errno = 0;
    ASSERT_FALSE(zr::renameWithoutReplacing(from.c_str(), (shared + "/Warm 2.preset").c_str()));
    const std::string said = zr::renameFailureText(errno);
    EXPECT_NE(said.find(full.path() + "/zr/renames: "), std::string::npos) << said;
    EXPECT_NE(said.find(full.path() + "/zr-renames: "), std::string::npos) << said;
    EXPECT_EQ(entriesUnder(shared), (std::set<std::string>{"Keys", "Warm.preset"}));

    errno = 0;
    ASSERT_FALSE(zr::renameWithoutReplacing(from.c_str(), (shared + "/Keys").c_str()));
    EXPECT_EQ(zr::renameFailureText(errno), std::strerror(EEXIST));
}

INSTANTIATE_TEST_SUITE_P(, RenameWithoutReplacingOn,
                         testing::Values(zr::test::FileSystemKind::Tmpfs, zr::test::FileSystemKind::Overlay,
                                         zr::test::FileSystemKind::Fuse),
                         [](const testing::TestParamInfo<zr::test::FileSystemKind>& info) {
                             return std::string(zr::test::nameOf(info.param));
                         });

} // namespace
