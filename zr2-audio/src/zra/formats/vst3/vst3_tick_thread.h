#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zra {

// A thread that calls a function at a fixed interval until stopped: the
// plug-in's stand-in for a host run loop's timer when the host offers none.
class Vst3TickThread {
public:
    ~Vst3TickThread() { stop(); }

    // Starts ticking unless already running.
    void start(uint64_t intervalMs, std::function<void()> tick);
    // Returns once the last tick has ended.
    void stop();
    bool running() const { return thread.joinable(); }

private:
    void run(uint64_t intervalMs);

    std::function<void()> onTick;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
};

} // namespace zra
