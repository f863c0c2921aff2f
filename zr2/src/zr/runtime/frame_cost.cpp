/*
 * Folds one frame's CPU time and, when a renderer is given, its counters into running totals,
 * peaks and latest readings. No locking is done here, so calls on one record must not overlap.
 */
#include "zr/runtime/frame_cost.h"

#include "vg/vg_context.h"

#include <algorithm>

namespace zr {

namespace {

template <typename T> void addPeak(uint64_t& total, uint64_t& peak, T value) {
    total += value;
    peak = std::max<uint64_t>(peak, value);
}

} // namespace

void FrameCost::addFrame(int64_t cpuNs, int64_t excludedNs, const ::vg::Stats* renderer,
                         int32_t waitTimeoutMs) {
    // Clamped at zero, so an exclusion larger than the measured time adds nothing: 5 ms with 7 ms
    // excluded counts as 0.
    const int64_t own = std::max<int64_t>(cpuNs - excludedNs, 0);
    cpuNsTotal += own;
    cpuNsMax = std::max(cpuNsMax, own);
    // The buckets nest: a 9 ms frame counts here and in over8ms, while exactly 2 ms counts in
    // neither.
    over2ms += own > 2000000 ? 1 : 0;
    over8ms += own > 8000000 ? 1 : 0;
    over16ms += own > 16000000 ? 1 : 0;
    driverNs += excludedNs;
    // The first frame seeds the minimum, as the initial 0 would otherwise beat any positive
    // timeout; frames must therefore be raised afterwards.
    timeoutMinMs = frames == 0 ? waitTimeoutMs : std::min(timeoutMinMs, waitTimeoutMs);
    timeoutMs = waitTimeoutMs;
    ++frames;
    if (renderer != nullptr) addRenderer(*renderer);
}

void FrameCost::addRenderer(const ::vg::Stats& s) {
    addPeak(listsTotal, listsMax, s.residentDraws);
    addPeak(rebuildsTotal, rebuildsMax, s.cacheRebuilds);
    asyncJobsTotal += s.asyncJobs;
    asyncBuildsTotal += s.asyncBuilds;
    staleFrames += s.staleCacheDraws > 0 ? 1 : 0;
    staleListsTotal += s.staleCacheDraws;
    addPeak(trianglesTotal, trianglesMax, s.triangles);
    addPeak(drawsTotal, drawsMax, s.drawCommands);
    addPeak(uploadTotal, uploadMax,
            uint64_t(s.vertexUploadBytes) + s.indexUploadBytes + s.residentUploadBytes);
    // From here on the latest reading replaces the previous one instead of adding to it.
    residentBytes = s.residentBytes;
    cachedMeshBytes = s.cachedMeshBytes;
    cmdlistBytes = s.cmdListBytes;
    cmdlistUsed = s.cmdListUsedBytes;
    frameBytes = uint64_t(s.vertexPoolBytes) + s.indexBufferBytes;
    cacheTableBytes = s.cacheTableBytes;
    scratchBytes = s.scratchBytes;
}

} // namespace zr
