#pragma once

#include <atomic>
#include <cstdint>

namespace zra {

// The audio driver's workgroup: the realtime priority of its audio thread
// and how many threads may work on one cycle. Handed around as an opaque
// reference-counted handle (void*); null is the normal case (no workgroup).
struct AudioWorkgroup {
    std::atomic<int32_t> refCount{1};
    int priority = 0; // SCHED_FIFO priority of the driver's thread; 0: not realtime
    unsigned maxParallelThreads = 1;
};

// Created by a driver with one reference owned by the caller.
void* audioWorkgroupCreate(int priority, unsigned maxParallelThreads);
void* audioWorkgroupRetain(void* workgroup); // null gives null
void audioWorkgroupRelease(void* workgroup); // the last release deletes it
unsigned audioWorkgroupMaxParallelThreads(void* workgroup);
bool audioWorkgroupsSupported();

// Lets one thread join the workgroup of the audio thread. Joining a
// workgroup with a priority switches the calling thread to SCHED_FIFO at that
// priority; leaving restores the policy saved at the join. A refused join is
// remembered so that following the same workgroup every block does not retry.
// Owned and used by a single thread; the owner calls leave() on that thread
// before destroying it.
class AudioWorkgroupMembership {
public:
    bool follow(void* workgroup);
    void leave();

    void* joined = nullptr;
    void* failed = nullptr;
    int32_t joinCount = 0;

    struct JoinToken {
        int policy = 0;
        int priority = 0;
        bool changed = false;
    };
    JoinToken joinToken;
};

} // namespace zra
