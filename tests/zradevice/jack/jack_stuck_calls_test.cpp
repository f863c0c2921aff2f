#include "jack_server.h"
#include "zradevice/jack_clients.h"
#include "zradevice/jack_server_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <signal.h>
#include <string>
#include <sched.h>
#include <sstream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Calls into libjack that do not come back, as libjack was seen to hang
// inside jack_client_close, and a process of ours that keeps the JACK
// clients' turn: the caller is let go in bounded time and says so, the
// turn is not kept from the others, and the next server is reached.

namespace zr {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether the process holds the clients' turn, as the kernel's lock table
// says: waiting for the turn would also count other processes' turns.
bool turnHeldBy(pid_t pid) {
    struct stat file {};
    std::string const path = "/dev/shm/zr-jack-clients-" + std::to_string(getuid()) + ".lock";
    if (stat(path.c_str(), &file) != 0) return false;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long holder = 0;
        if (!(fields >> number >> kind >> mode >> access >> holder >> device)) continue;
        std::string::size_type const colon = device.rfind(':');
        if (kind == "FLOCK" && holder == pid && colon != std::string::npos &&
            std::stoull(device.substr(colon + 1)) == file.st_ino)
            return true;
    }
    return false;
}

// The test's process and the servers it starts get a /dev/shm of their own:
// a turn kept or held here on purpose holds up no other program of the
// machine. Made once, before libjack has seen the machine's (it keeps what
// it found there), as in the process CTest gives each test.
bool privateShm() {
    static bool const made = zrtest::JackServer::named() == 0 && unshare(CLONE_NEWNS) == 0 &&
                             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=1g") == 0;
    return made;
}

class JackStuckCalls : public ::testing::Test {
protected:
    void SetUp() override {
        if (!privateShm()) GTEST_SKIP() << "needs a process of its own, as CTest runs it, and root";
        char pattern[] = "/tmp/zrtest-stuck-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        hold = std::make_unique<zrtest::CloseHold>(folder);
        const std::string env = hold->env();
        setenv(env.substr(0, env.find('=')).c_str(), env.substr(env.find('=') + 1).c_str(), 1);
        callsBefore = jackCallsInLibjack();
        setJackMessageSink(&zrtest::HeardJackLines::sink);
        zrtest::HeardJackLines::get().take();
    }
    void TearDown() override {
        setJackMessageSink(nullptr);
        unsetenv("ZRTEST_JACK_CLOSE_HOLD");
        hold.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    // How many lines heard so far hold `part`.
    static int heard(char const* part) { return zrtest::HeardJackLines::get().count(part); }

    std::string folder;
    std::unique_ptr<zrtest::CloseHold> hold;
    int callsBefore = 0; // calls an earlier test left inside libjack
};

// A client that, like the program's, tells the clients' list when its
// server goes away.
jack_client_t* openNotingClient(char const* base) {
    jack_client_t* client = zrtest::openTestClient(base);
    if (client != nullptr) jack_on_shutdown(client, [](void*) { noteJackServerGone(); }, nullptr);
    return client != nullptr && jack_activate(client) == 0 ? client : nullptr;
}

TEST_F(JackStuckCalls, ACloseThatNeverReturnsIsGivenUpInTimeAndKeepsNeitherTheTurnNorItsPlace) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    jack_client_t* stuck = openNotingClient("stuck");
    jack_client_t* other = openNotingClient("other");
    ASSERT_NE(stuck, nullptr);
    ASSERT_NE(other, nullptr);

    hold->arm(-1);
    auto returned = std::make_shared<std::atomic<double>>(-1.0);
    auto const start = Clock::now();
    // On a thread of the test's: without a bound, the close never returns.
    std::thread([stuck, returned, start] {
        closeJackClient(stuck);
        returned->store(secondsSince(start));
    }).detach();
    ASSERT_TRUE(hold->allTaken()) << "the close reached libjack";
    ASSERT_TRUE(zrtest::eventually([] { return !turnHeldBy(getpid()); })) << "the turn is let go";
    double const letGo = secondsSince(start);
    EXPECT_LT(returned->load(), 0.0) << "while the close is still held";
    EXPECT_LT(letGo, kJackTurnHoldMs / 1000.0 + 0.3);

    ASSERT_TRUE(zrtest::eventually([&] { return returned->load() >= 0; })) << "the close returns";
    EXPECT_GE(returned->load(), kJackCloseWaitMs / 1000.0 - 0.05);
    EXPECT_LT(returned->load(), kJackCloseWaitMs / 1000.0 + 1.0);
    EXPECT_EQ(jackCallsInLibjack(), callsBefore + 1) << "the close is still inside libjack";
    EXPECT_EQ(heard("I JACK: a client did not close within 2 s; it is left behind"), 1);

    // The client given up is no longer counted: once the other is closed,
    // a client opens on the next server.
    server.stop();
    ASSERT_TRUE(zrtest::eventually([] { return jackServerGone(); }));
    zrtest::closeTestClient(other);
    EXPECT_FALSE(jackServerGone());
    ASSERT_TRUE(server.start());
    jack_client_t* next = zrtest::openTestClient("next");
    EXPECT_NE(next, nullptr);
    zrtest::closeTestClient(next);
}

// A server that takes the connection and never answers: libjack's open
// then waits for ever.
class SilentServer {
public:
    SilentServer() {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", jackServerSocketPath().c_str());
        listening = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                    listen(fd, 8) == 0;
    }
    ~SilentServer() { end(); }
    bool isListening() const { return listening; }
    // Opens waiting on it fail now.
    void end() {
        if (fd >= 0) close(fd);
        fd = -1;
        unlink(jackServerSocketPath().c_str());
    }

private:
    int fd = -1;
    bool listening = false;
};

TEST_F(JackStuckCalls, AnOpenThatNeverReturnsIsGivenUpInTimeAndNoOtherOpenWaitsBehindIt) {
    zrtest::JackServer server; // names the server; the silent one takes its place
    SilentServer silent;
    ASSERT_TRUE(silent.isListening());
    auto returned = std::make_shared<std::atomic<double>>(-1.0);
    auto const start = Clock::now();
    // On a thread of the test's: without a bound, the open never returns.
    std::thread([returned, start, name = zrtest::uniqueName("first")] {
        EXPECT_EQ(openJackClient(name.c_str()), nullptr);
        returned->store(secondsSince(start));
    }).detach();
    bool const came = zrtest::eventually([&] { return returned->load() >= 0; });
    if (!came) silent.end(); // lets it go, so that the test can end
    ASSERT_TRUE(came) << "the open returns though the server never answers";
    EXPECT_GE(returned->load(), kJackOpenWaitMs / 1000.0 - 0.05);
    EXPECT_LT(returned->load(), kJackOpenWaitMs / 1000.0 + 1.0);
    EXPECT_EQ(heard("did not end within 4 s; given up"), 1);
    EXPECT_EQ(jackCallsInLibjack(), callsBefore + 1);

    for (int i = 0; i < 3; ++i) {
        auto const again = Clock::now();
        EXPECT_EQ(openJackClient(zrtest::uniqueName("again").c_str()), nullptr);
        EXPECT_LT(secondsSince(again), 0.2) << "refused at once while the first is inside libjack";
    }
    EXPECT_EQ(heard("no client opens until it returns"), 1) << "said once";

    silent.end();
    ASSERT_TRUE(zrtest::eventually([&] { return jackCallsInLibjack() == callsBefore; }))
        << "the first open came back";
    ASSERT_TRUE(server.start());
    jack_client_t* client = openJackClient(zrtest::uniqueName("live").c_str());
    EXPECT_NE(client, nullptr) << "opens are tried again";
    closeJackClient(client);
}

// Another process that takes the clients' turn and keeps it, as one stuck
// inside libjack with the old clients' list did.
class TurnKeeper {
public:
    TurnKeeper() {
        int ready[2];
        if (pipe(ready) != 0) return;
        child = fork();
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::string const path = "/dev/shm/zr-jack-clients-" + std::to_string(getuid()) + ".lock";
            int const fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            char const held = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
            if (write(ready[1], &held, 1) != 1) _exit(1);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char held = 0;
        keeping = child > 0 && read(ready[0], &held, 1) == 1 && held == 1;
        close(ready[0]);
    }
    ~TurnKeeper() { end(); }
    bool isKeeping() const { return keeping; }
    void end() {
        if (child <= 0) return;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = -1;
    }

private:
    pid_t child = -1;
    bool keeping = false;
};

TEST_F(JackStuckCalls, AProcessKeepingTheTurnHoldsUpOnlyTheFirstWaitAndThatWaitSaysSo) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    TurnKeeper keeper;
    ASSERT_TRUE(keeper.isKeeping());

    auto const start = Clock::now();
    jack_client_t* client = zrtest::openTestClient("waiter");
    double const firstWait = secondsSince(start);
    EXPECT_NE(client, nullptr) << "the open goes on without the turn";
    EXPECT_GE(firstWait, JackMachineTurn::kTurnWaitMs / 1000.0 - 0.05);
    EXPECT_LT(firstWait, JackMachineTurn::kTurnWaitMs / 1000.0 + 1.0);
    EXPECT_EQ(heard("held the JACK clients' turn"), 1);
    for (int i = 0; i < 3; ++i) {
        auto const again = Clock::now();
        zrtest::closeTestClient(client);
        client = zrtest::openTestClient("waiter");
        EXPECT_NE(client, nullptr);
        EXPECT_LT(secondsSince(again), 0.5) << "a close and an open while the turn is still kept";
    }
    EXPECT_EQ(heard("held the JACK clients' turn"), 1) << "said once";

    keeper.end();
    JackMachineTurn turn;
    EXPECT_TRUE(turn.isHeld()) << "taken again once its keeper is gone";
    turn.release();
    zrtest::closeTestClient(client);
}

TEST(JackCallbackGateConcurrent, AShutGateWaitsForTheCallbackInsideAndLetsNoLaterOneReachTheOwner) {
    int owner = 0;
    JackCallbackGate gate(&owner);
    std::atomic<bool> inside{false}, leave{false}, shutDone{false};
    std::atomic<int*> reached{nullptr};
    std::thread callback([&] {
        JackCallbackGate::Pass pass(&gate);
        reached = pass.owner<int>();
        inside = true;
        while (!leave.load()) std::this_thread::yield();
    });
    ASSERT_TRUE(zrtest::eventually([&] { return inside.load(); }));
    EXPECT_EQ(reached.load(), &owner);
    std::thread shutting([&] {
        gate.shut();
        shutDone = true;
    });
    // The shut is still waiting for the callback a while later.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(shutDone.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    leave = true;
    callback.join();
    shutting.join();
    EXPECT_TRUE(shutDone.load());
    JackCallbackGate::Pass late(&gate);
    EXPECT_EQ(late.owner<int>(), nullptr);
}

} // namespace
} // namespace zr
