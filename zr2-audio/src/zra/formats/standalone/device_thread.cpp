#include "zra/formats/standalone/device_thread.h"

#include <pthread.h>

namespace zra {

void DeviceThread::start(std::function<void()> round) {
    if (running()) return;
    work = std::move(round);
    stopping = false;
    asked = false;
    thread = std::thread([this] { loop(); });
}

void DeviceThread::request() {
    {
        std::lock_guard lock(mutex);
        if (!running() || stopping) return;
        asked = true;
    }
    wake.notify_one();
}

bool DeviceThread::idle() {
    std::lock_guard lock(mutex);
    return !asked && !busy;
}

void DeviceThread::stop() {
    if (!running()) return;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    thread.join();
}

void DeviceThread::loop() {
    pthread_setname_np(pthread_self(), "zr-devices");
    for (;;) {
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return asked || stopping; });
            if (stopping) return;
            asked = false;
            busy = true;
        }
        work();
        std::lock_guard lock(mutex);
        busy = false;
    }
}

} // namespace zra
