/*
 * Keeps the levels a playback meter shows and maps them to bar positions and marker colours. Each
 * new level goes through append, which stamps it, prunes the ring and recomputes the recent peak,
 * while the peak hold and clip latch only ever rise until they are reset.
 */
#include "zraudio/widgets/playback_meter_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zr {

int64_t PlaybackMeterState::steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The order must follow the Slot enum, which indexes this array.
PlaybackMeterState::PlaybackMeterState()
    : colors{qk::Color(0x6F, 0x47, 0xEF), qk::Color(0x80, 0x80, 0x80), qk::Color(0xFF, 0x7F, 0x00),
             qk::Color(0xFF, 0x7F, 0x00), qk::Color(0x00, 0x00, 0x00, 0x66), qk::Color(0x46, 0xDF, 0x50),
             qk::Color(0x00, 0xE1, 0xFF), qk::Color(0x6F, 0x47, 0xEF), qk::Color(0x80, 0x80, 0x80, 0xB3),
             qk::Color(0x1A, 0x15, 0x14)} {}

void PlaybackMeterState::append(float dB) {
    const int64_t now = clock();
    // A full ring gives up its oldest entry, so the window can be shorter than the interval.
    if (count == kHistory) {
        head = (head + 1) % kHistory;
        --count;
    }
    history[size_t((head + count) % kHistory)] = {dB, now};
    ++count;
    const int64_t threshold = now - int64_t(intervalMs) * 1000000;
    // Entries are in time order, so pruning stops at the first one young enough. At 600 ms the
    // limit is 600,000,000 ns back.
    while (count > 0 && history[size_t(head)].time < threshold) {
        head = (head + 1) % kHistory;
        --count;
    }
    float peak = kFloor;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, history[size_t((head + i) % kHistory)].level);
    recentPeak = std::max(peak, recentPeakFloor);
}

void PlaybackMeterState::setCurrentLevel(float dB) {
    if (std::isnan(dB)) return;
    level = dB;
    peakHold = std::max(peakHold, dB);
    append(dB);
    if (dB >= maxLevel) clipped = true;
}

// Repeating the level with a new time lets older peaks expire when no new level arrives.
void PlaybackMeterState::updateRecentPeak() { append(level); }

void PlaybackMeterState::reset() {
    level = rms = peakHold = recentPeak = kFloor;
    head = count = 0;
}

float PlaybackMeterState::defaultSampleToPosition(float dB) const {
    const float span = maxLevel - minLevel;
    if (span <= 0.0f) return 0.0f;
    // With a range of -60 to 0, -15 dB gives 0.75.
    return std::clamp((dB - minLevel) / span, 0.0f, 1.0f);
}

float PlaybackMeterState::position(float dB) const {
    return sampleToPosition ? sampleToPosition(dB) : defaultSampleToPosition(dB);
}

qk::Color PlaybackMeterState::getRecentPeakMarkerColor() const {
    switch (style) {
    case 0: return colors[kBarDefault];
    case 1: return colors[kBarRMS];
    case 2: {
        const float p = (recentPeak - minLevel) / (maxLevel - minLevel);
        if (p < 0.2f) return colors[kGradientLow];
        if (p < 0.8f) return colors[kGradientMid];
        return colors[kGradientHigh];
    }
    default: return colors[kPeakMarker];
    }
}

} // namespace zr
