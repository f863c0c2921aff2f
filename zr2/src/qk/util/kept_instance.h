#pragma once

#include <atomic>

namespace qk {

// An object made on first use from any thread and never destroyed with the
// static objects, for state that threads may still reach while those are
// destroyed at exit. A loadable module, whose statics leave with it, lets the
// object go with release() once none of its threads can reach it; the next
// use makes a new one. Constant-initialised and trivially destroyed, so a
// namespace-scope one is ready before any constructor runs.
template <typename T> class KeptInstance {
public:
    constexpr KeptInstance() = default;
    KeptInstance(const KeptInstance&) = delete;
    KeptInstance& operator=(const KeptInstance&) = delete;

    T& get() {
        T* object = slot.load(std::memory_order_acquire);
        if (object != nullptr) return *object;
        T* made = new T;
        if (slot.compare_exchange_strong(object, made, std::memory_order_acq_rel)) return *made;
        delete made; // another thread made it first
        return *object;
    }
    // The object, or null when none was made since the last release.
    T* peek() const { return slot.load(std::memory_order_acquire); }
    void release() { delete slot.exchange(nullptr, std::memory_order_acq_rel); }
    // Releases the object when idle(object) holds, or when there is none;
    // false, and kept, otherwise.
    template <typename Idle> bool releaseWhen(Idle idle) {
        T* object = peek();
        if (object != nullptr && !idle(*object)) return false;
        release();
        return true;
    }

private:
    std::atomic<T*> slot{nullptr};
};

} // namespace qk
