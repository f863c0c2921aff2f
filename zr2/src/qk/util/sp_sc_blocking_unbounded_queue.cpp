#include "qk/util/sp_sc_blocking_unbounded_queue.h"

#include <chrono>
#include <thread>

namespace qk {

SpScBlockingUnboundedQueue::SpScBlockingUnboundedQueue() {
    Node* dummy = new Node{nullptr, {nullptr}};
    first = dummy;
    head.store(dummy, std::memory_order_relaxed);
    tail.store(dummy, std::memory_order_relaxed);
}

SpScBlockingUnboundedQueue::~SpScBlockingUnboundedQueue() {
    Node* node = first;
    while (node != nullptr) {
        Node* following = node->next.load(std::memory_order_relaxed);
        delete node;
        node = following;
    }
}

void SpScBlockingUnboundedQueue::push(void* value) {
    Node* node = new Node{value, {nullptr}};
    tail.load(std::memory_order_relaxed)->next.store(node, std::memory_order_release);
    tail.store(node, std::memory_order_release);

    Node* consumed = head.load(std::memory_order_acquire);
    while (first != consumed) {
        Node* passed = first;
        first = passed->next.load(std::memory_order_relaxed);
        delete passed;
    }

    if (available.fetch_add(1, std::memory_order_release) == 0) available.notify_all();
}

bool SpScBlockingUnboundedQueue::tryAcquire() {
    int64_t count = available.load(std::memory_order_acquire);
    while (count > 0) {
        if (available.compare_exchange_weak(count, count - 1, std::memory_order_acquire)) return true;
    }
    return false;
}

bool SpScBlockingUnboundedQueue::acquire(int32_t timeoutMs) {
    if (tryAcquire()) return true;
    if (timeoutMs == 0) return false;
    if (timeoutMs < 0) {
        while (!tryAcquire()) available.wait(0, std::memory_order_acquire);
        return true;
    }
    // Timed wait: poll with a back-off that grows from a few microseconds,
    // so short waits stay responsive and long ones do not spin.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::microseconds(5);
    const auto longestPause = std::chrono::microseconds(1000);
    while (true) {
        const auto now = Clock::now();
        if (now >= deadline) return tryAcquire();
        const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
        std::this_thread::sleep_for(pause < remaining ? pause : remaining);
        if (tryAcquire()) return true;
        if (pause < longestPause) pause *= 2;
    }
}

void* SpScBlockingUnboundedQueue::pop(int32_t timeoutMs) {
    if (!acquire(timeoutMs)) return nullptr;
    Node* current = head.load(std::memory_order_relaxed);
    if (current == tail.load(std::memory_order_acquire)) return nullptr;
    Node* next = current->next.load(std::memory_order_acquire);
    void* value = next->value;
    head.store(next, std::memory_order_release);
    return value;
}

} // namespace qk
