#pragma once

#include <cmath>
#include <cstdint>

namespace detached {

// How the last frame reached the display.
enum class FramePresentation {
    // Nothing was swapped: no window needed drawing.
    None,
    // Buffers were swapped, but the swaps do not wait for the display
    // (every window hidden, or vsync off).
    Unsynced,
    // A swap waited for the display, which paced the frame already.
    Synced,
};

// Keeps the frame rate at the display's while nothing else paces the frames:
// unless the last frame's swap waited for the display, the wait before the
// next frame lasts at least until one display interval after the last frame
// began. Without this a frame that keeps asking for the next one but draws
// nothing (an animation out of view) would spin the thread. Times in seconds
// on a monotonic clock. App thread.
//
// The times are kept in whole microseconds: differences of clock readings in
// seconds carry rounding noise (10.016 - 10 is a hair above 0.016), which
// rounding up to whole milliseconds would turn into a full millisecond more.
class FramePacer {
public:
    explicit FramePacer(double intervalSeconds = 1.0 / 60) : intervalUs(toMicroseconds(intervalSeconds)) {}

    void frameStarted(double now) { lastFrameUs = toMicroseconds(now); }
    // The framework's wait in milliseconds (negative: until an event),
    // lengthened when the last frame was not paced by the display. What is
    // left of the interval is rounded up to whole milliseconds, so the wait
    // never ends before the interval does.
    int pacedWaitMs(int waitMs, FramePresentation presentation, double now) const;
    // How long a frame about to start for input has to wait, in whole
    // milliseconds rounded up (0: it may start now). Input arriving faster
    // than the display shows frames (a pointer moves 100 or more times a
    // second) is gathered into one frame an interval, as a swap that waits
    // for the display would gather it.
    int heldMs(FramePresentation presentation, double now) const;

private:
    static int64_t toMicroseconds(double seconds) { return std::llround(seconds * 1e6); }

    int64_t intervalUs;
    int64_t lastFrameUs = -1000000000000000; // long ago: the first frame waits for nothing
};

} // namespace detached
