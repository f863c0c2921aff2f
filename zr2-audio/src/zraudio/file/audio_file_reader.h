#pragma once

#include "zradevice/buffer_view.h"

#include <cstdint>

namespace zr {

class File;

// Reads frames of one audio file as planar floats. The File is not owned
// (the caller keeps the object alive) but the reader closes it when it is
// destroyed. A reader that could not parse its file has length 0 and reads
// silence.
class AudioFileReader {
public:
    explicit AudioFileReader(File* file) : file(file) {}
    AudioFileReader(AudioFileReader const&) = delete;
    AudioFileReader& operator=(AudioFileReader const&) = delete;
    virtual ~AudioFileReader() = default;

    // Fills every channel of `dest` with its numFrames frames from
    // `startFrame` on.
    virtual bool read(BufferView<float>& dest, int64_t startFrame) = 0;
    // Whether read() does file I/O (and so can block) rather than copying
    // from memory.
    virtual bool isStreaming() const { return true; }

    File* file = nullptr;
    double sampleRate = 0.0;
    uint32_t bitsPerSample = 0;
    int64_t lengthInSamples = 0;
    uint32_t numChannels = 0;
    bool usesFloatingPointData = false;
};

} // namespace zr
