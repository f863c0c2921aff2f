// Writes the seed inputs of the audio fuzz targets that only this project's
// own code makes: WAV files from its writer (also with the placeholder sizes
// of a recording that never finished, and in the RF64 layout), and inputs of
// the ADPCM target built from ADPCM WAV files that sox made.
// Usage: fuzz_seed_writer OUT SOX_FOLDER (fuzz/make_seeds.sh runs it).
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zraudio/file/wav_file_reader.h"
#include "zraudio/file/wav_file_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrames = 160;

std::vector<uint8_t> readBytes(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool writeBytes(std::string const& path, std::vector<uint8_t> const& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = uint8_t(v >> (8 * k));
}

void appendU32(std::vector<uint8_t>& bytes, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        bytes.push_back(uint8_t(v >> (8 * k)));
}

void appendU64(std::vector<uint8_t>& bytes, uint64_t v) {
    appendU32(bytes, uint32_t(v));
    appendU32(bytes, uint32_t(v >> 32));
}

// A short two-tone signal through the project's WAV writer.
bool writeTone(std::string const& path, uint32_t channels, uint32_t bits) {
    zr::File file;
    if (!file.openWrite(zr::FilePath(path))) return false;
    std::vector<float> left(kFrames), right(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) {
        left[i] = 0.5f * std::sin(0.35f * float(i));
        right[i] = 0.9f * std::sin(0.11f * float(i));
    }
    zr::WavFileWriter writer(&file, 8000.0, channels, bits);
    zr::BufferView<float const> view;
    view.channels[0] = left.data();
    view.channels[1] = channels > 1 ? right.data() : nullptr;
    view.numChannels = channels;
    view.numFrames = kFrames;
    view.hasData = true;
    return writer.write(view);
}

// The writer's 44-byte header layout, rewritten as RF64 with a ds64 chunk.
std::vector<uint8_t> asRf64(std::vector<uint8_t> const& wav) {
    std::vector<uint8_t> out = {'R', 'F', '6', '4'};
    appendU32(out, 0xFFFFFFFF);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'd', 's', '6', '4'});
    appendU32(out, 28);
    uint64_t const dataBytes = wav.size() - 44;
    appendU64(out, 36 + 36 + dataBytes);
    appendU64(out, dataBytes);
    appendU64(out, kFrames);
    appendU32(out, 0);
    out.insert(out.end(), wav.begin() + 12, wav.begin() + 36); // the "fmt " chunk
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    appendU32(out, 0xFFFFFFFF);
    out.insert(out.end(), wav.begin() + 44, wav.end());
    return out;
}

// An ADPCM WAV file in the ADPCM target's input layout: channels, block
// alignment, samples per block, predictor pair count, a frame cap flag and
// value, the pairs, then the blocks.
bool adpcmSeed(std::string const& wavPath, std::string const& outPath, uint8_t frameCap) {
    zr::File file;
    if (!file.openRead(zr::FilePath(wavPath))) return false;
    zr::WavFileReader reader(&file);
    zr::AdpcmFormat const& f = reader.adpcm;
    std::vector<uint8_t> const wav = readBytes(wavPath);
    if (reader.dataOffset <= 0 || uint64_t(reader.dataOffset + reader.dataSize) > wav.size()) return false;
    std::vector<uint8_t> out = {uint8_t(f.numChannels),      uint8_t(f.blockAlign),
                                uint8_t(f.blockAlign >> 8),  uint8_t(f.samplesPerBlock),
                                uint8_t(f.samplesPerBlock >> 8), uint8_t(f.coef1.size()),
                                uint8_t(frameCap ? 1 : 0),   frameCap};
    for (size_t i = 0; i < f.coef1.size(); ++i) {
        uint16_t const c1 = uint16_t(f.coef1[i]), c2 = uint16_t(f.coef2[i]);
        out.insert(out.end(), {uint8_t(c1), uint8_t(c1 >> 8), uint8_t(c2), uint8_t(c2 >> 8)});
    }
    out.insert(out.end(), wav.begin() + reader.dataOffset, wav.begin() + reader.dataOffset + reader.dataSize);
    return writeBytes(outPath, out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT SOX_FOLDER\n", argv[0]);
        return 2;
    }
    std::string const out = argv[1], sox = argv[2];
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    auto* disk = new zr::PlatformFileSystem("/");
    vfs.registerFileSystem(disk, zr::VirtualFileSystem::kPlatformId);

    bool ok = true;
    struct Shape {
        char const* name;
        uint32_t channels, bits;
    };
    for (Shape const s : {Shape{"writer_16_stereo.wav", 2, 16}, Shape{"writer_24_mono.wav", 1, 24},
                          Shape{"writer_float_stereo.wav", 2, 32}})
        ok = writeTone(out + "/wav_reader/" + s.name, s.channels, s.bits) && ok;
    std::vector<uint8_t> const written = readBytes(out + "/wav_reader/writer_16_stereo.wav");
    if (written.size() > 44) {
        std::vector<uint8_t> unfinished = written;
        putU32(unfinished, 4, 0xFFFFFFFF);
        putU32(unfinished, 40, 0xFFFFFFFF);
        ok = writeBytes(out + "/wav_reader/writer_unfinished.wav", unfinished) && ok;
        ok = writeBytes(out + "/wav_reader/writer_rf64.wav", asRf64(written)) && ok;
    } else {
        ok = false;
    }
    for (char const* name : {"ima", "ms"}) {
        std::string const wav = sox + "/" + name + ".wav";
        ok = adpcmSeed(wav, out + "/adpcm/" + name + ".bin", 0) && ok;
        ok = adpcmSeed(wav, out + "/adpcm/" + name + "_capped.bin", 3) && ok;
    }

    vfs.unregisterFileSystem(disk);
    delete disk;
    if (!ok) std::fprintf(stderr, "fuzz_seed_writer: some seeds could not be written\n");
    return ok ? 0 : 1;
}
