#pragma once

#include "zradevice/buffer_view.h"
#include "zraudio/file/memory_audio_file_reader.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zr::test {

// A reader over frames given in memory (mono unless told otherwise).
inline MemoryAudioFileReader* memoryReader(std::vector<float> samples, uint32_t channels = 1,
                                           double rate = 48000) {
    auto* reader = new MemoryAudioFileReader(nullptr);
    int64_t const frames = int64_t(samples.size() / channels);
    reader->setDecoded(std::move(samples), channels, rate, frames);
    return reader;
}

// Frame n holds offset + n; with the default offset silence (0) is never a frame.
inline std::vector<float> ramp(int frames, float offset = 1.0f) {
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = offset + float(i);
    return samples;
}

// A stereo output block prefilled with -9, so that frames a source leaves
// untouched show.
struct StereoBlock {
    std::vector<float> left, right;
    BufferView<float> view;
    explicit StereoBlock(uint32_t frames) : left(frames, -9.0f), right(frames, -9.0f) {
        view.channels[0] = left.data();
        view.channels[1] = right.data();
        view.numChannels = 2;
        view.numFrames = frames;
        view.hasData = true;
    }
};

} // namespace zr::test
