#pragma once

#include <atomic>

namespace zr {

// A flag that a driver raises from its notification thread when devices come
// and go, the defaults change or the stream fails; the audio device takes it
// once per UI frame. Each raise also calls the wake function its owner set,
// so that frame comes at once rather than at the next input.
class AudioDeviceWatcher {
public:
    void raise() {
        changed.store(true);
        ring();
    }
    bool take() { return changed.exchange(false); }

    // The function runs on the raising thread, the audio thread included: it
    // must never block, lock or allocate. Null calls nothing.
    void setWake(void (*fn)()) { wake.store(fn, std::memory_order_release); }
    void ring() const {
        if (void (*fn)() = wake.load(std::memory_order_acquire)) fn();
    }

private:
    std::atomic<bool> changed{false};
    std::atomic<void (*)()> wake{nullptr};
};

} // namespace zr
