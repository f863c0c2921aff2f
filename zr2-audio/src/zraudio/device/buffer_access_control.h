#pragma once

#include <atomic>
#include <cstdint>

namespace zr {

// Index arithmetic of a single-producer, single-consumer FIFO over `size`
// slots. One slot always stays free, so at most size - 1 entries are held.
// The producer alone calls beginWrite/endWrite, the consumer alone
// beginRead/endRead; each index is stored by its owner with release order.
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
