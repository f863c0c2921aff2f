#pragma once

#include "zraudio/file/adpcm_decoder.h"
#include "zraudio/file/audio_file_reader.h"
#include "zraudio/file/pcm_read_window.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zr {

// RIFF and RF64 WAVE files of integer PCM, IEEE float, Microsoft or IMA
// ADPCM, MPEG audio or Ogg Vorbis. PCM and float are decoded on each call
// straight out of a window of the file's bytes (pcm_read_window.h);
// compressed data is decoded into memory once, here.
class WavFileReader : public AudioFileReader {
public:
    enum WavEncoding : uint32_t {
        Pcm = 0, // integer PCM or IEEE float, read from the file
        MsAdpcm = 1,
        ImaAdpcm = 2,
        Mpeg = 3,
        Vorbis = 4,
        Unsupported = 5,
    };

    explicit WavFileReader(File* file);
    ~WavFileReader() override;

    bool read(BufferView<float>& dest, int64_t startFrame) override;

    int64_t dataOffset = 0;
    int64_t dataSize = 0;
    int64_t factSampleCount = 0;
    uint32_t bytesPerFrame = 0;
    uint16_t formatTag = 0;
    bool isRF64 = false;
    uint32_t encoding = Unsupported;
    bool decodedToMemory = false;
    AdpcmFormat adpcm;
    std::vector<float> decoded;

private:
    bool parseChunks();
    bool readHeader(int64_t& riffEnd);
    void parseFormat(uint32_t payloadSize);
    void parseAdpcmExtension(uint8_t const* payload, uint32_t payloadSize, bool withCoefficients);
    void decodeCompressed();

    std::unique_ptr<PcmReadWindow> window_;
};

} // namespace zr
