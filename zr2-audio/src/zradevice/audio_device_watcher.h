#pragma once

#include <atomic>

namespace zr {

// A flag that a driver raises from its notification thread when devices come
// and go or the defaults change; the audio device takes it once per UI frame.
class AudioDeviceWatcher {
public:
    void raise() { changed.store(true); }
    bool take() { return changed.exchange(false); }

private:
    std::atomic<bool> changed{false};
};

} // namespace zr
