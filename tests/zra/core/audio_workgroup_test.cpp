/*
 * Counts references on workgroup handles and follows one thread as it joins and leaves them. A
 * membership holds its own reference while joined, remembers a workgroup that refused it, and puts
 * back the scheduling policy on leaving. The tests cast the opaque handle back to its record to
 * read the count.
 */
#include "zra/core/audio_workgroup.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

namespace zra {
namespace {

// The policy belongs to the calling thread, so this must run on the thread that follows the
// workgroup.
int currentPolicy() {
    int policy = 0;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
    return policy;
}

TEST(AudioWorkgroup, RetainAndReleaseCountReferences) {
    void* wg = audioWorkgroupCreate(0, 4);
    auto* record = static_cast<AudioWorkgroup*>(wg);
    EXPECT_EQ(audioWorkgroupRetain(wg), wg);
    EXPECT_EQ(record->refCount.load(), 2);
    audioWorkgroupRelease(wg);
    EXPECT_EQ(record->refCount.load(), 1);
    EXPECT_EQ(audioWorkgroupMaxParallelThreads(wg), 4u);
    EXPECT_EQ(audioWorkgroupMaxParallelThreads(nullptr), 0u);
    EXPECT_EQ(audioWorkgroupRetain(nullptr), nullptr);
    audioWorkgroupRelease(nullptr);
    audioWorkgroupRelease(wg);
    EXPECT_TRUE(audioWorkgroupsSupported());
}

TEST(AudioWorkgroupMembership, FollowingTheSameWorkgroupJoinsOnce) {
    // Priority 0 is expected to be joinable on every machine, while the priority 10 used further
    // down may be refused.
    void* wg = audioWorkgroupCreate(0, 2);
    AudioWorkgroupMembership m;
    EXPECT_TRUE(m.follow(wg));
    EXPECT_TRUE(m.follow(wg));
    EXPECT_EQ(m.joinCount, 1);
    EXPECT_EQ(static_cast<AudioWorkgroup*>(wg)->refCount.load(), 2);
    // Following null is a successful leave: the membership's reference goes and the count falls
    // from 2 to 1.
    EXPECT_TRUE(m.follow(nullptr));
    EXPECT_EQ(m.joined, nullptr);
    EXPECT_EQ(static_cast<AudioWorkgroup*>(wg)->refCount.load(), 1);
    audioWorkgroupRelease(wg);
}

TEST(AudioWorkgroupMembership, RefusedJoinIsRememberedUntilAnotherWorkgroup) {
    // No scheduler accepts SCHED_FIFO priority 1000, privileged or not.
    void* bad = audioWorkgroupCreate(1000, 2);
    void* good = audioWorkgroupCreate(0, 2);
    AudioWorkgroupMembership m;
    const int policyBefore = currentPolicy();
    EXPECT_FALSE(m.follow(bad));
    // The refused workgroup is remembered without a reference of its own: its count stays 1, held
    // by the test until the end.
    EXPECT_EQ(m.failed, bad);
    EXPECT_EQ(static_cast<AudioWorkgroup*>(bad)->refCount.load(), 1);
    EXPECT_FALSE(m.follow(bad));
    EXPECT_EQ(m.joinCount, 0);
    EXPECT_EQ(currentPolicy(), policyBefore);
    EXPECT_TRUE(m.follow(good));
    EXPECT_EQ(m.failed, nullptr);
    m.leave();
    audioWorkgroupRelease(bad);
    audioWorkgroupRelease(good);
}

TEST(AudioWorkgroupMembership, LeavingRestoresTheSchedulingPolicy) {
    void* wg = audioWorkgroupCreate(10, 2);
    AudioWorkgroupMembership m;
    const int policyBefore = currentPolicy();
    if (!m.follow(wg)) {
        audioWorkgroupRelease(wg);
        GTEST_SKIP() << "this machine refuses realtime scheduling";
    }
    EXPECT_EQ(currentPolicy(), SCHED_FIFO);
    m.leave();
    EXPECT_EQ(currentPolicy(), policyBefore);
    audioWorkgroupRelease(wg);
}

} // namespace
} // namespace zra
