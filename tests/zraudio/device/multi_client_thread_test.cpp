#include "zraudio/device/multi_client_thread.h"
#include "zraudio/device/waitable.h"
#include "support/thread_gate.h"
#include "support/thread_sleeps.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

using zr::MultiClientThread;
using zr::ThreadClient;

TEST(Waitable, KeptNotificationIsConsumedByTheNextWait) {
    zr::Waitable waitable;
    waitable.notify();
    EXPECT_TRUE(waitable.wait(10.0)); // returns at once
    EXPECT_FALSE(waitable.wait(0.01));
    waitable.notify();
    EXPECT_TRUE(waitable.wait(-1.0));
}

// Records its turns into a shared log; stops the test after `limit` turns.
class LoggingClient : public ThreadClient {
public:
    LoggingClient(char name, double result, std::vector<char>& log, std::mutex& mutex, int limit)
        : name(name), result(result), log(log), mutex(mutex), limit(limit) {}
    double onProcess(std::atomic<bool>&) override {
        std::lock_guard lock(mutex);
        if (int(log.size()) < limit) log.push_back(name);
        return result;
    }
    char name;
    double result;
    std::vector<char>& log;
    std::mutex& mutex;
    int limit;
};

std::vector<char> runUntil(MultiClientThread& thread, std::vector<char>& log, std::mutex& mutex,
                           size_t turns) {
    thread.start();
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (log.size() >= turns) break;
        }
        thread.sleepFor(0.001);
    }
    thread.stop();
    std::lock_guard lock(mutex);
    return log;
}

TEST(MultiClientThreadConcurrent, ClientsAreServedStrictlyInTurn) {
    std::vector<char> log;
    std::mutex mutex;
    LoggingClient slow('a', 0.002, log, mutex, 8);
    LoggingClient eager('b', 0.0, log, mutex, 8);
    MultiClientThread thread;
    thread.addClient(&slow);
    thread.addClient(&eager);
    std::vector<char> const turns = runUntil(thread, log, mutex, 8);
    // The eager client is not served more often than the one that waits.
    EXPECT_EQ(std::string(turns.begin(), turns.end()), "abababab");
    thread.removeAllClients();
    EXPECT_EQ(thread.getNumClients(), 0);
}

TEST(MultiClientThreadConcurrent, NegativeResultRemovesTheClientAndTheNextOneRuns) {
    std::vector<char> log;
    std::mutex mutex;
    LoggingClient once('x', -1.0, log, mutex, 5);
    LoggingClient stays('y', 0.0, log, mutex, 5);
    MultiClientThread thread;
    thread.addClient(&once);
    thread.addClient(&stays);
    std::vector<char> const turns = runUntil(thread, log, mutex, 5);
    EXPECT_EQ(std::string(turns.begin(), turns.end()), "xyyyy");
    EXPECT_FALSE(thread.isClientAdded(&once));
    EXPECT_TRUE(thread.isClientAdded(&stays));
    thread.removeClient(&stays);
}

std::set<pid_t> threadIds() {
    std::set<pid_t> ids;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(pid_t(std::stoi(entry.path().filename().string())));
    return ids;
}

// Starts the thread and returns the kernel id of its new worker.
pid_t startWorker(MultiClientThread& thread) {
    std::set<pid_t> const before = threadIds();
    thread.start();
    for (pid_t id : threadIds()) {
        if (before.count(id) == 0) return id;
    }
    return 0;
}

// Blocks until the kernel reports the thread as sleeping (or gone). The
// workers here meet no contended lock, so a sleeping worker is one waiting
// for its next due time.
void waitUntilAsleep(pid_t tid) {
    std::string const path = "/proc/self/task/" + std::to_string(tid);
    while (!zrtest::threadSleeps(tid) && std::filesystem::exists(path)) std::this_thread::yield();
}

// A client whose turn blocks until released, to remove it mid-turn.
class GatedClient : public ThreadClient, public zr::test::ThreadGate {
public:
    double onProcess(std::atomic<bool>&) override {
        ++turns;
        holdHere();
        return 0.0;
    }
    std::atomic<int> turns{0};
};

// Counts its turns and wants the next one `nextIn` seconds later.
class CountingClient : public ThreadClient {
public:
    explicit CountingClient(double nextIn) : nextIn(nextIn) {}
    double onProcess(std::atomic<bool>&) override {
        turns.fetch_add(1);
        turns.notify_all();
        return nextIn;
    }
    std::atomic<int> turns{0};

private:
    double const nextIn;
};

// Removes `gated` from another thread during its first turn. Returns the
// turns it had when the remover came back.
int removeDuringTheFirstTurn(MultiClientThread& thread, GatedClient& gated) {
    gated.waitUntilInside();
    std::atomic<pid_t> removerId{0};
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        removerId = gettid();
        removerId.notify_all();
        thread.removeClient(&gated);
        removed = true;
    });
    removerId.wait(0);
    // While the turn is held nothing else takes the thread's lock, so a
    // sleeping remover is one that has asked and waits for the turn's end.
    waitUntilAsleep(removerId.load());
    EXPECT_FALSE(removed.load());
    gated.release();
    remover.join();
    EXPECT_TRUE(removed.load());
    return gated.turns;
}

TEST(MultiClientThreadConcurrent, RemovalWaitsForTheRunningTurnAndTheClientNeverRunsAgain) {
    GatedClient gated;
    MultiClientThread thread;
    thread.addClient(&gated);
    pid_t const worker = startWorker(thread);
    ASSERT_NE(worker, 0);
    int const turnsAtRemoval = removeDuringTheFirstTurn(thread, gated);
    // With no client left the worker goes to its idle sleep; one that ran
    // the removed client again would keep busy instead.
    waitUntilAsleep(worker);
    thread.stop();
    EXPECT_EQ(gated.turns, turnsAtRemoval);
    EXPECT_EQ(turnsAtRemoval, 1);
    EXPECT_EQ(thread.getNumClients(), 0);
}

TEST(MultiClientThreadConcurrent, RemovalBesideABusyClientEndsWithTheRunningTurn) {
    // The worker goes from turn to turn of the eager client without a rest;
    // the remover must still come back, and the removed client not run again.
    GatedClient gated;
    CountingClient eager(0.0); // never lets the worker rest
    MultiClientThread thread;
    thread.addClient(&gated);
    thread.addClient(&eager);
    thread.start();
    int const turnsAtRemoval = removeDuringTheFirstTurn(thread, gated);
    int const eagerTurns = eager.turns.load();
    // Two more eager turns: the worker has gone round the list again.
    for (int seen = eagerTurns; seen < eagerTurns + 2; seen = eager.turns.load())
        eager.turns.wait(seen);
    thread.stop();
    EXPECT_EQ(gated.turns, turnsAtRemoval);
    EXPECT_EQ(turnsAtRemoval, 1);
    EXPECT_FALSE(thread.isClientAdded(&gated));
    EXPECT_TRUE(thread.isClientAdded(&eager));
    thread.removeAllClients();
}

TEST(MultiClientThreadConcurrent, StopWakesAWorkerWaitingAnHourForItsClient) {
    // After one turn the worker sleeps towards a due time an hour away; stop
    // must end that sleep (a hang fails by the test timeout).
    CountingClient client(3600.0);
    MultiClientThread thread;
    thread.addClient(&client);
    pid_t worker = startWorker(thread);
    ASSERT_NE(worker, 0);
    client.turns.wait(0);
    waitUntilAsleep(worker);
    thread.stop();
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(client.turns.load(), 1);

    // Started again, the client is still not due: the new worker goes
    // straight to sleep, and stop ends it without a turn.
    worker = startWorker(thread);
    ASSERT_NE(worker, 0);
    waitUntilAsleep(worker);
    thread.stop();
    EXPECT_EQ(client.turns.load(), 1);
    thread.removeAllClients();
}

class IdleClient : public ThreadClient {
public:
    double onProcess(std::atomic<bool>&) override { return 0.0; }
};

TEST(MultiClientThread, ListQueriesWrapAroundAndStopWithoutStartIsHarmless) {
    MultiClientThread thread;
    thread.stop();
    EXPECT_FALSE(thread.running());
    IdleClient a, b, c;
    EXPECT_EQ(thread.findNextClient(nullptr), nullptr);
    thread.addClient(&a);
    EXPECT_EQ(thread.findNextClient(&a), nullptr); // only itself
    thread.addClient(&b);
    thread.addClient(&c);
    EXPECT_EQ(thread.getFirstClient(), &a);
    EXPECT_EQ(thread.findNextClient(&c), &a);
    EXPECT_EQ(thread.findPreviousClient(&a), &c);
    EXPECT_EQ(thread.findNextClient(nullptr), &a);
    EXPECT_EQ(thread.findPreviousClient(nullptr), &c);
    EXPECT_EQ(thread.getNumClients(), 3);
    thread.removeClient(&b);
    EXPECT_EQ(thread.findNextClient(&a), &c);
    EXPECT_FALSE(thread.isClientAdded(&b));
    thread.start();
    EXPECT_TRUE(thread.running());
    thread.stop();
    thread.start(); // a new worker after stop
    EXPECT_TRUE(thread.running());
    thread.stop();
    thread.removeAllClients();
}

} // namespace
