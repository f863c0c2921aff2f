/*
 * Loads a file's bytes, runs a decoder over them once, and serves later reads by copying from the
 * resulting samples. decodeWholeFileInto links the steps: readWholeFile, the decoder, then
 * setDecoded, which it reaches only with at least one frame and one channel. The destructor closes
 * the File.
 */
#include "zraudio/file/memory_audio_file_reader.h"

#include "zr/file/file.h"
#include "zraudio/file/audio_browse.h"

namespace zr {

MemoryAudioFileReader::~MemoryAudioFileReader() {
    if (file != nullptr) file->close();
}

bool MemoryAudioFileReader::read(BufferView<float>& dest, int64_t startFrame) {
    if (dest.empty()) return true;
    float const* data = samples.empty() ? nullptr : samples.data();
    copyInterleavedFloat(dest, data, numChannels, lengthInSamples, startFrame);
    return true;
}

bool MemoryAudioFileReader::readWholeFile(std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (file == nullptr) return false;
    uint64_t const size = file->size();
    if (size == 0 || size > SIZE_MAX / 2) return false;
    if (!file->seek(0, File::SeekOrigin::Begin)) return false;
    bytes.resize(size);
    size_t const got = file->read(bytes.data(), 1, size);
    if (got == 0) {
        bytes.clear();
        return false;
    }
    // A short read is kept: 900 of 1000 bytes leaves 900, so the decoder sees no zero padding.
    bytes.resize(got);
    return true;
}

void MemoryAudioFileReader::setDecoded(std::vector<float>&& decoded, uint32_t channels, double rate,
                                       int64_t frames) {
    samples = std::move(decoded);
    numChannels = channels;
    sampleRate = rate;
    lengthInSamples = frames;
    // Describes the decoded samples, not the file: a 16-bit source is reported as 32-bit float
    // too.
    bitsPerSample = 32;
    usesFloatingPointData = true;
}

void decodeWholeFileInto(MemoryAudioFileReader& reader, WholeBufferDecoder decode) {
    std::vector<uint8_t> bytes;
    if (!reader.readWholeFile(bytes)) return;
    std::vector<float> decoded;
    uint32_t channels = 0;
    double rate = 0.0;
    int64_t const frames = decode(bytes.data(), bytes.size(), decoded, channels, rate);
    if (frames > 0 && channels > 0) reader.setDecoded(std::move(decoded), channels, rate, frames);
}

} // namespace zr
