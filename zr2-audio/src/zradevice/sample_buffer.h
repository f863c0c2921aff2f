#pragma once

#include "zradevice/buffer_view.h"

#include <cstddef>
#include <cstdint>

namespace zr {

// Planar sample storage in a single heap block: channel i occupies samples
// [i * numFrames, (i + 1) * numFrames). Capacity is rounded up to 256-byte
// multiples and never given back, so shrinking the shape is free.
template <typename T> class SampleBuffer : public BufferView<T> {
public:
    SampleBuffer() = default;
    SampleBuffer(SampleBuffer const&) = delete;
    SampleBuffer& operator=(SampleBuffer const&) = delete;
    ~SampleBuffer();

    // Sets the shape to numChannels x numFrames. clear = true zeroes the
    // samples and resets hasData; without it, the very first allocation marks
    // hasData. If the block cannot grow, the buffer is left 0 x 0.
    void allocData(uint32_t numChannels, uint32_t numFrames, bool clear);
    // Copies min(numChannels, sourceChannels) channels of `frames` samples and
    // sets hasData; with `fill`, further channels repeat the sources from 0.
    void copyFrom(T const* const* sources, uint32_t sourceChannels, uint32_t frames, bool fill);
    void freeData();

    size_t capacityBytes() const { return capacity_; }
    T* data() const { return data_; }

private:
    // Returns whether a freshly zeroed block was taken.
    bool reserveBytes(size_t bytes, bool clear);
    // Byte size of a shape, or false (and an empty shape) when it overflows.
    bool shapeBytes(uint32_t numChannels, uint32_t numFrames, size_t& bytes);
    // Leaves no channels and no frames, keeping the storage.
    void dropShape();
    void pointChannels();

    T* data_ = nullptr;
    size_t capacity_ = 0;
};

extern template class SampleBuffer<float>;

} // namespace zr
