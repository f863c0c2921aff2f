#pragma once

#include "zraudio/file/audio_file_writer.h"

#include <cstdint>
#include <vector>

namespace zr {

// Plain RIFF/WAVE writer with the classic 44-byte header; 8/16/24-bit PCM or
// 32-bit float. The header goes out immediately and is rewritten by flush()
// and the destructor, so a file still being recorded can be opened. Chunk
// sizes clamp at the 32-bit limit (RF64 is not written). After a failed
// write every further write fails, and the header covers only the data
// written before the failure.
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
