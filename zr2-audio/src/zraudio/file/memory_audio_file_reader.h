#pragma once

#include "zraudio/file/audio_file_reader.h"

#include <cstdint>
#include <vector>

namespace zr {

// A reader whose whole file was decoded into memory when it was built: reads
// are copies that never block.
class MemoryAudioFileReader : public AudioFileReader {
public:
    explicit MemoryAudioFileReader(File* file) : AudioFileReader(file) {}
    ~MemoryAudioFileReader() override;

    // Always true; frames outside the decoded stream are zero.
    bool read(BufferView<float>& dest, int64_t startFrame) override;
    bool isStreaming() const override { return false; }

    // The whole file from byte 0; false for a missing, empty or unreadable file.
    bool readWholeFile(std::vector<uint8_t>& bytes);
    void setDecoded(std::vector<float>&& decoded, uint32_t channels, double rate, int64_t frames);

    std::vector<float> samples; // interleaved, lengthInSamples x numChannels
};

// The signature every whole-buffer decoder shares: returns the frames, 0 on
// failure; the outputs are set only on success.
using WholeBufferDecoder = int64_t (*)(uint8_t const* data, size_t size, std::vector<float>& out,
                                       uint32_t& numChannels, double& sampleRate);

// Builds `reader` by reading its whole file and running `decode` on it.
void decodeWholeFileInto(MemoryAudioFileReader& reader, WholeBufferDecoder decode);

} // namespace zr
