#include "detached/linux/clipboard_thread.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "detached/linux/display_loss.h"

#include "detached/linux/xlib.h"

namespace detached {

ClipboardThread::~ClipboardThread() {
    stop();
}

bool ClipboardThread::startLocked() {
    display = openWatchedDisplay(displayName.c_str(), &ClipboardThread::onDisplayLost, this);
    if (!display)
        return false;
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        closeWatchedDisplay(display);
        display = nullptr;
        return false;
    }
    board.init(display);
    thread = std::thread([this] { run(); });
    started = true;
    return true;
}

void ClipboardThread::stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        if (!started) {
            stopped = true;
            return;
        }
    }
    if (!thread.joinable())
        return;
    {
        std::lock_guard lock(mutex);
        wake();
    }
    thread.join();
    std::lock_guard lock(mutex);
    ::close(wakeFd);
    wakeFd = -1;
}

bool ClipboardThread::post(Work work) {
    {
        std::lock_guard lock(mutex);
        if (stopped || stopping || (!started && !startLocked()))
            return false;
        queued.push_back(std::move(work));
        // Under the lock: the descriptor is closed under it.
        wake();
    }
    return true;
}

void ClipboardThread::wake() {
    const uint64_t one = 1;
    (void)!::write(wakeFd, &one, sizeof one);
}

void ClipboardThread::onDisplayLost(void* data) {
    static_cast<ClipboardThread*>(data)->displayLost.store(true, std::memory_order_release);
}

void ClipboardThread::run() {
    while (runQueued()) {
        if (displayLost.load(std::memory_order_acquire))
            break;
        pumpEvents();
        if (displayLost.load(std::memory_order_acquire))
            break;
        wait();
    }
    // A lost connection leaves a clipboard that answers every read at once
    // and makes no more X calls; the work still queued then runs on that.
    board.release();
    {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    runQueued();
    // On the thread that used it: Xlib may wait for this thread's part in
    // it otherwise, after a loss too.
    closeWatchedDisplay(display);
    display = nullptr;
}

bool ClipboardThread::runQueued() {
    for (;;) {
        std::deque<Work> batch;
        {
            std::lock_guard lock(mutex);
            if (queued.empty())
                return !stopping;
            batch.swap(queued);
        }
        board.noteUserTime(userTime.load(std::memory_order_relaxed));
        for (Work& work : batch)
            work(board);
    }
}

void ClipboardThread::pumpEvents() {
    // What came before a deadline is taken before the deadline is: the
    // thread may have been kept from running past it.
    takeEvents();
    const auto now = std::chrono::steady_clock::now();
    board.expireReads(now);
    board.expireTransfers(now);
    // XPending flushes and reads, so it is the last call before the wait.
    takeEvents();
}

void ClipboardThread::takeEvents() {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        board.handleEvent(event);
    }
}

int ClipboardThread::waitMs() const {
    const auto due = std::min(board.readDeadline(), board.transferDeadline());
    if (due == std::chrono::steady_clock::time_point::max())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    return int(std::clamp<long long>(left.count(), 0, 60'000));
}

void ClipboardThread::wait() {
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (::poll(fds, 2, waitMs()) > 0 && (fds[1].revents & POLLIN)) {
        uint64_t count = 0;
        (void)!::read(wakeFd, &count, sizeof count);
    }
}

} // namespace detached
