#pragma once

namespace detached {

// Keeps the frame rate at the display's while no buffer swap waits for the
// display (every window hidden, or vsync off): the wait before the next
// frame then lasts at least until one display interval after the last
// frame began. Times in seconds on a monotonic clock. App thread.
class FramePacer {
public:
    explicit FramePacer(double intervalSeconds = 1.0 / 60) : interval(intervalSeconds) {}

    void frameStarted(double now) { lastFrame = now; }
    // The framework's wait in milliseconds (negative: until an event),
    // lengthened when swaps do not pace the frames.
    int pacedWaitMs(int waitMs, bool swapsWaitForDisplay, double now) const;

private:
    double interval;
    double lastFrame = -1e9;
};

} // namespace detached
