#pragma once

#include <cstdint>

namespace detached {

// Whether a host's loop calling one of our timer handlers gets the handler's
// work now. GLib counts a timer's next expiry from the start of the loop's
// pass that called it, so a call that outlasts its interval is due again at
// once, and a loop that always finds a source due at the default priority
// never runs those below it (GTK's layout and redraw, the host's idles). So
// a call that comes before the host has had its loop for half an interval
// since our last work ended does nothing: the host gets its loop back, and
// no work runs twice within half an interval. Times in microseconds on a
// monotonic clock. Host thread.
class HostCallPacer {
public:
    explicit HostCallPacer(int64_t intervalUs) : roomUs(intervalUs / 2) {}

    bool due(int64_t nowUs) const { return nowUs - lastEndUs >= roomUs; }
    // Work of ours, the timer's or another call's, ended at `endUs`.
    void worked(int64_t endUs) { lastEndUs = endUs; }

    // The monotonic clock's reading.
    static int64_t now();

private:
    int64_t roomUs;
    int64_t lastEndUs = INT64_MIN / 2; // long ago: the first call works
};

} // namespace detached
