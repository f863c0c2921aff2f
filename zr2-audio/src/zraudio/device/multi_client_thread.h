#pragma once

#include "qk/container/link_list.h"
#include "zraudio/device/thread_client.h"
#include "zraudio/device/waitable.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zr {

// A background thread shared by several ThreadClients. It visits them
// round-robin in the order they were added, giving each one onProcess call;
// when the next client's nextDueTime lies ahead, it sleeps until then.
// addClient/removeClient may be called from any thread, and removeClient
// blocks while that client's turn is in progress. Locks are taken runMutex
// first, then listMutex.
class MultiClientThread {
public:
    MultiClientThread() = default;
    MultiClientThread(MultiClientThread const&) = delete;
    MultiClientThread& operator=(MultiClientThread const&) = delete;
    ~MultiClientThread();

    void start();
    // Sets the stop flag, wakes the worker from any sleep (however far off
    // the next client is due) and joins it. No client runs after this
    // returns. Must not be called from a client's own turn.
    void stop();
    void cancel() { stopRequested.store(true); }
    bool running() const { return isRunning.load(); }
    void notify() { waitable.notify(); }

    void addClient(ThreadClient* client);
    // Waits for the client's running turn, so a client calling this on itself
    // from onProcess would deadlock; to leave, onProcess returns a negative
    // value instead.
    void removeClient(ThreadClient* client);
    void removeAllClients();

    ThreadClient* getFirstClient() const;
    int32_t getNumClients() const;
    bool isClientAdded(ThreadClient* client) const;
    // Neighbours with wrap-around, skipping a client being removed; null when
    // only `client` (or nothing) is left. A null argument starts at the head
    // (tail).
    ThreadClient* findNextClient(ThreadClient* client) const;
    ThreadClient* findPreviousClient(ThreadClient* client) const;

    double getTime() const;
    void sleepFor(double seconds) const { waitable.wait(seconds); }

private:
    void run();
    // The client after lastClient, wrapping, skipping removingClient. Needs
    // listMutex. `alone` tells that the skip came back to the same client.
    ThreadClient* chooseCandidate(bool& alone) const;
    ThreadClient* nextWrapped(ThreadClient* client) const;
    ThreadClient* previousWrapped(ThreadClient* client) const;
    void unlinkLocked(ThreadClient* client);

    std::atomic<bool> isRunning{false};
    std::atomic<bool> stopRequested{false};
    std::thread thread;
    std::mutex runMutex;
    mutable std::mutex listMutex;
    Waitable waitable;
    ThreadClient* currentClient = nullptr;
    ThreadClient* lastClient = nullptr;
    ThreadClient* removingClient = nullptr;
    qk::LinkList clients;
};

} // namespace zr
