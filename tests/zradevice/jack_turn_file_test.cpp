#include "zradevice/jack_clients.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The lock file through which our processes take turns at JACK client
// opens lives in the user's own runtime folder, and a name planted there
// or a folder that others may enter is not used: no turn is taken through
// it, at once, and the log says so.

namespace zr {
namespace {

std::mutex gLinesMutex;
std::vector<std::string> gLines;

void keepLine(bool, char const* line) {
    std::lock_guard lock(gLinesMutex);
    gLines.emplace_back(line);
}

int linesWith(std::string const& part) {
    std::lock_guard lock(gLinesMutex);
    int count = 0;
    for (std::string const& line : gLines) count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

class JackTurnFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zrtest-turn-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        runtime = base + "/runtime";
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        char const* was = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime = was != nullptr;
        if (hadRuntime) oldRuntime = was;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setJackMessageSink(&keepLine);
        // A turn taken through a sound file: the next refusal is said again.
        JackMachineTurn good;
        EXPECT_TRUE(good.isHeld());
        good.release();
        std::filesystem::remove(lockPath());
        std::lock_guard lock(gLinesMutex);
        gLines.clear();
    }
    void TearDown() override {
        setJackMessageSink(nullptr);
        if (hadRuntime) setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
    std::string lockPath() const { return runtime + "/zr-jack-clients.lock"; }

    std::string base, runtime, oldRuntime;
    bool hadRuntime = false;
};

TEST_F(JackTurnFile, LivesInTheRuntimeFolderAsThisUsersOwnPrivateFile) {
    EXPECT_EQ(jackTurnPath(), lockPath());
    JackMachineTurn turn;
    ASSERT_TRUE(turn.isHeld());
    struct stat info {};
    ASSERT_EQ(lstat(lockPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, getuid());
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int const other = open(lockPath().c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the turn is a lock on that file";
    close(other);
    EXPECT_EQ(linesWith("JACK:"), 0);
}

TEST_F(JackTurnFile, WithoutARuntimeFolderAPrivateFolderOfTheUsersIsMade) {
    unsetenv("XDG_RUNTIME_DIR");
    std::string const folder = "/tmp/zr-runtime-" + std::to_string(getuid());
    EXPECT_EQ(jackTurnPath(), folder + "/zr-jack-clients.lock");
    // The machine's own turn, which other programs' clients may hold for a
    // while: tried again until taken (a minute at most).
    std::optional<JackMachineTurn> turn;
    auto const until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    do turn.emplace();
    while (!turn->isHeld() && std::chrono::steady_clock::now() < until);
    EXPECT_TRUE(turn->isHeld());
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, getuid());
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

// What another local user may have put in place of the file or the folder.
struct Planted {
    char const* what;
    char const* said;
    // Plants it; false when this machine cannot (not root).
    bool (*plant)(std::string const& runtime, std::string const& lock, std::string const& base);
};

Planted const kPlanted[] = {
    {"a link to another file", "cannot be opened",
     [](std::string const&, std::string const& lock, std::string const& base) {
         return symlink((base + "/target").c_str(), lock.c_str()) == 0;
     }},
    {"a file anyone may open", "is not this user's own private file",
     [](std::string const&, std::string const& lock, std::string const&) {
         int const fd = open(lock.c_str(), O_RDWR | O_CREAT, 0666);
         return fd >= 0 && fchmod(fd, 0666) == 0 && close(fd) == 0;
     }},
    {"a file of another user", "is not this user's own private file",
     [](std::string const&, std::string const& lock, std::string const&) {
         int const fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
         return fd >= 0 && fchown(fd, 65534, 65534) == 0 && close(fd) == 0;
     }},
    {"a runtime folder others may enter", "no runtime folder",
     [](std::string const& runtime, std::string const&, std::string const&) {
         return chmod(runtime.c_str(), 0755) == 0;
     }},
    {"a runtime folder that is a link", "no runtime folder",
     [](std::string const& runtime, std::string const&, std::string const& base) {
         return rename(runtime.c_str(), (base + "/real").c_str()) == 0 &&
                symlink((base + "/real").c_str(), runtime.c_str()) == 0;
     }},
};

std::atomic<int> gTurnClockReadings{0};

int64_t countedTurnClock() { return gTurnClockReadings.fetch_add(1); }

TEST_F(JackTurnFile, APlantedFileOrFolderIsNotUsedAndTheLogSaysSoOnce) {
    for (Planted const& planted : kPlanted) {
        SCOPED_TRACE(planted.what);
        TearDown();
        SetUp();
        if (!planted.plant(runtime, lockPath(), base)) {
            ADD_FAILURE() << "could not plant it (the test runs as root, as CI does)";
            continue;
        }
        // The waits for the turn read the clock: none reads it here.
        gTurnClockReadings.store(0);
        setJackTurnClock(&countedTurnClock);
        for (int i = 0; i < 3; ++i) {
            JackMachineTurn turn;
            EXPECT_FALSE(turn.isHeld());
        }
        setJackTurnClock(nullptr);
        EXPECT_EQ(gTurnClockReadings.load(), 0) << "not waited on";
        EXPECT_EQ(linesWith(planted.said), 1) << "said once";
        struct stat info {};
        EXPECT_NE(lstat((base + "/target").c_str(), &info), 0) << "nothing made through a link";
    }
}

} // namespace
} // namespace zr
