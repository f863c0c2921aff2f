#include "driver_fixture.h"
#include "zr/devtools/testing/gui_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The driver's files on a real file system: modes, owners, links, FIFOs,
// a shared sticky folder like /tmp, and other users played by setting a
// file's owner (root only) or by a child process that runs as one.

namespace zr::test {
namespace {

// Two users who are not this one; they need no account.
constexpr uid_t kOtherUser = 4242, kThirdUser = 4243;

bool onDisk(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The names in folder.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What body returns, run in a child process as the user uid (which needs
// root); "setuid failed" when the child could not become that user.
std::string runAsUser(uid_t uid, const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const bool becameUser = ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
        const std::string out = becameUser ? body() : "setuid failed";
        const ssize_t written = ::write(fds[1], out.data(), out.size());
        ::_exit(written == ssize_t(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof(buffer))) > 0;) out.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

// The driver with its files in a folder that, like /tmp, everyone may
// write to but only owners may rename or delete in.
class GUIDriverFilesTest : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        std::string name = tempPath("shared-XXXXXX");
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        shared = name;
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        cmd = shared + "/cmd.txt";
        resp = shared + "/resp.txt";
        driver.start(cmd.c_str(), resp.c_str());
        // On the context's logger, which the fixture has just made.
        warnings = std::make_unique<LoggedWarnings>();
    }
    void TearDown() override {
        warnings.reset();
        driver.stop();
        std::filesystem::remove_all(shared);
        DriverFixture::TearDown();
    }
    // Puts the command file in place as an outside program would.
    void place(const std::string& text, mode_t mode = 0600) {
        const std::string temp = shared + "/cmd.new";
        writeText(temp, text);
        ASSERT_EQ(::chmod(temp.c_str(), mode), 0);
        ASSERT_EQ(::rename(temp.c_str(), cmd.c_str()), 0);
    }
    static bool root() { return ::geteuid() == 0; }

    std::string shared;
    std::unique_ptr<LoggedWarnings> warnings;
};

// What is not a command file of this user's own is not read, not answered
// and not deleted; the warning comes once, however many frames pass.
TEST_F(GUIDriverFilesTest, CommandFilesOfTheWrongKindAreLeftAlone) {
    const std::string elsewhere = shared + "/elsewhere.txt";
    writeText(elsewhere, "WAIT 7\n");
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* warning;
        bool needsRoot;
    };
    const Case cases[] = {
        {"an empty file", [&] { place(""); }, nullptr, false},
        {"a link", [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), cmd.c_str()), 0); },
         "ignored: cannot open it: Too many levels of symbolic links", false},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(cmd.c_str(), 0600), 0); }, "ignored: not a regular file", false},
        {"a folder", [&] { ASSERT_EQ(::mkdir(cmd.c_str(), 0700), 0); }, "ignored: not a regular file", false},
        {"another user's file",
         [&] {
             place("WAIT 7\n");
             ASSERT_EQ(::chown(cmd.c_str(), kOtherUser, kOtherUser), 0);
         },
         "ignored: it belongs to user 4242", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root()) continue;
        warnings->lines.clear();
        c.make();
        for (int frame = 0; frame < 3; ++frame) driver.onFrame();
        EXPECT_TRUE(onDisk(cmd)) << "left in place";
        EXPECT_FALSE(onDisk(resp)) << "not answered";
        EXPECT_EQ(driver.getWaitFrames(), 0) << "not run";
        if (c.warning != nullptr) {
            EXPECT_EQ(warnings->lines.size(), 1u) << warnings->joined();
            EXPECT_EQ(warnings->count(cmd + " " + c.warning), 1u) << warnings->joined();
        } else {
            EXPECT_TRUE(warnings->lines.empty()) << warnings->joined();
        }
        std::filesystem::remove_all(cmd);
    }
    EXPECT_EQ(readFile(elsewhere), "WAIT 7\n") << "the link's target is untouched";
}

// A file of this user that others could have written, or one that asks for
// too much work, is taken and answered with an error, under its request
// number, and none of it runs. At the limits it runs.
TEST_F(GUIDriverFilesTest, RefusedCommandFilesAreAnsweredAndNotRun) {
    const auto lines = [](int count, const char* line) {
        std::string text;
        for (int i = 0; i < count; ++i) text += line;
        return text;
    };
    const std::string head = "#req 5\nWAIT 7\n";
    const std::string fullSize = head + std::string(size_t(GUIDriver::kMaxCommandFileSize) - head.size(), '\n');
    struct Case {
        const char* what;
        std::string text;
        mode_t mode;
        off_t sparseSize;
        const char* answer;
    };
    const Case cases[] = {
        {"group may write", head, 0620, 0, "#req 5\nERROR command file is writable by group or others (mode 0620); not run\n"},
        {"others may write", head, 0602, 0, "#req 5\nERROR command file is writable by group or others (mode 0602); not run\n"},
        {"a byte too large", head, 0600, off_t(GUIDriver::kMaxCommandFileSize) + 1,
         "#req 5\nERROR command file too large: 1048577 bytes (at most 1048576)\n"},
        {"2 GiB", head, 0600, off_t(0x7FFFFFFE),
         "#req 5\nERROR command file too large: 2147483646 bytes (at most 1048576)\n"},
        // The lines after WAIT never run, but they count.
        {"a command too many", head + lines(1000, "NOPE\n"), 0600, 0,
         "#req 5\nERROR command file holds 1001 commands (at most 1000); not run\n"},
        {"as large as allowed", fullSize, 0600, 0, "#req 5\nOK\n"},
        {"as many commands as allowed, and blank lines that run nothing",
         head + lines(999, "NOPE\n") + lines(5, " \t\n"), 0600, 0, "#req 5\nOK\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(resp.c_str());
        warnings->lines.clear();
        place(c.text, c.mode);
        // Sparse, so a large file costs no disk.
        if (c.sparseSize > 0) {
            ASSERT_EQ(::truncate(cmd.c_str(), c.sparseSize), 0);
        }
        driver.onFrame();
        EXPECT_FALSE(onDisk(cmd)) << "taken";
        EXPECT_EQ(readFile(resp), c.answer);
        const bool ran = std::string(c.answer).find("OK") != std::string::npos;
        EXPECT_EQ(driver.getWaitFrames(), ran ? 7 : 0);
        EXPECT_EQ(warnings->count(cmd), ran ? 0u : 1u) << warnings->joined();
        while (driver.getWaitFrames() > 0) driver.onFrame();
    }
}

// Root may replace anyone's file in a sticky folder: an answer that
// another user put there first is replaced, never read back or written
// through, and their file of the temporary name is left as it was.
TEST_F(GUIDriverFilesTest, AnotherUsersAnswerIsReplacedNotRead) {
    if (!root()) GTEST_SKIP() << "giving files to another user needs root";
    writeText(resp, "#req 1\nOK forged\n");
    writeText(resp + ".tmp", "theirs");
    for (const std::string& path : {resp, resp + ".tmp"})
        ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::link(resp.c_str(), (shared + "/alias").c_str()), 0);
    place("#req 1\nNOPE\n");
    driver.onFrame();
    EXPECT_EQ(readFile(resp), "#req 1\nERROR unknown command: NOPE\n");
    struct stat st;
    ASSERT_EQ(::lstat(resp.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(shared + "/alias"), "#req 1\nOK forged\n") << "their file was not written through";
    EXPECT_EQ(readFile(resp + ".tmp"), "theirs");
    ASSERT_EQ(::lstat((resp + ".tmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_TRUE(warnings->lines.empty()) << warnings->joined();
}

// A driver run by one user, whose answer file another user made first: the
// stale answer cannot be removed nor replaced, and both are logged with the
// path and the reason. A file of the temporary name does not stop it.
TEST_F(GUIDriverFilesTest, AnswerThatCannotReplaceAnotherUsersIsLogged) {
    if (!root()) GTEST_SKIP() << "playing two other users needs root";
    writeText(resp, "#req 1\nOK forged\n");
    writeText(resp + ".tmp", "theirs");
    for (const std::string& path : {resp, resp + ".tmp"})
        ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
    const std::string logged = runAsUser(kThirdUser, [&] {
        GUIDriver other;
        other.start(cmd.c_str(), resp.c_str());
        other.writeResponse("OK");
        return warnings->joined();
    });
    EXPECT_NE(logged.find("GUI driver: stale file " + resp + " not removed: Operation not permitted\n"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("GUI driver: answer not written: cannot replace " + resp + ": Operation not permitted\n"),
              std::string::npos)
        << logged;
    EXPECT_EQ(readFile(resp + ".tmp"), "theirs");
    EXPECT_EQ(namesIn(shared), (std::vector<std::string>{"resp.txt", "resp.txt.tmp"})) << "no file of its own left";
}

// Answers that cannot be written are logged with the path and the reason;
// the command still counts as answered and nothing is left behind.
TEST_F(GUIDriverFilesTest, AnswersThatCannotBeWrittenAreLogged) {
    const std::string folder = shared + "/answers";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    struct Case {
        std::string resp;
        std::function<void(const std::string&)> make;
        std::string warning;
    };
    const Case cases[] = {
        {folder + "/missing/resp.txt", [](const std::string&) {},
         "GUI driver: answer not written: cannot create a file beside " + folder +
             "/missing/resp.txt: No such file or directory"},
        {folder + "/busy",
         [](const std::string& path) {
             ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
             writeText(path + "/inside", "x");
         },
         "GUI driver: answer not written: cannot replace " + folder + "/busy: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resp);
        c.make(c.resp);
        driver.start(cmd.c_str(), c.resp.c_str());
        warnings->lines.clear();
        const uint64_t before = driver.getResponseCount();
        place("NOPE\n");
        driver.onFrame();
        EXPECT_EQ(driver.getResponseCount(), before + 1);
        EXPECT_EQ(warnings->lines, std::vector<std::string>{c.warning});
    }
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"busy"}) << "no temporary file left";
}

} // namespace
} // namespace zr::test
