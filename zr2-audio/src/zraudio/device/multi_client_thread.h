#pragma once

#include "qk/container/link_list.h"
#include "zraudio/device/thread_client.h"
#include "zraudio/device/waitable.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zr {

// One worker thread that serves its clients strictly in list order, one turn
// each; a client that is not yet due makes the thread sleep until it is.
// Clients are added and removed from any thread; removal waits for a running
// turn of that client to end. Lock order: runMutex before listMutex.
class MultiClientThread {
public:
    MultiClientThread() = default;
    MultiClientThread(MultiClientThread const&) = delete;
    MultiClientThread& operator=(MultiClientThread const&) = delete;
    ~MultiClientThread();

    void start();
    // Joins the worker; it ends at its next check, at most 0.1 s when idle.
    void stop();
    void cancel() { stopRequested.store(true); }
    bool running() const { return isRunning.load(); }
    void notify() { waitable.notify(); }

    void addClient(ThreadClient* client);
    // Must not be called by a client's own turn for itself: it returns a
    // negative result instead.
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
