#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"

#include <array>
#include <cstdint>

namespace zr {

// The levels both playback meters keep: the last level and RMS in dB, the
// displayed range, the peak hold, the recent peak over a window of the
// latest levels and the clip latch, with the ten colour slots. The ring of
// recent levels is fixed, so an update allocates nothing.
class PlaybackMeterState {
public:
    static constexpr float kFloor = -145.0f;
    static constexpr int kHistory = 256;
    // Nanoseconds of a steady clock; replaceable so that tests move time.
    using Clock = int64_t (*)();
    static int64_t steadyNanos();

    struct Entry {
        float level = kFloor;
        int64_t time = 0;
    };

    // The colour roles, by slot.
    enum Slot : int {
        kClipped = 0,
        kClipOff = 1,
        kBarDefault = 2,
        kBarRMS = 3,
        kRMSOverlay = 4,
        kGradientLow = 5,
        kGradientMid = 6,
        kGradientHigh = 7,
        kBackground = 8,
        kPeakMarker = 9,
    };

    PlaybackMeterState();

    // Stores the level, remembers it with the time, prunes what is older
    // than the interval and sets the clip latch at the maximum. NaN is
    // ignored.
    void setCurrentLevel(float dB);
    // Appends the current level again, without the clip test.
    void updateRecentPeak();
    void setCurrentRMS(float dB) { rms = dB; }
    void setMinDisplayedLevel(float dB) { minLevel = dB; }
    void setMaxDisplayedLevel(float dB) { maxLevel = dB; }
    void setMeterStyle(int value) { style = value; }
    void setRecentPeakInterval(int ms) { intervalMs = ms; }
    void resetClipped() { clipped = false; }
    // Levels and history back to nothing; the clip latch stays.
    void reset();

    float defaultSampleToPosition(float dB) const;
    // Through the replaceable mapping, or the default when none is set.
    float position(float dB) const;
    qk::Color getRecentPeakMarkerColor() const;

    float getCurrentLevel() const { return level; }
    float getCurrentRMS() const { return rms; }
    float getPeakHold() const { return peakHold; }
    float getRecentPeak() const { return recentPeak; }
    bool isClipped() const { return clipped; }
    int historyCount() const { return count; }

    // A level in dB to a fraction 0..1 of the bar; empty means the default.
    qk::Function<float(float)> sampleToPosition;
    std::array<qk::Color, 10> colors;
    Clock clock = &steadyNanos;

protected:
    // The lowest value the recent peak is raised to.
    float recentPeakFloor = kFloor;
    float level = kFloor;
    float rms = kFloor;
    float minLevel = -60.0f;
    float maxLevel = 0.0f;
    int style = 0;
    int intervalMs = 600;
    float peakHold = kFloor;
    float recentPeak = kFloor;
    std::array<Entry, kHistory> history{};
    int head = 0;
    int count = 0;
    bool clipped = false;

private:
    void append(float dB);
};

// Runs the bar function of the meter's style; other style values draw no bar.
template <class Meter, class List> void drawBarOfStyle(const Meter& meter, int style, List& list) {
    switch (style) {
    case 0: meter.drawBarStyleDefault(list); break;
    case 1: meter.drawBarStyleRMS(list); break;
    case 2: meter.drawBarStyleGradient(list); break;
    default: break;
    }
}

} // namespace zr
