/*
 * Slot counts are worked out from two indices, each moved by one side's end call, and handed out
 * as a region up to the ring's end plus one from slot 0. A begin call only reserves; the matching
 * end call moves the index.
 */
#include "zraudio/device/buffer_access_control.h"

#include <algorithm>

namespace zr {

void BufferAccessControl::split(int32_t start, int32_t count, int32_t limit, Accessible& access) const {
    access = {};
    if (count <= 0) return;
    access.start1 = start;
    access.count1 = std::min(count, size_ - start);
    access.start2 = 0;
    access.count2 = std::min(count - access.count1, limit);
}

void BufferAccessControl::beginWrite(int32_t wanted, Accessible& access) const {
    int32_t const r = readIndex.load(std::memory_order_acquire);
    int32_t const w = writeIndex.load(std::memory_order_relaxed);
    // The acquire load above pairs with endRead, so the reader is done with slots before they are
    // offered again. With size 8, read 2 and write 6, 3 slots are free: 2 from slot 6 and 1 from
    // slot 0.
    int32_t const free = r + size_ - 1 - (w >= r ? w : w + size_);
    split(w, std::min(wanted, free), r, access);
}

void BufferAccessControl::endWrite(int32_t written) {
    int32_t const w = writeIndex.load(std::memory_order_relaxed);
    writeIndex.store((w + written) % size_, std::memory_order_release);
}

void BufferAccessControl::beginRead(int32_t wanted, Accessible& access) const {
    int32_t const r = readIndex.load(std::memory_order_relaxed);
    int32_t const w = writeIndex.load(std::memory_order_acquire);
    // Size 8, read 6, write 1: 1 + 8 - 6 gives 3 ready, 2 at slot 6 and 1 at slot 0.
    int32_t const ready = (w >= r ? w : w + size_) - r;
    split(r, std::min(wanted, ready), w, access);
}

void BufferAccessControl::endRead(int32_t read) {
    int32_t const r = readIndex.load(std::memory_order_relaxed);
    readIndex.store((r + read) % size_, std::memory_order_release);
}

void BufferAccessControl::clear() {
    readIndex.store(0, std::memory_order_release);
    writeIndex.store(0, std::memory_order_release);
}

int32_t BufferAccessControl::numReady() const {
    int32_t const r = readIndex.load(std::memory_order_acquire);
    int32_t const w = writeIndex.load(std::memory_order_acquire);
    return (w >= r ? w : w + size_) - r;
}

int32_t BufferAccessControl::numFree() const {
    int32_t const r = readIndex.load(std::memory_order_acquire);
    int32_t const w = writeIndex.load(std::memory_order_acquire);
    return r + size_ - 1 - (w >= r ? w : w + size_);
}

} // namespace zr
