#pragma once

#include <cstdint>

namespace detached {

// Paces the work of our handlers on a host's GUI loop. GLib counts a timer's
// next expiry from the start of the loop's pass that called it, so a call
// that outlasts its interval is due again at once; and a loop that always
// finds a source due at the default priority never runs those below it
// (GTK's layout and redraw, the host's idles). So after work of ours that
// took long (a quarter of the timer's interval or more), a timer's call does
// nothing until the host has had its loop for as long again, or for an
// interval: always after its own work, and once in a row after another
// handler's, so that no timer keeps another from its work. The loop then
// gets passes of its own between our long works, at most two of them apart.
// Short work holds nothing back: on an idle machine each timer keeps its
// rate. Times in microseconds on a monotonic clock. Every handler on the
// host's thread shares that thread's record of our latest work.
class HostCallPacer {
public:
    // Work of ours on the host's thread: when it began and ended, and the
    // timer that did it (null for other work).
    struct Span {
        int64_t startUs, endUs;
        const HostCallPacer* by;
    };

    explicit HostCallPacer(int64_t intervalUs) : intervalUs(intervalUs) {}

    // A call of the timer: its work unless it fell behind.
    template <typename Work> void timerCall(Work&& work) {
        if (due(now(), lastWork()))
            record(this, work);
    }
    // Work that does not wait for a pacer (a ready descriptor's, which the
    // loop would otherwise call again at once).
    template <typename Work> static void run(Work&& work) { record(nullptr, work); }

    // Whether the timer's call at `nowUs` does its work, `latest` being our
    // latest work on the thread. Each call counts.
    bool due(int64_t nowUs, const Span& latest);

    static int64_t now();
    // On the calling thread.
    static Span lastWork();

private:
    template <typename Work> static void record(const HostCallPacer* by, Work& work) {
        const int64_t start = now();
        work();
        lengthenForTests();
        noteWork({start, now(), by});
    }
    static void noteWork(const Span& span);
    // With ZR2_TEST_SLOW_HOST_CALLS_MS=N in the environment, each work lasts
    // N ms longer, as it would on a machine too busy for the editor: for the
    // tests of the host's loop.
    static void lengthenForTests();

    int64_t intervalUs;
    bool skippedForOther = false;
};

} // namespace detached
