#pragma once

#include <atomic>
#include <cstdint>
#include <semaphore>

namespace qk {

// Lock-free linked queue of void* for a single producer and a single
// consumer. A semaphore counting the available items lets pop() block,
// time out or poll. With more than one producer, the callers must serialise push()
// themselves. The queue never owns the pointed-to values.
// wake() ends the consumer's wait without an item; any thread may call it.
class SpScBlockingUnboundedQueue {
public:
    SpScBlockingUnboundedQueue();
    SpScBlockingUnboundedQueue(const SpScBlockingUnboundedQueue&) = delete;
    SpScBlockingUnboundedQueue& operator=(const SpScBlockingUnboundedQueue&) = delete;
    // Frees the node storage; values still queued are not touched.
    ~SpScBlockingUnboundedQueue();

    // Producer side. Reuses a node the consumer has passed when there is one.
    void push(void* value);

    // Any thread, the real-time ones included: never blocks, allocates or
    // locks. The consumer's current or next wait ends, and that pop gives
    // null unless an item is there.
    void wake();

    // Consumer side. timeoutMs < 0 blocks until an item arrives or a wake,
    // 0 polls once, > 0 waits up to that long. Null when nothing could be
    // taken.
    void* pop(int32_t timeoutMs);

private:
    struct Node {
        void* value;
        std::atomic<Node*> next;
    };

    static constexpr int kChunkNodes = 255;
    struct NodeChunk {
        NodeChunk* next;
        Node nodes[kChunkNodes];
    };

    Node* newNode();
    Node* takePassedNode();
    bool acquire(int32_t timeoutMs);

    // Each side's fields sit on their own cache line so the two threads do
    // not invalidate each other's lines on every operation.
    alignas(64) std::counting_semaphore<> available{0};
    alignas(64) Node* first;          // producer only: oldest node not yet reused
    Node* cachedHead;                 // producer only: last head it read
    NodeChunk* chunks = nullptr;      // producer only: node storage, newest first
    int chunkUsed = 0;
    std::atomic<Node*> tail;          // written by the producer
    alignas(64) std::atomic<Node*> head;  // written by the consumer
};

} // namespace qk
