#include "jack_server.h"
#include "support/silent_socket_server.h"
#include "zradevice/jack_call_thread.h"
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
#include <iterator>
#include <memory>
#include <signal.h>
#include <string>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Calls into libjack that do not come back for a long while, as libjack
// was seen to hang inside jack_client_close, and a process of ours that
// keeps the JACK clients' turn: the call is waited for, every later call
// waits behind it and none goes into libjack beside it, the process says
// that JACK is not answering meanwhile, the turn is not kept from the
// others, and the next server is reached.

namespace zr {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The test's process and the servers it starts get a /dev/shm of their own:
// a turn kept or held here on purpose holds up no other program of the
// machine.
bool privateShm() { return zrtest::ownShm(); }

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
};

// A JACK call of the test on a thread of its own: when it returned, in
// seconds from `start`, or negative while it has not.
struct TimedCall {
    std::shared_ptr<std::atomic<double>> returned = std::make_shared<std::atomic<double>>(-1.0);
    std::shared_ptr<std::atomic<jack_client_t*>> client = std::make_shared<std::atomic<jack_client_t*>>(nullptr);

    template <typename F> TimedCall(Clock::time_point start, F call) {
        std::thread([r = returned, c = client, start, call] {
            c->store(call());
            r->store(secondsSince(start));
        }).detach();
    }
    bool ended() const { return returned->load() >= 0; }
};

std::string turnFileText() {
    std::ifstream in(jackTurnPath());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Longer than the wait after which the process says JACK is not answering.
constexpr long kLongHoldMs = kJackNotAnsweringMs + 1500;

// A client that, like the program's, tells the clients' list when its
// server goes away.
jack_client_t* openNotingClient(char const* base) {
    jack_client_t* client = zrtest::openTestClient(base);
    if (client != nullptr) jack_on_shutdown(client, [](void*) { noteJackServerGone(); }, nullptr);
    return client != nullptr && jack_activate(client) == 0 ? client : nullptr;
}

TEST_F(JackStuckCalls, ACloseThatDoesNotComeBackIsWaitedForHoldsTheCallsBehindItAndLetsTheTurnGo) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    jack_client_t* stuck = openNotingClient("stuck");
    ASSERT_NE(stuck, nullptr);

    hold->arm(kLongHoldMs);
    auto const start = Clock::now();
    TimedCall close(start, [stuck] {
        closeJackClient(stuck);
        return static_cast<jack_client_t*>(nullptr);
    });
    ASSERT_TRUE(hold->allTaken()) << "the close reached libjack";
    TimedCall behind(start, [name = zrtest::uniqueName("behind")] { return openJackClient(name.c_str()); });
    ASSERT_TRUE(zrtest::eventually([] { return !zrtest::turnHeldBy(getpid()); })) << "the turn is let go";
    EXPECT_LT(secondsSince(start), kJackTurnHoldMs / 1000.0 + 0.3);

    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(close.ended()) << "the close is waited for";
    EXPECT_FALSE(behind.ended()) << "the open waits its turn, not beside the close";
    EXPECT_FALSE(jackNotAnswering()) << "a call a second long is no reason to say so";
    EXPECT_EQ(jackCallsUnfinished(), 2);

    ASSERT_TRUE(zrtest::eventually([] { return jackNotAnswering(); }) ||
                zrtest::eventually([] { return jackNotAnswering(); }));
    EXPECT_GE(secondsSince(start), kJackNotAnsweringMs / 1000.0 - 0.05);
    EXPECT_FALSE(behind.ended());

    ASSERT_TRUE(zrtest::eventually([&] { return behind.ended(); })) << "both end once the close comes back";
    EXPECT_GE(close.returned->load(), kLongHoldMs / 1000.0 - 0.05);
    EXPECT_GE(behind.returned->load(), close.returned->load()) << "in the order asked";
    EXPECT_NE(behind.client->load(), nullptr);
    EXPECT_FALSE(jackNotAnswering());
    EXPECT_EQ(jackCallsUnfinished(), 0);
    EXPECT_EQ(heard("did not"), 0) << "nothing given up";
    EXPECT_EQ(heard("has not returned"), 1) << "said once";
    EXPECT_EQ(heard("JACK: jack_client_close has not returned for 8 s; JACK is not answering"), 1);
    closeJackClient(behind.client->load());
}

// An open or a close asked inside another JACK call, as the stream's client
// opens while the devices are listed: its caller waits for the outer call
// alone, and the turn is let go all the same while libjack still holds it.
TEST_F(JackStuckCalls, AnOpenOrACloseHeldInsideAnotherJackCallLetsTheTurnGo) {
    zrtest::JackServer server; // names the server; the silent one takes its place first
    auto const start = Clock::now();
    {
        SCOPED_TRACE("an open that a silent server never answers");
        zrtest::SilentSocketServer silent(jackServerSocketPath());
        ASSERT_TRUE(silent.isListening());
        std::string const before = turnFileText();
        TimedCall open(start, [name = zrtest::uniqueName("inner")] {
            jack_client_t* client = nullptr;
            runJackCall([&] { client = openJackClient(name.c_str()); });
            return client;
        });
        // A holder names itself in the file as it takes the turn.
        ASSERT_TRUE(zrtest::eventually([&] { return turnFileText() != before; })) << "the open takes the turn";
        EXPECT_TRUE(zrtest::eventually([] { return !zrtest::turnHeldBy(getpid()); })) << "and lets it go";
        EXPECT_FALSE(open.ended()) << "while the open is still inside libjack";
        silent.end();
        ASSERT_TRUE(zrtest::eventually([&] { return open.ended(); }));
        EXPECT_EQ(open.client->load(), nullptr);
    }
    {
        SCOPED_TRACE("a close held inside libjack");
        ASSERT_TRUE(server.start());
        jack_client_t* stuck = openNotingClient("stuck");
        ASSERT_NE(stuck, nullptr);
        constexpr long kHoldMs = 4000; // far past the turn's limit
        hold->arm(kHoldMs);
        TimedCall close(start, [stuck] {
            runJackCall([stuck] { closeJackClient(stuck); });
            return static_cast<jack_client_t*>(nullptr);
        });
        ASSERT_TRUE(hold->allTaken()) << "the close reached libjack";
        bool letGoWhileHeld = false;
        EXPECT_TRUE(zrtest::eventually([&] {
            letGoWhileHeld = !close.ended() && !zrtest::turnHeldBy(getpid());
            return letGoWhileHeld || close.ended();
        }));
        EXPECT_TRUE(letGoWhileHeld) << "the turn is let go before the close comes back";
        ASSERT_TRUE(zrtest::eventually([&] { return close.ended(); }));
    }
    EXPECT_EQ(heard("has not returned"), 0);
}

TEST_F(JackStuckCalls, AnOpenThatDoesNotComeBackIsWaitedForAndTheNextOpenWaitsItsTurn) {
    zrtest::JackServer server; // names the server; the silent one takes its place
    zrtest::SilentSocketServer silent(jackServerSocketPath());
    ASSERT_TRUE(silent.isListening());
    auto const start = Clock::now();
    TimedCall first(start, [name = zrtest::uniqueName("first")] { return openJackClient(name.c_str()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    TimedCall second(start, [name = zrtest::uniqueName("second")] { return openJackClient(name.c_str()); });

    bool const said = zrtest::eventually([] { return jackNotAnswering(); }) ||
                      zrtest::eventually([] { return jackNotAnswering(); });
    EXPECT_FALSE(first.ended());
    EXPECT_FALSE(second.ended()) << "behind the first, never beside it";
    EXPECT_EQ(jackCallsUnfinished(), 2);
    silent.end(); // the first open fails now
    ASSERT_TRUE(said) << "the process says that JACK is not answering";
    EXPECT_GE(secondsSince(start), kJackNotAnsweringMs / 1000.0 - 0.05);

    ASSERT_TRUE(zrtest::eventually([&] { return first.ended() && second.ended(); }));
    EXPECT_EQ(first.client->load(), nullptr);
    EXPECT_EQ(second.client->load(), nullptr);
    EXPECT_GE(second.returned->load(), first.returned->load());
    EXPECT_FALSE(jackNotAnswering());
    EXPECT_EQ(heard("has not returned"), 1) << "said once";
    EXPECT_EQ(heard("JACK: jack_client_open has not returned for 8 s; JACK is not answering"), 1);

    ASSERT_TRUE(server.start());
    jack_client_t* client = openJackClient(zrtest::uniqueName("live").c_str());
    EXPECT_NE(client, nullptr) << "opens are tried again";
    closeJackClient(client);
}

// Another process that takes the clients' turn and keeps it, as one stuck
// inside libjack with the old clients' list did (a bare lock), or as a
// process of ours takes it now, naming itself in the file.
class TurnKeeper {
public:
    enum class Taking { BareLock, AsOurs };
    explicit TurnKeeper(Taking taking = Taking::BareLock) {
        int ready[2];
        if (pipe(ready) != 0) return;
        if (pipe(go) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        child = fork();
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            int fd = -1;
            JackMachineTurn* ours = nullptr;
            if (taking == Taking::AsOurs) ours = new JackMachineTurn;
            else fd = open(jackTurnPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            char const held = (ours ? ours->isHeld() : fd >= 0 && flock(fd, LOCK_EX) == 0) ? 1 : 0;
            if (write(ready[1], &held, 1) != 1) _exit(1);
            char word = 0;
            if (read(go[0], &word, 1) == 1) {
                if (ours) ours->release();
                else flock(fd, LOCK_UN);
            }
            pause();
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        char held = 0;
        keeping = child > 0 && read(ready[0], &held, 1) == 1 && held == 1;
        close(ready[0]);
    }
    ~TurnKeeper() {
        end();
        if (go[1] >= 0) close(go[1]);
    }
    bool isKeeping() const { return keeping; }
    // The keeper lets the turn go and lives on.
    void letGo() {
        char const word = 1;
        keeping = keeping && write(go[1], &word, 1) != 1;
    }
    void end() {
        if (child <= 0) return;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = -1;
        keeping = false;
    }

private:
    pid_t child = -1;
    int go[2] = {-1, -1};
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

// A waiter that passed a stuck holder by goes on waiting in full for the
// holders that come after it: on a busy machine the turn passes from one
// slow holder to the next, and none of them is stuck.
TEST_F(JackStuckCalls, AfterAStuckHolderThoseThatTakeTheTurnNextAreWaitedFor) {
    for (TurnKeeper::Taking taking : {TurnKeeper::Taking::BareLock, TurnKeeper::Taking::AsOurs}) {
        SCOPED_TRACE(taking == TurnKeeper::Taking::AsOurs ? "stuck as ours" : "stuck with a bare lock");
        auto stuck = std::make_unique<TurnKeeper>(taking);
        ASSERT_TRUE(stuck->isKeeping());
        {
            JackMachineTurn passing;
            EXPECT_FALSE(passing.isHeld()) << "the stuck holder is passed by";
        }
        stuck.reset();
        TurnKeeper next(TurnKeeper::Taking::AsOurs);
        ASSERT_TRUE(next.isKeeping());
        std::atomic<int> waited{-1};
        std::thread waiter([&] {
            JackMachineTurn turn;
            waited = turn.isHeld() ? 1 : 0;
        });
        // Far longer than a wait behind the holder passed by.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(waited.load(), -1) << "still waiting for the next holder";
        next.letGo();
        waiter.join();
        EXPECT_EQ(waited.load(), 1) << "the turn is taken once the next holder lets it go";
    }
    EXPECT_EQ(heard("held the JACK clients' turn"), 2) << "once for each stuck holder";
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
