#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "detached/linux/clipboard.h"

struct _XDisplay;

namespace detached {

// The clipboard served on a thread and an X connection of its own. Inside a
// plug-in host our events are handled on the host's thread, and a host that
// waits there for the clipboard's owner (Qt's clipboard does, without running
// its loop) would wait on us in vain: the selection's owner is this thread's
// window, which answers whatever the host's thread does.
class ClipboardThread {
public:
    using Work = std::function<void(Clipboard& clipboard)>;

    // The thread and its connection start with the first work, so that an
    // editor that never copies or pastes has neither.
    explicit ClipboardThread(std::string displayName) : displayName(std::move(displayName)) {}
    ~ClipboardThread();
    ClipboardThread(const ClipboardThread&) = delete;
    ClipboardThread& operator=(const ClipboardThread&) = delete;

    // Runs the work still queued, ends the reads in progress (their
    // receivers hear Cancelled) and lets go of the selection.
    void stop();

    // Any thread: `work` runs on the clipboard's thread, in the order
    // posted. Refused (false) when the display does not open and once the
    // thread has stopped; work taken always runs, so a caller waiting on
    // its answer gets one.
    bool post(Work work);
    // Any thread: the server time of the user's latest key or button press,
    // which the next reads ask the owner as of.
    void noteUserTime(unsigned long time) { userTime.store(time, std::memory_order_relaxed); }
    // Any thread: for its text of our own (shareText, ownText).
    Clipboard& clipboard() { return board; }

private:
    // Under mutex: opens the connection and starts the thread.
    bool startLocked();
    static void onDisplayLost(void* data);
    void run();
    // Runs what is queued; false once stopping and nothing is left.
    bool runQueued();
    void pumpEvents();
    void takeEvents();
    int waitMs() const;
    void wait();
    void wake();

    const std::string displayName;
    _XDisplay* display = nullptr;
    int wakeFd = -1;
    std::thread thread;
    Clipboard board;
    std::atomic<unsigned long> userTime{0};
    std::atomic<bool> displayLost{false};
    std::mutex mutex;
    std::deque<Work> queued;
    bool started = false;   // under mutex
    bool stopping = false;  // under mutex
    bool stopped = false;   // under mutex: posts are refused
};

} // namespace detached
