/*
 * Publishing and displaying only exchange slot indices under the mutex; the three indices stay
 * distinct, so the slot being filled is never the one being read.
 */
#include "zraudio/dsp/triple_buffer.h"

#include <utility>

namespace zr {

void TripleBuffer::publishWriteBuffer() {
    std::lock_guard lock(mutex);
    std::swap(writeIndex, readyIndex);
    newData = true;
}

bool TripleBuffer::hasNewData() {
    std::lock_guard lock(mutex);
    return newData;
}

FFTResult* TripleBuffer::swapDisplayBuffer() {
    std::lock_guard lock(mutex);
    if (!newData) return nullptr;
    std::swap(readyIndex, displayIndex);
    newData = false;
    return &slots[displayIndex];
}

} // namespace zr
