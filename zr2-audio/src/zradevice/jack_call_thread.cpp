#include "zradevice/jack_call_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <utility>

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
std::atomic<void (*)()> gNotAnsweringWake{nullptr};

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

    // False when `until` came first. Should the call under way pass
    // kJackNotAnsweringMs meanwhile, the waiter says so.
    bool waitFor(uint64_t ticket, Clock::time_point until = Clock::time_point::max()) {
        std::unique_lock lock(mutex);
        while (ended < ticket) {
            Clock::time_point const stuckAt = notAnsweringAt();
            Clock::time_point const lateAt = runsLateAt();
            if (Clock::now() >= until) return false;
            Clock::time_point const next = std::min({until, stuckAt, lateAt});
            auto const over = [&] { return ended >= ticket; };
            // Woken as a call starts, asks for a hook or ends, or at the time.
            if (next == Clock::time_point::max()) done.wait(lock);
            else done.wait_until(lock, next);
            if (over()) break;
            Clock::time_point const now = Clock::now();
            if (now < stuckAt && now < lateAt) continue;
            void (*const late)() = now >= lateAt ? takeLateHook() : nullptr;
            lock.unlock();
            if (late != nullptr) late();
            if (now >= stuckAt) sayNotAnswering();
            lock.lock();
        }
        return true;
    }

    // Call thread only, inside a call.
    void setLateHook(int ms, void (*onLate)()) {
        {
            std::lock_guard lock(mutex);
            lateHook = onLate;
            lateAtMs = nowMs() + std::max(ms, 0);
        }
        done.notify_all(); // the waiters wake for it
    }

    bool isCallThread() const {
        return running.load(std::memory_order_acquire) && pthread_equal(self.load(), pthread_self()) != 0;
    }

    bool notAnswering() const {
        int64_t const started = callStartedMs.load(std::memory_order_acquire);
        return started != 0 && nowMs() - started >= kJackNotAnsweringMs;
    }

    int unfinishedCalls() const { return unfinished.load(); }

    std::atomic<char const*> callName{nullptr}; // the libjack function under way, when named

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
                // Under the lock, so that a waiter that saw no call under
                // way is waiting when told of this one.
                callName.store(nullptr);
                callSerial.fetch_add(1);
                callStartedMs.store(std::max<int64_t>(1, nowMs()), std::memory_order_release);
            }
            done.notify_all();
            call();
            callStartedMs.store(0, std::memory_order_release);
            // A call said not to answer came back after all: a frame shows it.
            if (saidSerial.load() == callSerial.load())
                if (auto* wakeUp = gNotAnsweringWake.load()) wakeUp();
            call = nullptr;
            gLines.passOn(gPass.load());
            {
                std::lock_guard lock(mutex);
                ++ended;
                lateHook = nullptr;
            }
            unfinished.fetch_sub(1);
            done.notify_all();
        }
    }

    // When the call under way turns not answering; never when none is under
    // way or it was said already.
    Clock::time_point notAnsweringAt() const {
        int64_t const started = callStartedMs.load(std::memory_order_acquire);
        if (started == 0 || saidSerial.load() == callSerial.load()) return Clock::time_point::max();
        return Clock::time_point(std::chrono::milliseconds(started + kJackNotAnsweringMs));
    }

    // Under the mutex, as the two below.
    Clock::time_point runsLateAt() const {
        return lateHook == nullptr ? Clock::time_point::max() : Clock::time_point(std::chrono::milliseconds(lateAtMs));
    }

    // The hook once it is due, for the first waiter that asks.
    void (*takeLateHook())() {
        if (lateHook == nullptr || nowMs() < lateAtMs) return nullptr;
        return std::exchange(lateHook, nullptr);
    }

    // Once a call: the line naming the libjack function, then the wake.
    void sayNotAnswering() {
        uint64_t const serial = callSerial.load();
        uint64_t said = saidSerial.load();
        if (!notAnswering() || said == serial || !saidSerial.compare_exchange_strong(said, serial)) return;
        char const* name = callName.load();
        char line[160];
        std::snprintf(line, sizeof line, "JACK: %s has not returned for %d s; JACK is not answering",
                      name != nullptr ? name : "a call into libjack", kJackNotAnsweringMs / 1000);
        if (auto* pass = gPass.load()) pass(true, line);
        if (auto* wakeUp = gNotAnsweringWake.load()) wakeUp();
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<std::function<void()>> calls;
    uint64_t asked = 0;
    uint64_t ended = 0;
    std::atomic<int> unfinished{0};
    std::atomic<int64_t> callStartedMs{0};
    std::atomic<uint64_t> callSerial{0};
    std::atomic<uint64_t> saidSerial{0};
    // What the call under way asked to be run should it last past a time.
    void (*lateHook)() = nullptr;
    int64_t lateAtMs = 0;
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

void whenJackCallRunsLate(int ms, void (*onLate)()) {
    JackCallThread& jack = JackCallThread::get();
    if (jack.isCallThread()) jack.setLateHook(ms, onLate);
}

JackCallName::JackCallName(char const* name) : before(JackCallThread::get().callName.exchange(name)) {}

JackCallName::~JackCallName() { JackCallThread::get().callName.store(before); }

void setJackNotAnsweringWake(void (*wake)()) { gNotAnsweringWake.store(wake); }

bool jackNotAnswering() { return JackCallThread::get().notAnswering(); }

int jackCallsUnfinished() { return JackCallThread::get().unfinishedCalls(); }

void setJackLinePass(void (*pass)(bool, char const*)) { gPass.store(pass); }

void keepJackLine(bool error, char const* line) { gLines.keep(error, line); }

} // namespace zr
