#include "zradevice/jack_call_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace zr {

namespace {

using Clock = std::chrono::steady_clock;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Lines from libjack's own threads, waiting for the call thread.
class KeptLines {
public:
    static constexpr int kSlots = 32;
    static constexpr int kLength = 256;

    void keep(bool error, char const* line) {
        uint64_t const order = next.fetch_add(1, std::memory_order_relaxed);
        for (int i = 0; i < kSlots; ++i) {
            Slot& slot = slots[(order + uint64_t(i)) % kSlots];
            int expected = kFree;
            if (!slot.state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) continue;
            int n = 0;
            for (; line != nullptr && line[n] != 0 && n < kLength - 1; ++n) slot.text[n] = line[n];
            slot.text[n] = 0;
            slot.error = error;
            slot.order = order;
            slot.state.store(kReady, std::memory_order_release);
            return;
        }
    }

    // Passes the kept lines on in the order they came (call thread only).
    void passOn(void (*pass)(bool, char const*)) {
        int ready[kSlots];
        int count = 0;
        for (int i = 0; i < kSlots; ++i)
            if (slots[i].state.load(std::memory_order_acquire) == kReady) ready[count++] = i;
        std::sort(ready, ready + count, [this](int a, int b) { return slots[a].order < slots[b].order; });
        for (int i = 0; i < count; ++i) {
            Slot& slot = slots[ready[i]];
            if (pass != nullptr) pass(slot.error, slot.text);
            slot.state.store(kFree, std::memory_order_release);
        }
    }

private:
    enum { kFree, kWriting, kReady };
    struct Slot {
        std::atomic<int> state{kFree};
        bool error = false;
        uint64_t order = 0;
        char text[kLength];
    };
    Slot slots[kSlots];
    std::atomic<uint64_t> next{0};
};

// At namespace scope, set up before any code runs: a libjack thread may
// keep a line at any time.
KeptLines gLines;
std::atomic<void (*)(bool, char const*)> gPass{nullptr};

class JackCallThread {
public:
    static JackCallThread& get() {
        // Never destroyed: the thread may still be inside libjack as the
        // process ends. The child of a fork gets a new one (no call thread
        // runs there, and the old one's waits were copied half done).
        static bool const made = [] {
            current.store(new JackCallThread);
            pthread_atfork([] { get().mutex.lock(); }, [] { get().mutex.unlock(); },
                           [] { current.store(new JackCallThread); });
            return true;
        }();
        (void)made;
        return *current.load();
    }

    // The call's ticket; the call has ended once `ended` reaches it.
    uint64_t ask(std::function<void()> call) {
        std::lock_guard lock(mutex);
        if (!started) {
            std::thread([this] { loop(); }).detach();
            started = true;
        }
        calls.push_back(std::move(call));
        unfinished.fetch_add(1);
        wake.notify_all();
        return ++asked;
    }

    // False when `until` came first.
    bool waitFor(uint64_t ticket, Clock::time_point until) {
        std::unique_lock lock(mutex);
        return done.wait_until(lock, until, [&] { return ended >= ticket; });
    }

    void waitFor(uint64_t ticket) {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return ended >= ticket; });
    }

    bool isCallThread() const {
        return running.load(std::memory_order_acquire) && pthread_equal(self.load(), pthread_self()) != 0;
    }

    bool notAnswering() const {
        int64_t const started = callStartedMs.load(std::memory_order_acquire);
        return started != 0 && nowMs() - started >= kJackNotAnsweringMs;
    }

    int unfinishedCalls() const { return unfinished.load(); }

private:
    void loop() {
        pthread_setname_np(pthread_self(), "zr-jack-call");
        self.store(pthread_self());
        running.store(true, std::memory_order_release);
        for (;;) {
            std::function<void()> call;
            {
                std::unique_lock lock(mutex);
                // Lines kept while nothing is asked are passed on within a
                // second or so.
                while (calls.empty()) {
                    lock.unlock();
                    gLines.passOn(gPass.load());
                    lock.lock();
                    if (calls.empty()) wake.wait_for(lock, std::chrono::milliseconds(500));
                }
                call = std::move(calls.front());
                calls.pop_front();
            }
            callStartedMs.store(std::max<int64_t>(1, nowMs()), std::memory_order_release);
            call();
            callStartedMs.store(0, std::memory_order_release);
            call = nullptr;
            gLines.passOn(gPass.load());
            {
                std::lock_guard lock(mutex);
                ++ended;
            }
            unfinished.fetch_sub(1);
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<std::function<void()>> calls;
    uint64_t asked = 0;
    uint64_t ended = 0;
    std::atomic<int> unfinished{0};
    std::atomic<int64_t> callStartedMs{0};
    bool started = false;
    std::atomic<pthread_t> self{};
    std::atomic<bool> running{false};
    static std::atomic<JackCallThread*> current;
};

std::atomic<JackCallThread*> JackCallThread::current{nullptr};

} // namespace

void runJackCall(std::function<void()> const& call, int slowMs, std::function<void()> const& onSlow) {
    JackCallThread& jack = JackCallThread::get();
    if (jack.isCallThread()) {
        call();
        return;
    }
    uint64_t const ticket = jack.ask([&call] { call(); });
    if (slowMs > 0 && !jack.waitFor(ticket, Clock::now() + std::chrono::milliseconds(slowMs)) && onSlow) onSlow();
    jack.waitFor(ticket);
}

bool runJackCallWithin(std::function<void()> call, int waitMs) {
    JackCallThread& jack = JackCallThread::get();
    if (jack.isCallThread()) {
        call();
        return true;
    }
    uint64_t const ticket = jack.ask(std::move(call));
    return jack.waitFor(ticket, Clock::now() + std::chrono::milliseconds(waitMs));
}

bool onJackCallThread() { return JackCallThread::get().isCallThread(); }

bool jackNotAnswering() { return JackCallThread::get().notAnswering(); }

int jackCallsUnfinished() { return JackCallThread::get().unfinishedCalls(); }

void setJackLinePass(void (*pass)(bool, char const*)) { gPass.store(pass); }

void keepJackLine(bool error, char const* line) { gLines.keep(error, line); }

} // namespace zr
