#pragma once

#include "zraudio/device/audio_listener.h"
#include "zraudio/dsp/circular_buffer.h"
#include "zraudio/dsp/oscilloscope_correlation.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zr {

namespace async {
class ThreadPool;
}

// The analysis half of the oscilloscope: rings of the newest samples of two
// channels, the trigger of the chosen sync kind, peaks for the automatic
// gain, and the correlation sync, which keeps the display on one feature of
// a periodic signal. Fed on the UI thread by a visualizer feed or on the
// audio thread by a listener registry; read on the UI thread.
class OscilloscopeProcessor : public AudioListener {
    ZR_TYPED_OBJECT(OscilloscopeProcessor, AudioListener)

public:
    enum class SyncKind : uint32_t { Free = 0, RisingZero = 1, LastTrigger = 2, Correlation = 3 };
    static constexpr int kMinFFTSize = 256;
    static constexpr int kMaxFFTSize = 32768;

    OscilloscopeProcessor();
    ~OscilloscopeProcessor() override;

    // Channel 0 into ring0 and channel 1 (0 again for mono) into ring1,
    // unless frozen.
    void onAudioData(BufferView<float const> const& block, double streamTime, AudioStreamStatus status) override;

    // Appends sanitised samples and moves the trigger index.
    void process(const float* samples, int count, dsp::CircularBuffer& ring);
    // The newest upward zero crossing at or before `from`, at most maxBack
    // samples back; 0 when there is none.
    static uint64_t findPrevUpwardCrossing(dsp::CircularBuffer const& ring, uint64_t from, uint64_t maxBack);
    // The largest magnitude of the chosen channels over indices [from, to).
    float peakMagnitude(uint64_t from, uint64_t to, bool useChannel0, bool useChannel1) const;

    // Sets the sync kind and starts the correlation afresh.
    void setSyncKind(SyncKind kind);
    SyncKind getSyncKind() const { return syncKind.load(std::memory_order_relaxed); }
    uint64_t getTriggerIndex() const { return triggerIndex.load(std::memory_order_acquire); }

    // Once per UI frame: with correlation sync and no job in flight, takes
    // the reference or correlates the newest window on the pool (the
    // runtime's when none is given).
    void scheduleCorrelation();
    void scheduleCorrelation(async::ThreadPool& pool);
    // One correlation step on this thread: its confidence, or -1 when the
    // windows are not ready. Not while a job is in flight.
    float stepCorrelationSync();
    // Correlates two windows of n samples at fraction 0; the lag rounded.
    // Not while a job is in flight.
    int correlateWindows(const float* a, const float* b, int n, int maxLag);
    void resetCorrelation() { correlation->hasReference = false; }
    int correlationDisplayStart() const { return correlation->displayStart.load(std::memory_order_acquire); }
    // Clamped to 256..32768 and rounded down to a power of two; applied at
    // the next scheduling.
    void setCorrelationFFTSize(int size);
    int getCorrelationFFTSize() const { return correlation->requestedSize; }

    dsp::CircularBuffer ring0;
    dsp::CircularBuffer ring1;
    std::atomic<SyncKind> syncKind{SyncKind::RisingZero};
    std::atomic<uint64_t> triggerIndex{0};
    std::atomic<bool> frozen{false};
    std::shared_ptr<OscilloscopeCorrelation> correlation;
};

} // namespace zr
