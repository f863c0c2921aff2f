#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace qk {

// N elements stored inline (no allocation, no count member), initialised
// from N constructor arguments.
template <class T, size_t N>
class FixedArray {
    static_assert(N > 0, "a fixed array holds at least one element");

public:
    // Every element is default-constructed first and then copy-assigned from
    // its argument, in argument order.
    template <class... Values>
        requires(sizeof...(Values) == N && (std::is_convertible_v<const Values&, const T&> && ...))
    explicit FixedArray(const Values&... values) {
        size_t built = 0;
        for (; built < N; ++built) ::new (static_cast<void*>(slot(built))) T();
        size_t index = 0;
        ((at(index++) = values), ...);
    }

    FixedArray(const FixedArray& other) {
        for (size_t i = 0; i < N; ++i) ::new (static_cast<void*>(slot(i))) T(other[i]);
    }

    FixedArray& operator=(const FixedArray& other) {
        for (size_t i = 0; i < N; ++i) at(i) = other[i];
        return *this;
    }

    // Last element first, mirroring construction.
    ~FixedArray() {
        for (size_t i = N; i > 0; --i) at(i - 1).~T();
    }

    T& operator[](size_t index) { return at(index); }
    const T& operator[](size_t index) const { return *std::launder(reinterpret_cast<const T*>(slot(index))); }

    static constexpr size_t size() { return N; }
    T* begin() { return &at(0); }
    T* end() { return &at(0) + N; }
    const T* begin() const { return &(*this)[0]; }
    const T* end() const { return &(*this)[0] + N; }

private:
    void* slot(size_t index) { return storage + index * sizeof(T); }
    const void* slot(size_t index) const { return storage + index * sizeof(T); }
    T& at(size_t index) { return *std::launder(reinterpret_cast<T*>(slot(index))); }

    alignas(T) unsigned char storage[N * sizeof(T)];
};

} // namespace qk
