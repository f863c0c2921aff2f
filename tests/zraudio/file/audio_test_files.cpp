/*
 * Provides what the audio file tests share: real files in a temporary folder, byte-exact hand-made
 * headers, and libsndfile as an independent encoder and decoder. A global test environment
 * registers the platform file system before the first test runs, which openForRead relies on.
 * ByteWriter appends fields in a chosen byte order and returns itself for chaining; makeRiff and
 * pcmFormat build WAV data on top of it. The resulting bytes go to disk through
 * AudioTempDir::writeBytes.
 */
#include "audio_test_files.h"

#include "zr/file/file_path.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace zr::test {

namespace {

// The tests of this folder read and write real files through the process's
// virtual file system.
class PlatformFiles : public testing::Environment {
public:
    // GoogleTest calls this once before the first test and TearDown once after the last.
    void SetUp() override {
        VirtualFileSystem::instance().registerFileSystem(new PlatformFileSystem("./"),
                                                         VirtualFileSystem::kPlatformId);
    }
    void TearDown() override { VirtualFileSystem::instance().deleteAllFileSystems(); }
};

// The initialiser runs before main, early enough for the environment to be known when the tests
// start. GoogleTest takes ownership of the object; the variable exists just to trigger the call.
[[maybe_unused]] testing::Environment* const kPlatformFiles =
    testing::AddGlobalTestEnvironment(new PlatformFiles);

} // namespace

AudioTempDir::AudioTempDir() {
    // mkdtemp replaces the six X in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zraudio-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    root_ = made ? made : "";
}

AudioTempDir::~AudioTempDir() {
    // With an error code, remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string AudioTempDir::writeBytes(std::string const& name, std::vector<uint8_t> const& bytes) const {
    std::string const full = path(name);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the path is returned. An existing file of that name is replaced.
    std::ofstream(full, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    return full;
}

std::vector<uint8_t> AudioTempDir::readBytes(std::string const& name) const {
    std::ifstream in(path(name), std::ios::binary);
    // Stream buffer iterators skip no whitespace, so bytes come through unchanged. A file that
    // cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<File> openForRead(std::string const& path) {
    // The returned pointer is never null, even when opening the file fails.
    auto file = std::make_unique<File>();
    file->openRead(FilePath(path));
    return file;
}

ByteWriter& ByteWriter::tag(char const* four) {
    // Copies exactly four characters and no terminator, so the argument must have at least four.
    bytes.insert(bytes.end(), four, four + 4);
    return *this;
}
ByteWriter& ByteWriter::u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
}
ByteWriter& ByteWriter::u16(uint16_t v) {
    // Low byte first: 0x1234 becomes 34 12.
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
    return *this;
}
ByteWriter& ByteWriter::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
}
ByteWriter& ByteWriter::u64(uint64_t v) {
    for (int i = 0; i < 8; ++i)
        bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
}
ByteWriter& ByteWriter::be16(uint16_t v) {
    bytes.push_back(uint8_t(v >> 8));
    bytes.push_back(uint8_t(v));
    return *this;
}
ByteWriter& ByteWriter::be32(uint32_t v) {
    // High byte first: 0xAC440000 becomes AC 44 00 00.
    for (int i = 3; i >= 0; --i)
        bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
}
ByteWriter& ByteWriter::raw(std::vector<uint8_t> const& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}
ByteWriter& ByteWriter::f32(float v) {
    uint32_t bits;
    // Copies the bit pattern, not the value: 1.0f is written as 00 00 80 3F.
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}
// Overwrites in place and does not grow the buffer, so at + 4 must not exceed size().
void ByteWriter::patchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> makeRiff(std::vector<WavChunk> const& chunks, char const* riffTag) {
    ByteWriter w;
    // The size at offset 4 is unknown until all chunks are written; it is patched at the end.
    w.tag(riffTag).u32(0).tag("WAVE");
    for (auto const& chunk : chunks) {
        w.tag(chunk.id.c_str()).u32(uint32_t(chunk.payload.size())).raw(chunk.payload);
        // Chunks start at even offsets. The pad byte is missing from the chunk's own size but
        // counts in the RIFF size: one 3-byte payload gives 12 + 8 + 3 + 1 = 24 bytes and a RIFF
        // size of 16.
        if (chunk.payload.size() & 1) w.u8(0);
    }
    w.patchU32(4, std::strcmp(riffTag, "RIFF") == 0 ? uint32_t(w.size() - 8) : 0xFFFFFFFFu);
    return w.bytes;
}

std::vector<uint8_t> pcmFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                               uint16_t blockAlign) {
    // Zero means derive it: 2 channels of 16 bits give 4 bytes per frame. Another value is written
    // as given, even if it contradicts the other fields.
    uint16_t const align = blockAlign ? blockAlign : uint16_t(channels * bits / 8);
    ByteWriter w;
    w.u16(tag).u16(channels).u32(rate).u32(rate * align).u16(align).u16(bits);
    return w.bytes;
}

bool runCommand(std::string const& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

SndfileData readWithSndfile(std::string const& path) {
    SndfileData data;
    // libsndfile expects a zeroed format field when opening a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return data;
    data.channels = info.channels;
    data.sampleRate = info.samplerate;
    data.format = info.format;
    data.samples.resize(size_t(info.frames) * size_t(info.channels));
    data.frames = sf_readf_float(file, data.samples.data(), info.frames);
    // Cut down to the frames really decoded, which can be fewer than the header promised.
    data.samples.resize(size_t(data.frames) * size_t(info.channels));
    sf_close(file);
    return data;
}

bool writeWithSndfile(std::string const& path, int format, std::vector<float> const& samples, int channels,
                      int sampleRate) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // Samples that do not fill a whole frame are left out; channels must not be 0.
    sf_count_t const frames = sf_count_t(samples.size() / size_t(channels));
    bool const ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

// Different frequencies per channel make swapped channels show up. With 441 Hz at 44100 Hz, frame
// 25 is a quarter period: channel 0 peaks at 0.5 while channel 1 crosses zero.
std::vector<float> testSignal(int frames, int channels, int sampleRate, double freqHz) {
    std::vector<float> samples(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * channels + c] =
                float(0.5 * std::sin(2.0 * M_PI * freqHz * (c + 1) * i / double(sampleRate)));
    return samples;
}

} // namespace zr::test
