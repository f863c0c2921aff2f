#pragma once

#include <cstdint>

namespace qk {

// Vector of void* kept behind a single pointer: count, capacity and slots
// share one heap block, and an empty list holds nullptr. When the block
// cannot grow, the call returns false and the list is unchanged. Indices are
// not range-checked. Single-threaded.
class ListBackend {
public:
    ListBackend() = default;
    ListBackend(const ListBackend&) = delete;
    ListBackend& operator=(const ListBackend&) = delete;
    ~ListBackend() { removeAll(); }

    bool add(void* item);
    bool add(void* item, int32_t index);
    void set(void* item, int32_t index) { header()->items[index] = item; }
    void* get(int32_t index) const { return header()->items[index]; }
    void* remove(int32_t index);
    void* removeFast(int32_t index);
    void removeAll();
    void swap(int32_t i, int32_t j);
    int32_t find(const void* item) const;
    bool reserve(int32_t n);
    bool growIfNeeded();

    int32_t getCount() const { return data != nullptr ? header()->count : 0; }
    int32_t getCapacity() const { return data != nullptr ? header()->capacity : 0; }

private:
    struct Header {
        int32_t count;
        int32_t capacity;
        void** items;
    };
    Header* header() const { return static_cast<Header*>(data); }
    bool resizeBlock(int32_t capacity);

    void* data = nullptr;
};

// Typed form: T pointers in and out. Never deletes its elements except
// through deleteAll.
template <typename T>
class ListOf : public ListBackend {
public:
    bool add(T* item) { return ListBackend::add(item); }
    bool add(T* item, int32_t index) { return ListBackend::add(item, index); }
    void set(T* item, int32_t index) { ListBackend::set(item, index); }
    T* get(int32_t index) const { return static_cast<T*>(ListBackend::get(index)); }
    T* operator[](int32_t index) const { return get(index); }
    T* remove(int32_t index) { return static_cast<T*>(ListBackend::remove(index)); }
    T* removeFast(int32_t index) { return static_cast<T*>(ListBackend::removeFast(index)); }
    int32_t find(const T* item) const { return ListBackend::find(item); }

    // The count is read again at each step because an element's destructor
    // may legitimately look at (but not shrink) the list.
    void deleteAll() {
        for (int32_t i = 0; i < getCount(); ++i) {
            if (T* item = get(i)) delete item;
        }
        removeAll();
    }
};

// ListOf whose destructor deletes every element it still holds.
template <typename T>
class ListAutoDeleteOf : public ListOf<T> {
public:
    ListAutoDeleteOf() = default;
    ~ListAutoDeleteOf() { this->deleteAll(); }
};

} // namespace qk
