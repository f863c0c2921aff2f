#include "qk/util/sp_sc_blocking_unbounded_queue.h"

#include <chrono>

namespace qk {

SpScBlockingUnboundedQueue::SpScBlockingUnboundedQueue() {
    Node* dummy = newNode();
    dummy->value = nullptr;
    dummy->next.store(nullptr, std::memory_order_relaxed);
    first = dummy;
    cachedHead = dummy;
    head.store(dummy, std::memory_order_relaxed);
    tail.store(dummy, std::memory_order_relaxed);
}

SpScBlockingUnboundedQueue::~SpScBlockingUnboundedQueue() {
    while (chunks != nullptr) {
        NodeChunk* following = chunks->next;
        delete chunks;
        chunks = following;
    }
}

// Nodes come from chunks so that a growing backlog costs one allocation per
// chunk rather than one per item.
SpScBlockingUnboundedQueue::Node* SpScBlockingUnboundedQueue::newNode() {
    if (chunks == nullptr || chunkUsed == kChunkNodes) {
        auto* chunk = new NodeChunk;
        chunk->next = chunks;
        chunks = chunk;
        chunkUsed = 0;
    }
    return &chunks->nodes[chunkUsed++];
}

void SpScBlockingUnboundedQueue::push(void* value) {
    Node* node = takePassedNode();
    if (node == nullptr) node = newNode();
    node->value = value;
    node->next.store(nullptr, std::memory_order_relaxed);
    tail.load(std::memory_order_relaxed)->next.store(node, std::memory_order_release);
    tail.store(node, std::memory_order_release);

    available.release();
}

// One more count than items: the pop it lets through finds the list empty
// (or takes an item that came meanwhile, whose own count a later pop then
// spends finding nothing), so counts never fall behind the items.
void SpScBlockingUnboundedQueue::wake() {
    available.release();
}

// Nodes the consumer has passed are reused by later pushes instead of going
// back to the system allocator, which keeps malloc and free off the hot path;
// the queue holds at most its largest backlog and frees it all at the end.
SpScBlockingUnboundedQueue::Node* SpScBlockingUnboundedQueue::takePassedNode() {
    if (first == cachedHead) {
        cachedHead = head.load(std::memory_order_acquire);
        if (first == cachedHead) return nullptr;
    }
    Node* node = first;
    first = node->next.load(std::memory_order_relaxed);
    return node;
}

// A timed wait sleeps in the kernel until the push or the deadline; it does
// not wake up to look, so an idle consumer costs nothing between items.
bool SpScBlockingUnboundedQueue::acquire(int32_t timeoutMs) {
    if (timeoutMs == 0) return available.try_acquire();
    if (timeoutMs < 0) {
        available.acquire();
        return true;
    }
    return available.try_acquire_for(std::chrono::milliseconds(timeoutMs));
}

void* SpScBlockingUnboundedQueue::pop(int32_t timeoutMs) {
    if (!acquire(timeoutMs)) return nullptr;
    // An empty list (head is the newest node) gives null; the consumer reads
    // the link rather than the producer's tail, which keeps it off the
    // producer's cache line.
    Node* current = head.load(std::memory_order_relaxed);
    Node* next = current->next.load(std::memory_order_acquire);
    if (next == nullptr) return nullptr;
    void* value = next->value;
    head.store(next, std::memory_order_release);
    return value;
}

} // namespace qk
