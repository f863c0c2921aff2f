#include "jack_server.h"
#include "support/bounded_wait.h"
#include "support/silent_socket_server.h"
#include "support/thread_sleeps.h"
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
        calls = std::make_unique<zrtest::JackCallLog>(folder);
        setJackMessageSink(&zrtest::HeardJackLines::sink);
        zrtest::HeardJackLines::get().take();
    }
    void TearDown() override {
        setJackMessageSink(nullptr);
        unsetenv("ZRTEST_JACK_CLOSE_HOLD");
        calls.reset();
        hold.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    // How many lines heard so far hold `part`.
    static int heard(char const* part) { return zrtest::HeardJackLines::get().count(part); }
    // Waits (bounded, 20 s) until the line saying that `function` has not
    // returned was heard: a waiter says it once the call has lasted
    // kJackNotAnsweringMs.
    static bool notAnsweringSaid(std::string const& function) {
        std::string const line = "JACK: " + function + " has not returned for 8 s; JACK is not answering";
        auto const said = [&] { return heard(line.c_str()) == 1; };
        return zrtest::eventually(said) || zrtest::eventually(said);
    }

    std::string folder;
    std::unique_ptr<zrtest::CloseHold> hold;
    std::unique_ptr<zrtest::JackCallLog> calls;
};

// A JACK call of the test on a thread of its own.
struct BackgroundCall {
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<jack_client_t*>> client = std::make_shared<std::atomic<jack_client_t*>>(nullptr);

    template <typename F> explicit BackgroundCall(F call) {
        std::thread([d = done, c = client, call] {
            c->store(call());
            d->store(true);
        }).detach();
    }
    bool ended() const { return done->load(); }
};

std::string opened(char const* direction, std::string const& client) {
    return std::string(direction) + " jack_client_open " + client;
}

std::string closed(char const* direction, std::string const& client) {
    return std::string(direction) + " jack_client_close " + client;
}

using Lines = std::vector<std::string>;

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
    std::string const stuckName = jack_get_client_name(stuck);
    std::string const behindName = zrtest::uniqueName("behind");
    size_t const from = calls->lines().size();

    hold->armUntilReleased();
    auto const start = Clock::now();
    BackgroundCall close([stuck] {
        closeJackClient(stuck);
        return static_cast<jack_client_t*>(nullptr);
    });
    ASSERT_TRUE(hold->allTaken()) << "the close reached libjack";
    BackgroundCall behind([behindName] { return openJackClient(behindName.c_str()); });
    ASSERT_TRUE(zrtest::eventually([] { return jackCallsUnfinished() == 2; })) << "the open is asked";
    ASSERT_TRUE(zrtest::eventually([] { return !zrtest::turnHeldBy(getpid()); })) << "the turn is let go";
    EXPECT_FALSE(jackNotAnswering()) << "long before the call is taken not to answer";
    EXPECT_EQ(heard("has not returned"), 0);

    ASSERT_TRUE(notAnsweringSaid("jack_client_close"));
    EXPECT_TRUE(jackNotAnswering());
    EXPECT_GE(secondsSince(start), kJackNotAnsweringMs / 1000.0 - 0.05) << "not said before its time";
    EXPECT_FALSE(close.ended()) << "the close is waited for";
    EXPECT_FALSE(behind.ended());
    EXPECT_EQ(calls->lines(from), Lines{closed(">", stuckName)}) << "the open waits its turn, not beside the close";
    EXPECT_EQ(jackCallsUnfinished(), 2);

    hold->release();
    ASSERT_TRUE(zrtest::eventually([&] { return behind.ended(); })) << "both end once the close comes back";
    EXPECT_TRUE(close.ended());
    EXPECT_EQ(calls->lines(from),
              (Lines{closed(">", stuckName), closed("<", stuckName), opened(">", behindName), opened("<", behindName)}))
        << "in the order asked";
    EXPECT_NE(behind.client->load(), nullptr);
    EXPECT_FALSE(jackNotAnswering());
    EXPECT_EQ(jackCallsUnfinished(), 0);
    EXPECT_EQ(heard("did not"), 0) << "nothing given up";
    EXPECT_EQ(heard("has not returned"), 1) << "said once";
    closeJackClient(behind.client->load());
}

// An open or a close asked inside another JACK call, as the stream's client
// opens while the devices are listed: its caller waits for the outer call
// alone, and the turn is let go all the same while libjack still holds it.
TEST_F(JackStuckCalls, AnOpenOrACloseHeldInsideAnotherJackCallLetsTheTurnGo) {
    zrtest::JackServer server; // names the server; the silent one takes its place first
    {
        SCOPED_TRACE("an open that a silent server never answers");
        zrtest::SilentSocketServer silent(jackServerSocketPath());
        ASSERT_TRUE(silent.isListening());
        std::string const before = turnFileText();
        BackgroundCall open([name = zrtest::uniqueName("inner")] {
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
        hold->armUntilReleased();
        BackgroundCall close([stuck] {
            runJackCall([stuck] { closeJackClient(stuck); });
            return static_cast<jack_client_t*>(nullptr);
        });
        ASSERT_TRUE(hold->allTaken()) << "the close reached libjack";
        EXPECT_TRUE(zrtest::eventually([] { return !zrtest::turnHeldBy(getpid()); }))
            << "the turn is let go before the close comes back";
        EXPECT_FALSE(close.ended());
        hold->release();
        ASSERT_TRUE(zrtest::eventually([&] { return close.ended(); }));
    }
    EXPECT_EQ(heard("has not returned"), 0);
}

TEST_F(JackStuckCalls, AnOpenThatDoesNotComeBackIsWaitedForAndTheNextOpenWaitsItsTurn) {
    zrtest::JackServer server; // names the server; the silent one takes its place
    zrtest::SilentSocketServer silent(jackServerSocketPath());
    ASSERT_TRUE(silent.isListening());
    std::string const firstName = zrtest::uniqueName("first"), secondName = zrtest::uniqueName("second");
    size_t const from = calls->lines().size();
    auto const start = Clock::now();
    BackgroundCall first([firstName] { return openJackClient(firstName.c_str()); });
    ASSERT_TRUE(zrtest::eventually([&] { return calls->lines(from) == Lines{opened(">", firstName)}; }))
        << "the first open went into libjack";
    BackgroundCall second([secondName] { return openJackClient(secondName.c_str()); });
    ASSERT_TRUE(zrtest::eventually([] { return jackCallsUnfinished() == 2; })) << "the second open is asked";

    bool const said = notAnsweringSaid("jack_client_open");
    EXPECT_TRUE(jackNotAnswering());
    EXPECT_FALSE(first.ended());
    EXPECT_FALSE(second.ended());
    EXPECT_EQ(calls->lines(from), Lines{opened(">", firstName)}) << "behind the first, never beside it";
    EXPECT_EQ(jackCallsUnfinished(), 2);
    silent.end(); // the first open fails now
    ASSERT_TRUE(said) << "the process says that JACK is not answering";
    EXPECT_GE(secondsSince(start), kJackNotAnsweringMs / 1000.0 - 0.05) << "not said before its time";

    ASSERT_TRUE(zrtest::eventually([&] { return first.ended() && second.ended(); }));
    EXPECT_EQ(first.client->load(), nullptr);
    EXPECT_EQ(second.client->load(), nullptr);
    EXPECT_EQ(calls->lines(from),
              (Lines{opened(">", firstName), opened("<", firstName), opened(">", secondName), opened("<", secondName)}))
        << "in the order asked";
    EXPECT_FALSE(jackNotAnswering());
    EXPECT_EQ(heard("has not returned"), 1) << "said once";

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

// The clock of the waits for the turn in these tests: it stands still but
// where the test moves it, or moves `step` milliseconds at each reading, so
// that how long a wait lasted on it counts the looks at the turn it took,
// however slow the machine.
class TurnClock {
public:
    explicit TurnClock(int64_t step = 0) {
        stepMs.store(step);
        setJackTurnClock(&read);
    }
    ~TurnClock() { setJackTurnClock(nullptr); }
    TurnClock(TurnClock const&) = delete;
    TurnClock& operator=(TurnClock const&) = delete;

    int64_t now() const { return nowMs.load(); }
    int64_t readings() const { return reads.load(); }
    void advance(int64_t ms) { nowMs.fetch_add(ms); }

private:
    static int64_t read() {
        reads.fetch_add(1);
        int64_t const step = stepMs.load();
        return nowMs.fetch_add(step) + step;
    }
    static inline std::atomic<int64_t> nowMs{0};
    static inline std::atomic<int64_t> stepMs{0};
    static inline std::atomic<int64_t> reads{0};
};

TEST_F(JackStuckCalls, AProcessKeepingTheTurnHoldsUpOnlyTheFirstWaitAndThatWaitSaysSo) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    TurnKeeper keeper;
    ASSERT_TRUE(keeper.isKeeping());
    TurnClock clock(10);

    int64_t const start = clock.now();
    jack_client_t* client = zrtest::openTestClient("waiter");
    int64_t const firstWait = clock.now() - start;
    EXPECT_NE(client, nullptr) << "the open goes on without the turn";
    EXPECT_GE(firstWait, JackMachineTurn::kTurnWaitMs) << "the turn is waited for in full once";
    EXPECT_LT(firstWait, 2 * JackMachineTurn::kTurnWaitMs);
    EXPECT_EQ(heard("held the JACK clients' turn"), 1);
    for (int i = 0; i < 3; ++i) {
        int64_t const again = clock.now();
        zrtest::closeTestClient(client);
        client = zrtest::openTestClient("waiter");
        EXPECT_NE(client, nullptr);
        EXPECT_GT(clock.now(), again) << "the turn is still looked at";
        EXPECT_LT(clock.now() - again, JackMachineTurn::kTurnWaitMs / 4)
            << "a close and an open while the turn is still kept wait a moment each";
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
        TurnClock clock; // still but where moved here
        int64_t const before = clock.readings();
        std::thread waiter([&] {
            JackMachineTurn turn;
            waited = turn.isHeld() ? 1 : 0;
        });
        ASSERT_TRUE(zrtest::eventually([&] { return clock.readings() > before; })) << "the waiter waits";
        // The waiter has looked at the turn at a time far past a wait
        // behind the holder passed by, and well within a full one.
        clock.advance(JackMachineTurn::kTurnWaitMs / 2);
        int64_t const looked = clock.readings();
        EXPECT_TRUE(zrtest::eventually([&] { return clock.readings() > looked + 1 || waited.load() != -1; }));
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
    std::atomic<pid_t> shuttingThread{0};
    std::thread shutting([&] {
        shuttingThread = gettid();
        gate.shut();
        shutDone = true;
    });
    // The shut has begun (a callback now reaches no owner) and sleeps, still
    // waiting for the callback inside.
    EXPECT_TRUE(zrtest::within(std::chrono::seconds(10), [&] {
        JackCallbackGate::Pass later(&gate);
        return shutDone.load() || (later.owner<int>() == nullptr && zrtest::threadSleeps(shuttingThread.load()));
    }));
    EXPECT_FALSE(shutDone.load());
    leave = true;
    callback.join();
    shutting.join();
    EXPECT_TRUE(shutDone.load());
    JackCallbackGate::Pass late(&gate);
    EXPECT_EQ(late.owner<int>(), nullptr);
}

} // namespace
} // namespace zr
