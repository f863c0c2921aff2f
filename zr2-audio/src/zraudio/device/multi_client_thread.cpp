/*
 * One worker loop picks the next client, sleeps until it is due, then gives it a turn and sets its
 * next due time from the value it returns. listMutex guards the list and the three client pointers
 * and is not held during onProcess, while runMutex is held for the whole turn, which is how a
 * remover waits for it. lastClient keeps the place in the round, currentClient marks the turn in
 * progress and removingClient keeps the worker off a client whose removal is waiting.
 */
#include "zraudio/device/multi_client_thread.h"

#include <chrono>

namespace zr {

namespace {
constexpr double kIdleWaitSeconds = 0.1;
} // namespace

MultiClientThread::~MultiClientThread() {
    stop();
    std::lock_guard lock(listMutex);
    clients.removeAll();
}

void MultiClientThread::start() {
    // The thread stays joinable after cancel(), so a new start takes effect only once stop() has
    // joined the old one.
    if (thread.joinable()) return;
    stopRequested.store(false);
    isRunning.store(true);
    thread = std::thread([this] { run(); });
}

void MultiClientThread::stop() {
    stopRequested.store(true);
    // The waitable keeps a notification nobody waits for yet, so a worker
    // that checked the flag just before it was set still wakes at once.
    waitable.notify();
    if (thread.joinable()) thread.join();
    isRunning.store(false);
    stopRequested.store(false);
}

double MultiClientThread::getTime() const {
    auto const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return double(ns.count()) / 1e9;
}

ThreadClient* MultiClientThread::nextWrapped(ThreadClient* client) const {
    // A null client or the last in the list leads to the head; a sole client is its own neighbour,
    // and an empty list gives null.
    qk::Link* next = client ? client->getNext() : nullptr;
    if (next == nullptr) next = clients.getHead();
    return static_cast<ThreadClient*>(next);
}

ThreadClient* MultiClientThread::previousWrapped(ThreadClient* client) const {
    qk::Link* previous = client ? client->getPrev() : nullptr;
    if (previous == nullptr) previous = clients.getTail();
    return static_cast<ThreadClient*>(previous);
}

ThreadClient* MultiClientThread::chooseCandidate(bool& alone) const {
    alone = false;
    ThreadClient* candidate = nextWrapped(lastClient);
    if (candidate != nullptr && candidate == removingClient) {
        ThreadClient* after = nextWrapped(candidate);
        // A client being removed is never run again, even when it is the
        // only one: its remover is about to unlink it.
        alone = after == candidate;
        candidate = alone ? nullptr : after;
    }
    return candidate;
}

void MultiClientThread::run() {
    while (!stopRequested.load()) {
        double dueTime = 0.0;
        {
            std::lock_guard lock(listMutex);
            bool alone = false;
            ThreadClient* candidate = chooseCandidate(alone);
            // The due time is copied under the lock, as the client may be removed once it is
            // released; -1 sends the worker to the idle wait.
            dueTime = candidate != nullptr ? candidate->nextDueTime : -1.0;
        }
        if (dueTime < 0) {
            waitable.wait(kIdleWaitSeconds);
            continue;
        }
        double const now = getTime();
        if (now < dueTime) {
            waitable.wait(dueTime - now);
            continue;
        }
        std::lock_guard runLock(runMutex);
        // A stop that came while this turn was being waited for starts no turn.
        if (stopRequested.load()) break;
        ThreadClient* client = nullptr;
        {
            std::lock_guard lock(listMutex);
            bool alone = false;
            // Chosen anew because the list can change between the two locks; the earlier pointer
            // may no longer be linked.
            client = chooseCandidate(alone);
            currentClient = client;
            lastClient = client;
        }
        if (client == nullptr) continue;
        double const wait = client->onProcess(stopRequested);
        std::lock_guard lock(listMutex);
        if (wait >= 0) {
            // The delay counts from the end of the turn: one ending at 10.0 s that returned 0.5 is
            // due at 10.5 s.
            client->nextDueTime = getTime() + wait;
        } else if (client->getList() == &clients) {
            unlinkLocked(client);
        }
        currentClient = nullptr;
    }
}

void MultiClientThread::unlinkLocked(ThreadClient* client) {
    // The place in the round steps back before the link goes: with three clients and lastClient at
    // the second, removing it moves lastClient to the first, so the third is next.
    if (client == lastClient) {
        ThreadClient* previous = previousWrapped(client);
        lastClient = previous == client ? nullptr : previous;
    }
    clients.remove(client);
}

void MultiClientThread::addClient(ThreadClient* client) {
    if (client == nullptr) return;
    std::lock_guard lock(listMutex);
    if (client->getList() != nullptr) return;
    clients.addLast(client);
}

void MultiClientThread::removeClient(ThreadClient* client) {
    if (client == nullptr) return;
    std::unique_lock lock(listMutex);
    if (client == currentClient) {
        removingClient = client;
        // The list lock is let go first because the worker holds runMutex and needs listMutex to
        // finish its turn; waiting with it held would deadlock.
        lock.unlock();
        std::lock_guard runLock(runMutex);
        lock.lock();
        removingClient = nullptr;
    }
    // The turn may have ended with a negative return and unlinked the client already.
    if (client->getList() == &clients) unlinkLocked(client);
}

void MultiClientThread::removeAllClients() {
    // The head is read afresh each time, since removeClient takes the lock itself and the list may
    // change in between.
    while (ThreadClient* client = getFirstClient())
        removeClient(client);
}

ThreadClient* MultiClientThread::getFirstClient() const {
    std::lock_guard lock(listMutex);
    return static_cast<ThreadClient*>(clients.getHead());
}

int32_t MultiClientThread::getNumClients() const {
    std::lock_guard lock(listMutex);
    return clients.getCount();
}

bool MultiClientThread::isClientAdded(ThreadClient* client) const {
    std::lock_guard lock(listMutex);
    return client != nullptr && client->getList() == &clients;
}

ThreadClient* MultiClientThread::findNextClient(ThreadClient* client) const {
    std::lock_guard lock(listMutex);
    ThreadClient* next = client ? nextWrapped(client) : static_cast<ThreadClient*>(clients.getHead());
    if (next != nullptr && next == removingClient) next = nextWrapped(next);
    return next == client ? nullptr : next;
}

ThreadClient* MultiClientThread::findPreviousClient(ThreadClient* client) const {
    std::lock_guard lock(listMutex);
    ThreadClient* previous = client ? previousWrapped(client) : static_cast<ThreadClient*>(clients.getTail());
    if (previous != nullptr && previous == removingClient) previous = previousWrapped(previous);
    return previous == client ? nullptr : previous;
}

} // namespace zr
