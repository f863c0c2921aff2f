#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zra {

// The standalone host's device rounds, run away from the thread that draws
// the frames: opening, closing and listing the sound system's clients may
// wait on it for seconds. The frame asks for a round and goes on; rounds
// asked for while one runs fold into one more.
//
// The owner's thread calls start, request and stop; the round runs on the
// device thread. request never waits for a round: the lock it takes is held
// only to look at the request, never across a round.
class DeviceThread {
public:
    DeviceThread() = default;
    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;
    ~DeviceThread() { stop(); }

    void start(std::function<void()> round);
    // Does nothing before start and after stop.
    void request();
    // Runs `job` on the device thread before the next round, after the jobs
    // posted before it. Never waits for a round; dropped after stop.
    void post(std::function<void()> job);
    // Lets the round under way end, then ends the thread.
    void stop() { stopWithin(-1); }
    // As stop, waiting at most `ms` (when not negative) for the round under
    // way: false, with the thread left to itself, when it did not end.
    bool stopWithin(int ms);

    bool running() const { return thread.joinable(); }
    // No job or round asked for and none under way (any thread).
    bool idle();

private:
    void loop();

    std::function<void()> work;
    std::vector<std::function<void()>> jobs;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool asked = false;
    bool busy = false;
    bool stopping = false;
    bool ended = false;
};

} // namespace zra
