/*
 * Manages the single block behind a planar sample buffer: sizes it, sets the channel pointers and
 * copies samples in. When the shape changes, allocData and copyFrom follow the same path:
 * shapeBytes checks the size, reserveBytes grows the block, capacity_ is compared with the need,
 * and pointChannels runs last. A failure on the way ends in dropShape, which clears the pointers.
 */
#include "zradevice/sample_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zr {

namespace {
constexpr size_t kCapacityStep = 256;
} // namespace

template <typename T> SampleBuffer<T>::~SampleBuffer() {
    freeData();
}

template <typename T> void SampleBuffer<T>::freeData() {
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    this->channels[0] = this->channels[1] = nullptr;
    this->numChannels = 0;
    this->numFrames = 0;
    this->hasData = false;
}

// The result tells whether the block was just zeroed, not whether the call succeeded: it is false
// both for a block that was large enough and for a failed allocation, so callers compare capacity_
// instead. A need of 300 bytes becomes (300 + 255) / 256 * 256 = 512.
template <typename T> bool SampleBuffer<T>::reserveBytes(size_t bytes, bool clear) {
    if (bytes <= capacity_) return false;
    size_t const rounded = (bytes + kCapacityStep - 1) / kCapacityStep * kCapacityStep;
    bool const first = data_ == nullptr;
    void* grown = nullptr;
    if (first && clear)
        grown = std::calloc(1, rounded);
    else
        grown = std::realloc(data_, rounded);
    // realloc leaves the old block in place when it fails, so data_ and capacity_ still belong
    // together.
    if (grown == nullptr) return false;
    data_ = static_cast<T*>(grown);
    capacity_ = rounded;
    if (clear && !first) std::memset(data_, 0, rounded);
    if (first) this->hasData = !clear;
    return clear;
}

template <typename T> bool SampleBuffer<T>::shapeBytes(uint32_t numChannels, uint32_t numFrames, size_t& bytes) {
    // Refuses shapes whose size does not fit size_t, instead of allocating a
    // wrapped-around (tiny) block and writing past it.
    // (Two 32-bit counts always multiply within 64 bits.)
    size_t const samples = size_t(numChannels) * numFrames;
    if (samples > SIZE_MAX / sizeof(T)) {
        dropShape();
        return false;
    }
    bytes = samples * sizeof(T);
    return true;
}

template <typename T> void SampleBuffer<T>::dropShape() {
    this->numChannels = 0;
    this->numFrames = 0;
    this->hasData = false;
    pointChannels();
}

// Must follow a change of data_ or of the shape. With 2 channels of 480 frames the second pointer
// is data_ + 480; channels past the second get none.
template <typename T> void SampleBuffer<T>::pointChannels() {
    uint32_t const shown = this->numChannels < 2 ? this->numChannels : 2;
    for (uint32_t c = 0; c < 2; ++c)
        this->channels[c] = (c < shown && data_) ? data_ + size_t(c) * this->numFrames : nullptr;
}

template <typename T> void SampleBuffer<T>::allocData(uint32_t numChannels, uint32_t numFrames, bool clear) {
    bool freshlyZeroed = false;
    if (numChannels != this->numChannels || numFrames != this->numFrames) {
        size_t bytes = 0;
        if (!shapeBytes(numChannels, numFrames, bytes)) return;
        freshlyZeroed = reserveBytes(bytes, clear);
        if (capacity_ < bytes) {
            // The storage could not grow: keep the shape it can hold rather
            // than channel pointers that run past the block.
            dropShape();
            return;
        }
        this->numChannels = numChannels;
        this->numFrames = numFrames;
        pointChannels();
    }
    // Reached with an unchanged shape or a block that was already large enough; a block just
    // zeroed by reserveBytes is not cleared twice.
    if (clear && !freshlyZeroed) {
        if (data_) std::memset(data_, 0, size_t(this->numChannels) * this->numFrames * sizeof(T));
        this->hasData = false;
    } else if (clear) {
        this->hasData = false;
    }
}

template <typename T>
void SampleBuffer<T>::copyFrom(T const* const* sources, uint32_t sourceChannels, uint32_t frames, bool fill) {
    this->hasData = true;
    if (frames != this->numFrames) {
        size_t bytes = 0;
        if (!shapeBytes(this->numChannels, frames, bytes)) return;
        reserveBytes(bytes, false);
        if (capacity_ < bytes) {
            dropShape();
            return;
        }
        this->numFrames = frames;
        pointChannels();
    }
    if (sourceChannels == 0) return;
    uint32_t const own = this->numChannels < 2 ? this->numChannels : 2;
    for (uint32_t c = 0; c < own; ++c) {
        if (c >= sourceChannels && !fill) break;
        // One source with `fill` goes to both channels, as 0 % 1 and 1 % 1 are 0. The return above
        // keeps the divisor from being zero.
        T const* source = sources[c % sourceChannels];
        if (this->channels[c] && source) std::memcpy(this->channels[c], source, size_t(frames) * sizeof(T));
    }
}

// The member templates are defined in this source, so another sample type needs its own
// instantiation here.
template class SampleBuffer<float>;

} // namespace zr
