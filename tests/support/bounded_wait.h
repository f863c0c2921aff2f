#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zrtest {

// Waits at most `limit` for what another thread or process does in its own
// time, looking every 10 ms; answers whether it happened.
inline bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

} // namespace zrtest
