#pragma once

#include <thread>

namespace detached::test {

// A thread in the place of the program's main thread: it makes a Context on
// the test's X server and runs its event loop until stop(). The test thread
// then plays the app thread.
class MainLoopThread {
public:
    MainLoopThread();
    ~MainLoopThread();
    // Waits until the main thread has run every task queued so far and the
    // server has handled what they sent.
    void settle();

private:
    std::thread thread;
};

} // namespace detached::test
