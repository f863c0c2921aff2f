#pragma once

#include "zradevice/buffer_view.h"

#include <cstddef>
#include <cstdint>

namespace zr {

// A planar buffer that owns one allocation holding all its channels back to
// back (channel i starts at sample i x numFrames). The storage only grows, in
// steps of 256 bytes, so reshaping to a smaller size never allocates.
template <typename T> class SampleBuffer : public BufferView<T> {
public:
    SampleBuffer() = default;
    SampleBuffer(SampleBuffer const&) = delete;
    SampleBuffer& operator=(SampleBuffer const&) = delete;
    ~SampleBuffer();

    // Reshapes to numChannels x numFrames. With `clear` the samples end up
    // zero and hasData false; a first allocation without it sets hasData.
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
