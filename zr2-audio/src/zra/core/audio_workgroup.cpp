/*
 * Implements a reference-counted handle that carries a thread priority, and lets a thread take on
 * that priority and later give it back. follow() can be called again and again with the current
 * handle: an unchanged one costs only a comparison, and a new one makes the thread leave the old
 * group before it joins. A successful join holds one reference until leave(), while joinToken
 * keeps the scheduling to restore.
 */
#include "zra/core/audio_workgroup.h"

#include <pthread.h>
#include <sched.h>

namespace zra {

namespace {

AudioWorkgroup* asWorkgroup(void* handle) {
    return static_cast<AudioWorkgroup*>(handle);
}

// Returns 0 on success like the system calls it wraps.
int joinWorkgroup(AudioWorkgroup* wg, AudioWorkgroupMembership::JoinToken& token) {
    token = {};
    // Returning 0 counts as joined with token.changed still false, so the later leave makes no
    // scheduling call.
    if (wg->priority <= 0) return 0; // a driver that is not realtime: nothing to change
    sched_param saved{};
    int policy = 0;
    if (int rc = pthread_getschedparam(pthread_self(), &policy, &saved); rc != 0) return rc;
    sched_param wanted{};
    wanted.sched_priority = wg->priority;
    if (int rc = pthread_setschedparam(pthread_self(), SCHED_FIFO, &wanted); rc != 0) return rc;
    token.policy = policy;
    token.priority = saved.sched_priority;
    token.changed = true;
    return 0;
}

void leaveWorkgroup(AudioWorkgroupMembership::JoinToken& token) {
    if (token.changed) {
        sched_param saved{};
        saved.sched_priority = token.priority;
        pthread_setschedparam(pthread_self(), token.policy, &saved);
    }
    token = {};
}

} // namespace

void* audioWorkgroupCreate(int priority, unsigned maxParallelThreads) {
    auto* wg = new AudioWorkgroup;
    wg->priority = priority;
    wg->maxParallelThreads = maxParallelThreads;
    return wg;
}

void* audioWorkgroupRetain(void* workgroup) {
    if (workgroup == nullptr) return nullptr;
    asWorkgroup(workgroup)->refCount.fetch_add(1, std::memory_order_relaxed);
    return workgroup;
}

void audioWorkgroupRelease(void* workgroup) {
    if (workgroup == nullptr) return;
    AudioWorkgroup* wg = asWorkgroup(workgroup);
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (wg->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete wg;
}

unsigned audioWorkgroupMaxParallelThreads(void* workgroup) {
    return workgroup ? asWorkgroup(workgroup)->maxParallelThreads : 0;
}

bool audioWorkgroupsSupported() {
    return true;
}

bool AudioWorkgroupMembership::follow(void* workgroup) {
    if (workgroup == joined && joined != nullptr) return true;
    if (workgroup != nullptr && workgroup == failed) return false;
    // The old scheduling must be back before the next join saves the current one; otherwise the
    // old group's SCHED_FIFO would be recorded as the state to restore.
    leave();
    failed = nullptr;
    if (workgroup == nullptr) return true;
    audioWorkgroupRetain(workgroup);
    if (joinWorkgroup(asWorkgroup(workgroup), joinToken) != 0) {
        audioWorkgroupRelease(workgroup);
        failed = workgroup;
        return false;
    }
    joined = workgroup;
    joinCount += 1;
    return true;
}

void AudioWorkgroupMembership::leave() {
    if (joined == nullptr) return;
    leaveWorkgroup(joinToken);
    audioWorkgroupRelease(joined);
    joined = nullptr;
}

} // namespace zra
