#include "detached/linux/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using detached::FramePacer;
using detached::FramePresentation;

// Only a swap that waited for the display leaves the framework's wait alone;
// otherwise the next frame comes one display interval after the last began.
TEST(FramePacer, FramesNotPacedByTheDisplayWaitForTheNextDisplayInterval) {
    struct Case {
        const char* what;
        int waitMs;
        FramePresentation presentation;
        double now;
        int pacedMs;
    };
    const Case cases[] = {
        {"a swap waited for the display", 0, FramePresentation::Synced, 10.0015, 0},
        {"swaps without vsync or hidden", 0, FramePresentation::Unsynced, 10.0015, 15},
        {"nothing presented", 0, FramePresentation::None, 10.0015, 15},
        {"a longer wait is kept", 40, FramePresentation::Unsynced, 10.0015, 40},
        {"a longer wait without presenting", 40, FramePresentation::None, 10.0015, 40},
        {"the interval is over", 0, FramePresentation::Unsynced, 10.020, 0},
        {"the interval is over, nothing presented", 0, FramePresentation::None, 10.020, 0},
        {"until an event", -1, FramePresentation::Unsynced, 10.0015, -1},
        {"until an event, nothing presented", -1, FramePresentation::None, 10.0015, -1},
    };
    FramePacer pacer(0.016);
    pacer.frameStarted(10.0);
    for (const Case& c : cases)
        EXPECT_EQ(pacer.pacedWaitMs(c.waitMs, c.presentation, c.now), c.pacedMs) << c.what;
}

// Whole milliseconds left of an interval come out exactly, whatever the
// clock reads: seconds like 10.016 - 10 are not exact in binary, and must
// not be rounded up into one more millisecond.
TEST(FramePacer, WholeMillisecondsLeftAreNotRoundedUp) {
    const double starts[] = {0.0, 10.0, 1234.567, 86400.1, 1000000.3};
    for (double start : starts) {
        FramePacer pacer(0.016);
        pacer.frameStarted(start);
        for (int elapsedMs = 0; elapsedMs <= 16; ++elapsedMs) {
            const double now = start + elapsedMs / 1000.0;
            EXPECT_EQ(pacer.pacedWaitMs(0, FramePresentation::None, now), 16 - elapsedMs)
                << "frame at " << start << " s, " << elapsedMs << " ms later";
        }
    }
}

// A part of a millisecond still left is waited out in full, so the next
// frame never comes before the interval has passed.
TEST(FramePacer, PartOfAMillisecondLeftIsWaitedOut) {
    FramePacer pacer(1.0 / 60);
    pacer.frameStarted(500.25);
    EXPECT_EQ(pacer.pacedWaitMs(0, FramePresentation::Unsynced, 500.25), 17);
    EXPECT_EQ(pacer.pacedWaitMs(0, FramePresentation::Unsynced, 500.25 + 0.0166), 1);
    EXPECT_EQ(pacer.pacedWaitMs(0, FramePresentation::Unsynced, 500.25 + 1.0 / 60), 0);
}

} // namespace

// A frame for input that came sooner than a display interval after the last
// began waits out the rest, unless the display paced the last one.
TEST(FramePacer, InputSoonerThanTheDisplayIntervalWaitsForItsEnd) {
    struct Case {
        const char* what;
        FramePresentation presentation;
        double now;
        int heldMs;
    };
    const Case cases[] = {
        {"a swap waited for the display", FramePresentation::Synced, 10.0015, 0},
        {"shown without waiting", FramePresentation::Unsynced, 10.0015, 15},
        {"nothing presented", FramePresentation::None, 10.0015, 15},
        {"part of a millisecond left", FramePresentation::Unsynced, 10.0159, 1},
        {"the interval is over", FramePresentation::Unsynced, 10.016, 0},
        {"long after", FramePresentation::None, 11.0, 0},
    };
    FramePacer pacer(0.016);
    pacer.frameStarted(10.0);
    for (const Case& c : cases)
        EXPECT_EQ(pacer.heldMs(c.presentation, c.now), c.heldMs) << c.what;
}
