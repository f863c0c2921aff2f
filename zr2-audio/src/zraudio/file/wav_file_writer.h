#pragma once

#include "zraudio/file/audio_file_writer.h"

#include <cstdint>
#include <vector>

namespace zr {

// Canonical 44-byte-header WAVE files of 8, 16 or 24-bit integer PCM or
// 32-bit float. The header is written at once and patched by flush and on
// destruction, so a growing recording stays a valid file. Sizes saturate
// above 4 GiB (no RF64). A short write refuses every later block and leaves
// a header describing the data before it.
class WavFileWriter : public AudioFileWriter {
public:
    WavFileWriter(File* file, double sampleRate, uint32_t numChannels, uint32_t bitsPerSample);
    ~WavFileWriter() override;

    bool write(BufferView<float const> const& block) override;
    bool flush() override;
    uint32_t numChannels() const override { return channels; }
    bool writeHeader();

    uint64_t framesWritten = 0;
    int64_t headerPosition = 0;
    uint64_t bytesWritten = 0;
    bool failed = false;
    std::vector<uint8_t> scratch;
};

} // namespace zr
