#pragma once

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
class FramePacer {
public:
    explicit FramePacer(double intervalSeconds = 1.0 / 60) : interval(intervalSeconds) {}

    void frameStarted(double now) { lastFrame = now; }
    // The framework's wait in milliseconds (negative: until an event),
    // lengthened when the last frame was not paced by the display.
    int pacedWaitMs(int waitMs, FramePresentation presentation, double now) const;

private:
    double interval;
    double lastFrame = -1e9;
};

} // namespace detached
