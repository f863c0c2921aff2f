/*
 * Stores incoming audio in two rings, moves a trigger index as samples arrive, and drives the
 * correlation sync from ring0. Audio enters through onAudioData and process; the display side then
 * looks up crossings, peaks and the correlation's display start. The correlation state is shared
 * with the pool job, and its busy flag keeps a second step from starting until the first has been
 * applied.
 */
#include "zraudio/dsp/oscilloscope_processor.h"

#include "zraudio/dsp/analysis_ring.h"

#include "zr/async/thread_pool.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zr {

OscilloscopeProcessor::OscilloscopeProcessor() : correlation(std::make_shared<OscilloscopeCorrelation>()) {}

OscilloscopeProcessor::~OscilloscopeProcessor() = default;

void OscilloscopeProcessor::onAudioData(BufferView<float const> const& block, double, AudioStreamStatus) {
    if (frozen.load(std::memory_order_acquire) || block.numChannels == 0) return;
    const int frames = int(block.numFrames);
    process(block.channels[0], frames, ring0);
    // Both rings receive the same number of frames, which keeps an index pointing at the same
    // moment in each.
    process(block.numChannels == 1 ? block.channels[0] : block.channels[1], frames, ring1);
}

void OscilloscopeProcessor::process(const float* samples, int count, dsp::CircularBuffer& ring) {
    if (count < 1) return;
    const SyncKind kind = syncKind.load(std::memory_order_relaxed);
    // Starting from the last sample of the previous block lets a crossing on the block boundary be
    // found.
    float previous = ring.at(ring.count.load(std::memory_order_relaxed) - 1);
    for (int i = 0; i < count; ++i) {
        const float sample = dsp::sanitiseSample(samples[i]);
        ring.push(sample);
        if (kind == SyncKind::RisingZero && previous <= 0.0f && sample >= 0.0f)
            triggerIndex.store(ring.count.load(std::memory_order_relaxed) - 1, std::memory_order_release);
        previous = sample;
    }
    // Free and Correlation follow the newest sample. LastTrigger matches neither branch, so the
    // index stays where it was.
    if (kind == SyncKind::Free || kind == SyncKind::Correlation)
        triggerIndex.store(ring.count.load(std::memory_order_relaxed) - 1, std::memory_order_release);
}

uint64_t OscilloscopeProcessor::findPrevUpwardCrossing(dsp::CircularBuffer const& ring, uint64_t from,
                                                       uint64_t maxBack) {
    const uint64_t written = ring.written();
    if (from == 0 || written < 2) return 0;
    const uint64_t i = from < written ? from : written - 1;
    // The search stops one sample above the oldest, so ring.at(k - 1) is still held. From 500 with
    // maxBack 200, it tries 500 down to 301. Index 0 is never a result because it means that
    // nothing was found.
    const uint64_t lower = std::max(i < maxBack ? 0 : i - maxBack, 1 + dsp::CircularBuffer::oldest(written));
    for (uint64_t k = i; k > lower; --k)
        if (ring.at(k - 1) <= 0.0f && ring.at(k) >= 0.0f) return k;
    return 0;
}

float OscilloscopeProcessor::peakMagnitude(uint64_t from, uint64_t to, bool useChannel0, bool useChannel1) const {
    const uint64_t written = ring0.written();
    // The range is limited by ring0's write count for both channels, relying on the rings
    // advancing together.
    const uint64_t first = std::max(from, dsp::CircularBuffer::oldest(written)), end = std::min(to, written);
    float peak = 0.0f;
    for (const dsp::CircularBuffer* ring : {useChannel0 ? &ring0 : nullptr, useChannel1 ? &ring1 : nullptr}) {
        if (ring == nullptr) continue;
        for (uint64_t i = first; i < end; ++i) peak = std::max(peak, std::fabs(ring->at(i)));
    }
    return peak;
}

void OscilloscopeProcessor::setSyncKind(SyncKind kind) {
    syncKind.store(kind, std::memory_order_relaxed);
    resetCorrelation();
}

void OscilloscopeProcessor::setCorrelationFFTSize(int size) {
    // Clamping comes before rounding down, so 3000 becomes 2048 and 100 becomes 256. Only the
    // request is stored; prepare resizes the buffers, and prepare does not run from scheduling
    // while a job holds them.
    correlation->requestedSize = int(std::bit_floor(unsigned(std::clamp(size, kMinFFTSize, kMaxFFTSize))));
}

void OscilloscopeProcessor::scheduleCorrelation() {
    if (getSyncKind() != SyncKind::Correlation || correlation->busy.load(std::memory_order_acquire)) return;
    scheduleCorrelation(ZRSystem::getThreadPool());
}

void OscilloscopeProcessor::scheduleCorrelation(async::ThreadPool& pool) {
    if (getSyncKind() != SyncKind::Correlation || correlation->busy.load(std::memory_order_acquire)) return;
    const OscilloscopeCorrelation::Windows windows = correlation->prepare(ring0);
    if (windows.state != OscilloscopeCorrelation::Windows::State::Ready) return;
    // The flag goes up after the windows are copied but before submission, so a later frame cannot
    // refill them under the running job.
    correlation->busy.store(true, std::memory_order_release);
    if (pool.getThreadCount() == 0) pool.ensureThreads(1);
    // The callbacks hold their own shared pointer, so the buffers outlive this processor if it is
    // destroyed during a job.
    std::shared_ptr<OscilloscopeCorrelation> shared = correlation;
    pool.submit([shared, windows] {
            return shared->correlate(shared->current.data(), shared->reference.data(), windows.size,
                                     windows.maxLag, windows.fraction);
        })
        .then([shared, start = windows.start](CorrResult result) {
            // The reference has to be updated before busy is released, because the next prepare
            // reads it as soon as it sees the flag clear.
            shared->apply(start, result);
            shared->busy.store(false, std::memory_order_release);
        })
        .catchError([shared](std::exception_ptr) { shared->busy.store(false, std::memory_order_release); });
}

float OscilloscopeProcessor::stepCorrelationSync() {
    const OscilloscopeCorrelation::Windows windows = correlation->prepare(ring0);
    if (windows.state != OscilloscopeCorrelation::Windows::State::Ready) return -1.0f;
    const CorrResult result = correlation->correlate(correlation->current.data(), correlation->reference.data(),
                                                     windows.size, windows.maxLag, windows.fraction);
    correlation->apply(windows.start, result);
    return result.confidence;
}

int OscilloscopeProcessor::correlateWindows(const float* a, const float* b, int n, int maxLag) {
    // Resizing drops the reference and leaves requestedSize alone, so the next prepare returns to
    // the requested size. It also refills the member windows, so a and b must not point into them
    // when n differs.
    if (n != correlation->size) correlation->resize(n);
    return int(std::lround(correlation->correlate(a, b, n, maxLag, 0.0f).lag));
}

} // namespace zr
