#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace detached {

// Threads that wait on dialogs so that neither the main thread nor the app
// thread blocks while the user decides. Each task gets a descriptor that
// becomes readable when it must give up; cancelAll() signals it and waits
// for every task. Any thread may start tasks; cancelAll belongs to the owner.
class DialogWorkers {
public:
    DialogWorkers();
    ~DialogWorkers();
    DialogWorkers(const DialogWorkers&) = delete;
    DialogWorkers& operator=(const DialogWorkers&) = delete;

    // False once cancelAll() has run.
    bool start(std::function<void(int cancelFd)> task);
    void cancelAll();

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void joinFinished();

    int cancelFd;
    std::mutex mutex;
    std::list<Worker> workers;
    bool cancelled = false;
};

} // namespace detached
