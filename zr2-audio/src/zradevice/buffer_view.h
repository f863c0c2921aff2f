#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zr {

// Non-owning planar view of at most two channels of audio, passed by
// reference through every audio operation. `hasData` false promises that every
// sample is zero; a consumer that must output silence only clears the samples
// when it is set.
template <typename T> struct BufferView {
    static constexpr uint32_t kMaxChannels = 2;

    T* channels[kMaxChannels] = {nullptr, nullptr};
    uint32_t numChannels = 0;
    uint32_t numFrames = 0;
    bool hasData = false;

    bool empty() const { return numChannels == 0 || numFrames == 0; }

    // The frames [start, start + frames) of every channel, with this view's
    // hasData; the caller checks the range.
    BufferView subView(uint32_t start, uint32_t frames) const {
        BufferView view = *this;
        for (uint32_t c = 0; c < kMaxChannels; ++c)
            if (view.channels[c]) view.channels[c] += start;
        view.numFrames = frames;
        return view;
    }

    BufferView<T const> asConst() const {
        BufferView<T const> view;
        view.channels[0] = channels[0];
        view.channels[1] = channels[1];
        view.numChannels = numChannels;
        view.numFrames = numFrames;
        view.hasData = hasData;
        return view;
    }

    // Zeroes frames [from, numFrames) of every channel.
    void zeroFrom(uint32_t from) requires(!std::is_const_v<T>) {
        if (from >= numFrames) return;
        for (uint32_t c = 0; c < numChannels && c < kMaxChannels; ++c)
            if (channels[c]) std::memset(channels[c] + from, 0, (numFrames - from) * sizeof(T));
    }

    // Outputs silence the cheap way: only samples that may be non-zero are
    // touched.
    void clearIfHasData() requires(!std::is_const_v<T>) {
        if (!hasData) return;
        zeroFrom(0);
        hasData = false;
    }
};

} // namespace zr
