#pragma once

#include "zr/file/file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zr::test {

// A fresh folder under the system's temporary folder, removed with its
// content at the end. The process's virtual file system serves the real
// disk while tests of this folder run.
class AudioTempDir {
public:
    AudioTempDir();
    ~AudioTempDir();
    AudioTempDir(AudioTempDir const&) = delete;
    AudioTempDir& operator=(AudioTempDir const&) = delete;

    std::string path(std::string const& name) const { return root_ + "/" + name; }
    std::string const& root() const { return root_; }
    std::string writeBytes(std::string const& name, std::vector<uint8_t> const& bytes) const;
    std::vector<uint8_t> readBytes(std::string const& name) const;

private:
    std::string root_;
};

// Read handle from the VFS. Readers built on it borrow it, so keep it alive
// longer than they are.
std::unique_ptr<File> openForRead(std::string const& path);

// Little-endian byte building for hand-made files.
struct ByteWriter {
    std::vector<uint8_t> bytes;
    ByteWriter& tag(char const* four);
    ByteWriter& u8(uint8_t v);
    ByteWriter& u16(uint16_t v);
    ByteWriter& u32(uint32_t v);
    ByteWriter& u64(uint64_t v);
    ByteWriter& i16(int16_t v) { return u16(uint16_t(v)); }
    ByteWriter& be16(uint16_t v);
    ByteWriter& be32(uint32_t v);
    ByteWriter& raw(std::vector<uint8_t> const& more);
    ByteWriter& f32(float v);
    size_t size() const { return bytes.size(); }
    void patchU32(size_t at, uint32_t v);
};

// A RIFF/WAVE file from a "fmt " payload and chunks placed in the given order.
struct WavChunk {
    std::string id;
    std::vector<uint8_t> payload;
};
std::vector<uint8_t> makeRiff(std::vector<WavChunk> const& chunks, char const* riffTag = "RIFF");
std::vector<uint8_t> pcmFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                               uint16_t blockAlign = 0);

// Runs a shell command line; true when it exited with 0.
bool runCommand(std::string const& command);

// Samples of a file decoded by libsndfile, interleaved as floats (its own
// normalisation); empty when it cannot read the file.
struct SndfileData {
    std::vector<float> samples;
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
    int format = 0;
};
SndfileData readWithSndfile(std::string const& path);
// Writes interleaved float samples in a libsndfile format (SF_FORMAT_...).
bool writeWithSndfile(std::string const& path, int format, std::vector<float> const& samples, int channels,
                      int sampleRate);

// A sine sweep-free test signal: channel c is a sine of (freqHz * (c + 1)) at
// amplitude 0.5, interleaved.
std::vector<float> testSignal(int frames, int channels, int sampleRate, double freqHz = 441.0);

} // namespace zr::test
