#pragma once

#include <cstdint>

namespace vg {
struct Stats;
}

namespace zr {

// What frames have cost since the record was last reset: CPU time of the
// process frame (the automation driver's file work kept apart), and the
// renderer's per-frame counters summed, their peaks and latest readings.
struct FrameCost {
    int64_t frames = 0;
    int64_t cpuNsTotal = 0;
    int64_t cpuNsMax = 0;
    int64_t over2ms = 0;
    int64_t over8ms = 0;
    int64_t over16ms = 0;
    int64_t driverNs = 0;
    uint64_t listsTotal = 0;
    uint64_t listsMax = 0;
    uint64_t rebuildsTotal = 0;
    uint64_t rebuildsMax = 0;
    uint64_t asyncJobsTotal = 0;
    uint64_t asyncBuildsTotal = 0;
    uint64_t staleFrames = 0;
    uint64_t staleListsTotal = 0;
    uint64_t trianglesTotal = 0;
    uint64_t trianglesMax = 0;
    uint64_t drawsTotal = 0;
    uint64_t drawsMax = 0;
    uint64_t uploadTotal = 0;
    uint64_t uploadMax = 0;
    uint64_t residentBytes = 0;
    uint64_t cachedMeshBytes = 0;
    uint64_t cmdlistBytes = 0;
    uint64_t cmdlistUsed = 0;
    uint64_t frameBytes = 0;
    uint64_t cacheTableBytes = 0;
    uint64_t scratchBytes = 0;
    int32_t timeoutMs = 0;
    int32_t timeoutMinMs = 0;

    // Counts one frame that took cpuNs of thread CPU time, excludedNs of
    // which went to driver work; renderer may be null.
    void addFrame(int64_t cpuNs, int64_t excludedNs, const ::vg::Stats* renderer, int32_t waitTimeoutMs);

private:
    void addRenderer(const ::vg::Stats& s);
};

} // namespace zr
