#pragma once

#include <atomic>

namespace qk {

// A pointer set by one thread and read by any: a plain pointer's syntax over
// an atomic, acquire on every read, release on every write.
template <typename T> class AtomicPtr {
public:
    AtomicPtr() = default;
    AtomicPtr(T* pointer) : value(pointer) {}
    AtomicPtr(const AtomicPtr&) = delete;
    AtomicPtr& operator=(const AtomicPtr&) = delete;

    AtomicPtr& operator=(T* pointer) {
        value.store(pointer, std::memory_order_release);
        return *this;
    }
    // Sets the pointer and answers the one it replaces.
    T* exchange(T* pointer) { return value.exchange(pointer, std::memory_order_acq_rel); }
    operator T*() const { return value.load(std::memory_order_acquire); }
    T* operator->() const { return value.load(std::memory_order_acquire); }

private:
    std::atomic<T*> value{nullptr};
};

} // namespace qk
