#pragma once

#include "zradevice/buffer_view.h"

#include <cstdint>

namespace zr {

class File;

// Appends planar float blocks to an audio file. The File is not owned but
// the writer closes it when it is destroyed.
class AudioFileWriter {
public:
    AudioFileWriter(File* file, double sampleRate, uint32_t numChannels, uint32_t bitsPerSample)
        : file(file), sampleRate(sampleRate), channels(numChannels), bitsPerSample(bitsPerSample) {}
    AudioFileWriter(AudioFileWriter const&) = delete;
    AudioFileWriter& operator=(AudioFileWriter const&) = delete;
    virtual ~AudioFileWriter() = default;

    // Appends the block's frames of the writer's channel count; the block
    // carries at least that many channels.
    virtual bool write(BufferView<float const> const& block) = 0;
    // Brings the file's header up to date so the data written so far can be
    // opened as a complete file.
    virtual bool flush() = 0;
    virtual uint32_t numChannels() const = 0;

    File* file = nullptr;
    double sampleRate = 0.0;
    uint32_t channels = 0;
    uint32_t bitsPerSample = 0;
};

} // namespace zr
