/*
 * Writes float sample blocks to a file as WAVE data behind a fixed-size header. The constructor
 * puts a header with zero sizes at the current file position, write() encodes blocks after it and
 * counts frames and bytes, and flush() and the destructor go back to fill in the sizes those
 * counts give. writeHeader() leaves the file position just after the header, so flush() has to
 * restore it before more samples follow.
 */
#include "zraudio/file/wav_file_writer.h"

#include "zr/file/file.h"
#include "zraudio/file/sample_codec.h"

#include <algorithm>
#include <cstring>

namespace zr {

namespace {

constexpr uint32_t kHeaderBytes = 44;

void putU16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Least significant byte first, as RIFF requires on any host: 0x01020304 goes out as 04 03 02 01.
void putU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

WavFileWriter::WavFileWriter(File* file, double sampleRate, uint32_t numChannels, uint32_t bitsPerSample)
    : AudioFileWriter(file, sampleRate, numChannels, bitsPerSample) {
    if (file == nullptr) return;
    headerPosition = file->tell();
    writeHeader();
}

WavFileWriter::~WavFileWriter() {
    if (file == nullptr) return;
    writeHeader();
    file->close();
}

bool WavFileWriter::writeHeader() {
    if (file == nullptr) return false;
    if (bytesWritten & 1) {
        uint8_t const pad = 0;
        file->write(&pad, 1, 1);
    }
    if (file->tell() != headerPosition && !file->seek(headerPosition, File::SeekOrigin::Begin)) return false;
    uint32_t const blockAlign = channels * (bitsPerSample / 8);
    uint64_t const dataBytes = framesWritten * blockAlign;
    // The RIFF size leaves out its own 8-byte id and size, hence 36 rather than 44, and counts the
    // pad byte: 3 frames of 8-bit mono give 36 + 3 + 1 = 40.
    uint64_t const riffSize = std::min<uint64_t>(36 + dataBytes + (dataBytes & 1), 0xFFFFFFFFull);
    uint8_t header[kHeaderBytes];
    std::memcpy(header, "RIFF", 4);
    putU32(header + 4, uint32_t(riffSize));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putU32(header + 16, 16);
    // Format tag 3 is IEEE float, 1 is integer PCM.
    putU16(header + 20, bitsPerSample == 32 ? 3 : 1);
    putU16(header + 22, channels);
    putU32(header + 24, uint32_t(sampleRate));
    putU32(header + 28, uint32_t(sampleRate * blockAlign));
    putU16(header + 32, blockAlign);
    putU16(header + 34, bitsPerSample);
    std::memcpy(header + 36, "data", 4);
    putU32(header + 40, uint32_t(std::min<uint64_t>(dataBytes, 0xFFFFFFFFull)));
    file->write(header, 1, kHeaderBytes);
    return true;
}

bool WavFileWriter::write(BufferView<float const> const& block) {
    if (failed || file == nullptr) return false;
    size_t const bytes = size_t(block.numFrames) * channels * (bitsPerSample / 8);
    if (scratch.size() < bytes) scratch.resize(bytes, 0);
    SampleEncoder::interleaveEncode<float>(block, scratch.data(), channels, bitsPerSample,
                                           bitsPerSample == 32);
    if (file->write(scratch.data(), 1, bytes) == bytes) {
        bytesWritten += bytes;
        framesWritten += block.numFrames;
        return true;
    }
    failed = true;
    writeHeader();
    return false;
}

bool WavFileWriter::flush() {
    if (file == nullptr) return false;
    int64_t const position = file->tell();
    writeHeader();
    // The position was taken before any pad byte went out, so the next block overwrites the pad.
    return file->seek(position, File::SeekOrigin::Begin);
}

} // namespace zr
