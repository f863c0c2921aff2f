#pragma once

#include <atomic>
#include <cstdint>

namespace zr {

// Read/write positions for a lock-free ring of `size` slots shared by one
// writer thread and one reader thread; the caller owns the slot storage.
// Capacity is size - 1 because a full ring must look different from an
// empty one. beginWrite/endWrite belong to the writer, beginRead/endRead to
// the reader; each side publishes its own position with a release store.
class BufferAccessControl {
public:
    // A reservation: up to two regions, the second always starting at 0.
    struct Accessible {
        int32_t start1 = 0;
        int32_t count1 = 0;
        int32_t start2 = 0;
        int32_t count2 = 0;
        int32_t total() const { return count1 + count2; }
    };

    explicit BufferAccessControl(int32_t size) : size_(size < 1 ? 1 : size) {}

    void beginWrite(int32_t wanted, Accessible& access) const;
    void endWrite(int32_t written);
    void beginRead(int32_t wanted, Accessible& access) const;
    void endRead(int32_t read);
    // Only while neither side runs.
    void clear();

    int32_t size() const { return size_; }
    int32_t numReady() const;
    int32_t numFree() const;

private:
    void split(int32_t start, int32_t count, int32_t limit, Accessible& access) const;

    std::atomic<int32_t> readIndex{0};
    std::atomic<int32_t> writeIndex{0};
    int32_t size_;
};

} // namespace zr
